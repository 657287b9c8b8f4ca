/*
 * Keeps the settings of a diameter correction and carries them between memory, XML and a tool tip.
 * Forced corrections and ignored intervals sit in two groups of parallel lists, where one position
 * names the same interval in each list of its group. The add, remove and set calls check positions
 * and dates before they write and report a refusal through their return value. While reading,
 * parseElement passes each interval element to the same add calls, and stream later writes the
 * lists back in position order together with the field table.
 */
#include "devicetransformationdiametercorrection.h"

namespace {
const char ForcedElement[] = "DeviceTransformationDiameterCorrectionForcedInterval";
const char IgnoredElement[] = "DeviceTransformationDiameterCorrectionIgnoredInterval";

// Replaces one date of a list and leaves its length alone, so the parallel lists stay aligned. The
// range test comes first because indexing a QList outside its bounds is undefined. With two
// entries, positions 0 and 1 are accepted, while -1 and 2 return false and change nothing.
bool setAt(QList<QDateTime> &list, int position, QDateTime const &dateTime)
{
    if (position < 0 || position >= list.size() || !dateTime.isValid())
        return false;
    list[position] = dateTime;
    return true;
}

// A position outside the list gives a default QDateTime, which is invalid, so a caller can
// recognise it with isValid().
QDateTime at(QList<QDateTime> const &list, int position)
{
    return position >= 0 && position < list.size() ? list.at(position) : QDateTime();
}
} // namespace

// Delegates with zero ids, so init() runs once, in the constructor below.
DeviceTransformationDiameterCorrection::DeviceTransformationDiameterCorrection()
    : DeviceTransformationDiameterCorrection(0, 0, 0, 0)
{
}

DeviceTransformationDiameterCorrection::DeviceTransformationDiameterCorrection(
    int id, int deviceId, int deviceTransformationTypeId, int sortOrder)
    : DeviceTransformationSingleChannel(DeviceTransformationKind::DiameterCorrection, id, deviceId,
                                        deviceTransformationTypeId, sortOrder)
{
    init();
}

DeviceTransformationDiameterCorrection::~DeviceTransformationDiameterCorrection() = default;

// The base part is reset first, then this class's own settings. A second call on a used object
// drops its intervals as well as its threshold.
void DeviceTransformationDiameterCorrection::init()
{
    DeviceTransformationSingleChannel::init();
    Threshold = 0.1;
    clearIntervals();
}

// Empties the intervals after the common clear. The threshold is not reset in this body; init()
// does that.
void DeviceTransformationDiameterCorrection::clear()
{
    DeviceTransformation::clear();
    clearIntervals();
}

// The five lists must be emptied together. A list left filled would shift its group: the next
// appended start would be at position 0 while its partner landed further on.
void DeviceTransformationDiameterCorrection::clearIntervals()
{
    forcedCorrectionIntervalStartDateTimes.clear();
    forcedCorrectionIntervalStopDateTimes.clear();
    forcedCorrectionIntervalCorrections.clear();
    ignoredIntervalStartDateTimes.clear();
    ignoredIntervalStopDateTimes.clear();
}

// The start list answers for the whole forced group. That holds because adding, removing and
// clearing change its three lists in step, so a true result also covers the stop and correction
// lists.
bool DeviceTransformationDiameterCorrection::isForced(int position) const
{
    return position >= 0 && position < forcedCorrectionIntervalStartDateTimes.size();
}

bool DeviceTransformationDiameterCorrection::isIgnored(int position) const
{
    return position >= 0 && position < ignoredIntervalStartDateTimes.size();
}

