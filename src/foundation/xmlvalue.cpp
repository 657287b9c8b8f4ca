#include "xmlvalue.h"

#include "localtimeoffsets.h"
#include "xml.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>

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
    if (!value.isValid())
        return QString();
    // The form is local wall-clock time; a stamp in another spec is moved
    // there first, or it would read back shifted by its offset.
    QString const format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return value.timeSpec() == Qt::LocalTime ? value.toString(format)
                                             : value.toLocalTime().toString(format);
}

QString fromText(QString const &value)
{
    return Xml::stringToXmlString(value);
}

namespace {

// Plain decimals ("-"? digits, at most `digits` of them) read by hand: they
// are nearly every number of a reply, and the general reading is several
// times slower. Anything else is left to Qt.
bool plainDecimal(QStringView text, int digits, qint64 *value)
{
    int i = 0;
    bool const negative = !text.isEmpty() && text[0] == QLatin1Char('-');
    if (negative)
        i = 1;
    int const count = int(text.size()) - i;
    if (count < 1 || count > digits)
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        char16_t const c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
    }
    *value = negative ? -result : result;
    return true;
}

} // namespace

int toInt(QStringView text)
{
    qint64 value = 0;
    return plainDecimal(text, 9, &value) ? int(value) : text.toInt();
}

qint64 toInt64(QStringView text)
{
    qint64 value = 0;
    return plainDecimal(text, 18, &value) ? value : text.toLongLong();
}

bool toBool(QStringView text)
{
    return toInt(text) != 0;
}

double toDouble(QStringView text)
{
    // A plain number ("-"? digits, a point, an exponent) is read from a
    // narrow copy on the stack: the general reading makes a string first.
    // Both round correctly, so they give the same value.
    double value = 0;
    char narrow[40];
    const int size = int(text.size());
    bool plain = size > 0 && size < int(sizeof narrow);
    for (int i = 0; plain && i < size; ++i) {
        const char16_t c = text[i].unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'e' || c == u'E' || c == u'+';
        narrow[i] = char(c);
    }
    if (plain) {
        const auto result = std::from_chars(narrow, narrow + size, value);
        plain = result.ec == std::errc() && result.ptr == narrow + size;
    }
    if (!plain)
        value = text.toDouble();
    // "nan", "inf" and overflowing texts are no usable field value either.
    return std::isfinite(value) ? value : 0.0;
}

namespace {
// Every escape code starts with '&' or ';'.
bool plainText(QStringView text)
{
    for (QChar const c : text)
        if (c == QLatin1Char('&') || c == QLatin1Char(';'))
            return false;
    return true;
}
} // namespace

namespace {

// The texts of one parse by their hash, one per slot: a text that comes
// again finds its string; a new one takes the slot. Long texts (descriptions,
// messages) rarely repeat and are not held.
class TextTable
{
public:
    static constexpr int maxLength = 32;

    QString of(QStringView text)
    {
        const std::size_t size = std::size_t(text.size());
        quint32 hash = 2166136261u;
        for (QChar const c : text)
            hash = (hash ^ c.unicode()) * 16777619u;
        QString &held = m_slots[(hash ^ (hash >> 15)) & (slotCount - 1)];
        if (std::size_t(held.size()) != size
            || std::memcmp(held.constData(), text.data(), size * sizeof(QChar)) != 0)
            held = text.toString();
        return held;
    }

private:
    static constexpr std::size_t slotCount = 4096;
    QString m_slots[slotCount];
};

struct SharedState
{
    int depth = 0;
    TextTable *table = nullptr;
};

SharedState &sharedState()
{
    thread_local SharedState state;
    return state;
}

QString plainString(QStringView text)
{
    SharedState const &state = sharedState();
    if (state.table && !text.isEmpty() && text.size() <= TextTable::maxLength)
        return state.table->of(text);
    return text.toString();
}

} // namespace

SharedTexts::SharedTexts()
{
    SharedState &state = sharedState();
    if (state.depth++ == 0)
        state.table = new TextTable;
}

SharedTexts::~SharedTexts()
{
    SharedState &state = sharedState();
    if (--state.depth == 0) {
        delete state.table;
        state.table = nullptr;
    }
}

QString toText(QStringView text)
{
    return plainText(text) ? plainString(text) : Xml::xmlStringToString(text.toString());
}

