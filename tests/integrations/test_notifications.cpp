/*
 * Exercises notification rules with QtTest at three levels: the source and trigger objects a rule
 * owns, the rule itself, and the table model with its sorting proxy. Most input is XML text that
 * goes through parseText into an object, whose stream(), display strings or model cells are then
 * compared with literals. Source descriptions take their names from one shared store, which
 * initTestCase fills before the other tests run. The expected texts, sort orders and renames
 * further down therefore depend on the Ids and names loaded there.
 */
#include "../model/storefixture.h"
#include "notifications.h"
#include "xmltext.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A rule read from its element text.
std::unique_ptr<Notification> rule(QString const &text)
{
    // The caller owns the returned rule. It belongs to no table, so a test can hand it to add() or
    // replace() and afterwards check that the table kept its own copy.
    auto notification = std::make_unique<Notification>();
    // The parse result is dropped here, so malformed text shows up in the caller's comparisons and
    // not at this line.
    parseText(*notification, text);
    return notification;
}

// Builds one rule element from numbers. The defaults give a disabled rule (status 1) of source
// kind 0 and trigger kind 0; tests that look at the source text pass the nested element and the
// matching kind number.
QString ruleText(int id, int status = 1, QString const &inner = QString(), int sourceType = 0, int triggerType = 0)
{
    // The index is the numeric Status, so the order must match the model's: 0 enabled, 1 disabled,
    // 2 suspended. A status outside 0 to 2 writes an empty word instead of reading past the array.
    static const char *const words[] = {"enabled", "disabled", "suspended"};
    // The nested element is the last arg() call on purpose. QString::arg replaces the lowest
    // numbered marker left in the string, so a percent sign followed by a digit inside the nested
    // text would be taken for a marker if a further arg() came after it.
    return QString("<Notification Id=\"%1\" UserId=\"0\" Status=\"%2\" SourceType=\"%3\" TriggerType=\"%4\">%5"
                   "</Notification>")
        .arg(id)
        .arg(status >= 0 && status < 3 ? words[status] : "")
        .arg(sourceType)
        .arg(triggerType)
        .arg(inner);
}

// The Ids in the proxy's rows, top down.
QList<int> shownIds(QAbstractItemModel const &proxy)
{
    // Reads column 0 through the proxy, so the list gives the sorted order and not the order in
    // which the table stores its rules.
    QList<int> ids;
    for (int row = 0; row < proxy.rowCount(); ++row)
        ids << proxy.data(proxy.index(row, 0)).toInt();
    return ids;
}

// The status words of the proxy's rows (the status cells' tooltips).
QStringList shownStatuses(QAbstractItemModel const &proxy)
{
    // The status column has no display text, only an icon and a tooltip, so the tooltip is the way
    // to read the status as a word.
    QStringList words;
    for (int row = 0; row < proxy.rowCount(); ++row)
        words << proxy.data(proxy.index(row, 1), Qt::ToolTipRole).toString();
    return words;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data is
// not a test of its own: it fills the rows for the slot of the same name without the ending, which
// then runs once per row.
class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this slot once before the tests. If a check in it fails, the remaining tests
    // are not run, so they can rely on the store being filled.
    void initTestCase();

    // sources
    void sourceTypeNames_data();
    void sourceTypeNames();
    void sourceElements_data();
    void sourceElements();
    void deviceTypeChannelWords();
    void sourceIgnoresOtherKinds();
    void sourceTextsEscaped();

    // triggers
    void triggerTypeNames();
    void triggerStrings_data();
    void triggerStrings();
    void triggerElements();
    void messageLevelWords();

    // rules
    void newRule();
    void ruleStatusWords();
    void ruleKindsFromAttributes();
    void ruleSetKinds();
    void ruleRoundTrip();

    // table
    void tableModel();
    void addReplaceRemove();
    void parseKeepsFirstAndPresent();
    void parseBrokenOff();
    void setData();
    void sourceDescriptions_data();
    void sourceDescriptions();
    void cells();
    void sortProxy();
    void sortFollowsEdits();
    void sortSourceTexts_data();
    void sortSourceTexts();
    void sortFollowsRenamedSources_data();
    void sortFollowsRenamedSources();

private:
    // One store serves the whole test object and is not rebuilt between tests or data rows. A test
    // that changes a name in it has to put the old one back.
    StoreFixture store;
};

// Loads the names that the source descriptions are built from. Changing an Id or a name here
// changes the expected texts in sourceDescriptions_data and the orders in
// sortFollowsRenamedSources_data.
void TestNotifications::initTestCase()
{
    QVERIFY(StoreFixture::read(store.setups, "<Setups><Setup Id=\"3\" Name=\"North\"/><Setup Id=\"4\" Name=\"South\"/>"
                                             "</Setups>"));
    // Device 17 belongs to setup 3, while device 18 has SetupId 0. The second one lets a rule with
    // setup 0 still find a named device, giving "Any > Loose > Any".
    QVERIFY(StoreFixture::read(store.setupDevices,
                               "<SetupDevices><SetupDevice Id=\"1\" SetupId=\"3\" DeviceId=\"17\" Name=\"Stem A\">"
                               "</SetupDevice><SetupDevice Id=\"2\" SetupId=\"0\" DeviceId=\"18\" Name=\"Loose\">"
                               "</SetupDevice></SetupDevices>"));
    QVERIFY(StoreFixture::read(store.deviceTypes, "<DeviceTypes><DeviceType Id=\"6\" Name=\"Dendrometer\"/>"
                                                  "</DeviceTypes>"));
    QVERIFY(StoreFixture::read(store.channels, "<Channels><Channel Id=\"40\" Name=\"Diameter\" DeviceTypeId=\"6\"/>"
                                               "</Channels>"));
    // Derived channel 50 has one output and 51 has two, because the description differs: with one
    // output the output's name stands alone ("Mean out"), with two the derived channel's name goes
    // in front ("Pair - high").
    QVERIFY(StoreFixture::read(
        store.deviceTransformations,
        "<DeviceTransformations>"
        "<DeviceTransformationAverage Id=\"50\" DeviceId=\"17\" DeviceTransformationTypeId=\"0\" Name=\"Mean\">"
        "<DeviceTransformationChannel DeviceTransformationId=\"50\" DeviceTransformationChannelId=\"0\" "
        "Name=\"Mean out\" Unit=\"mm\"></DeviceTransformationChannel></DeviceTransformationAverage>"
        "<DeviceTransformationAverage Id=\"51\" DeviceId=\"17\" DeviceTransformationTypeId=\"0\" Name=\"Pair\">"
        "<DeviceTransformationChannel DeviceTransformationId=\"51\" DeviceTransformationChannelId=\"0\" "
        "Name=\"low\" Unit=\"\"></DeviceTransformationChannel>"
        "<DeviceTransformationChannel DeviceTransformationId=\"51\" DeviceTransformationChannelId=\"1\" "
        "Name=\"high\" Unit=\"\"></DeviceTransformationChannel></DeviceTransformationAverage>"
        "</DeviceTransformations>"));
    // One channel carries a unit and the other has an empty one, which covers both forms of the
    // text: "Flow (g/h)" and plain "Quality".
    QVERIFY(StoreFixture::read(store.deviceTransformationTypes,
                               "<DeviceTransformationTypes><DeviceTransformationType Id=\"8\" Name=\"Sap flow\" "
                               "NumChannels=\"2\">"
                               "<DeviceTransformationTypeChannel ChannelId=\"0\" Name=\"Flow\" Unit=\"g/h\"/>"
                               "<DeviceTransformationTypeChannel ChannelId=\"1\" Name=\"Quality\" Unit=\"\"/>"
                               "</DeviceTransformationType></DeviceTransformationTypes>"));
    // Confirms that the nested channel elements were read as well. Without this a fixture that
    // lost its channels would surface much later as a puzzling mismatch in a description.
    QCOMPARE(store.deviceTransformations.deviceTransformationWithId(51)->channelCount(), 2);
    QCOMPARE(store.deviceTransformationTypes.deviceTransformationTypeWithId(8)->channelNames.size(), 2);
}

