#include "devicetransformationtypes.h"

#include "xmlvalue.h"

namespace {
const char ChannelElement[] = "DeviceTransformationTypeChannel";
}

DeviceTransformationType::DeviceTransformationType() = default;

DeviceTransformationType::DeviceTransformationType(int id, QString name)
    : Id(id)
    , Name(std::move(name))
{
}

DeviceTransformationType::~DeviceTransformationType() = default;

bool DeviceTransformationType::operator==(DeviceTransformationType const &other) const
{
    return Id == other.Id && Name == other.Name && NumChannels == other.NumChannels;
}

bool DeviceTransformationType::operator!=(DeviceTransformationType const &other) const
{
    return !(*this == other);
}

QString DeviceTransformationType::stream()
{
    XmlLine line("DeviceTransformationType");
    line.add("Id", Id).add("Name", Name).add("NumChannels", NumChannels).add("Description",
                                                                             Description);
    QString text = line.open() + QLatin1Char('\n');
    for (int i = 0; i < channelIds.size(); ++i) {
        text += QLatin1String("  ")
            + XmlLine(ChannelElement)
                  .add("ChannelId", channelIds.at(i))
                  // Public lists an owner may have left out of step.
                  .add("Name", channelNames.value(i))
                  .add("Unit", channelUnits.value(i))
                  .close();
    }
    return text + line.end() + QLatin1Char('\n');
}

bool DeviceTransformationType::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("DeviceTransformationType")) {
        // A type read again (the catalogue reloaded) takes the element's
        // channels; only a later element of the same list read for the same
        // type adds its channels to those of the first.
        if (!m_mergeChannels) {
            channelIds.clear();
            channelNames.clear();
            channelUnits.clear();
        }
        m_mergeChannels = false;
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "Name", Name);
        XmlValue::read(attributes, "NumChannels", NumChannels);
        XmlValue::read(attributes, "Description", Description);
    } else if (name == QLatin1String(ChannelElement)) {
        // Only a complete channel is taken, so the three lists stay parallel.
        int channelId = 0;
        QString channelName;
        QString channelUnit;
        if (XmlValue::read(attributes, "ChannelId", channelId)
            && XmlValue::read(attributes, "Name", channelName)
            && XmlValue::read(attributes, "Unit", channelUnit)) {
            channelIds.append(channelId);
            channelNames.append(channelName);
            channelUnits.append(channelUnit);
        }
    }
    return true;
}

DeviceTransformationType *DeviceTransformationTypes::addParsed(QXmlStreamAttributes const &attributes)
{
    DeviceTransformationType *type = add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
                                         XmlValue::toText(attributes.value(QLatin1String("Name"))));
    if (m_met.serial != parseSerial()) {
        m_met.serial = parseSerial();
        m_met.types.clear();
    }
    type->m_mergeChannels = m_met.types.contains(type);
    m_met.types.insert(type);
    return type;
}

bool DeviceTransformationTypes::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String(recordElement))
        return XmlList::parseElement(name, attributes);
    int const before = size();
    DeviceTransformationType *type = addParsed(attributes);
    // The element's Id and Name are those addParsed() took, so the record's
    // keys do not move while it reads (in the steps of a stepped read: one
    // type may be as large as a list).
    if (size() > before) {
        parseChild(*type, name, [this, type](bool whole) {
            if (!whole)
                removeWhere([type](DeviceTransformationType const &t) { return &t == type; });
        });
        return true;
    }
    // One held already is read into a copy: an element that breaks off
    // leaves it as it was.
    auto copy = std::make_shared<DeviceTransformationType>(*type);
    parseChild(*copy, name, [type, copy](bool whole) {
        if (whole)
            *type = *copy;
    });
    return true;
}

DeviceTransformationType *DeviceTransformationTypes::add(int id, QString const &name)
{
    return addWith(id, name, [&] { return DeviceTransformationType(id, name); });
}
