#pragma once

#include "notificationsource.h"
#include "notificationtrigger.h"

// One notification rule: who receives it, whether it is active, what is
// watched (source), the condition (trigger) and by which channels. Source
// and trigger are owned and never null. A rule cannot be copied: a copy
// would come out as a default rule, so copies go through the XML form.
class Notification : public Xml
{
public:
    Notification();
    Notification(Notification const &) = delete;
    Notification &operator=(Notification const &) = delete;
    ~Notification() override;

    // A new default source (trigger) of the kind, carrying the current Id;
    // also when the kind stays. A value outside the kinds changes nothing.
    void setSourceType(NotificationSource::Type type);
    void setTriggerType(NotificationTrigger::Type type);

    // "enabled", "disabled", "suspended"; empty otherwise.
    QString statusString() const;
    // Another word keeps Status.
    void statusFromString(QString const &text);

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    int Id = 0;
    int UserId = 0; // 0: an administrator notification
    int Status = 1; // 0 enabled, 1 disabled, 2 suspended
    NotificationSource *source;
    NotificationTrigger *trigger;
    bool ByMail = true;
    bool ByDailyMail = false;
    bool BySms = false;
};
