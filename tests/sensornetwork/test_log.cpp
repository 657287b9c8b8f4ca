/*
 * Checks the log and the gateway and node command collections through their public calls, with no
 * window or service. The collections are keyed by device and stamp, so most tests add or merge a
 * pair, then look it up again and compare the item's address, position and content. Items come in
 * three ways that settle a repeated pair differently: add() and the reply calls meet an already
 * held item, while parsing the collections' own XML overwrites a log line. The static helpers
 * supply the stamps and the XML attributes, and the _data functions supply rows to the test of the
 * same name.
 */
#include "commandfixtures.h"
#include "gatewaycommands.h"
#include "log.h"
#include "localzone.h"
#include "nodecommands.h"

#include <QtTest>

// Logs and command collections: what add() keeps, the per-device spans, the
// service's stamps and their own XML.
class TestLog : public QObject
{
    Q_OBJECT

private slots:
    void firstLineWins();
    void spans_data();
    void spans();
    void lookups();
    void replyDateTime_data();
    void replyDateTime();
    void replyElement();
    void logRoundTrip();
    void oneLinePerDeviceAndStamp();
    void commandsAdd();
    void commandsSpansAndRemove();
    void commandsRoundTrip();
    void commandReplies_data();
    void commandReplies();
    void cancelAcknowledgements();
    void logReplies();
};

// Parses one literal element and hands back its attributes as a reply reader would see them, with
// XML entities already decoded. The element's name is written to `name` when a pointer is given,
// since the merge calls take name and attributes separately.
static QXmlStreamAttributes attributesOf(QString const &element, QString *name = nullptr)
{
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    if (name)
        *name = reader.name().toString();
    return reader.attributes();
}

// Gives a local time on one fixed day. The last argument is a count of milliseconds, so at(14, 7,
// 9, 45) is 14:07:09.045 and not 14:07:09.45.
static QDateTime at(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, s, ms), Qt::LocalTime);
}

// A second add() for a held device and stamp returns the held item and drops the new level and
// message.
void TestLog::firstLineWins()
{
    Log log;
    LogItem *first = log.add(7, at(14, 7, 9, 45), LogItem::Info, "a");
    LogItem *again = log.add(7, at(14, 7, 9, 45), LogItem::Error, "b");
    // Compares addresses, not contents: the caller must get the very object that is held.
    QCOMPARE(again, first);
    QCOMPARE(log.count(), 1);
    QCOMPARE(first->Type, LogItem::Info);
    QCOMPARE(first->Message, QString("a"));
    // The same instant in another time spec is the same line.
    QCOMPARE(log.add(7, at(14, 7, 9, 45).toUTC(), LogItem::Error, "c"), first);
    // Another device at the same time is another line; addresses stay.
    LogItem *other = log.add(8, at(14, 7, 9, 45), LogItem::Error, "b");
    QVERIFY(other != first);
    // Adds lines from 10:00:00 to 10:16:39 so that the log has to grow many times. A pointer
    // handed out by add() must still be good afterwards, which would fail if the items themselves
    // moved when the storage grew.
    for (int i = 0; i < 1000; ++i)
        log.add(9, at(10, 0).addSecs(i), LogItem::Debug, "x");
    QCOMPARE(log.logItem(7, at(14, 7, 9, 45)), first);
    QCOMPARE(first->Message, QString("a"));
}

void TestLog::spans_data()
{
    // Stamps added in order for device 7 (an empty text is an invalid time),
    // and the span expected afterwards.
    QTest::addColumn<QStringList>("stamps");
    QTest::addColumn<QString>("earliest");
    QTest::addColumn<QString>("latest");
    QTest::newRow("widens both ways") << QStringList{"10:00", "09:00", "11:00"} << "09:00" << "11:00";
    // An invalid stamp must not seed the span: if it did, 10:00 could end up as one end with no
    // time at the other.
    QTest::newRow("invalid first") << QStringList{"", "10:00"} << "10:00" << "10:00";
    QTest::newRow("invalid later") << QStringList{"10:00", ""} << "10:00" << "10:00";
    // With no valid stamp at all the expected ends are invalid times, which is also what value(7)
    // gives for a device that has no entry.
    QTest::newRow("only invalid") << QStringList{"", ""} << "" << "";
    QTest::newRow("one line") << QStringList{"12:30"} << "12:30" << "12:30";
}

