/*
 * Builds a make-believe organisation inside a FakeService and registers handlers for its data
 * requests. Fixed tables describe devices, channels, transformations and models; install() turns
 * them into stored XML records and then adds the handlers. Measured, derived and modelled values
 * are computed from ids and time, so two requests for the same moment agree, and so do logs and
 * graphs. Handlers take the present from a shared clock, and commands sent by a client are kept
 * beside them. Users must be set before the records are made, and the growers' records before the
 * research station's, which copies part of them.
 */
#include "demoorganisation.h"

#include "fakeservice.h"

#include "sunrise.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtMath>

#include <array>
#include <cmath>
#include <memory>

namespace {

using Attributes = QList<QPair<QString, QString>>;

// Attribute values are escaped here, while children go in as they are, so nested records must
// already be finished XML. An element without children still gets a closing tag instead of the
// self-closing form, which lets withAttribute() insert a new attribute right before the first >.
QString element(QString const &name, Attributes const &attributes, QString const &children = {})
{
    QString text = QLatin1Char('<') + name;
    for (auto const &a : attributes)
        text += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + FakeService::escape(a.second) + QLatin1Char('"');
    return text + QLatin1Char('>') + children + QStringLiteral("</") + name + QLatin1Char('>');
}

// Writes the fewest digits that read back as the same double, so 0.1 stays "0.1" and a client
// parsing a reply gets exactly the number valueAt() returned. Tests can therefore compare without
// a tolerance.
QString n(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Ids pick this overload and come out as plain digits. Passed as a double, a million would be
// written 1e+06 by the format above.
QString n(int v)
{
    return QString::number(v);
}

// A channel hangs on a device type, not on a device. Its id is unique across the types, so
// valueAt() and channelUnit() can work from the channel id without knowing the type.
struct ChannelDef
{
    int id;
    int deviceTypeId;
    QString name;
    QString unit;
};

// Device types and their channels: ids are shared by every device of a type.
QList<ChannelDef> const &channelDefs()
{
    // A channel added here needs a case in valueAt() too; without one the default branch there
    // reports 0 for it at all times.
    static QList<ChannelDef> const defs = {
        {1, 1, QStringLiteral("Temperature"), QStringLiteral("°C")},
        {2, 1, QStringLiteral("Relative humidity"), QStringLiteral("%")},
        {3, 1, QStringLiteral("CO2"), QStringLiteral("ppm")},
        {4, 2, QStringLiteral("Sap flow"), QStringLiteral("g/h")},
        {5, 3, QStringLiteral("Stem diameter"), QStringLiteral("mm")},
        {6, 4, QStringLiteral("Radiation"), QStringLiteral("W/m2")},
        {7, 5, QStringLiteral("Battery"), QStringLiteral("V")},
        {8, 6, QStringLiteral("Battery"), QStringLiteral("V")},
        {9, 6, QStringLiteral("Signal strength"), QStringLiteral("dBm")},
        {10, 7, QStringLiteral("Air temperature"), QStringLiteral("°C")},
        {11, 7, QStringLiteral("Wind speed"), QStringLiteral("m/s")},
        {12, 7, QStringLiteral("Rain"), QStringLiteral("mm")},
    };
    return defs;
}

// typeId decides which channels a device reports, through channelsOfType(). setupId counts from 1
// and doubles as the index, less one, into the coordinate arrays below.
struct DeviceDef
{
    int id;
    int typeId;
    QString serial;
    QString name;
    int setupId;
};

QList<DeviceDef> const &deviceDefs()
{
    // The order matters. addRecords() numbers the setup devices from 301 along this list, and the
    // plants and the sensor network there name those numbers outright: SF-2001 stands fifth and so
    // is 305. A device put in the middle would shift the later ones, so a new one of the growers
    // belongs behind 113.
    static QList<DeviceDef> const defs = {
        {101, 1, QStringLiteral("CL-1001"), QStringLiteral("Climate bay 1"), 1},
        {102, 1, QStringLiteral("CL-1002"), QStringLiteral("Climate bay 2"), 1},
        {103, 1, QStringLiteral("CL-1003"), QStringLiteral("Climate orchard row 1"), 2},
        {104, 1, QStringLiteral("CL-1004"), QStringLiteral("Climate orchard row 4"), 2},
        {105, 2, QStringLiteral("SF-2001"), QStringLiteral("Sap flow tomato 1"), 1},
        {106, 2, QStringLiteral("SF-2002"), QStringLiteral("Sap flow apple 1"), 2},
        {107, 3, QStringLiteral("DE-3001"), QStringLiteral("Dendrometer tomato 2"), 1},
        {108, 3, QStringLiteral("DE-3002"), QStringLiteral("Dendrometer apple 2"), 2},
        {109, 4, QStringLiteral("LI-4001"), QStringLiteral("Radiation roof"), 1},
        {110, 7, QStringLiteral("WS-7001"), QStringLiteral("Weather station"), 2},
        {111, 5, QStringLiteral("GW-5001"), QStringLiteral("Gateway greenhouse"), 1},
        {112, 6, QStringLiteral("ND-6001"), QStringLiteral("Node bay 1"), 1},
        {113, 6, QStringLiteral("ND-6002"), QStringLiteral("Node bay 2"), 1},
        // The research station's own.
        {121, 7, QStringLiteral("WS-7101"), QStringLiteral("Plot weather station"), DemoOrganisation::researchSetupId},
        {122, 3, QStringLiteral("DE-3101"), QStringLiteral("Dendrometer vine A"), DemoOrganisation::researchSetupId},
        {123, 3, QStringLiteral("DE-3102"), QStringLiteral("Dendrometer vine B"), DemoOrganisation::researchSetupId},
    };
    return defs;
}

// This id has no entry in deviceDefs(), so deviceDef() returns null for it. addRecords() writes
// the device's records by hand and points its two channels at the temperatures of devices 101 and
// 102.
constexpr int combinedDeviceId = 114;
// Spacing of the measurements. A day is 288 such slots and an hour 12, and those two counts are
// written out in the loops of the statistics below, so they must change together with this value.
constexpr qint64 stepSeconds = 300;

// A small deterministic noise in [-1, 1] from a device, channel and slot.
double noise(int deviceId, int channelId, qint64 slot)
{
    // Slot, device and channel are folded into one 64-bit number, then shifted and multiplied so
    // that neighbouring slots give unrelated results. The arithmetic is unsigned because it
    // overflows on purpose, and unsigned overflow wraps in a defined way. No state is kept, so
    // values can be asked for in any order and come out the same in every run.
    quint64 x = quint64(slot) * 0x9E3779B97F4A7C15ull ^ (quint64(deviceId) << 32) ^ quint64(channelId) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    // The remainder runs from 0 to 20000, which maps 0 to -1, 10000 to 0 and 20000 to 1.
    return double(x % 20001) / 10000.0 - 1.0;
}

QString stamp(QDateTime const &dt)
{
    return FakeService::dateTimeText(dt);
}

// Adding one second less than a step before the division rounds up to the slot grid: 601 gives 900
// / 300 = 3 and so 900, while 600 gives 899 / 300 = 2 and stays 600. The grid is counted from the
// epoch, so it does not depend on where a query starts.
QDateTime firstSlotAtOrAfter(QDateTime const &dt)
{
    qint64 const s = dt.toSecsSinceEpoch();
    qint64 const slot = (s + stepSeconds - 1) / stepSeconds;
    return QDateTime::fromSecsSinceEpoch(slot * stepSeconds);
}

// The span the query asks for, with a day back from now when it names none.
void queryRange(FakeRequest const &r, QDateTime const &now, QDateTime *from, QDateTime *till)
{
    *till = now;
    *from = now.addDays(-1);
    // Exclusive bounds become inclusive ones by moving them a second: after 12:00:00 the span
    // starts at 12:00:01, and before 12:00:00 it ends at 11:59:59. If a query names both forms,
    // "after" wins over "from" and "before" over "till", because they are read later.
    if (r.hasQuery(QStringLiteral("from")))
        *from = FakeService::queryDateTime(r.queryValue(QStringLiteral("from")));
    if (r.hasQuery(QStringLiteral("after")))
        *from = FakeService::queryDateTime(r.queryValue(QStringLiteral("after"))).addSecs(1);
    if (r.hasQuery(QStringLiteral("till")))
        *till = FakeService::queryDateTime(r.queryValue(QStringLiteral("till")));
    if (r.hasQuery(QStringLiteral("before")))
        *till = FakeService::queryDateTime(r.queryValue(QStringLiteral("before"))).addSecs(-1);
    if (r.hasQuery(QStringLiteral("after")) && !r.hasQuery(QStringLiteral("till")) && !r.hasQuery(QStringLiteral("before")))
        *till = now;
    // A bound that can't be read falls back to its default instead of failing the request, and the
    // end is held at now because nothing has been measured beyond it. A start later than the end
    // is left as it is; the loops over the span then simply run zero times.
    if (!from->isValid())
        *from = now.addDays(-1);
    if (!till->isValid() || *till > now)
        *till = now;
}

// Every k-th stamp so a chunk holds about twice the plot's width.
int thinning(FakeRequest const &r, qint64 count)
{
    // Without a readable, positive limit every stamp is kept. Otherwise the step is rounded up, so
    // the kept stamps don't exceed twice the limit: 1000 stamps with limit 100 give (1000 + 199) /
    // 200 = 5, which leaves 200. The result is at least 1, and the callers' loops depend on that
    // to move forward.
    bool ok = false;
    int const limit = r.queryValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit <= 0 || count <= 2 * limit)
        return 1;
    return int((count + 2 * limit - 1) / (2 * limit));
}

QByteArray valuesBody(FakeRequest const &r, QByteArray const &xml)
{
    // Compression covers just the values section; the prologue around it stays plain text. The
    // closing tag is written here by hand, so a handler passes its section alone and must not
    // close the reply itself.
    bool const compressed = r.queryValue(QStringLiteral("compression")) == QLatin1String("1");
    return FakeService::prologue() + (compressed ? FakeService::compressedSection(xml) : xml) + "</QuorvaneReply>";
}

// The ids come in the order of channelDefs(), which is also the order of the values inside a
// measurement. A type that has no channels gives an empty list, not an error.
QList<int> channelsOfType(int typeId)
{
    QList<int> ids;
    for (ChannelDef const &c : channelDefs()) {
        if (c.deviceTypeId == typeId)
            ids << c.id;
    }
    return ids;
}

// The pointer leads into a static list that is never changed, so it stays valid for the whole run.
// It is null for an id outside the table, such as the combined device's.
DeviceDef const *deviceDef(int id)
{
    for (DeviceDef const &d : deviceDefs()) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

// Indexed by setup id less one. addDevice(), addSetup() and addPlant() index without a check, so a
// further setup needs an entry in both arrays, and the upper bound in sunDay() has to grow with
// them.
double const setupLatitude[] = {52.0116, 51.9700, 49.9856};
double const setupLongitude[] = {4.3571, 5.6667, 7.9544};

// An unknown device falls back to setup 1, so valueAt() still finds a sun to work with for it.
int setupOf(int deviceId)
{
    DeviceDef const *d = deviceDef(deviceId);
    return d ? d->setupId : 1;
}

// The sun of one UTC day at a setup: rise and set as seconds since the
// epoch, the clear-sky peak from the sun's height at noon, and how clear
// the day is.
struct SunDay
{
    qint64 rise = 0;
    qint64 set = 0;
    double peak = 0;
    double clearness = 1;
};

SunDay const &sunDay(int setupId, qint64 utcDay)
{
    static QHash<qint64, SunDay> cache;
    int const si = qBound(1, setupId, 3) - 1;
    qint64 const key = utcDay * 2 + si;
    auto const found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    Sunrise const sun(setupLatitude[si], setupLongitude[si], QStringLiteral("UTC"));
    QDate const date = QDate(1970, 1, 1).addDays(utcDay);
    SunDay day;
    QTime const rise = sun.sunrise(date);
    QTime const set = sun.sunset(date);
    qint64 const midnight = utcDay * 86400;
    // Without a sunrise or sunset both times become noon UTC. Rise and set are then equal, and
    // radiationAt() returns 0 for the whole day before it would divide by the length of the day.
    day.rise = rise.isValid() ? midnight + rise.msecsSinceStartOfDay() / 1000 : midnight + 43200;
    day.set = set.isValid() ? midnight + set.msecsSinceStartOfDay() / 1000 : midnight + 43200;
    // The declination is the sun's height over the equator: about zero on day 81, near the spring
    // equinox, and 23.44 degrees at midsummer. Noon height is 90 less the latitude plus this. At
    // setup 1 that gives 38 degrees and a peak of about 615 on day 81, and 61.4 degrees and about
    // 878 on day 172.
    double const declination = 23.44 * qSin(2 * M_PI * (date.dayOfYear() - 81) / 365.0);
    double const height = (90 - setupLatitude[si] + declination) * M_PI / 180;
    day.peak = 1000 * qSin(height);
    // Some days are overcast, most are partly cloudy.
    day.clearness = 0.3 + 0.7 * (0.5 + 0.5 * noise(si + 1, 99, utcDay));
    return *cache.insert(key, day);
}

// A derived channel of one device with one input channel and one output, numbered 0. The kind
// picks the branch in transformationValue(), while the element name and the extra attributes go
// into the stored record, so these have to fit one another.
struct TransformationDef
{
    int id;
    int deviceId;
    int kind;
    QString element;
    QString name;
    int inputChannelId;
    QString outputName;
    QString outputUnit;
    QString extra;  // the kind's own attributes, ready written
};

QList<TransformationDef> const &transformationDefs()
{
    // The kind numbers are the positions in the name table of the DeviceTransformations POST
    // handler in install(): Average is 0, Equation 3 and Maximum 7. A kind used here for the first
    // time also needs an entry in the type list of addRecords() and, unless the hour mean suits
    // it, a case in transformationValue().
    static QList<TransformationDef> const defs = {
        {401, 101, 0, QStringLiteral("DeviceTransformationAverage"), QStringLiteral("Daily mean temperature"), 1,
         QStringLiteral("Mean temperature"), QStringLiteral("°C"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"d\"")},
        {402, 105, 1, QStringLiteral("DeviceTransformationMovingAverage"), QStringLiteral("Smoothed sap flow"), 4,
         QStringLiteral("Sap flow, 1 h mean"), QStringLiteral("g/h"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"h\"")},
        {403, 102, 3, QStringLiteral("DeviceTransformationEquation"), QStringLiteral("Temperature in Fahrenheit"), 1,
         QStringLiteral("Temperature (F)"), QStringLiteral("F"), QStringLiteral(" Equation=\"x * 1.8 + 32\"")},
        {404, 110, 5, QStringLiteral("DeviceTransformationCumulate"), QStringLiteral("Rain since start"), 12,
         QStringLiteral("Cumulative rain"), QStringLiteral("mm"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"d\"")},
        {405, 107, 7, QStringLiteral("DeviceTransformationMaximum"), QStringLiteral("Daily maximum diameter"), 5,
         QStringLiteral("Maximum diameter"), QStringLiteral("mm"), QStringLiteral(" TimeWindowSize=\"1\" TimeWindowUnit=\"d\"")},
    };
    return defs;
}

// Null for an id outside the table, which includes transformations a client has added. Those live
// in the service's store, and the DeviceTransformation handler looks for them there.
TransformationDef const *transformationDef(int id)
{
    for (TransformationDef const &t : transformationDefs()) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

// The setups' days run from midnight of standard time in Europe/Amsterdam.
constexpr qint64 dayOffset = 3600;

// The hour is added before dividing, so the day changes at 23:00 UTC the whole year round, also
// while summer time is in force. For example, 82800 seconds, 23:00 on the first day, gives 86400 /
// 86400 = 1, the second day.
qint64 localDay(qint64 secs)
{
    return (secs + dayOffset) / 86400;
}

// A whole day's statistic of one channel, made once per day.
double dailyStatistic(int deviceId, int channelId, qint64 day, bool maximum)
{
    static QHash<quint64, double> cache;
    // Each part has its own bits: the flag bit 0, the channel from bit 1, the device from bit 8
    // and the day from bit 24. This holds while channel ids stay below 128 and device ids below
    // 65536; larger ones would let two statistics share an entry.
    quint64 const key = (quint64(day) << 24) ^ (quint64(deviceId) << 8) ^ (quint64(channelId) << 1) ^ (maximum ? 1 : 0);
    auto const found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    qint64 const first = day * 86400 - dayOffset;
    double sum = 0;
    double highest = -1e300;
    // The loop runs over the full 288 slots, including those in gaps and, for the current day,
    // those still to come. Values are functions of time, so future ones can be computed as well.
    // That is why the result is final at the first call and may be kept for good.
    for (int k = 0; k < 288; ++k) {
        double const v = DemoOrganisation::valueAt(deviceId, channelId, first + k * stepSeconds);
        sum += v;
        highest = qMax(highest, v);
    }
    double const result = maximum ? highest : sum / 288.0;
    cache.insert(key, result);
    return result;
}

// The sum of one channel from the day's midnight up to and with a slot.
double sumSinceMidnight(int deviceId, int channelId, qint64 secs)
{
    static QHash<quint64, QVector<double>> cache;
    qint64 const day = localDay(secs);
    quint64 const key = (quint64(day) << 24) ^ (quint64(deviceId) << 8) ^ quint64(channelId);
    auto found = cache.find(key);
    if (found == cache.end()) {
        // sums[k] holds the total of slots 0 up to and including k. One pass over the day thus
        // answers all later questions about it with a lookup, where adding up afresh per stamp
        // would make a long reply quadratic in the slots of a day.
        QVector<double> sums(288);
        double total = 0;
        qint64 const first = day * 86400 - dayOffset;
        for (int k = 0; k < 288; ++k)
            sums[k] = total += DemoOrganisation::valueAt(deviceId, channelId, first + k * stepSeconds);
        found = cache.insert(key, sums);
    }
    // The slot within the day: 40 minutes past midnight is 2400 / 300 = 8. A moment between two
    // slots uses the earlier one, and the bound below keeps the index inside the 288 sums.
    int const k = int((secs - (day * 86400 - dayOffset)) / stepSeconds);
    return found->value(qBound(0, k, 287));
}

// Computes one output value from the input channel's function of time. Nothing is read from stored
// records, so editing a transformation's record in the service does not change the numbers given
// here.
double transformationValue(TransformationDef const &t, qint64 secs)
{
    switch (t.kind) {
    case 0:
        // The average of the whole day: flat from midnight to midnight.
        return dailyStatistic(t.deviceId, t.inputChannelId, localDay(secs), false);
    // The equation is written out in code. The text "x * 1.8 + 32" in the table goes into the
    // record alone, so the two must be changed together.
    case 3:
        return DemoOrganisation::valueAt(t.deviceId, t.inputChannelId, secs) * 1.8 + 32;
    // The sum starts again at the midnight of localDay(), in line with the one-day window in the
    // table's attributes for this kind.
    case 5:
        return sumSinceMidnight(t.deviceId, t.inputChannelId, secs);
    case 7:
        return dailyStatistic(t.deviceId, t.inputChannelId, localDay(secs), true);
    // Kind 1 comes here, and so would a kind without a case of its own.
    default: {
        // The mean of the hour up to the stamp.
        double sum = 0;
        // Twelve slots, from secs back to secs - 3300, make up the hour; the stamp itself counts
        // and the one exactly an hour earlier does not.
        for (int k = 0; k < 12; ++k)
            sum += DemoOrganisation::valueAt(t.deviceId, t.inputChannelId, secs - k * stepSeconds);
        return sum / 12.0;
    }
    }
}

// The plant models: a small catalogue and one running model per setup. The
// simulated series are functions of the time stamp, like the measurements.
struct SetupModelDef
{
    int id;
    int setupId;
    int modelId;
    QString name;
    QString description;
    // Written unchanged into StartDateTime and parsed by modelStartSecs(), so it must keep the
    // form yyyy-MM-dd hh:mm:ss. Simulated values begin here, and the age of the run is counted
    // from it.
    QString start;
    QList<QPair<int, double>> parameters;        // catalogue id, value
    QList<QPair<int, double>> derivedVariables;  // catalogue id, initial value
};

QList<SetupModelDef> const &setupModelDefs()
{
    // The ids in the two pair lists are catalogue ids that addModels() writes into the Models
    // records. modelValue() looks the parameters up here but compares the variables 31 and 32
    // outright, so a renumbering touches all three places.
    static QList<SetupModelDef> const defs = {
        {DemoOrganisation::greenhouseSetupModelId, 1, 1, QStringLiteral("Tomato water balance"),
         QStringLiteral("Stem water of tomato 2 from its sap flow."), QStringLiteral("2025-01-02 00:00:00"),
         {{11, 0.85}, {12, 1.4}}, {{31, 11.8}}},
        {DemoOrganisation::orchardSetupModelId, 2, 2, QStringLiteral("Apple photosynthesis"),
         QStringLiteral("Light use of the apple rows."), QStringLiteral("2025-03-01 00:00:00"), {{13, 0.045}}, {{32, 0}}},
    };
    return defs;
}

// Null for a setup model outside this table, also when a client has stored one in the service; the
// simulation and calibration handlers answer 404 in that case.
SetupModelDef const *setupModelDef(int id)
{
    for (SetupModelDef const &m : setupModelDefs()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// The calibration's optimizer variables (record id, catalogue parameter)
// and its objective, per setup model.
struct OptimizerDef
{
    int id;
    int setupModelId;
    int parameterId;
    double minimum;
    double maximum;
};

QList<OptimizerDef> const &optimizerDefs()
{
    // The minimum may not exceed the maximum, since calibrationValueAt() clamps between them with
    // qBound(). Parameter ids refer to the parameters of the named setup model.
    static QList<OptimizerDef> const defs = {
        {51, DemoOrganisation::greenhouseSetupModelId, 11, 0.4, 1.6},
        {52, DemoOrganisation::greenhouseSetupModelId, 12, 0.5, 3},
        {53, DemoOrganisation::orchardSetupModelId, 13, 0.01, 0.1},
    };
    return defs;
}

// The value a daily calibration found for a variable: near the simulation's
// value, drifting with the weather of the weeks before.
double calibrationValueAt(SetupModelDef const &m, int optimizerId, QDateTime const &dt)
{
    // Both the record id and the setup model must match, so asking one model for another's
    // variable falls through to NaN. The ModelCalibration handler tests for that NaN to decide on
    // a 404.
    for (OptimizerDef const &o : optimizerDefs()) {
        if (o.id != optimizerId || o.setupModelId != m.id)
            continue;
        // The middle of the range is a fallback for a variable whose parameter the simulation does
        // not set. addModels() uses the same rule for InitialValue, so the series moves around the
        // value shown as the start.
        double base = (o.minimum + o.maximum) / 2;
        for (auto const &p : m.parameters)
            if (p.first == o.parameterId)
                base = p.second;
        double const days = double(dt.toSecsSinceEpoch()) / 86400.0;
        // The sine adds up to 8 percent over a period of about 69 days and the noise up to 2, so
        // parameter 11 with its 0.85 stays between 0.765 and 0.935. The noise slot is a whole
        // hour, and therefore two requests within one hour differ by the sine alone.
        return qBound(o.minimum, base * (1 + 0.08 * qSin(days / 11.0) + 0.02 * noise(m.id, o.id, qint64(days * 24))), o.maximum);
    }
    return qQNaN();
}

double objectiveValueAt(SetupModelDef const &m, QDateTime const &dt)
{
    double const days = double(dt.toSecsSinceEpoch()) / 86400.0;
    // The parts keep the result between 0.02 and 0.04: the sine gives at most 0.012 and the
    // shifted noise at most 0.008. It is never zero or negative.
    return 0.02 + 0.012 * qAbs(qSin(days * 3.0)) + 0.004 * (1 + noise(m.id, 0, qint64(days * 24)));
}

void addModels(FakeOrganisation &o)
{
    // Builds one catalogue entry as a line of its own. Kinds of variable without a default pass a
    // null name for the extra attribute, and then the value is ignored and no such attribute is
    // written.
    auto variable = [](char const *kind, int id, int modelId, QString const &name, char const *extra, double value,
                       QString const &unit) {
        Attributes attributes = {{QStringLiteral("Id"), n(id)}, {QStringLiteral("ModelId"), n(modelId)}, {QStringLiteral("Name"), name}};
        if (extra)
            attributes.append({QLatin1String(extra), n(value)});
        attributes.append({QStringLiteral("Unit"), unit});
        return QStringLiteral("    ") + element(QLatin1String(kind), attributes) + QLatin1Char('\n');
    };
    // Puts ready-made lines into a list element, indented to sit directly inside the model. The
    // text is not escaped, as it already is XML.
    auto wrapped = [](char const *wrapper, QString const &records) {
        return QStringLiteral("  <") + QLatin1String(wrapper) + QStringLiteral(">\n") + records + QStringLiteral("  </")
            + QLatin1String(wrapper) + QStringLiteral(">\n");
    };
    // The ids given here are used as plain numbers elsewhere: 11, 12 and 31 in setupModelDefs(),
    // 11 and 12 in optimizerDefs(), 41 in the data input below, and 21 and 31 in modelValue(). The
    // second model does the same with 13, 32, 42 and 22.
    o.add(QStringLiteral("Models"),
          element(QStringLiteral("Model"),
                  {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("Stem water balance")},
                   {QStringLiteral("Version"), QStringLiteral("2")},
                   {QStringLiteral("Description"), QStringLiteral("Stem diameter from sap flow and transpiration.")}},
                  QStringLiteral("\n")
                      + wrapped("ModelIndependentVariables",
                                variable("ModelIndependentVariable", 1, 1, QStringLiteral("Time"), nullptr, 0, QStringLiteral("h")))
                      + wrapped("ModelParameters",
                                variable("ModelParameter", 11, 1, QStringLiteral("Hydraulic capacitance"), "DefaultValue", 0.8,
                                         QStringLiteral("g/mm"))
                                    + variable("ModelParameter", 12, 1, QStringLiteral("Root conductance"), "DefaultValue", 1.5,
                                               QStringLiteral("g/h")))
                      + wrapped("ModelDataVariables",
                                variable("ModelDataVariable", 41, 1, QStringLiteral("Sap flow"), nullptr, 0, QStringLiteral("g/h")))
                      + wrapped("ModelAlgebraicVariables",
                                variable("ModelAlgebraicVariable", 21, 1, QStringLiteral("Transpiration"), nullptr, 0,
                                         QStringLiteral("g/h")))
                      + wrapped("ModelDerivedVariables",
                                variable("ModelDerivedVariable", 31, 1, QStringLiteral("Stem diameter"), "DefaultInitialValue", 12,
                                         QStringLiteral("mm")))));
    o.add(QStringLiteral("Models"),
          element(QStringLiteral("Model"),
                  {{QStringLiteral("Id"), QStringLiteral("2")}, {QStringLiteral("Name"), QStringLiteral("Leaf photosynthesis")},
                   {QStringLiteral("Version"), QStringLiteral("1")},
                   {QStringLiteral("Description"), QStringLiteral("Assimilation and biomass from radiation.")}},
                  QStringLiteral("\n")
                      + wrapped("ModelIndependentVariables",
                                variable("ModelIndependentVariable", 2, 2, QStringLiteral("Time"), nullptr, 0, QStringLiteral("h")))
                      + wrapped("ModelParameters",
                                variable("ModelParameter", 13, 2, QStringLiteral("Light use efficiency"), "DefaultValue", 0.05,
                                         QStringLiteral("g/MJ")))
                      + wrapped("ModelDataVariables",
                                variable("ModelDataVariable", 42, 2, QStringLiteral("Radiation"), nullptr, 0, QStringLiteral("W/m2")))
                      + wrapped("ModelAlgebraicVariables",
                                variable("ModelAlgebraicVariable", 22, 2, QStringLiteral("Gross assimilation"), nullptr, 0,
                                         QStringLiteral("g/h")))
                      + wrapped("ModelDerivedVariables",
                                variable("ModelDerivedVariable", 32, 2, QStringLiteral("Biomass"), "DefaultInitialValue", 0,
                                         QStringLiteral("g")))));

    // Each setup model is built from the inside out, because element() wants its children as
    // finished text: first the lists, then simulation and calibration, last the record around
    // them. The data input is chosen by whether the model is number 1, so a third model would get
    // the radiation input of model 2 unless that choice is extended.
    for (SetupModelDef const &m : setupModelDefs()) {
        QString parameters;
        for (auto const &p : m.parameters)
            parameters += QStringLiteral("      ")
                + element(QStringLiteral("SetupModelSimulationParameter"),
                          {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("ParameterId"), n(p.first)},
                           {QStringLiteral("Value"), n(p.second)}})
                + QLatin1Char('\n');
        QString derived;
        for (auto const &d : m.derivedVariables)
            derived += QStringLiteral("      ")
                + element(QStringLiteral("SetupModelSimulationDerivedVariable"),
                          {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("DerivedVariableId"), n(d.first)},
                           {QStringLiteral("InitialValue"), n(d.second)}})
                + QLatin1Char('\n');
        // The data input: the sap flow of tomato 2, the roof radiation.
        QString const data = QStringLiteral("      ")
            + element(QStringLiteral("SetupModelSimulationDataVariable"),
                      {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("DataVariableId"), n(m.modelId == 1 ? 41 : 42)},
                       {QStringLiteral("DeviceId"), n(m.modelId == 1 ? 105 : 109)}, {QStringLiteral("Type"), QStringLiteral("0")},
                       {QStringLiteral("DeviceChannelId"), n(m.modelId == 1 ? 4 : 6)},
                       {QStringLiteral("DeviceTransformationId"), QStringLiteral("-1")},
                       {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("-1")}})
            + QLatin1Char('\n');
        auto inner = [](char const *wrapper, QString const &records) {
            return QStringLiteral("    <") + QLatin1String(wrapper) + QStringLiteral(">\n") + records + QStringLiteral("    </")
                + QLatin1String(wrapper) + QStringLiteral(">\n");
        };
        QString const simulation = QStringLiteral("  ")
            + element(QStringLiteral("SetupModelSimulation"),
                      {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("OutputInterval"), QStringLiteral("0.25")},
                       {QStringLiteral("Solver"), QStringLiteral("4")}, {QStringLiteral("AlgebraicStepSize"), QStringLiteral("0.1")},
                       {QStringLiteral("EulerStepSize"), QStringLiteral("0.1")},
                       {QStringLiteral("FourthOrderFixedStepSize"), QStringLiteral("0.1")},
                       {QStringLiteral("FourthOrderVariableAccuracy"), QStringLiteral("1e-06")},
                       {QStringLiteral("FourthOrderVariableMaxStepSize"), QStringLiteral("0.01")},
                       {QStringLiteral("CvodeRelativeAccuracy"), QStringLiteral("1e-06")},
                       {QStringLiteral("CvodeAbsoluteAccuracy"), QStringLiteral("1e-12")},
                       {QStringLiteral("CvodeStiffProblem"), QStringLiteral("0")}, {QStringLiteral("CvodeFixStepSize"), QStringLiteral("0")},
                       {QStringLiteral("CvodeStepSize"), QStringLiteral("0.1")}},
                      QStringLiteral("\n") + inner("SetupModelSimulationParameters", parameters)
                          + inner("SetupModelSimulationDerivedVariables", derived)
                          + inner("SetupModelSimulationDataVariables", data) + QStringLiteral("  "))
            + QLatin1Char('\n');
        QString optimizers;
        for (OptimizerDef const &od : optimizerDefs()) {
            if (od.setupModelId != m.id)
                continue;
            // The same start value as in calibrationValueAt(): the simulation's parameter if there
            // is one, else the middle of the range. Parameter 11 therefore starts at 0.85 and not
            // at (0.4 + 1.6) / 2 = 1.
            double initial = (od.minimum + od.maximum) / 2;
            for (auto const &p : m.parameters)
                if (p.first == od.parameterId)
                    initial = p.second;
            optimizers += QStringLiteral("      ")
                + element(QStringLiteral("SetupModelCalibrationOptimizerVariable"),
                          {{QStringLiteral("Id"), n(od.id)}, {QStringLiteral("SetupModelId"), n(m.id)},
                           {QStringLiteral("VariableType"), QStringLiteral("0")}, {QStringLiteral("VariableId"), n(od.parameterId)},
                           {QStringLiteral("Minimum"), n(od.minimum)}, {QStringLiteral("Maximum"), n(od.maximum)},
                           {QStringLiteral("InitialValue"), n(initial)}})
                + QLatin1Char('\n');
        }
        // The simulated stem diameter against the dendrometer, the biomass
        // against the roof radiation's integral.
        QString const objectives = QStringLiteral("      ")
            + element(QStringLiteral("SetupModelCalibrationObjectiveVariable"),
                      {{QStringLiteral("Id"), n(m.id == DemoOrganisation::greenhouseSetupModelId ? 61 : 62)},
                       {QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("VariableType"), QStringLiteral("1")},
                       {QStringLiteral("VariableId"), n(m.derivedVariables.value(0).first)},
                       {QStringLiteral("StdDev"), QStringLiteral("0.05")},
                       {QStringLiteral("DeviceId"), n(m.modelId == 1 ? 107 : 108)}, {QStringLiteral("Type"), QStringLiteral("0")},
                       {QStringLiteral("DeviceChannelId"), QStringLiteral("5")},
                       {QStringLiteral("DeviceTransformationId"), QStringLiteral("-1")},
                       {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("-1")}})
            + QLatin1Char('\n');
        QString const calibration = QStringLiteral("  ")
            + element(QStringLiteral("SetupModelCalibration"),
                      {{QStringLiteral("SetupModelId"), n(m.id)}, {QStringLiteral("StartHour"), QStringLiteral("0")},
                       {QStringLiteral("Period"), QStringLiteral("1")}, {QStringLiteral("WindowSize"), QStringLiteral("2")}},
                      QStringLiteral("\n") + inner("SetupModelCalibrationOptimizerVariables", optimizers)
                          + inner("SetupModelCalibrationObjectiveVariables", objectives) + QStringLiteral("  "))
            + QLatin1Char('\n');
        // The list at the end ties the record to its setup. Records that belong to the whole
        // organisation are added without it.
        o.add(QStringLiteral("SetupModels"),
              element(QStringLiteral("SetupModel"),
                      {{QStringLiteral("Id"), n(m.id)}, {QStringLiteral("SetupId"), n(m.setupId)}, {QStringLiteral("ModelId"), n(m.modelId)},
                       {QStringLiteral("Name"), m.name}, {QStringLiteral("Description"), m.description},
                       {QStringLiteral("StartDateTime"), m.start}, {QStringLiteral("StopDateTime"), QString()},
                       {QStringLiteral("CalculateSimulation"), QStringLiteral("1")},
                       {QStringLiteral("CalculateCalibration"), QStringLiteral("1")}},
                      QStringLiteral("\n") + simulation + calibration),
              {m.setupId});
    }
}

