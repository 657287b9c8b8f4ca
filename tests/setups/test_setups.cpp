/*
 * Checks how a Setup and the list Setups become XML text and are read back, and how the list
 * finds, adds, removes, compares and copies its records. Values go through stream() and
 * parseText() or straight into the list, and the tests then compare fields and pointers. Several
 * tests keep a Setup pointer across a later call on the list, so held records have to stay at
 * their address. Each test builds its own objects and shares just the two constant dates.
 */
#include "setup.h"
#include "setupstest.h"

#include <QtTest>

#include <cmath>

// QtTest runs the private slots in the order of their declaration, so a new test has to be
// declared here to run at all. A slot with the suffix _data is not a test of its own: it fills the
// table whose rows the slot of the same name fetches one by one.
class TestSetups : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so that paths asked from QStandardPaths point to test
    // locations and not to the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void stream_data();
    void stream();
    void roundTrip();
    void nanNeverEqual();
    void shortNames_data();
    void shortNames();
    void foreignElementIgnored();
    void keyedAdd_data();
    void keyedAdd();
    void parseUpdatesInPlace();
    void condensedFormMatchesEmptyName();
    void finders();
    void removeNeighbours();
    void listEquality();
    void truncatedReplyDropsNewSetup();
    void copyIsIndependent();
};

// Whole seconds on purpose: the text form ends at the seconds, so a date with milliseconds could
// not compare equal after a round trip. The 5 seconds of the second date also show that single
// digits are padded, as in 18:00:05.
static const QDateTime kStart(QDate(2024, 3, 1), QTime(8, 30, 0));
static const QDateTime kStop(QDate(2024, 10, 31), QTime(18, 0, 5));

void TestSetups::stream_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("expected");

    QTest::newRow("defaults") << 0 << QString() << 0.0 << 0.0 << false
        << "<Setup Id=\"0\" Name=\"\" StartDateTime=\"\" StopDateTime=\"\" LocationLatitude=\"0\" "
           "LocationLongitude=\"0\" LocationAltitude=\"0\" LocationTimeZone=\"\" Description=\"\"></Setup>\n";
    // Latitude keeps all its digits; the altitude is not cut to six digits.
    QTest::newRow("filled") << 12 << "Glass <house> \"A\" & 100%" << 52.123456789012 << 12.3456789 << true
        << "<Setup Id=\"12\" Name=\"Glass &lt;house&gt; &quot;A&quot; &amp; 100;perc;\" "
           "StartDateTime=\"2024-03-01 08:30:00\" StopDateTime=\"2024-10-31 18:00:05\" "
           "LocationLatitude=\"52.123456789012\" LocationLongitude=\"4.25\" LocationAltitude=\"12.3456789\" "
           "LocationTimeZone=\"Europe/Amsterdam\" Description=\"line1;nl;line2\"></Setup>\n";
    // The shortest text that reads back: no rounding, no forced exponent.
    QTest::newRow("shortest") << -3 << "x" << 0.1 + 0.2 << 1500000.0 << false
        << "<Setup Id=\"-3\" Name=\"x\" StartDateTime=\"\" StopDateTime=\"\" "
           "LocationLatitude=\"0.30000000000000004\" LocationLongitude=\"4.25\" LocationAltitude=\"1500000\" "
           "LocationTimeZone=\"Europe/Amsterdam\" Description=\"line1;nl;line2\"></Setup>\n";
}

void TestSetups::stream()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(double, latitude);
    QFETCH(double, altitude);
    QFETCH(bool, dated);
    QFETCH(QString, expected);

    Setup setup(id, name);
    setup.LocationLatitude = latitude;
    setup.LocationAltitude = altitude;
    if (dated) {
        setup.StartDateTime = kStart;
        setup.StopDateTime = kStop;
    }
    // The "defaults" row has id 0 and leaves these three fields alone, so its expected text shows
    // what a freshly built record writes: 0 for numbers and empty text for the rest.
    if (id != 0) {
        setup.LocationLongitude = 4.25;
        setup.LocationTimeZone = "Europe/Amsterdam";
        setup.Description = "line1\nline2";
    }
    QCOMPARE(setup.stream(), expected);

    Setups list;
    list.add(setup);
    // The list indents its record by two blanks and relies on the line break that ends the
    // record's own text; the closing tag follows on a line of its own.
    QCOMPARE(list.stream(), "<Setups>\n  " + expected + "</Setups>\n");
}

