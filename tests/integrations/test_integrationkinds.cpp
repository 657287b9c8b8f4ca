/*
 * Checks the eight kinds of integration record and their element tables without any window. Most
 * tests feed XML text to a list, a record, a table or a row, look at the fields or cells that
 * result, and compare the text written back. The data-driven tests number the kinds 0 to 7, the
 * same numbers as the record's Type, and helpers cast a base pointer to the concrete kind to reach
 * its table. The remaining tests edit tables directly and watch the model's signals, so they fix
 * which rows and columns an edit announces and what out-of-range input does.
 */
#include "integration30mhzpull.h"
#include "integration30mhzpush.h"
#include "integrationdeltalinkpull.h"
#include "integrationletsgrowpull.h"
#include "integrationletsgrowpush.h"
#include "integrationquorvane2push.h"
#include "integrationquorvanepull.h"
#include "integrationquorvanepush.h"
#include "integrations.h"
#include "xmltext.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Is the object of the named kind class? Typed here, not taken from the code.
bool isKind(Integration *integration, QString const &className)
{
    // Each lambda returns the cast pointer, which std::function turns into a bool: null means the
    // object is of another class.
    static const QHash<QString, std::function<bool(Integration *)>> checks{
        {"IntegrationQuorvanePush", [](Integration *i) { return dynamic_cast<IntegrationQuorvanePush *>(i); }},
        {"IntegrationQuorvanePull", [](Integration *i) { return dynamic_cast<IntegrationQuorvanePull *>(i); }},
        {"IntegrationLetsGrowPush", [](Integration *i) { return dynamic_cast<IntegrationLetsGrowPush *>(i); }},
        {"IntegrationLetsGrowPull", [](Integration *i) { return dynamic_cast<IntegrationLetsGrowPull *>(i); }},
        {"IntegrationDeltaLINKPull", [](Integration *i) { return dynamic_cast<IntegrationDeltaLINKPull *>(i); }},
        {"Integration30MHzPush", [](Integration *i) { return dynamic_cast<Integration30MHzPush *>(i); }},
        {"Integration30MHzPull", [](Integration *i) { return dynamic_cast<Integration30MHzPull *>(i); }},
        {"IntegrationQuorvane2Push", [](Integration *i) { return dynamic_cast<IntegrationQuorvane2Push *>(i); }},
    };
    // The name must be one of the keys above. For another name value() yields an empty function,
    // and calling that throws.
    return checks.value(className)(integration);
}

// The element table of a kind object, through the dialog's base.
IntegrationElements *tableOf(Integration *integration)
{
    // The table is a member of each concrete kind, so the casts are tried in turn until one fits.
    // The pointer returned points into the record and lives as long as it does; a record of no
    // listed kind gives null.
    if (auto *k = dynamic_cast<IntegrationQuorvanePush *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<IntegrationQuorvanePull *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<IntegrationLetsGrowPush *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<IntegrationLetsGrowPull *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<IntegrationDeltaLINKPull *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<Integration30MHzPush *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<Integration30MHzPull *>(integration))
        return &k->elements;
    if (auto *k = dynamic_cast<IntegrationQuorvane2Push *>(integration))
        return &k->elements;
    return nullptr;
}

// The type name asked of the object as its own kind, not through the base.
template<class Kind>
bool kindTypeName(Integration *integration, QString *name)
{
    // Calls typeName() through a pointer of the concrete type, and leaves *name untouched when the
    // object isn't of that type. The returned pointer becomes the bool that tells the caller
    // whether to go on.
    auto *kind = dynamic_cast<Kind *>(integration);
    if (kind)
        *name = kind->typeName();
    return kind;
}

// Tries the kinds one after another; the || chain stops at the first cast that succeeds. With no
// match the name stays empty, which makes the comparison in kinds() fail.
QString kindTypeName(Integration *integration)
{
    QString name;
    kindTypeName<IntegrationQuorvanePush>(integration, &name) || kindTypeName<IntegrationQuorvanePull>(integration, &name)
        || kindTypeName<IntegrationLetsGrowPush>(integration, &name) || kindTypeName<IntegrationLetsGrowPull>(integration, &name)
        || kindTypeName<IntegrationDeltaLINKPull>(integration, &name) || kindTypeName<Integration30MHzPush>(integration, &name)
        || kindTypeName<Integration30MHzPull>(integration, &name)
        || kindTypeName<IntegrationQuorvane2Push>(integration, &name);
    return name;
}

// Asks for the display role, so the list holds the titles a view would show, from left to right.
QStringList headersOf(QAbstractItemModel const &model)
{
    QStringList headers;
    for (int c = 0; c < model.columnCount(); ++c)
        headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return headers;
}

// Six column titles joined with '|', the form in which headersOf() results are compared. Further
// titles are appended with a leading '|'. This set serves the LetsGrow push and the 30MHz push.
const QString q6 = "Quorvane Setup|Quorvane Device|Quorvane Channel Type|Quorvane Device Channel|"
                   "Quorvane Transformation|Quorvane Transformation Channel";
// The same six columns under the titles used by the tables of types 0, 1 and 7.
const QString s6 = "Source Setup|Source Device|Source Channel Type|Source Device Channel|Source Transformation|"
                   "Source Transformation Channel";

} // namespace

// Holds the tests for kinds, records and tables. Qt Test runs a slot ending in _data first and
// then calls the slot of the same name once per row it added, so a new kind needs a row in each of
// the data slots that list the kinds.
class TestIntegrationKinds : public QObject
{
    Q_OBJECT

private slots:

    void kinds_data();
    void kinds();
    void kindRoundTrip_data();
    void kindRoundTrip();
    void columnsShowRowFields_data();
    void columnsShowRowFields();

    void typeNames();
    void baseRecord();
    void escapedTextsAndDates();
    void readingKeepsAbsentFields();
    void equalityIgnoresKindFields();
    void timeShiftNumbers_data();
    void timeShiftNumbers();
    void deltaLinkTimeShiftIsText();
    void recordHandsElementBlockToItsTable();

    void tableEditing();
    void tableInsertRemoveSwap();
    void tableSetData();
    void tableCopies();
    void tableParse();
    void tableParseBrokenOff();
    void tableRoundTrip_data();
    void tableRoundTrip();
    void rowReading();
    void accountTablesDifferOnlyInNames();
};