// The last three rows show that the match is exact: an empty text, another letter case and a
// trailing blank fall back to 5, the integration log, instead of being reported as unknown.
void TestNotifications::sourceTypeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::newRow("server") << "Server log" << 0;
    QTest::newRow("gateway") << "Setup gateway log" << 1;
    QTest::newRow("channel") << "Setup device channel" << 2;
    QTest::newRow("device type") << "Device type" << 3;
    QTest::newRow("particle") << "Particle log" << 4;
    QTest::newRow("integration") << "Integration log" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("lower case") << "server log" << 5;
    QTest::newRow("trailing blank") << "Server log " << 5;
}

void TestNotifications::sourceTypeNames()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QCOMPARE(int(NotificationSource::sourceTypeFromString(text)), type);
    Notification notification;
    notification.setSourceType(NotificationSource::Type(type));
    QCOMPARE(int(notification.source->type), type);
    // Rows of type 5 are left out because several different texts lead to that type, so the text
    // given need not be the one that sourceTypeString() returns.
    if (!text.isEmpty() && type != 5)
        QCOMPARE(notification.source->sourceTypeString(), text);
    // The rule stands alone here, outside a table and its store, so its source has no names to add
    // and describes itself by its kind.
    QCOMPARE(notification.source->sourceString(), notification.source->sourceTypeString());
    // A type number outside the known kinds gives an empty string.
    notification.source->type = NotificationSource::Type(9);
    QCOMPARE(notification.source->sourceTypeString(), QString());
}

// The expected lines fix the attribute order and the defaults of a new source. Note that 0 stands
// for an unset setup or device, while unset channel and transformation Ids are -1.
void TestNotifications::sourceElements_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");
    QTest::newRow("server") << 0 << "<NotificationSourceServerLog Id=\"4\"></NotificationSourceServerLog>\n";
    QTest::newRow("gateway") << 1
                             << "<NotificationSourceSetupGatewayLog Id=\"4\" SetupId=\"0\" GatewayDeviceId=\"0\">"
                                "</NotificationSourceSetupGatewayLog>\n";
    QTest::newRow("channel") << 2
                             << "<NotificationSourceSetupDeviceChannel Id=\"4\" SetupId=\"0\" DeviceId=\"0\" "
                                "ChannelType=\"0\" DeviceChannelId=\"-1\" DeviceTransformationId=\"-1\" "
                                "DeviceTransformationChannelId=\"-1\"></NotificationSourceSetupDeviceChannel>\n";
    QTest::newRow("device type") << 3
                                 << "<NotificationSourceDeviceType Id=\"4\" SetupName=\"\" DeviceTypeId=\"0\" "
                                    "DeviceName=\"\" ChannelType=\"raw\" RawChannelId=\"-1\" "
                                    "TransformationTypeId=\"-1\" TransformationName=\"\" "
                                    "TransformationChannelId=\"-1\"></NotificationSourceDeviceType>\n";
    QTest::newRow("particle") << 4 << "<NotificationSourceParticleLog Id=\"4\"></NotificationSourceParticleLog>\n";
    QTest::newRow("integration") << 5
                                 << "<NotificationSourceIntegrationLog Id=\"4\"></NotificationSourceIntegrationLog>\n";
}

// A new source of each kind writes its defaults and reads its own line back.
void TestNotifications::sourceElements()
{
    QFETCH(int, type);
    QFETCH(QString, line);
    Notification notification;
    // The Id is set before the kind, because setSourceType() hands the rule's current Id to the
    // source it creates. In the opposite order the source would keep the Id the rule had at that
    // moment.
    notification.Id = 4;
    notification.setSourceType(NotificationSource::Type(type));
    QCOMPARE(notification.source->stream(), line);
    QCOMPARE(notification.source->Id, 4);

    // This rule's Id is left alone, so the Id of 4 in the second comparison can only have come
    // from reading the line back.
    Notification other;
    other.setSourceType(NotificationSource::Type(type));
    QVERIFY(parseText(*other.source, line));
    QCOMPARE(other.source->stream(), line);
}

// Contrasts two encodings of ChannelType: the device type source writes it as a word, the setup
// device channel source as a number. An unknown word leaves the field as it was, but an unreadable
// number sets the field to 0.
void TestNotifications::deviceTypeChannelWords()
{
    NotificationSourceDeviceType source(1);
    source.ChannelType = 1;
    QCOMPARE(source.channelTypeString(), QString("transformation"));
    // With 7 there is no word, so the attribute is written empty. The reader below starts at 1 to
    // tell "left unchanged" apart from "reset to 0" when it meets that empty word.
    source.ChannelType = 7;
    QCOMPARE(source.channelTypeString(), QString());
    QVERIFY(source.stream().contains(" ChannelType=\"\" "));

    NotificationSourceDeviceType reader(1);
    reader.ChannelType = 1;
    QVERIFY(parseText(reader, source.stream()));
    QCOMPARE(reader.ChannelType, 1);
    // Words are matched with their letter case: "Raw" leaves the 1 in place, and "raw" then
    // changes it to 0.
    QVERIFY(parseText(reader, "<NotificationSourceDeviceType ChannelType=\"Raw\"/>"));
    QCOMPARE(reader.ChannelType, 1);
    QVERIFY(parseText(reader, "<NotificationSourceDeviceType ChannelType=\"raw\"/>"));
    QCOMPARE(reader.ChannelType, 0);

    NotificationSourceSetupDeviceChannel channel(1);
    // Starts at 5 so that the result shows the attribute was applied: "five" is not a number and
    // overwrites the 5 with 0.
    channel.SetupId = 5;
    QVERIFY(parseText(channel, "<NotificationSourceSetupDeviceChannel ChannelType=\"2\" SetupId=\"five\"/>"));
    QCOMPARE(channel.ChannelType, 2);
    QCOMPARE(channel.SetupId, 0);
}

