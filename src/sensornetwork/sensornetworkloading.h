#pragma once

#include <QDateTime>
#include <QLatin1String>
#include <QString>
#include <QStringList>

class Authentication;

// What the gateway and node page asks the service for. Logs and commands are
// fetched only for the parts of the time bar's range outside the span a
// collection holds for the device; each part is a range text that follows
// the request's other query values unchanged.
namespace SensorNetworkLoading {

enum class Family { Gateway, Node };

// A date-time of a range text: local time as "yyyy-MM-dd+hh:mm:ss", the "+"
// written as it is.
QString stamp(QDateTime const &dateTime);

// The range texts of an update for the bar's range from..till and the held
// span earliest..latest, in the order they go out: the whole range when
// nothing is held, else the part before the span, then the part after it,
// each adjoining the span. Empty when the span covers the range.
QStringList updateRanges(QDateTime const &from, QDateTime const &till, QDateTime const &earliest,
                         QDateTime const &latest);

// Live log request: what came after the latest held line, or from the bar's
// start when nothing is held. No upper bound.
QString logLiveRange(QDateTime const &from, QDateTime const &earliest, QDateTime const &latest);
// Live command request: always from the bar's start, so that every status
// in the range is read again.
QString commandsLiveRange(QDateTime const &from);

// Resources below the organisation's URL.
QLatin1String logPath(Family family);      // "/GatewayLog/", "/NodeLog/"
QLatin1String commandsPath(Family family); // "/GatewayCommands/", "/NodeCommands/"

// GET of a device's log lines; the setup id goes with log requests only.
QString logUrl(Authentication const &account, Family family, int deviceId, int setupId,
               QString const &range);
// GET of a device's commands, and (without a range) the POST that queues a
// command and the PUT that cancels one: the resource of the device itself.
QString commandsUrl(Authentication const &account, Family family, int deviceId,
                    QString const &range = QString());

} // namespace SensorNetworkLoading