// Gives the full expected text for a fresh record and a fresh row of each kind. The comparison is
// exact, so attribute order, spacing and line ends count as much as the values. Ids start at -1,
// the channel type at 0 and texts empty.
void TestIntegrationKinds::kinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<QString>("kindLine");
    QTest::addColumn<QString>("headers");
    QTest::addColumn<QString>("defaultRow");

    QTest::newRow("account push") << 0 << "IntegrationQuorvanePush" << "Push to Quorvane"
        << "<IntegrationQuorvanePush SourceUser=\"\" SourcePassword=\"\" TargetOrganisation=\"\" TargetUser=\"\" "
           "TargetPassword=\"\"></IntegrationQuorvanePush>\n"
        << s6 + "|Target Setup|Target Device|Target Device Channel"
        << "<IntegrationQuorvanePushElement Id=\"-1\" IntegrationId=\"-1\" SourceSetupId=\"-1\" SourceDeviceId=\"-1\" "
           "SourceChannelType=\"0\" SourceDeviceChannelId=\"-1\" SourceDeviceTransformationId=\"-1\" "
           "SourceDeviceTransformationChannelId=\"-1\" TargetSetupId=\"-1\" TargetDeviceId=\"-1\" "
           "TargetDeviceChannelId=\"-1\"></IntegrationQuorvanePushElement>\n";
    QTest::newRow("account pull") << 1 << "IntegrationQuorvanePull" << "Pull from Quorvane"
        << "<IntegrationQuorvanePull SourceOrganisation=\"\" SourceUser=\"\" SourcePassword=\"\" TargetUser=\"\" "
           "TargetPassword=\"\"></IntegrationQuorvanePull>\n"
        << s6 + "|Target Setup|Target Device|Target Device Channel"
        << "<IntegrationQuorvanePullElement Id=\"-1\" IntegrationId=\"-1\" SourceSetupId=\"-1\" SourceDeviceId=\"-1\" "
           "SourceChannelType=\"0\" SourceDeviceChannelId=\"-1\" SourceDeviceTransformationId=\"-1\" "
           "SourceDeviceTransformationChannelId=\"-1\" TargetSetupId=\"-1\" TargetDeviceId=\"-1\" "
           "TargetDeviceChannelId=\"-1\"></IntegrationQuorvanePullElement>\n";
    QTest::newRow("LetsGrow push") << 2 << "IntegrationLetsGrowPush" << "Push to LetsGrow"
        << "<IntegrationLetsGrowPush SourceUser=\"\" SourcePassword=\"\" TargetUser=\"\" TargetPassword=\"\">"
           "</IntegrationLetsGrowPush>\n"
        << q6 + "|LetsGrow Module|LetsGrow Column"
        << "<IntegrationLetsGrowPushElement Id=\"-1\" IntegrationId=\"-1\" SourceSetupId=\"-1\" SourceDeviceId=\"-1\" "
           "SourceChannelType=\"0\" SourceDeviceChannelId=\"-1\" SourceDeviceTransformationId=\"-1\" "
           "SourceDeviceTransformationChannelId=\"-1\" TargetModuleId=\"-1\" TargetColumnId=\"-1\">"
           "</IntegrationLetsGrowPushElement>\n";
    QTest::newRow("LetsGrow pull") << 3 << "IntegrationLetsGrowPull" << "Pull from LetsGrow"
        << "<IntegrationLetsGrowPull SourceUser=\"\" SourcePassword=\"\" TargetUser=\"\" TargetPassword=\"\">"
           "</IntegrationLetsGrowPull>\n"
        << "LetsGrow Module|LetsGrow Column|Quorvane Setup|Quorvane Device|Quorvane Device Channel"
        << "<IntegrationLetsGrowPullElement Id=\"-1\" IntegrationId=\"-1\" SourceModuleId=\"-1\" SourceColumnId=\"-1\" "
           "TargetSetupId=\"-1\" TargetDeviceId=\"-1\" TargetDeviceChannelId=\"-1\"></IntegrationLetsGrowPullElement>\n";
    // The time shift of this kind is a text that starts as "+00:00:00"; the 30MHz push and the v2
    // push hold a number and start with "0".
    QTest::newRow("DeltaLINK pull") << 4 << "IntegrationDeltaLINKPull" << "Pull from DeltaLINK"
        << "<IntegrationDeltaLINKPull SourcePath=\"\" TimeShift=\"+00:00:00\" TargetOrganisation=\"\" TargetUser=\"\" "
           "TargetPassword=\"\"></IntegrationDeltaLINKPull>\n"
        << "DeltaLINK Dataset|DeltaLINK Label|Quorvane Setup|Quorvane Device|Quorvane Device Channel"
        << "<IntegrationDeltaLINKPullElement Id=\"-1\" IntegrationId=\"-1\" SourceDataset=\"\" SourceLabel=\"\" "
           "TargetSetupId=\"-1\" TargetDeviceId=\"-1\" TargetDeviceChannelId=\"-1\"></IntegrationDeltaLINKPullElement>\n";
    QTest::newRow("30MHz push") << 5 << "Integration30MHzPush" << "Push to 30MHz"
        << "<Integration30MHzPush SourceUser=\"\" SourcePassword=\"\" TargetOrganisation=\"\" TargetAPIKey=\"\" "
           "TimeShift=\"0\"></Integration30MHzPush>\n"
        << q6 + "|30MHz Check"
        << "<Integration30MHzPushElement Id=\"-1\" IntegrationId=\"-1\" SourceSetupId=\"-1\" SourceDeviceId=\"-1\" "
           "SourceChannelType=\"0\" SourceDeviceChannelId=\"-1\" SourceDeviceTransformationId=\"-1\" "
           "SourceDeviceTransformationChannelId=\"-1\" TargetCheckId=\"\"></Integration30MHzPushElement>\n";
    QTest::newRow("30MHz pull") << 6 << "Integration30MHzPull" << "Pull from 30MHz"
        << "<Integration30MHzPull SourceOrganisation=\"\" SourceAPIKey=\"\" TargetOrganisation=\"\" TargetUser=\"\" "
           "TargetPassword=\"\"></Integration30MHzPull>\n"
        << "30MHz Check|30MHz Check Channel|Quorvane Setup|Quorvane Device|Quorvane Device Channel"
        << "<Integration30MHzPullElement Id=\"-1\" IntegrationId=\"-1\" SourceCheckId=\"\" SourceCheckChannelId=\"-1\" "
           "TargetSetupId=\"-1\" TargetDeviceId=\"-1\" TargetDeviceChannelId=\"-1\"></Integration30MHzPullElement>\n";
    // This kind's rows have no target fields, so the headers end after the six source columns.
    QTest::newRow("account push v2") << 7 << "IntegrationQuorvane2Push" << "Push to Quorvane v2"
        << "<IntegrationQuorvane2Push SourceUser=\"\" SourcePassword=\"\" TargetOrganisationID=\"\" TargetDataIOID=\"\" "
           "TargetAccessToken=\"\" TimeShift=\"0\"></IntegrationQuorvane2Push>\n"
        << s6
        << "<IntegrationQuorvane2PushElement Id=\"-1\" IntegrationId=\"-1\" SourceSetupId=\"-1\" SourceDeviceId=\"-1\" "
           "SourceChannelType=\"0\" SourceDeviceChannelId=\"-1\" SourceDeviceTransformationId=\"-1\" "
           "SourceDeviceTransformationChannelId=\"-1\"></IntegrationQuorvane2PushElement>\n";
}