// An object handed an element of another kind takes nothing from it, yet parseText still succeeds.
// The Id of 9 and the duration of 5 are dropped, and the starting values stay.
void TestNotifications::sourceIgnoresOtherKinds()
{
    NotificationSourceSetupDeviceChannel source(1);
    QVERIFY(parseText(source, "<NotificationSourceServerLog Id=\"9\"/>"));
    QCOMPARE(source.Id, 1);
    NotificationTriggerNoData trigger(1);
    QVERIFY(parseText(trigger, "<NotificationTriggerThreshold Id=\"9\" DuringTimeValue=\"5\"/>"));
    QCOMPARE(trigger.Id, 1);
    QCOMPARE(trigger.DuringTimeValue, 1.0);
}

void TestNotifications::sourceTextsEscaped()
{
    // Three kinds of escaping meet here. The quote becomes an ordinary XML entity, while the line
    // break and the percent sign get the semicolon forms, so "a\nb" is written as "a;nl;b" and
    // "50%" as "50;perc;". Reading has to undo all three.
    NotificationSourceDeviceType source(2);
    source.SetupName = "say \"x\"";
    source.DeviceName = "a\nb";
    source.TransformationName = "50%";
    const QString text = source.stream();
    QVERIFY(text.contains("SetupName=\"say &quot;x&quot;\""));
    QVERIFY(text.contains("DeviceName=\"a;nl;b\""));
    QVERIFY(text.contains("TransformationName=\"50;perc;\""));
    NotificationSourceDeviceType read(0);
    QVERIFY(parseText(read, text));
    QCOMPARE(read.SetupName, source.SetupName);
    QCOMPARE(read.DeviceName, source.DeviceName);
    QCOMPARE(read.TransformationName, source.TransformationName);
    QCOMPARE(read.Id, 2);
}

// As with the sources, the match is exact and a text that is not recognised gets the last kind,
// here Threshold (2). So both "" and "no data" give 2.
void TestNotifications::triggerTypeNames()
{
    QCOMPARE(int(NotificationTrigger::triggerTypeFromString("Message")), 0);
    QCOMPARE(int(NotificationTrigger::triggerTypeFromString("No data")), 1);
    QCOMPARE(int(NotificationTrigger::triggerTypeFromString("Threshold")), 2);
    QCOMPARE(int(NotificationTrigger::triggerTypeFromString("")), 2);
    QCOMPARE(int(NotificationTrigger::triggerTypeFromString("no data")), 2);
    QCOMPARE(NotificationTriggerMessage(0).triggerTypeString(), QString("Message"));
    QCOMPARE(NotificationTriggerNoData(0).triggerTypeString(), QString("No data"));
    QCOMPARE(NotificationTriggerThreshold(0).triggerTypeString(), QString("Threshold"));
    NotificationTriggerThreshold odd(0);
    odd.type = NotificationTrigger::Type(5);
    QCOMPARE(odd.triggerTypeString(), QString());
}

// Each row gives an element and the sentence expected from it; attributes left out keep their
// defaults, which is why a bare NoData element reads "at least 1 days". The unit words are not
// adapted to the number.
void TestNotifications::triggerStrings_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("text");
    QTest::newRow("no data default") << "<NotificationTriggerNoData/>" << "No data for at least 1 days";
    QTest::newRow("no data hours") << "<NotificationTriggerNoData DuringTimeValue=\"2.5\" DuringTimeUnit=\"h\"/>"
                                   << "No data for at least 2.5 hours";
    QTest::newRow("no data weeks") << "<NotificationTriggerNoData DuringTimeUnit=\"w\"/>"
                                   << "No data for at least 1 weeks";
    // A unit outside the known ones adds neither a word nor a trailing blank, so the sentence ends
    // after the number.
    QTest::newRow("no data other unit") << "<NotificationTriggerNoData DuringTimeValue=\"3\" DuringTimeUnit=\"s\"/>"
                                        << "No data for at least 3";
    // Numbers are shown with six significant digits, so 1234567 turns into 1.23457e+06 in the
    // sentence.
    QTest::newRow("no data million") << "<NotificationTriggerNoData DuringTimeValue=\"1234567\"/>"
                                     << "No data for at least 1.23457e+06 days";
    QTest::newRow("threshold default") << "<NotificationTriggerThreshold/>" << "Value above 0";
    QTest::newRow("below") << "<NotificationTriggerThreshold ThresholdType=\"1\" ThresholdFirst=\"0.5\"/>"
                           << "Value below 0.5";
    QTest::newRow("not between") << "<NotificationTriggerThreshold ThresholdType=\"2\"/>"
                                 << "Value not between 0 and 100";
    QTest::newRow("between during")
        << "<NotificationTriggerThreshold ThresholdType=\"3\" During=\"1\" DuringTimeValue=\"30\" "
           "DuringTimeUnit=\"min\"/>"
        << "Value between 0 and 100 for at least 30 minutes";
    // A threshold type past the last one, 3, leaves the sentence at "Value " with its trailing
    // blank, and the comparison includes that blank.
    QTest::newRow("type 4") << "<NotificationTriggerThreshold ThresholdType=\"4\"/>" << "Value ";
    QTest::newRow("first not a number") << "<NotificationTriggerThreshold ThresholdFirst=\"high\"/>"
                                        << "Value above 0";
    QTest::newRow("any message") << "<NotificationTriggerMessage MessageType=\"any\"/>" << "Any new message";
    QTest::newRow("info") << "<NotificationTriggerMessage MessageType=\"info\"/>" << "New info message(s)";
    QTest::newRow("warning") << "<NotificationTriggerMessage MessageType=\"warning\"/>" << "New warning message(s)";
    QTest::newRow("error") << "<NotificationTriggerMessage MessageType=\"error\"/>" << "New error message(s)";
    QTest::newRow("debug") << "<NotificationTriggerMessage MessageType=\"debug\"/>" << "New debug message(s)";
}

void TestNotifications::triggerStrings()
{
    QFETCH(QString, element);
    QFETCH(QString, text);
    Notification notification;
    // The kind has to be set before parsing, because a trigger ignores elements of other kinds. It
    // is worked out from the element's name, with Threshold as the remaining case.
    notification.setTriggerType(NotificationTrigger::triggerTypeFromString(
        element.contains("NoData") ? "No data" : element.contains("Message") ? "Message" : "Threshold"));
    QVERIFY(parseText(*notification.trigger, element));
    QCOMPARE(notification.trigger->triggerString(), text);
}

