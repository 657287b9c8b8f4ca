/*
 * Checks how single values are turned into attribute text and back, and how equal texts are shared
 * while a document is parsed. One table feeds the same text to several decoders, so the rules for
 * malformed, overflowing and empty input stand side by side. Tests that depend on a zone's offsets
 * set the local zone first, because wall-clock text means an instant only within a zone. The
 * sharing test runs a small parser subclass over a generated document and compares the data
 * pointers of the collected strings.
 */
#include "xml.h"
#include "xmlvalue.h"

#include "localzone.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestXmlValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doubles_data();
    void doubles();
    void decoding_data();
    void decoding();
    void dateTimes();
    void dateTimesWrittenInLocalTime();
    void stampsOfARunAcrossTheClockChange_data();
    void stampsOfARunAcrossTheClockChange();
    void readLeavesAbsentFieldsAlone();
    void lineForms();
    void equalTextsShareOneStringWithinAParse();
};

namespace {
// Reads every R element's attributes into texts of its own.
class TextRecords : public Xml
{
public:
    QString stream() override { return QString(); }
    // The texts are fresh for each R, so an absent attribute still adds an entry and the three
    // lists stay in step by record number. Other elements, such as the enclosing L, are passed
    // over with true.
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        if (name != QLatin1String("R"))
            return true;
        QString unit, label, code;
        XmlValue::read(attributes, "Unit", unit);
        XmlValue::read(attributes, "Name", label);
        units.append(unit);
        names.append(label);
        // Takes the toText() path instead of read(), so the test covers sharing for both.
        codes.append(XmlValue::toText(attributes.value(QLatin1String("Code"))));
        return true;
    }
    QStringList units, names, codes;
};
} // namespace

void TestXmlValue::doubles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("integer") << 3.0 << "3";
    QTest::newRow("short fraction") << 0.1 << "0.1";
    QTest::newRow("negative") << -12.5 << "-12.5";
    // Six significant digits would round these.
    QTest::newRow("seven digits") << 1234567.0 << "1234567";
    QTest::newRow("coefficient") << 0.000123456789 << "0.000123456789";
    QTest::newRow("tiny") << 1e-300 << "1e-300";
}

void TestXmlValue::doubles()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(XmlValue::fromDouble(value), text);
    QCOMPARE(XmlValue::toDouble(text), value);
    // Shortest form always reads back to the same value.
    const double third = 1.0 / 3.0;
    QCOMPARE(XmlValue::toDouble(XmlValue::fromDouble(third)), third);
}

// The bool column follows the int one: true exactly where the int is not 0. So "2" and "-1" are
// true, while "true" and "2.5" are no whole numbers, read as int 0 and are false.
void TestXmlValue::decoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<double>("asDouble");
    QTest::newRow("one") << "1" << 1 << true << 1.0;
    QTest::newRow("two") << "2" << 2 << true << 2.0;
    QTest::newRow("word true") << "true" << 0 << false << 0.0;
    QTest::newRow("empty") << "" << 0 << false << 0.0;
    QTest::newRow("negative") << "-1" << -1 << true << -1.0;
    QTest::newRow("fraction") << "2.5" << 0 << false << 2.5;
    QTest::newRow("nine digits") << "999999999" << 999999999 << true << 999999999.0;
    QTest::newRow("largest int") << "2147483647" << 2147483647 << true << 2147483647.0;
    // Written as a subtraction because 2147483648 does not fit an int, so the literal would have a
    // wider type before the minus is applied.
    QTest::newRow("smallest int") << "-2147483648" << int(-2147483647 - 1) << true << -2147483648.0;
    QTest::newRow("leading zeros") << "007" << 7 << true << 7.0;
    QTest::newRow("plus sign") << "+5" << 5 << true << 5.0;
    QTest::newRow("minus zero") << "-0" << 0 << false << 0.0;
    QTest::newRow("sign only") << "-" << 0 << false << 0.0;
    QTest::newRow("trailing letter") << "1a" << 0 << false << 0.0;
    // Not finite is no number for a record field.
    QTest::newRow("nan") << "nan" << 0 << false << 0.0;
    QTest::newRow("NaN") << "NaN" << 0 << false << 0.0;
    QTest::newRow("inf") << "inf" << 0 << false << 0.0;
    QTest::newRow("-inf") << "-inf" << 0 << false << 0.0;
    QTest::newRow("overflow") << "1e999" << 0 << false << 0.0;
    QTest::newRow("negative overflow") << "-1e999" << 0 << false << 0.0;
    QTest::newRow("largest finite") << "1.7976931348623157e308" << 0 << false
                                    << std::numeric_limits<double>::max();
    QTest::newRow("no leading digit") << ".5" << 0 << false << 0.5;
    QTest::newRow("negative, no leading digit") << "-.5" << 0 << false << -0.5;
    QTest::newRow("no digit after the point") << "5." << 0 << false << 5.0;
    // An exponent makes the text no whole number for toInt(), even where the value is one: 1E+5 is
    // 100000.0 as a double and 0 as an int.
    QTest::newRow("exponent") << "1E+5" << 0 << false << 100000.0;
    QTest::newRow("negative exponent") << "25e-1" << 0 << false << 2.5;
    QTest::newRow("exponent without digits") << "1e" << 0 << false << 0.0;
    QTest::newRow("exponent sign only") << "1e+" << 0 << false << 0.0;
    QTest::newRow("two numbers") << "1-2" << 0 << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << 0 << false << 0.0;
    QTest::newRow("blank around") << " 2.5 " << 0 << false << 2.5;
    QTest::newRow("smallest subnormal") << "4.9e-324" << 0 << false << std::numeric_limits<double>::denorm_min();
    QTest::newRow("thirty digits") << "123456789012345678901234567890" << 0 << false << 1.2345678901234568e29;
}

