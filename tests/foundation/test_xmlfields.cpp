/*
 * Checks a table that ties attribute names to member pointers, in both directions: a record is
 * written as one XML element, and the attributes of an element are read back into a record. Each
 * record type keeps its table in a function-local static. Data functions supply the records, or
 * XML with the record expected from it, and the text goes through a real stream reader before the
 * table reads it. A record with two bases checks how tables are joined.
 */
#include "xmlfields.h"

#include <QtTest>
#include <QXmlStreamReader>

namespace {

// One field of every kind the table can hold.
struct Sample
{
    int Count = 0;
    qint64 Big = 0;
    double Ratio = 0;
    bool Flag = false;
    QString Label;
    QDateTime Stamp;

    // Listed in another order than declared: the table decides.
    static XmlFields<Sample> const &fields()
    {
        // The order of these entries is the order of the attributes in the written line, so moving
        // one breaks the texts expected in writesInTableOrder_data().
        static const XmlFields<Sample> table{{"Label", &Sample::Label}, {"Count", &Sample::Count},
                                             {"Big", &Sample::Big},     {"Ratio", &Sample::Ratio},
                                             {"Flag", &Sample::Flag},   {"Stamp", &Sample::Stamp}};
        return table;
    }
};

// Doubles are compared exactly, so a reading that is off in the last digit fails. Two invalid
// stamps count as equal, which the records without a Stamp rely on.
bool operator==(Sample const &a, Sample const &b)
{
    return a.Count == b.Count && a.Big == b.Big && a.Ratio == b.Ratio && a.Flag == b.Flag
        && a.Label == b.Label && a.Stamp == b.Stamp;
}

// A record whose second base sits at an offset: its members reach the right
// bytes only if the member pointers are adjusted on conversion.
struct Common
{
    int Id = 0;
    QString Name;
    static XmlFields<Common> const &fields()
    {
        static const XmlFields<Common> table{{"Id", &Common::Id}, {"Name", &Common::Name}};
        return table;
    }
};

struct Settings
{
    double Gain = 1;
    bool Auto = true;
    static XmlFields<Settings> const &fields()
    {
        static const XmlFields<Settings> table{{"Gain", &Settings::Gain}, {"Auto", &Settings::Auto}};
        return table;
    }
};

struct Composed : Common, Settings
{
    int Own = 0;
    static XmlFields<Composed> const &fields()
    {
        // Gives Id, Name, Own, Gain, Auto: the first base's entries, then the own one, then the
        // second base's appended. Calling the base functions here builds their tables first,
        // whichever test runs first.
        static const XmlFields<Composed> table =
            XmlFields<Composed>(Common::fields(), {{"Own", &Composed::Own}}).append(Settings::fields());
        return table;
    }
};

// The attributes of the first element of `xml`.
QXmlStreamAttributes attributesOf(QString const &xml)
{
    // The reader undoes the XML escapes, so the table is given plain values. Text without a start
    // element gives an empty list, just like an element without attributes.
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return {};
    return reader.attributes();
}

QDateTime stamp(int y, int mo, int d, int h, int mi, int s)
{
    // No milliseconds here: the written form stops at whole seconds, so a finer stamp would not
    // compare equal after a round trip.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

Sample filled()
{
    Sample s;
    s.Count = -3;
    // This is 2 to the power 53 plus 1, the first whole number a double cannot hold. A detour
    // through double would turn it into 9007199254740992 and fail the round trip.
    s.Big = 9007199254740993LL;
    s.Ratio = 0.1;
    s.Flag = true;
    s.Label = QStringLiteral("a <b> & \"c\"");
    s.Stamp = stamp(2024, 2, 29, 13, 5, 9);
    return s;
}

} // namespace

// Lets Sample travel through the QVariant behind addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Sample)

class TestXmlFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesInTableOrder_data();
    void writesInTableOrder();
    void readsBackWhatItWrites_data();
    void readsBackWhatItWrites();
    void absentAttributesLeaveFieldsAlone_data();
    void absentAttributesLeaveFieldsAlone();
    void baseFieldsComeFirstAndReachTheirMembers();
};

void TestXmlFields::writesInTableOrder_data()
{
    QTest::addColumn<Sample>("record");
    QTest::addColumn<QString>("line");
    QTest::newRow("defaults") << Sample()
                              << "<Sample Label=\"\" Count=\"0\" Big=\"0\" Ratio=\"0\" Flag=\"0\""
                                 " Stamp=\"\"/>\n";
    QTest::newRow("every kind set")
        << filled()
        << "<Sample Label=\"a &lt;b&gt; &amp; &quot;c&quot;\" Count=\"-3\""
           " Big=\"9007199254740993\" Ratio=\"0.1\" Flag=\"1\" Stamp=\"2024-02-29 13:05:09\"/>\n";
}