namespace {

// "yyyy-MM-dd hh:mm:ss" read by hand: QDateTime::fromString() is far too slow
// for the reply parsers' inner loop. Digits only, ranges as QDate and QTime
// accept them.
struct Stamp
{
    int year, month, day, hour, minute, second;
};

bool readStamp(QStringView text, Stamp *stamp)
{
    if (text.size() != 19 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-')
        || text[10] != QLatin1Char(' ') || text[13] != QLatin1Char(':')
        || text[16] != QLatin1Char(':'))
        return false;
    auto number = [&](int from, int count, int *value) {
        int result = 0;
        for (int i = from; i < from + count; ++i) {
            char16_t const c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            result = result * 10 + (c - u'0');
        }
        *value = result;
        return true;
    };
    return number(0, 4, &stamp->year) && number(5, 2, &stamp->month) && number(8, 2, &stamp->day)
        && number(11, 2, &stamp->hour) && number(14, 2, &stamp->minute)
        && number(17, 2, &stamp->second) && QDate::isValid(stamp->year, stamp->month, stamp->day)
        && stamp->hour < 24 && stamp->minute < 60 && stamp->second < 60;
}

qint64 wallMSecs(Stamp const &s)
{
    return LocalTimeOffsets::wallMSecs(QDate(s.year, s.month, s.day).toJulianDay(),
                                       ((s.hour * 60 + s.minute) * 60 + s.second) * 1000);
}

} // namespace

QDateTime toDateTime(QStringView text)
{
    return toDateTime(text, QDateTime());
}

QDateTime toDateTime(QStringView text, QDateTime const &previous)
{
    Stamp s;
    if (!readStamp(text, &s))
        return QDateTime();
    qint64 const wall = wallMSecs(s);
    QDateTime local;
    if (LocalTimeOffsets::cachedLocalDateTime(wall, &local))
        return local;
    qint64 epoch = 0;
    // Next to a daylight-saving change: invalid in the skipped hour; in a
    // repeated one the earlier instant, unless the run already passed it.
    if (!LocalTimeOffsets::resolveEpochMSecs(wall, &epoch))
        return QDateTime();
    qint64 later = 0;
    if (previous.isValid() && epoch < previous.toMSecsSinceEpoch()
        && LocalTimeOffsets::laterEpochMSecs(wall, &later))
        epoch = later;
    return QDateTime::fromMSecsSinceEpoch(epoch, Qt::LocalTime);
}

qint64 toSecs(QStringView text, bool *ok)
{
    Stamp s;
    qint64 epoch = 0;
    bool const read = readStamp(text, &s) && LocalTimeOffsets::toEpochMSecs(wallMSecs(s), &epoch);
    if (ok)
        *ok = read;
    return read ? epoch / 1000 : 0;
}

namespace {
// Finds the attribute; false when absent (an empty one is present).
bool valueOf(QXmlStreamAttributes const &attributes, const char *name, QStringRef *value)
{
    // One pass over the attributes; the length is compared before the text,
    // as most names differ in it.
    const int size = int(std::strlen(name));
    for (QXmlStreamAttribute const &attribute : attributes) {
        const QStringRef key = attribute.qualifiedName();
        if (key.size() != size)
            continue;
        const QChar *const text = key.unicode();
        int i = 0;
        while (i < size && text[i].unicode() == static_cast<unsigned char>(name[i]))
            ++i;
        if (i == size) {
            *value = attribute.value();
            return true;
        }
    }
    return false;
}

bool sameText(QString const &field, QStringRef const &text)
{
    return field.size() == text.size()
        && std::memcmp(field.constData(), text.unicode(), std::size_t(text.size()) * sizeof(QChar)) == 0;
}

template <typename T, typename Decode>
bool readWith(QXmlStreamAttributes const &attributes, const char *name, T &field, Decode decode)
{
    QStringRef value;
    if (!valueOf(attributes, name, &value))
        return false;
    field = decode(value);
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
    QStringRef value;
    if (!valueOf(attributes, name, &value))
        return false;
    // A field that already holds the text (read before, or a reload) keeps
    // its string: no new copy per record.
    if (plainText(value)) {
        if (!sameText(field, value))
            field = plainString(value);
    } else {
        field = toText(value);
    }
    return true;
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
