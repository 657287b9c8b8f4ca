/*
 * Keeps a device's attributes in step with their XML form and maintains its cache of measured
 * values. The cache is a set of parallel vectors: dateTimes and seconds hold the same stamps in
 * two forms, and values holds one vector per entry of channelIds, at the same position. Channels
 * are registered through addChannel before addData brings their values, because a chunk's vectors
 * are matched to channels by position alone. addData works out one merge plan and applies it to
 * stamps and channels alike, then records in m_order whether the stamps ascend. channelData and
 * dataCount pass that flag on to their range searches.
 */
#include "device.h"

#include <QDebug>

Device::Device(int id, int deviceTypeId)
    : Id(id), DeviceTypeId(deviceTypeId)
{
}

bool Device::operator==(Device const &other) const
{
    return Id == other.Id && SerialNumber == other.SerialNumber && Description == other.Description
        && DeviceTypeId == other.DeviceTypeId && LocationLatitude == other.LocationLatitude
        && LocationLongitude == other.LocationLongitude && LocationAltitude == other.LocationAltitude;
}

// FromDateTime and TillDateTime are read by parseElement but not written here, and neither is the
// value cache, so a device read back from this line has lost both.
QString Device::stream()
{
    return XmlLine("Device")
        .add("Id", Id)
        .add("Type", Type)
        .add("SerialNumber", SerialNumber)
        .add("Description", Description)
        .add("DeviceTypeId", DeviceTypeId)
        .add("CombinedDeviceCategoryId", CombinedDeviceCategoryId)
        .add("LocationLatitude", LocationLatitude)
        .add("LocationLongitude", LocationLongitude)
        .add("LocationAltitude", LocationAltitude)
        .close();
}

bool Device::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("Device"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Type", Type);
    XmlValue::read(attributes, "SerialNumber", SerialNumber);
    XmlValue::read(attributes, "Description", Description);
    XmlValue::read(attributes, "DeviceTypeId", DeviceTypeId);
    XmlValue::read(attributes, "CombinedDeviceCategoryId", CombinedDeviceCategoryId);
    XmlValue::read(attributes, "LocationLatitude", LocationLatitude);
    XmlValue::read(attributes, "LocationLongitude", LocationLongitude);
    XmlValue::read(attributes, "LocationAltitude", LocationAltitude);
    XmlValue::read(attributes, "FromDateTime", FromDateTime);
    XmlValue::read(attributes, "TillDateTime", TillDateTime);
    return true;
}

// channelIds and values grow together, so position i means the same channel in both. A repeated id
// is ignored and its vector keeps its values.
void Device::addChannel(int channelId)
{
    if (channelIds.contains(channelId))
        return;
    channelIds.append(channelId);
    // The vector starts empty even when stamps are already cached. With 100 stamps it is out of
    // step (0 against 100), so channelData returns nothing for it until a whole-chunk merge fills
    // it.
    values.append(QVector<double>());
}

void Device::clearData()
{
    FromDateTime = QDateTime();
    TillDateTime = QDateTime();
    dateTimes.clear();
    seconds.clear();
    // The inner vectors are emptied, not values itself, so the positions still match channelIds
    // and the next addData finds its channels.
    for (QVector<double> &channel : values)
        channel.clear();
    m_order.set(true, 0);
}

