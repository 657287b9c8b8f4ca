#pragma once

#include "authentication.h"
#include "clientconfig.h"
#include "fakeservice.h"
#include "prompt.h"
#include "settingsdialog.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

// A store filled from typed replies, logged in as "tester" against the fake
// service of the "demo" organisation.
//
// Setup 3 "Greenhouse" (from 2024-01-01, no stop) holds:
//   Devices:  Sensors: "Stem A" (201), "Stem B" (200), "Combo" (204, combined)
//             Gateways: "Gate" (202); Nodes: "Node1" (203)
//             not shown: "Odd" (205, Type 2), "Lost type" (206, no device type)
//   Plants:   "Tree 1" (40) with "Stem B" mounted (link 50)
//   Network:  gateway link 60 ("Gate") with gateway sensor 90 ("Stem B") and
//             node 70 ("Node1"), which holds sensor 80 ("Stem A")
//   Models:   "Water model" (300)
// Setup 4 "Other" holds "Elsewhere" (207) and "Other model" (301).
struct SetupEditingFixture
{
    FakeService service;
    Authentication authentication{config()};
    Prompt::Script prompts;
    std::unique_ptr<SettingsDialog> store;

    static ClientConfig config()
    {
        ClientConfig c;
        c.applicationKey = QStringLiteral("test-application-key");
        QByteArray pass("setup-test-pass");
        pass.append(QByteArray(32 - pass.size(), 'x'));
        c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
        c.cipherSalt = QByteArray::fromHex("0102030405060708");
        return c;
    }

