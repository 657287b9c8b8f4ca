/*
 * Tests the table model that shows permissions, the proxy that narrows it to one user and the
 * delegate that edits it through combo boxes. The model holds pointers to the permission list and
 * to the lists of objects a permission can apply to, and turns a stored type and scope Id into
 * labels and back. Before each test init() refills these lists and builds a new model on them.
 * Many tests write straight to the permission of row 0 and then ask the model, so they rely on
 * labels being worked out at each call.
 */
#include "clientconfig.h"
#include "datamapping.h"
#include "integrations.h"
#include "parsetext.h"
#include "particledevice.h"
#include "permissionscomboboxdelegate.h"
#include "permissionsmodel.h"
#include "plant.h"
#include "storefixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Builds one Permission element. The access argument is raw attribute text that has to start with
// a space, because it follows directly on the closing quote of ScopeId; left empty, no access
// attribute is written.
QString permission(int id, int userId, int typeId, int scopeId, QString const &access = QString())
{
    return QString("<Permission Id=\"%1\" UserId=\"%2\" PermissionTypeId=\"%3\" ScopeId=\"%4\"%5/>")
        .arg(id)
        .arg(userId)
        .arg(typeId)
        .arg(scopeId)
        .arg(access);
}

} // namespace

// The model is declared last, so it is destroyed before the lists it points to.
class TestPermissionsModel : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void headersAndModel();
    void scopeTexts_data();
    void scopeTexts();
    void choices();
    void everyKindReadsBackItsLabels_data();
    void everyKindReadsBackItsLabels();
    void editType_data();
    void editType();
    void editScope_data();
    void editScope();
    void accessFlags();
    void markerInsideAName();
    void proxyFiltersOneUser();
    void delegateEditsThroughTheProxy();

private:
    Authentication authentication{ClientConfig()};
    // Made anew by init(), unlike the lists below it, which live as long as the test object.
    std::unique_ptr<StoreFixture> store;
    PlantTypes plantTypes;
    Plants plants;
    ParticleDevices particleDevices;
    DataMappings dataMappings;
    Integrations integrations;
    std::unique_ptr<PermissionsModel> model;
};

// QtTest calls this before each test function and again before each data row, so tests may change
// the lists freely without putting anything back.
void TestPermissionsModel::init()
{
    store = std::make_unique<StoreFixture>();
    // These lists are members and would otherwise carry their entries over from the last test;
    // those inside the store start fresh with it.
    plantTypes.clear();
    plants.clear();
    particleDevices.clear();
    dataMappings.clear();
    integrations.clear();
    // Type 10, Users, is a kind without a list of objects. Type 11 is the singular "Device", which
    // has to behave just like "Devices".
    QVERIFY(StoreFixture::read(store->permissionTypes,
                               "<PermissionTypes><PermissionType Id=\"1\" Name=\"DeviceCategories\"/>"
                               "<PermissionType Id=\"2\" Name=\"DeviceTypes\"/><PermissionType Id=\"3\" Name=\"Devices\"/>"
                               "<PermissionType Id=\"4\" Name=\"PlantTypes\"/><PermissionType Id=\"5\" Name=\"Plants\"/>"
                               "<PermissionType Id=\"6\" Name=\"Setups\"/><PermissionType Id=\"7\" Name=\"DataMappings\"/>"
                               "<PermissionType Id=\"8\" Name=\"ParticleDevices\"/>"
                               "<PermissionType Id=\"9\" Name=\"Integrations\"/><PermissionType Id=\"10\" Name=\"Users\"/>"
                               "<PermissionType Id=\"11\" Name=\"Device\"/></PermissionTypes>"));
    // Two names differ only in case and "beta" comes first, so both exact matching and the order
    // of the choices can be tested.
    QVERIFY(StoreFixture::read(store->deviceCategories,
                               "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"beta\"/>"
                               "<DeviceCategory Id=\"2\" Name=\"Alpha\"/><DeviceCategory Id=\"3\" Name=\"alpha\"/>"
                               "</DeviceCategories>"));
    QVERIFY(StoreFixture::read(store->deviceTypes, "<DeviceTypes><DeviceType Id=\"6\" Name=\"Logger\"/></DeviceTypes>"));
    // Device 18 has a type that isn't listed, so no label can be made for it. Plant 5 below plays
    // the same part for plants.
    QVERIFY(StoreFixture::read(store->devices, "<Devices><Device Id=\"17\" DeviceTypeId=\"6\"/>"
                                               "<Device Id=\"18\" DeviceTypeId=\"99\"/></Devices>"));
    QVERIFY(StoreFixture::read(store->setups, "<Setups><Setup Id=\"3\" Name=\"North\"/></Setups>"));
    QVERIFY(parseText(plantTypes, "<PlantTypes><PlantType Id=\"2\" CommonName=\"Tomato\" "
                                  "ScientificName=\"Solanum lycopersicum\"/></PlantTypes>"));
    QVERIFY(parseText(plants, "<Plants><Plant Id=\"4\" PlantTypeId=\"2\"/><Plant Id=\"5\" PlantTypeId=\"9\"/></Plants>"));
    QVERIFY(parseText(particleDevices, "<ParticleDevices><ParticleDevice Id=\"8\" Identifier=\"photon-1\"/>"
                                       "</ParticleDevices>"));
    QVERIFY(parseText(dataMappings, "<DataMappings><DataMapping Id=\"12\" Identifier=\"gw-12\"/></DataMappings>"));
    QVERIFY(parseText(integrations, "<Integrations><Integration Id=\"21\" Name=\"To LetsGrow\" Type=\"2\"/>"
                                    "</Integrations>"));
    // Row 0 is user 9 on device 17, row 1 is user 9 reading all categories, and row 2 belongs to
    // user 4. Row numbers start at 0 and permission Ids at 1, so the two can't be confused
    // unnoticed.
    QVERIFY(StoreFixture::read(store->permissions,
                               "<Permissions>" + permission(1, 9, 3, 17) + permission(2, 9, 1, 0, " ReadAccess=\"1\"")
                                   + permission(3, 4, 10, 5) + "</Permissions>"));
    // Done last, because the model takes addresses inside the store created above.
    model = std::make_unique<PermissionsModel>(&store->permissions, &store->permissionTypes, &store->deviceCategories,
                                               &store->deviceTypes, &store->devices, &plantTypes, &plants,
                                               &store->setups, &particleDevices, &dataMappings, &integrations);
}