void TestXmlValue::decoding()
{
    QFETCH(QString, text);
    QFETCH(int, asInt);
    QFETCH(bool, asBool);
    QFETCH(double, asDouble);
    QCOMPARE(XmlValue::toInt(text), asInt);
    QCOMPARE(XmlValue::toBool(text), asBool);
    // For doubles QCOMPARE allows a small relative difference, which shrinks to nothing at 0:
    // where 0.0 is expected, even the smallest subnormal would fail.
    QCOMPARE(XmlValue::toDouble(text), asDouble);
}

void TestXmlValue::dateTimes()
{
    const QDateTime stamp(QDate(2041, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    QCOMPARE(XmlValue::fromDateTime(stamp), QStringLiteral("2041-03-04 05:06:07"));
    QCOMPARE(XmlValue::toDateTime(u"2041-03-04 05:06:07"), stamp);
    QCOMPARE(XmlValue::fromDateTime(QDateTime()), QString());
    QVERIFY(!XmlValue::toDateTime(u"").isValid());
    QVERIFY(!XmlValue::toDateTime(u"2041-03-04").isValid());
    // Starts as true so that the failing call must clear it; the next call then starts from false
    // and must set it.
    bool ok = true;
    XmlValue::toSecs(u"garbage", &ok);
    QVERIFY(!ok);
    // One day of 24 * 3600 seconds after the epoch, with no offset of the local zone in the count.
    QCOMPARE(XmlValue::toSecs(u"1970-01-02 00:00:00", &ok), qint64(86400));
    QVERIFY(ok);
}

// Every stamp is written as the local wall clock, whatever its time spec, so
// that it reads back as the same instant.
void TestXmlValue::dateTimesWrittenInLocalTime()
{
    LocalZone zone("Europe/Amsterdam");
    // In July Amsterdam is two hours ahead of UTC. 10:00 UTC is 12:00 there, and 13:00 at three
    // hours ahead is the same 10:00 UTC, so both stamps give one text.
    const QDateTime utc(QDate(2021, 7, 1), QTime(10, 0), Qt::UTC);
    const QDateTime offset(QDate(2021, 7, 1), QTime(13, 0), Qt::OffsetFromUTC, 3 * 3600);
    for (QDateTime const &stamp : {utc, offset}) {
        QCOMPARE(XmlValue::fromDateTime(stamp), QStringLiteral("2021-07-01 12:00:00"));
        // QDateTime compares instants, so the local result equals a stamp held in UTC or at an
        // offset.
        QCOMPARE(XmlValue::toDateTime(XmlValue::fromDateTime(stamp)), stamp);
    }
    const QDateTime local(QDate(2021, 7, 1), QTime(12, 0), Qt::LocalTime);
    QCOMPARE(XmlValue::fromDateTime(local), QStringLiteral("2021-07-01 12:00:00"));
}

// On 25 October the wall clock runs from 02:00 to 03:00 twice: first two hours ahead of UTC, then
// one hour ahead. So 02:30 is 00:30 UTC in the first pass and 01:30 UTC in the second.
void TestXmlValue::stampsOfARunAcrossTheClockChange_data()
{
    // Instants as UTC texts; Amsterdam's clocks go back at 01:00 UTC on
    // 25 October 2026 and forward at 01:00 UTC on 29 March 2026.
    QTest::addColumn<QString>("previous"); // empty: the first stamp of a run
    QTest::addColumn<QString>("stamp");    // wall-clock text
    QTest::addColumn<QString>("instant");  // empty: invalid
    QTest::newRow("first of a run: first pass") << "" << "2026-10-25 02:30:00" << "2026-10-25T00:30:00Z";
    QTest::newRow("after an earlier stamp: first pass")
        << "2026-10-25T00:10:00Z" << "2026-10-25 02:30:00" << "2026-10-25T00:30:00Z";
    // An equal stamp is not a later one, so two samples in the same second stay in the first pass.
    QTest::newRow("after the same stamp: first pass")
        << "2026-10-25T00:30:00Z" << "2026-10-25 02:30:00" << "2026-10-25T00:30:00Z";
    // In the first pass 02:00 is 00:00 UTC, before the previous 00:50 UTC, so the second pass at
    // 01:00 UTC is taken.
    QTest::newRow("after a later one of the first pass: second pass")
        << "2026-10-25T00:50:00Z" << "2026-10-25 02:00:00" << "2026-10-25T01:00:00Z";
    QTest::newRow("within the second pass") << "2026-10-25T01:00:00Z" << "2026-10-25 02:10:00"
                                            << "2026-10-25T01:10:00Z";
    QTest::newRow("after the hour: not repeated") << "2026-10-25T01:50:00Z" << "2026-10-25 03:00:00"
                                                  << "2026-10-25T02:00:00Z";
    QTest::newRow("an out-of-order stamp elsewhere stays")
        << "2026-10-25T12:00:00Z" << "2026-10-25 08:00:00" << "2026-10-25T07:00:00Z";
    // The clocks jump from 02:00 to 03:00, so no instant has this wall-clock time.
    QTest::newRow("skipped hour stays invalid") << "2026-03-29T00:50:00Z" << "2026-03-29 02:30:00" << "";
}

// A run of stamps in time order (one chunk's samples) through the hour the
// clocks go back: a repeated wall-clock time after a later stamp is the
// second pass.
void TestXmlValue::stampsOfARunAcrossTheClockChange()
{
    QFETCH(QString, previous);
    QFETCH(QString, stamp);
    QFETCH(QString, instant);
    // Set before any conversion to local time. The rows hold texts, because the data function runs
    // before this zone is in place.
    LocalZone zone("Europe/Amsterdam");
    QDateTime const before =
        previous.isEmpty() ? QDateTime() : QDateTime::fromString(previous, Qt::ISODate).toLocalTime();
    QDateTime const read = XmlValue::toDateTime(stamp, before);
    if (instant.isEmpty()) {
        QVERIFY(!read.isValid());
        return;
    }
    QCOMPARE(read.toMSecsSinceEpoch(), QDateTime::fromString(instant, Qt::ISODate).toMSecsSinceEpoch());
    // Both read as the same wall clock; a stamp on its own keeps the first
    // pass, never a later one.
    QDateTime const alone = XmlValue::toDateTime(stamp);
    QCOMPARE(read.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), stamp);
    QVERIFY(alone.toMSecsSinceEpoch() <= read.toMSecsSinceEpoch());
    QCOMPARE(alone.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), stamp);
}