// Feeds the same stamps to all three collections, since each keeps its own spans and they must
// follow one rule.
void TestLog::spans()
{
    QFETCH(QStringList, stamps);
    QFETCH(QString, earliest);
    QFETCH(QString, latest);
    auto time = [](QString const &t) {
        return t.isEmpty() ? QDateTime() : QDateTime(QDate(2024, 3, 5), QTime::fromString(t, "hh:mm"), Qt::LocalTime);
    };
    Log log;
    GatewayCommands gateway;
    NodeCommands node;
    // Device 8 gets 23:00, later than any stamp in the rows, so a span shared between devices
    // would show up as a wrong latest time for device 7. Note the argument order: the log takes
    // device then stamp, the command collections stamp then device.
    log.add(8, at(23, 0), LogItem::Info, "other device");
    gateway.add(at(23, 0), 8, GatewayCommand::Ping);
    for (QString const &stamp : stamps) {
        log.add(7, time(stamp), LogItem::Info, stamp);
        gateway.add(time(stamp), 7, GatewayCommand::Reboot);
        node.add(time(stamp), 7, NodeCommand::Kind(12)); // no kind: spans widen all the same
    }
    QCOMPARE(log.earliestDateTimes.value(7), time(earliest));
    QCOMPARE(log.latestDateTimes.value(7), time(latest));
    QCOMPARE(gateway.earliestDateTimes.value(7), time(earliest));
    QCOMPARE(gateway.latestDateTimes.value(7), time(latest));
    QCOMPARE(node.earliestDateTimes.value(7), time(earliest));
    QCOMPARE(node.latestDateTimes.value(7), time(latest));
    // A number that is no node command kind creates no command, yet its stamp has widened the span
    // above. A span therefore tells which times were seen, not that something is held at its ends.
    QCOMPARE(node.count(), 0);
    QCOMPARE(log.earliestDateTimes.value(8), at(23, 0));
    QCOMPARE(gateway.latestDateTimes.value(8), at(23, 0));
}

// Positions follow the order of adding, not the time, and remove() closes the gap it leaves.
void TestLog::lookups()
{
    Log log;
    log.add(7, at(9, 0), LogItem::Info, "a");
    log.add(7, at(10, 0), LogItem::Warning, "b");
    log.add(7, QDateTime(), LogItem::Error, "c");
    QCOMPARE(log.index(7, at(10, 0)), 1);
    // An invalid time works as a key like any other, so a line without a time can still be found.
    QCOMPARE(log.index(7, QDateTime()), 2);
    QCOMPARE(log.index(8, at(10, 0)), -1);
    QVERIFY(log.exists(7, at(9, 0)));
    QVERIFY(!log.exists(7, at(9, 0, 1)));
    // Three lines are held at positions 0 to 2, so 3 is the first position past the end; it and -1
    // give null.
    QVERIFY(!log.logItem(3));
    QVERIFY(!log.logItem(-1));
    QCOMPARE(log.logItem(0)->Message, QString("a"));

    log.remove(7, at(9, 0));
    QCOMPARE(log.count(), 2);
    QCOMPARE(log.logItem(0)->Message, QString("b"));
    // "b" moves from position 1 to 0 once "a" is gone, so a position kept from before a remove()
    // is stale.
    QCOMPARE(log.index(7, at(10, 0)), 0);
    // Removing the earliest line does not narrow the span: 09:00 stays although nothing is held
    // there now.
    QCOMPARE(log.earliestDateTimes.value(7), at(9, 0));
    log.remove(7, at(9, 0)); // not held: nothing happens
    QCOMPARE(log.count(), 2);
    // After removal the pair can be added afresh, at the end.
    QCOMPARE(log.add(7, at(9, 0), LogItem::Debug, "new")->Message, QString("new"));
    // "b" is at 0 and the line without a time at 1, so the line added again lands at 2 rather than
    // at its old place 0.
    QCOMPARE(log.index(7, at(9, 0)), 2);

    log.clear();
    QCOMPARE(log.count(), 0);
    // clear() drops the spans along with the lines, which remove() does not.
    QVERIFY(log.earliestDateTimes.isEmpty());
    QVERIFY(log.latestDateTimes.isEmpty());
}