void TestSetups::roundTrip()
{
    // Values chosen to break a careless writer: markup characters, a tab, both kinds of quotes, a
    // percent sign and a Unicode line separator in the text, and numbers such as 1/3, which needs
    // 16 digits to read back as the same double.
    Setup setup(7, "Tomato & <co>");
    setup.StartDateTime = kStart;
    setup.LocationLatitude = 51.98765432109876;
    setup.LocationLongitude = -0.000123456789;
    setup.LocationAltitude = 1.0 / 3.0;
    setup.LocationTimeZone = "America/New_York";
    setup.Description = "tab\there \"quoted\" 'single' %" + QString(QChar(0x2028));

    Setup read;
    QVERIFY(parseText(read, setup.stream()));
    // Compared apart from the whole record so that a failure names the two numbers instead of a
    // bare false.
    QCOMPARE(read.LocationAltitude, setup.LocationAltitude);
    QVERIFY(read == setup);

    // Invalid dates stay invalid across the text.
    Setup open(1, "open");
    Setup openRead;
    QVERIFY(parseText(openRead, open.stream()));
    QVERIFY(!openRead.StartDateTime.isValid());
    QVERIFY(!openRead.StopDateTime.isValid());
    QVERIFY(openRead == open);
}

void TestSetups::nanNeverEqual()
{
    Setup a(1, "a");
    a.LocationAltitude = std::nan("");
    Setup b = a;
    // NaN is unequal to itself by the rules of floating point, and the record's comparison passes
    // that on. So even comparing a record with itself gives false, and an "unchanged" check on
    // such a record reports a change.
    QVERIFY(a != b);
    QVERIFY(!(a == a));
}

void TestSetups::shortNames_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("timeZone");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<bool>("startValid");

    // The held setup starts as Name "held", zone "UTC", latitude 1, a start.
    QTest::newRow("short beats long")
        << "<Setup Name=\"long\" NM=\"short\" LocationLatitude=\"2\" LLAT=\"3\"/>" << "short" << "UTC" << 3.0 << true;
    // An attribute that is absent leaves its field alone: the name "held" and latitude 1 stay, and
    // just the zone changes.
    QTest::newRow("only LTZ") << "<Setup LTZ=\"Europe/Paris\"/>" << "held" << "Europe/Paris" << 1.0 << true;
    // The name is decoded twice. The XML reader turns "&amp;amp;" into "&amp;", and the record's
    // own decoding turns that into "&". The empty STADT and LTZ count as given, so they clear the
    // start and the zone, unlike missing ones.
    QTest::newRow("condensed") << "<Setup Id=\"4\" NM=\"c &amp;amp; d\" STADT=\"\" LLAT=\"52.5\" LTZ=\"\"/>"
        << "c & d" << "" << 52.5 << false;
    // Text that is no number is taken as 0; the former latitude 1 is not kept.
    QTest::newRow("no number") << "<Setup LLAT=\"north\"/>" << "held" << "UTC" << 0.0 << true;
}

void TestSetups::shortNames()
{
    QFETCH(QString, element);
    QFETCH(QString, name);
    QFETCH(QString, timeZone);
    QFETCH(double, latitude);
    QFETCH(bool, startValid);

    Setup setup(9, "held");
    setup.LocationTimeZone = "UTC";
    setup.LocationLatitude = 1;
    setup.StartDateTime = kStart;
    setup.Description = "kept";
    QVERIFY(parseText(setup, element));
    QCOMPARE(setup.Name, name);
    QCOMPARE(setup.LocationTimeZone, timeZone);
    QCOMPARE(setup.LocationLatitude, latitude);
    QCOMPARE(setup.StartDateTime.isValid(), startValid);
    QCOMPARE(setup.Description, QString("kept"));
}

void TestSetups::foreignElementIgnored()
{
    Setup setup(5, "five");
    QXmlStreamAttributes attributes;
    attributes.append("Name", "other");
    // The element name is matched with its case and in full. For another name the call still
    // returns true, so the return value does not tell whether the attributes were taken.
    QVERIFY(setup.parseElement("setup", attributes));
    QVERIFY(setup.parseElement("Setups", attributes));
    QCOMPARE(setup.Name, QString("five"));
}