// The list builds the kind its Type names; a new record writes the frame,
// its kind line and nothing of its table; a new row writes its defaults.
void TestIntegrationKinds::kinds()
{
    QFETCH(int, type);
    QFETCH(QString, className);
    QFETCH(QString, typeName);
    QFETCH(QString, kindLine);
    QFETCH(QString, headers);
    QFETCH(QString, defaultRow);

    Integrations list;
    // The element carries nothing but Type, so what the record writes below shows the defaults of
    // all its other fields, such as a trigger interval of 300.
    QVERIFY(parseText(list, QString("<Integrations><Integration Type=\"%1\"/></Integrations>").arg(type)));
    QCOMPARE(list.integrationList.size(), 1);
    Integration *integration = list.integration(0);
    QVERIFY(isKind(integration, className));
    QCOMPARE(integration->Type, type);
    QCOMPARE(integration->typeName(), typeName);
    QCOMPARE(kindTypeName(integration), typeName);
    QCOMPARE(Integration::typeNames().at(type), typeName);

    // A record that was never triggered has no valid date and writes LastTriggered as an empty
    // text.
    const QString opening = QString("<Integration Id=\"0\" Name=\"\" Description=\"\" Enabled=\"0\" Type=\"%1\" "
                                    "TriggerInterval=\"300\" LastTriggered=\"\">\n")
                                .arg(type);
    QCOMPARE(integration->stream(), opening + kindLine + "</Integration>\n");

    IntegrationElements *table = tableOf(integration);
    QVERIFY(table);
    QCOMPARE(headersOf(*table).join('|'), headers);
    // One title more than there are separators: the LetsGrow push has seven '|' and so eight
    // columns.
    QCOMPARE(table->columnCount(), headers.count('|') + 1);
    QVERIFY(!table->headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Column numbers start at 0, so columnCount() itself is the first number past the end and must
    // give no title.
    QVERIFY(!table->headerData(table->columnCount(), Qt::Horizontal, Qt::DisplayRole).isValid());

    // Listens to the model's signals and checks its indexes and row counts at every change; in
    // this mode a broken model rule fails the test. It has to exist before the first add() to see
    // that change.
    QAbstractItemModelTester tester(table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table->add();
    table->add();
    QVERIFY(!table->data(table->index(0, 0), Qt::ToolTipRole).isValid());
    // Rows in the table are never written by the record.
    QCOMPARE(integration->stream(), opening + kindLine + "</Integration>\n");
    // The writer belongs to the Xml base of the concrete table, so it is reached by a runtime cast
    // from the elements base.
    auto *xml = dynamic_cast<Xml *>(table);
    QVERIFY(xml);
    // The root takes the class name plus "Elements", as in IntegrationLetsGrowPushElements. Rows
    // stand two spaces in, and the closing tag follows the last row's line end.
    const QString listElement = className + "Elements";
    QCOMPARE(xml->stream(), "<" + listElement + ">\n  " + defaultRow + "  " + defaultRow + "</" + listElement + ">\n");

    // Built directly, a kind carries its Type too.
    Integrations direct;
    // Id and Name belong to the common part of the record, so they must arrive whichever kind the
    // list builds.
    QVERIFY(parseText(direct, QString("<Integrations><Integration Type=\"%1\" Id=\"12\" Name=\"n\"/>"
                                      "</Integrations>").arg(type)));
    QCOMPARE(direct.integration(0)->Id, 12);
    QCOMPARE(direct.integration(0)->Name, QString("n"));
}

void TestIntegrationKinds::kindRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    // The common part for all eight rows, with %1 left for the type. It mixes the two escape
    // styles: &amp; for a character special to XML, and ;nl; for a line break.
    const QString head = "<Integration Id=\"41\" Name=\"Greenhouse &amp; co\" Description=\"a;nl;b\" Enabled=\"1\" "
                         "Type=\"%1\" TriggerInterval=\"600\" LastTriggered=\"2021-03-05 07:08:09\">\n";
    // The password ends in ;perc;, the written form of a percent sign, and has &quot; inside it,
    // so both escape styles meet in one attribute.
    QTest::newRow("0") << head.arg(0)
            + "<IntegrationQuorvanePush SourceUser=\"su\" SourcePassword=\"p&quot;w\" TargetOrganisation=\"org\" "
              "TargetUser=\"tu\" TargetPassword=\"tp;perc;\"></IntegrationQuorvanePush>\n</Integration>\n";
    QTest::newRow("1") << head.arg(1)
            + "<IntegrationQuorvanePull SourceOrganisation=\"o\" SourceUser=\"su\" SourcePassword=\"sp\" "
              "TargetUser=\"tu\" TargetPassword=\"tp\"></IntegrationQuorvanePull>\n</Integration>\n";
    QTest::newRow("2") << head.arg(2)
            + "<IntegrationLetsGrowPush SourceUser=\"a&lt;b\" SourcePassword=\"x\" TargetUser=\"y\" "
              "TargetPassword=\"z\"></IntegrationLetsGrowPush>\n</Integration>\n";
    QTest::newRow("3") << head.arg(3)
            + "<IntegrationLetsGrowPull SourceUser=\"a\" SourcePassword=\"b\" TargetUser=\"c\" TargetPassword=\"d\">"
              "</IntegrationLetsGrowPull>\n</Integration>\n";
    // The sign and the leading zeros of the time shift must survive, which they do because this
    // kind keeps the text and never turns it into a number.
    QTest::newRow("4") << head.arg(4)
            + "<IntegrationDeltaLINKPull SourcePath=\"/data;tab;in\" TimeShift=\"-01:30:00\" TargetOrganisation=\"o\" "
              "TargetUser=\"u\" TargetPassword=\"p\"></IntegrationDeltaLINKPull>\n</Integration>\n";
    QTest::newRow("5") << head.arg(5)
            + "<Integration30MHzPush SourceUser=\"u\" SourcePassword=\"p\" TargetOrganisation=\"o\" "
              "TargetAPIKey=\"k\" TimeShift=\"-2.5\"></Integration30MHzPush>\n</Integration>\n";
    QTest::newRow("6") << head.arg(6)
            + "<Integration30MHzPull SourceOrganisation=\"o\" SourceAPIKey=\"key\" TargetOrganisation=\"t\" "
              "TargetUser=\"u\" TargetPassword=\"p\"></Integration30MHzPull>\n</Integration>\n";
    QTest::newRow("7") << head.arg(7)
            + "<IntegrationQuorvane2Push SourceUser=\"u\" SourcePassword=\"p\" TargetOrganisationID=\"o1\" "
              "TargetDataIOID=\"d1\" TargetAccessToken=\"t&apos;k\" TimeShift=\"1.25\"></IntegrationQuorvane2Push>\n"
              "</Integration>\n";
}

// Every attribute read is written back exactly, escapes included.
void TestIntegrationKinds::kindRoundTrip()
{
    QFETCH(QString, text);
    Integrations list;
    QVERIFY(parseText(list, "<Integrations>\n" + text + "</Integrations>\n"));
    QCOMPARE(list.integrationList.size(), 1);
    // Checks reading and writing together: a field dropped or put in another place on either side
    // changes the text.
    QCOMPARE(list.integration(0)->stream(), text);
    // The decoded values are checked as well, since a record that kept the escapes undecoded and
    // wrote them out untouched would still pass the comparison above.
    QCOMPARE(list.integration(0)->Name, QString("Greenhouse & co"));
    QCOMPARE(list.integration(0)->Description, QString("a\nb"));
    QCOMPARE(list.integration(0)->LastTriggered, QDateTime(QDate(2021, 3, 5), QTime(7, 8, 9)));
}

void TestIntegrationKinds::columnsShowRowFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariantList>("cells");

    // Every source field of this service, each with its own value.
    const QString source = "SourceSetupId=\"11\" SourceDeviceId=\"12\" SourceChannelType=\"1\" SourceDeviceChannelId=\"14\" "
                           "SourceDeviceTransformationId=\"15\" SourceDeviceTransformationChannelId=\"16\" ";
    // The values in column order. They are kept as integers, because the test also compares the
    // type of each cell.
    const QVariantList sourceCells{11, 12, 1, 14, 15, 16};
    QTest::newRow("account push") << 0
        << "<IntegrationQuorvanePushElement Id=\"1\" IntegrationId=\"2\" " + source
               + "TargetSetupId=\"21\" TargetDeviceId=\"22\" TargetDeviceChannelId=\"23\"/>"
        << sourceCells + QVariantList{21, 22, 23};
    QTest::newRow("account pull") << 1
        << "<IntegrationQuorvanePullElement Id=\"1\" IntegrationId=\"2\" " + source
               + "TargetSetupId=\"31\" TargetDeviceId=\"32\" TargetDeviceChannelId=\"33\"/>"
        << sourceCells + QVariantList{31, 32, 33};
    QTest::newRow("LetsGrow push") << 2
        << "<IntegrationLetsGrowPushElement Id=\"1\" IntegrationId=\"2\" " + source
               + "TargetModuleId=\"41\" TargetColumnId=\"42\"/>"
        << sourceCells + QVariantList{41, 42};
    QTest::newRow("LetsGrow pull") << 3
        << QString("<IntegrationLetsGrowPullElement Id=\"1\" IntegrationId=\"2\" SourceModuleId=\"51\" "
                   "SourceColumnId=\"52\" TargetSetupId=\"53\" TargetDeviceId=\"54\" TargetDeviceChannelId=\"55\"/>")
        << QVariantList{51, 52, 53, 54, 55};
    // The first two cells of this kind are texts, the remaining three are integer ids.
    QTest::newRow("DeltaLINK pull") << 4
        << QString("<IntegrationDeltaLINKPullElement Id=\"1\" IntegrationId=\"2\" SourceDataset=\"set a\" "
                   "SourceLabel=\"label b\" TargetSetupId=\"63\" TargetDeviceId=\"64\" TargetDeviceChannelId=\"65\"/>")
        << QVariantList{QString("set a"), QString("label b"), 63, 64, 65};
    QTest::newRow("30MHz push") << 5
        << "<Integration30MHzPushElement Id=\"1\" IntegrationId=\"2\" " + source + "TargetCheckId=\"check x\"/>"
        << sourceCells + QVariantList{QString("check x")};
    QTest::newRow("30MHz pull") << 6
        << QString("<Integration30MHzPullElement Id=\"1\" IntegrationId=\"2\" SourceCheckId=\"check y\" "
                   "SourceCheckChannelId=\"72\" TargetSetupId=\"73\" TargetDeviceId=\"74\" TargetDeviceChannelId=\"75\"/>")
        << QVariantList{QString("check y"), 72, 73, 74, 75};
    QTest::newRow("account push v2") << 7
        << "<IntegrationQuorvane2PushElement Id=\"1\" IntegrationId=\"2\" " + source + "/>" << sourceCells;
}