// The digits after the dot can be read in two ways. As a fraction of a second ".5" is 500 ms; as a
// count of milliseconds it is 5 ms. With three digits, as in ".050", both readings agree.
void TestLog::replyDateTime_data()
{
    QTest::addColumn<QString>("text");
    // The mode travels as an int and is cast back in the test, so the enum needs no metatype of
    // its own.
    QTest::addColumn<int>("fraction"); // LogItem::Fraction
    QTest::addColumn<QDateTime>("expected");
    int const second = int(LogItem::Fraction::SecondFraction);
    int const count = int(LogItem::Fraction::Milliseconds);
    QTest::newRow("tenths") << "2024-03-05 14:07:09.5" << second << at(14, 7, 9, 500);
    QTest::newRow("hundredths") << "2024-03-05 14:07:09.05" << second << at(14, 7, 9, 50);
    QTest::newRow("thousandths") << "2024-03-05 14:07:09.123" << second << at(14, 7, 9, 123);
    QTest::newRow("three with zero") << "2024-03-05 14:07:09.050" << second << at(14, 7, 9, 50);
    // Digits past the third are cut off, not rounded: .1239 gives 123 ms and not 124.
    QTest::newRow("beyond milliseconds") << "2024-03-05 14:07:09.1239" << second << at(14, 7, 9, 123);
    // In this mode the fraction may be left out altogether, but a dot with no digits after it is
    // refused, as the "empty fraction" row shows.
    QTest::newRow("no fraction") << "2024-03-05 14:07:09" << second << at(14, 7, 9);
    QTest::newRow("count one digit") << "2024-03-05 14:07:09.5" << count << at(14, 7, 9, 5);
    QTest::newRow("count 050") << "2024-03-05 14:07:09.050" << count << at(14, 7, 9, 50);
    QTest::newRow("count 123") << "2024-03-05 14:07:09.123" << count << at(14, 7, 9, 123);
    // The service's form always carries its fraction.
    QTest::newRow("count no fraction") << "2024-03-05 14:07:09" << count << QDateTime();
    // A count above three digits could exceed 999 ms, so it is refused here, while the fraction
    // reading accepts the extra digits.
    QTest::newRow("count four digits") << "2024-03-05 14:07:09.1234" << count << QDateTime();
    QTest::newRow("count empty fraction") << "2024-03-05 14:07:09." << count << QDateTime();
    QTest::newRow("count letters") << "2024-03-05 14:07:09.5x" << count << QDateTime();
    QTest::newRow("count 30 February") << "2024-02-30 14:07:09.5" << count << QDateTime();
    QTest::newRow("empty fraction") << "2024-03-05 14:07:09." << second << QDateTime();
    QTest::newRow("letters") << "2024-03-05 14:07:09.ab" << second << QDateTime();
    QTest::newRow("T separator") << "2024-03-05T14:07:09.5" << second << QDateTime();
    QTest::newRow("date only") << "2024-03-05" << second << QDateTime();
    QTest::newRow("empty") << "" << second << QDateTime();
    QTest::newRow("30 February") << "2024-02-30 14:07:09.5" << second << QDateTime();
}

void TestLog::replyDateTime()
{
    QFETCH(QString, text);
    QFETCH(int, fraction);
    QFETCH(QDateTime, expected);
    QDateTime const read = LogItem::replyDateTime(text, LogItem::Fraction(fraction));
    QCOMPARE(read.isValid(), expected.isValid());
    // For a refused text validity is the whole answer; there is no time to compare.
    if (expected.isValid()) {
        QCOMPARE(read, expected);
        QCOMPARE(read.time().msec(), expected.time().msec());
    }
}

