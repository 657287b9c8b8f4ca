/*
 * Describes the three kinds of notification trigger, puts their conditions into words and writes
 * and reads their XML elements. A table indexed by Type supplies names, element names and
 * constructors, so its rows must stay in enum order. A trigger is made by create() for a known
 * kind; parseElement() then fills it from the element that stream() writes, and triggerString()
 * builds the sentence from the fields. The XML carries the raw field values, whereas the sentence
 * goes through number() and unitWord(), which round and reword for display.
 */
#include "notificationtrigger.h"

#include "xmlvalue.h"

#include <iterator>

namespace {

// One row per kind: display name, XML element name and the function that builds the class.
struct TriggerKind
{
    const char *name;
    const char *element;
    NotificationTrigger *(*create)(int id);
};

// Wraps a constructor in a plain function so that it fits the table's pointer type; the caller
// owns the new object.
template<class Kind>
NotificationTrigger *make(int id)
{
    return new Kind(id);
}

// By Type, 0 to 2.
const TriggerKind triggerKinds[] = {
    {"Message", "NotificationTriggerMessage", make<NotificationTriggerMessage>},
    {"No data", "NotificationTriggerNoData", make<NotificationTriggerNoData>},
    {"Threshold", "NotificationTriggerThreshold", make<NotificationTriggerThreshold>},
};

// Null outside 0 to 2, so a number such as 3 yields an empty name or no trigger instead of a read
// past the table.
TriggerKind const *triggerKind(int type)
{
    return type >= 0 && type < int(std::size(triggerKinds)) ? &triggerKinds[type] : nullptr;
}

// By MessageType, 0 to 4.
const char *const messageWords[] = {"any", "info", "warning", "error", "debug"};

// Guards the parse methods: an element named for another kind leaves the fields as they are.
bool isOwnElement(NotificationTrigger const &trigger, QString const &name)
{
    return name == QLatin1String(NotificationTrigger::elementName(trigger.type));
}

} // namespace

QString NotificationTrigger::triggerTypeString() const
{
    TriggerKind const *kind = triggerKind(type);
    return kind ? QString::fromLatin1(kind->name) : QString();
}

NotificationTrigger::Type NotificationTrigger::triggerTypeFromString(QString const &text)
{
    if (text == QLatin1String(triggerKinds[Message].name))
        return Message;
    if (text == QLatin1String(triggerKinds[NoData].name))
        return NoData;
    // "Threshold" itself is not compared, as it shares this result with unknown text.
    return Threshold;
}

const char *NotificationTrigger::elementName(int type)
{
    TriggerKind const *kind = triggerKind(type);
    return kind ? kind->element : nullptr;
}

NotificationTrigger *NotificationTrigger::create(int type, int id)
{
    TriggerKind const *kind = triggerKind(type);
    return kind ? kind->create(id) : nullptr;
}

// The words begin with a space because they are appended directly to a number: 2 and "h" give "2
// hours". An unknown unit leaves the bare number.
QString NotificationTrigger::unitWord(QString const &unit)
{
    if (unit == QLatin1String("min"))
        return QStringLiteral(" minutes");
    if (unit == QLatin1String("h"))
        return QStringLiteral(" hours");
    if (unit == QLatin1String("d"))
        return QStringLiteral(" days");
    if (unit == QLatin1String("w"))
        return QStringLiteral(" weeks");
    return QString();
}

// Six significant digits for display: 0.5 stays "0.5", and 1234567 becomes "1.23457e+06". The
// stored value is not changed.
QString NotificationTrigger::number(double value)
{
    return QString::number(value, 'g', 6);
}

// The range check keeps a number outside 0 to 4 from indexing past the word list.
QString NotificationTriggerMessage::messageTypeString() const
{
    return MessageType >= 0 && MessageType < int(std::size(messageWords))
        ? QString::fromLatin1(messageWords[MessageType])
        : QString();
}

