#include "sensornetworkloading.h"

#include "authentication.h"

#include <QUrl>

QString SensorNetworkLoading::stamp(QDateTime const &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

QStringList SensorNetworkLoading::updateRanges(QDateTime const &from, QDateTime const &till,
                                               QDateTime const &earliest, QDateTime const &latest)
{
    if (!earliest.isValid() || !latest.isValid())
        return {QStringLiteral("&from=") + stamp(from) + QStringLiteral("&till=") + stamp(till)};
    // The span is that of the held lines, not of the ranges asked before: a
    // stretch in which the service had nothing is asked again every time.
    QStringList ranges;
    if (from < earliest)
        ranges << QStringLiteral("&from=") + stamp(from) + QStringLiteral("&before=") + stamp(earliest);
    if (latest < till)
        ranges << QStringLiteral("&after=") + stamp(latest) + QStringLiteral("&till=") + stamp(till);
    return ranges;
}

QString SensorNetworkLoading::logLiveRange(QDateTime const &from, QDateTime const &earliest,
                                           QDateTime const &latest)
{
    if (earliest.isValid() && latest.isValid())
        return QStringLiteral("&after=") + stamp(latest);
    return QStringLiteral("&from=") + stamp(from);
}

QString SensorNetworkLoading::commandsLiveRange(QDateTime const &from)
{
    return QStringLiteral("&from=") + stamp(from);
}

QLatin1String SensorNetworkLoading::logPath(Family family)
{
    return family == Family::Gateway ? QLatin1String("/GatewayLog/") : QLatin1String("/NodeLog/");
}

QLatin1String SensorNetworkLoading::commandsPath(Family family)
{
    return family == Family::Gateway ? QLatin1String("/GatewayCommands/")
                                     : QLatin1String("/NodeCommands/");
}

namespace {

// The short name and the key come from the service and the configuration:
// encoded, so that neither can add a path segment or a query value.
QString encoded(QString const &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString resource(Authentication const &account, QLatin1String path, int deviceId)
{
    return account.organisationBaseUrl + QStringLiteral("/v1/") + encoded(account.organisationShortName) + path
         + QString::number(deviceId) + QStringLiteral("?app_key=") + encoded(account.appKey);
}

} // namespace

QString SensorNetworkLoading::logUrl(Authentication const &account, Family family, int deviceId,
                                     int setupId, QString const &range)
{
    return resource(account, logPath(family), deviceId) + QStringLiteral("&setup_id=")
         + QString::number(setupId) + range;
}

QString SensorNetworkLoading::commandsUrl(Authentication const &account, Family family, int deviceId,
                                          QString const &range)
{
    return resource(account, commandsPath(family), deviceId) + range;
}