void TestLog::replyElement()
{
    // The reader has to stand on the element's start before its attributes can be read, hence the
    // call to readNextStartElement() first.
    auto read = [](QString const &element, LogItem *item) {
        QXmlStreamReader reader(element);
        reader.readNextStartElement();
        return LogItem::fromReply(reader.attributes(), item, LogItem::Fraction::SecondFraction);
    };
    LogItem item;
    // Two decodings follow each other. The XML reader turns &amp; into "&", then fromReply() turns
    // ;nl; into a line break and ;perc; into "%", which gives "a", a break and "b & 5%".
    QVERIFY(read("<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.5\" Type=\"2\" Message=\"a;nl;b &amp; 5;perc;\"/>", &item));
    QCOMPARE(item, LogItem(7, at(14, 7, 9, 500), LogItem::Error, "a\nb & 5%"));
    LogItem untouched;
    // A missing attribute makes fromReply() answer false and leave the item as it was, so a caller
    // can go on using the old content.
    QVERIFY(!read("<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.5\" Type=\"2\"/>", &untouched));
    QCOMPARE(untouched, LogItem());
    // Attributes that are present but unreadable are no reason to refuse: the device becomes 0 and
    // the stamp invalid, and the element still counts as a line.
    QVERIFY(read("<LogItem DeviceId=\"x\" DateTime=\"bad\" Type=\"9\" Message=\"\"/>", &item));
    QCOMPARE(item.DeviceId, 0);
    QVERIFY(!item.DateTime.isValid());
    QCOMPARE(int(item.Type), 9); // kept as it came

    // Without a mode the digits count milliseconds: 5 and 500 are two lines.
    auto readDefault = [](QString const &element, LogItem *line) {
        QXmlStreamReader reader(element);
        reader.readNextStartElement();
        return LogItem::fromReply(reader.attributes(), line);
    };
    LogItem five, fiveHundred;
    QVERIFY(readDefault("<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.5\" Type=\"0\" Message=\"m\"/>", &five));
    QVERIFY(readDefault("<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.500\" Type=\"0\" Message=\"m\"/>", &fiveHundred));
    QCOMPARE(five.DateTime, at(14, 7, 9, 5));
    QCOMPARE(fiveHundred.DateTime, at(14, 7, 9, 500));
    Log log;
    // The two stamps are 495 ms apart, so they are two keys. Read as fractions of a second both
    // would be 500 ms and the second line would be lost as a repeat.
    log.add(five.DeviceId, five.DateTime, five.Type, five.Message);
    log.add(fiveHundred.DeviceId, fiveHundred.DateTime, fiveHundred.Type, fiveHundred.Message);
    QCOMPARE(log.count(), 2);
}

void TestLog::logRoundTrip()
{
    LocalZone zone("Europe/Amsterdam");
    Log log;
    log.add(7, at(14, 7, 9, 45), LogItem::Info, "a<b & \"c\"\n\t50%");
    // In Amsterdam the clock went from 02:00 to 03:00 on 31 March 2024, so 03:30 exists and lies
    // just after the change. It must come back as the same instant.
    log.add(0, QDateTime(QDate(2024, 3, 31), QTime(3, 30), Qt::LocalTime), LogItem::Warning, "after the change");
    log.add(7, at(14, 7, 9, 46), LogItem::LogItemType(4), "");
    QString const text = log.stream();
    // The stamp is padded to three digits, 45 ms becoming ".045", so that it reads the same in
    // either fraction mode. Line break, tab and percent sign become markers, while <, & and quotes
    // become XML entities.
    QVERIFY(text.startsWith("<Log>\n  <LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"0\" "
                            "Message=\"a&lt;b &amp; &quot;c&quot;;nl;;tab;50;perc;\"></LogItem>\n"));
    QVERIFY(text.endsWith("\"></LogItem>\n</Log>\n"));

    Log read;
    QVERIFY(parseText(&read, text));
    QVERIFY(read == log);
    QCOMPARE(read.count(), 3);
    QCOMPARE(*read.logItem(0), *log.logItem(0));
    QCOMPARE(read.logItem(1)->DateTime, log.logItem(1)->DateTime);

    // A repeated pair takes the later element's level and message.
    QVERIFY(parseText(&read, "<Log><LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"3\" Message=\"z\"></LogItem></Log>"));
    // The second parse ran into the same log without emptying it: the repeated pair replaced the
    // content of the first line and added none. This is the reverse of add(), where the first
    // content stays.
    QCOMPARE(read.count(), 3);
    QCOMPARE(read.logItem(0)->Message, QString("z"));
    QVERIFY(read != log);

    LogItem single(7, at(1, 2, 3, 4), LogItem::Debug, "m");
    LogItem back;
    QVERIFY(parseText(&back, single.stream()));
    QCOMPARE(back, single);
    Log copy(log);
    QVERIFY(copy == log);
    // The copy owns lines of its own: equal in content, but at other addresses, so changing or
    // clearing one log leaves the other alone.
    QVERIFY(copy.logItem(0) != log.logItem(0));
    QCOMPARE(copy.earliestDateTimes, log.earliestDateTimes);
}