// Column by column, each kind's table shows its row fields after
// IntegrationId in field order: texts as texts, ids as integers; an edit of a
// column lands in the field it shows.
void TestIntegrationKinds::columnsShowRowFields()
{
    QFETCH(int, type);
    QFETCH(QString, row);
    QFETCH(QVariantList, cells);

    Integrations list;
    // The list builds the record, so the table under test is the one that belongs to this Type.
    // The row is then parsed straight into that table.
    QVERIFY(parseText(list, QString("<Integrations><Integration Type=\"%1\"/></Integrations>").arg(type)));
    IntegrationElements *table = tableOf(list.integration(0));
    QVERIFY(table);
    auto *xml = dynamic_cast<Xml *>(table);
    // Cuts the element name out of the row: from after '<' up to the first blank. For
    // "<Integration30MHzPullElement Id=..." the blank is at 28, so 27 characters are taken. The
    // table's root is this name with an "s" added.
    const QString element = row.mid(1, row.indexOf(' ') - 1);
    QVERIFY(parseText(*xml, "<" + element + "s>" + row + "</" + element + "s>"));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->columnCount(), cells.size());
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant shown = table->data(table->index(0, c), Qt::DisplayRole);
        // The type is checked on its own first, because comparing two variants may convert between
        // number and text and so accept an id shown as a text.
        QCOMPARE(shown.userType(), cells.at(c).userType());
        QCOMPARE(shown, cells.at(c));
        QCOMPARE(table->data(table->index(0, c), Qt::EditRole), cells.at(c));
    }

    // An edit of each column, read back from the row's own line.
    for (int c = 0; c < cells.size(); ++c)
        QVERIFY(table->setData(table->index(0, c), cells.at(c).userType() == QMetaType::QString
                                                       ? QVariant(QString("t%1").arg(c))
                                                       : QVariant(c + 100)));
    // Text columns now hold "t" plus the column number and id columns the number plus 100. A
    // DeltaLINK pull row therefore has t0, t1, 102, 103 and 104.
    const QString written = xml->stream();
    // Neither id has a column, so editing all the columns must leave both as they were read.
    QVERIFY2(written.contains("Id=\"1\" IntegrationId=\"2\" "), qPrintable(written));
    // The search starts behind the two ids, so neither can be taken for a column's value.
    int from = written.indexOf("IntegrationId=\"2\"");
    for (int c = 0; c < cells.size(); ++c) {
        const QString value = cells.at(c).userType() == QMetaType::QString ? QString("\"t%1\"").arg(c)
                                                                           : QString("\"%1\"").arg(c + 100);
        // The closing quote is part of the searched value, so the whole attribute value has to
        // match and not just its beginning.
        const int at = written.indexOf("=" + value, from);
        // Each value has to stand behind the one before it, so the columns follow the order of the
        // attributes. A value that is missing gives -1 and fails here too.
        QVERIFY2(at > from, qPrintable(QString("column %1 in %2").arg(c).arg(written)));
        from = at;
    }
}

// The position in the list is the Type number, so reordering the names would rename stored
// records. Numbers just outside the list, 8 and -1, give "Unknown" instead of reaching past its
// ends.
void TestIntegrationKinds::typeNames()
{
    const QStringList names = Integration::typeNames();
    QCOMPARE(names, QStringList({"Push to Quorvane", "Pull from Quorvane", "Push to LetsGrow", "Pull from LetsGrow",
                                 "Pull from DeltaLINK", "Push to 30MHz", "Pull from 30MHz", "Push to Quorvane v2"}));
    Integration record;
    record.Type = 8;
    QCOMPARE(record.typeName(), QString("Unknown"));
    record.Type = -1;
    QCOMPARE(record.typeName(), QString("Unknown"));
}

void TestIntegrationKinds::baseRecord()
{
    Integration record;
    // The base writes just the opening tag. The kind line and the closing </Integration>, seen in
    // kinds(), come with the concrete kinds.
    QCOMPARE(record.stream(), QString("<Integration Id=\"0\" Name=\"\" Description=\"\" Enabled=\"0\" Type=\"0\" "
                                      "TriggerInterval=\"300\" LastTriggered=\"\">\n"));
    Integration named(9, "pump");
    QCOMPARE(named.Id, 9);
    QCOMPARE(named.Name, QString("pump"));
    QCOMPARE(named.Type, 0);
    QCOMPARE(named.TriggerInterval, 300);

    // The constructor of a kind takes id and name like the base, but sets the Type itself: 3 for
    // this one.
    IntegrationLetsGrowPull kind(5, "lg");
    QCOMPARE(kind.Id, 5);
    QCOMPARE(kind.Name, QString("lg"));
    QCOMPARE(kind.Type, 3);
}

void TestIntegrationKinds::escapedTextsAndDates()
{
    Integration30MHzPull record;
    record.Name = "say \"hi\"\n100%";
    // The milliseconds aren't part of the written form, so 678 is lost and the value read back
    // ends at second 5.
    record.LastTriggered = QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5, 678));
    const QString text = record.stream();
    // The quotes become &quot;, the line break ;nl; and the percent sign ;perc;, which is why
    // "100%" appears as 100;perc;.
    QVERIFY(text.contains("Name=\"say &quot;hi&quot;;nl;100;perc;\""));
    QVERIFY(text.contains("LastTriggered=\"2022-01-02 03:04:05\""));

    Integration30MHzPull read;
    // Starts from a fresh record, so the values compared below can only come from the text.
    QVERIFY(parseText(read, text));
    QCOMPARE(read.Name, record.Name);
    QCOMPARE(read.LastTriggered, QDateTime(QDate(2022, 1, 2), QTime(3, 4, 5)));
}