// Rounds down to a whole number of intervals since the epoch: at second 2000 an interval of 900
// gives 1800. The interval must not be zero, because it is the divisor; the Integrations handler
// checks this before calling.
QDateTime lastTriggered(int interval, QDateTime const &now)
{
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / interval * interval);
}

struct ParticleDef
{
    int id;
    QString identifier;
    QString description;
    QString configuration;
    // Also told to the user in two other places, the interval in the configuration text and the
    // "next call in" lines of logLine(), so the three have to agree.
    int contactSeconds;  // how often it calls in
};

QList<ParticleDef> const &particleDefs()
{
    static QList<ParticleDef> const defs = {
        {1, QStringLiteral("e00fce68a1b2c3d4e5f60718"), QStringLiteral("Irrigation valves, greenhouse bay 1"),
         QStringLiteral("valves=4\ninterval=60\nopen_above_kpa=35"), 60},
        {2, QStringLiteral("e00fce68f1e2d3c4b5a69788"), QStringLiteral("Soil moisture probe, orchard row 4"),
         QStringLiteral("depths=10,30,60\ninterval=300"), 300},
    };
    return defs;
}

QDateTime particleLastContact(int id, QDateTime const &now)
{
    int interval = 300;
    for (ParticleDef const &p : particleDefs())
        if (p.id == id)
            interval = p.contactSeconds;
    // The offset keeps the devices from calling in during the same second. Device 2 with 300
    // seconds has offset 14, so at second 1000 its last call was 986 / 300 * 300 + 14 = 914.
    // Taking the offset off before dividing keeps the result from lying after now. An id outside
    // the table, such as a newly added device, uses 300 seconds.
    qint64 const offset = 7 * id;
    return QDateTime::fromSecsSinceEpoch((now.toSecsSinceEpoch() - offset) / interval * interval + offset);
}