// Own XML with an element nested in another: every line or command stays
// found under its device and stamp, and no pair is held twice.
void TestLog::oneLinePerDeviceAndStamp()
{
    Log log;
    // The element nested in device 8's line names the key of device 7. It must neither add a third
    // line nor spill its level and message into the line around it; the last element then replaces
    // "a" with "d".
    QVERIFY(parseText(&log, "<Log>\n"
                            "  <LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"0\" Message=\"a\"></LogItem>\n"
                            "  <LogItem DeviceId=\"8\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"1\" Message=\"b\">"
                            "<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"/\" Message=\"c\"/></LogItem>\n"
                            "  <LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"2\" Message=\"d\"></LogItem>\n"
                            "</Log>\n"));
    QCOMPARE(log.count(), 2);
    // Looks each held line up by its own key and expects the same address, which fails if the key
    // used for finding a line and the line's own fields ever drift apart.
    for (int i = 0; i < log.count(); ++i)
        QCOMPARE(log.logItem(log.logItem(i)->DeviceId, log.logItem(i)->DateTime), log.logItem(i));
    LogItem const *seven = log.logItem(7, at(14, 7, 9, 45));
    LogItem const *eight = log.logItem(8, at(14, 7, 9, 45));
    QVERIFY(seven && eight);
    // The later element of a repeated pair gives the level and message.
    QCOMPARE(seven->Type, LogItem::Error);
    QCOMPARE(seven->Message, QString("d"));
    QCOMPARE(log.type(log.index(7, at(14, 7, 9, 45))), LogItem::Error);
    QCOMPARE(eight->Type, LogItem::Warning);
    QCOMPARE(eight->Message, QString("b"));

    GatewayCommands commands;
    QVERIFY(parseText(&commands, "<GatewayCommands>\n"
                                 "  <GatewayCommandPing DateTime=\"2024-03-05 10:00:00\" DeviceId=\"7\" Status=\"1\"></GatewayCommandPing>\n"
                                 "  <GatewayCommandPing DateTime=\"2024-03-05 10:00:00\" DeviceId=\"8\" Status=\"2\">"
                                 "<GatewayCommandPing DateTime=\"2024-03-05 11:00:00\" DeviceId=\"7\" Status=\"3\"/></GatewayCommandPing>\n"
                                 "</GatewayCommands>\n"));
    // The nested command at 11:00 is a new pair, but it is not taken up: two commands remain, and
    // device 8 keeps its own stamp and its status 2.
    QCOMPARE(commands.count(), 2);
    for (int i = 0; i < commands.count(); ++i)
        QCOMPARE(commands.command(commands.command(i)->DeviceId, commands.command(i)->DateTime), commands.command(i));
    QCOMPARE(commands.command(8, at(10, 0))->Status, 2);
    QVERIFY(!commands.command(7, at(11, 0)));
}