// The arguments are taken by value because invalid stamps are cut out of them before the merge.
void Device::addData(QVector<QDateTime> newDateTimes, QVector<QVector<double>> newValues)
{
    if (newDateTimes.isEmpty())
        return;
    // Converted before the pruning, so that the positions found in newDateTimes are valid for
    // newSeconds too.
    QVector<double> newSeconds = DataMerge::secondsOf(newDateTimes);
    // The size before pruning is kept because newDateTimes shrinks first. With 5 stamps and one
    // invalid, a channel of 5 values must still be compared with 5, not 4, to lose its matching
    // value.
    const int chunkCount = newDateTimes.size();
    const QVector<int> invalid = DataMerge::invalidPositions(newDateTimes);
    if (!invalid.isEmpty()) {
        DataMerge::removePositions(newDateTimes, invalid);
        DataMerge::removePositions(newSeconds, invalid);
        // Only vectors that run parallel to the stamps can lose positions.
        for (QVector<double> &channel : newValues)
            if (channel.size() == chunkCount)
                DataMerge::removePositions(channel, invalid);
        if (newDateTimes.isEmpty())
            return;
    }
    DataMerge::reportBadData("Device::addData", newDateTimes, newSeconds);

    // The count and the order describe the cache before the merge, so both are taken before any
    // vector changes.
    const int cachedCount = dateTimes.size();
    const bool wasAscending = m_order.ascending(seconds);
    const DataMerge::MergePlan plan = DataMerge::plan(seconds, newSeconds, wasAscending);
    // With nothing cached, the start of the span is replaced by the chunk's first remaining stamp,
    // whatever was read from XML before.
    if (dateTimes.isEmpty())
        FromDateTime = newDateTimes.first();

    // A channel is merged only when both its cached vector and its chunk
    // vector run parallel to their stamps; the whole-chunk case also brings
    // a channel that had fallen out of step back in line.
    const bool whole = plan.kind == DataMerge::MergePlan::Whole;
    const bool changes = plan.kind != DataMerge::MergePlan::Unchanged;
    // Chunk vector i belongs to channelIds[i]. A channel skipped in this loop keeps its old length
    // while the stamps may grow: 100 values stay 100 when 10 stamps are appended, and channelData
    // then refuses the channel.
    for (int i = 0; changes && i < values.size(); ++i) {
        if (i >= newValues.size()) {
            qDebug() << "Device::addData - no values for channel" << channelIds.value(i) << "of device" << Id;
            continue;
        }
        if (newValues.at(i).size() != newDateTimes.size()) {
            qDebug() << "Device::addData - channel" << channelIds.value(i) << "of device" << Id << "has"
                     << newValues.at(i).size() << "values for" << newDateTimes.size() << "stamps";
            continue;
        }
        // The plan's positions refer to the cached stamps, so they fit only a channel vector of
        // that same length.
        if (!whole && values.at(i).size() != cachedCount) {
            qDebug() << "Device::addData - channel" << channelIds.value(i) << "of device" << Id
                     << "is out of step with the cache:" << values.at(i).size() << "values for" << cachedCount
                     << "stamps";
            continue;
        }
        DataMerge::apply(values[i], newValues.at(i), plan);
    }
    if (changes && newValues.size() > values.size())
        qDebug() << "Device::addData -" << newValues.size() - values.size()
                 << "value vectors beyond the cached channels of device" << Id << "dropped";
    DataMerge::apply(dateTimes, newDateTimes, plan);
    DataMerge::apply(seconds, newSeconds, plan);

    // Needs the merged seconds, so it follows the apply calls. No decreasing pair means ascending,
    // and that result is stored with the new size for the next search or merge.
    const QVector<int> pairs = DataMerge::decreasingPairs(seconds, plan, newSeconds.size(), wasAscending);
    reportDiscontinuities(pairs);
    m_order.set(pairs.isEmpty(), seconds.size());
    DataMerge::widenSpan(FromDateTime, TillDateTime, dateTimes);
}

// Each entry is the first position of a pair and i + 1 is read as well, so no entry may be the
// last position.
void Device::reportDiscontinuities(QVector<int> const &pairs) const
{
    for (const int i : pairs) {
        qDebug() << "Device::addData - Discontinuity @" << seconds.at(i) << seconds.at(i + 1);
        qDebug() << "Device::addData - Discontinuity @" << dateTimes.at(i) << dateTimes.at(i + 1);
        qDebug() << "Device::addData -" << dateTimes.size() << seconds.size();
        for (int c = 0; c < values.size(); ++c)
            qDebug() << "Device::addData -" << c << values.at(c).size();
    }
}

// Null output pointers are skipped. On an early return the outputs are left untouched, so a caller
// that reuses its vectors still finds the old contents in them.
void Device::channelData(int channelId, QDateTime from, QDateTime till, QVector<QDateTime> *outDateTimes,
                         QVector<double> *outSeconds, QVector<double> *outValues, bool neighbours) const
{
    int start = 0;
    int end = -1;
    if (!DataMerge::range(dateTimes, seconds, m_order.ascending(seconds), FromDateTime, TillDateTime, from,
                          till, neighbours, &start, &end))
        return;
    const int position = channelIds.indexOf(channelId);
    if (position < 0 || position >= values.size())
        return;
    QVector<double> const &channel = values.at(position);
    // start and end were found in the stamps; in a channel vector of another length they would
    // pick the wrong values or run past its end.
    if (channel.size() != dateTimes.size()) {
        qDebug() << "Device::channelData - channel" << channelId << "of device" << Id << "holds"
                 << channel.size() << "values for" << dateTimes.size() << "stamps";
        return;
    }
    if (outDateTimes)
        *outDateTimes = DataMerge::run(dateTimes, start, end);
    if (outSeconds)
        *outSeconds = DataMerge::run(seconds, start, end);
    if (outValues)
        *outValues = DataMerge::run(channel, start, end);
}

// Counts stamps of the shared time base, so the result says nothing about a single channel.
int Device::dataCount(double from, double till) const
{
    return DataMerge::count(seconds, from, till, m_order.ascending(seconds));
}

// The first cached stamp, as opposed to FromDateTime, which may come from XML without any data. If
// the stamps do not ascend, it need not be the earliest.
QDateTime Device::fromDateTimeActual() const
{
    return dateTimes.isEmpty() ? QDateTime() : dateTimes.first();
}

QDateTime Device::tillDateTimeActual() const
{
    return dateTimes.isEmpty() ? QDateTime() : dateTimes.last();
}

Device *Devices::addParsed(QXmlStreamAttributes const &attributes)
{
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toInt(attributes.value(QLatin1String("DeviceTypeId"))));
}

void Devices::clearData()
{
    for (int i = 0; i < items.size(); ++i)
        pointerAt(i)->clearData();
}