struct MappingDef
{
    int id;
    QString identifier;
    QString description;
    // The order is part of the data: mappingLastData() writes the values in it, and the element
    // table in addRecords() numbers the entries by it.
    QList<QPair<int, int>> targets;  // device, channel
};

QList<MappingDef> const &mappingDefs()
{
    static QList<MappingDef> const defs = {
        {1, QStringLiteral("CLIMATE-NORTH"), QStringLiteral("Climate computer of Greenhouse North, every five minutes"),
         {{101, 1}, {101, 2}, {101, 3}, {102, 1}, {102, 2}, {102, 3}}},
        {2, QStringLiteral("WEATHER-ORCHARD"), QStringLiteral("Weather station of the orchard over the mobile network"),
         {{110, 10}, {110, 11}, {110, 12}}},
    };
    return defs;
}

QDateTime mappingLastContact(int id, QDateTime const &now)
{
    // Deliveries come once per measurement step, shifted by 20 seconds per mapping. For mapping 1
    // at second 1000 that is 980 / 300 * 300 + 20 = 920, shortly after the slot at 900 whose
    // values it carries.
    qint64 const offset = 20 * id;
    return QDateTime::fromSecsSinceEpoch((now.toSecsSinceEpoch() - offset) / stepSeconds * stepSeconds + offset);
}

// The last delivery as it came in: the stamp, then one value per element.
QString mappingLastData(MappingDef const &m, QDateTime const &contact)
{
    // Mapping 1 has six targets, so its text has seven fields separated by semicolons. Like the
    // real delivery it stands for, it holds no channel ids; the position alone tells them apart.
    QStringList values{FakeService::dateTimeText(contact)};
    // Going back to the slot before the contact makes the numbers those a device reply shows for
    // that stamp, rounded to two decimals. Taken at the contact itself, twenty seconds later, they
    // could differ.
    QDateTime const slot = QDateTime::fromSecsSinceEpoch(contact.toSecsSinceEpoch() / stepSeconds * stepSeconds);
    for (auto const &target : m.targets)
        values << QString::number(DemoOrganisation::valueAt(target.first, target.second, slot), 'f', 2);
    return values.join(QLatin1Char(';'));
}

// An attribute of a stored record's start tag set to a new value.
void addDevice(FakeOrganisation &o, DeviceDef const &d, int setupDeviceId)
{
    // A device is stored twice: as the device itself and as its place in a setup, whose id the
    // caller hands out. Plants, nodes and sensors refer to that second id and not to the device's
    // own. The setup must have coordinates in the arrays above.
    int const si = d.setupId - 1;
    o.add(QStringLiteral("Devices"),
          element(QStringLiteral("Device"),
                  {{QStringLiteral("Id"), n(d.id)}, {QStringLiteral("Type"), QStringLiteral("0")},
                   {QStringLiteral("SerialNumber"), d.serial}, {QStringLiteral("Description"), d.name},
                   {QStringLiteral("DeviceTypeId"), n(d.typeId)}, {QStringLiteral("CombinedDeviceCategoryId"), QStringLiteral("-1")},
                   {QStringLiteral("LocationLatitude"), n(setupLatitude[si])}, {QStringLiteral("LocationLongitude"), n(setupLongitude[si])},
                   {QStringLiteral("LocationAltitude"), QStringLiteral("2")}}),
          {d.setupId});
    o.add(QStringLiteral("SetupDevices"),
          element(QStringLiteral("SetupDevice"), {{QStringLiteral("Id"), n(setupDeviceId)}, {QStringLiteral("SetupId"), n(d.setupId)},
                                                  {QStringLiteral("DeviceId"), n(d.id)}, {QStringLiteral("Name"), d.name}},
                  QStringLiteral("\n")),
          {d.setupId});
}

struct SetupDef { int id; QString name; QString start; QString zone; QString description; };

// Carries no setup list in add(), unlike the records inside a setup. The empty StopDateTime is
// written out and marks no end.
void addSetup(FakeOrganisation &o, SetupDef const &st)
{
    o.add(QStringLiteral("Setups"),
          element(QStringLiteral("Setup"),
                  {{QStringLiteral("Id"), n(st.id)}, {QStringLiteral("Name"), st.name},
                   {QStringLiteral("StartDateTime"), st.start}, {QStringLiteral("StopDateTime"), QString()},
                   {QStringLiteral("LocationLatitude"), n(setupLatitude[st.id - 1])}, {QStringLiteral("LocationLongitude"), n(setupLongitude[st.id - 1])},
                   {QStringLiteral("LocationAltitude"), QStringLiteral("2")}, {QStringLiteral("LocationTimeZone"), st.zone},
                   {QStringLiteral("Description"), st.description}}));
}

// onSetupDevice takes the id of a SetupDevice record, 305 for instance, and not the device id 105.
struct PlantDef { int id; int type; int setup; QString name; int onSetupDevice; };

void addPlant(FakeOrganisation &o, PlantDef const &p)
{
    int const si = p.setup - 1;
    o.add(QStringLiteral("Plants"),
          element(QStringLiteral("Plant"), {{QStringLiteral("Id"), n(p.id)}, {QStringLiteral("PlantTypeId"), n(p.type)},
                                            {QStringLiteral("LocationLatitude"), n(setupLatitude[si])},
                                            {QStringLiteral("LocationLongitude"), n(setupLongitude[si])},
                                            {QStringLiteral("LocationAltitude"), QStringLiteral("2")},
                                            {QStringLiteral("Height"), p.type == 1 ? QStringLiteral("2.5") : QStringLiteral("3.2")},
                                            {QStringLiteral("Length"), QStringLiteral("0.4")}}),
          {p.setup});
    // The ids of the two linking records follow from the plant's: plant 201 gives setup plant 251
    // and link 901. New plants need ids far enough apart for these derived ones to stay distinct
    // within their resource.
    int const setupPlantId = p.id + 50;
    o.add(QStringLiteral("SetupPlants"),
          element(QStringLiteral("SetupPlant"), {{QStringLiteral("Id"), n(setupPlantId)}, {QStringLiteral("SetupId"), n(p.setup)},
                                                 {QStringLiteral("PlantId"), n(p.id)}, {QStringLiteral("Name"), p.name}}),
          {p.setup});
    o.add(QStringLiteral("SetupPlantDevices"),
          element(QStringLiteral("SetupPlantDevice"), {{QStringLiteral("Id"), n(p.id + 700)},
                                                       {QStringLiteral("SetupPlantId"), n(setupPlantId)},
                                                       {QStringLiteral("SetupDeviceId"), n(p.onSetupDevice)}}),
          {p.setup});
}

// A dashboard and its graph tiles, each curve of a tile in the next colour
// of its default list, as the client stores them.
struct TileDef { int id; QString title; QList<QPair<int, int>> curves; };
// The user id names the owner in the organisation the dashboard is added to. The demo user is 1
// among the growers but 2 at the research station.
struct DashboardDef { int id; int setup; int type; int userId; QString name; QList<TileDef> tiles; };

void addDashboard(FakeOrganisation &o, DashboardDef const &d)
{
    QStringList const curveColors = {QStringLiteral("#0000ff"), QStringLiteral("#00aa00"), QStringLiteral("#ff9900")};
    QString rows;
    for (TileDef const &t : d.tiles) {
        QString curves;
        // Counts from 0 within each tile and serves three purposes: the curve's id, its y axis
        // index and its place in the colour list. The colours repeat after the third curve.
        int curveId = 0;
        // An unknown channel gives empty titles and units, but deviceDef() is used without a
        // check, so a curve has to name a device from deviceDefs().
        for (auto const &c : t.curves) {
            ChannelDef const *def = nullptr;
            for (ChannelDef const &cd : channelDefs()) {
                if (cd.id == c.second)
                    def = &cd;
            }
            curves += QStringLiteral("  ")
                + element(QStringLiteral("DashboardItemGraphCurveDeviceChannel"),
                          {{QStringLiteral("GraphId"), n(t.id)}, {QStringLiteral("Id"), n(curveId)},
                           {QStringLiteral("Title"), deviceDef(c.first)->name + QStringLiteral(" ") + (def ? def->name : QString())},
                           {QStringLiteral("Unit"), def ? def->unit : QString()},
                           {QStringLiteral("DisplayUnit"), def ? def->unit : QString()}, {QStringLiteral("Visible"), QStringLiteral("1")},
                           {QStringLiteral("YAxisIndex"), n(curveId)}, {QStringLiteral("LineWidth"), QStringLiteral("1")},
                           {QStringLiteral("LineColor"), curveColors.at(curveId % curveColors.size())},
                           {QStringLiteral("DeviceId"), n(c.first)}, {QStringLiteral("DeviceChannelId"), n(c.second)}})
                + QLatin1Char('\n');
            ++curveId;
        }
        o.add(QStringLiteral("DashboardItems"),
              element(QStringLiteral("DashboardItemGraph"),
                      {{QStringLiteral("Id"), n(t.id)}, {QStringLiteral("DashboardId"), n(d.id)}, {QStringLiteral("Title"), t.title},
                       {QStringLiteral("TimeLocked"), QStringLiteral("0")}, {QStringLiteral("TimeLockedFromDateTime"), QString()},
                       {QStringLiteral("TimeLockedTillDateTime"), QString()}, {QStringLiteral("TimeLockedTimeUnit"), QStringLiteral("0")},
                       {QStringLiteral("TimeLockedLock"), QStringLiteral("0")}, {QStringLiteral("TimeLockedLive"), QStringLiteral("0")},
                       {QStringLiteral("GridEnabled"), QStringLiteral("1")}, {QStringLiteral("YAxisLeftTitle"), QString()},
                       {QStringLiteral("YAxisLeftAutoscale"), QStringLiteral("1")}, {QStringLiteral("YAxisLeftMinimum"), QStringLiteral("0")},
                       {QStringLiteral("YAxisLeftMaximum"), QStringLiteral("100")}, {QStringLiteral("YAxisLeftLogarithmic"), QStringLiteral("0")},
                       {QStringLiteral("YAxisRightTitle"), QString()}, {QStringLiteral("YAxisRightAutoscale"), QStringLiteral("1")},
                       {QStringLiteral("YAxisRightMinimum"), QStringLiteral("0")}, {QStringLiteral("YAxisRightMaximum"), QStringLiteral("100")},
                       {QStringLiteral("YAxisRightLogarithmic"), QStringLiteral("0")}, {QStringLiteral("DayNightEnabled"), QStringLiteral("1")}},
                      QStringLiteral("\n") + curves),
              {d.setup});
        // The tiles share the height equally with integer division: two get 50 each, three would
        // get 33. A dashboard without tiles never enters the loop, so there is no division by
        // zero.
        rows += QStringLiteral("  <DashboardRow HeightPercentage=\"%1\">\n    <DashboardRowItem DashboardItemId=\"%2\"></DashboardRowItem>\n  </DashboardRow>\n")
                    .arg(100 / d.tiles.size())
                    .arg(t.id);
    }
    o.add(QStringLiteral("Dashboards"),
          element(QStringLiteral("Dashboard"), {{QStringLiteral("Id"), n(d.id)}, {QStringLiteral("SetupId"), n(d.setup)},
                                                {QStringLiteral("Type"), n(d.type)}, {QStringLiteral("UserId"), n(d.userId)},
                                                {QStringLiteral("Name"), d.name}},
                  QStringLiteral("\n") + rows),
          {d.setup});
}

// Works on a copy and returns it, so the stored record stays as it was. The value is escaped here
// and has to be passed in plain.
QString withAttribute(QString xml, QString const &name, QString const &value)
{
    // Anchored at the start and barred from crossing a >, the pattern looks at the record's own
    // start tag and leaves children alone. The white space before the name keeps a search for Id
    // from hitting SetupId. The name goes into the pattern unescaped, so it must be a plain word.
    QRegularExpression const attribute(QStringLiteral("^(<[A-Za-z0-9_]+\\b[^>]*?\\s") + name + QStringLiteral("=\")([^\"]*)(\")"));
    QRegularExpressionMatch const m = attribute.match(xml);
    QString const escaped = FakeService::escape(value);
    if (m.hasMatch())
        return xml.replace(m.capturedStart(2), m.capturedLength(2), escaped);
    // The attribute is missing, so it is added at the end of the start tag.
    int const end = xml.indexOf(QLatin1Char('>'));
    return xml.insert(end, QLatin1Char(' ') + name + QStringLiteral("=\"") + escaped + QLatin1Char('"'));
}

