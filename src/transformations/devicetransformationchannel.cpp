/*
 * Describes one output channel in four XML attributes and keeps its cached values in a private
 * base container. Changes to the cache pass through one wrapper, which carries the covered range
 * into the container's own fields and back out, so the public range and the container agree after
 * each change.
 */
#include "devicetransformationchannel.h"

#include "xmlvalue.h"

namespace {
const char ElementName[] = "DeviceTransformationChannel";
}

DeviceTransformationChannel::DeviceTransformationChannel() = default;

DeviceTransformationChannel::DeviceTransformationChannel(int deviceTransformationId,
                                                         int deviceTransformationChannelId)
    : DeviceTransformationId(deviceTransformationId)
    , DeviceTransformationChannelId(deviceTransformationChannelId)
{
}

DeviceTransformationChannel::~DeviceTransformationChannel() = default;

bool DeviceTransformationChannel::operator==(DeviceTransformationChannel const &other) const
{
    // Only the definition counts: two channels with different cached values still compare equal.
    return DeviceTransformationId == other.DeviceTransformationId
        && DeviceTransformationChannelId == other.DeviceTransformationChannelId
        && Name == other.Name && Unit == other.Unit;
}

bool DeviceTransformationChannel::operator!=(DeviceTransformationChannel const &other) const
{
    return !(*this == other);
}

QString DeviceTransformationChannel::stream()
{
    return XmlLine(ElementName)
        .add("DeviceTransformationId", DeviceTransformationId)
        .add("DeviceTransformationChannelId", DeviceTransformationChannelId)
        .add("Name", Name)
        .add("Unit", Unit)
        .close();
}

bool DeviceTransformationChannel::parseElement(QString name, QXmlStreamAttributes attributes)
{
    // Any other element leaves the record unchanged, yet the result is still true.
    if (name == QLatin1String(ElementName)) {
        XmlValue::read(attributes, "DeviceTransformationId", DeviceTransformationId);
        XmlValue::read(attributes, "DeviceTransformationChannelId", DeviceTransformationChannelId);
        XmlValue::read(attributes, "Name", Name);
        XmlValue::read(attributes, "Unit", Unit);
    }
    return true;
}

template<class Change>
void DeviceTransformationChannel::changeCache(Change change)
{
    // The container works on its own pair of range fields, so the public pair is copied in first
    // and the result copied out after the change. Without the first copy, a range assigned from
    // outside would be overlooked; without the second, the public pair would go stale.
    fromDateTime = coveredFromDateTime;
    tillDateTime = coveredTillDateTime;
    change();
    coveredFromDateTime = fromDateTime;
    coveredTillDateTime = tillDateTime;
}

// With three stamps and two values, the resize adds a 0.0 for the third stamp; with four values,
// the last is dropped.
void DeviceTransformationChannel::addData(QVector<QDateTime> newDateTimes, QVector<double> newValues)
{
    // The caller pads or cuts the values to the stamps; a chunk that comes
    // short must still not leave the cache's vectors out of step.
    newValues.resize(newDateTimes.size());
    changeCache([&] { DataContainer::addData(std::move(newDateTimes), std::move(newValues)); });
}

void DeviceTransformationChannel::clearData(QDateTime from, QDateTime till)
{
    changeCache([&] { DataContainer::clearData(from, till); });
}
