/*
 * Keeps a list of start and stop pairs beside the single input and carries them through XML as
 * elements of their own within the record. parseElement() tells an interval element from the
 * record's own by its name. The interval methods admit only pairs of two valid times, and the code
 * that reads index 0 and 1 without a check relies on that.
 */
#include "devicetransformationremove.h"

namespace {
const char IntervalElement[] = "DeviceTransformationRemoveInterval";
}

DeviceTransformationRemove::DeviceTransformationRemove()
    : DeviceTransformationRemove(0, 0, 0, 0)
{
}

DeviceTransformationRemove::DeviceTransformationRemove(int id, int deviceId,
                                                       int deviceTransformationTypeId,
                                                       int sortOrder)
    : DeviceTransformationSingleChannel(DeviceTransformationKind::Remove, id, deviceId,
                                        deviceTransformationTypeId, sortOrder)
{
    init();
}

DeviceTransformationRemove::~DeviceTransformationRemove() = default;

void DeviceTransformationRemove::init()
{
    DeviceTransformationSingleChannel::init();
    intervals.clear();
}

void DeviceTransformationRemove::clear()
{
    DeviceTransformation::clear();
    intervals.clear();
}

bool DeviceTransformationRemove::isPosition(int position) const
{
    return position >= 0 && position < intervals.size();
}

int DeviceTransformationRemove::addInterval(QDateTime start, QDateTime stop)
{
    // An invalid time on either side rejects the whole pair with -1. Otherwise the result is the
    // position of the new interval, 0 for the first one.
    if (!start.isValid() || !stop.isValid())
        return -1;
    intervals.append({start, stop});
    return intervals.size() - 1;
}

bool DeviceTransformationRemove::removeInterval(int position)
{
    if (!isPosition(position))
        return false;
    // Later intervals move down by one, so positions a caller has kept go stale: after removing 0
    // of three, the former 1 and 2 are 0 and 1.
    intervals.removeAt(position);
    return true;
}

bool DeviceTransformationRemove::setIntervalDateTime(int position, int end,
                                                     QDateTime const &dateTime)
{
    if (!isPosition(position) || !dateTime.isValid())
        return false;
    // The end is 0 for the start and 1 for the stop. It is not checked here, so the public setters
    // pass it as a constant.
    intervals[position][end] = dateTime;
    return true;
}

QDateTime DeviceTransformationRemove::intervalDateTime(int position, int end) const
{
    // Held times are valid, so an invalid result tells the caller that the position was out of
    // range.
    return isPosition(position) ? intervals.at(position).at(end) : QDateTime();
}

bool DeviceTransformationRemove::setIntervalStartDateTime(int position, QDateTime start)
{
    return setIntervalDateTime(position, 0, start);
}

QDateTime DeviceTransformationRemove::intervalStartDateTime(int position) const
{
    return intervalDateTime(position, 0);
}

bool DeviceTransformationRemove::setIntervalStopDateTime(int position, QDateTime stop)
{
    return setIntervalDateTime(position, 1, stop);
}

QDateTime DeviceTransformationRemove::intervalStopDateTime(int position) const
{
    return intervalDateTime(position, 1);
}

QString DeviceTransformationRemove::stream()
{
    QString lines;
    for (QList<QDateTime> const &interval : qAsConst(intervals)) {
        lines += XmlLine(IntervalElement)
                     .add("StartDateTime", interval.at(0))
                     .add("StopDateTime", interval.at(1))
                     .close();
    }
    return streamElement(singleInputFields(), lines);
}

bool DeviceTransformationRemove::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String(IntervalElement)) {
        QDateTime start;
        QDateTime stop;
        // An interval that cannot be read or has an invalid time is left out, and the method still
        // returns true.
        if (readInterval(attributes, &start, &stop))
            addInterval(start, stop);
    } else {
        parseKind(name, attributes, singleInputFields());
    }
    return true;
}

QString DeviceTransformationRemove::toolTip()
{
    QString text = toolTipFrame() + toolTipLine(QStringLiteral("Removed intervals:"));
    for (QList<QDateTime> const &interval : qAsConst(intervals))
        text += toolTipInterval(interval.at(0), interval.at(1));
    return text;
}