// Fills the growers' organisation. s.users must already hold the demo user, because the e-mail
// address is taken from its first entry, and the organisation must be empty, because records are
// added and not replaced. Contact times and last data are those of the moment passed in.
void addRecords(FakeService &s, QString const &me, QDateTime const &now)
{
    FakeOrganisation &o = s.organisation;
    addModels(o);
    o.add(QStringLiteral("Users"), element(QStringLiteral("User"),
                                            {{QStringLiteral("Id"), QStringLiteral("1")},
                                             {QStringLiteral("Username"), me},
                                             {QStringLiteral("FirstName"), QStringLiteral("Dana")},
                                             {QStringLiteral("LastName"), QStringLiteral("Demo")},
                                             {QStringLiteral("Email"), s.users.value(0).email},
                                             {QStringLiteral("Admin"), QStringLiteral("1")},
                                             {QStringLiteral("Hidden"), QStringLiteral("0")},
                                             {QStringLiteral("Analytics"), QStringLiteral("1")}}));
    o.add(QStringLiteral("Users"), element(QStringLiteral("User"),
                                            {{QStringLiteral("Id"), QStringLiteral("2")},
                                             {QStringLiteral("Username"), QStringLiteral("grower")},
                                             {QStringLiteral("FirstName"), QStringLiteral("Gerrit")},
                                             {QStringLiteral("LastName"), QStringLiteral("Grower")},
                                             {QStringLiteral("Email"), QStringLiteral("grower@quorvane.example")},
                                             {QStringLiteral("Admin"), QStringLiteral("0")},
                                             {QStringLiteral("Hidden"), QStringLiteral("0")},
                                             {QStringLiteral("Analytics"), QStringLiteral("1")}}));

    // The ids are the positions in this list plus one. addResearchRecords() copies these records
    // and picks the rights by name, so a renamed type changes what the demo user may do there.
    QStringList const types = {QStringLiteral("DeviceCategories"), QStringLiteral("DeviceTypes"), QStringLiteral("Devices"),
                               QStringLiteral("Device"), QStringLiteral("PlantTypes"), QStringLiteral("Plants"),
                               QStringLiteral("Setups"), QStringLiteral("Setup"), QStringLiteral("DataMappings"),
                               QStringLiteral("ParticleDevices"), QStringLiteral("Integrations")};
    for (int i = 0; i < types.size(); ++i) {
        o.add(QStringLiteral("PermissionTypes"),
              element(QStringLiteral("PermissionType"), {{QStringLiteral("Id"), n(i + 1)}, {QStringLiteral("Name"), types.at(i)}}));
        // The demo user may do everything, the grower may look.
        for (int user = 1; user <= 2; ++user) {
            // Reading is granted to both; this flag covers writing, adding and removing together.
            // The permission ids come to 101 to 111 for the first user and 201 to 211 for the
            // second, which works while there are fewer than a hundred types.
            QString const all = user == 1 ? QStringLiteral("1") : QStringLiteral("0");
            o.add(QStringLiteral("Permissions"),
                  element(QStringLiteral("Permission"),
                          {{QStringLiteral("Id"), n(user * 100 + i + 1)}, {QStringLiteral("UserId"), n(user)},
                           {QStringLiteral("PermissionTypeId"), n(i + 1)}, {QStringLiteral("ScopeId"), QStringLiteral("0")},
                           {QStringLiteral("ReadAccess"), QStringLiteral("1")}, {QStringLiteral("WriteAccess"), all},
                           {QStringLiteral("AddAccess"), all}, {QStringLiteral("RemoveAccess"), all}}));
        }
    }

    o.add(QStringLiteral("ChannelDataTypes"),
          element(QStringLiteral("ChannelDataType"), {{QStringLiteral("Id"), QStringLiteral("1")}, {QStringLiteral("Name"), QStringLiteral("Float")}}));
    o.add(QStringLiteral("ChannelDataTypes"),
          element(QStringLiteral("ChannelDataType"), {{QStringLiteral("Id"), QStringLiteral("2")}, {QStringLiteral("Name"), QStringLiteral("Integer")}}));

    // Lists the kinds that transformationDefs() uses, under the same numbers. Clients can ask the
    // POST handler for further kinds that have no record here.
    QList<QPair<int, QString>> const kinds = {{0, QStringLiteral("Average")}, {1, QStringLiteral("Moving average")},
                                              {3, QStringLiteral("Equation")}, {5, QStringLiteral("Cumulate")},
                                              {7, QStringLiteral("Maximum")}};
    for (auto const &k : kinds) {
        o.add(QStringLiteral("DeviceTransformationTypes"),
              element(QStringLiteral("DeviceTransformationType"),
                      {{QStringLiteral("Id"), n(k.first)}, {QStringLiteral("Name"), k.second},
                       {QStringLiteral("NumChannels"), QStringLiteral("1")},
                       {QStringLiteral("Description"), k.second + QStringLiteral(" of one input channel.")}}));
    }

    struct Category { int id; QString name; bool gateway; bool node; };
    for (Category const &c : {Category{1, QStringLiteral("Sensors"), false, false},
                              Category{2, QStringLiteral("Gateways"), true, false},
                              Category{3, QStringLiteral("Nodes"), false, true},
                              Category{4, QStringLiteral("Combined devices"), false, false}}) {
        o.add(QStringLiteral("DeviceCategories"),
              element(QStringLiteral("DeviceCategory"),
                      {{QStringLiteral("Id"), n(c.id)}, {QStringLiteral("Name"), c.name},
                       {QStringLiteral("Description"), QString()}, {QStringLiteral("IsGateway"), c.gateway ? QStringLiteral("1") : QStringLiteral("0")},
                       {QStringLiteral("IsNode"), c.node ? QStringLiteral("1") : QStringLiteral("0")}}));
    }
    // The category refers to the list above and thereby tells gateways (2) and nodes (3) from
    // plain sensors (1). Category 4 has no type in this table; the combined device refers to it
    // directly.
    struct Type { int id; QString name; int category; };
    for (Type const &t : {Type{1, QStringLiteral("Climate sensor"), 1}, Type{2, QStringLiteral("Sap-flow sensor"), 1},
                          Type{3, QStringLiteral("Dendrometer"), 1}, Type{4, QStringLiteral("Radiation sensor"), 1},
                          Type{5, QStringLiteral("Gateway"), 2}, Type{6, QStringLiteral("Sensor node"), 3},
                          Type{7, QStringLiteral("Weather station"), 1}}) {
        o.add(QStringLiteral("DeviceTypes"),
              element(QStringLiteral("DeviceType"), {{QStringLiteral("Id"), n(t.id)}, {QStringLiteral("Name"), t.name},
                                                     {QStringLiteral("Description"), QString()},
                                                     {QStringLiteral("DeviceCategoryId"), n(t.category)}}));
    }
    // Id and ChannelId are the same number here, as channel ids are unique over the types. Replies
    // use it as the id of a DeviceChannelValue.
    for (ChannelDef const &c : channelDefs()) {
        o.add(QStringLiteral("Channels"),
              element(QStringLiteral("Channel"), {{QStringLiteral("Id"), n(c.id)}, {QStringLiteral("ChannelId"), n(c.id)},
                                                  {QStringLiteral("Name"), c.name}, {QStringLiteral("Description"), QString()},
                                                  {QStringLiteral("DataTypeId"), QStringLiteral("1")},
                                                  {QStringLiteral("DeviceTypeId"), n(c.deviceTypeId)}, {QStringLiteral("Unit"), c.unit}}));
    }

    // Counts just the devices it adds: the research station's are skipped and take no number.
    // Devices 101 to 113 thus become 301 to 313, which leaves 314 for the combined device below.
    int setupDeviceId = 301;
    for (DeviceDef const &d : deviceDefs()) {
        if (d.setupId == DemoOrganisation::researchSetupId)
            continue;
        addDevice(o, d, setupDeviceId);
        ++setupDeviceId;
    }
    // A combined device that shows the two greenhouse bays side by side.
    o.add(QStringLiteral("Devices"),
          element(QStringLiteral("Device"),
                  {{QStringLiteral("Id"), n(combinedDeviceId)}, {QStringLiteral("Type"), QStringLiteral("1")},
                   {QStringLiteral("SerialNumber"), QString()}, {QStringLiteral("Description"), QStringLiteral("Greenhouse bays")},
                   {QStringLiteral("DeviceTypeId"), QStringLiteral("-1")}, {QStringLiteral("CombinedDeviceCategoryId"), QStringLiteral("4")},
                   {QStringLiteral("LocationLatitude"), n(setupLatitude[0])}, {QStringLiteral("LocationLongitude"), n(setupLongitude[0])},
                   {QStringLiteral("LocationAltitude"), QStringLiteral("2")}}),
          {1});
    // Uses the number the loop left behind, so this has to stay after it.
    o.add(QStringLiteral("SetupDevices"),
          element(QStringLiteral("SetupDevice"), {{QStringLiteral("Id"), n(setupDeviceId)}, {QStringLiteral("SetupId"), QStringLiteral("1")},
                                                  {QStringLiteral("DeviceId"), n(combinedDeviceId)},
                                                  {QStringLiteral("Name"), QStringLiteral("Greenhouse bays")}},
                  QStringLiteral("\n")),
          {1});
    // ChannelId counts within the combined device, while DeviceId and DeviceChannelId say where
    // the value comes from. Bay 2 is record 802, channel 2, fed by channel 1 of device 102. The -1
    // entries say that no transformation is involved.
    for (int bay = 0; bay < 2; ++bay) {
        o.add(QStringLiteral("CombinedDeviceChannels"),
              element(QStringLiteral("CombinedDeviceChannel"),
                      {{QStringLiteral("Id"), n(801 + bay)}, {QStringLiteral("DevicesId"), n(combinedDeviceId)},
                       {QStringLiteral("ChannelId"), n(1 + bay)}, {QStringLiteral("Name"), QStringLiteral("Temperature bay %1").arg(bay + 1)},
                       {QStringLiteral("ChannelType"), QStringLiteral("0")}, {QStringLiteral("DeviceId"), n(101 + bay)},
                       {QStringLiteral("DeviceChannelId"), QStringLiteral("1")}, {QStringLiteral("DeviceTransformationId"), QStringLiteral("-1")},
                       {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("-1")}}));
    }

    QList<SetupDef> const setups = {
        {1, QStringLiteral("Greenhouse North"), QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("Europe/Amsterdam"),
         QStringLiteral("Tomatoes under glass, two bays.")},
        {2, QStringLiteral("Orchard"), QStringLiteral("2025-03-01 00:00:00"), QStringLiteral("Europe/Amsterdam"),
         QStringLiteral("Apple rows with a weather station.")},
    };
    for (SetupDef const &st : setups)
        addSetup(o, st);

    o.add(QStringLiteral("PlantTypes"), element(QStringLiteral("PlantType"), {{QStringLiteral("Id"), QStringLiteral("1")},
                                                                             {QStringLiteral("CommonName"), QStringLiteral("Tomato")},
                                                                             {QStringLiteral("ScientificName"), QStringLiteral("Solanum lycopersicum")}}));
    o.add(QStringLiteral("PlantTypes"), element(QStringLiteral("PlantType"), {{QStringLiteral("Id"), QStringLiteral("2")},
                                                                             {QStringLiteral("CommonName"), QStringLiteral("Apple")},
                                                                             {QStringLiteral("ScientificName"), QStringLiteral("Malus domestica")}}));
    // Setup device ids follow the device list: 301 is device 101.
    QList<PlantDef> const plants = {{201, 1, 1, QStringLiteral("Tomato 1"), 305}, {202, 1, 1, QStringLiteral("Tomato 2"), 307},
                                    {203, 2, 2, QStringLiteral("Apple 1"), 306}, {204, 2, 2, QStringLiteral("Apple 2"), 308}};
    for (PlantDef const &p : plants)
        addPlant(o, p);

    // Sensor network of the greenhouse: gateway 111 (setup device 311), nodes
    // 112 and 113 (312, 313) carrying the bay climate sensors (301, 302), and
    // the roof radiation sensor (309) straight on the gateway.
    QString const attached = QStringLiteral("2025-01-02 09:00:00");
    o.add(QStringLiteral("SetupGateways"),
          element(QStringLiteral("SetupGateway"), {{QStringLiteral("Id"), QStringLiteral("901")}, {QStringLiteral("SetupDeviceId"), QStringLiteral("311")},
                                                   {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
          {1});
    // One node and one sensor per bay: for k = 1 that is node 912 on setup device 313, carrying
    // setup device 302. In device ids this is 113 with 102, the pairing sensorOfNode() gives for
    // the log texts, so both change together.
    for (int k = 0; k < 2; ++k) {
        o.add(QStringLiteral("SetupNodes"),
              element(QStringLiteral("SetupNode"), {{QStringLiteral("Id"), n(911 + k)}, {QStringLiteral("SetupDeviceId"), n(312 + k)},
                                                    {QStringLiteral("SetupGatewayId"), QStringLiteral("901")},
                                                    {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
              {1});
        o.add(QStringLiteral("SetupSensors"),
              element(QStringLiteral("SetupSensor"), {{QStringLiteral("Id"), n(921 + k)}, {QStringLiteral("SetupDeviceId"), n(301 + k)},
                                                      {QStringLiteral("SetupNodeId"), n(911 + k)},
                                                      {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
              {1});
    }
    o.add(QStringLiteral("SetupGatewaySensors"),
          element(QStringLiteral("SetupGatewaySensor"), {{QStringLiteral("Id"), QStringLiteral("931")}, {QStringLiteral("SetupDeviceId"), QStringLiteral("309")},
                                                         {QStringLiteral("SetupGatewayId"), QStringLiteral("901")},
                                                         {QStringLiteral("AttachedDateTime"), attached}, {QStringLiteral("DetachedDateTime"), QString()}}),
          {1});

    // These elements are put together as text, because each kind has its own element name and
    // brings its own attributes ready written.
    for (TransformationDef const &t : transformationDefs()) {
        DeviceDef const *d = deviceDef(t.deviceId);
        // The number %2 occurs twice and arg() fills both places with the device id. The extra
        // attributes are joined after the arg() calls, so a percent sign in them could not be
        // taken for a placeholder.
        QString const start = QLatin1Char('<') + t.element
            + QStringLiteral(" Id=\"%1\" DeviceId=\"%2\" DeviceTransformationTypeId=\"%3\" SortOrder=\"0\" Name=\"%4\" StartDateTime=\"\" "
                             "StopDateTime=\"\" Hidden=\"0\" MinimumQueueInterval=\"300\" ChannelDeviceId=\"%2\" ChannelType=\"0\" "
                             "ChannelDeviceChannelId=\"%5\" ChannelDeviceTransformationId=\"-1\" ChannelDeviceTransformationChannelId=\"-1\"")
                  .arg(t.id).arg(t.deviceId).arg(t.kind).arg(FakeService::escape(t.name)).arg(t.inputChannelId)
            + t.extra + QStringLiteral(">\n");
        QString const output = QStringLiteral("  ")
            + element(QStringLiteral("DeviceTransformationChannel"),
                      {{QStringLiteral("DeviceTransformationId"), n(t.id)}, {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("0")},
                       {QStringLiteral("Name"), t.outputName}, {QStringLiteral("Unit"), t.outputUnit}})
            + QLatin1Char('\n');
        o.add(QStringLiteral("DeviceTransformations"), start + output + QStringLiteral("</") + t.element + QStringLiteral(">\n"),
              {d ? d->setupId : 1});
    }

    // The pairs at the end of a tile are device and channel: {105, 4} is the sap flow of tomato 1.
    // Tile ids are unique across dashboards, because the rows refer to a tile by that id alone.
    addDashboard(o, {501, 1, 0, 1, QStringLiteral("Greenhouse"),
                     {{601, QStringLiteral("Greenhouse climate"), {{101, 1}, {102, 1}}},
                      {602, QStringLiteral("Sap flow and radiation"), {{105, 4}, {109, 6}}}}});
    addDashboard(o, {502, 2, 1, 1, QStringLiteral("Orchard overview"), {{603, QStringLiteral("Orchard weather"), {{110, 10}, {103, 2}}}}});

    // Integrations, each with its kind's element and its element table.
    struct IntegrationDef { int id; QString name; QString description; bool enabled; int type; int interval; QString kind; QString kindAttributes; };
    // The type is an index into the name table of the IntegrationElements handler: 3 is
    // LetsGrowPull and 0 is QuorvanePush. The element name and the table added below have to match
    // it.
    QList<IntegrationDef> const integrations = {
        {701, QStringLiteral("Climate computer import"), QStringLiteral("Pulls the greenhouse climate computer every 15 minutes."),
         true, 3, 900, QStringLiteral("IntegrationLetsGrowPull"),
         QStringLiteral(" SourceUser=\"greenhouse-north\" SourcePassword=\"\" TargetUser=\"demo\" TargetPassword=\"\"")},
        {702, QStringLiteral("Share with research account"), QStringLiteral("Pushes the orchard weather to the research account."),
         false, 0, 3600, QStringLiteral("IntegrationQuorvanePush"),
         QStringLiteral(" SourceUser=\"demo\" SourcePassword=\"\" TargetOrganisation=\"demo-research\" TargetUser=\"demo\" TargetPassword=\"\"")},
    };
    for (IntegrationDef const &i : integrations) {
        // A disabled integration gets an empty LastTriggered. For an enabled one the time is that
        // of the installation; the Integrations handler works it out anew for a request by id.
        o.add(QStringLiteral("Integrations"),
              element(QStringLiteral("Integration"),
                      {{QStringLiteral("Id"), n(i.id)}, {QStringLiteral("Name"), i.name}, {QStringLiteral("Description"), i.description},
                       {QStringLiteral("Enabled"), i.enabled ? QStringLiteral("1") : QStringLiteral("0")}, {QStringLiteral("Type"), n(i.type)},
                       {QStringLiteral("TriggerInterval"), n(i.interval)},
                       {QStringLiteral("LastTriggered"), i.enabled ? stamp(lastTriggered(i.interval, now)) : QString()}},
                      QStringLiteral("\n  <") + i.kind + i.kindAttributes + QStringLiteral("></") + i.kind + QStringLiteral(">\n")));
    }
    // The climate computer's modules and columns into the bay sensors.
    QString rows;
    // Rows are numbered through both bays, 1 to 6. Row 6 takes module 2, column 3 into channel 3
    // of device 102, so source columns and target channels share their numbers.
    int row = 1;
    for (int bay = 0; bay < 2; ++bay) {
        for (int channel = 1; channel <= 3; ++channel) {
            rows += QStringLiteral("  <IntegrationLetsGrowPullElement Id=\"%1\" IntegrationId=\"701\" SourceModuleId=\"%2\" SourceColumnId=\"%3\" "
                                   "TargetSetupId=\"1\" TargetDeviceId=\"%4\" TargetDeviceChannelId=\"%5\"></IntegrationLetsGrowPullElement>\n")
                        .arg(row++).arg(bay + 1).arg(channel).arg(101 + bay).arg(channel);
        }
    }
    o.add(QStringLiteral("IntegrationElements"),
          QStringLiteral("<IntegrationLetsGrowPullElements Id=\"701\">\n") + rows + QStringLiteral("</IntegrationLetsGrowPullElements>"));
    // The text is used again for the second table; without clearing it the import rows would
    // appear there as well.
    rows.clear();
    for (int k = 0; k < 3; ++k) {
        rows += QStringLiteral("  <IntegrationQuorvanePushElement Id=\"%1\" IntegrationId=\"702\" SourceSetupId=\"2\" SourceDeviceId=\"110\" "
                               "SourceChannelType=\"0\" SourceDeviceChannelId=\"%2\" SourceDeviceTransformationId=\"-1\" "
                               "SourceDeviceTransformationChannelId=\"-1\" TargetSetupId=\"2\" TargetDeviceId=\"110\" "
                               "TargetDeviceChannelId=\"%2\"></IntegrationQuorvanePushElement>\n")
                    .arg(k + 1).arg(10 + k);
    }
    o.add(QStringLiteral("IntegrationElements"),
          QStringLiteral("<IntegrationQuorvanePushElements Id=\"702\">\n") + rows + QStringLiteral("</IntegrationQuorvanePushElements>"));

    // Two Particle devices: a valve controller and a soil probe.
    for (ParticleDef const &p : particleDefs()) {
        // LastContact is fixed here at the time of the installation. The ParticleDevices handler
        // replaces it with the current one when a single device is asked for.
        o.add(QStringLiteral("ParticleDevices"),
              element(QStringLiteral("ParticleDevice"),
                      {{QStringLiteral("Id"), n(p.id)}, {QStringLiteral("Identifier"), p.identifier},
                       {QStringLiteral("Description"), p.description}, {QStringLiteral("Configuration"), p.configuration},
                       {QStringLiteral("LastContact"), stamp(particleLastContact(p.id, now))}}));
    }

    // Two data mappings of inbound data and their element tables.
    for (MappingDef const &m : mappingDefs()) {
        // The contact time is computed twice from the same now, so the stamp in LastContact equals
        // the first field of LastData. The DataMappings handler renews both together for the same
        // reason.
        o.add(QStringLiteral("DataMappings"),
              element(QStringLiteral("DataMapping"),
                      {{QStringLiteral("Id"), n(m.id)}, {QStringLiteral("Identifier"), m.identifier},
                       {QStringLiteral("Description"), m.description}, {QStringLiteral("Secure"), QStringLiteral("1")},
                       {QStringLiteral("UserName"), m.identifier.toLower()}, {QStringLiteral("Password"), QString()},
                       {QStringLiteral("LastContact"), stamp(mappingLastContact(m.id, now))},
                       {QStringLiteral("LastData"), mappingLastData(m, mappingLastContact(m.id, now))}}));
        QString table = QStringLiteral("<DataMappingElements Id=\"%1\">\n").arg(m.id);
        // Elements count from 1 in the order of the targets, which is the order of the values in
        // LastData behind the stamp. For mapping 2, element 3 is the rain of device 110.
        int elementNumber = 1;
        for (auto const &target : m.targets) {
            DeviceDef const *d = deviceDef(target.first);
            table += QStringLiteral("  <DataMappingElement Part=\"1\" Element=\"%1\" SetupId=\"%2\" DeviceId=\"%3\" ChannelId=\"%4\"></DataMappingElement>\n")
                         .arg(elementNumber++).arg(d ? d->setupId : 1).arg(target.first).arg(target.second);
        }
        o.add(QStringLiteral("DataMappingElements"), table + QStringLiteral("</DataMappingElements>"));
    }

    // The source and trigger elements repeat the id of the notification that holds them, 1001 here
    // and 1002 in the next.
    o.add(QStringLiteral("Notifications"),
          QStringLiteral("<Notification Id=\"1001\" UserId=\"1\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\" ByMail=\"1\" ByDailyMail=\"0\" BySms=\"0\">\n"
                         "  <NotificationSourceServerLog Id=\"1001\"></NotificationSourceServerLog>\n"
                         "  <NotificationTriggerMessage Id=\"1001\" MessageType=\"error\"></NotificationTriggerMessage>\n"
                         "</Notification>"));
    o.add(QStringLiteral("Notifications"),
          QStringLiteral("<Notification Id=\"1002\" UserId=\"1\" Status=\"disabled\" SourceType=\"2\" TriggerType=\"2\" ByMail=\"0\" ByDailyMail=\"1\" BySms=\"0\">\n"
                         "  <NotificationSourceSetupDeviceChannel Id=\"1002\" SetupId=\"1\" DeviceId=\"101\" ChannelType=\"1\" DeviceChannelId=\"1\" "
                         "DeviceTransformationId=\"-1\" DeviceTransformationChannelId=\"-1\"></NotificationSourceSetupDeviceChannel>\n"
                         "  <NotificationTriggerThreshold Id=\"1002\" ThresholdType=\"0\" ThresholdFirst=\"30\" ThresholdSecond=\"0\" During=\"1\" "
                         "DuringTimeValue=\"15\" DuringTimeUnit=\"min\"></NotificationTriggerThreshold>\n"
                         "</Notification>"));
}

// The research station: its own users, rights, setup, devices, plants and
// dashboard; the catalogue (device and plant types, channels, models) as
// the growers' one. What it has none of it holds empty, so a load of the
// account finds every list.
void addResearchRecords(FakeService &s, QString const &me)
{
    // The index operator creates the account's organisation if there is none yet. o refers into
    // the map, so everything below goes straight into the service. The records that follow are
    // numbered independently of the growers' and may use the same ids, users 1 and 2 for example.
    FakeOrganisation &o = s.accountOrganisations[QStringLiteral("demo-research")];
    o.clear();
    // Copies the stored records and not the tables, so addRecords() must have run on the same
    // service before. Later changes to one organisation don't reach the other.
    for (QString const &resource : {QStringLiteral("PermissionTypes"), QStringLiteral("ChannelDataTypes"),
                                    QStringLiteral("DeviceTransformationTypes"), QStringLiteral("DeviceCategories"),
                                    QStringLiteral("DeviceTypes"), QStringLiteral("Channels"), QStringLiteral("PlantTypes"),
                                    QStringLiteral("Models")}) {
        for (FakeOrganisation::Record const &r : s.organisation.records(resource))
            o.add(resource, r.xml, r.setups);
    }
    // Grapevine exists for this organisation alone. Id 3 follows the two copied plant types and is
    // what the vine plots below refer to.
    o.add(QStringLiteral("PlantTypes"), element(QStringLiteral("PlantType"), {{QStringLiteral("Id"), QStringLiteral("3")},
                                                                             {QStringLiteral("CommonName"), QStringLiteral("Grapevine")},
                                                                             {QStringLiteral("ScientificName"), QStringLiteral("Vitis vinifera")}}));
    // The station manager runs the organisation; the demo user runs plots.
    struct UserDef { int id; QString username; QString first; QString last; QString email; bool manager; };
    // The order of ids is the other way round from the growers: here the demo user is 2 and no
    // administrator. The dashboard below belongs to user 2 accordingly.
    for (UserDef const &u : {UserDef{1, QStringLiteral("station-manager"), QStringLiteral("Rosa"), QStringLiteral("Research"),
                                     QStringLiteral("manager@research.quorvane.example"), true},
                             UserDef{2, me, QStringLiteral("Dana"), QStringLiteral("Demo"), s.users.value(0).email, false}}) {
        QString const flag = u.manager ? QStringLiteral("1") : QStringLiteral("0");
        o.add(QStringLiteral("Users"), element(QStringLiteral("User"),
                                                {{QStringLiteral("Id"), n(u.id)}, {QStringLiteral("Username"), u.username},
                                                 {QStringLiteral("FirstName"), u.first}, {QStringLiteral("LastName"), u.last},
                                                 {QStringLiteral("Email"), u.email}, {QStringLiteral("Admin"), flag},
                                                 {QStringLiteral("Hidden"), QStringLiteral("0")}, {QStringLiteral("Analytics"), flag}}));
        for (FakeOrganisation::Record const &type : o.records(QStringLiteral("PermissionTypes"))) {
            // The records hold XML and not fields, so the type's name is read back from its text.
            // The pattern is compiled once and used for both users.
            static QRegularExpression const name(QStringLiteral("\\sName=\"([^\"]*)\""));
            QString const typeName = name.match(type.xml).captured(1);
            // What the demo user may change at the station; the remaining types can be read but
            // not changed. The manager gets the rights for every type regardless of this list.
            bool const plots = QStringList{QStringLiteral("Devices"), QStringLiteral("Device"), QStringLiteral("Plants"),
                                           QStringLiteral("Setups"), QStringLiteral("Setup")}
                                   .contains(typeName);
            QString const change = u.manager || plots ? QStringLiteral("1") : QStringLiteral("0");
            o.add(QStringLiteral("Permissions"),
                  element(QStringLiteral("Permission"),
                          {{QStringLiteral("Id"), n(u.id * 100 + type.id)}, {QStringLiteral("UserId"), n(u.id)},
                           {QStringLiteral("PermissionTypeId"), n(type.id)}, {QStringLiteral("ScopeId"), QStringLiteral("0")},
                           {QStringLiteral("ReadAccess"), QStringLiteral("1")}, {QStringLiteral("WriteAccess"), change},
                           {QStringLiteral("AddAccess"), change}, {QStringLiteral("RemoveAccess"), change}}));
        }
    }

    int const setup = DemoOrganisation::researchSetupId;
    addSetup(o, {setup, QStringLiteral("Research plots"), QStringLiteral("2025-04-01 00:00:00"), QStringLiteral("Europe/Berlin"),
                 QStringLiteral("Irrigation trial on two vine plots.")});
    // The station's devices count from 341 in the order of deviceDefs(): the weather station is
    // 341 and the dendrometers are 342 and 343, the numbers given to the plants below.
    int setupDeviceId = 341;
    for (DeviceDef const &d : deviceDefs()) {
        if (d.setupId == setup)
            addDevice(o, d, setupDeviceId++);
    }
    // Setup devices 342 and 343 are the dendrometers.
    addPlant(o, {211, 3, setup, QStringLiteral("Vine plot A"), 342});
    addPlant(o, {212, 3, setup, QStringLiteral("Vine plot B"), 343});
    addDashboard(o, {511, setup, 0, 2, QStringLiteral("Irrigation trial"),
                     {{611, QStringLiteral("Stem diameter"), {{122, 5}, {123, 5}}},
                      {612, QStringLiteral("Plot weather"), {{121, 10}, {121, 12}}}}});
    for (QString const &none : {QStringLiteral("Notifications"), QStringLiteral("CombinedDeviceChannels"),
                                QStringLiteral("ParticleDevices"), QStringLiteral("DataMappings"), QStringLiteral("DataMappingElements"),
                                QStringLiteral("Integrations"), QStringLiteral("IntegrationElements"),
                                QStringLiteral("DeviceTransformations"), QStringLiteral("SetupGateways"), QStringLiteral("SetupNodes"),
                                QStringLiteral("SetupSensors"), QStringLiteral("SetupGatewaySensors"), QStringLiteral("SetupModels")})
        o.hold(none);
}

// The span a log or command query asks for, cut to the thirty days before now.
void logRange(FakeRequest const &r, QDateTime const &now, QDateTime *from, QDateTime *till)
{
    // The default of one day back comes from queryRange(). The cut below can move the start past
    // the end when a query lies wholly in the older past; the logs and command lists then come out
    // empty.
    queryRange(r, now, from, till);
    *from = qMax(*from, now.addDays(-30));
}

// Whose log a line belongs to: the messages differ with what the device is.
enum class LogKind { Server, Gateway, Node, Particle };

// The nodes that report to a gateway, and the gateway of a node.
QList<int> nodesOfGateway(int gatewayId)
{
    // Repeats in device ids what addRecords() stores as setup nodes 911 and 912. Another gateway
    // has no nodes, so callers must cope with an empty list.
    return gatewayId == DemoOrganisation::gatewayDeviceId ? QList<int>{112, 113} : QList<int>{};
}

// The sensor a node carries (the bay climate sensors), or 0.
int sensorOfNode(int nodeId)
{
    // The inverse of the setup sensor records: node 112 carries 101 and node 113 carries 102.
    return nodeId == 112 ? 101 : nodeId == 113 ? 102 : 0;
}

// An id without a device is shown as its number, so a log line can still be written, with "0" for
// a missing node or sensor.
QString serialOf(int deviceId)
{
    DeviceDef const *d = deviceDef(deviceId);
    return d ? d->serial : QString::number(deviceId);
}

// The line of a slot: its type and text. The numbers come from the slot, or,
// where a channel measures them, from that channel at the line's moment, so
// a log agrees with the graphs beside it.
QPair<int, QString> logLine(LogKind kind, int deviceId, qint64 slot, qint64 secs)
{
    // Filler numbers taken from the slot: a lies between 100 and 999 and b between 2 and 38. They
    // repeat whenever the same slot is asked for again, which keeps a log unchanged between two
    // requests.
    QString const a = QString::number(100 + slot % 900);
    QString const b = QString::number(2 + slot % 37);
    // Since 31 leaves 1 when divided by 10, the choice moves on by one from slot to slot and runs
    // through the ten texts in turn. The device id shifts the start, so two nodes don't say the
    // same thing at once: device 112 in slot 5 gives 155 + 112 = 267 and text 7.
    int const pick = int(quint64(slot * 31 + deviceId) % 10);
    switch (kind) {
    case LogKind::Server: {
        static char const *const texts[] = {
            "User demo logged in", "Integration \"Climate computer import\" imported %1 values",
            "Daily report mailed to %2 users", "Integration \"Share with research account\" is disabled; nothing pushed",
            "Slow query on device_%2: %1 ms", "Data mapping CLIMATE-NORTH: element %2 has no channel",
            "Mail server did not answer; notification queued", "Transformation queue: %1 jobs, %2 workers",
            "Cache hit rate %2 %", "Setup model \"Tomato water balance\" recalculated"};
        // The research station's server speaks of its own plots (device 1 stands for that server).
        static char const *const stationTexts[] = {
            "User demo logged in", "User station-manager logged in", "Daily report mailed to %2 users",
            "Dendrometer DE-3102 sent no data for %2 minutes", "Slow query on device_%2: %1 ms", "Plot weather station WS-7101: rain gauge reset",
            "Mail server did not answer; notification queued", "Transformation queue: %1 jobs, %2 workers",
            "Cache hit rate %2 %", "Setup \"Research plots\" exported for the irrigation trial"};
        // Runs in parallel with both text lists, ten entries each. A text that moves or is added
        // has to take its type along, for either server.
        static int const types[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 0};
        // Plain replacement suits texts that may hold both marks, one or none, and leaves the
        // single percent sign in the cache line alone. arg() would warn about a text without a
        // place to fill.
        return {types[pick], QString::fromLatin1(deviceId == 1 ? stationTexts[pick] : texts[pick]).replace(QLatin1String("%1"), a).replace(QLatin1String("%2"), b)};
    }
    case LogKind::Gateway: {
        QList<int> const nodes = nodesOfGateway(deviceId);
        // The modulo would divide by zero for a gateway without nodes, hence the test. The nodes
        // take turns from slot to slot.
        int const node = nodes.isEmpty() ? 0 : nodes.at(int(slot % nodes.size()));
        double const battery = DemoOrganisation::valueAt(deviceId, 7, secs);
        switch (pick) {
        // With two nodes this says 2 * 4 * 2 = 16 samples, the same number as in the upload line
        // below.
        case 0: return {0, QStringLiteral("Measurements received from %1 nodes: %2 samples").arg(nodes.size()).arg(nodes.size() * 4 * 2)};
        case 1: return {0, QStringLiteral("Sensor network configuration loaded, %1 nodes").arg(nodes.size())};
        case 2: return {0, QStringLiteral("Time synchronised, drift %1 ms").arg(b)};
        // The voltage is the one the battery channel reports at this moment. It falls from 4.1 to
        // 3.4 in 180 days, so the warning appears after about 154 days of each cycle, and the
        // graph shows the same drop.
        case 3: return battery < 3.5 ? qMakePair(1, QStringLiteral("Battery low at %1 V; replace within a week").arg(battery, 0, 'f', 2))
                                     : qMakePair(0, QStringLiteral("Battery at %1 V").arg(battery, 0, 'f', 2));
        case 4: return {1, QStringLiteral("Node %1 answered late: %2 ms").arg(serialOf(node)).arg(a)};
        case 5: return {2, QStringLiteral("Node %1 did not report in time").arg(serialOf(node))};
        case 6: return {2, QStringLiteral("Upload failed: connection reset, retrying")};
        case 7: return {3, QStringLiteral("Upload of %1 samples took %2 ms").arg(nodes.size() * 4 * 2).arg(a)};
        case 8: return {3, QStringLiteral("Free storage %1 kB").arg(a)};
        default: return {0, QStringLiteral("Node %1 joined the network").arg(serialOf(node))};
        }
    }
    case LogKind::Node: {
        double const battery = DemoOrganisation::valueAt(deviceId, 8, secs);
        double const signal = DemoOrganisation::valueAt(deviceId, 9, secs);
        QString const sensor = serialOf(sensorOfNode(deviceId));
        switch (pick) {
        case 0: return {0, QStringLiteral("Sent 4 samples of sensor %1 to the gateway").arg(sensor)};
        case 1: return {0, QStringLiteral("Joined gateway %1").arg(serialOf(DemoOrganisation::gatewayDeviceId))};
        case 2: return {0, QStringLiteral("Time synchronised with the gateway, drift %1 ms").arg(b)};
        case 3: return battery < 3.5 ? qMakePair(1, QStringLiteral("Battery low at %1 V; replace within a week").arg(battery, 0, 'f', 2))
                                     : qMakePair(0, QStringLiteral("Battery at %1 V").arg(battery, 0, 'f', 2));
        // The signal channel moves between -76 and -64, so the warning below -74 comes up for the
        // weakest part of that range. The text shows whole numbers, while the test uses the exact
        // one: -74.3 is reported as weak although it reads -74.
        case 4: return signal < -74 ? qMakePair(1, QStringLiteral("Signal weak: %1 dBm").arg(qRound(signal)))
                                    : qMakePair(0, QStringLiteral("Signal %1 dBm").arg(qRound(signal)));
        case 5: return {2, QStringLiteral("Sensor %1 did not answer; reading again").arg(sensor)};
        case 6: return {2, QStringLiteral("No acknowledgement from the gateway; sending again")};
        case 7: return {3, QStringLiteral("Radio on for %1 ms").arg(a)};
        case 8: return {3, QStringLiteral("Sleeping %1 s").arg(300 - slot % 20)};
        default: return {0, QStringLiteral("Sensor %1 read").arg(sensor)};
        }
    }
    case LogKind::Particle: {
        // Device 1 is the valve controller; other ids get the soil probe's texts, including
        // devices a client has added.
        bool const valves = deviceId == 1;
        if (valves) {
            int const valve = 1 + int(slot % 4);
            // Runs from 28 to 42, so both outcomes occur around the 35 below, which is the
            // open_above_kpa of the device's configuration.
            int const tension = 28 + int(slot % 15);
            switch (pick) {
            case 0:
            case 1: return tension > 35 ? qMakePair(0, QStringLiteral("Valve %1 opened: soil tension %2 kPa").arg(valve).arg(tension))
                                        : qMakePair(0, QStringLiteral("Valve %1 closed: soil tension %2 kPa").arg(valve).arg(tension));
            case 2: return {0, QStringLiteral("Called in; next call in 60 s")};
            // The modulo binds before the product, so the pressure is one of 1.0, 1.1, 1.2, 1.3
            // and 1.4 bar.
            case 3: return {1, QStringLiteral("Water pressure low: %1 bar").arg(1 + slot % 5 * 0.1, 0, 'f', 1)};
            case 4: return {2, QStringLiteral("Valve %1 did not confirm closing").arg(valve)};
            case 5: return {3, QStringLiteral("Cellular signal %1 dBm").arg(-60 - int(slot % 30))};
            default: return {0, QStringLiteral("Soil tension %1 kPa").arg(tension)};
            }
        }
        static int const depths[] = {10, 30, 60};
        // The depths are those named in the probe's configuration, taken in turn.
        int const depth = depths[slot % 3];
        int const moisture = 18 + int(slot % 17);
        switch (pick) {
        case 0:
        case 1:
        case 2: return {0, QStringLiteral("Soil moisture at %1 cm: %2 %").arg(depth).arg(moisture)};
        case 3: return {0, QStringLiteral("Called in; next call in 300 s")};
        case 4: return {1, QStringLiteral("Probe at %1 cm read twice: values differ").arg(depth)};
        case 5: return {2, QStringLiteral("Probe at %1 cm did not answer").arg(depth)};
        case 6: return {3, QStringLiteral("Cellular signal %1 dBm").arg(-60 - int(slot % 30))};
        default: return {0, QStringLiteral("Soil temperature at %1 cm: %2 °C").arg(depth).arg(8 + slot % 9)};
        }
    }
    }
    return {0, QString()};
}

// One line in about every second twenty-minute slot, at a fixed moment of
// the slot; the server's own lines have device id 0.
QByteArray logItems(LogKind kind, int deviceId, FakeRequest const &r, QDateTime const &now, bool secondFraction = false)
{
    QDateTime from;
    QDateTime till;
    logRange(r, now, &from, &till);
    // Twenty minutes. Slots are counted from the epoch and not from the start of the query, so the
    // same lines appear whatever span is asked for.
    qint64 const slotSeconds = 1200;
    QByteArray xml = "<LogItems>";
    for (qint64 slot = from.toSecsSinceEpoch() / slotSeconds; slot <= till.toSecsSinceEpoch() / slotSeconds; ++slot) {
        // No channel has the number 77, so the log draws its own noise and is not tied to a
        // measurement. Negative results skip the slot, and the remaining 0 to 1 then places the
        // line within it.
        double const e = noise(deviceId, 77, slot);
        if (e < 0)
            continue;
        // The line falls up to 1000 seconds into its slot of 1200, so lines stay in their slots
        // and come out in order of time. With 0.25 in slot 7 it is 7 * 1200 + 250 = 8650 seconds;
        // the slot's remainder adds 7 milliseconds so that stamps don't all end in zeros.
        qint64 const ms = slot * slotSeconds * 1000 + qint64((e * 1000.0)) * 1000 + (slot % 1000);
        QDateTime const dt = QDateTime::fromMSecsSinceEpoch(ms);
        // The first and the last slot reach beyond the span, so their lines are tested one by one.
        if (dt < from || dt > till)
            continue;
        QPair<int, QString> const line = logLine(kind, deviceId, slot, ms / 1000);
        // With the flag set the stamp stops at whole seconds, otherwise it carries milliseconds.
        // The Particle log sets it, and the server, gateway and node logs leave it off.
        QString const stamp = secondFraction ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                             : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
        xml += element(QStringLiteral("LogItem"),
                       {{QStringLiteral("DeviceId"), n(deviceId)}, {QStringLiteral("DateTime"), stamp},
                        {QStringLiteral("Type"), n(line.first)}, {QStringLiteral("Message"), line.second}})
                   .toUtf8();
    }
    return xml + "</LogItems>";
}

// Commands: a history made from the time (one every six hours, long done)
// and those added through the service, whose state follows the time since
// they were added.
struct AddedCommand
{
    QString xml;  // the element as sent, without DateTime, DeviceId and Status
    QString element;
    QDateTime added;
    int deviceId;
    // The one piece of state that is stored. The status itself is worked out from this flag and
    // the time since the command was added whenever it is asked for, so nothing has to run in the
    // background.
    bool cancelled = false;
};

// Shared by the handlers that list, add and cancel commands. Gateways and nodes have separate
// lists because their commands pass through different states and use different status numbers.
struct CommandBook
{
    QList<AddedCommand> gateway;
    QList<AddedCommand> node;
};

bool isGateway(QString const &family)
{
    return family == QLatin1String("Gateway");
}

// One above the final status in statusAfter(), which ends at 1 for a gateway and 2 for a node, so
// a cancelled command can't be mistaken for a finished one.
int cancelledStatus(bool gateway)
{
    return gateway ? 2 : 3;
}

int statusAfter(bool gateway, qint64 seconds)
{
    // Whole steps since the command was added, held at the last state. After two and a half steps
    // a node's command is at 2, while a gateway's stopped at 1. During the first step the status
    // is 0, the state in which a cancel still works.
    int const steps = int(seconds / DemoOrganisation::commandStepSeconds);
    return qMin(steps, gateway ? 1 : 2);
}

QString withCommonAttributes(QString xml, QString const &element, int deviceId, QDateTime const &dt, int status)
{
    static QRegularExpression const common(QStringLiteral("\\s(DateTime|DeviceId|Status)=\"[^\"]*\""));
    // Only the start tag is searched for the three attributes, so a child element with a Status of
    // its own keeps it. They are taken out first because an attribute given twice would make the
    // XML invalid.
    int const tagEnd = xml.indexOf(QLatin1Char('>'));
    QString head = xml.left(tagEnd);
    head.remove(common);
    xml = head + xml.mid(tagEnd);
    // The position right behind the opening bracket and the name, so the record must begin with
    // exactly this element, without white space before it.
    xml.insert(element.size() + 1, QStringLiteral(" DateTime=\"%1\" DeviceId=\"%2\" Status=\"%3\"")
                                       .arg(FakeService::dateTimeText(dt)).arg(deviceId).arg(status));
    return xml;
}

// Lists the made-up history first and then the stored commands of this device, each with the
// status it has now. The two parts are not sorted into each other, so the whole list is not in
// order of time.
QByteArray commandList(CommandBook const &book, bool gateway, int deviceId, FakeRequest const &r, QDateTime const &now)
{
    QDateTime from;
    QDateTime till;
    logRange(r, now, &from, &till);
    QString const family = gateway ? QStringLiteral("Gateway") : QStringLiteral("Node");
    QByteArray xml = "<" + family.toUtf8() + "Commands>";
    // The history: a ping every six hours, a status report once a day.
    for (qint64 slot = from.toSecsSinceEpoch() / 21600 + 1; slot * 21600 + 900 <= till.toSecsSinceEpoch(); ++slot) {
        // A quarter of an hour past each six-hour mark, plus up to six minutes by device so they
        // don't coincide. For gateway 111, 111 % 7 = 6 gives 900 + 360 = 1260 seconds, hence
        // 00:21, 06:21, 12:21 and 18:21 UTC.
        QDateTime const dt = QDateTime::fromSecsSinceEpoch(slot * 21600 + 900 + deviceId % 7 * 60);
        if (dt > till || dt > now)
            break;
        // Slots divisible by four begin at midnight UTC, which makes the status report a daily one
        // in place of that slot's usual command.
        QString const name = family + (slot % 4 == 0 ? QStringLiteral("CommandShowStatus")
                                                     : gateway ? QStringLiteral("CommandPing") : QStringLiteral("CommandSyncTime"));
        // The history is given the final status of its family, as it counts as carried out.
        xml += withCommonAttributes(QLatin1Char('<') + name + QStringLiteral("></") + name + QLatin1Char('>'), name,
                                    deviceId, dt, gateway ? 1 : 2)
                   .toUtf8();
    }
    for (AddedCommand const &c : gateway ? book.gateway : book.node) {
        if (c.deviceId != deviceId || c.added < from || c.added > till)
            continue;
        // The cancelled flag goes first: once it is set, the passing of time no longer moves the
        // command on.
        int const status = c.cancelled ? cancelledStatus(gateway) : statusAfter(gateway, c.added.secsTo(now));
        xml += withCommonAttributes(c.xml, c.element, deviceId, c.added, status).toUtf8();
    }
    return xml + "</" + family.toUtf8() + "Commands>";
}

// The records of a command request body: a new command comes alone behind
// the declaration, a cancel as a list.
QStringList commandRecords(QByteArray const &body)
{
    // Gives the records in either form of body, so the handlers need a single loop. An empty body
    // yields an empty list.
    QStringList records = FakeOrganisation::bodyRecords(body);
    QString const text = QString::fromUtf8(body);
    // With a declaration the search starts at its end, since the declaration itself begins with
    // the bracket looked for. The rest of the body then counts as one record, but only if no list
    // was found before.
    int const start = text.indexOf(QLatin1Char('<'), text.startsWith(QLatin1String("<?xml")) ? text.indexOf(QLatin1String("?>")) : 0);
    if (records.isEmpty() && start >= 0 && !text.mid(start).trimmed().isEmpty())
        records << text.mid(start).trimmed();
    return records;
}

// The equation check: arithmetic on the input value x, numbers, + - * / ^,
// parentheses and a few functions.
class EquationCheck
{
public:
    explicit EquationCheck(QString text) : m_text(std::move(text)) {}

    // Empty when the equation reads; else why not.
    QString error()
    {
        // Works once per object, because the reading position and the error are kept in members
        // and not reset. The emptiness test comes first so that blanks get this explanation and
        // not the terser message about an early end.
        if (m_text.trimmed().isEmpty())
            return QStringLiteral("The equation is empty; write it with x for the input channel's value, for example x * 1.8 + 32");
        // Reads as much as forms an expression. What is left after it is an error even though the
        // beginning was fine: "2 x" stops behind the 2 and reports the x at position 3.
        expression();
        skipBlanks();
        if (m_error.isEmpty() && m_at < m_text.size())
            fail(QStringLiteral("Unexpected \"%1\"").arg(m_text.at(m_at)));
        return m_error;
    }

private:
    void fail(QString const &what)
    {
        // The first error wins. Callers further up may fail as a result of it, and their message
        // would point away from the cause. Positions are counted from 1 for the reader, while m_at
        // counts from 0.
        if (m_error.isEmpty())
            m_error = what + QStringLiteral(" at position %1").arg(m_at + 1);
    }
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text.at(m_at).isSpace())
            ++m_at;
    }
    // Skips blanks and then consumes the character if it is the next one. The blanks stay skipped
    // when it is not, which does no harm because the grammar ignores them between parts.
    bool take(QChar c)
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text.at(m_at) == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // The top of a descent through term(), power(), unary() and primary(), where each level
    // handles operators that bind tighter than the one above. For "x * 1.8 + 32" the first term()
    // takes "x * 1.8", the loop takes the plus, and a second term() takes 32. The loop stops at an
    // error, so reading never goes on behind one.
    void expression()
    {
        term();
        while (m_error.isEmpty() && (take(QLatin1Char('+')) || take(QLatin1Char('-'))))
            term();
    }
    void term()
    {
        power();
        while (m_error.isEmpty() && (take(QLatin1Char('*')) || take(QLatin1Char('/'))))
            power();
    }
    void power()
    {
        unary();
        // Calls itself for the exponent, so 2^3^2 is read as 2^(3^2). No value is computed here,
        // and for the check it matters only that chains are accepted.
        if (m_error.isEmpty() && take(QLatin1Char('^')))
            power();
    }
    void unary()
    {
        // Signs may be stacked and may follow an operator, so "x * -2" and "--x" both pass.
        if (take(QLatin1Char('-')) || take(QLatin1Char('+'))) {
            unary();
            return;
        }
        primary();
    }
    void primary()
    {
        skipBlanks();
        // Reached when an operator or bracket is the last thing: "x +" ends at position 4, one
        // behind its last character.
        if (m_at >= m_text.size()) {
            fail(QStringLiteral("The equation ends too soon"));
            return;
        }
        QChar const c = m_text.at(m_at);
        // The closing bracket is asked for only when the inside was read without an error,
        // otherwise an earlier mistake would look like a missing bracket.
        if (take(QLatin1Char('('))) {
            expression();
            if (m_error.isEmpty() && !take(QLatin1Char(')')))
                fail(QStringLiteral("Missing \")\""));
            return;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            // \G ties the match to the current position; without it the search would jump ahead to
            // a later number. Accepted are 12, 12., 1.8, .5 and an exponent as in 2e-3, while a
            // lone dot is a bad number.
            static QRegularExpression const number(QStringLiteral("\\G(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
            QRegularExpressionMatch const m = number.match(m_text, m_at);
            if (!m.hasMatch()) {
                fail(QStringLiteral("Bad number"));
                return;
            }
            m_at = m.capturedEnd();
            return;
        }
        if (c.isLetter()) {
            int const begin = m_at;
            while (m_at < m_text.size() && (m_text.at(m_at).isLetterOrNumber() || m_text.at(m_at) == QLatin1Char('_')))
                ++m_at;
            QString const name = m_text.mid(begin, m_at - begin);
            static QStringList const functions = {QStringLiteral("abs"), QStringLiteral("sqrt"), QStringLiteral("exp"),
                                                  QStringLiteral("ln"), QStringLiteral("log"), QStringLiteral("sin"),
                                                  QStringLiteral("cos"), QStringLiteral("tan")};
            // The two names that stand for a value. Names are compared with their case, so X is
            // unknown.
            if (name == QLatin1String("x") || name == QLatin1String("pi"))
                return;
            if (functions.contains(name)) {
                // A function takes one argument in brackets, and blanks may stand before the
                // bracket. "sqrt x" therefore fails here.
                if (!take(QLatin1Char('('))) {
                    fail(QStringLiteral("\"%1\" needs \"(\"").arg(name));
                    return;
                }
                expression();
                if (m_error.isEmpty() && !take(QLatin1Char(')')))
                    fail(QStringLiteral("Missing \")\""));
                return;
            }
            // Goes back so that the error names the position where the word begins and not the one
            // behind it.
            m_at = begin;
            fail(QStringLiteral("Unknown name \"%1\"; the input channel's value is x").arg(name));
            return;
        }
        fail(QStringLiteral("Unexpected \"%1\"").arg(c));
    }

    QString m_text;
    int m_at = 0;
    QString m_error;
};

// The attribute of the first element of a request body.
QString bodyAttribute(QByteArray const &body, QString const &name)
{
    QXmlStreamReader reader(body);
    // Stops at the first start element whether or not it has the attribute, so a missing attribute
    // and a body that can't be read both give an empty string. Callers that turn the result into a
    // number then get 0.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            return reader.attributes().value(name).toString();
    }
    return {};
}

// The unit of a device's channel, of a derived output, or empty.
QString channelUnit(FakeOrganisation const &o, int deviceId, int channelId, int transformationId, int outputId)
{
    // A negative transformation id says the input is a plain device channel. Otherwise the unit is
    // read from the stored record and not from the table, which also covers outputs of
    // transformations a client has added or changed.
    if (transformationId >= 0) {
        if (FakeOrganisation::Record const *t = o.record(QStringLiteral("DeviceTransformations"), transformationId)) {
            QXmlStreamReader reader(t->xml);
            while (!reader.atEnd()) {
                reader.readNext();
                // A transformation may have several outputs, so the output id has to match too.
                if (reader.isStartElement() && reader.name() == QLatin1String("DeviceTransformationChannel")
                    && reader.attributes().value(QLatin1String("DeviceTransformationChannelId")).toInt() == outputId)
                    return reader.attributes().value(QLatin1String("Unit")).toString();
            }
        }
        return {};
    }
    // Channel ids are unique across device types, so the channel is enough to find the unit.
    Q_UNUSED(deviceId)
    for (ChannelDef const &c : channelDefs()) {
        if (c.id == channelId)
            return c.unit;
    }
    return {};
}

// The unit of an equation's result: a temperature scale conversion the demo
// knows gives the other scale, anything else keeps the input's unit.
QString equationUnit(QString const &equation, QString const &inputUnit)
{
    // Blanks are dropped so that "x * 1.8 + 32" and "x*1.8+32" compare equal.
    QString compact = equation;
    compact.remove(QRegularExpression(QStringLiteral("\\s+")));
    // Each entry is the equation without blanks, the unit it applies to and the unit it gives.
    // These are compared as text, not as mathematics, so another way of writing the same
    // conversion keeps the input's unit unless it is listed.
    static QList<std::array<char const *, 3>> const conversions = {
        {"x*1.8+32", "°C", "F"}, {"1.8*x+32", "°C", "F"}, {"x*9/5+32", "°C", "F"},
        {"(x-32)/1.8", "F", "°C"}, {"(x-32)*5/9", "F", "°C"},
        {"x+273.15", "°C", "K"}, {"x-273.15", "K", "°C"},
    };
    for (auto const &c : conversions) {
        // The input unit must fit as well: x*1.8+32 on a channel in g/h stays in g/h. The degree
        // sign needs fromUtf8(), as Latin-1 would read its two bytes as two characters.
        if (compact == QLatin1String(c[0]) && inputUnit == QString::fromUtf8(c[1]))
            return QString::fromUtf8(c[2]);
    }
    return inputUnit;
}

// The records whose service side lives: Particle devices call in and log,
// data mappings deliver, integrations run.
void installLiveRecords(FakeService &service, DemoOrganisation::Clock const &clock)
{
    // Commands sent to Particle devices, by device id, with their time and the line they leave in
    // the log. The log and the command handler share the map and keep it alive between them, so it
    // lasts as long as the handlers are registered.
    auto sent = std::make_shared<QMap<int, QList<QPair<QDateTime, QString>>>>();
    // The service is captured by reference and must outlive its handlers, while the clock is
    // copied. Records are looked up in the store of the account that asks, so one organisation
    // does not see the other's devices.
    service.on("GET", QStringLiteral("ParticleDevices/(\\d+)"), [&service, clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        FakeOrganisation::Record const *record = service.store(r.shortName).record(QStringLiteral("ParticleDevices"), id);
        if (!record)
            return FakeService::error(404, QStringLiteral("No Particle device with that id."), r.path);
        QString const xml = withAttribute(record->xml, QStringLiteral("LastContact"), stamp(particleLastContact(id, clock())));
        return FakeService::ok(FakeService::reply(QStringLiteral("ParticleDevicesGetWithId"), xml.toUtf8()));
    });
    service.on("GET", QStringLiteral("ParticleDeviceLog/(\\d+)"), [clock, sent](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        QDateTime const now = clock();
        // Reads the clock once and uses that moment for the made-up lines and for the command
        // answers, so both are cut to the same span.
        QByteArray xml = logItems(LogKind::Particle, id, r, now, true);
        QDateTime from;
        QDateTime till;
        logRange(r, now, &from, &till);
        QByteArray answers;
        for (auto const &line : sent->value(id)) {
            if (line.first >= from && line.first <= till)
                answers += element(QStringLiteral("LogItem"),
                                   {{QStringLiteral("DeviceId"), n(id)}, {QStringLiteral("DateTime"), stamp(line.first)},
                                    {QStringLiteral("Type"), QStringLiteral("0")}, {QStringLiteral("Message"), line.second}})
                               .toUtf8();
        }
        // logItems() returns a closed list, so the answers are slipped in before its end tag. They
        // follow the made-up lines and are not sorted among them.
        xml.insert(xml.size() - int(qstrlen("</LogItems>")), answers);
        return FakeService::ok(FakeService::reply(QStringLiteral("ParticleDeviceLogGetWithId"), xml));
    });
    // A command is answered by the device at once and logged.
    service.on("POST", QStringLiteral("ParticleDeviceCommand/(\\d+)"), [&service, clock, sent](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        if (!service.store(r.shortName).record(QStringLiteral("ParticleDevices"), id))
            return FakeService::error(404, QStringLiteral("No Particle device with that id."), r.path);
        QString const command = r.queryValue(QStringLiteral("command"));
        if (command.isEmpty())
            return FakeService::error(400, QStringLiteral("No command."), r.path);
        // Cut to whole seconds because the log shows no fraction and the span filter should
        // compare with the time that is shown.
        QDateTime const at = QDateTime::fromSecsSinceEpoch(clock().toSecsSinceEpoch());
        (*sent)[id].append({at, QStringLiteral("Command \"%1\" received, return value 1").arg(command)});
        return FakeService::ok(FakeService::reply(QStringLiteral("ParticleDeviceCommandPostWithId"),
                                                  "<ParticleDeviceCommand Id=\"" + QByteArray::number(id) + "\" ReturnValue=\"1\"></ParticleDeviceCommand>"));
    });
    service.on("GET", QStringLiteral("DataMappings/(\\d+)"), [&service, clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        FakeOrganisation::Record const *record = service.store(r.shortName).record(QStringLiteral("DataMappings"), id);
        if (!record)
            return FakeService::error(404, QStringLiteral("No data mapping with that id."), r.path);
        QString xml = record->xml;
        // Mappings from the table get a current delivery. One added by a client matches no entry
        // here and is returned as it was stored.
        for (MappingDef const &def : mappingDefs()) {
            if (def.id != id)
                continue;
            QDateTime const contact = mappingLastContact(id, clock());
            xml = withAttribute(xml, QStringLiteral("LastContact"), stamp(contact));
            xml = withAttribute(xml, QStringLiteral("LastData"), mappingLastData(def, contact));
        }
        return FakeService::ok(FakeService::reply(QStringLiteral("DataMappingsGetWithId"), xml.toUtf8()));
    });
    // A new integration's table is empty, in its kind's list element.
    service.on("GET", QStringLiteral("IntegrationElements/(\\d+)"), [&service](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        if (FakeOrganisation::Record const *t = service.store(r.shortName).record(QStringLiteral("IntegrationElements"), id))
            return FakeService::ok(FakeService::reply(QStringLiteral("IntegrationElementsGetWithId"), t->xml.toUtf8()));
        // There is no table yet, so the integration itself is looked up to learn its kind. If that
        // is missing too, the kind stays -1 and the answer is 404.
        FakeOrganisation::Record const *integration = service.store(r.shortName).record(QStringLiteral("Integrations"), id);
        static QRegularExpression const type(QStringLiteral("^<Integration\\b[^>]*\\sType=\"(\\d+)\""));
        // In the order of the Type numbers, so the position is the kind: an integration with
        // Type="3" is answered with an empty IntegrationLetsGrowPullElements.
        static char const *const kinds[] = {"QuorvanePush", "QuorvanePull", "LetsGrowPush", "LetsGrowPull",
                                            "DeltaLINKPull", "30MHzPush", "30MHzPull", "Quorvane2Push"};
        int const kind = integration ? type.match(integration->xml).captured(1).toInt() : -1;
        if (kind < 0 || kind > 7)
            return FakeService::error(404, QStringLiteral("No integration with that id."), r.path);
        QByteArray const list = "Integration" + QByteArray(kinds[kind]) + "Elements";
        return FakeService::ok(FakeService::reply(QStringLiteral("IntegrationElementsGetWithId"),
                                                  "<" + list + " Id=\"" + QByteArray::number(id) + "\"></" + list + ">"));
    });
    service.on("GET", QStringLiteral("Integrations/(\\d+)"), [&service, clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        int const id = m.captured(1).toInt();
        FakeOrganisation::Record const *record = service.store(r.shortName).record(QStringLiteral("Integrations"), id);
        if (!record)
            return FakeService::error(404, QStringLiteral("No integration with that id."), r.path);
        QString xml = record->xml;
        // Both patterns are held to the start tag of the Integration element, because a child
        // element could carry attributes with the same names.
        static QRegularExpression const enabled(QStringLiteral("^<Integration\\b[^>]*\\sEnabled=\"1\""));
        static QRegularExpression const interval(QStringLiteral("^<Integration\\b[^>]*\\sTriggerInterval=\"(\\d+)\""));
        int const seconds = interval.match(xml).captured(1).toInt();
        // A record without an interval reads as 0 seconds and is left alone, since lastTriggered()
        // divides by it. Interval and state come from the stored record, so a client's changes to
        // them show in the next answer.
        if (enabled.match(xml).hasMatch() && seconds > 0)
            xml = withAttribute(xml, QStringLiteral("LastTriggered"), stamp(lastTriggered(seconds, clock())));
        return FakeService::ok(FakeService::reply(QStringLiteral("IntegrationsGetWithId"), xml.toUtf8()));
    });
}

} // namespace

namespace DemoOrganisation {

LogIn defaultLogIn()
{
    return {QStringLiteral("demo@quorvane.example"), QStringLiteral("demo"), QStringLiteral("demo")};
}

LogIn growerLogIn()
{
    return {QStringLiteral("grower@quorvane.example"), QStringLiteral("grower"), QStringLiteral("grower")};
}

// Tells whether a device was silent at a moment. It looks at whole hours in UTC and needs no
// stored state. Replies and samples() leave such slots out altogether instead of sending an empty
// value.
bool inGap(int deviceId, QDateTime const &dateTime)
{
    // A few outages a year, each device on its own days.
    qint64 const hour = dateTime.toSecsSinceEpoch() / 3600;
    // Days run in a cycle of 97, shifted by seven per device: device 101 is 707 % 97 = 28 days
    // ahead and device 102 is 35. On day 13 of its cycle a device is silent from 06:00 to 12:00
    // UTC, which comes round three or four times a year.
    qint64 const dayOfCycle = (hour / 24 + deviceId * 7) % 97;
    if (dayOfCycle == 13 && (hour % 24) >= 6 && (hour % 24) < 12)
        return true;
    // Devices whose id divides by three, such as 102 and 105, also lose two whole days in each
    // cycle.
    if (deviceId % 3 == 0 && dayOfCycle >= 50 && dayOfCycle < 52)
        return true;
    return false;
}

double valueAt(int deviceId, int channelId, QDateTime const &dateTime)
{
    return valueAt(deviceId, channelId, dateTime.toSecsSinceEpoch());
}

double radiationAt(int setupId, qint64 secs)
{
    // The day is the UTC day, matching rise and set, which sunDay() also counts from UTC midnight.
    // Outside them the result is exactly 0, without noise, so nights are flat.
    SunDay const &day = sunDay(setupId, secs / 86400);
    if (secs <= day.rise || secs >= day.set)
        return 0.0;
    // Runs from 0 at sunrise to pi at sunset, so its sine is 0 at both ends and 1 halfway. The
    // test above has ruled out a day of length zero.
    double const phase = M_PI * double(secs - day.rise) / double(day.set - day.rise);
    // Clear sky shaped by the sun's height; clouds pass over in the afternoon
    // of a cloudy day.
    double const passing = 1.0 - (1.0 - day.clearness) * (0.5 + 0.5 * qSin(double(secs % 86400) / 2700.0));
    // The noise belongs to the setup and not to a device, so devices of one setup see the same
    // clouds. It is scaled by the clearness and can push the result below zero near sunrise and
    // sunset, hence the lower limit of 0.
    double const e = noise(setupId, 6, secs / stepSeconds);
    return qMax(0.0, day.peak * qPow(qSin(phase), 1.2) * passing + 8 * e * day.clearness);
}

double valueAt(int deviceId, int channelId, qint64 secs)
{
    qint64 const slot = secs / stepSeconds;
    // Sun, season and time of day are worked out first and mixed per channel below, which makes
    // channels agree with each other: a bright hour raises temperature and sap flow and lowers
    // humidity and CO2 at the same time.
    int const setupId = setupOf(deviceId);
    double const radiation = radiationAt(setupId, secs);
    double const sun = radiation / 900.0;
    // Sun time near 5 degrees east, so the shape does not follow the machine's zone.
    double const dayPhase = 2 * M_PI * double((secs + 1200) % 86400) / 86400.0;
    // Days into an average year, close enough to the calendar for the season without looking up a
    // date for every value.
    double const yearDay = std::fmod(double(secs) / 86400.0, 365.2425);
    double const warm = qSin(dayPhase - 2 * M_PI * 9 / 24);  // coolest before dawn, warmest mid-afternoon
    double const season = -qCos(2 * M_PI * (yearDay - 20) / 365.2425);  // coldest late January
    double const e = noise(deviceId, channelId, slot);
    // Sets devices of the same type apart by a constant: 101 reads 0.4 higher and 102 reads 0.8
    // higher. Channel 1 is the one that uses it.
    double const offset = (deviceId % 5) * 0.4;
    switch (channelId) {
    case 1:
        return 19 + offset + 3 * warm + 2 * season + 2 * sun + 0.3 * e;
    case 2:
        return qBound(30.0, 72 - 12 * warm - 5 * season - 8 * sun + 2 * e, 100.0);
    // At night this stays near 800. It falls with the sun and reaches its floor of about 420 once
    // sun is 0.5, a radiation of 450, where the lower limit keeps it from dropping further.
    case 3:
        // The vents open and the plants take it up while the sun shines.
        return 420 + 380 * qMax(0.0, 1 - 2 * sun) + 20 * e;
    case 4:
        // Sap flow follows the light with a lag of half an hour.
        return qMax(0.0, 0.21 * radiationAt(setupId, secs - 1800) + 2 * e);
    // The stem grows 0.02 a day from 12 and starts again after 365 days. By day it shrinks with
    // the sap flow, by 0.15 at most, which is reached at a flow of 180, a radiation of about 857
    // half an hour earlier.
    case 5: {
        double const days = double(secs % (365 * 86400)) / 86400.0;
        return 12 + days * 0.02 - 0.15 * qMin(1.0, 0.21 * radiationAt(setupId, secs - 1800) / 180.0) + 0.01 * e;
    }
    case 6:
        return radiation;
    // The batteries of gateway and nodes run down alike from 4.1 to 3.4 within 180 days and then
    // jump back, as if they had been replaced. logLine() takes its battery lines from here.
    case 7:
    case 8:
        return 4.1 - double(secs % (180 * 86400)) / (180 * 86400.0) * 0.7 + 0.01 * e;
    case 9:
        return -70 + 6 * e;
    case 10:
        return 11 + 7 * season + 4 * warm + 2 * sun + 0.5 * e;
    case 11:
        return qMax(0.0, 3 + 2 * warm + 1.5 * e);
    // Clearness lies between 0.3 and 1, and below 0.55 a day counts as cloudy. Dividing the slot
    // by three gives three neighbouring slots the same noise, so a shower lasts at least a quarter
    // of an hour and brings 0.2 per slot, 0.6 together. The values are amounts per slot, which is
    // why they can be summed.
    case 12:
        // Showers on cloudy days only.
        return sunDay(setupId, secs / 86400).clearness < 0.55 && noise(deviceId, 12, slot / 3) > 0.55 ? 0.2 : 0.0;
    default:
        return 0.0;
    }
}

// NaN stands for a transformation outside the table. The value is given even inside a gap of the
// device, so callers that care must ask inGap() themselves.
double transformationValueAt(int transformationId, QDateTime const &dateTime)
{
    TransformationDef const *t = transformationDef(transformationId);
    return t ? transformationValue(*t, dateTime.toSecsSinceEpoch()) : qQNaN();
}

namespace {
// A simulated quantity at `secs` of a model whose run started at `startSecs`.
double modelValue(SetupModelDef const &m, qint64 startSecs, QString const &quantityType, int quantityId, qint64 secs)
{
    // Parameters are constant over the run, so the time plays no part. The id is looked up in the
    // setup model's own list, which keeps one model from answering for another's parameter.
    if (quantityType == QLatin1String("parameter")) {
        for (auto const &p : m.parameters) {
            if (p.first == quantityId)
                return p.second;
        }
        return qQNaN();
    }
    // The age of the run in days. The algebraic variables below don't use it and follow the
    // measurements of the same moment instead, so the simulated transpiration is 0.9 of the sap
    // flow of device 105.
    double const days = double(secs - startSecs) / 86400.0;
    if (quantityType == QLatin1String("algebraic_variable")) {
        if (m.modelId == 1 && quantityId == 21)
            return 0.9 * valueAt(105, 4, secs);
        if (m.modelId == 2 && quantityId == 22)
            return 0.045 * valueAt(109, 6, secs);
        return qQNaN();
    }
    // The stem starts from 11.8, the initial value in setupModelDefs(), and moves around it, with
    // the sap flow taking up to a few tenths away by day. The biomass grows by 0.8 a day from 0.
    // Whether a quantity is known depends on type and id and never on the time, and the
    // ModelSimulation handler builds on that.
    if (quantityType == QLatin1String("derived_variable")) {
        // The stem shrinks while it transpires and swells and shrinks over the year.
        if (m.modelId == 1 && quantityId == 31)
            return 11.8 + 0.3 * qSin(2 * M_PI * days / 365.0) - 0.002 * valueAt(105, 4, secs);
        if (m.modelId == 2 && quantityId == 32)
            return 0.8 * days + 0.002 * valueAt(109, 6, secs);
    }
    return qQNaN();
}

// The text names no zone, so it is read as local time of the machine. The handlers for simulation
// and calibration parse it the same way.
qint64 modelStartSecs(SetupModelDef const &m)
{
    return QDateTime::fromString(m.start, QStringLiteral("yyyy-MM-dd hh:mm:ss")).toSecsSinceEpoch();
}
} // namespace

// Gives the single value the simulation handler would put at that moment. It does not check that
// the moment lies within the run, so a time before the start is extrapolated and not refused. An
// unknown model or quantity gives NaN.
double modelValueAt(int setupModelId, QString const &quantityType, int quantityId, QDateTime const &dateTime)
{
    SetupModelDef const *m = setupModelDef(setupModelId);
    if (!m)
        return qQNaN();
    return modelValue(*m, modelStartSecs(*m), quantityType, quantityId, dateTime.toSecsSinceEpoch());
}

// The slots outside the gaps, as seconds since the epoch: a local date-time
// per slot would cost a zone lookup per step, most of a year's reply.
static QVector<qint64> slotsOutsideGaps(int deviceId, QDateTime const &from, QDateTime const &till, QDateTime const &now)
{
    QVector<qint64> result;
    // The history reaches back 365 days, however early a query starts, which bounds a reply to
    // about 105,000 stamps. A span that ends before that limit gives an empty list.
    qint64 const first = qMax(firstSlotAtOrAfter(from), firstSlotAtOrAfter(now.addDays(-365))).toSecsSinceEpoch();
    qint64 const last = qMin(till, now).toSecsSinceEpoch();
    for (qint64 secs = first; secs <= last; secs += stepSeconds) {
        // Built in UTC, as inGap() needs nothing but the seconds, and this avoids the zone lookup
        // mentioned above.
        if (!inGap(deviceId, QDateTime::fromSecsSinceEpoch(secs, Qt::UTC)))
            result.append(secs);
    }
    return result;
}

// Uses the same slots and the same valueAt() as the Device handler, so a test can hold a reply
// against this list. The handler may thin its stamps by the query's limit, while this list has
// them all.
QVector<Sample> samples(int deviceId, int channelId, QDateTime const &from, QDateTime const &till, QDateTime const &now)
{
    QVector<Sample> result;
    for (qint64 secs : slotsOutsideGaps(deviceId, from, till, now))
        result.append({QDateTime::fromSecsSinceEpoch(secs), valueAt(deviceId, channelId, secs)});
    return result;
}

// The service's time starts at the given moment and then runs at normal speed. Both starting
// points are copied into the returned function, so it can be kept and copied freely, and copies
// agree with each other. After 90 real seconds it shows the start plus 90 seconds.
Clock runningClock(QDateTime const &start)
{
    QDateTime const origin = start;
    qint64 const startedAt = QDateTime::currentMSecsSinceEpoch();
    return [origin, startedAt] { return origin.addMSecs(QDateTime::currentMSecsSinceEpoch() - startedAt); };
}

// For a service whose time moves. The other overload takes the clock itself, so a test can hand in
// one that stands still and get repeatable replies.
void install(FakeService &service, LogIn const &logIn, QDateTime const &start)
{
    install(service, logIn, runningClock(start));
}

void install(FakeService &service, LogIn const &logIn, Clock clock)
{
    service.shortName = QStringLiteral("demo");
    service.otherShortNames = QStringList{QStringLiteral("demo-research")};
    // The demo user belongs to both organisations under one log-in. The short names in the
    // accounts have to match the service's own and the key addResearchRecords() fills.
    FakeUser user;
    user.email = logIn.email;
    user.username = logIn.username;
    user.password = logIn.password;
    QString const base = service.organisationBaseUrl();
    user.accounts.append({{QStringLiteral("OrganisationFullName"), QStringLiteral("Demo Growers")},
                          {QStringLiteral("OrganisationShortName"), QStringLiteral("demo")},
                          {QStringLiteral("OrganisationBaseUrl"), base},
                          {QStringLiteral("Username"), logIn.username},
                          {QStringLiteral("SupportEmail"), QStringLiteral("support@quorvane.example")}});
    user.accounts.append({{QStringLiteral("OrganisationFullName"), QStringLiteral("Demo Research Station")},
                          {QStringLiteral("OrganisationShortName"), QStringLiteral("demo-research")},
                          {QStringLiteral("OrganisationBaseUrl"), base},
                          {QStringLiteral("Username"), logIn.username},
                          {QStringLiteral("SupportEmail"), QStringLiteral("support@research.quorvane.example")}});
    // The read-only grower logs in to the growers alone.
    LogIn const readOnly = growerLogIn();
    FakeUser grower;
    grower.email = readOnly.email;
    grower.username = readOnly.username;
    grower.password = readOnly.password;
    // The growers' account is copied and its username replaced, so the two users differ in nothing
    // else there. The read-only rights themselves come from the Permissions records.
    grower.accounts = {user.accounts.first()};
    grower.accounts.first()[QStringLiteral("Username")] = readOnly.username;
    service.users = {user, grower};
    service.organisation.clear();
    // Has to come after the users are set, since the demo user's e-mail address is read from them.
    // The clearing before it makes a second install() start afresh instead of adding the records
    // twice.
    addRecords(service, logIn.username, clock());
    service.accountOrganisations.clear();
    // Comes after addRecords(), from whose result it copies the catalogue, and after the account
    // organisations were cleared.
    addResearchRecords(service, logIn.username);
    service.answersUnknownResources = false;
    installStatistics(service, clock);
    // Answers with the measurements of a device, one entry per slot with the values of its
    // channels. The clock is read once per request, so the whole reply refers to one present even
    // while time runs on.
    service.on("GET", QStringLiteral("Device/(\\d+)"), [clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QDateTime const now = clock();
        int const id = m.captured(1).toInt();
        DeviceDef const *d = deviceDef(id);
        // The combined device is not in the table either and gets the same answer; its channels
        // point to devices that can be asked for directly.
        if (!d)
            return FakeService::error(404, QStringLiteral("No device with that id."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        QList<int> const channels = channelsOfType(d->typeId);
        QVector<qint64> const stamps = slotsOutsideGaps(id, from, till, now);
        // Thinning is worked out after the gaps have been taken out, so the limit applies to
        // stamps that really exist.
        int const step = thinning(r, stamps.size());
        QByteArray xml = "<DeviceMeasurements Id=\"" + QByteArray::number(id) + "\">";
        // Keeps every step-th stamp unchanged and averages nothing, so the values sent are real
        // ones of their moment. A short peak between two kept stamps does not show.
        for (int k = 0; k < stamps.size(); k += step) {
            QDateTime const dt = QDateTime::fromSecsSinceEpoch(stamps.at(k));
            xml += "<DeviceMeasurement DateTime=\"" + stamp(dt).toUtf8() + "\">";
            for (int c : channels)
                xml += "<DeviceChannelValue Id=\"" + QByteArray::number(c) + "\" Value=\"" + n(valueAt(id, c, stamps.at(k))).toUtf8()
                    + "\"></DeviceChannelValue>";
            xml += "</DeviceMeasurement>";
        }
        xml += "</DeviceMeasurements>";
        return FakeService::ok(valuesBody(r, xml));
    });
    service.on("GET", QStringLiteral("DeviceTransformation/(\\d+)"), [clock, &service](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QDateTime const now = clock();
        int const id = m.captured(1).toInt();
        // Values come from the built-in table. One found only in the store gets an empty list and
        // not an error, and one known to neither gets 404.
        TransformationDef const *t = transformationDef(id);
        // One added through the client has had no time to compute anything yet.
        if (!t && service.store(r.shortName).record(QStringLiteral("DeviceTransformations"), id))
            return FakeService::ok(valuesBody(r, "<DeviceTransformationChannelValues DeviceTransformationId=\"" + QByteArray::number(id)
                                                  + "\" DeviceTransformationChannelId=\"" + r.queryValue(QStringLiteral("channel")).toUtf8()
                                                  + "\" GetDateTime=\"" + stamp(now).toUtf8() + "\"></DeviceTransformationChannelValues>"));
        if (!t)
            return FakeService::error(404, QStringLiteral("No transformation with that id."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        // The gaps are those of the device the transformation belongs to, so a derived curve
        // breaks off where its input does, although the value could be computed there.
        QVector<qint64> const stamps = slotsOutsideGaps(t->deviceId, from, till, now);
        int const step = thinning(r, stamps.size());
        QByteArray xml = "<DeviceTransformationChannelValues DeviceTransformationId=\"" + QByteArray::number(t->id)
            + "\" DeviceTransformationChannelId=\"" + r.queryValue(QStringLiteral("channel")).toUtf8() + "\" GetDateTime=\""
            + stamp(now).toUtf8() + "\">";
        for (int k = 0; k < stamps.size(); k += step) {
            QDateTime const dt = QDateTime::fromSecsSinceEpoch(stamps.at(k));
            xml += "<DeviceTransformationChannelValue DateTime=\"" + stamp(dt).toUtf8() + "\" Value=\""
                + n(transformationValue(*t, stamps.at(k))).toUtf8() + "\"></DeviceTransformationChannelValue>";
        }
        xml += "</DeviceTransformationChannelValues>";
        return FakeService::ok(valuesBody(r, xml));
    });
    service.on("GET", QStringLiteral("ModelSimulation/(\\d+)"), [clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QDateTime const now = clock();
        int const id = m.captured(1).toInt();
        SetupModelDef const *def = setupModelDef(id);
        QString const type = r.queryValue(QStringLiteral("quantity_type"));
        int const quantity = r.queryValue(QStringLiteral("quantity_id")).toInt();
        if (!def)
            return FakeService::error(404, QStringLiteral("No setup model with that id."), r.path);
        // Tries the quantity once at the present before anything is built. This is enough, because
        // a quantity that is unknown is NaN at all times and a known one never is.
        if (qIsNaN(modelValueAt(id, type, quantity, now)))
            return FakeService::error(404, QStringLiteral("No such model quantity."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        // Slots counted in seconds, as the device replies do: a local
        // date-time per slot would look the zone up at every step.
        qint64 const startSecs = modelStartSecs(*def);
        QDateTime const start = QDateTime::fromSecsSinceEpoch(startSecs);
        // The latest of the asked start, the start of the run and a year back decides. Models have
        // no gaps, so the stamps here run on evenly, also while the devices they draw on are
        // silent.
        qint64 const first = firstSlotAtOrAfter(qMax(qMax(from, start), now.addDays(-365))).toSecsSinceEpoch();
        qint64 const last = qMin(till, now).toSecsSinceEpoch();
        QVector<qint64> stamps;
        for (qint64 secs = first; secs <= last; secs += stepSeconds)
            stamps.append(secs);
        int const step = thinning(r, stamps.size());
        QByteArray xml = "<ModelSimulationValues SetupModelId=\"" + QByteArray::number(id) + "\" ModelQuantityType=\""
            + FakeService::escape(type).toUtf8() + "\" ModelQuantityId=\"" + QByteArray::number(quantity) + "\" GetDateTime=\""
            + stamp(now).toUtf8() + "\">";
        for (int k = 0; k < stamps.size(); k += step)
            xml += "<ModelSimulationValue DateTime=\"" + stamp(QDateTime::fromSecsSinceEpoch(stamps.at(k))).toUtf8()
                + "\" Value=\"" + n(modelValue(*def, startSecs, type, quantity, stamps.at(k))).toUtf8()
                + "\"></ModelSimulationValue>";
        xml += "</ModelSimulationValues>";
        return FakeService::ok(valuesBody(r, xml));
    });
    service.on("GET", QStringLiteral("ModelCalibration/(\\d+)"), [clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QDateTime const now = clock();
        int const id = m.captured(1).toInt();
        SetupModelDef const *def = setupModelDef(id);
        if (!def)
            return FakeService::error(404, QStringLiteral("No setup model with that id."), r.path);
        // With the parameter the reply holds the values found for that variable, without it the
        // objective. The element names and the attribute in the reply change accordingly.
        bool const optimizer = r.hasQuery(QStringLiteral("optimizer_variable_id"));
        int const variable = r.queryValue(QStringLiteral("optimizer_variable_id")).toInt();
        if (optimizer && qIsNaN(calibrationValueAt(*def, variable, now)))
            return FakeService::error(404, QStringLiteral("No such optimizer variable."), r.path);
        QDateTime from;
        QDateTime till;
        queryRange(r, now, &from, &till);
        // One calibration result per hour, over the window before it.
        QByteArray const kind = optimizer ? "ModelCalibrationOptimizerVariable" : "ModelCalibrationObjective";
        QByteArray xml = "<" + kind + "Values SetupModelId=\"" + QByteArray::number(id) + "\""
            + (optimizer ? " OptimizerVariableId=\"" + QByteArray::number(variable) + "\"" : QByteArray())
            + " GetDateTime=\"" + stamp(now).toUtf8() + "\">";
        QDateTime const start = QDateTime::fromString(def->start, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Rounded down to a full hour, which can lie before the asked start; the loop leaves that
        // one out. The list is not thinned, as a whole year is no more than about 8760 results.
        qint64 const firstHour = qMax(qMax(from, start), now.addDays(-365)).toSecsSinceEpoch() / 3600;
        for (qint64 hour = firstHour; hour * 3600 <= qMin(till, now).toSecsSinceEpoch(); ++hour) {
            QDateTime const dt = QDateTime::fromSecsSinceEpoch(hour * 3600);
            if (dt < from)
                continue;
            double const v = optimizer ? calibrationValueAt(*def, variable, dt) : objectiveValueAt(*def, dt);
            xml += "<" + kind + "Value DateTime=\"" + stamp(dt).toUtf8() + "\" Value=\"" + n(v).toUtf8() + "\"></" + kind + "Value>";
        }
        xml += "</" + kind + "Values>";
        return FakeService::ok(valuesBody(r, xml));
    });
    // The number passed as device id picks the texts: 0 is the growers' server and 1 the research
    // station's. It also enters the noise, so the two logs have their lines at different times.
    service.on("GET", QStringLiteral("ServerLog"), [clock](FakeRequest const &r, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("ServerLogGet"), logItems(LogKind::Server, r.shortName == QLatin1String("demo-research") ? 1 : 0, r, clock())));
    });
    // The first group of the path names the family and is used again for the name of the reply, so
    // one handler serves both kinds of device. The id is not checked; an unknown one still gets a
    // made-up log.
    service.on("GET", QStringLiteral("(Gateway|Node)Log/(\\d+)"), [clock](FakeRequest const &r, QRegularExpressionMatch const &m) {
        LogKind const kind = isGateway(m.captured(1)) ? LogKind::Gateway : LogKind::Node;
        return FakeService::ok(FakeService::reply(m.captured(1) + QStringLiteral("LogGetWithId"),
                                                  logItems(kind, m.captured(2).toInt(), r, clock())));
    });
    // Starts empty with each install() and is held by the three command handlers together.
    // Commands are not written to the service's store.
    auto book = std::make_shared<CommandBook>();
    service.on("GET", QStringLiteral("(Gateway|Node)Commands/(\\d+)"), [clock, book](FakeRequest const &r, QRegularExpressionMatch const &m) {
        bool const gateway = isGateway(m.captured(1));
        return FakeService::ok(FakeService::reply(m.captured(1) + QStringLiteral("CommandsGetWithId"),
                                                  commandList(*book, gateway, m.captured(2).toInt(), r, clock())));
    });
    // A new command is stored at the present and answered as stored.
    service.on("POST", QStringLiteral("(Gateway|Node)Commands/(\\d+)"), [clock, book](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QString const family = m.captured(1);
        bool const gateway = isGateway(family);
        int const deviceId = m.captured(2).toInt();
        QDateTime const now = clock();
        // Whole seconds, because a cancel finds the command by comparing this time with the one
        // the client read from a reply without fractions. With milliseconds kept the two would not
        // be equal.
        QDateTime const added = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch());
        QByteArray xml = '<' + family.toUtf8() + "Commands>";
        for (QString const &record : commandRecords(r.body)) {
            QString const name = FakeOrganisation::elementOf(record);
            // The name must start with the family from the path, so a NodeCommandSyncTime sent to
            // a gateway is refused.
            if (!name.startsWith(family + QStringLiteral("Command")))
                return FakeService::error(400, QStringLiteral("Not a command of this device: %1").arg(name), r.path);
            AddedCommand c{record, name, added, deviceId};
            (gateway ? book->gateway : book->node).append(c);
            // Written with status 0, that of a command just added, so the client learns the time
            // under which it can cancel it.
            xml += withCommonAttributes(c.xml, c.element, deviceId, c.added, 0).toUtf8();
        }
        xml += "</" + family.toUtf8() + "Commands>";
        return FakeService::ok(FakeService::reply(family + QStringLiteral("CommandsPostWithId"), xml));
    });
    // A cancel: a command still added becomes cancelled; the answer names
    // each command with the status it has now.
    service.on("PUT", QStringLiteral("(Gateway|Node)Commands(?:/\\d+)?"), [clock, book](FakeRequest const &r, QRegularExpressionMatch const &m) {
        QString const family = m.captured(1);
        bool const gateway = isGateway(family);
        QDateTime const now = clock();
        QByteArray acks;
        for (QString const &record : commandRecords(r.body)) {
            QXmlStreamReader reader(record);
            reader.readNextStartElement();
            // The record says which device is meant; a number in the path is accepted but not
            // used. Device and time together identify a command, as commands have no id.
            int const deviceId = reader.attributes().value(QLatin1String("DeviceId")).toInt();
            QDateTime const dt = QDateTime::fromString(reader.attributes().value(QLatin1String("DateTime")).toString(),
                                                       QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            // Stays at -1 when no command matches. The made-up history is not in the book, so
            // cancelling one of its entries ends in a 404.
            int status = -1;
            for (AddedCommand &c : gateway ? book->gateway : book->node) {
                if (c.deviceId != deviceId || c.added != dt)
                    continue;
                // Possible during the first step alone, while the status is still 0. Cancelling a
                // second time changes nothing and is answered with success again, because the flag
                // already set gives the cancelled status below.
                if (!c.cancelled && statusAfter(gateway, c.added.secsTo(now)) == 0)
                    c.cancelled = true;
                status = c.cancelled ? cancelledStatus(gateway) : statusAfter(gateway, c.added.secsTo(now));
            }
            if (status < 0)
                return FakeService::error(404, QStringLiteral("No such command."), r.path);
            // Once the device has taken it, a command runs its course.
            if (status != cancelledStatus(gateway))
                return FakeService::error(409,
                                          gateway ? QStringLiteral("The gateway has already retrieved the command; it can no longer be cancelled.")
                                                  : QStringLiteral("The command has already left for the node; it can no longer be cancelled."),
                                          r.path);
            acks += '<' + family.toUtf8() + "Command DateTime=\"" + FakeService::dateTimeText(dt).toUtf8() + "\" DeviceId=\""
                + QByteArray::number(deviceId) + "\" Status=\"" + QByteArray::number(status) + "\"></" + family.toUtf8() + "Command>";
        }
        return FakeService::ok(FakeService::reply(family + QStringLiteral("CommandsPut"), acks));
    });
    service.on("POST", QStringLiteral("DeviceTransformationEquationValidator"), [&service](FakeRequest const &r, QRegularExpressionMatch const &) {
        QString const equation = FakeService::unescape(bodyAttribute(r.body, QStringLiteral("Equation")));
        QString const error = EquationCheck(equation).error();
        // The unit is looked up only for an equation that can be read; with an error it is sent
        // empty. It starts from the input's unit, which equationUnit() keeps or converts.
        QString const unit = error.isEmpty()
            ? equationUnit(equation, channelUnit(service.store(r.shortName), bodyAttribute(r.body, QStringLiteral("ChannelDeviceId")).toInt(),
                          bodyAttribute(r.body, QStringLiteral("ChannelDeviceChannelId")).toInt(),
                          bodyAttribute(r.body, QStringLiteral("ChannelDeviceTransformationId")).toInt(),
                          bodyAttribute(r.body, QStringLiteral("ChannelDeviceTransformationChannelId")).toInt()))
            : QString();
        // A wrong equation is a regular answer with Valid="0" and the explanation, not an HTTP
        // error, since the request itself was in order.
        QByteArray const verdict = "<TransformationEquationValidator Valid=\"" + QByteArray(error.isEmpty() ? "1" : "0")
            + "\" Unit=\"" + FakeService::escape(unit).toUtf8() + "\" Error=\"" + FakeService::escape(error).toUtf8()
            + "\"></TransformationEquationValidator>";
        return FakeService::ok(FakeService::reply(QStringLiteral("DeviceTransformationEquationValidatorPost"), verdict));
    });
    // The question goes nowhere; the demo says it was taken.
    service.on("POST", QStringLiteral("SupportRequest"), [](FakeRequest const &r, QRegularExpressionMatch const &) {
        // An empty question is reported in the Error attribute, and the HTTP answer is a success
        // in both cases.
        bool const asked = !bodyAttribute(r.body, QStringLiteral("Question")).isEmpty();
        return FakeService::ok(FakeService::reply(QStringLiteral("SupportRequestPost"),
                                                  asked ? "<SupportRequest Error=\"0\"></SupportRequest>"
                                                        : "<SupportRequest Error=\"1\"></SupportRequest>"));
    });
    installLiveRecords(service, clock);
    // A combined channel's change is answered with the whole stored record.
    service.on("PUT", QStringLiteral("CombinedDeviceChannels"), [&service](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The body is the declaration and the record, without a list around it.
        QString xml = QString::fromUtf8(r.body);
        // The search for the record starts behind the declaration. Without one indexOf() gives -1,
        // the sum is 0, and the first bracket of the body is found instead.
        xml = xml.mid(xml.indexOf(QLatin1Char('<'), xml.indexOf(QLatin1String("?>")) + 1)).trimmed();
        // A negative id means the text holds no usable record; it is turned away before anything
        // is stored.
        if (FakeOrganisation::idOf(xml) < 0)
            return FakeService::error(400, QStringLiteral("No combined device channel."), r.path);
        service.store(r.shortName).put(QStringLiteral("CombinedDeviceChannels"), xml);
        QByteArray const records = xml.toUtf8();
        return FakeService::ok(FakeService::reply(QStringLiteral("CombinedDeviceChannelsPut"), records));
    });
    // A new derived channel of the asked kind, last of its device, with one output.
    service.on("POST", QStringLiteral("DeviceTransformations"), [&service](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The position is the type number, from 0 to 20, which the test below has to match when a
        // kind is added. The names complete the element name, so number 5 makes a
        // DeviceTransformationCumulate.
        static char const *const kinds[] = {
            "Average", "MovingAverage", "Devudure", "Equation", "Sum", "Cumulate", "Minimum", "Maximum", "Integrate",
            "Remove", "Combine", "Hrm", "DiameterCorrection", "DiameterStatistics", "Filter", "Tendrix", "TimeShift",
            "DiameterStatisticsPlus", "PulseCompression", "PulseDecompression", "TendrixDigital"};
        // A missing or unreadable type reads as 0 and makes an Average.
        int const kind = r.queryValue(QStringLiteral("deviceTransformationTypeId")).toInt();
        if (kind < 0 || kind > 20)
            return FakeService::error(400, QStringLiteral("Unknown transformation type."), r.path);
        QString const resource = QStringLiteral("DeviceTransformations");
        QString const deviceId = r.queryValue(QStringLiteral("device_id"));
        // Counts the transformations the device has already, which places the new one last: with
        // two present, 0 and 1, it gets 2. The space in front of DeviceId keeps the search from
        // counting a ChannelDeviceId.
        int sortOrder = 0;
        for (FakeOrganisation::Record const &t : service.store(r.shortName).records(resource))
            if (t.xml.contains(QStringLiteral(" DeviceId=\"") + deviceId + QLatin1Char('"')))
                ++sortOrder;
        // Taken from the store of the account that asks, so numbers are unique within an
        // organisation.
        int const id = service.store(r.shortName).nextId(resource);
        QString const name = QStringLiteral("DeviceTransformation") + QLatin1String(kinds[kind]);
        QString const xml = QLatin1Char('<') + name
            + QStringLiteral(" Id=\"%1\" DeviceId=\"%2\" DeviceTransformationTypeId=\"%3\" SortOrder=\"%4\" Name=\"New\">")
                  .arg(id).arg(deviceId).arg(kind).arg(sortOrder)
            + element(QStringLiteral("DeviceTransformationChannel"),
                      {{QStringLiteral("DeviceTransformationId"), n(id)}, {QStringLiteral("DeviceTransformationChannelId"), QStringLiteral("0")},
                       {QStringLiteral("Name"), QStringLiteral("Output")}, {QStringLiteral("Unit"), QString()}})
            + QStringLiteral("</") + name + QLatin1Char('>');
        // The same text is stored and sent back, so the client sees the record as later requests
        // will return it. From now on the DeviceTransformation handler finds it in the store and
        // answers with an empty list of values.
        service.store(r.shortName).add(resource, xml, {r.queryValue(QStringLiteral("setup_id")).toInt()});
        return FakeService::ok(FakeService::reply(QStringLiteral("DeviceTransformationsPost"), xml.toUtf8()));
    });
}

}