void TestPermissionsModel::headersAndModel()
{
    // Watches the model for as long as it lives and turns breaches of the item model rules into
    // test failures.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, QStringList({"Type", "Scope", "R", "W", "+", "-"}));
    QVERIFY(!model->headerData(0, Qt::Vertical).isValid());
    // Headers and cells use the application font made two points smaller.
    QFont small = QApplication::font();
    small.setPointSize(small.pointSize() - 2);
    QCOMPARE(model->headerData(2, Qt::Vertical, Qt::FontRole).value<QFont>(), small);
    QCOMPARE(model->data(model->index(0, 3), Qt::FontRole).value<QFont>(), small);
    QCOMPARE(model->rowCount(), 3);
    // The type and scope columns are edited with an editor; the four access columns also carry a
    // check box.
    QCOMPARE(model->flags(model->index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(model->flags(model->index(0, 4)),
             Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(model->data(model->index(1, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->data(model->index(1, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Text columns have no check state, and check box columns have no text.
    QVERIFY(!model->data(model->index(1, 1), Qt::CheckStateRole).isValid());
    QVERIFY(!model->data(model->index(1, 2), Qt::DisplayRole).isValid());
    QCOMPARE(model->userIdForRow(2), 4);
    // There are three rows, so row 3 is past the end and gives -1 instead of a user Id.
    QCOMPARE(model->userIdForRow(3), -1);
    QVERIFY(model->setHeaderData(0, Qt::Horizontal, "x"));

    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);
    // Added behind the model's back. Passing the same list to setPermissions() must still reset
    // the model, or views would go on showing three rows.
    store->permissions.add(9);
    model->setPermissions(&store->permissions);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model->rowCount(), 4);
}

// Scope 0 stands for every object of the kind and reads "All", even for a kind without objects. An
// Id that can't be resolved gives an empty label. That covers an unknown object as well as a
// device or plant whose type is missing.
void TestPermissionsModel::scopeTexts_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<int>("scopeId");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("scope");
    QTest::newRow("all of a kind without objects") << 10 << 0 << "Users" << "All";
    QTest::newRow("other kind") << 10 << 5 << "Users" << "";
    QTest::newRow("category") << 1 << 3 << "DeviceCategories" << "alpha";
    QTest::newRow("device type") << 2 << 6 << "DeviceTypes" << "Logger";
    // The label joins the type's name and the device Id, as a device has no name here.
    QTest::newRow("device") << 3 << 17 << "Devices" << "Logger [DID 17]";
    QTest::newRow("device, singular") << 11 << 17 << "Device" << "Logger [DID 17]";
    QTest::newRow("device without type") << 3 << 18 << "Devices" << "";
    QTest::newRow("plant type") << 4 << 2 << "PlantTypes" << "Tomato - Solanum lycopersicum";
    QTest::newRow("plant") << 5 << 4 << "Plants" << "Tomato - Solanum lycopersicum [PLID 4]";
    QTest::newRow("plant without type") << 5 << 5 << "Plants" << "";
    QTest::newRow("setup") << 6 << 3 << "Setups" << "North";
    QTest::newRow("unknown setup") << 6 << 9 << "Setups" << "";
    QTest::newRow("data mapping") << 7 << 12 << "DataMappings" << "gw-12";
    QTest::newRow("particle") << 8 << 8 << "ParticleDevices" << "photon-1";
    QTest::newRow("integration") << 9 << 21 << "Integrations" << "To LetsGrow";
}

// Changes the permission directly and not through setData(), so no signal tells the model about
// it.
void TestPermissionsModel::scopeTexts()
{
    QFETCH(int, typeId);
    QFETCH(int, scopeId);
    QFETCH(QString, type);
    QFETCH(QString, scope);
    Permission *row = store->permissions.permission(0);
    row->PermissionTypeId = typeId;
    row->ScopeId = scopeId;
    QCOMPARE(model->data(model->index(0, 0)).toString(), type);
    QCOMPARE(model->data(model->index(0, 1)).toString(), scope);
    // The edit role returns the same text as the display role, so an editor can look for it among
    // its choices.
    QCOMPARE(model->data(model->index(0, 1), Qt::EditRole).toString(), scope);
}

// The type column offers the names of the permission types in list order, while the scope column
// depends on the type stored in the same row.
void TestPermissionsModel::choices()
{
    Permission *row = store->permissions.permission(0);
    QCOMPARE(model->comboBoxItems(model->index(0, 0)), store->permissionTypes.names());
    QCOMPARE(model->comboBoxItems(model->index(0, 0)).first(), QString("DeviceCategories"));
    row->PermissionTypeId = 1;
    // The fixture lists "beta" first, but it is offered last, so the choices don't follow the
    // order of the list.
    QCOMPARE(model->comboBoxItems(model->index(0, 1)), QStringList({"All", "Alpha", "alpha", "beta"}));
    row->PermissionTypeId = 3;
    // Device 18 is left out because it has no label to offer.
    QCOMPARE(model->comboBoxItems(model->index(0, 1)), QStringList({"All", "Logger [DID 17]"}));
    row->PermissionTypeId = 5;
    QCOMPARE(model->comboBoxItems(model->index(0, 1)),
             QStringList({"All", "Tomato - Solanum lycopersicum [PLID 4]"}));
    row->PermissionTypeId = 9;
    QCOMPARE(model->comboBoxItems(model->index(0, 1)), QStringList({"All", "To LetsGrow"}));
    row->PermissionTypeId = 10;
    // A kind without objects offers nothing at all, not even "All".
    QVERIFY(model->comboBoxItems(model->index(0, 1)).isEmpty());
    QVERIFY(model->comboBoxItems(model->index(0, 2)).isEmpty());
}

// Rows go by type name and not by Id, so that the singular and plural spellings of one kind can be
// held against the same labels.
void TestPermissionsModel::everyKindReadsBackItsLabels_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("scopeId");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("DeviceCategories") << "DeviceCategories" << 3 << "alpha"
                                      << QStringList{"All", "Alpha", "alpha", "beta"};
    QTest::newRow("DeviceTypes") << "DeviceTypes" << 6 << "Logger" << QStringList{"All", "Logger"};
    QTest::newRow("Devices") << "Devices" << 17 << "Logger [DID 17]" << QStringList{"All", "Logger [DID 17]"};
    QTest::newRow("Device") << "Device" << 17 << "Logger [DID 17]" << QStringList{"All", "Logger [DID 17]"};
    QTest::newRow("PlantTypes") << "PlantTypes" << 2 << "Tomato - Solanum lycopersicum"
                                << QStringList{"All", "Tomato - Solanum lycopersicum"};
    QTest::newRow("Plants") << "Plants" << 4 << "Tomato - Solanum lycopersicum [PLID 4]"
                            << QStringList{"All", "Tomato - Solanum lycopersicum [PLID 4]"};
    QTest::newRow("Setups") << "Setups" << 3 << "North" << QStringList{"All", "North"};
    QTest::newRow("Setup") << "Setup" << 3 << "North" << QStringList{"All", "North"};
    QTest::newRow("DataMappings") << "DataMappings" << 12 << "gw-12" << QStringList{"All", "gw-12"};
    QTest::newRow("ParticleDevices") << "ParticleDevices" << 8 << "photon-1" << QStringList{"All", "photon-1"};
    QTest::newRow("Integrations") << "Integrations" << 21 << "To LetsGrow" << QStringList{"All", "To LetsGrow"};
}

// For each type name the label shown, the labels offered and the object a
// chosen label names agree: every offered label stores the object it shows.
void TestPermissionsModel::everyKindReadsBackItsLabels()
{
    QFETCH(QString, typeName);
    QFETCH(int, scopeId);
    QFETCH(QString, scope);
    QFETCH(QStringList, choices);
    // The singular setup kind is not in the fixture's list.
    store->permissionTypes.permissionTypeWithId(10)->Name = "Setup";
    PermissionType *type = store->permissionTypes.permissionTypeWithName(typeName);
    QVERIFY(type);
    Permission *row = store->permissions.permission(0);
    row->PermissionTypeId = type->Id;
    row->ScopeId = scopeId;
    QCOMPARE(model->data(model->index(0, 1)).toString(), scope);
    QCOMPARE(model->comboBoxItems(model->index(0, 1)), choices);

    // Each label offered is chosen in turn and must then be the one displayed.
    for (QString const &choice : choices) {
        // No object has this Id, so a setData() that stored nothing would show up in the next
        // check.
        row->ScopeId = -5;
        QVERIFY2(model->setData(model->index(0, 1), choice), qPrintable(choice));
        QCOMPARE(model->data(model->index(0, 1)).toString(), choice);
        // The table knows the Id of one label only; the others are checked through the text they
        // lead back to.
        if (choice == scope)
            QCOMPARE(row->ScopeId, scopeId);
    }
    // A text that isn't among the labels of the kind is refused.
    QVERIFY(!model->setData(model->index(0, 1), "Nothing of this kind"));
}

// A scope Id means something only within its kind: setup 3 and device 3 are unrelated. So a change
// of kind sets the scope to 0, which widens it to all objects, and clears the rights so that those
// given for one object don't spread to all of them.
void TestPermissionsModel::editType_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<int>("scopeId");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("typeAfter");
    QTest::addColumn<int>("scopeAfter");
    QTest::addColumn<bool>("rightsKept");
    QTest::addColumn<int>("emitted");
    // R, W, + and - on one setup; a new kind means every object of it.
    QTest::newRow("one setup to devices") << 6 << 3 << "Devices" << true << 3 << 0 << false << 1;
    QTest::newRow("one device to setups") << 3 << 17 << "Setups" << true << 6 << 0 << false << 1;
    // The rights are cleared even when the scope was "All" before the change.
    QTest::newRow("all categories to types") << 1 << 0 << "DeviceTypes" << true << 2 << 0 << false << 1;
    // The editor closed on the kind it had: nothing changes.
    QTest::newRow("same kind again") << 6 << 3 << "Setups" << true << 6 << 3 << true << 0;
    // An unknown name is refused and leaves type, scope and rights alone.
    QTest::newRow("unknown kind") << 6 << 3 << "Nothing" << false << 6 << 3 << true << 0;
}

void TestPermissionsModel::editType()
{
    QFETCH(int, typeId);
    QFETCH(int, scopeId);
    QFETCH(QString, chosen);
    QFETCH(bool, accepted);
    QFETCH(int, typeAfter);
    QFETCH(int, scopeAfter);
    QFETCH(bool, rightsKept);
    QFETCH(int, emitted);
    // QSignalSpy can record the arguments of layoutChanged only if their types are known to the
    // meta type system.
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    Permission *row = store->permissions.permission(0);
    row->PermissionTypeId = typeId;
    row->ScopeId = scopeId;
    // All four rights start on, so one expected value is enough to check whether they were kept.
    row->ReadAccess = row->WriteAccess = row->AddAccess = row->RemoveAccess = true;
    QSignalSpy changed(model.get(), &PermissionsModel::permissionChanged);
    QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
    QCOMPARE(model->setData(model->index(0, 0), chosen), accepted);
    QCOMPARE(row->PermissionTypeId, typeAfter);
    QCOMPARE(row->ScopeId, scopeAfter);
    QCOMPARE(row->ReadAccess, rightsKept);
    QCOMPARE(row->WriteAccess, rightsKept);
    QCOMPARE(row->AddAccess, rightsKept);
    QCOMPARE(row->RemoveAccess, rightsKept);
    if (scopeAfter == 0)
        QCOMPARE(model->data(model->index(0, 1)).toString(), QString("All"));
    QCOMPARE(changed.count(), emitted);
    // Row 0 holds permission Id 1, so the 1 sent with the signal is the Id and not the row.
    if (emitted)
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
    // The layout signal goes out exactly when the permission signal does, and neither does when
    // the same kind is chosen again.
    QCOMPARE(layout.count(), emitted);
}

// Row 0 starts with scope 17 from init(), so 17 in the last column means that the edit left the
// scope as it was.
void TestPermissionsModel::editScope_data()
{
    QTest::addColumn<int>("typeId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("scopeId");
    QTest::newRow("device") << 3 << "Logger [DID 17]" << true << 17;
    // The text has the right form, but no device 99 is listed, so it is refused.
    QTest::newRow("unknown device") << 3 << "Logger [DID 99]" << false << 17;
    QTest::newRow("plant") << 5 << "Tomato - Solanum lycopersicum [PLID 4]" << true << 4;
    QTest::newRow("category") << 1 << "Alpha" << true << 2;
    // Names match exactly: "Alpha" is category 2 and "alpha" is 3, so ignoring case would make the
    // choice ambiguous.
    QTest::newRow("category case") << 1 << "ALPHA" << false << 17;
    QTest::newRow("plant type") << 4 << "Tomato - Solanum lycopersicum" << true << 2;
    QTest::newRow("setup") << 6 << "North" << true << 3;
    QTest::newRow("mapping") << 7 << "gw-12" << true << 12;
    QTest::newRow("particle") << 8 << "photon-1" << true << 8;
    QTest::newRow("integration") << 9 << "To LetsGrow" << true << 21;
    QTest::newRow("all") << 9 << "All" << true << 0;
    // Accepted, although there is nothing to look up: the scope stays at 17, and the change is
    // still signalled once.
    QTest::newRow("kind without objects") << 10 << "anything" << true << 17;
}

void TestPermissionsModel::editScope()
{
    QFETCH(int, typeId);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, scopeId);
    Permission *row = store->permissions.permission(0);
    row->PermissionTypeId = typeId;
    QSignalSpy changed(model.get(), &PermissionsModel::permissionChanged);
    QCOMPARE(model->setData(model->index(0, 1), text), accepted);
    QCOMPARE(row->ScopeId, scopeId);
    QCOMPARE(changed.count(), accepted ? 1 : 0);
}

// Write access depends on read access. Checking W also sets R, and unchecking R also clears W,
// while unchecking W leaves R on. So a row can't end up with write access alone by way of these
// edits.
void TestPermissionsModel::accessFlags()
{
    Permission *row = store->permissions.permission(0);
    QVERIFY(model->setData(model->index(0, 3), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(row->WriteAccess && row->ReadAccess);
    QVERIFY(model->setData(model->index(0, 3), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!row->WriteAccess && row->ReadAccess);
    QVERIFY(model->setData(model->index(0, 3), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!row->WriteAccess && !row->ReadAccess);
    // Columns 4 and 5, "+" and "-", set the rights to add and to remove.
    QVERIFY(model->setData(model->index(0, 4), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model->setData(model->index(0, 5), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(row->AddAccess && row->RemoveAccess);
    QVERIFY(model->setData(model->index(0, 4), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!row->AddAccess);
    // A row whose type is not listed takes no edit.
    row->PermissionTypeId = 77;
    // The flag must stay off as well, so the refusal has to come before anything is stored.
    QVERIFY(!model->setData(model->index(0, 2), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!row->ReadAccess);
}

// A type name holding the marker still reads back the right device.
void TestPermissionsModel::markerInsideAName()
{
    store->deviceTypes.deviceTypeWithId(6)->Name = "Odd [DID 5] type";
    Permission *row = store->permissions.permission(0);
    const QString text = model->data(model->index(0, 1)).toString();
    QCOMPARE(text, QString("Odd [DID 5] type [DID 17]"));
    // Cleared first, so that the 17 found afterwards must come from the edit.
    row->ScopeId = 0;
    QVERIFY(model->setData(model->index(0, 1), text));
    QCOMPARE(row->ScopeId, 17);
}

// The proxy shows the rows of one user and leaves the source model alone. It has no rows without a
// source, nor before a user has been set.
void TestPermissionsModel::proxyFiltersOneUser()
{
    PermissionsModelSortFilterProxy proxy;
    QCOMPARE(proxy.rowCount(), 0);
    proxy.setSourceModel(model.get());
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(proxy.rowCount(), 0);
    // User 0 must work as an ordinary filter value, distinct from having no filter set.
    store->permissions.permission(2)->UserId = 0;
    proxy.setFilterUserId(0);
    QCOMPARE(proxy.rowCount(), 1);
    // Rows 0 and 1 belong to user 9; changing the filter takes effect at once.
    proxy.setFilterUserId(9);
    QCOMPARE(proxy.rowCount(), 2);
    QCOMPARE(proxy.data(proxy.index(0, 1)).toString(), QString("Logger [DID 17]"));
    QCOMPARE(model->rowCount(), 3);

    // A source that isn't a permissions model has no user to compare, so its rows are all hidden.
    QStandardItemModel other;
    PermissionsModelSortFilterProxy foreign;
    foreign.setSourceModel(&other);
    other.appendRow(new QStandardItem("x"));
    QCOMPARE(foreign.rowCount(), 0);
}

// Runs the editing path from end to end: the view opens an editor, the delegate fills it from the
// model behind the proxy, and the choice goes back through the proxy into the permission.
void TestPermissionsModel::delegateEditsThroughTheProxy()
{
    PermissionsModelSortFilterProxy proxy;
    proxy.setSourceModel(model.get());
    proxy.setFilterUserId(9);
    QTableView view;
    view.setModel(&proxy);
    // A view doesn't take ownership of its delegates, so this one has to live as long as editing
    // goes on. One object serves both text columns.
    PermissionsComboBoxDelegate delegate;
    view.setItemDelegateForColumn(0, &delegate);
    view.setItemDelegateForColumn(1, &delegate);
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QModelIndex scope = proxy.index(1, 1); // the DeviceCategories row, "All"
    // Changed before the editor opens, so the box has to start on "beta" and not on the first
    // entry.
    store->permissions.permission(1)->ScopeId = 1;
    view.edit(scope);
    // The view creates its editor as a descendant of itself, which is why a search from the view
    // finds it.
    auto *comboBox = view.findChild<QComboBox *>();
    QVERIFY(comboBox);
    // "All" and the three categories.
    QCOMPARE(comboBox->count(), 4);
    QCOMPARE(comboBox->currentText(), QString("beta"));
    QVERIFY(comboBox->isEditable());
    comboBox->setCurrentIndex(comboBox->findText("Alpha"));
    // Called directly, so the test doesn't depend on focus changes or key presses to commit the
    // edit.
    delegate.setModelData(comboBox, &proxy, scope);
    QCOMPARE(store->permissions.permission(1)->ScopeId, 2);

    // Filled without a view, which tests setEditorData() by itself. Kinds can only be picked from
    // this box, whereas the scope box also takes typed text.
    QComboBox typeBox;
    delegate.setEditorData(&typeBox, proxy.index(0, 0));
    QCOMPARE(typeBox.count(), store->permissionTypes.names().size());
    QCOMPARE(typeBox.currentText(), QString("Devices"));
    QVERIFY(!typeBox.isEditable());

    // On a model that is not the permissions proxy the editor stays empty.
    QStandardItemModel other(1, 1);
    QComboBox empty;
    delegate.setEditorData(&empty, other.index(0, 0));
    QCOMPARE(empty.count(), 0);
}

// The view, the combo boxes and the application font need a full QApplication.
QTEST_MAIN(TestPermissionsModel)
#include "test_permissionsmodel.moc"