void TestNotifications::triggerElements()
{
    NotificationTriggerThreshold threshold(3);
    QCOMPARE(threshold.stream(), QString("<NotificationTriggerThreshold Id=\"3\" ThresholdType=\"0\" ThresholdFirst=\"0\" "
                                         "ThresholdSecond=\"100\" During=\"0\" DuringTimeValue=\"1\" "
                                         "DuringTimeUnit=\"d\"></NotificationTriggerThreshold>\n"));
    // During is read as a number: 2 counts as true and is written back as 1, whereas the word
    // "true" is not a number and reads as false.
    QVERIFY(parseText(threshold, "<NotificationTriggerThreshold During=\"2\" ThresholdSecond=\"0.1\"/>"));
    QVERIFY(threshold.During);
    QVERIFY(threshold.stream().contains(" During=\"1\" "));
    QVERIFY(threshold.stream().contains(" ThresholdSecond=\"0.1\" "));
    QVERIFY(parseText(threshold, "<NotificationTriggerThreshold During=\"true\"/>"));
    QVERIFY(!threshold.During);

    NotificationTriggerNoData noData(3);
    QCOMPARE(noData.stream(), QString("<NotificationTriggerNoData Id=\"3\" DuringTimeValue=\"1\" DuringTimeUnit=\"d\">"
                                      "</NotificationTriggerNoData>\n"));
    // The unit is kept as free text even when it is not one of the known ones, and the ampersand
    // checks that it is escaped on writing and restored on reading.
    noData.DuringTimeUnit = "fortnight&more";
    NotificationTriggerNoData read(0);
    QVERIFY(parseText(read, noData.stream()));
    QCOMPARE(read.DuringTimeUnit, QString("fortnight&more"));
}

// An unknown level is treated differently in the two outputs: 9 shows as the debug sentence but is
// written as an empty word. Reading that empty word, or "Info" with a capital, leaves the reader's
// 3 untouched; "warning" sets it to 2.
void TestNotifications::messageLevelWords()
{
    NotificationTriggerMessage message(2);
    QCOMPARE(message.stream(),
             QString("<NotificationTriggerMessage Id=\"2\" MessageType=\"any\"></NotificationTriggerMessage>\n"));
    message.MessageType = 9;
    QCOMPARE(message.triggerString(), QString("New debug message(s)"));
    QVERIFY(message.stream().contains("MessageType=\"\""));
    NotificationTriggerMessage reader(0);
    reader.MessageType = 3;
    QVERIFY(parseText(reader, message.stream()));
    QCOMPARE(reader.MessageType, 3);
    QVERIFY(parseText(reader, "<NotificationTriggerMessage MessageType=\"Info\"/>"));
    QCOMPARE(reader.MessageType, 3);
    QVERIFY(parseText(reader, "<NotificationTriggerMessage MessageType=\"warning\"/>"));
    QCOMPARE(reader.MessageType, 2);
}

// Pins the defaults of a new rule: disabled, a setup device channel source (2), a no data trigger
// (1) and direct mail switched on. Other tests build on these, among them the static_cast in
// ruleKindsFromAttributes.
void TestNotifications::newRule()
{
    Notification notification;
    QCOMPARE(notification.stream(),
             QString("<Notification Id=\"0\" UserId=\"0\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"1\" "
                     "ByMail=\"1\" ByDailyMail=\"0\" BySms=\"0\">\n"
                     "  <NotificationSourceSetupDeviceChannel Id=\"0\" SetupId=\"0\" DeviceId=\"0\" ChannelType=\"0\" "
                     "DeviceChannelId=\"-1\" DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\">"
                     "</NotificationSourceSetupDeviceChannel>\n"
                     "  <NotificationTriggerNoData Id=\"0\" DuringTimeValue=\"1\" DuringTimeUnit=\"d\">"
                     "</NotificationTriggerNoData>\n"
                     "</Notification>\n"));
}

// Status follows the same pattern as the other word attributes: 3 has no word and is written
// empty, and an empty or differently cased word keeps the reader's 2. ByMail is read as a number,
// so "yes" switches it off.
void TestNotifications::ruleStatusWords()
{
    Notification notification;
    notification.Status = 3;
    QCOMPARE(notification.statusString(), QString());
    QVERIFY(notification.stream().contains("Status=\"\""));
    Notification reader;
    reader.Status = 2;
    QVERIFY(parseText(reader, notification.stream()));
    QCOMPARE(reader.Status, 2);
    QVERIFY(parseText(reader, "<Notification Status=\"Enabled\"/>"));
    QCOMPARE(reader.Status, 2);
    QVERIFY(parseText(reader, "<Notification Status=\"enabled\" ByMail=\"yes\"/>"));
    QCOMPARE(reader.Status, 0);
    QVERIFY(!reader.ByMail);
}

void TestNotifications::ruleKindsFromAttributes()
{
    // Id 7 reaches a nested source element that carries none.
    auto read = rule("<Notification Id=\"7\" SourceType=\"0\"><NotificationSourceServerLog/></Notification>");
    QCOMPARE(int(read->source->type), 0);
    QCOMPARE(read->source->Id, 7);

    // Out-of-range kinds keep the current objects, which ignore other elements.
    auto kept = rule("<Notification SourceType=\"9\" TriggerType=\"-1\">"
                     "<NotificationSourceServerLog Id=\"5\"/><NotificationTriggerThreshold Id=\"5\"/></Notification>");
    // Source 2 and trigger 1 are the kinds of a new rule, so these values show that 9 and -1
    // changed nothing. The nested elements are for kinds 0 and 2 and are skipped, which leaves the
    // source's Id at 0 instead of 5.
    QCOMPARE(int(kept->source->type), 2);
    QCOMPARE(int(kept->trigger->type), 1);
    QCOMPARE(kept->source->Id, 0);

    // The same kind still starts again from its defaults.
    Notification notification;
    // The cast relies on a new rule having a source of kind 2. SetupId is set to a value that the
    // XML below does not mention, so that a leftover would be noticed.
    static_cast<NotificationSourceSetupDeviceChannel *>(notification.source)->SetupId = 8;
    QVERIFY(parseText(notification, "<Notification SourceType=\"2\"><NotificationSourceSetupDeviceChannel DeviceId=\"3\"/>"
                                    "</Notification>"));
    // Fetched again after the parse, because a valid SourceType makes the source start afresh, and
    // a pointer taken earlier need not point to the current object.
    auto *source = static_cast<NotificationSourceSetupDeviceChannel *>(notification.source);
    QCOMPARE(source->SetupId, 0);
    QCOMPARE(source->DeviceId, 3);
}

void TestNotifications::ruleSetKinds()
{
    Notification notification;
    NotificationSource *before = notification.source;
    NotificationTrigger *beforeTrigger = notification.trigger;
    // Numbers outside the known kinds, 7 for a source and 3 for a trigger, are ignored. The
    // pointers are compared, not just the kinds, so replacing an object with an equal one would
    // also fail.
    notification.setSourceType(NotificationSource::Type(7));
    notification.setTriggerType(NotificationTrigger::Type(3));
    QCOMPARE(notification.source, before);
    QCOMPARE(notification.trigger, beforeTrigger);
    notification.Id = 12;
    notification.setTriggerType(NotificationTrigger::Threshold);
    QCOMPARE(int(notification.trigger->type), 2);
    QCOMPARE(notification.trigger->Id, 12);
}