void TestXmlValue::readLeavesAbsentFieldsAlone()
{
    QXmlStreamReader reader(QStringLiteral("<R Id=\"7\" Name=\"a;nl;b\" Empty=\"\"/>"));
    reader.readNextStartElement();
    const QXmlStreamAttributes attributes = reader.attributes();

    // The start values differ from the results of a reading, so 0 in empty shows that a present
    // but empty attribute was read, and 42 in absent that a missing one was not touched.
    int id = -1, absent = 42, empty = 5;
    QString name;
    QVERIFY(XmlValue::read(attributes, "Id", id));
    QVERIFY(XmlValue::read(attributes, "Name", name));
    QVERIFY(!XmlValue::read(attributes, "Absent", absent));
    QVERIFY(XmlValue::read(attributes, "Empty", empty));
    QCOMPARE(id, 7);
    QCOMPARE(name, QStringLiteral("a\nb"));
    QCOMPARE(absent, 42);
    QCOMPARE(empty, 0);
}

void TestXmlValue::lineForms()
{
    XmlLine line("DeviceCategory");
    line.add("Id", 3).add("Name", QStringLiteral("A&B")).add("IsGateway", true).add("Scale", 0.5)
        .add("At", QDateTime());
    // close() writes a separate end tag even with no content, where selfClose() uses the short
    // form; both end the line. An invalid stamp still gets its attribute, with empty text.
    QCOMPARE(line.close(),
             QStringLiteral("<DeviceCategory Id=\"3\" Name=\"A&amp;B\" IsGateway=\"1\" Scale=\"0.5\" At=\"\">"
                            "</DeviceCategory>\n"));
    QCOMPARE(XmlLine("V").add("Id", 1).selfClose(), QStringLiteral("<V Id=\"1\"/>\n"));
    QCOMPARE(XmlLine("W").open() + XmlLine("W").end(), QStringLiteral("<W></W>"));
}