void TestIntegrationKinds::readingKeepsAbsentFields()
{
    Integration30MHzPull record;
    record.TriggerInterval = 77;
    record.SourceAPIKey = "kept";
    // Mixes unusable values with absent ones. The id "x" reads as 0 and the date "yesterday" as an
    // invalid date, while the trigger interval and the API key have no attribute and keep what was
    // set above.
    QVERIFY(parseText(record, "<Integration Id=\"x\" Enabled=\"7\" LastTriggered=\"yesterday\">"
                              "<Integration30MHzPull SourceOrganisation=\"o\"/></Integration>"));
    QCOMPARE(record.Id, 0);
    QVERIFY(record.Enabled);
    QCOMPARE(record.TriggerInterval, 77);
    QVERIFY(!record.LastTriggered.isValid());
    QCOMPARE(record.SourceAPIKey, QString("kept"));
    QCOMPARE(record.SourceOrganisation, QString("o"));

    // "7" counted as enabled above while "true" doesn't, which fits reading the attribute as a
    // number where anything but 0 is on.
    QVERIFY(parseText(record, "<Integration Enabled=\"true\"/>"));
    QVERIFY(!record.Enabled);

    IntegrationLetsGrowPull letsGrow;
    letsGrow.SourcePassword = "secret";
    // The kind's own element is understood without the surrounding Integration element.
    QVERIFY(parseText(letsGrow, "<IntegrationLetsGrowPull SourceUser=\"a&amp;&quot;b\"/>"));
    QCOMPARE(letsGrow.SourcePassword, QString("secret"));
    QCOMPARE(letsGrow.SourceUser, QString("a&\"b"));
    // An attribute that is present but empty does overwrite the field, unlike one that is absent.
    QVERIFY(parseText(letsGrow, "<IntegrationLetsGrowPull SourcePassword=\"\"/>"));
    QCOMPARE(letsGrow.SourcePassword, QString());
}

// Equality of the base looks at the common fields alone. Different passwords and a different
// number of rows don't count, but a different description does, so equal records may still hold
// different kind data.
void TestIntegrationKinds::equalityIgnoresKindFields()
{
    IntegrationQuorvanePush a(3, "x");
    IntegrationQuorvanePush b(3, "x");
    a.SourcePassword = "one";
    b.SourcePassword = "two";
    b.elements.add();
    // The casts pick the operators of the base class.
    QVERIFY(static_cast<Integration &>(a) == static_cast<Integration &>(b));
    b.Description = "d";
    QVERIFY(static_cast<Integration &>(a) != static_cast<Integration &>(b));
}

void TestIntegrationKinds::timeShiftNumbers_data()
{
    QTest::addColumn<double>("value");
    // The exact text expected in the attribute for the value next to it.
    QTest::addColumn<QString>("written");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("one and a half") << 1.5 << "1.5";
    QTest::newRow("minus two") << -2.0 << "-2";
    // Written so that it reads back to the same value.
    QTest::newRow("seven digits") << 1234567.0 << "1234567";
    QTest::newRow("small") << 0.00001 << "1e-05";
    // The sum isn't exactly 0.3 in binary, so it takes 17 digits to tell it from 0.3. Six digits,
    // the default of QString::number(), would write this as 0.3 and the seven-digit value above as
    // 1.23457e+06.
    QTest::newRow("many digits") << 0.1 + 0.2 << "0.30000000000000004";
}

void TestIntegrationKinds::timeShiftNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    Integration30MHzPush push;
    push.TimeShift = value;
    IntegrationQuorvane2Push push2;
    push2.TimeShift = value;
    // The pattern runs to the end of the element, so it also fixes the time shift as the last
    // attribute of the kind line.
    QVERIFY(push.stream().contains(" TimeShift=\"" + written + "\"></Integration30MHzPush>\n"));
    QVERIFY(push2.stream().contains(" TimeShift=\"" + written + "\"></IntegrationQuorvane2Push>\n"));

    Integration30MHzPush read;
    QVERIFY(parseText(read, push.stream()));
    // QCOMPARE allows doubles a small relative difference, so the exact digits are guarded by the
    // text comparison above rather than by this line.
    QCOMPARE(read.TimeShift, value);
    IntegrationQuorvane2Push read2;
    QVERIFY(parseText(read2, push2.stream()));
    QCOMPARE(read2.TimeShift, value);

    // Not a number, a decimal comma or nothing reads as 0; absent keeps.
    for (QString const &bad : {QString("abc"), QString("1,5"), QString()}) {
        // Set anew before each text, so that a result of 0 shows the attribute was read and the
        // field not simply left alone.
        read2.TimeShift = 4;
        QVERIFY(parseText(read2, "<IntegrationQuorvane2Push TimeShift=\"" + bad + "\"/>"));
        QCOMPARE(read2.TimeShift, 0.0);
    }
    read2.TimeShift = 4;
    QVERIFY(parseText(read2, "<IntegrationQuorvane2Push SourceUser=\"u\"/>"));
    QCOMPARE(read2.TimeShift, 4.0);
}

// This kind's time shift isn't checked or converted: "soon" is stored and written as it stands. An
// absent attribute keeps the default, while an empty one clears it.
void TestIntegrationKinds::deltaLinkTimeShiftIsText()
{
    IntegrationDeltaLINKPull record;
    QCOMPARE(record.TimeShift, QString("+00:00:00"));
    QVERIFY(parseText(record, "<IntegrationDeltaLINKPull SourcePath=\"/x\"/>"));
    QCOMPARE(record.TimeShift, QString("+00:00:00"));
    QVERIFY(parseText(record, "<IntegrationDeltaLINKPull TimeShift=\"soon\"/>"));
    QCOMPARE(record.TimeShift, QString("soon"));
    QVERIFY(record.stream().contains("TimeShift=\"soon\""));
    QVERIFY(parseText(record, "<IntegrationDeltaLINKPull TimeShift=\"\"/>"));
    QCOMPARE(record.TimeShift, QString());
}

// The table block goes to the table; nothing inside it reaches the record.
void TestIntegrationKinds::recordHandsElementBlockToItsTable()
{
    Integration30MHzPull record;
    record.SourceAPIKey = "outer";
    // The block holds two decoys named like the record's own elements, an inner kind element and
    // an Integration with Id 99. If the record went on reading inside the block, its key would end
    // as "inner" and its Id as 99.
    QVERIFY(parseText(record,
                      "<Integration Id=\"5\" Type=\"6\">\n"
                      "  <Integration30MHzPull SourceAPIKey=\"k\"></Integration30MHzPull>\n"
                      "  <Integration30MHzPullElements>\n"
                      "    <Integration30MHzPullElement Id=\"0\" IntegrationId=\"5\" SourceCheckId=\"c;nl;1;perc;\" "
                      "SourceCheckChannelId=\"2\" TargetSetupId=\"3\" TargetDeviceId=\"4\" TargetDeviceChannelId=\"5\"/>\n"
                      "    <Integration30MHzPull SourceAPIKey=\"inner\"/>\n"
                      "    <Integration Id=\"99\"/>\n"
                      "  </Integration30MHzPullElements>\n"
                      "</Integration>\n"));
    QCOMPARE(record.Id, 5);
    QCOMPARE(record.SourceAPIKey, QString("k"));
    QCOMPARE(record.elements.rowCount(), 1);
    // A pointer to the row inside the table, not a copy.
    Integration30MHzPullElement *row = record.elements.element(0);
    QVERIFY(row);
    QCOMPARE(row->SourceCheckId, QString("c\n1%"));
    QCOMPARE(row->TargetDeviceChannelId, 5);
    // The cell text was decoded to a real line break and percent sign on the way in and has to be
    // escaped again on the way out.
    QVERIFY(record.elements.stream().contains("SourceCheckId=\"c;nl;1;perc;\""));
}