void TestSetups::keyedAdd_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<int>("expectedCount");

    // Held: (1, "a"), (2, "b").
    QTest::newRow("name held, other id") << 9 << "b" << 1 << 2;
    // An equal name or an equal id is enough to find a held record. Here id 1 leads to position 0
    // although the name "new" is not held, so nothing is added and the count stays 2.
    QTest::newRow("new name, held id") << 1 << "new" << 0 << 2;
    QTest::newRow("both new") << 3 << "c" << 2 << 3;
    QTest::newRow("empty name") << 4 << "" << 2 << 3;
}

void TestSetups::keyedAdd()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, expectedPosition);
    QFETCH(int, expectedCount);

    // Both overloads of add() have to follow the same rules, so each row runs once with a whole
    // record and once with id and name alone. The second form has no description to hand over,
    // hence the empty text expected for a new record.
    for (bool byRecord : {true, false}) {
        Setups list;
        list.add(1, "a");
        list.add(Setup(2, "b"));
        Setup given(id, name);
        given.Description = "given";
        Setup *added = byRecord ? list.add(given) : list.add(id, name);
        QCOMPARE(list.items.size(), expectedCount);
        // add() returns the record inside the list, whether found or new, and not the one passed
        // in.
        QCOMPARE(added, list.setup(expectedPosition));
        if (expectedCount == 2)
            QCOMPARE(added->Description, QString()); // the held one, unchanged
        else
            QCOMPARE(added->Description, byRecord ? QString("given") : QString());
    }
}

void TestSetups::parseUpdatesInPlace()
{
    Setups list;
    Setup *held = list.add(3, "Held");
    held->Description = "old description";
    held->LocationLatitude = 10;

    const QString text = "<Setups>"
                         "<Setup Id=\"3\" Name=\"Held\" LocationLatitude=\"11.5\"></Setup>"
                         "<Setup Id=\"4\" Name=\"New\" Description=\"d\"></Setup>"
                         "</Setups>";
    QVERIFY(parseText(list, text));
    QCOMPARE(list.items.size(), 2);
    // The same address as before the read: the element with a known name updated the record
    // instead of replacing it. The missing Description attribute left the old text in place.
    QCOMPARE(list.setupWithName("Held"), held);
    QCOMPARE(held->LocationLatitude, 11.5);
    QCOMPARE(held->Description, QString("old description"));
    QCOMPARE(list.setup(1)->Description, QString("d"));

    // Reading the same text again adds nothing.
    QVERIFY(parseText(list, text));
    QCOMPARE(list.items.size(), 2);
}

void TestSetups::condensedFormMatchesEmptyName()
{
    Setups list;
    Setup *unnamed = list.add(1, QString());
    Setup *byId = list.add(8, "eight");

    // Id 8 belongs to "eight", but the lookup goes by the long Name first. That one is missing and
    // so counts as empty, which is the name of the first record. That record then takes the id and
    // the short name, and the list ends with two records of id 8.
    QVERIFY(parseText(list, "<Setups><Setup Id=\"8\" NM=\"renamed\"/></Setups>"));
    // Without a long Name the element matches the held setup with the empty name.
    QCOMPARE(list.items.size(), 2);
    QCOMPARE(unnamed->Name, QString("renamed"));
    QCOMPARE(unnamed->Id, 8);
    QCOMPARE(byId->Name, QString("eight"));

    Setups fresh;
    QVERIFY(parseText(fresh, "<Setups><Setup Id=\"5\" NM=\"five\" LLAT=\"1.5\"/></Setups>"));
    QCOMPARE(fresh.items.size(), 1);
    QCOMPARE(fresh.setup(0)->Name, QString("five"));
    QCOMPARE(fresh.setupWithId(5)->LocationLatitude, 1.5);
}

void TestSetups::finders()
{
    Setups list;
    QCOMPARE(list.setup(0), nullptr);
    QCOMPARE(list.names(), QStringList());
    list.add(1, "a");
    list.add(Setup(2, "b"));
    // Appended to items directly because add() would return the held "a" instead of storing a
    // second one.
    list.items.append(Setup(3, "a")); // a duplicate name, as a caller may leave it

    QCOMPARE(list.setup(-1), nullptr);
    QCOMPARE(list.setup(3), nullptr);
    QCOMPARE(list.setup(2)->Id, 3);
    QCOMPARE(list.setupWithName("a")->Id, 1);
    QCOMPARE(list.setupWithName("A"), nullptr);
    QCOMPARE(list.setupWithId(2)->Name, QString("b"));
    QCOMPARE(list.setupWithId(-1), nullptr);
    QCOMPARE(list.index("b"), 1);
    QCOMPARE(list.index("zz"), -1);
    QCOMPARE(list.count("a"), 2);
    QCOMPARE(list.count("zz"), 0);
    QVERIFY(list.exists(QString("b")));
    QVERIFY(!list.exists(QString("B")));
    QVERIFY(list.exists(3));
    QVERIFY(!list.exists(4));
    QCOMPARE(list.names(), QStringList({"a", "b", "a"}));

    // Removal by name takes out both records called "a", not just the first.
    list.remove(QString("a"));
    QCOMPARE(list.names(), QStringList({"b"}));
    QCOMPARE(Setups().stream(), QString("<Setups>\n</Setups>\n"));
}