// The position of the matching word is the new value, so "warning" sets 2. The words differ, hence
// at most one matches and the loop needs no break.
void NotificationTriggerMessage::messageTypeFromString(QString const &text)
{
    for (int i = 0; i < int(std::size(messageWords)); ++i)
        if (text == QLatin1String(messageWords[i]))
            MessageType = i;
}

QString NotificationTriggerMessage::triggerString()
{
    switch (MessageType) {
    case 0:
        return QStringLiteral("Any new message");
    case 1:
        return QStringLiteral("New info message(s)");
    case 2:
        return QStringLiteral("New warning message(s)");
    case 3:
        return QStringLiteral("New error message(s)");
    // Takes 4 and also any number outside the list, so the table cell is not left empty.
    default:
        return QStringLiteral("New debug message(s)");
    }
}

QString NotificationTriggerMessage::stream()
{
    return XmlLine(elementName(type)).add("Id", Id).add("MessageType", messageTypeString()).close();
}

bool NotificationTriggerMessage::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name)) {
        XmlValue::read(attributes, "Id", Id);
        // MessageType travels as a word; a failed read or an unknown word keeps the value the
        // trigger had.
        QString word;
        if (XmlValue::read(attributes, "MessageType", word))
            messageTypeFromString(word);
    }
    return true;
}

QString NotificationTriggerNoData::triggerString()
{
    return QStringLiteral("No data for at least ") + number(DuringTimeValue) + unitWord(DuringTimeUnit);
}

QString NotificationTriggerNoData::stream()
{
    return XmlLine(elementName(type))
        .add("Id", Id)
        .add("DuringTimeValue", DuringTimeValue)
        .add("DuringTimeUnit", DuringTimeUnit)
        .close();
}

bool NotificationTriggerNoData::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name)) {
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "DuringTimeValue", DuringTimeValue);
        XmlValue::read(attributes, "DuringTimeUnit", DuringTimeUnit);
    }
    return true;
}

// Joins the comparison and, when During is set, the time it must hold. Type 2 with 10 and 20,
// During on, 5 and "min" gives "Value not between 10 and 20 for at least 5 minutes".
QString NotificationTriggerThreshold::triggerString()
{
    QString text = QStringLiteral("Value ");
    switch (ThresholdType) {
    case 0:
        text += QStringLiteral("above ") + number(ThresholdFirst);
        break;
    case 1:
        text += QStringLiteral("below ") + number(ThresholdFirst);
        break;
    case 2:
        text += QStringLiteral("not between ") + number(ThresholdFirst) + QStringLiteral(" and ")
            + number(ThresholdSecond);
        break;
    case 3:
        text += QStringLiteral("between ") + number(ThresholdFirst) + QStringLiteral(" and ")
            + number(ThresholdSecond);
        break;
    default:
        break;
    }
    if (During)
        text += QStringLiteral(" for at least ") + number(DuringTimeValue) + unitWord(DuringTimeUnit);
    return text;
}

QString NotificationTriggerThreshold::stream()
{
    // Fields that the present type does not use are written too, so the second limit and the time
    // are kept while During is off or one limit is enough.
    return XmlLine(elementName(type))
        .add("Id", Id)
        .add("ThresholdType", ThresholdType)
        .add("ThresholdFirst", ThresholdFirst)
        .add("ThresholdSecond", ThresholdSecond)
        .add("During", During)
        .add("DuringTimeValue", DuringTimeValue)
        .add("DuringTimeUnit", DuringTimeUnit)
        .close();
}

bool NotificationTriggerThreshold::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (isOwnElement(*this, name)) {
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "ThresholdType", ThresholdType);
        XmlValue::read(attributes, "ThresholdFirst", ThresholdFirst);
        XmlValue::read(attributes, "ThresholdSecond", ThresholdSecond);
        XmlValue::read(attributes, "During", During);
        XmlValue::read(attributes, "DuringTimeValue", DuringTimeValue);
        XmlValue::read(attributes, "DuringTimeUnit", DuringTimeUnit);
    }
    return true;
}