    static QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper
            + "></QuorvaneReply>";
    }

    // The rights of "tester" on "Setup": every flag for all setups.
    static QByteArray permissions(bool add, bool remove)
    {
        return "<Permissions><Permission Id=\"9\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"0\" ReadAccess=\"1\""
               " WriteAccess=\"1\" AddAccess=\""
            + QByteArray(add ? "1" : "0") + "\" RemoveAccess=\"" + QByteArray(remove ? "1" : "0")
            + "\"></Permission></Permissions>";
    }

    explicit SetupEditingFixture(bool add = true, bool remove = true)
    {
        QVERIFY(service.listen());
        FakeUser user;
        user.email = QStringLiteral("tester@example.org");
        user.username = QStringLiteral("tester");
        user.password = QStringLiteral("secret");
        service.users.append(user);
        authentication.organisationBaseUrl = service.organisationBaseUrl();
        authentication.organisationShortName = service.shortName;
        authentication.username = QStringLiteral("tester");
        QVERIFY(authentication.setPassword(QStringLiteral("secret")));
        authentication.appKey = service.applicationKey;
        store = std::make_unique<SettingsDialog>(nullptr, &authentication, service.centralUrl(), false);
        QVERIFY(store->parseCombinedReplies({
            reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\"></User></Users>"),
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"></PermissionType></PermissionTypes>"),
            reply("PermissionsGet", permissions(add, remove)),
            reply("DeviceCategoriesGet",
                  "<DeviceCategories>"
                  "<DeviceCategory Id=\"1\" Name=\"Sensors\" IsGateway=\"0\" IsNode=\"0\"></DeviceCategory>"
                  "<DeviceCategory Id=\"2\" Name=\"Gateways\" IsGateway=\"1\" IsNode=\"0\"></DeviceCategory>"
                  "<DeviceCategory Id=\"3\" Name=\"Nodes\" IsGateway=\"0\" IsNode=\"1\"></DeviceCategory>"
                  "<DeviceCategory Id=\"4\" Name=\"Both\" IsGateway=\"1\" IsNode=\"1\"></DeviceCategory>"
                  "</DeviceCategories>"),
            reply("DeviceTypesGet",
                  "<DeviceTypes>"
                  "<DeviceType Id=\"10\" Name=\"Dendrometer\" DeviceCategoryId=\"1\"></DeviceType>"
                  "<DeviceType Id=\"11\" Name=\"Gateway X\" DeviceCategoryId=\"2\"></DeviceType>"
                  "<DeviceType Id=\"12\" Name=\"Node Y\" DeviceCategoryId=\"3\"></DeviceType>"
                  "<DeviceType Id=\"13\" Name=\"Hybrid\" DeviceCategoryId=\"4\"></DeviceType>"
                  "</DeviceTypes>"),
            reply("DevicesGet",
                  "<Devices>"
                  "<Device Id=\"100\" Type=\"0\" DeviceTypeId=\"10\" FromDateTime=\"2023-06-01 00:00:00\" TillDateTime=\"2024-03-01 12:00:00\"></Device>"
                  "<Device Id=\"101\" Type=\"0\" DeviceTypeId=\"10\"></Device>"
                  "<Device Id=\"102\" Type=\"0\" DeviceTypeId=\"11\"></Device>"
                  "<Device Id=\"103\" Type=\"0\" DeviceTypeId=\"12\"></Device>"
                  "<Device Id=\"104\" Type=\"1\" CombinedDeviceCategoryId=\"1\"></Device>"
                  "<Device Id=\"105\" Type=\"2\" DeviceTypeId=\"10\"></Device>"
                  "<Device Id=\"106\" Type=\"0\" DeviceTypeId=\"99\"></Device>"
                  "<Device Id=\"107\" Type=\"0\" DeviceTypeId=\"10\"></Device>"
                  "<Device Id=\"108\" Type=\"0\" DeviceTypeId=\"13\"></Device>"
                  "</Devices>"),
            reply("PlantTypesGet", "<PlantTypes><PlantType Id=\"20\" CommonName=\"Oak\" ScientificName=\"Quercus\"></PlantType></PlantTypes>"),
            reply("PlantsGet", "<Plants><Plant Id=\"30\" PlantTypeId=\"20\"></Plant></Plants>"),
            reply("ModelsGet", "<Models><Model Id=\"1\" Version=\"2\" Name=\"Water\"></Model></Models>"),
            reply("SetupsGet",
                  "<Setups><Setup Id=\"3\" Name=\"Greenhouse\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\"></Setup>"
                  "<Setup Id=\"4\" Name=\"Other\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\"></Setup></Setups>"),
            reply("SetupDevicesGet",
                  "<SetupDevices>"
                  "<SetupDevice Id=\"200\" SetupId=\"3\" DeviceId=\"100\" Name=\"Stem B\"></SetupDevice>"
                  "<SetupDevice Id=\"201\" SetupId=\"3\" DeviceId=\"101\" Name=\"Stem A\"></SetupDevice>"
                  "<SetupDevice Id=\"202\" SetupId=\"3\" DeviceId=\"102\" Name=\"Gate\"></SetupDevice>"
                  "<SetupDevice Id=\"203\" SetupId=\"3\" DeviceId=\"103\" Name=\"Node1\"></SetupDevice>"
                  "<SetupDevice Id=\"204\" SetupId=\"3\" DeviceId=\"104\" Name=\"Combo\"></SetupDevice>"
                  "<SetupDevice Id=\"205\" SetupId=\"3\" DeviceId=\"105\" Name=\"Odd\"></SetupDevice>"
                  "<SetupDevice Id=\"206\" SetupId=\"3\" DeviceId=\"106\" Name=\"Lost type\"></SetupDevice>"
                  "<SetupDevice Id=\"207\" SetupId=\"4\" DeviceId=\"107\" Name=\"Elsewhere\"></SetupDevice>"
                  "</SetupDevices>"),
            reply("SetupPlantsGet", "<SetupPlants><SetupPlant Id=\"40\" SetupId=\"3\" PlantId=\"30\" Name=\"Tree 1\"></SetupPlant></SetupPlants>"),
            reply("SetupPlantDevicesGet", "<SetupPlantDevices><SetupPlantDevice Id=\"50\" SetupPlantId=\"40\" SetupDeviceId=\"200\"></SetupPlantDevice></SetupPlantDevices>"),
            reply("SetupGatewaysGet", "<SetupGateways><SetupGateway Id=\"60\" SetupDeviceId=\"202\" AttachedDateTime=\"2024-02-01 00:00:00\" DetachedDateTime=\"\"></SetupGateway></SetupGateways>"),
            reply("SetupNodesGet", "<SetupNodes><SetupNode Id=\"70\" SetupDeviceId=\"203\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupNode></SetupNodes>"),
            reply("SetupSensorsGet", "<SetupSensors><SetupSensor Id=\"80\" SetupDeviceId=\"201\" SetupNodeId=\"70\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupSensor></SetupSensors>"),
            reply("SetupGatewaySensorsGet", "<SetupGatewaySensors><SetupGatewaySensor Id=\"90\" SetupDeviceId=\"200\" SetupGatewayId=\"60\" AttachedDateTime=\"\" DetachedDateTime=\"\"></SetupGatewaySensor></SetupGatewaySensors>"),
            reply("SetupModelsGet", "<SetupModels><SetupModel Id=\"300\" SetupId=\"3\" ModelId=\"1\" Name=\"Water model\"></SetupModel>"
                                    "<SetupModel Id=\"301\" SetupId=\"4\" ModelId=\"1\" Name=\"Other model\"></SetupModel></SetupModels>"),
        }));
    }

    Setup *setup(int id)
    {
        for (int i = 0; i < store->setups.size(); ++i)
            if (store->setups.setup(i)->Id == id)
                return store->setups.setup(i);
        return nullptr;
    }

    // Spoils the first request of that method and resource with the fault
    // (status and body for Replace); *armed tells that it came.
    void breakFirst(QByteArray const &method, QString const &resource, FakeFault::Kind kind, int status,
                    QByteArray const &body, bool *armed)
    {
        *armed = false;
        QObject::connect(&service, &FakeService::requestReceived, &service, [=](FakeRequest const &r) {
            if (*armed || r.method != method || r.resource != resource)
                return;
            *armed = true;
            FakeFault broken(kind, 0, 1);
            broken.status = status;
            broken.body = body;
            service.setFault(".*/" + resource, broken);
        });
    }

    // Requests of one method, as "resource?query", in arrival order.
    QStringList sent(QByteArray const &method) const
    {
        QStringList result;
        for (FakeRequest const &r : service.requests())
            if (r.method == method)
                result.append(r.resource + QLatin1Char('?') + r.rawQuery);
        return result;
    }

    // An add dialog whose step is out is cancelled and deleted before the
    // answer; waits until its sender is done and returns how often the
    // sender announced a change of the store meanwhile. The request log
    // starts anew at the close.
    template<class AddDialog>
    int closeBeforeTheAnswer(AddDialog *dialog)
    {
        QMetaObject::invokeMethod(dialog, "progressCancelled");
        QPointer<QObject> sender(dialog->requestSender());
        QSignalSpy changed(dialog->requestSender(), SIGNAL(storeChanged()));
        service.clearRequests();
        delete dialog;
        if (!QTest::qWaitFor([&sender] { return sender.isNull(); }, 10000))
            return -1;
        QCoreApplication::processEvents();
        return changed.size();
    }

    // The titles and the texts of the boxes shown, in order.
    QPair<QStringList, QStringList> shownBoxes() const
    {
        QPair<QStringList, QStringList> boxes;
        for (Prompt::Shown const &box : prompts.shown()) {
            boxes.first << box.title;
            boxes.second << box.text;
        }
        return boxes;
    }
};