void TestXmlValue::equalTextsShareOneStringWithinAParse()
{
    const QString longName(40, QLatin1Char('x'));
    QByteArray xml("<L>");
    // Even records get the degree unit and odd ones mm; Code is plain where i divides by 3. The
    // degree literal is split because the C would otherwise be read as one more hex digit of the
    // escape.
    for (int i = 0; i < 300; ++i)
        xml += "<R Unit=\"" + QByteArray(i % 2 ? "mm" : "\xC2\xB0" "C") + "\" Name=\"Channel " + QByteArray::number(i)
            + "\" Code=\"" + QByteArray(i % 3 ? "a;nl;b" : "plain") + "\"/>";
    xml += "<R Unit=\"mm\" Name=\"" + longName.toLatin1() + "\"/><R Name=\"" + longName.toLatin1() + "\"/></L>";
    TextRecords records;
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    QVERIFY(records.parse(&buffer));
    QCOMPARE(records.units.size(), 302);

    // The same values as ever.
    QCOMPARE(records.units.at(0), QString::fromUtf8("\xC2\xB0" "C"));
    QCOMPARE(records.units.at(1), QStringLiteral("mm"));
    QCOMPARE(records.names.at(299), QStringLiteral("Channel 299"));
    QCOMPARE(records.codes.at(0), QStringLiteral("plain"));
    QCOMPARE(records.codes.at(1), QStringLiteral("a\nb"));
    QCOMPARE(records.names.at(300), longName);
    // Equal short texts are one string; different ones are not.
    QCOMPARE(records.units.at(1).constData(), records.units.at(299).constData());
    QCOMPARE(records.units.at(0).constData(), records.units.at(298).constData());
    QCOMPARE(records.units.at(1).constData(), records.units.at(300).constData());
    QVERIFY(records.units.at(0).constData() != records.units.at(1).constData());
    QCOMPARE(records.codes.at(0).constData(), records.codes.at(3).constData());
    QVERIFY(records.names.at(1).constData() != records.names.at(2).constData());
    // Long texts are not held: each record has its own.
    QVERIFY(records.names.at(300).constData() != records.names.at(301).constData());

    // The parse holds nothing once it ended: a text read by one record only
    // is that record's alone, and changing a shared one changes no other.
    QVERIFY(records.names.at(7).isDetached());
    QString changed = records.units.at(1);
    // Writing through a non-const QString detaches it first, so the other holders of the buffer
    // keep their text.
    changed[0] = QLatin1Char('c');
    QCOMPARE(records.units.at(3), QStringLiteral("mm"));

    // Outside a parse nothing is shared.
    QXmlStreamReader reader(QStringLiteral("<R Unit=\"mm\"/>"));
    reader.readNextStartElement();
    const QXmlStreamAttributes attributes = reader.attributes();
    // Both strings live at once, so different addresses cannot come from a reused block.
    QString first, second;
    XmlValue::read(attributes, "Unit", first);
    XmlValue::read(attributes, "Unit", second);
    QCOMPARE(first, QStringLiteral("mm"));
    QVERIFY(first.constData() != second.constData());
}

QTEST_GUILESS_MAIN(TestXmlValue)
#include "test_xmlvalue.moc"
