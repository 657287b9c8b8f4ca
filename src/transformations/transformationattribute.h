#pragma once

#include "xmlvalue.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <QXmlStreamAttributes>

#include <variant>

// One attribute of a record's start tag bound to its field. A record lists
// its attributes once, in their order, and writes and reads them from that
// list, so that it reads every attribute it writes and nothing more.
class TransformationAttribute
{
public:
    TransformationAttribute(const char *name, int &field) : m_name(name), m_field(&field) {}
    TransformationAttribute(const char *name, double &field) : m_name(name), m_field(&field) {}
    TransformationAttribute(const char *name, bool &field) : m_name(name), m_field(&field) {}
    TransformationAttribute(const char *name, QString &field) : m_name(name), m_field(&field) {}
    TransformationAttribute(const char *name, QDateTime &field) : m_name(name), m_field(&field) {}

    void write(XmlLine &line) const
    {
        std::visit([&](auto *field) { line.add(m_name, *field); }, m_field);
    }
    void read(QXmlStreamAttributes const &attributes) const
    {
        std::visit([&](auto *field) { XmlValue::read(attributes, m_name, *field); }, m_field);
    }

private:
    const char *m_name;
    std::variant<int *, double *, bool *, QString *, QDateTime *> m_field;
};

using TransformationAttributes = QVector<TransformationAttribute>;

inline void writeAttributes(XmlLine &line, TransformationAttributes const &attributes)
{
    for (TransformationAttribute const &attribute : attributes)
        attribute.write(line);
}

inline void readAttributes(QXmlStreamAttributes const &xml, TransformationAttributes const &attributes)
{
    for (TransformationAttribute const &attribute : attributes)
        attribute.read(xml);
}

// The five fields that name an input channel, shared by the input reference
// of the single-input kinds and by the input selection.
inline TransformationAttributes inputAttributes(int &deviceId, int &type, int &deviceChannelId,
                                                int &transformationId, int &transformationChannelId)
{
    return {{"ChannelDeviceId", deviceId},
            {"ChannelType", type},
            {"ChannelDeviceChannelId", deviceChannelId},
            {"ChannelDeviceTransformationId", transformationId},
            {"ChannelDeviceTransformationChannelId", transformationChannelId}};
}