void TestXmlFields::writesInTableOrder()
{
    QFETCH(Sample, record);
    QFETCH(QString, line);
    QCOMPARE(Sample::fields().line("Sample", record).selfClose(), line);

    // write() continues a line already begun.
    XmlLine begun("Sample");
    begun.add("First", 1);
    Sample::fields().write(begun, record);
    QVERIFY(begun.close().startsWith(QLatin1String("<Sample First=\"1\" Label=")));
}

void TestXmlFields::readsBackWhatItWrites_data()
{
    QTest::addColumn<Sample>("record");
    QTest::newRow("defaults") << Sample();
    QTest::newRow("every kind set") << filled();
    Sample edges = filled();
    // The limits of both integer types, a fraction with no short decimal form, and a label with a
    // tab and a line break. An XML reader turns a raw tab or line break in an attribute into a
    // space, so both survive only if they are written in another form.
    edges.Count = std::numeric_limits<int>::min();
    edges.Big = std::numeric_limits<qint64>::max();
    edges.Ratio = 1.0 / 3.0;
    edges.Label = QStringLiteral("tab\there\nline 100%");
    QTest::newRow("edges") << edges;
}

void TestXmlFields::readsBackWhatItWrites()
{
    QFETCH(Sample, record);
    const QString xml = Sample::fields().line("Sample", record).selfClose();
    // Start from values unlike the record's so that every field must be set.
    Sample read;
    read.Count = 77;
    read.Big = 77;
    read.Ratio = 77;
    // Taken from the record because a fixed value would equal that of some row and hide a Flag
    // that is not read.
    read.Flag = !record.Flag;
    read.Label = QStringLiteral("stale");
    read.Stamp = stamp(2000, 1, 1, 0, 0, 0);
    Sample::fields().read(attributesOf(xml), read);
    QVERIFY2(read == record, qPrintable(xml));
}

void TestXmlFields::absentAttributesLeaveFieldsAlone_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<Sample>("expected");
    const Sample start = filled();

    QTest::newRow("none") << "<Sample/>" << start;
    // Names are matched with their case: count is not Count, so the field keeps its -3.
    QTest::newRow("unknown only") << "<Sample Other=\"5\" count=\"9\"/>" << start;

    Sample some = start;
    some.Count = 12;
    some.Flag = false;
    QTest::newRow("two of six") << "<Sample Count=\"12\" Flag=\"0\"/>" << some;

    // Present but empty is present: the field takes the empty reading.
    Sample empty = start;
    empty.Label.clear();
    empty.Stamp = QDateTime();
    empty.Ratio = 0;
    QTest::newRow("present empty") << "<Sample Label=\"\" Stamp=\"\" Ratio=\"\"/>" << empty;

    // NaN and infinities are present texts that are no number: 0, as "abc".
    Sample notFinite = start;
    notFinite.Ratio = 0;
    QTest::newRow("ratio nan") << "<Sample Ratio=\"nan\"/>" << notFinite;
    QTest::newRow("ratio inf") << "<Sample Ratio=\"inf\"/>" << notFinite;
    QTest::newRow("ratio -inf") << "<Sample Ratio=\"-inf\"/>" << notFinite;
    QTest::newRow("ratio 1e999") << "<Sample Ratio=\"1e999\"/>" << notFinite;
    QTest::newRow("ratio abc") << "<Sample Ratio=\"abc\"/>" << notFinite;
}

void TestXmlFields::absentAttributesLeaveFieldsAlone()
{
    QFETCH(QString, xml);
    QFETCH(Sample, expected);
    Sample record = filled();
    Sample::fields().read(attributesOf(xml), record);
    QVERIFY(record == expected);
}

void TestXmlFields::baseFieldsComeFirstAndReachTheirMembers()
{
    QCOMPARE(int(Composed::fields().fields().size()), 5);

    Composed c;
    c.Id = 4;
    c.Name = QStringLiteral("probe");
    c.Own = 9;
    // Gain and Auto both differ from their defaults of 1 and true, so the comparison after reading
    // cannot pass on untouched members.
    c.Gain = 2.5;
    c.Auto = false;
    const QString xml = Composed::fields().line("Composed", c).selfClose();
    QCOMPARE(xml, QStringLiteral("<Composed Id=\"4\" Name=\"probe\" Own=\"9\" Gain=\"2.5\" Auto=\"0\"/>\n"));

    Composed read;
    Composed::fields().read(attributesOf(xml), read);
    QCOMPARE(read.Id, 4);
    QCOMPARE(read.Name, QStringLiteral("probe"));
    QCOMPARE(read.Own, 9);
    QCOMPARE(read.Gain, 2.5);
    QCOMPARE(read.Auto, false);

    // The base tables themselves are unchanged by the derived one.
    QCOMPARE(int(Common::fields().fields().size()), 2);
    QCOMPARE(int(Settings::fields().fields().size()), 2);
}

QTEST_GUILESS_MAIN(TestXmlFields)
#include "test_xmlfields.moc"