// Sets fields to values other than their defaults, so that a field lost in writing or reading
// shows up. The kinds come before the casts, because setSourceType() and setTriggerType() create
// the objects that are then filled.
void TestNotifications::ruleRoundTrip()
{
    Notification notification;
    notification.Id = 21;
    notification.UserId = 5;
    notification.Status = 0;
    notification.ByDailyMail = true;
    notification.BySms = true;
    notification.setSourceType(NotificationSource::DeviceType);
    auto *source = static_cast<NotificationSourceDeviceType *>(notification.source);
    source->DeviceTypeId = 6;
    source->ChannelType = 1;
    source->TransformationTypeId = 8;
    source->TransformationChannelId = 1;
    notification.setTriggerType(NotificationTrigger::Threshold);
    static_cast<NotificationTriggerThreshold *>(notification.trigger)->ThresholdFirst = -2.75;

    // Comparing the two streams covers the written attributes at once. The single checks after it
    // guard against a field that is missing from both streams and would therefore compare equal.
    auto read = rule(notification.stream());
    QCOMPARE(read->stream(), notification.stream());
    QCOMPARE(read->UserId, 5);
    QVERIFY(read->BySms);
    QCOMPARE(static_cast<NotificationTriggerThreshold *>(read->trigger)->ThresholdFirst, -2.75);
}