void TestLog::commandsAdd()
{
    GatewayCommands commands;
    GatewayCommand *first = commands.add(at(10, 0), 7, GatewayCommand::SendString);
    // The kind asked for is ignored when the pair is held, so a caller that casts the result to
    // the class of the kind it asked for must first know that the pair is new.
    GatewayCommand *again = commands.add(at(10, 0), 7, GatewayCommand::Reboot);
    QCOMPARE(again, first);
    QVERIFY(dynamic_cast<GatewayCommandSendString *>(again));
    QCOMPARE(commands.count(), 1);
    // No command has this kind, so add() returns null and callers have to check for it. The stamp
    // still moves the latest time to 11:00.
    QVERIFY(!commands.add(at(11, 0), 7, GatewayCommand::Kind(7)));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.latestDateTimes.value(7), at(11, 0));
    QVERIFY(!commands.command(1));
    QVERIFY(!commands.command(-1));
    QCOMPARE(commands.command(0), first);
    QCOMPARE(commands.command(7, at(10, 0)), first);
    QVERIFY(!commands.command(8, at(10, 0)));
    QVERIFY(commands.exists(7, at(10, 0)));
    QCOMPARE(commands.index(7, at(10, 0)), 0);
    QCOMPARE(commands.index(7, at(11, 0)), -1);
}

void TestLog::commandsSpansAndRemove()
{
    NodeCommands commands;
    commands.add(at(10, 0), 7, NodeCommand::Ping);
    commands.add(at(8, 0), 7, NodeCommand::SyncTime);
    commands.add(at(12, 0), 7, NodeCommand::DeleteFile);
    commands.add(at(9, 0), 8, NodeCommand::Reboot);
    commands.remove(7, at(8, 0));
    QCOMPARE(commands.count(), 3);
    QCOMPARE(commands.earliestDateTimes.value(7), at(8, 0));
    QCOMPARE(commands.latestDateTimes.value(7), at(12, 0));
    // Left after the removal are 10:00, 12:00 and device 8's 09:00 in the order they were added,
    // which puts 12:00 at position 1.
    QCOMPARE(commands.index(7, at(12, 0)), 1);
    // Once removed, the pair is free for any kind: what was a time sync comes back as a file
    // listing, at the end of the list.
    NodeCommand *readded = commands.add(at(8, 0), 7, NodeCommand::ListFiles);
    QCOMPARE(commands.command(3), readded);
    QVERIFY(dynamic_cast<NodeCommandListFiles *>(readded));
    commands.clear();
    QCOMPARE(commands.count(), 0);
    QVERIFY(commands.earliestDateTimes.isEmpty());
    QVERIFY(commands.latestDateTimes.isEmpty());
    QCOMPARE(commands.stream(), QString("<NodeCommands>\n</NodeCommands>\n"));
}

void TestLog::commandsRoundTrip()
{
    GatewayCommands commands;
    // The cast is sound because the collection was empty, so add() made a new command of exactly
    // the kind asked for.
    auto *update = static_cast<GatewayCommandSoftwareUpdate *>(commands.add(at(10, 0), 7, GatewayCommand::SoftwareUpdate));
    update->Url = "https://x/?a=1&b=2";
    update->Status = 1;
    commands.add(at(9, 0), 8, GatewayCommand::Ping)->Status = 2;
    static_cast<GatewayCommandEnableDebugMode *>(commands.add(at(11, 0), 7, GatewayCommand::EnableDebugMode))->DurationInMinutes = 1;
    QString const text = commands.stream();
    // The kind is carried by the element's name alone. Stamps have whole seconds here, unlike the
    // log's, and a field that was not set, such as Md5Checksum, is written as an empty attribute.
    QVERIFY(text.startsWith("<GatewayCommands>\n  <GatewayCommandSoftwareUpdate DateTime=\"2024-03-05 10:00:00\" "
                            "DeviceId=\"7\" Status=\"1\" Url=\"https://x/?a=1&amp;b=2\" Md5Checksum=\"\"></GatewayCommandSoftwareUpdate>\n"));
    QVERIFY(text.endsWith("</GatewayCommandEnableDebugMode>\n</GatewayCommands>\n"));

    GatewayCommands read;
    QVERIFY(parseText(&read, text));
    QCOMPARE(read.count(), 3);
    for (int i = 0; i < 3; ++i) {
        // Dereferencing inside typeid gives the class of the object itself, so a command read back
        // as another kind is caught even if the shared fields agree.
        QCOMPARE(typeid(*read.command(i)), typeid(*commands.command(i)));
        QVERIFY(*read.command(i) == *commands.command(i));
    }
    // Missing device and time become device 0 with an invalid time.
    NodeCommands node;
    // An element with an unknown name is passed over without failing the parse, so one command
    // results.
    QVERIFY(parseText(&node, "<NodeCommands><NodeCommandReboot Status=\"1\"/><Other/></NodeCommands>"));
    QCOMPARE(node.count(), 1);
    QCOMPARE(node.command(0)->DeviceId, 0);
    QVERIFY(!node.command(0)->DateTime.isValid());
    QCOMPARE(node.command(0)->Status, 1);
}