// The child of a tree item by its path of texts ("Devices/Sensors/Stem A").
inline QTreeWidgetItem *itemAt(QTreeWidget *tree, QString const &path)
{
    QStringList const parts = path.split(QLatin1Char('/'));
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !item; ++i)
        if (tree->topLevelItem(i)->text(0) == parts.first())
            item = tree->topLevelItem(i);
    for (int p = 1; item && p < parts.size(); ++p) {
        QTreeWidgetItem *next = nullptr;
        for (int c = 0; c < item->childCount() && !next; ++c)
            if (item->child(c)->text(0) == parts.at(p))
                next = item->child(c);
        item = next;
    }
    return item;
}

inline QStringList childTexts(QTreeWidgetItem *item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts.append(item->child(i)->text(0));
    return texts;
}

// A widget of a dialog by its object name; warns when there is none.
template<class T>
T *childNamed(QObject *parent, char const *name)
{
    T *widget = parent->findChild<T *>(QLatin1String(name));
    if (!widget)
        qWarning() << "no widget" << name;
    return widget;
}

// The texts of a combo's entries, top down.
inline QStringList comboTexts(QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Picks the entry of that text as the user does (the combo's activated
// signal follows).
inline void chooseText(QObject *dialog, char const *comboName, QString const &text)
{
    auto *combo = childNamed<QComboBox>(dialog, comboName);
    int const index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The setup's list of the resource as the service holds it, after the
// records in `more`: the body is built in one piece, as the fake service
// answers on the window's own thread.
inline void serveListAfter(FakeService &service, QString const &resource, int setupId, QByteArray const &more)
{
    FakeOrganisation const &organisation = service.organisation;
    QByteArray const list = resource.toUtf8();
    service.on("GET", QLatin1Char('^') + resource + QLatin1Char('$'),
               [&organisation, resource, setupId, more, list](FakeRequest const &, QRegularExpressionMatch const &) {
                   QByteArray body;
                   body.reserve(more.size() + 4096);
                   body += FakeService::prologue();
                   body += '<' + list + "Get><" + list + '>';
                   body += more;
                   for (FakeOrganisation::Record const &record : organisation.records(resource, setupId))
                       body += record.xml.toUtf8();
                   body += "</" + list + "></" + list + "Get></QuorvaneReply>";
                   return FakeService::ok(body);
               });
}

// `count` plant devices of a plant the setup does not hold, from Id 1000000 on.
inline QByteArray otherPlantDevices(int count)
{
    QByteArray more;
    more.reserve(qint64(count) * 96);
    for (int i = 0; i < count; ++i)
        more += "<SetupPlantDevice Id=\"" + QByteArray::number(1000000 + i)
            + "\" SetupPlantId=\"99999\" SetupDeviceId=\"201\"></SetupPlantDevice>";
    return more;
}

// `count` elements the client does not know, to make an answer large.
inline QByteArray unknownElements(int count)
{
    return FakeService::unknownElements(count);
}

// An add dialog with no chain under way: Add and Close can be pressed.
inline bool addDialogIdle(QObject *dialog)
{
    return childNamed<QPushButton>(dialog, "m_addPushButton")->isEnabled()
        && childNamed<QPushButton>(dialog, "m_closePushButton")->isEnabled();
}

// A word-wrapped tip shows every line of its text: no lower line is cut off.
inline bool showsAllLines(QLabel *label)
{
    return label->isVisible() && label->height() >= label->heightForWidth(label->width());
}

inline void savePng(QWidget *widget, QString const &name)
{
    QString const folder = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(folder);
    widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