// Returns the position of the new interval, or -1 when either date is invalid, before any list has
// grown. Appending keeps earlier positions unchanged: the third interval added gets 2. Equal or
// overlapping intervals are stored as separate entries, and the correction is taken as given.
int DeviceTransformationDiameterCorrection::addForcedCorrectionInterval(QDateTime start,
                                                                        QDateTime stop,
                                                                        double correction)
{
    if (!start.isValid() || !stop.isValid())
        return -1;
    forcedCorrectionIntervalStartDateTimes.append(start);
    forcedCorrectionIntervalStopDateTimes.append(stop);
    forcedCorrectionIntervalCorrections.append(correction);
    return forcedCorrectionIntervalStartDateTimes.size() - 1;
}

// Later intervals move down by one. After removing position 1 of three, the former position 2
// answers to 1, so positions held by a caller must be refreshed, and several removals are best
// done from the highest position down.
bool DeviceTransformationDiameterCorrection::removeForcedCorrectionInterval(int position)
{
    if (!isForced(position))
        return false;
    forcedCorrectionIntervalStartDateTimes.removeAt(position);
    forcedCorrectionIntervalStopDateTimes.removeAt(position);
    forcedCorrectionIntervalCorrections.removeAt(position);
    return true;
}

bool DeviceTransformationDiameterCorrection::setForcedCorrectionIntervalStartDateTime(
    int position, QDateTime start)
{
    return setAt(forcedCorrectionIntervalStartDateTimes, position, start);
}

bool DeviceTransformationDiameterCorrection::setForcedCorrectionIntervalStopDateTime(
    int position, QDateTime stop)
{
    return setAt(forcedCorrectionIntervalStopDateTimes, position, stop);
}

QDateTime DeviceTransformationDiameterCorrection::forcedCorrectionIntervalStartDateTime(
    int position) const
{
    return at(forcedCorrectionIntervalStartDateTimes, position);
}

QDateTime DeviceTransformationDiameterCorrection::forcedCorrectionIntervalStopDateTime(
    int position) const
{
    return at(forcedCorrectionIntervalStopDateTimes, position);
}

// The position is checked against the start list, which has the same length as the correction
// list.
bool DeviceTransformationDiameterCorrection::setForcedCorrectionIntervalCorrection(
    int position, double correction)
{
    if (!isForced(position))
        return false;
    forcedCorrectionIntervalCorrections[position] = correction;
    return true;
}

// An unknown position gives 0.0, which can also be a stored correction, so the result alone does
// not tell the two apart.
double DeviceTransformationDiameterCorrection::forcedCorrectionIntervalCorrection(
    int position) const
{
    return isForced(position) ? forcedCorrectionIntervalCorrections.at(position) : 0.0;
}

// Follows the same contract as the forced add, with positions counted separately: position 0 here
// and position 0 there are unrelated intervals.
int DeviceTransformationDiameterCorrection::addIgnoredInterval(QDateTime start, QDateTime stop)
{
    if (!start.isValid() || !stop.isValid())
        return -1;
    ignoredIntervalStartDateTimes.append(start);
    ignoredIntervalStopDateTimes.append(stop);
    return ignoredIntervalStartDateTimes.size() - 1;
}

// Both lists lose the same position, which keeps each remaining start beside its own stop.
bool DeviceTransformationDiameterCorrection::removeIgnoredInterval(int position)
{
    if (!isIgnored(position))
        return false;
    ignoredIntervalStartDateTimes.removeAt(position);
    ignoredIntervalStopDateTimes.removeAt(position);
    return true;
}

bool DeviceTransformationDiameterCorrection::setIgnoredIntervalStartDateTime(int position,
                                                                             QDateTime start)
{
    return setAt(ignoredIntervalStartDateTimes, position, start);
}

bool DeviceTransformationDiameterCorrection::setIgnoredIntervalStopDateTime(int position,
                                                                            QDateTime stop)
{
    return setAt(ignoredIntervalStopDateTimes, position, stop);
}

QDateTime DeviceTransformationDiameterCorrection::ignoredIntervalStartDateTime(int position) const
{
    return at(ignoredIntervalStartDateTimes, position);
}

QDateTime DeviceTransformationDiameterCorrection::ignoredIntervalStopDateTime(int position) const
{
    return at(ignoredIntervalStopDateTimes, position);
}