void TestLog::commandReplies_data()
{
    // Merged into a collection that holds a waiting "Send string" of device 4
    // at 10:00 with the text "old": what the merge answers, how many commands
    // are held then, and the status and text of the one under the element's key.
    QTest::addColumn<QString>("element");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("status");   // -1: no command under the key
    QTest::addColumn<QString>("text"); // the held String, when it is one
    // t10 is the key of the command already held and t11 a free one. The expected count includes
    // the held command, so 2 means that one was added and 1 that none was.
    QString const t10 = "DateTime=\"2024-03-05 10:00:00\" DeviceId=\"4\"";
    QString const t11 = "DateTime=\"2024-03-05 11:00:00\" DeviceId=\"4\"";
    QTest::newRow("new command") << "<GatewayCommandReboot " + t11 + " Status=\"1\"/>" << true << 2 << 1 << "";
    QTest::newRow("held, new status and text")
        << "<GatewayCommandSendString " + t10 + " Status=\"1\" String=\"a&amp;b;perc;\"/>" << true << 1 << 1 << "a&b;perc;";
    // The answer is true because the pair is held, but since the kinds differ neither status nor
    // text is taken over.
    QTest::newRow("held, other kind named") << "<GatewayCommandPing " + t10 + " Status=\"2\"/>" << true << 1 << 0 << "old";
    QTest::newRow("extra missing: nothing added")
        << "<GatewayCommandSendString " + t11 + " Status=\"1\"/>" << true << 1 << -1 << "";
    QTest::newRow("status missing") << "<GatewayCommandReboot " + t11 + "/>" << false << 1 << -1 << "";
    // An empty status is read as 0 and accepted; only a missing attribute is refused, as in the
    // row before.
    QTest::newRow("empty status") << "<GatewayCommandReboot " + t11 + " Status=\"\"/>" << true << 2 << 0 << "";
    QTest::newRow("debug mode") << "<GatewayCommandEnableDebugMode " + t11 + " Status=\"0\" DurationInMinutes=\"30\"/>"
                                << true << 2 << 0 << "";
    QTest::newRow("cancel element is no kind") << "<GatewayCommand " + t10 + " Status=\"2\"/>" << false << 1 << 0 << "old";
    QTest::newRow("other family") << "<NodeCommandPing " + t11 + " Status=\"1\"/>" << false << 1 << -1 << "";
    QTest::newRow("letter case") << "<gatewayCommandReboot " + t11 + " Status=\"1\"/>" << false << 1 << -1 << "";
}

void TestLog::commandReplies()
{
    QFETCH(QString, element);
    QFETCH(bool, merged);
    QFETCH(int, count);
    QFETCH(int, status);
    QFETCH(QString, text);
    GatewayCommands commands;
    auto *held = static_cast<GatewayCommandSendString *>(commands.add(at(10, 0), 4, GatewayCommand::SendString));
    held->String = "old";
    QString name;
    QXmlStreamAttributes const attributes = attributesOf(element, &name);
    QDateTime stamp;
    QCOMPARE(commands.mergeReplyElement(name, attributes, &stamp), merged);
    QCOMPARE(commands.count(), count);
    QCOMPARE(commands.command(0), static_cast<GatewayCommand *>(held)); // never moved or replaced
    // The stamp is handed out whenever the element was accepted, even if nothing was stored for
    // it, and is left untouched otherwise.
    if (merged)
        QCOMPARE(stamp, XmlValue::toDateTime(attributes.value("DateTime")));
    else
        QVERIFY(!stamp.isValid());
    GatewayCommand *under = commands.command(4, XmlValue::toDateTime(attributes.value("DateTime")));
    QCOMPARE(under ? under->Status : -1, status);
    // The text is compared just when the command found is a "Send string"; for the other kinds the
    // column is left empty and not looked at.
    if (auto *string = dynamic_cast<GatewayCommandSendString *>(under))
        QCOMPARE(string->String, text);
    if (auto *debug = dynamic_cast<GatewayCommandEnableDebugMode *>(under))
        QCOMPARE(debug->DurationInMinutes, 30);

    // The node family reads its own kinds only.
    NodeCommands nodes;
    QCOMPARE(nodes.mergeReplyElement(name, attributes), name == "NodeCommandPing");
    // The kind is taken from the name argument, so the literal's own element name "x" plays no
    // part.
    QVERIFY(nodes.mergeReplyElement("NodeCommandDeleteFile",
                                    attributesOf("<x DateTime=\"2024-03-05 10:00:00\" DeviceId=\"9\" Status=\"2\" FileName=\"f &lt;1&gt;\"/>")));
    auto *file = dynamic_cast<NodeCommandDeleteFile *>(nodes.command(9, at(10, 0)));
    QVERIFY(file);
    QCOMPARE(file->Status, 2);
    QCOMPARE(file->FileName, QString("f <1>"));
}

