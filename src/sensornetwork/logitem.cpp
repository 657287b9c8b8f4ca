/*
 * Holds one log line, writes it as a LogItem element and reads it back from two sources: our own
 * stored form and a reply of the service. parseElement() takes the stored form attribute by
 * attribute, while fromReply() wants all four attributes and leaves the item alone otherwise. Both
 * hand the stamp text to replyDateTime(), which splits it into whole seconds and a fraction and
 * returns an invalid time for text it cannot read.
 */
#include "logitem.h"

#include "localtimeoffsets.h"
#include "xmlvalue.h"

namespace {

const QString ownFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

// Whole digits only, at most `maxDigits` of them read; -1 when none.
int leadingDigits(QStringView text, int maxDigits, int *used)
{
    int value = 0;
    int n = 0;
    // Digits past maxDigits are counted but not added to the value: "1239" with a limit of 3 gives
    // 123 and 4 used, so the caller can still tell whether the text was digits to its end.
    // isDigit() alone would let digits of other scripts through, for which subtracting '0' gives
    // no digit value.
    while (n < text.size() && text[n].isDigit() && text[n].unicode() < 128) {
        if (n < maxDigits)
            value = value * 10 + (text[n].unicode() - '0');
        ++n;
    }
    *used = n;
    return n ? value : -1;
}

} // namespace

LogItem::LogItem()
{
    // A log holds many lines and few are ever parsed: parse() makes the
    // reader again when it is needed.
    Xml::clear();
}

LogItem::LogItem(int deviceId, QDateTime dateTime, LogItemType type, QString message)
    : DeviceId(deviceId)
    , DateTime(std::move(dateTime))
    , Type(type)
    , Message(std::move(message))
{
    Xml::clear();
}

LogItem::~LogItem() = default;

bool LogItem::operator==(LogItem const &other) const
{
    return DeviceId == other.DeviceId && DateTime == other.DateTime && Type == other.Type
        && Message == other.Message;
}

bool LogItem::operator!=(LogItem const &other) const
{
    return !(*this == other);
}

QString LogItem::stream()
{
    XmlLine line("LogItem");
    line.add("DeviceId", DeviceId);
    line.addRaw("DateTime", DateTime.isValid() ? DateTime.toLocalTime().toString(ownFormat) : QString());
    line.add("Type", int(Type));
    line.add("Message", Message);
    return line.close();
}

bool LogItem::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("LogItem"))
        return true;
    XmlValue::read(attributes, "DeviceId", DeviceId);
    if (attributes.hasAttribute(QLatin1String("DateTime"))) {
        QStringView const text = attributes.value(QLatin1String("DateTime"));
        // Our own form always has three digits.
        DateTime = text.size() == 23 ? replyDateTime(text, Fraction::SecondFraction) : QDateTime();
    }
    if (attributes.hasAttribute(QLatin1String("Type")))
        Type = LogItemType(XmlValue::toInt(attributes.value(QLatin1String("Type"))));
    XmlValue::read(attributes, "Message", Message);
    return true;
}

QDateTime LogItem::replyDateTime(QStringView text, Fraction fraction)
{
    if (text.size() < 19)
        return QDateTime();
    QDateTime stamp = XmlValue::toDateTime(text.left(19));
    if (!stamp.isValid() || text.size() == 19)
        return fraction == Fraction::SecondFraction ? stamp : QDateTime();
    if (text[19] != QLatin1Char('.'))
        return QDateTime();
    QStringView const digits = text.mid(20);
    int used = 0;
    int value = leadingDigits(digits, fraction == Fraction::SecondFraction ? 3 : 9, &used);
    // "12a" uses 2 of its 3 characters and is refused here, as is a point with nothing behind it
    // (-1).
    if (value < 0 || used != digits.size())
        return QDateTime();
    if (fraction == Fraction::SecondFraction) {
        // The 5 of ".5" is scaled twice, to 50 and then 500 ms; ".05" reads as 5 with two digits
        // used and is scaled once, to 50.
        for (int n = used; n < 3; ++n)
            value *= 10;
    } else if (used > 3) {
        return QDateTime(); // more than three digits do not fit the stamp form
    }
    // Away from an offset change the zone cache gives the local time without
    // a time-zone call per line; addMSecs() would ask the zone twice.
    QDateTime local;
    // The fraction is at most 999 ms here, so it stays within the stamp's own second.
    if (stamp.timeSpec() == Qt::LocalTime
        && LocalTimeOffsets::cachedLocalDateTime(
            LocalTimeOffsets::wallMSecs(stamp.date().toJulianDay(), stamp.time().msecsSinceStartOfDay() + value),
            &local))
        return local;
    return stamp.addMSecs(value);
}

bool LogItem::fromReply(QXmlStreamAttributes const &attributes, LogItem *item, Fraction fraction)
{
    static const QLatin1String deviceId("DeviceId"), dateTime("DateTime"), type("Type"),
        message("Message");
    if (!attributes.hasAttribute(deviceId) || !attributes.hasAttribute(dateTime)
        || !attributes.hasAttribute(type) || !attributes.hasAttribute(message))
        return false;
    item->DeviceId = XmlValue::toInt(attributes.value(deviceId));
    // A malformed stamp does not make the read fail: the item gets an invalid time and the result
    // is still true.
    item->DateTime = replyDateTime(attributes.value(dateTime), fraction);
    item->Type = LogItemType(XmlValue::toInt(attributes.value(type)));
    item->Message = XmlValue::toText(attributes.value(message));
    return true;
}