void TestSetups::removeNeighbours()
{
    Setups list;
    list.items.append(Setup(1, "a"));
    list.items.append(Setup(2, "b"));
    list.items.append(Setup(2, "c"));
    list.items.append(Setup(3, "d"));
    Setup *last = list.setup(3);
    // Two neighbours share id 2. A loop that steps on after taking out "b" would skip "c", which
    // has just moved into its place.
    list.remove(2);
    QCOMPARE(list.names(), QStringList({"a", "d"}));
    // "d" moved from position 3 to 1, yet the pointer taken before the removal still leads to it.
    QCOMPARE(list.setup(1), last);
    list.remove(42);
    QCOMPARE(list.items.size(), 2);
}

void TestSetups::listEquality()
{
    Setups a, b;
    a.add(1, "x");
    a.add(2, "y");
    b.add(2, "y");
    b.add(1, "x");
    QVERIFY(a == b);
    b.setupWithName("x")->LocationAltitude = 3;
    QVERIFY(a != b);
    b.setupWithName("x")->LocationAltitude = 0;
    b.add(3, "z");
    QVERIFY(a != b);

    // Duplicate names are compared with the other list's first one only.
    Setups c, d;
    c.items.append(Setup(1, "n"));
    c.items.append(Setup(2, "n"));
    d.items.append(Setup(1, "n"));
    d.items.append(Setup(1, "n"));
    // Each record is looked up by name in the other list. From c, the record with id 2 meets d's
    // first "n" with id 1 and differs; from d, both records meet c's first "n" with id 1 and
    // match. With duplicate names the result depends on the side.
    QVERIFY(!(c == d));
    QVERIFY(d == c);
}

void TestSetups::truncatedReplyDropsNewSetup()
{
    Setups list;
    Setup *held = list.add(3, "Held");
    held->Description = "kept";

    // The text breaks off inside the second element. The finished setup 4 stays in the list, while
    // setup 3 does not take the description "cut", because its element was not closed.
    QVERIFY(!parseText(list, "<Setups><Setup Id=\"4\" Name=\"Whole\"></Setup>"
                             "<Setup Id=\"3\" Name=\"Held\" Description=\"cut\">"));
    QCOMPARE(list.names(), QStringList({"Held", "Whole"}));
    QCOMPARE(held->Description, QString("kept"));

    QVERIFY(!parseText(list, "<Setups><Setup Id=\"6\" Name=\"Half\" Desc"));
    QCOMPARE(list.names(), QStringList({"Held", "Whole"}));
    // A whole start tag whose element never ends.
    QVERIFY(!parseText(list, "<Setups><Setup Id=\"6\" Name=\"Half\" Description=\"d\">"));
    QCOMPARE(list.names(), QStringList({"Held", "Whole"}));
    QCOMPARE(list.setupWithId(6), nullptr);
    QCOMPARE(list.setupWithName("Half"), nullptr);
}

void TestSetups::copyIsIndependent()
{
    Setups a;
    a.add(1, "one")->Description = "first";
    Setups b(a);
    Setups c;
    c.add(9, "nine");
    c = a;
    b.setup(0)->Description = "changed";
    QCOMPARE(a.setup(0)->Description, QString("first"));
    QCOMPARE(c.names(), QStringList({"one"}));
    // Copying a list onto itself must not clear it first, or the records would be gone before they
    // are copied.
    c.copy(c);
    QCOMPARE(c.items.size(), 1);
    a.clear();
    QCOMPARE(a.items.size(), 0);
    QCOMPARE(c.setup(0)->Description, QString("first"));
}

// No window is needed, so the test runs with a plain core application. The moc include below is
// required because the class with Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestSetups)
#include "test_setups.moc"