void TestIntegrationKinds::tableEditing()
{
    Integration30MHzPullElements table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The arguments of rowsInserted are the parent, the first and the last row, so at(1) and at(2)
    // are the first and last row numbers. Adding one row to an empty table gives 0 and 0.
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    table.add();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 0);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.data(table.index(0, 1)), QVariant(-1));
    // A text column that was never filled shows an empty text, not an invalid variant, and so
    // still counts as having a value.
    QCOMPARE(table.data(table.index(0, 0), Qt::EditRole), QVariant(QString()));
    // All the columns can be edited in place. The invalid index, which stands for the root,
    // carries no flags.
    QCOMPARE(table.flags(table.index(0, 3)), Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    QCOMPARE(table.flags(QModelIndex()), Qt::NoItemFlags);
    QVERIFY(!table.index(1, 0).isValid());
    // A column past the last still names a cell of the row (setData takes
    // it), one without a value.
    QVERIFY(table.index(0, 5).isValid());
    QVERIFY(!table.data(table.index(0, 5)).isValid());
    QVERIFY(!table.index(-1, 0).isValid());
    // Row numbers outside the table give a null pointer rather than a default row, so callers have
    // to check the result.
    QVERIFY(!table.element(1));
    QVERIFY(!table.element(-1));
    // Reports success but changes nothing: the titles are fixed.
    QVERIFY(table.setHeaderData(0, Qt::Horizontal, "x"));
    QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), QString("30MHz Check"));

    Integration30MHzPushElements push;
    push.add();
    // The channel type starts at 0, unlike the ids, which start at -1.
    QCOMPARE(push.element(0)->SourceChannelType, 0);
    QCOMPARE(push.element(0)->SourceSetupId, -1);
    QCOMPARE(push.element(0)->TargetCheckId, QString());
}

void TestIntegrationKinds::tableInsertRemoveSwap()
{
    Integration30MHzPullElements table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 3; ++i) {
        Integration30MHzPullElement row;
        // The ids differ per row as well, so the checks below can tell that a copied row brings
        // its ids along.
        row.Id = i;
        row.IntegrationId = 40 + i;
        row.SourceCheckId = QString("c%1").arg(i);
        table.add(row);
    }
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&table, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);

    // insert(n) puts a copy of row n directly below it. Inserting at 0 turns c0, c1, c2 into c0,
    // c0, c1, c2, and the signal names row 1. The copy keeps both ids of its source.
    table.insert(0);
    QCOMPARE(inserted.last().at(1).toInt(), 1);
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(table.element(1)->SourceCheckId, QString("c0"));
    QCOMPARE(table.element(1)->Id, 0);
    QCOMPARE(table.element(1)->IntegrationId, 40);

    // With -1 there is no row to copy, so a default row goes in at the top. That is the way to
    // insert before the first row.
    table.insert(-1);
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    QCOMPARE(table.element(0)->SourceCheckId, QString());
    QCOMPARE(table.element(0)->Id, -1);
    // rows now: default, c0, c0, c1, c2
    table.insert(4);
    // The last row can be the source as well; its copy lands at index 5, the new end of the table.
    QCOMPARE(inserted.last().at(1).toInt(), 5);
    QCOMPARE(table.element(5)->SourceCheckId, QString("c2"));

    // Row numbers run from 0 to 5 here. One past the end and -1 are ignored, and no signal goes
    // out for them.
    table.remove(6);
    table.remove(-1);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(table.rowCount(), 6);
    table.remove(5);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(table.rowCount(), 5);
    QCOMPARE(table.element(4)->SourceCheckId, QString("c2"));

    changed.clear();
    // Rows 3 and 4 hold c1 and c2 and change places. One signal covers both rows over all five
    // columns, so a view repaints them together.
    table.swap(4, 3);
    QCOMPARE(table.element(3)->SourceCheckId, QString("c2"));
    QCOMPARE(table.element(4)->SourceCheckId, QString("c1"));
    QCOMPARE(changed.count(), 1);
    // The range runs top to bottom whatever the order of the arguments.
    const QModelIndex topLeft = changed.at(0).at(0).value<QModelIndex>();
    const QModelIndex bottomRight = changed.at(0).at(1).value<QModelIndex>();
    QCOMPARE(topLeft.row(), 3);
    QCOMPARE(topLeft.column(), 0);
    QCOMPARE(bottomRight.row(), 4);
    QCOMPARE(bottomRight.column(), 4);
    // An empty list of roles means that any role may have changed.
    QVERIFY(changed.at(0).at(2).value<QVector<int>>().isEmpty());

    // Five rows remain, so 5 is just past the end. A swap with one row outside the table does
    // nothing and sends no signal, even though the other row exists.
    table.swap(4, 5);
    table.swap(-1, 0);
    QCOMPARE(changed.count(), 1);

    IntegrationLetsGrowPushElements letsGrow;
    letsGrow.add();
    letsGrow.add();
    QSignalSpy lgChanged(&letsGrow, &QAbstractItemModel::dataChanged);
    letsGrow.swap(0, 1);
    // The last column depends on the kind: 7 here, as this table has eight columns, against 4 for
    // the five-column table above.
    QCOMPARE(lgChanged.at(0).at(1).value<QModelIndex>().column(), 7);
}

void TestIntegrationKinds::tableSetData()
{
    Integration30MHzPullElements table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    table.add();
    table.add();
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);

    // The display role is accepted for an edit just as the default edit role is.
    QVERIFY(table.setData(table.index(1, 0), "check 7", Qt::DisplayRole));
    QCOMPARE(table.element(1)->SourceCheckId, QString("check 7"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), table.index(1, 0));
    // The signal spans the whole row, columns 0 to 4, although a single cell was changed.
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), table.index(1, 4));

    QVERIFY(table.setData(table.index(1, 2), "12"));
    QCOMPARE(table.element(1)->TargetSetupId, 12);
    // A text that isn't a number is stored as 0, not as the default -1, and the edit still counts
    // as done.
    QVERIFY(table.setData(table.index(1, 2), "twelve"));
    QCOMPARE(table.element(1)->TargetSetupId, 0);
    QCOMPARE(table.data(table.index(1, 2)), QVariant(0));

    QVERIFY(!table.setData(QModelIndex(), 3));
    // Three edits went through, so three signals were sent; the refused one added none.
    QCOMPARE(changed.count(), 3);

    IntegrationQuorvanePullElements pull;
    pull.add();
    // The parsed rows replace the row added above, so row 0 is the one from the text and shows
    // channel type 2.
    QVERIFY(parseText(pull, "<IntegrationQuorvanePullElements><IntegrationQuorvanePullElement SourceChannelType=\"2\"/>"
                            "</IntegrationQuorvanePullElements>"));
    QCOMPARE(pull.data(pull.index(0, 2)), QVariant(2));
    QSignalSpy pullChanged(&pull, &QAbstractItemModel::dataChanged);
    // 8 is the last column here: six source columns and three target columns, counted from 0.
    QVERIFY(pull.setData(pull.index(0, 8), 31));
    QCOMPARE(pull.element(0)->TargetDeviceChannelId, 31);
    QCOMPARE(pullChanged.at(0).at(1).value<QModelIndex>().column(), 8);

    IntegrationQuorvane2PushElements v2;
    v2.add();
    // Column 5 is the last one of this kind, so column 6 below has neither a value nor a title.
    QVERIFY(v2.setData(v2.index(0, 5), 6));
    QCOMPARE(v2.element(0)->SourceDeviceTransformationChannelId, 6);
    QVERIFY(!v2.data(v2.index(0, 6)).isValid());
    QVERIFY(!v2.headerData(6, Qt::Horizontal).isValid());

    IntegrationDeltaLINKPullElements delta;
    delta.add();
    // Blanks at both ends stay, since a label is stored without trimming.
    QVERIFY(delta.setData(delta.index(0, 1), " label with blanks "));
    QCOMPARE(delta.element(0)->SourceLabel, QString(" label with blanks "));

    // Past the last column: nothing stored, the row still announced, true.
    Integration30MHzPullElements past;
    QAbstractItemModelTester pastTester(&past, QAbstractItemModelTester::FailureReportingMode::QtTest);
    past.add();
    past.add();
    past.element(1)->SourceCheckId = "kept";
    past.element(1)->TargetDeviceChannelId = 8;
    // A copy of the row by value, so the comparison after the edit covers all the fields that
    // equality looks at.
    const Integration30MHzPullElement before = *past.element(1);
    QSignalSpy pastChanged(&past, &QAbstractItemModel::dataChanged);
    // The table has columns 0 to 4, so this is the first one past them. Callers can't take a
    // result of true or a signal as proof that a value was stored.
    QVERIFY(past.setData(past.index(1, 5), 99));
    QVERIFY(*past.element(1) == before);
    QCOMPARE(pastChanged.count(), 1);
    QCOMPARE(pastChanged.at(0).at(0).value<QModelIndex>(), past.index(1, 0));
    QCOMPARE(pastChanged.at(0).at(1).value<QModelIndex>(), past.index(1, 4));
    QVERIFY(pastChanged.at(0).at(2).value<QVector<int>>().isEmpty());
    QVERIFY(!past.data(past.index(1, 5)).isValid());
    // A row outside the table is still refused.
    QVERIFY(!past.setData(past.index(2, 0), 1));
    QCOMPARE(pastChanged.count(), 1);
}