void TestNotifications::tableModel()
{
    Notifications table(&store);
    // The tester checks the model's consistency when it is attached and again on the model's
    // signals, and reports a violation as a failure of the running test. It has to be attached
    // before the table is filled to watch those changes.
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(table.columnCount(), 7);
    QCOMPARE(table.headerData(0, Qt::Horizontal).toString(), QString("Id"));
    QCOMPARE(table.headerData(3, Qt::Horizontal).toString(), QString("Source"));
    QCOMPARE(table.headerData(4, Qt::Horizontal).toString(), QString("Trigger condition"));
    QCOMPARE(table.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Status"));
    QCOMPARE(table.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Admin notification"));
    QCOMPARE(table.headerData(5, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Direct email"));
    QCOMPARE(table.headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(), QString("Daily email"));
    // Column 1 shows an icon in its header, so it has no display text and its name is found in the
    // tooltip role.
    QVERIFY(!table.headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
    QVERIFY(!table.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    // Cells and vertical headers use the application font made two points smaller. It is computed
    // here, not written down, because the default font differs between platforms.
    QFont expected = QGuiApplication::font();
    expected.setPointSize(expected.pointSize() - 2);
    QCOMPARE(table.headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>(), expected);
    QVERIFY(table.setHeaderData(0, Qt::Horizontal, "x"));

    QVERIFY(parseText(table, "<Notifications>" + ruleText(9) + ruleText(10, 0) + "</Notifications>"));
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.data(table.index(1, 3), Qt::FontRole).value<QFont>(), expected);
    // Cells are not marked editable, although setData() accepts changes from code.
    QCOMPARE(table.flags(table.index(0, 4)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    QVERIFY(!table.index(2, 0).isValid());
    QVERIFY(!table.index(0, 7).isValid());
    // Each rule's own text is indented by two blanks inside the list element, so the expected text
    // is put together from streamIndented() and not from stream().
    QCOMPARE(table.stream(), "<Notifications>\n" + table.notification(0)->streamIndented("  ")
                                 + table.notification(1)->streamIndented("  ") + "</Notifications>\n");
    table.clear();
    QCOMPARE(table.rowCount(), 0);
}

void TestNotifications::addReplaceRemove()
{
    Notifications table(&store);
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Counts full resets. They come from add(), replace() and remove(), and a reset is also sent
    // when add() meets an Id already present or remove() an absent one; replace() with an absent
    // Id sends none.
    QSignalSpy resets(&table, &QAbstractItemModel::modelReset);

    auto first = rule(ruleText(5, 0));
    Notification *entry = table.add(first.get());
    // The table stores its own copy, so the returned pointer differs from the argument.
    QVERIFY(entry && entry != first.get());
    QCOMPARE(entry->Status, 0);
    QCOMPARE(resets.count(), 1);

    auto same = rule(ruleText(5, 2));
    // Adding an Id that is already present returns the existing entry and leaves it unchanged: the
    // status stays 0 though the argument has 2. Overwriting it takes replace().
    QCOMPARE(table.add(same.get()), entry);
    QCOMPARE(entry->Status, 0);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(resets.count(), 2);

    // replace() updates the entry in place, so a pointer obtained earlier stays valid and sees the
    // new status of 2.
    QCOMPARE(table.replace(same.get()), entry);
    QCOMPARE(entry->Status, 2);
    QCOMPARE(resets.count(), 3);

    auto absent = rule(ruleText(6));
    // An absent Id gives null and is not added.
    QVERIFY(!table.replace(absent.get()));
    QCOMPARE(resets.count(), 3);

    QVERIFY(table.exists(5));
    QVERIFY(!table.exists(6));
    QCOMPARE(table.notificationWithId(5), entry);
    QVERIFY(!table.notificationWithId(6));
    // This one-argument index() takes a rule's Id and returns its row, or -1 when absent. It is
    // not the model's index(row, column).
    QCOMPARE(table.index(5), 0);
    QCOMPARE(table.index(6), -1);
    QCOMPARE(table.notification(0), entry);
    QVERIFY(!table.notification(1));
    QVERIFY(!table.notification(-1));

    table.remove(6);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(resets.count(), 4);
    table.remove(5);
    QCOMPARE(table.rowCount(), 0);

    // The argument stays the caller's and unchanged.
    QCOMPARE(first->Status, 0);
    QCOMPARE(first->Id, 5);
}

void TestNotifications::parseKeepsFirstAndPresent()
{
    Notifications table(&store);
    // Of two rules with the same Id in one document the first wins, so the status is 0 and not 2.
    QVERIFY(parseText(table, "<Notifications>" + ruleText(1, 0) + ruleText(1, 2) + "</Notifications>"));
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.notification(0)->Status, 0);
    // A second parse adds to the table instead of replacing its contents. Rule 1 keeps its place
    // and its status of 0, and the new rule 2 goes behind it although it comes first in the text.
    QVERIFY(parseText(table, "<Notifications>" + ruleText(2) + ruleText(1, 1) + "</Notifications>"));
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.notification(0)->Status, 0);
    QCOMPARE(table.notification(1)->Id, 2);
}

void TestNotifications::parseBrokenOff()
{
    Notifications table(&store);
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The text ends inside the second rule. The finished rule 1 stays, while rule 2 is not added
    // in part. The return value is not checked, as the test is about what the table holds
    // afterwards.
    parseText(table, "<Notifications>" + ruleText(1) + "<Notification Id=\"2\" Status=\"enabled\">"
                                                      "<NotificationSourceSetupDeviceChannel Id=\"2\"/>");
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.notification(0)->Id, 1);
    // An empty answer, an HTML page and an error element contain no rules, and they do not empty
    // the table either.
    parseText(table, "");
    parseText(table, "<html><body>502</body></html>");
    parseText(table, "<Error Message=\"m\" Path=\"p\"/>");
    QCOMPARE(table.rowCount(), 1);
}

void TestNotifications::setData()
{
    Notifications table(&store);
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(parseText(table, "<Notifications>" + ruleText(1) + "</Notifications>"));
    // The spy starts after the table is filled, and the four calls on valid cells below add up to
    // the four signals expected at the end.
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    QVERIFY(table.setData(table.index(0, 1), 2, Qt::DisplayRole));
    QCOMPARE(table.notification(0)->Status, 2);
    // The value is converted to a number: the text "11" gives 11, and an empty QVariant gives 0.
    QVERIFY(table.setData(table.index(0, 2), "11"));
    QCOMPARE(table.notification(0)->UserId, 11);
    QVERIFY(table.setData(table.index(0, 2), QVariant()));
    QCOMPARE(table.notification(0)->UserId, 0);
    const QString before = table.notification(0)->stream();
    // The trigger column stores nothing, yet the call returns true and dataChanged is sent for
    // that cell.
    QVERIFY(table.setData(table.index(0, 4), "ignored"));
    QCOMPARE(table.notification(0)->stream(), before);
    QCOMPARE(changed.count(), 4);
    QCOMPARE(changed.last().at(0).value<QModelIndex>(), table.index(0, 4));
    QCOMPARE(changed.last().at(1).value<QModelIndex>(), table.index(0, 4));
    // An index that is not valid, either empty or past the last row, is refused and sends no
    // signal, so the count stays at four.
    QVERIFY(!table.setData(QModelIndex(), 1));
    QVERIFY(!table.setData(table.index(1, 1), 1));
    QCOMPARE(changed.count(), 4);
}

// Expected texts built from the names in initTestCase. The parts are joined from left to right and
// the text stops at the first Id that cannot be resolved: an unknown setup leaves just the kind,
// and an unknown device leaves "North". An Id of 0 for a setup or device reads as "Any".
void TestNotifications::sourceDescriptions_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("description");
    QTest::newRow("server") << "" << 0 << "Server log";
    QTest::newRow("particle") << "" << 4 << "Particle log";
    QTest::newRow("integration") << "" << 5 << "Integration log";
    QTest::newRow("gateway any") << "<NotificationSourceSetupGatewayLog SetupId=\"0\" GatewayDeviceId=\"0\"/>" << 1
                                 << "Setup gateway log: Any > Any";
    QTest::newRow("gateway unknown setup") << "<NotificationSourceSetupGatewayLog SetupId=\"99\" GatewayDeviceId=\"0\"/>"
                                           << 1 << "Setup gateway log";
    QTest::newRow("gateway device") << "<NotificationSourceSetupGatewayLog SetupId=\"3\" GatewayDeviceId=\"17\"/>" << 1
                                    << "Setup gateway log: North > Stem A";
    QTest::newRow("gateway unknown device") << "<NotificationSourceSetupGatewayLog SetupId=\"3\" GatewayDeviceId=\"5\"/>"
                                            << 1 << "Setup gateway log: North";
    QTest::newRow("channel any") << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"0\" ChannelType=\"0\"/>"
                                 << 2 << "Setup device channel: North > Any > Any";
    QTest::newRow("channel device under setup 0")
        << "<NotificationSourceSetupDeviceChannel SetupId=\"0\" DeviceId=\"18\" ChannelType=\"0\"/>" << 2
        << "Setup device channel: Any > Loose > Any";
    QTest::newRow("channel measured")
        << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"17\" ChannelType=\"1\" DeviceChannelId=\"40\"/>"
        << 2 << "Setup device channel: North > Stem A > Diameter";
    QTest::newRow("channel unknown")
        << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"17\" ChannelType=\"1\" DeviceChannelId=\"41\"/>"
        << 2 << "Setup device channel: North > Stem A";
    QTest::newRow("single output")
        << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"17\" ChannelType=\"2\" "
           "DeviceTransformationId=\"50\" DeviceTransformationChannelId=\"0\"/>"
        << 2 << "Setup device channel: North > Stem A > Mean out";
    QTest::newRow("two outputs")
        << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"17\" ChannelType=\"2\" "
           "DeviceTransformationId=\"51\" DeviceTransformationChannelId=\"1\"/>"
        << 2 << "Setup device channel: North > Stem A > Pair - high";
    QTest::newRow("device type raw") << "<NotificationSourceDeviceType DeviceTypeId=\"6\" ChannelType=\"raw\"/>" << 3
                                     << "Device type: Dendrometer > Raw";
    // The optional names go in brackets directly after the device type, first the device name and
    // then the setup, and the raw channel's name comes last.
    QTest::newRow("device type named")
        << "<NotificationSourceDeviceType DeviceTypeId=\"6\" DeviceName=\"D1\" SetupName=\"North\" ChannelType=\"raw\" "
           "RawChannelId=\"40\"/>"
        << 3 << "Device type: Dendrometer (D1)(in setup named North) > Raw > Diameter";
    QTest::newRow("device type unknown") << "<NotificationSourceDeviceType DeviceTypeId=\"7\"/>" << 3 << "Device type";
    QTest::newRow("transformation no channel")
        << "<NotificationSourceDeviceType DeviceTypeId=\"6\" ChannelType=\"transformation\" TransformationTypeId=\"8\"/>"
        << 3 << "Device type: Dendrometer > Transformation > Sap flow";
    QTest::newRow("transformation channel")
        << "<NotificationSourceDeviceType DeviceTypeId=\"6\" ChannelType=\"transformation\" TransformationTypeId=\"8\" "
           "TransformationName=\"T\" TransformationChannelId=\"0\"/>"
        << 3 << "Device type: Dendrometer > Transformation > Sap flow (T) > Flow (g/h)";
    QTest::newRow("transformation unitless")
        << "<NotificationSourceDeviceType DeviceTypeId=\"6\" ChannelType=\"transformation\" TransformationTypeId=\"8\" "
           "TransformationChannelId=\"1\"/>"
        << 3 << "Device type: Dendrometer > Transformation > Sap flow > Quality";
    // The fixture's transformation type has channels 0 and 1, so 2 is one past the end and the
    // text stops at the transformation type.
    QTest::newRow("transformation past the channels")
        << "<NotificationSourceDeviceType DeviceTypeId=\"6\" ChannelType=\"transformation\" TransformationTypeId=\"8\" "
           "TransformationChannelId=\"2\"/>"
        << 3 << "Device type: Dendrometer > Transformation > Sap flow";
}

void TestNotifications::sourceDescriptions()
{
    QFETCH(QString, source);
    QFETCH(int, type);
    QFETCH(QString, description);
    Notifications table(&store);
    // The kind number goes into the SourceType attribute. It has to match the nested element,
    // since otherwise the source ignores that element and describes its defaults.
    QVERIFY(parseText(table, "<Notifications>" + ruleText(1, 1, source, type) + "</Notifications>"));
    QCOMPARE(table.data(table.index(0, 3)).toString(), description);
    QCOMPARE(table.data(table.index(0, 3), Qt::ToolTipRole).toString(), description);

    // Without a store only the kinds that need no names describe themselves.
    Notifications bare(nullptr);
    QVERIFY(parseText(bare, "<Notifications>" + ruleText(1, 1, source, type) + "</Notifications>"));
    // section() cuts the expected text at the first colon, so "Setup gateway log: North > Stem A"
    // is compared by "Setup gateway log" alone. This also proves that a table without a store can
    // be asked for its cells.
    QVERIFY(bare.data(bare.index(0, 3)).toString().startsWith(description.section(':', 0, 0)));
}

void TestNotifications::cells()
{
    Notifications table(&store);
    QVERIFY(parseText(table, "<Notifications>"
                             "<Notification Id=\"1\" UserId=\"0\" Status=\"enabled\" ByMail=\"1\" ByDailyMail=\"1\"/>"
                             "<Notification Id=\"2\" UserId=\"5\" Status=\"suspended\" ByMail=\"0\" ByDailyMail=\"0\"/>"
                             "</Notifications>"));
    // Written straight into the entry, because no status word in the XML leads to 7. Row 1 now has
    // an unknown status, a user other than 0 and both mail settings off, so its four icon columns
    // should be empty.
    table.notification(1)->Status = 7;
    QCOMPARE(table.data(table.index(0, 0)), QVariant(1));
    QCOMPARE(table.data(table.index(0, 1), Qt::ToolTipRole).toString(), QString("Enabled"));
    QVERIFY(!table.data(table.index(0, 1), Qt::DisplayRole).isValid());
    QCOMPARE(table.data(table.index(0, 2), Qt::ToolTipRole).toString(), QString("Admin notification"));
    QCOMPARE(table.data(table.index(0, 5), Qt::ToolTipRole).toString(), QString("Direct email"));
    QCOMPARE(table.data(table.index(0, 6), Qt::ToolTipRole).toString(), QString("Daily email"));
    for (int column : {1, 2, 5, 6}) {
        const QPixmap icon = table.data(table.index(0, column), Qt::DecorationRole).value<QPixmap>();
        QCOMPARE(icon.size(), QSize(16, 16));
    }
    const QPixmap header = table.headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>();
    QCOMPARE(header.size(), QSize(16, 16));
    // The three lamps differ.
    table.notification(1)->Status = 1;
    // The pixmaps are turned into images because images compare by their pixels.
    const QImage green = table.data(table.index(0, 1), Qt::DecorationRole).value<QPixmap>().toImage();
    const QImage red = table.data(table.index(1, 1), Qt::DecorationRole).value<QPixmap>().toImage();
    QVERIFY(green != red);
    // Back to the unknown status, which the loop below needs in order to find the status cell of
    // row 1 empty.
    table.notification(1)->Status = 7;
    QCOMPARE(table.data(table.index(0, 4)).toString(), QString("No data for at least 1 days"));
    for (int column : {1, 2, 5, 6})
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::DecorationRole)})
            QVERIFY2(!table.data(table.index(1, column), role).isValid(), qPrintable(QString::number(column)));
    // A role that the model does not serve gives an invalid QVariant.
    QVERIFY(!table.data(table.index(0, 0), Qt::UserRole).isValid());
}

