// Every kind over the same tables: default texts, reading its own text back,
// roles, foreign elements and the tool tips.

#include "devicetransformation.h"
#include "devicetransformationdevudure.h"
#include "devicetransformationfilter.h"
#include "devicetransformationhrm.h"
#include "devicetransformationkind.h"
#include "devicetransformationpulse.h"
#include "devicetransformationtendrix.h"
#include "devicetransformationcombine.h"
#include "devicetransformationdiametercorrection.h"
#include "devicetransformationdiameterstatistics.h"
#include "devicetransformationequation.h"
#include "devicetransformationremove.h"
#include "devicetransformationtimewindow.h"
#include "transformationtexts.h"

#include <QtTest>

#include <memory>
#include <type_traits>

using namespace TransformationTexts;

namespace {

// Thin wrapper over the shared text helper, so the row names, start tags and expected texts below
// all spell an element name from one source. kindTable() is where that spelling is compared with
// what the records and the kind table report.
QString elementOf(int kindId)
{
    return kindElement(kindId);
}

// Takes ownership of the raw pointer that the factory returns, so a test that leaves early through
// a failed QVERIFY still frees its record. The factory gives null for an id outside 0 to 20, as
// kindTable() checks with -1 and 21, and the result would then hold null; callers here stay within
// the range.
std::unique_ptr<DeviceTransformation> make(int kindId)
{
    return std::unique_ptr<DeviceTransformation>(createDeviceTransformation(kindId));
}

// The leading space lets the attribute groups be joined by plain concatenation. The unit goes in
// as written, so a caller that wants a line break has to pass the stored form, as richText() does
// with "q;nl;r".
QString timeWindow(int size, QString const &unit)
{
    return QStringLiteral(" TimeWindowSize=\"%1\" TimeWindowUnit=\"%2\"").arg(size).arg(unit);
}

// Tests compare whole strings, so the order of these attributes matters as much as their values.
// defaultStream(), foreignElementChangesNothing(), roles() and rolesAreFixedNames() all expect
// this text for an untouched Devudure record.
QString devudureDefaults()
{
    return QStringLiteral(" Kst=\"0\" Dst=\"0\" R=\"0\" dX=\"0\" KshInitial=\"0\" KshAutomatic=\"1\""
                          " KshIntervalStart=\"4\" KshIntervalStop=\"5.5\" EnsureMinimumFlow=\"0\""
                          " MinimumFlowPercentage=\"0\" LowFlowCheck=\"0\" LowFlowDtThreshold=\"0.75\""
                          " LowFlowPinPercentage=\"20\" DelayCalculations=\"0\"");
}

QString hrmDefaults()
{
    return QStringLiteral(" ProbeSpacing=\"0.5\" WoundDiameter=\"0.18\" SapwoodFreshWeight=\"1\""
                          " SapwoodDryWeight=\"0.5\" SapwoodFreshVolume=\"1\""
                          " ThermalDiffusivityUserDefined=\"1\" ThermalDiffusivity=\"0.0025\""
                          " RatioPeriodStart=\"60\" RatioPeriodDuration=\"40\""
                          " DecompressionDownstreamTemperature=\"1\""
                          " DecompressionUpstreamTemperature=\"2\"");
}

QString filterDefaults()
{
    return QStringLiteral(" RemoveAbove=\"0\" RemoveAboveValue=\"0\" RemoveBelow=\"0\""
                          " RemoveBelowValue=\"0\" And=\"1\"");
}

QString tendrixDefaults()
{
    return QStringLiteral(" TemperatureA=\"0\" TemperatureB=\"0\" TemperatureC=\"0\""
                          " CalibrationA=\"0\" CalibrationB=\"0\" CalibrationC=\"0\" Autodetect=\"1\"");
}

// PulseModelID starts at -1 here but at 1 for PulseCompression in defaultOwn(), so the two pulse
// kinds cannot share one default text. This kind has no input attributes and no entry in
// rolesOf().
QString decompressionDefaults()
{
    return QStringLiteral(" TargetDeviceID=\"-1\" PulseModelID=\"-1\" NumTemperatures=\"2\""
                          " HeaterTiming=\"\" HeaterCurrent=\"1000\" HeaterVoltage=\"5\""
                          " MeasurementTiming=\"\"");
}

// The order of the names is the order in which stream() is expected to write the selections, and
// an index into the list is what roleMember() and the role tests pass around. Combine falls to the
// empty default because its selections carry free names, and a fresh Combine record writes none.
QStringList rolesOf(int kindId)
{
    switch (DeviceTransformationKind(kindId)) {
    case DeviceTransformationKind::Devudure:
        return {"ah", "bh", "ch", "vin"};
    case DeviceTransformationKind::Hrm:
        return {"pulse_trigger", "downstream", "upstream"};
    case DeviceTransformationKind::Filter:
        return {"source", "target"};
    case DeviceTransformationKind::Tendrix:
    case DeviceTransformationKind::TendrixDigital:
        return {"reading", "temperature"};
    case DeviceTransformationKind::PulseCompression:
        return {"pulse_trigger", "T1", "T2", "T3"};
    default:
        return {};
    }
}

// The member that holds role `r` of the kind, in the order of rolesOf().
DeviceTransformationChannelSelection *roleMember(DeviceTransformation *record, int r)
{
    QVector<DeviceTransformationChannelSelection *> members;
    // The record's own kind picks the cast, so each static_cast matches the object that the
    // factory made. The two Tendrix kinds need separate cases although their roles have the same
    // names, because they are separate classes. The lists must be kept in step with rolesOf().
    switch (record->kind()) {
    case DeviceTransformationKind::Devudure: {
        auto *kind = static_cast<DeviceTransformationDevudure *>(record);
        members = {&kind->ah, &kind->bh, &kind->ch, &kind->vin};
        break;
    }
    case DeviceTransformationKind::Hrm: {
        auto *kind = static_cast<DeviceTransformationHrm *>(record);
        members = {&kind->pulse_trigger, &kind->downstream, &kind->upstream};
        break;
    }
    case DeviceTransformationKind::Filter: {
        auto *kind = static_cast<DeviceTransformationFilter *>(record);
        members = {&kind->source, &kind->target};
        break;
    }
    case DeviceTransformationKind::Tendrix: {
        auto *kind = static_cast<DeviceTransformationTendrix *>(record);
        members = {&kind->reading, &kind->temperature};
        break;
    }
    case DeviceTransformationKind::TendrixDigital: {
        auto *kind = static_cast<DeviceTransformationTendrixDigital *>(record);
        members = {&kind->reading, &kind->temperature};
        break;
    }
    case DeviceTransformationKind::PulseCompression: {
        auto *kind = static_cast<DeviceTransformationPulseCompression *>(record);
        members = {&kind->pulse_trigger, &kind->T1, &kind->T2, &kind->T3};
        break;
    }
    default:
        break;
    }
    // value() returns a null pointer when the index is outside the list, which also covers kinds
    // without roles, where the list is empty. rolesAreFixedNames() tests for that null before it
    // touches the member.
    return members.value(r);
}

// Selections with nothing but a name, in role order. For a kind without roles the loop does not
// run and the text stays null, which adds nothing to the element.
QString defaultSelections(int kindId)
{
    QString text;
    for (QString const &role : rolesOf(kindId))
        text += selection(role);
    return text;
}

// The attributes that follow the common ones in a fresh record.
QString defaultOwn(int kindId)
{
    // The input attributes come first for the kinds that read a single input. Kinds with named
    // roles leave them out, since their inputs are written as child elements by
    // defaultSelections(). The default branch serves Average, MovingAverage, Sum, Cumulate,
    // Minimum and Maximum, so a new kind without its own case would be expected to have a time
    // window.
    switch (DeviceTransformationKind(kindId)) {
    case DeviceTransformationKind::Integrate:
        return input() + timeWindow(1, "d") + QStringLiteral(" AllowNegativeContributions=\"0\"");
    case DeviceTransformationKind::Devudure:
        return devudureDefaults();
    case DeviceTransformationKind::Equation:
        return input() + QStringLiteral(" Equation=\"\"");
    case DeviceTransformationKind::Remove:
    case DeviceTransformationKind::DiameterStatistics:
    case DeviceTransformationKind::DiameterStatisticsPlus:
        return input();
    // Combine adds no attribute of its own, so its start tag ends after the common ones.
    case DeviceTransformationKind::Combine:
        return QString();
    case DeviceTransformationKind::Hrm:
        return hrmDefaults();
    case DeviceTransformationKind::DiameterCorrection:
        return input() + QStringLiteral(" Threshold=\"0.1\"");
    case DeviceTransformationKind::Filter:
        return filterDefaults();
    case DeviceTransformationKind::Tendrix:
    case DeviceTransformationKind::TendrixDigital:
        return tendrixDefaults();
    case DeviceTransformationKind::TimeShift:
        return input() + QStringLiteral(" SecondsToShift=\"0\"");
    case DeviceTransformationKind::PulseCompression:
        return QStringLiteral(" TargetDeviceID=\"-1\" PulseModelID=\"1\" NumTemperatures=\"2\"");
    case DeviceTransformationKind::PulseDecompression:
        return decompressionDefaults();
    default: // the time-window kinds
        return input() + timeWindow(1, "d");
    }
}

// A fresh record has no output channels, so the children are just the role selections. A Filter
// record, for example, gives the common attributes, the RemoveAbove to And group, then the
// "source" and "target" selections.
QString defaultText(int kindId)
{
    return element(elementOf(kindId), commonDefaults() + defaultOwn(kindId),
                   defaultSelections(kindId));
}

// Id 42 has to agree with the id that richChannels() writes into the channels. The name holds both
// kinds of escape, an XML entity and the ";nl;" mark, and must read back as "Stem & sap", a line
// feed and "flow". The empty StopDateTime covers a date that is not set next to one that is.
QString richCommon(int kindId)
{
    return QStringLiteral(" Id=\"42\" DeviceId=\"7\" DeviceTransformationTypeId=\"%1\" SortOrder=\"3\""
                          " Name=\"Stem &amp; sap;nl;flow\" StartDateTime=\"2021-03-01 08:00:00\""
                          " StopDateTime=\"\" Hidden=\"1\" MinimumQueueInterval=\"600\"")
        .arg(kindId);
}

// The channel ids 0 and 1 equal their positions. readsItsOwnText() depends on this when it
// compares channelWithId(k) with channel(k), from -1 up to the channel count, so that an index
// just outside either end must give the same answer from both lookups.
QString richChannels()
{
    return channel(42, 0, "Flow", "g.h^-1") + channel(42, 1, "Total &lt;day&gt;", "kg");
}

// The three values are filled in by one arg() call, so a percent sign inside a value would not be
// taken for a placeholder. The explicit closing tag and the line feed at the end belong to the
// compared text.
QString forcedInterval(QString const &start, QString const &stop, QString const &correction)
{
    return QStringLiteral("<DeviceTransformationDiameterCorrectionForcedInterval StartDateTime=\"%1\""
                          " StopDateTime=\"%2\" Correction=\"%3\">"
                          "</DeviceTransformationDiameterCorrectionForcedInterval>\n")
        .arg(start, stop, correction);
}

QString ignoredInterval(QString const &start, QString const &stop)
{
    return QStringLiteral("<DeviceTransformationDiameterCorrectionIgnoredInterval StartDateTime=\"%1\""
                          " StopDateTime=\"%2\"></DeviceTransformationDiameterCorrectionIgnoredInterval>\n")
        .arg(start, stop);
}

QString removeInterval(QString const &start, QString const &stop)
{
    return QStringLiteral("<DeviceTransformationRemoveInterval StartDateTime=\"%1\" StopDateTime=\"%2\">"
                          "</DeviceTransformationRemoveInterval>\n")
        .arg(start, stop);
}

// A record of the kind with every field away from its default, written the
// way stream() writes it.
QString richText(int kindId)
{
    // A transformation is used as the input rather than a plain device channel, so the type and
    // both transformation ids differ from what an untouched input holds.
    QString const linked = input(12, 1, -1, 40, 2);
    QString own;
    QString leading;
    QString trailing;
    // Each case sorts its child elements into those written before the output channels (leading)
    // and those written after them (trailing). The intervals and Combine's free selections go
    // before, the fixed roles after; putting one on the wrong side would break the text
    // comparison.
    switch (DeviceTransformationKind(kindId)) {
    case DeviceTransformationKind::Integrate:
        own = linked + timeWindow(15, "min") + QStringLiteral(" AllowNegativeContributions=\"1\"");
        break;
    case DeviceTransformationKind::Devudure:
        // KshInitial has nine significant digits on purpose: the tool tip rounds to six, so this
        // value shows that the stored text does not go through the same rounding.
        own = QStringLiteral(" Kst=\"0.5\" Dst=\"2.25\" R=\"30\" dX=\"4\" KshInitial=\"0.123456789\""
                             " KshAutomatic=\"0\" KshIntervalStart=\"3\" KshIntervalStop=\"6.5\""
                             " EnsureMinimumFlow=\"1\" MinimumFlowPercentage=\"5\" LowFlowCheck=\"1\""
                             " LowFlowDtThreshold=\"0.5\" LowFlowPinPercentage=\"15\""
                             " DelayCalculations=\"1\"");
        trailing = selection("ah", 1, 0, 11) + selection("bh", 1, 0, 12)
            + selection("ch", 1, 0, 13) + selection("vin", 2, 1, -1, 5, 0);
        break;
    case DeviceTransformationKind::Equation:
        // Two layers of escapes sit next to each other. The XML parser turns the entities into <,
        // && and quotes, then ";nl;" becomes a line feed and ";perc;" a percent sign, so the field
        // ends in "a" in quotes, a line feed and %.
        own = linked + QStringLiteral(" Equation=\"x * 2 &lt; 3 &amp;&amp; &quot;a&quot;;nl;;perc;\"");
        break;
    case DeviceTransformationKind::Remove:
        own = linked;
        // The second interval lies before the first and also stops before it starts. Both must
        // come back as they are, which shows that reading does not sort, swap or drop intervals.
        leading = removeInterval("2021-03-01 08:00:00", "2021-03-02 18:30:00")
            + removeInterval("2021-01-05 00:00:00", "2021-01-04 00:00:00");
        break;
    case DeviceTransformationKind::DiameterStatistics:
    case DeviceTransformationKind::DiameterStatisticsPlus:
        own = linked;
        break;
    case DeviceTransformationKind::Combine:
        // The first and third selections are identical. Both have to survive in their places, so
        // the list may not be reduced to distinct entries or keyed by name.
        leading = selection("first", 5, 0, 3) + selection("second", 5, 1, -1, 7, 2)
            + selection("first", 5, 0, 3);
        break;
    case DeviceTransformationKind::Hrm:
        own = QStringLiteral(" ProbeSpacing=\"0.6\" WoundDiameter=\"0.2\" SapwoodFreshWeight=\"2\""
                             " SapwoodDryWeight=\"1.5\" SapwoodFreshVolume=\"3\""
                             " ThermalDiffusivityUserDefined=\"0\" ThermalDiffusivity=\"0.003\""
                             " RatioPeriodStart=\"50\" RatioPeriodDuration=\"30\""
                             " DecompressionDownstreamTemperature=\"3\""
                             " DecompressionUpstreamTemperature=\"4\"");
        trailing = selection("pulse_trigger", 3, 0, 1) + selection("downstream", 3, 0, 2)
            + selection("upstream", 3, 0, 3);
        break;
    case DeviceTransformationKind::DiameterCorrection:
        // 1e-05 is the form in which this number is written, so a plain 0.00001 here would read to
        // the same value but fail the text comparison.
        own = linked + QStringLiteral(" Threshold=\"1e-05\"");
        // Forced intervals are written before ignored ones. The "correction both" row of
        // toolTip_data() feeds them in the opposite order and still expects the forced group
        // first.
        leading = forcedInterval("2021-03-01 08:00:00", "2021-03-02 18:30:00", "-0.25")
            + forcedInterval("2021-04-01 00:00:00", "2021-04-02 00:00:00", "0.1")
            + ignoredInterval("2021-05-01 00:00:00", "2021-05-01 12:00:00");
        break;
    case DeviceTransformationKind::Filter:
        own = QStringLiteral(" RemoveAbove=\"1\" RemoveAboveValue=\"5\" RemoveBelow=\"1\""
                             " RemoveBelowValue=\"1.5\" And=\"0\"");
        trailing = selection("source", 8, 0, 1) + selection("target", 8, 1, -1, 9, 0);
        break;
    case DeviceTransformationKind::Tendrix:
    case DeviceTransformationKind::TendrixDigital:
        own = QStringLiteral(" TemperatureA=\"0.001\" TemperatureB=\"-0.02\" TemperatureC=\"3\""
                             " CalibrationA=\"1.5e-07\" CalibrationB=\"12\" CalibrationC=\"-400\""
                             " Autodetect=\"0\"");
        trailing = selection("reading", 4, 0, 1) + selection("temperature", 4, 0, 2);
        break;
    case DeviceTransformationKind::TimeShift:
        own = linked + QStringLiteral(" SecondsToShift=\"-60\"");
        break;
    case DeviceTransformationKind::PulseCompression:
        own = QStringLiteral(" TargetDeviceID=\"5\" PulseModelID=\"2\" NumTemperatures=\"3\"");
        trailing = selection("pulse_trigger", 6, 0, 1) + selection("T1", 6, 0, 2)
            + selection("T2", 6, 0, 3) + selection("T3", 6, 0, 4);
        break;
    case DeviceTransformationKind::PulseDecompression:
        own = QStringLiteral(" TargetDeviceID=\"5\" PulseModelID=\"2\" NumTemperatures=\"3\""
                             " HeaterTiming=\"on;nl;off\" HeaterCurrent=\"12.5\""
                             " HeaterVoltage=\"4.75\" MeasurementTiming=\"every 10 s\"");
        // Returns early so that richChannels() is not added: this kind's text has no child
        // elements at all, and readsItsOwnText() expects zero channels for it.
        return element(elementOf(kindId), richCommon(kindId) + own, QString());
    default:
        // A negative size and an unknown unit with a line break must pass through unchanged;
        // neither is clamped nor replaced by a default.
        own = linked + timeWindow(-3, "q;nl;r");
        break;
    }
    // This is the one place where the child order is fixed for the kinds that get this far:
    // leading parts, the two output channels, then the role selections.
    return element(elementOf(kindId), richCommon(kindId) + own,
                   leading + richChannels() + trailing);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a function once for each
// row of the slot with the same name plus _data. Rows are named after the element, so a failure
// points at the kind. The tables run over ids 0 to 20, a range written out in several loops that
// have to change together when a kind is added.
class TestDeviceTransformationKinds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void kindTable();
    void defaultStream_data();
    void defaultStream();
    void readsItsOwnText_data();
    void readsItsOwnText();
    void foreignElementChangesNothing_data();
    void foreignElementChangesNothing();
    void roles_data();
    void roles();
    void rolesAreFixedNames_data();
    void rolesAreFixedNames();
    void toolTip_data();
    void toolTip();
    void toolTipFollowsLocale();
    void kindsCannotBeCopied();
    void channelLookupKeepsAddresses();
};

// Called before every test function and every data row. The C locale pins the date and number
// forms, so the expected tool tips do not depend on the machine's settings.
void TestDeviceTransformationKinds::init()
{
    DeviceTransformation::setToolTipLocale(QLocale::c());
}

// The tool tip locale is shared by all records, and toolTipFollowsLocale() switches it to German.
// Qt Test runs this after a failed test too, so the change cannot leak into the next one.
void TestDeviceTransformationKinds::cleanup()
{
    DeviceTransformation::resetToolTipLocale();
}

void TestDeviceTransformationKinds::kindTable()
{
    QCOMPARE(deviceTransformationKindCount(), 21);
    QCOMPARE(kindTexts().size(), 21);
    // The ids have to be dense and in table order: entry 5 of the text table must have id 5, and
    // the record made for 5 must report kind 5. A failed check returns from the function, so the
    // null test on the record protects the calls that follow it.
    for (int id = 0; id < 21; ++id) {
        QCOMPARE(kindTexts().at(id).id, id);
        auto record = make(id);
        QVERIFY(record);
        QCOMPARE(int(record->kind()), id);
        QCOMPARE(record->DeviceTransformationTypeId, 0); // the element sets it
        QCOMPARE(record->elementName(), elementOf(id));
        QCOMPARE(QLatin1String(deviceTransformationKindInfo(DeviceTransformationKind(id)).elementName),
                 elementOf(id));
        QCOMPARE(QLatin1String(deviceTransformationKindInfo(DeviceTransformationKind(id)).title),
                 kindTitle(id));
        // The written element and the tool tip's first line carry them too.
        QVERIFY(record->stream().startsWith(QLatin1Char('<') + elementOf(id) + QLatin1Char(' ')));
        QCOMPARE(record->toolTip().section(QLatin1Char('\n'), 0, 0), kindTitle(id));
        // The way back from name to kind, which closes the circle: id to record, record to element
        // name, and that name to the same id.
        DeviceTransformationKindInfo const *info = deviceTransformationKindWithElementName(elementOf(id));
        QVERIFY(info);
        QCOMPARE(int(info->kind), id);
    }
    // The two ids just outside the range must yield null rather than some default kind.
    QVERIFY(!createDeviceTransformation(-1));
    QVERIFY(!createDeviceTransformation(21));
    // The lookup is exact. A lower-case first letter does not match, and neither does
    // DeviceTransformationChannel, the element of a child, although it shares the prefix of the
    // kind names.
    QVERIFY(!deviceTransformationKindWithElementName(u"deviceTransformationAverage"));
    QVERIFY(!deviceTransformationKindWithElementName(u"DeviceTransformationChannel"));
}

void TestDeviceTransformationKinds::defaultStream_data()
{
    QTest::addColumn<int>("kindId");
    QTest::addColumn<QString>("text");
    for (int id = 0; id < 21; ++id)
        QTest::newRow(qPrintable(elementOf(id))) << id << defaultText(id);
}

// Nothing is parsed here, so the text shows just what the constructor set. The same defaults serve
// as the expected result in the tests that check that a record stayed untouched.
void TestDeviceTransformationKinds::defaultStream()
{
    QFETCH(int, kindId);
    QFETCH(QString, text);
    auto record = make(kindId);
    QCOMPARE(record->stream(), text);
}

void TestDeviceTransformationKinds::readsItsOwnText_data()
{
    QTest::addColumn<int>("kindId");
    QTest::addColumn<QString>("text");
    for (int id = 0; id < 21; ++id)
        QTest::newRow(qPrintable(elementOf(id))) << id << richText(id);
}

// Takes the text through a fresh record, then through a cleared copy, then back into the first
// record after clearing it. The text must be identical at each stop.
void TestDeviceTransformationKinds::readsItsOwnText()
{
    QFETCH(int, kindId);
    QFETCH(QString, text);

    // The text is written as stream() writes it, so reading it into a fresh
    // record and writing it again shows that every attribute is read.
    auto held = make(kindId);
    QVERIFY(parseText(*held, text));
    QCOMPARE(held->stream(), text);
    // The text alone could match even if the escapes were carried along undecoded, so the field
    // itself is checked as well.
    QCOMPARE(held->Name, QStringLiteral("Stem & sap\nflow"));

    // The setup dialog's working copy and the way back.
    auto copy = make(kindId);
    copy->clear();
    QVERIFY(parseText(*copy, held->stream()));
    QCOMPARE(copy->stream(), text);
    // The record is full at this point. If clearing left intervals, channels or selections behind
    // and the next parse added to them, they would show up twice in the text compared below.
    held->clear();
    QVERIFY(parseText(*held, copy->stream()));
    QCOMPARE(held->stream(), text);

    // Positions stay in step with the channels after the second parse.
    for (int k = -1; k <= held->channelCount(); ++k)
        QCOMPARE(held->channelWithId(k), held->channel(k));
    // richText() gives two channels to all kinds but PulseDecompression, whose text has none.
    int const expectedChannels = kindId == int(DeviceTransformationKind::PulseDecompression) ? 0 : 2;
    QCOMPARE(held->channelCount(), expectedChannels);
    if (expectedChannels) {
        QCOMPARE(held->channel(1)->Name, QStringLiteral("Total <day>"));
        QCOMPARE(held->channelId(held->channel(1)), 1);
    }

    // clear() keeps the ids and the kind's parameters but drops the rest.
    held->clear();
    QCOMPARE(held->Id, 42);
    QCOMPARE(held->SortOrder, 3);
    QVERIFY(held->Name.isEmpty());
    QVERIFY(!held->StartDateTime.isValid());
    QVERIFY(!held->Hidden);
    QCOMPARE(held->MinimumQueueInterval, 0);
    QCOMPARE(held->channelCount(), 0);
    // The ids are held apart from the channels. Both must be emptied together, or a later lookup
    // by id could lead to a position that no longer exists.
    QVERIFY(held->channelIds.isEmpty());
}

void TestDeviceTransformationKinds::foreignElementChangesNothing_data()
{
    QTest::addColumn<int>("kindId");
    QTest::addColumn<int>("otherId");
    // Tendrix and TendrixDigital, like the two statistics kinds, take the same attributes and
    // differ in their element name, which makes them the pairs most easily mixed up, so they are
    // tested against each other. For the rest, adding one modulo 21 gives a valid id that differs
    // from the kind's own.
    auto sister = [](int id) {
        switch (DeviceTransformationKind(id)) {
        case DeviceTransformationKind::DiameterStatistics:
            return int(DeviceTransformationKind::DiameterStatisticsPlus);
        case DeviceTransformationKind::DiameterStatisticsPlus:
            return int(DeviceTransformationKind::DiameterStatistics);
        case DeviceTransformationKind::Tendrix:
            return int(DeviceTransformationKind::TendrixDigital);
        case DeviceTransformationKind::TendrixDigital:
            return int(DeviceTransformationKind::Tendrix);
        default:
            return (id + 1) % 21;
        }
    };
    for (int id = 0; id < 21; ++id)
        QTest::newRow(qPrintable(elementOf(id))) << id << sister(id);
}

void TestDeviceTransformationKinds::foreignElementChangesNothing()
{
    QFETCH(int, kindId);
    QFETCH(int, otherId);
    // The other kind's start tag with the attributes of this kind as well.
    QString text = richText(kindId);
    // Swaps the element name and keeps everything from the first space on, so all attributes stay
    // valid for the kind under test and the name is the one reason to reject them.
    text = QLatin1Char('<') + elementOf(otherId) + text.mid(text.indexOf(QLatin1Char(' ')));
    // Cuts after the first > and closes the element there, which drops the children. This works
    // because richText() puts no bare > into an attribute value, so the first one ends the start
    // tag.
    text = text.left(text.indexOf(QLatin1Char('>')) + 1) + QStringLiteral("</")
        + elementOf(otherId) + QLatin1Char('>');
    auto record = make(kindId);
    // A foreign element is not a parse error: reading succeeds and the record simply keeps its
    // defaults.
    QVERIFY(parseText(*record, text));
    QCOMPARE(record->stream(), defaultText(kindId));
}

void TestDeviceTransformationKinds::roles_data()
{
    QTest::addColumn<int>("kindId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("changed"); // position among the roles, -1 none

    for (int id = 0; id < 21; ++id) {
        QStringList const roles = rolesOf(id);
        for (int r = 0; r < roles.size(); ++r) {
            QTest::addRow("%s %s", qPrintable(elementOf(id)), qPrintable(roles.at(r)))
                << id << roles.at(r) << r;
        }
        if (roles.isEmpty())
            continue;
        // Upper-cases the first letter, so "ah" becomes "Ah", to show that role names are
        // case-sensitive. The first role suits this for every kind that has roles; "T1" would come
        // out unchanged and still match.
        QString const capital = roles.first().at(0).toUpper() + roles.first().mid(1);
        QTest::addRow("%s %s", qPrintable(elementOf(id)), qPrintable(capital)) << id << capital << -1;
        // The empty string and the null string are separate cases: roles() writes Name="" for the
        // first and leaves the attribute out for the second. Neither may match a role.
        QTest::addRow("%s empty", qPrintable(elementOf(id))) << id << QString("") << -1;
        QTest::addRow("%s no name", qPrintable(elementOf(id))) << id << QString() << -1;
    }
}

void TestDeviceTransformationKinds::roles()
{
    QFETCH(int, kindId);
    QFETCH(QString, name);
    QFETCH(int, changed);

    // Tests for null, not for empty, since that is what tells the "no name" row from the "empty"
    // row.
    QString const nameAttribute = name.isNull() ? QString() : QStringLiteral(" Name=\"%1\"").arg(name);
    QString const child = QStringLiteral("<DeviceTransformationChannelSelection%1 ChannelDeviceId=\"77\"/>")
                              .arg(nameAttribute);
    auto record = make(kindId);
    QVERIFY(parseText(*record, QStringLiteral("<%1>%2</%1>").arg(elementOf(kindId), child)));

    // Only that role's device changes; its other fields stay.
    QString selections;
    QStringList const roles = rolesOf(kindId);
    // With changed at -1 the comparison is false for all positions, so every selection is expected
    // at its default. For Devudure with "bh" and changed at 1, the second selection gets device 77
    // while "ah", "ch" and "vin" keep -1.
    for (int r = 0; r < roles.size(); ++r)
        selections += selection(roles.at(r), r == changed ? 77 : -1);
    QCOMPARE(record->stream(),
             element(elementOf(kindId), commonDefaults() + defaultOwn(kindId), selections));
}

void TestDeviceTransformationKinds::rolesAreFixedNames_data()
{
    QTest::addColumn<int>("kindId");
    QTest::addColumn<int>("role");
    for (int id = 0; id < 21; ++id) {
        QStringList const roles = rolesOf(id);
        for (int r = 0; r < roles.size(); ++r)
            QTest::addRow("%s %s", qPrintable(elementOf(id)), qPrintable(roles.at(r))) << id << r;
    }
}

void TestDeviceTransformationKinds::rolesAreFixedNames()
{
    QFETCH(int, kindId);
    QFETCH(int, role);

    // A member whose Name was changed (the editor may assign a whole input
    // to it) is still the one of its role, and its old Name is no role.
    auto record = make(kindId);
    // Points into the record, which stays the owner, so it is valid while the record lives.
    DeviceTransformationChannelSelection *member = roleMember(record.get(), role);
    QVERIFY(member);
    member->Name = QStringLiteral("renamed");
    QStringList const roles = rolesOf(kindId);
    // The first child uses the fixed role name and must still reach the renamed member. The second
    // uses the member's current Name and must be ignored; if it were matched, channel id 88 would
    // appear in the output.
    QVERIFY(parseText(*record,
                      QStringLiteral("<%1><DeviceTransformationChannelSelection Name=\"%2\" ChannelDeviceId=\"77\"/>"
                                     "<DeviceTransformationChannelSelection Name=\"renamed\" ChannelDeviceChannelId=\"88\"/></%1>")
                          .arg(elementOf(kindId), roles.at(role))));

    // The expected text carries the role names from rolesOf(), so writing must not use the
    // member's changed Name either. The absence of 88 is checked by the same comparison.
    QString selections;
    for (int r = 0; r < roles.size(); ++r)
        selections += selection(roles.at(r), r == role ? 77 : -1);
    QCOMPARE(record->stream(),
             element(elementOf(kindId), commonDefaults() + defaultOwn(kindId), selections));
}

void TestDeviceTransformationKinds::toolTip_data()
{
    QTest::addColumn<int>("kindId");
    QTest::addColumn<QString>("attributes"); // of the kind's start tag
    QTest::addColumn<QString>("children");
    QTest::addColumn<QString>("tail");       // what follows the frame

    using K = DeviceTransformationKind;
    // Converts the kind to int to match the column type and keeps the streaming order equal to the
    // column order, which Qt Test checks at run time and not when compiling.
    auto row = [](const char *name, K kind, QString const &attributes, QString const &children,
                  QString const &tail) {
        QTest::newRow(name) << int(kind) << attributes << children << tail;
    };

    row("average", K::Average, "", "", "\n  - Time window: 1 d");
    row("moving average", K::MovingAverage, " TimeWindowSize=\"15\" TimeWindowUnit=\"min\"", "",
        "\n  - Time window: 15 min");
    row("unknown unit", K::Sum, " TimeWindowSize=\"3\" TimeWindowUnit=\"q\"", "",
        "\n  - Time window: 3 q");
    row("empty unit", K::Cumulate, " TimeWindowUnit=\"\"", "", "\n  - Time window: 1 ");
    row("negative size", K::Minimum, " TimeWindowSize=\"-2\"", "", "\n  - Time window: -2 d");
    // Text that is no number reads as 0, not as the default of 1. An absent attribute, as in the
    // "average" row, does leave the default.
    row("not a number", K::Maximum, " TimeWindowSize=\"ten\"", "", "\n  - Time window: 0 d");
    row("unit with line break", K::Average, " TimeWindowUnit=\"a;nl;b\"", "",
        "\n  - Time window: 1 a\nb");
    row("integrate off", K::Integrate, "", "",
        "\n  - Time window: 1 d\n  - Allow negative contributions: No");
    // A flag is read as a number and anything but 0 is on. So "2" gives Yes, while "yes" in the
    // next row, like "true" for KshAutomatic further down, reads as 0 and gives No.
    row("integrate 2", K::Integrate, " AllowNegativeContributions=\"2\"", "",
        "\n  - Time window: 1 d\n  - Allow negative contributions: Yes");
    row("integrate yes", K::Integrate, " AllowNegativeContributions=\"yes\"", "",
        "\n  - Time window: 1 d\n  - Allow negative contributions: No");

    row("equation device channel", K::Equation,
        " Equation=\"a &lt; &quot;b&quot; ;perc;\" ChannelDeviceId=\"12\" ChannelDeviceChannelId=\"3\"",
        "", "\n  - Equation: a < \"b\" %\n  - Channel: DID 12 CID 3");
    row("equation transformation", K::Equation,
        " ChannelDeviceId=\"12\" ChannelType=\"1\" ChannelDeviceTransformationId=\"40\""
        " ChannelDeviceTransformationChannelId=\"0\"",
        "", "\n  - Equation: \n  - Channel: DID 12 DTID 40 DTCID 0");
    // An input of type 2 is reported as unknown here, whereas the Combine row below shows a
    // selection of type 2 as a transformation. The two tool tips judge the type differently.
    row("equation unknown type", K::Equation, " ChannelType=\"2\"", "",
        "\n  - Equation: \n  - Channel: Unknown channel type");

    row("combine empty", K::Combine, "", "", "\n  - Combined channels:");
    // The type decides which ids are shown. "x" has type 1 and shows transformation 7 and channel
    // 2, "y" has type 0 and shows channel 3, and "z" with type 2 shows transformation 8 and
    // channel 1 while its device channel 9 is left out.
    row("combine", K::Combine, "",
        selection("x", 5, 1, -1, 7, 2) + selection("y", 5, 0, 3) + selection("z", 5, 2, 9, 8, 1),
        "\n  - Combined channels:\n      Device 5, Transformation 7, Channel 2"
        "\n      Device 5, Channel 3\n      Device 5, Transformation 8, Channel 1");

    row("statistics", K::DiameterStatistics, input(3, 0, 4), "", "");
    row("statistics plus", K::DiameterStatisticsPlus, "", "", "");

    row("remove none", K::Remove, "", "", "\n  - Removed intervals:");
    row("remove", K::Remove, "",
        removeInterval("2021-03-01 08:00:00", "2021-03-02 18:30:00")
            + removeInterval("2021-03-05 00:00:00", "2021-03-04 00:00:00"),
        "\n  - Removed intervals:\n      1 Mar 2021 08:00:00 - 2 Mar 2021 18:30:00"
        "\n      5 Mar 2021 00:00:00 - 4 Mar 2021 00:00:00");

    row("correction default", K::DiameterCorrection, "", "", "\n  - Threshold: 0.1 (s^-1)");
    row("correction forced", K::DiameterCorrection, " Threshold=\"0.00001\"",
        forcedInterval("2021-03-01 08:00:00", "2021-03-02 18:30:00", "-0.25"),
        "\n  - Threshold: 1e-05 (s^-1)\n  - Forced corrections:"
        "\n      1 Mar 2021 08:00:00 - 2 Mar 2021 18:30:00, correction: -0.25");
    // The ignored interval comes first in the input but last in the tool tip, because the lines
    // are grouped by type. Numbers are shown with six significant digits, so 1234567 becomes
    // 1.23457e+06.
    row("correction both", K::DiameterCorrection, "",
        ignoredInterval("2021-05-01 00:00:00", "2021-05-01 12:00:00")
            + forcedInterval("2021-03-01 08:00:00", "2021-03-02 18:30:00", "1234567"),
        "\n  - Threshold: 0.1 (s^-1)\n  - Forced corrections:"
        "\n      1 Mar 2021 08:00:00 - 2 Mar 2021 18:30:00, correction: 1.23457e+06"
        "\n  - Ignored intervals:\n      1 May 2021 00:00:00 - 1 May 2021 12:00:00");

    row("compression", K::PulseCompression, "", "",
        "\n  - Target device ID: -1\n  - Pulse model ID: 1\n  - Number of temperatures: 2");
    row("decompression", K::PulseDecompression, "", "",
        "\n  - Target device ID: -1\n  - Pulse model ID: -1\n  - Number of temperatures: 2"
        "\n  - Heater timing: \n  - Heater current: 1000 mA\n  - Heater voltage: 5 V"
        "\n  - Measurement timing: ");
    row("decompression set", K::PulseDecompression,
        " HeaterTiming=\"on;nl;off\" HeaterCurrent=\"12.5\" HeaterVoltage=\"x\"", "",
        "\n  - Target device ID: -1\n  - Pulse model ID: -1\n  - Number of temperatures: 2"
        "\n  - Heater timing: on\noff\n  - Heater current: 12.5 mA\n  - Heater voltage: 0 V"
        "\n  - Measurement timing: ");

    row("devudure default", K::Devudure, "", "",
        "\n  - Kst: 0 W.m^-1.K^-1\n  - Dst: 0 cm\n  - R: 0 Ohm\n  - dX: 0 mm"
        "\n  - Ksh initial: 0 W.mV^-1\n  - Ksh interval: 4 - 5.5 h");
    // Turning KshAutomatic off relabels the initial value as the fixed one and removes the
    // interval line. The delay and flow lines appear just because their flags are on, and the two
    // low flow values, not given here, come from the defaults 0.75 and 20.
    row("devudure fixed", K::Devudure,
        " Kst=\"0.5\" KshInitial=\"2.5\" KshAutomatic=\"0\" DelayCalculations=\"1\""
        " EnsureMinimumFlow=\"1\" MinimumFlowPercentage=\"5\" LowFlowCheck=\"1\"",
        "",
        "\n  - Kst: 0.5 W.m^-1.K^-1\n  - Dst: 0 cm\n  - R: 0 Ohm\n  - dX: 0 mm"
        "\n  - Fixed Ksh value: 2.5 W.mV^-1\n  - Delayed calculations are on"
        "\n  - Minimum flow percentage: 5 %\n  - Low flow dT threshold: 0.75 \u00b0C"
        "\n  - Low flow Pin percentage: 20 %");
    row("devudure flag word", K::Devudure, " KshAutomatic=\"true\"", "",
        "\n  - Kst: 0 W.m^-1.K^-1\n  - Dst: 0 cm\n  - R: 0 Ohm\n  - dX: 0 mm"
        "\n  - Fixed Ksh value: 0 W.mV^-1");

    row("hrm default", K::Hrm, "", "",
        "\n  - Probe spacing: 0.5 cm\n  - Wound diameter: 0.18 cm\n  - Sapwood fresh weight: 1 g"
        "\n  - Sapwood dry weight: 0.5 g\n  - Sapwood fresh volume: 1 cm^3"
        "\n  - User defined thermal diffusivity: yes\n  - Thermal diffusivity: 0.0025 cm^2.s^-1"
        "\n  - Ratio period start: 60 s\n  - Ratio period duration: 40 s");
    // RatioPeriodStart is a whole number, so "60.5" does not convert and reads as 0 rather than
    // being rounded. Without the user-defined flag the line with the diffusivity value disappears.
    row("hrm not user defined", K::Hrm,
        " ThermalDiffusivityUserDefined=\"0\" RatioPeriodStart=\"60.5\"", "",
        "\n  - Probe spacing: 0.5 cm\n  - Wound diameter: 0.18 cm\n  - Sapwood fresh weight: 1 g"
        "\n  - Sapwood dry weight: 0.5 g\n  - Sapwood fresh volume: 1 cm^3"
        "\n  - User defined thermal diffusivity: no"
        "\n  - Ratio period start: 0 s\n  - Ratio period duration: 40 s");

    row("tendrix autodetect", K::Tendrix, "", "", "\n  - Autodetect coefficients: on");
    // Shared by the two Tendrix rows, so their tails differ in nothing but the units, mV against
    // Gs. The two B coefficients are left out and must show as 0. Autodetect has to be off, since
    // the row above shows that it hides the coefficients.
    QString const coefficients = " TemperatureA=\"0.001\" TemperatureC=\"3\" CalibrationA=\"1234567\""
                                 " CalibrationC=\"-400\" Autodetect=\"0\"";
    row("tendrix", K::Tendrix, coefficients, "",
        "\n  - Autodetect coefficients: off\n  - Temperature a: 0.001 \u00b0C^-1.mV^-1"
        "\n  - Temperature b: 0 \u00b0C^-1\n  - Temperature c: 3 mV.\u00b0C^-1"
        "\n  - Calibration a: 1.23457e+06 \u00b5m.mV^-2\n  - Calibration b: 0 \u00b5m.mV^-1"
        "\n  - Calibration c: -400 \u00b5m");
    row("tendrix digital", K::TendrixDigital, coefficients, "",
        "\n  - Autodetect coefficients: off\n  - Temperature a: 0.001 \u00b0C^-1.Gs^-1"
        "\n  - Temperature b: 0 \u00b0C^-1\n  - Temperature c: 3 Gs.\u00b0C^-1"
        "\n  - Calibration a: 1.23457e+06 \u00b5m.Gs^-2\n  - Calibration b: 0 \u00b5m.Gs^-1"
        "\n  - Calibration c: -400 \u00b5m");

    row("filter off", K::Filter, "", "", "");
    row("filter or", K::Filter,
        " RemoveAbove=\"1\" RemoveAboveValue=\"5\" RemoveBelow=\"1\" RemoveBelowValue=\"1.5\" And=\"0\"",
        "", "\n  - Remove above 5 or below 1.5");
    // And is not given and defaults to 1, so the two limits are joined by "and". With a single
    // limit set, as in the next two rows, no joining word appears whatever the flag says.
    row("filter and", K::Filter,
        " RemoveAbove=\"1\" RemoveAboveValue=\"5\" RemoveBelow=\"1\" RemoveBelowValue=\"1.5\"", "",
        "\n  - Remove above 5 and below 1.5");
    row("filter above", K::Filter, " RemoveAbove=\"1\" RemoveAboveValue=\"1234567\"", "",
        "\n  - Remove above 1.23457e+06");
    row("filter below", K::Filter, " RemoveBelow=\"1\" RemoveBelowValue=\"-2\" And=\"0\"", "",
        "\n  - Remove below -2");
}

void TestDeviceTransformationKinds::toolTip()
{
    QFETCH(int, kindId);
    QFETCH(QString, attributes);
    QFETCH(QString, children);
    QFETCH(QString, tail);

    auto record = make(kindId);
    QString const name = elementOf(kindId);
    QVERIFY(parseText(*record, QStringLiteral("<%1 Id=\"9\"%2>%3</%1>").arg(name, attributes, children)));
    QString const title = kindTitle(kindId);
    // The rows set no dates, so the frame shows an open start and stop, and a row lists just what
    // its kind adds. TimeShift has no row because its tool tip lacks these two lines;
    // toolTipFollowsLocale() covers it.
    QCOMPARE(record->toolTip(),
             title + "\nTransformation id: 9\nTransformation settings:\n  - Start: -inf\n  - Stop: +inf"
                 + tail);
}

void TestDeviceTransformationKinds::toolTipFollowsLocale()
{
    auto record = make(int(DeviceTransformationKind::Average));
    // The stop date has month 13. It does not make the parse fail; the date is simply not valid
    // and shows as +inf, the same as one that was not given.
    QVERIFY(parseText(*record, "<DeviceTransformationAverage Id=\"3\" StartDateTime=\"2021-03-01 08:00:00\""
                               " StopDateTime=\"2021-13-01 00:00:00\"/>"));
    QCOMPARE(record->toolTip(), QStringLiteral("Transformation: Average\nTransformation id: 3\n"
                                               "Transformation settings:\n  - Start: 1 Mar 2021 08:00:00\n"
                                               "  - Stop: +inf\n  - Time window: 1 d"));
    // The record is not touched between the two calls, so the German date shows that the text is
    // built with the current locale on each call. cleanup() puts the locale back.
    DeviceTransformation::setToolTipLocale(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(record->toolTip().contains("\n  - Start: 01.03.21 08:00\n"));

    // The time shift has no start and stop lines at all.
    auto shift = make(int(DeviceTransformationKind::TimeShift));
    // A start date is given on purpose, to show that it stays out of the text even when it is set.
    // The seconds line also lacks the dash and indent of the other kinds' lines.
    QVERIFY(parseText(*shift, "<DeviceTransformationTimeShift Id=\"4\" SecondsToShift=\"-60\""
                              " StartDateTime=\"2021-03-01 08:00:00\"/>"));
    QCOMPARE(shift->toolTip(), QStringLiteral("Transformation: TimeShift\nTransformation id: 4\n"
                                              "Transformation settings:\nSeconds to shift: -60"));
}

namespace {
// The fold joins one test per type with &&, so a single type that can be copied or assigned makes
// the whole result false. Both operations are tested, since removing one does not remove the
// other.
template<class... Kinds>
constexpr bool noneCopyable()
{
    return ((!std::is_copy_constructible<Kinds>::value && !std::is_copy_assignable<Kinds>::value) && ...);
}
} // namespace

// The list is kept by hand: a new kind is not covered until its class is added. The extra
// parentheses around the call are needed because the preprocessor would otherwise split the
// template arguments at their commas into several macro arguments.
void TestDeviceTransformationKinds::kindsCannotBeCopied()
{
    // A copy would share a Combine record's owned selections (freed twice)
    // and split the output channels that value caches are read through.
    QVERIFY((noneCopyable<DeviceTransformation, DeviceTransformationSingleChannel,
                          DeviceTransformationAverage, DeviceTransformationMovingAverage,
                          DeviceTransformationDevudure, DeviceTransformationEquation,
                          DeviceTransformationSum, DeviceTransformationCumulate,
                          DeviceTransformationMinimum, DeviceTransformationMaximum,
                          DeviceTransformationIntegrate, DeviceTransformationRemove,
                          DeviceTransformationCombine, DeviceTransformationHrm,
                          DeviceTransformationDiameterCorrection, DeviceTransformationDiameterStatistics,
                          DeviceTransformationFilter, DeviceTransformationTendrix,
                          DeviceTransformationTimeShift, DeviceTransformationDiameterStatisticsPlus,
                          DeviceTransformationPulseCompression, DeviceTransformationPulseDecompression,
                          DeviceTransformationTendrixDigital>()));
}

void TestDeviceTransformationKinds::channelLookupKeepsAddresses()
{
    auto record = make(int(DeviceTransformationKind::Combine));
    QVERIFY(parseText(*record, richText(int(DeviceTransformationKind::Combine))));
    QCOMPARE(record->channelCount(), 2);
    // Plain addresses into the record's channel storage, one taken by position and one by id. The
    // rest of the test checks that they still name the same channels.
    DeviceTransformationChannel *first = record->channel(0);
    DeviceTransformationChannel *second = record->channelWithId(1);
    first->addData({QDateTime::fromSecsSinceEpoch(1600000000, Qt::UTC)}, {4.5});

    // Someone else holds a copy of the channels; neither looking up nor
    // changing ours moves them, and the copy keeps what it took.
    auto const elsewhere = record->channels;
    // A second copy in another container type, so that both ways of holding the channels are alive
    // while the record changes its own.
    QList<DeviceTransformationChannel> const snapshot = record->channels.toList();
    QCOMPARE(record->channel(0), first);
    QCOMPARE(record->channelWithId(1), second);
    QCOMPARE(record->channelId(second), 1);
    // The pointer is used again right after this call, so clearing the data must empty the
    // channels in place and not rebuild them; otherwise it would point at freed storage.
    record->clearData();
    first->addData({QDateTime::fromSecsSinceEpoch(1600000060, Qt::UTC)}, {7.0});
    QCOMPARE(record->channel(0), first);
    // Holds 7.0 alone, so the earlier 4.5 was cleared from the record's own channel, while both
    // copies below still have it.
    QCOMPARE(record->channel(0)->values, QVector<double>{7.0});
    QCOMPARE(elsewhere.at(0).values, QVector<double>{4.5});
    QCOMPARE(snapshot.at(0).values, QVector<double>{4.5});
}

// The guiless main creates a core application without a window system, so the tests can run
// without a display. The moc file has to be included after it because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeviceTransformationKinds)
#include "test_devicetransformationkinds.moc"