void TestIntegrationKinds::tableCopies()
{
    Integration30MHzPullElements table;
    table.add();
    table.element(0)->SourceCheckId = "a";
    // A made-up address that is only tested for being set; it must not be used as a dialog.
    table.settingsDialog = reinterpret_cast<SettingsDialog *>(&table);

    Integration30MHzPullElements copied(table);
    QVERIFY(!copied.settingsDialog);
    // The two tables differ in their dialog pointer and are still equal, so equality leaves the
    // pointer out.
    QVERIFY(copied == table);
    // The copy owns its rows: changing its row 0 leaves the original at "a".
    copied.element(0)->SourceCheckId = "b";
    QCOMPARE(table.element(0)->SourceCheckId, QString("a"));
    QVERIFY(copied != table);

    Integration30MHzPullElements assigned;
    assigned.settingsDialog = reinterpret_cast<SettingsDialog *>(&table);
    // Assignment also clears a pointer that the target already had, besides not bringing one over.
    assigned = copied;
    QVERIFY(!assigned.settingsDialog);
    QCOMPARE(assigned.element(0)->SourceCheckId, QString("b"));

    Integration30MHzPullElements kept;
    kept.settingsDialog = reinterpret_cast<SettingsDialog *>(&table);
    // copy() takes over the rows but leaves the target's dialog pointer alone, where assignment
    // drops it. Use it when the target is already tied to a settings window; clear() below drops
    // rows and pointer alike.
    kept.copy(table);
    QVERIFY(kept.settingsDialog);
    QVERIFY(kept == table);
    kept.clear();
    QVERIFY(!kept.settingsDialog);
    QCOMPARE(kept.rowCount(), 0);

    // A record copies its table with it.
    Integration30MHzPull record;
    record.elements.add();
    Integration30MHzPull recordCopy(record);
    QCOMPARE(recordCopy.elements.rowCount(), 1);
}

void TestIntegrationKinds::tableParse()
{
    Integration30MHzPullElements table;
    // Five old rows against two new ones: rows left over from before would show in the count.
    for (int i = 0; i < 5; ++i)
        table.add();
    table.settingsDialog = reinterpret_cast<SettingsDialog *>(&table);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    // Reading the root element empties the table first, dialog pointer included, and then
    // announces each row on its own. That gives two rowsInserted signals here.
    QVERIFY(parseText(table, "<Integration30MHzPullElements>"
                             "<Integration30MHzPullElement Id=\"0\" SourceCheckId=\"first\"/>"
                             "<Integration30MHzPullElement Id=\"1\" SourceCheckId=\"second\" TargetSetupId=\"x\"/>"
                             "</Integration30MHzPullElements>"));
    QCOMPARE(table.rowCount(), 2);
    QVERIFY(!table.settingsDialog);
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(table.element(0)->SourceCheckId, QString("first"));
    QCOMPARE(table.element(1)->SourceCheckId, QString("second"));
    // A present attribute that isn't a number reads as 0, while the absent device id in the next
    // check keeps its default of -1.
    QCOMPARE(table.element(1)->TargetSetupId, 0);
    QCOMPARE(table.element(1)->TargetDeviceId, -1);

    // Written and read back into an empty table: equal.
    Integration30MHzPullElements read;
    // The target is new and empty, so equality can't come from rows it held before.
    QVERIFY(parseText(read, table.stream()));
    QVERIFY(read == table);
}

// A reply that breaks off inside a row keeps the rows read before it.
void TestIntegrationKinds::tableParseBrokenOff()
{
    Integration30MHzPullElements table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The second row is opened but never closed, so it isn't added, and the first stays. The
    // return value isn't checked here; what counts is the state of the table.
    parseText(table, "<Integration30MHzPullElements>"
                     "<Integration30MHzPullElement Id=\"0\" SourceCheckId=\"whole\"></Integration30MHzPullElement>"
                     "<Integration30MHzPullElement Id=\"1\" SourceCheckId=\"cut\">");
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.element(0)->SourceCheckId, QString("whole"));

    // Foreign and empty replies change nothing and do not fail.
    parseText(table, "");
    // A root element of another name leaves the table as it was and still counts as read; it isn't
    // taken as an empty table. Text that isn't XML does return false.
    QVERIFY(parseText(table, "<Something><Else/></Something>"));
    QCOMPARE(table.rowCount(), 1);
    QVERIFY(!parseText(table, "not xml at all <"));
}

namespace {
// The table's text read into an empty table and written again, straight and
// through the integration record that carries it.
template<class Kind>
QString tableReadBack(QString const &text, int *rows)
{
    // Names the type of the kind's table from its member. The expression inside decltype isn't
    // evaluated, so no record is built for it.
    typename std::remove_reference<decltype(Kind().elements)>::type table;
    // Failures are returned as the written text, so the comparison in tableRoundTrip() fails and
    // shows which step went wrong. The row count then stays at the caller's 0.
    if (!parseText(table, text))
        return QStringLiteral("table not read");
    *rows = table.rowCount();
    Kind record;
    // The same block again, now inside an Integration element, as the record has to pass it on to
    // its own table.
    if (!parseText(record, "<Integration Id=\"5\">\n" + text + "</Integration>\n"))
        return QStringLiteral("record not read");
    // Both ways of reading must lead to the same table. If they differ, the text that came out of
    // the record is returned for the failure message.
    if (record.elements.stream() != table.stream())
        return QStringLiteral("record read otherwise: ") + record.elements.stream();
    return table.stream();
}
} // namespace