void TestNotifications::sortProxy()
{
    Notifications table(&store);
    QVERIFY(parseText(table, "<Notifications>" + ruleText(10, 1) + ruleText(9, 0) + ruleText(100, 2) + ruleText(2, 1)
                             + "</Notifications>"));
    NotificationsSortFilterProxyModel proxy(&table);
    proxy.setSourceModel(&table);
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(proxy.rowCount(), 4);
    proxy.sort(0, Qt::AscendingOrder);
    // Ids are sorted as numbers. As text, 10 and 100 would come before 2 and 9.
    QCOMPARE(shownIds(proxy), QList<int>({2, 9, 10, 100}));
    proxy.sort(1, Qt::AscendingOrder);
    // Statuses are sorted by their word, not by their number: by number, enabled (0) would come
    // before disabled (1).
    QCOMPARE(shownStatuses(proxy), QStringList({"Disabled", "Disabled", "Enabled", "Suspended"}));
}

void TestNotifications::sortFollowsEdits()
{
    Notifications table(&store);
    QVERIFY(parseText(table, "<Notifications>" + ruleText(1, 0) + ruleText(2, 1) + ruleText(3, 2) + "</Notifications>"));
    NotificationsSortFilterProxyModel proxy(&table);
    proxy.setSourceModel(&table);
    proxy.sort(1, Qt::AscendingOrder);
    // Rule 2 is disabled, 1 enabled and 3 suspended, which in order of the words gives 2, 1, 3.
    QCOMPARE(shownIds(proxy), QList<int>({2, 1, 3}));
    // An edited cell moves its row; the order is by what it shows now.
    table.setData(table.index(0, 1), 2);
    // Rules 1 and 3 are both suspended now, so the words are compared and not the Ids, which
    // leaves the order of the tie open.
    QCOMPARE(shownStatuses(proxy), QStringList({"Disabled", "Suspended", "Suspended"}));
    // Row 2 of the table is rule 3. The index belongs to the table and not to the proxy, so it
    // does not depend on the sorting. Rule 3 becomes enabled and moves ahead of rule 1.
    table.setData(table.index(2, 1), 0);
    QCOMPARE(shownIds(proxy), QList<int>({2, 3, 1}));
    // A rule added later takes its place too.
    Notification added;
    QVERIFY(parseText(added, ruleText(4, 0)));
    // add() resets the model, and the proxy has to keep its sort column through that. Rule 4 is
    // enabled like rule 3 and lands behind it, before the suspended rule 1.
    table.add(&added);
    QCOMPARE(shownIds(proxy), QList<int>({2, 3, 4, 1}));
    proxy.sort(1, Qt::DescendingOrder);
    QCOMPARE(shownStatuses(proxy), QStringList({"Suspended", "Enabled", "Enabled", "Disabled"}));
    // Another table behind the same proxy brings its own texts.
    Notifications other(&store);
    QVERIFY(parseText(other, "<Notifications>" + ruleText(7, 1) + ruleText(8, 2) + "</Notifications>"));
    // Texts the proxy may have gathered for sorting belong to the old table and must not be
    // applied to the rows of the new one.
    proxy.setSourceModel(&other);
    proxy.sort(1, Qt::AscendingOrder);
    QCOMPARE(shownIds(proxy), QList<int>({7, 8}));
}