void TestLog::cancelAcknowledgements()
{
    NodeCommands commands;
    commands.add(at(10, 0), 4, NodeCommand::Reboot);
    QVERIFY(commands.mergeCancelAcknowledgement(
        attributesOf("<NodeCommand DateTime=\"2024-03-05 10:00:00\" DeviceId=\"4\" Status=\"3\"/>")));
    QCOMPARE(commands.command(0)->Status, 3);
    // Not held: nothing created, nothing changed.
    QVERIFY(!commands.mergeCancelAcknowledgement(
        attributesOf("<NodeCommand DateTime=\"2024-03-05 10:00:01\" DeviceId=\"4\" Status=\"1\"/>")));
    // Same stamp but another device, so it is another key; the acknowledgement must not fall back
    // on the stamp alone.
    QVERIFY(!commands.mergeCancelAcknowledgement(
        attributesOf("<NodeCommand DateTime=\"2024-03-05 10:00:00\" DeviceId=\"5\" Status=\"1\"/>")));
    // Held, but without a status there is nothing to store, and the earlier 3 must stay rather
    // than turn into 0.
    QVERIFY(!commands.mergeCancelAcknowledgement(
        attributesOf("<NodeCommand DateTime=\"2024-03-05 10:00:00\" DeviceId=\"4\"/>")));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.command(0)->Status, 3);
}

void TestLog::logReplies()
{
    Log log;
    // addReply() reads the digits as a count of milliseconds. That makes ".045" here and ".45" in
    // the next reply the same 45 ms, and so the same line.
    LogItem *first = log.addReply(attributesOf(
        "<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.045\" Type=\"0\" Message=\"a;nl;b\"/>"));
    QVERIFY(first);
    QCOMPARE(*first, LogItem(7, at(14, 7, 9, 45), LogItem::Info, "a\nb"));
    // The same device and stamp again: the first line stays.
    QCOMPARE(log.addReply(attributesOf(
                 "<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 14:07:09.45\" Type=\"2\" Message=\"other\"/>")),
             first);
    QCOMPARE(first->Message, QString("a\nb"));
    QVERIFY(!log.addReply(attributesOf("<LogItem DeviceId=\"7\" DateTime=\"2024-03-05 15:00:00.1\" Type=\"0\"/>")));
    QCOMPARE(log.count(), 1);
    // The refused element was stamped 15:00, but it has no message, so it must not widen the span
    // either.
    QCOMPARE(log.latestDateTimes.value(7), at(14, 7, 9, 45));
    // A stamp without its fraction is still a line, with no time.
    LogItem *timeless = log.addReply(attributesOf("<LogItem DeviceId=\"8\" DateTime=\"2024-03-05 15:00:00\" Type=\"1\" Message=\"m\"/>"));
    QVERIFY(timeless);
    QVERIFY(!timeless->DateTime.isValid());
    QCOMPARE(log.count(), 2);
}

// Runs with a core application and no GUI. The moc output has to be included below because the
// class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