void TestIntegrationKinds::tableRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Six markers, filled by six calls of arg(); each call replaces the lowest marker still left,
    // so the values have to come in the order of the attributes.
    const QString source = "SourceSetupId=\"%1\" SourceDeviceId=\"%2\" SourceChannelType=\"%3\" "
                           "SourceDeviceChannelId=\"%4\" SourceDeviceTransformationId=\"%5\" "
                           "SourceDeviceTransformationChannelId=\"%6\"";
    // Begins with a blank so that it can be joined straight to the source part.
    const QString target = " TargetSetupId=\"%1\" TargetDeviceId=\"%2\" TargetDeviceChannelId=\"%3\"";
    // Builds the exact text that a table of two rows writes: the root name with an "s" added, rows
    // two spaces in, ids 0 and 1, and the integration id 41 in both.
    auto table = [](QString const &name, QString const &first, QString const &second) {
        return "<" + name + "s>\n  <" + name + " Id=\"0\" IntegrationId=\"41\" " + first + "></" + name + ">\n  <"
            + name + " Id=\"1\" IntegrationId=\"41\" " + second + "></" + name + ">\n</" + name + "s>\n";
    };
    // The first row reads as setup 1, device 2, channel type 1, channel 4, no transformation, and
    // target 7, 8, 9. The -1 values make sure that an id left at its default is written and read
    // like the others.
    QTest::newRow("account push") << 0
        << table("IntegrationQuorvanePushElement", source.arg(1).arg(2).arg(1).arg(4).arg(-1).arg(-1) + target.arg(7).arg(8).arg(9),
                 source.arg(11).arg(12).arg(2).arg(-1).arg(15).arg(16) + target.arg(17).arg(18).arg(19));
    QTest::newRow("account pull") << 1
        << table("IntegrationQuorvanePullElement", source.arg(21).arg(22).arg(1).arg(24).arg(-1).arg(-1) + target.arg(27).arg(28).arg(29),
                 source.arg(31).arg(32).arg(2).arg(0).arg(35).arg(36) + target.arg(37).arg(38).arg(39));
    QTest::newRow("LetsGrow push") << 2
        << table("IntegrationLetsGrowPushElement", source.arg(1).arg(2).arg(1).arg(4).arg(-1).arg(-1)
                     + " TargetModuleId=\"77\" TargetColumnId=\"78\"",
                 source.arg(3).arg(5).arg(2).arg(-1).arg(6).arg(7) + " TargetModuleId=\"-1\" TargetColumnId=\"0\"");
    QTest::newRow("LetsGrow pull") << 3
        << table("IntegrationLetsGrowPullElement", "SourceModuleId=\"51\" SourceColumnId=\"52\"" + target.arg(53).arg(54).arg(55),
                 "SourceModuleId=\"61\" SourceColumnId=\"-1\"" + target.arg(63).arg(64).arg(65));
    // The texts hold both escape styles, with ;tab; and ;perc; next to each other so that the end
    // of one touches the start of the other.
    QTest::newRow("DeltaLINK pull") << 4
        << table("IntegrationDeltaLINKPullElement", "SourceDataset=\"set &amp; one\" SourceLabel=\"a;nl;b\"" + target.arg(3).arg(4).arg(5),
                 "SourceDataset=\"&lt;two&gt;\" SourceLabel=\"l;tab;;perc;\"" + target.arg(6).arg(7).arg(8));
    // Quote and apostrophe are both written as entities, whichever of them the text contains.
    QTest::newRow("30MHz push") << 5
        << table("Integration30MHzPushElement", source.arg(1).arg(2).arg(1).arg(4).arg(-1).arg(-1) + " TargetCheckId=\"check &quot;a&quot;\"",
                 source.arg(11).arg(12).arg(2).arg(-1).arg(15).arg(16) + " TargetCheckId=\"it&apos;s\"");
    QTest::newRow("30MHz pull") << 6
        << table("Integration30MHzPullElement", "SourceCheckId=\"c1\" SourceCheckChannelId=\"2\"" + target.arg(3).arg(4).arg(5),
                 "SourceCheckId=\"c;nl;2\" SourceCheckChannelId=\"0\"" + target.arg(-1).arg(7).arg(8));
    QTest::newRow("account push v2") << 7
        << table("IntegrationQuorvane2PushElement", source.arg(1).arg(2).arg(1).arg(4).arg(-1).arg(-1),
                 source.arg(11).arg(12).arg(2).arg(-1).arg(15).arg(16));
}

// Every field of every kind's rows is read and written back as it came.
void TestIntegrationKinds::tableRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    int rows = 0;
    QString written;
    // The kind is a template argument and has to be known at compile time, so the number is turned
    // into a type here. The default branch takes 7, the last number in the data.
    switch (kind) {
    case 0: written = tableReadBack<IntegrationQuorvanePush>(text, &rows); break;
    case 1: written = tableReadBack<IntegrationQuorvanePull>(text, &rows); break;
    case 2: written = tableReadBack<IntegrationLetsGrowPush>(text, &rows); break;
    case 3: written = tableReadBack<IntegrationLetsGrowPull>(text, &rows); break;
    case 4: written = tableReadBack<IntegrationDeltaLINKPull>(text, &rows); break;
    case 5: written = tableReadBack<Integration30MHzPush>(text, &rows); break;
    case 6: written = tableReadBack<Integration30MHzPull>(text, &rows); break;
    default: written = tableReadBack<IntegrationQuorvane2Push>(text, &rows); break;
    }
    // Checked on its own so that a table that lost or doubled a row is reported as a wrong count.
    QCOMPARE(rows, 2);
    QCOMPARE(written, text);
}

void TestIntegrationKinds::rowReading()
{
    IntegrationDeltaLINKPullElement row;
    // A row reads its own element without a table around it. Attributes that are absent keep the
    // defaults of a new row.
    QVERIFY(parseText(row, "<IntegrationDeltaLINKPullElement SourceDataset=\"ds\"/>"));
    QCOMPARE(row.SourceDataset, QString("ds"));
    QCOMPARE(row.Id, -1);
    QCOMPARE(row.IntegrationId, -1);
    QCOMPARE(row.TargetSetupId, -1);
    QCOMPARE(row.SourceLabel, QString());

    // Another kind's element leaves the row alone.
    IntegrationDeltaLINKPullElement other;
    // An element of another kind is skipped and still counts as read, so the return value doesn't
    // tell whether the row was filled.
    QVERIFY(parseText(other, "<IntegrationLetsGrowPullElement Id=\"3\"/>"));
    QVERIFY(other == IntegrationDeltaLINKPullElement());

    IntegrationLetsGrowPushElement push;
    QVERIFY(parseText(push, "<IntegrationLetsGrowPushElement TargetModuleId=\"4\" TargetColumnId=\"5\"/>"));
    QCOMPARE(push.SourceChannelType, 0);
    QCOMPARE(push.SourceSetupId, -1);
    QCOMPARE(push.TargetColumnId, 5);

    // Target attributes of the account push are not v2 fields.
    IntegrationQuorvane2PushElement v2;
    // The target attribute is ignored on reading and isn't carried along to the output, so a v2
    // row drops it.
    QVERIFY(parseText(v2, "<IntegrationQuorvane2PushElement SourceSetupId=\"1\" TargetSetupId=\"2\"/>"));
    QCOMPARE(v2.SourceSetupId, 1);
    QVERIFY(!v2.stream().contains("Target"));

    // Equality of rows covers the target fields and the row's own Id: the second check has equal
    // targets and differs only in 0 against -1.
    IntegrationQuorvanePullElement a, b;
    b.TargetDeviceId = 3;
    QVERIFY(a != b);
    b.TargetDeviceId = -1;
    b.Id = 0;
    QVERIFY(a != b);
}

void TestIntegrationKinds::accountTablesDifferOnlyInNames()
{
    IntegrationQuorvanePullElements pull;
    IntegrationQuorvanePushElements push;
    pull.add();
    push.add();
    // Fills all nine columns, six source and three target, with 10 to 18, so that the comparison
    // isn't between default values.
    for (int c = 0; c < 9; ++c) {
        pull.setData(pull.index(0, c), c + 10);
        push.setData(push.index(0, c), c + 10);
    }
    QString text = pull.stream();
    // The names of the root and of the rows both begin with this text, so one replacement renames
    // them all. What remains must match exactly, so the two kinds need the same attributes in the
    // same order.
    text.replace("IntegrationQuorvanePull", "IntegrationQuorvanePush");
    QCOMPARE(push.stream(), text);
}

// Runs with a QCoreApplication alone, so the tests in this class can't create a widget; the
// settings dialogs above are bare addresses for that matter.
QTEST_GUILESS_MAIN(TestIntegrationKinds)
#include "test_integrationkinds.moc"
