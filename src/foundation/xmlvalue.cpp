#include "xmlvalue.h"

#include "xml.h"

#include <QLocale>

namespace XmlValue {

QString fromInt(qint64 value)
{
    return QString::number(value);
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString fromDouble(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString fromDateTime(QDateTime const &value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString fromText(QString const &value)
{
    return Xml::stringToXmlString(value);
}

int toInt(QStringView text)
{
    return text.toString().toInt();
}

qint64 toInt64(QStringView text)
{
    return text.toString().toLongLong();
}

bool toBool(QStringView text)
{
    return toInt(text) != 0;
}

double toDouble(QStringView text)
{
    return text.toString().toDouble();
}

QString toText(QStringView text)
{
    return Xml::xmlStringToString(text.toString());
}

QDateTime toDateTime(QStringView text)
{
    return QDateTime::fromString(text.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

qint64 toSecs(QStringView text, bool *ok)
{
    const QDateTime dateTime = toDateTime(text);
    if (ok)
        *ok = dateTime.isValid();
    return dateTime.isValid() ? dateTime.toSecsSinceEpoch() : 0;
}

namespace {
template <typename T, typename Decode>
bool readWith(QXmlStreamAttributes const &attributes, const char *name, T &field, Decode decode)
{
    const QLatin1String key(name);
    if (!attributes.hasAttribute(key))
        return false;
    field = decode(attributes.value(key));
    return true;
}
} // namespace

bool read(QXmlStreamAttributes const &attributes, const char *name, int &field)
{
    return readWith(attributes, name, field, [](QStringRef v) { return toInt(v); });
}

bool read(QXmlStreamAttributes const &attributes, const char *name, qint64 &field)
{
    return readWith(attributes, name, field, [](QStringRef v) { return toInt64(v); });
}

bool read(QXmlStreamAttributes const &attributes, const char *name, bool &field)
{
    return readWith(attributes, name, field, [](QStringRef v) { return toBool(v); });
}

bool read(QXmlStreamAttributes const &attributes, const char *name, double &field)
{
    return readWith(attributes, name, field, [](QStringRef v) { return toDouble(v); });
}

bool read(QXmlStreamAttributes const &attributes, const char *name, QString &field)
{
    return readWith(attributes, name, field, [](QStringRef v) { return toText(v); });
}

bool read(QXmlStreamAttributes const &attributes, const char *name, QDateTime &field)
{
    return readWith(attributes, name, field, [](QStringRef v) { return toDateTime(v); });
}

} // namespace XmlValue

XmlLine::XmlLine(const char *element)
    : m_element(QLatin1String(element))
{
}

XmlLine &XmlLine::put(const char *name, QString const &encoded)
{
    m_text += QLatin1Char(' ');
    m_text += QLatin1String(name);
    m_text += QLatin1String("=\"");
    m_text += encoded;
    m_text += QLatin1Char('"');
    return *this;
}

XmlLine &XmlLine::add(const char *name, int value)
{
    return put(name, XmlValue::fromInt(value));
}

XmlLine &XmlLine::add(const char *name, qint64 value)
{
    return put(name, XmlValue::fromInt(value));
}

XmlLine &XmlLine::add(const char *name, bool value)
{
    return put(name, XmlValue::fromBool(value));
}

XmlLine &XmlLine::add(const char *name, double value)
{
    return put(name, XmlValue::fromDouble(value));
}

XmlLine &XmlLine::add(const char *name, QString const &value)
{
    return put(name, XmlValue::fromText(value));
}

XmlLine &XmlLine::add(const char *name, QDateTime const &value)
{
    return put(name, XmlValue::fromDateTime(value));
}

XmlLine &XmlLine::addRaw(const char *name, QString const &encoded)
{
    return put(name, encoded);
}

QString XmlLine::close() const
{
    return open() + end() + QLatin1Char('\n');
}

QString XmlLine::selfClose() const
{
    return QLatin1Char('<') + m_element + m_text + QLatin1String("/>\n");
}

QString XmlLine::open() const
{
    return QLatin1Char('<') + m_element + m_text + QLatin1Char('>');
}

QString XmlLine::end() const
{
    return QLatin1String("</") + m_element + QLatin1Char('>');
}
