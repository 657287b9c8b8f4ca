#pragma once

#include "xml.h"

#include <QString>

// The condition under which a notification rule alerts. The kind is fixed
// at construction and travels as the owning notification's TriggerType.
class NotificationTrigger : public Xml
{
public:
    enum Type : int { Message = 0, NoData = 1, Threshold = 2 };

    explicit NotificationTrigger(int id) : Id(id) {}
    NotificationTrigger(NotificationTrigger const &) = delete;
    NotificationTrigger &operator=(NotificationTrigger const &) = delete;
    ~NotificationTrigger() override = default;

    // The condition in words, for the notifications table.
    virtual QString triggerString() = 0;

    QString triggerTypeString() const;
    // "Message" and "No data"; any other text gives Threshold.
    static Type triggerTypeFromString(QString const &text);
    static const char *elementName(int type);
    // A new trigger of the kind with its defaults; null outside the three.
    static NotificationTrigger *create(int type, int id);

    int Id;
    Type type = Message;

protected:
    // " minutes", " hours", " days", " weeks"; nothing for another unit.
    static QString unitWord(QString const &unit);
    static QString number(double value);
};

class NotificationTriggerMessage : public NotificationTrigger
{
public:
    explicit NotificationTriggerMessage(int id) : NotificationTrigger(id) { type = Message; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString triggerString() override;

    // "any", "info", "warning", "error", "debug"; empty otherwise.
    QString messageTypeString() const;
    // Another word keeps MessageType.
    void messageTypeFromString(QString const &text);

    int MessageType = 0; // 0 any, 1 info, 2 warning, 3 error, 4 debug
};

class NotificationTriggerNoData : public NotificationTrigger
{
public:
    explicit NotificationTriggerNoData(int id) : NotificationTrigger(id) { type = NoData; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString triggerString() override;

    double DuringTimeValue = 1;
    QString DuringTimeUnit = QStringLiteral("d"); // "min", "h", "d", "w"; others held as they are
};

class NotificationTriggerThreshold : public NotificationTrigger
{
public:
    explicit NotificationTriggerThreshold(int id) : NotificationTrigger(id) { type = Threshold; }

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;
    QString triggerString() override;

    // 0 above first, 1 below first, 2 not between first and second,
    // 3 between them.
    int ThresholdType = 0;
    double ThresholdFirst = 0;
    double ThresholdSecond = 100;
    bool During = false;
    double DuringTimeValue = 1;
    QString DuringTimeUnit = QStringLiteral("d");
};