XmlFields<DeviceTransformationDiameterCorrection> const &
DeviceTransformationDiameterCorrection::fields()
{
    using R = DeviceTransformationDiameterCorrection;
    // The table holds pointers to members instead of values, so one static table, built on the
    // first call, serves every object. Writing and reading share it, which keeps the attribute
    // name the same in both directions.
    static const XmlFields<R> table = withInput<R>({{"Threshold", &R::Threshold}});
    return table;
}

// Builds one line per interval, forced ones first, and hands them to streamElement with the field
// table. The attribute names must match those that parseElement reads, or saved intervals would
// not come back.
QString DeviceTransformationDiameterCorrection::stream()
{
    QString lines;
    for (int i = 0; i < forcedCorrectionIntervalStartDateTimes.size(); ++i) {
        lines += XmlLine(ForcedElement)
                     .add("StartDateTime", forcedCorrectionIntervalStartDateTimes.at(i))
                     .add("StopDateTime", forcedCorrectionIntervalStopDateTimes.at(i))
                     .add("Correction", forcedCorrectionIntervalCorrections.at(i))
                     .close();
    }
    for (int i = 0; i < ignoredIntervalStartDateTimes.size(); ++i) {
        lines += XmlLine(IgnoredElement)
                     .add("StartDateTime", ignoredIntervalStartDateTimes.at(i))
                     .add("StopDateTime", ignoredIntervalStopDateTimes.at(i))
                     .close();
    }
    return streamElement(fields(), lines);
}

// Sorts an element by its name: the two interval names add to the lists, and other names go to
// parseKind. Intervals accumulate over calls, since nothing is cleared here.
bool DeviceTransformationDiameterCorrection::parseElement(QString name,
                                                          QXmlStreamAttributes xml)
{
    QDateTime start;
    QDateTime stop;
    if (name == QLatin1String(ForcedElement)) {
        // An interval without its correction is not read at all.
        double correction = 0.0;
        // The tests run left to right, and the interval is added only after the attribute is
        // present, both dates are read and the number is parsed. A failure at any step leaves the
        // lists untouched.
        if (xml.hasAttribute(QLatin1String("Correction")) && readInterval(xml, &start, &stop)
            && XmlValue::read(xml, "Correction", correction))
            addForcedCorrectionInterval(start, stop, correction);
    } else if (name == QLatin1String(IgnoredElement)) {
        if (readInterval(xml, &start, &stop))
            addIgnoredInterval(start, stop);
    } else {
        parseKind(name, xml, fields());
    }
    // The result is true even for an interval that was skipped, so it does not tell the caller
    // whether anything was stored.
    return true;
}

QString DeviceTransformationDiameterCorrection::toolTip()
{
    QString text = toolTipFrame()
        + toolTipLine(QLatin1String("Threshold: ") + toolTipNumber(Threshold)
                      + QLatin1String(" (s^-1)"));
    // The heading is written only when there are intervals to list below it.
    if (!forcedCorrectionIntervalStartDateTimes.isEmpty()) {
        text += toolTipLine(QStringLiteral("Forced corrections:"));
        for (int i = 0; i < forcedCorrectionIntervalStartDateTimes.size(); ++i) {
            text += toolTipInterval(forcedCorrectionIntervalStartDateTimes.at(i),
                                    forcedCorrectionIntervalStopDateTimes.at(i))
                + QLatin1String(", correction: ")
                + toolTipNumber(forcedCorrectionIntervalCorrections.at(i));
        }
    }
    if (!ignoredIntervalStartDateTimes.isEmpty()) {
        text += toolTipLine(QStringLiteral("Ignored intervals:"));
        for (int i = 0; i < ignoredIntervalStartDateTimes.size(); ++i)
            text += toolTipInterval(ignoredIntervalStartDateTimes.at(i),
                                    ignoredIntervalStopDateTimes.at(i));
    }
    return text;
}
