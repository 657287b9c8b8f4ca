#pragma once

#include "xml.h"

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

// One line of a device log (gateway, node, server or Particle device).
class LogItem : public Xml
{
public:
    // Fixed underlying type: any number the service sends is a valid value.
    enum LogItemType : int { Info = 0, Warning = 1, Error = 2, Debug = 3 };

    // How the digits after the last "." of a service stamp are read.
    enum class Fraction {
        SecondFraction, // ".5" is half a second, ".05" 50 ms
        Milliseconds    // ".5" is 5 ms: the digits count milliseconds
    };

    LogItem();
    LogItem(int deviceId, QDateTime dateTime, LogItemType type, QString message);
    ~LogItem() override;

    bool operator==(LogItem const &other) const;
    bool operator!=(LogItem const &other) const;

    QString stream() override;
    bool parseElement(QString name, QXmlStreamAttributes attributes) override;

    // A stamp of a log reply, local time: "yyyy-MM-dd hh:mm:ss", "." and one
    // to three digits that count milliseconds (".5" is 5 ms), as the service
    // writes its gateway, node and server logs. Malformed text, a stamp
    // without its fraction among it, gives an invalid time. Read as a
    // fraction of a second, the digits are optional and those beyond the
    // millisecond are dropped.
    static QDateTime replyDateTime(QStringView text, Fraction fraction = Fraction::Milliseconds);

    // Reads a reply's LogItem element: all four attributes must be present
    // (false otherwise, and the item is left as it was).
    static bool fromReply(QXmlStreamAttributes const &attributes, LogItem *item,
                          Fraction fraction = Fraction::Milliseconds);

    int DeviceId = 0;
    QDateTime DateTime;
    LogItemType Type = Info;
    QString Message;
};
