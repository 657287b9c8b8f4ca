/*
 * Builds, reads and writes one notification rule, whose source and trigger are separate objects
 * chosen by a type number. In reading, the attributes of the Notification element first put a
 * source and a trigger of the right type in place, and the child elements that follow are then
 * read into them. stream() keeps to the same order, with both type numbers on the element ahead of
 * the children.
 */
#include "notification.h"

#include "xmlvalue.h"

#include <iterator>

namespace {

// The position in the array is the Status value: statusString() indexes it and statusFromString()
// stores the position found. The tables in Notifications::data() follow the same order.
const char *const statusWords[] = {"enabled", "disabled", "suspended"};

} // namespace

// Id is declared ahead of trigger, so its default of 0 is already set when it is passed on here.
Notification::Notification()
    : source(new NotificationSourceSetupDeviceChannel(0)), trigger(new NotificationTriggerNoData(Id))
{
}

Notification::~Notification()
{
    delete source;
    delete trigger;
}

void Notification::setSourceType(NotificationSource::Type type)
{
    // The replacement is made before the old source is deleted. When create() gives null the old
    // one stays, so the member never becomes null.
    if (NotificationSource *replacement = NotificationSource::create(type, Id)) {
        delete source;
        source = replacement;
    }
}

void Notification::setTriggerType(NotificationTrigger::Type type)
{
    if (NotificationTrigger *replacement = NotificationTrigger::create(type, Id)) {
        delete trigger;
        trigger = replacement;
    }
}

QString Notification::statusString() const
{
    return Status >= 0 && Status < int(std::size(statusWords)) ? QString::fromLatin1(statusWords[Status])
                                                                : QString();
}

void Notification::statusFromString(QString const &text)
{
    // Case counts in the match: "suspended" sets 2, while "Suspended" leaves Status alone.
    for (int i = 0; i < int(std::size(statusWords)); ++i)
        if (text == QLatin1String(statusWords[i]))
            Status = i;
}

QString Notification::stream()
{
    const QString indent = QStringLiteral("  ");
    return XmlLine("Notification")
               .add("Id", Id)
               .add("UserId", UserId)
               .add("Status", statusString())
               .add("SourceType", int(source->type))
               .add("TriggerType", int(trigger->type))
               .add("ByMail", ByMail)
               .add("ByDailyMail", ByDailyMail)
               .add("BySms", BySms)
               .open()
        + QLatin1Char('\n') + source->streamIndented(indent) + trigger->streamIndented(indent)
        + QStringLiteral("</Notification>\n");
}

bool Notification::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Notification")) {
        // Id first, so that a new source and trigger carry it.
        XmlValue::read(attributes, "Id", Id);
        XmlValue::read(attributes, "UserId", UserId);
        QString text;
        if (XmlValue::read(attributes, "Status", text))
            statusFromString(text);
        int kind = 0;
        if (XmlValue::read(attributes, "SourceType", kind))
            setSourceType(NotificationSource::Type(kind));
        if (XmlValue::read(attributes, "TriggerType", kind))
            setTriggerType(NotificationTrigger::Type(kind));
        XmlValue::read(attributes, "ByMail", ByMail);
        XmlValue::read(attributes, "ByDailyMail", ByDailyMail);
        XmlValue::read(attributes, "BySms", BySms);
        return true;
    }
    // The element name does not choose the type: the name of any source kind in this range goes to
    // the source now held. A kind numbered outside ServerLog to IntegrationLog would not be
    // matched.
    for (int kind = NotificationSource::ServerLog; kind <= NotificationSource::IntegrationLog; ++kind)
        if (name == QLatin1String(NotificationSource::elementName(kind))) {
            parseChild(*source, name, {});
            return true;
        }
    for (int kind = NotificationTrigger::Message; kind <= NotificationTrigger::Threshold; ++kind)
        if (name == QLatin1String(NotificationTrigger::elementName(kind))) {
            parseChild(*trigger, name, {});
            return true;
        }
    return true;
}