void TestNotifications::sortSourceTexts_data()
{
    QTest::addColumn<QStringList>("deviceNames");
    QTest::addColumn<QList<int>>("ascending");
    QTest::addColumn<QList<int>>("descending");
    // Rule i + 1 watches the device type's devices named deviceNames[i].
    QTest::newRow("case folded") << QStringList({"banana", "Cherry", "apple"}) << QList<int>({3, 1, 2})
                                 << QList<int>({2, 1, 3});
    // Order by code point would put "Zebra" first and the accented word last. The locale's
    // collation ignores case and treats the accented e like a plain one at first, so "eclair"
    // comes before it because l sorts before o.
    QTest::newRow("accents") << QStringList({"Zebra", "\u00e9cole", "eclair"}) << QList<int>({3, 2, 1})
                             << QList<int>({1, 2, 3});
    // Rows with equal texts keep their earlier order in both directions. Descending therefore
    // gives 1, 3, 2, 4, and not the mirror image of ascending, which would be 3, 1, 4, 2.
    QTest::newRow("ties keep the order before") << QStringList({"b", "a", "b", "a"}) << QList<int>({2, 4, 1, 3})
                                                << QList<int>({1, 3, 2, 4});
    QTest::newRow("one rule") << QStringList({"only"}) << QList<int>({1}) << QList<int>({1});
}

// The rules differ only in Id and device name, so the name decides the order of the source texts.
void TestNotifications::sortSourceTexts()
{
    QFETCH(QStringList, deviceNames);
    QFETCH(QList<int>, ascending);
    QFETCH(QList<int>, descending);
    // The proxy collates by the default locale it is made under.
    const QLocale before;
    // Fixes the collation rules, so that the expected orders do not depend on the language of the
    // machine running the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Notifications table(&store);
    QString rules;
    for (int i = 0; i < deviceNames.size(); ++i)
        rules += ruleText(i + 1, 1,
                          "<NotificationSourceDeviceType DeviceTypeId=\"6\" DeviceName=\"" + deviceNames.at(i)
                              + "\" ChannelType=\"raw\"/>",
                          3);
    QVERIFY(parseText(table, "<Notifications>" + rules + "</Notifications>"));
    NotificationsSortFilterProxyModel proxy(&table);
    // Put back as soon as the proxy exists. The sorts below then also show that the proxy keeps
    // the locale it was made under and does not look up the default again.
    QLocale::setDefault(before);
    proxy.setSourceModel(&table);
    QCOMPARE(table.data(table.index(0, 3), Qt::ToolTipRole).toString(),
             "Device type: Dendrometer (" + deviceNames.first() + ") > Raw");
    // Sorting by Id first gives rows with equal texts a known order, 1, 2, 3 and so on, before the
    // source column is sorted. It is repeated before the descending sort for the same reason.
    proxy.sort(0, Qt::AscendingOrder);
    proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(shownIds(proxy), ascending);
    proxy.sort(0, Qt::AscendingOrder);
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(shownIds(proxy), descending);
    // Sorting again in either order gives the same rows.
    proxy.sort(3, Qt::AscendingOrder);
    // Turning straight from ascending to descending, without sorting by Id in between, must not
    // flip the ties: 2, 4, 1, 3 becomes 1, 3, 2, 4.
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(shownIds(proxy), descending);
}

// In each row the new name moves rule 1 past rule 2. "Westerly" sorts after "South", "Aardvark"
// before the "Any" of the second rule, and "Quotient" after "Pair - low", which is the text of
// derived channel 51.
void TestNotifications::sortFollowsRenamedSources_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("renamed");  // 0 setup 3, 1 setup device 1, 2 output channel of derived channel 50
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("setup") << "<NotificationSourceSetupGatewayLog SetupId=\"3\" GatewayDeviceId=\"0\"/>"
                           << "<NotificationSourceSetupGatewayLog SetupId=\"4\" GatewayDeviceId=\"0\"/>" << 0
                           << "Westerly" << QList<int>({1, 2}) << QList<int>({2, 1});
    QTest::newRow("setup device") << "<NotificationSourceSetupGatewayLog SetupId=\"3\" GatewayDeviceId=\"17\"/>"
                                  << "<NotificationSourceSetupGatewayLog SetupId=\"3\" GatewayDeviceId=\"0\"/>" << 1
                                  << "Aardvark" << QList<int>({2, 1}) << QList<int>({1, 2});
    QTest::newRow("derived channel")
        << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"17\" ChannelType=\"2\""
           " DeviceTransformationId=\"50\" DeviceTransformationChannelId=\"0\"/>"
        << "<NotificationSourceSetupDeviceChannel SetupId=\"3\" DeviceId=\"17\" ChannelType=\"2\""
           " DeviceTransformationId=\"51\" DeviceTransformationChannelId=\"0\"/>"
        << 2 << "Quotient" << QList<int>({1, 2}) << QList<int>({2, 1});
}

void TestNotifications::sortFollowsRenamedSources()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, renamed);
    QFETCH(QString, name);
    QFETCH(QList<int>, before);
    QFETCH(QList<int>, after);
    // Both elements in a row are of the same kind, so looking at the first is enough to choose the
    // type number for both rules.
    const int sourceType = first.contains(QLatin1String("GatewayLog")) ? 1 : 2;
    Notifications table(&store);
    QVERIFY(parseText(table, "<Notifications>" + ruleText(1, 0, first, sourceType) + ruleText(2, 0, second, sourceType)
                                 + "</Notifications>"));
    NotificationsSortFilterProxyModel proxy(&table);
    proxy.setSourceModel(&table);
    proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(shownIds(proxy), before);
    // Points at the name inside the shared store, so assigning through it renames the object for
    // the table without a call to any model.
    QString *text = renamed == 0 ? &store.setups.setupWithId(3)->Name
        : renamed == 1           ? &store.setupDevices.setupDeviceWithId(1)->Name
                                 : &store.deviceTransformations.deviceTransformationWithId(50)->channelWithId(0)->Name;
    // Kept in order to restore the name at the end, because the following data rows use the same
    // store and expect the names loaded by initTestCase.
    const QString old = *text;
    *text = name;
    // The rename reaches the table through no signal of its own; a click on
    // the header sorts by what the cells show now.
    QVERIFY(table.data(table.index(0, 3), Qt::ToolTipRole).toString().contains(name));
    // Uses the same column as the sort before, just in the other direction. If the proxy kept the
    // texts it gathered earlier, it would turn the old order round and miss the rename.
    proxy.sort(3, Qt::DescendingOrder);
    QList<int> reversed = after;
    // Reversing the expected list is valid here because the two texts differ; with ties the
    // descending order would not be the mirror image.
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(shownIds(proxy), reversed);
    proxy.sort(3, Qt::AscendingOrder);
    QCOMPARE(shownIds(proxy), after);
    // So does a page that has the proxy sort again.
    *text = old;
    // The old name is back, and invalidate() alone, without another call to sort(), must make the
    // proxy read the texts again and return to the first order.
    proxy.invalidate();
    QCOMPARE(shownIds(proxy), before);
}

// Creates the GUI application object that the fonts and pixmaps in these tests need. The moc file
// has to be included below because the class with Q_OBJECT is declared in this source file and not
// in a header.
QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
