#pragma once

#include "../store/storefixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QWidget>

// Helpers of the service pages' tests: fixture replies fed to a store
// without the network, widgets by name, requests seen by the fake service.
namespace ServicePages {

inline const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

inline QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
{
    return declaration + "<QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper + "></QuorvaneReply>";
}

template<class T>
T *child(QObject *store, const char *name)
{
    T *found = store->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no widget %s", name);
    return found;
}

inline bool waitFor(std::function<bool()> condition, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        QTest::qWait(10);
    return condition();
}

// The logged-in user "tester" (Id 1) and one permission type of the given
// name (Id 7) with the given permissions of user 1, as
// "<Permission .../>" texts.
inline QList<QByteArray> rights(QByteArray const &type, QByteArray const &permissionElements)
{
    return {reply("UsersGet", "<Users><User Id=\"1\" Username=\"tester\" Admin=\"1\"></User>"
                              "<User Id=\"2\" Username=\"other\"></User></Users>"),
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"7\" Name=\"" + type
                                            + "\"></PermissionType></PermissionTypes>"),
            reply("PermissionsGet", "<Permissions>" + permissionElements + "</Permissions>")};
}

inline QByteArray allRights(int id = 90)
{
    return "<Permission Id=\"" + QByteArray::number(id)
        + "\" UserId=\"1\" PermissionTypeId=\"7\" ScopeId=\"0\" ReadAccess=\"1\" WriteAccess=\"1\" AddAccess=\"1\""
          " RemoveAccess=\"1\"></Permission>";
}

// The requests of a method to resources matching the pattern.
inline QList<FakeRequest> sent(FakeService const &service, QByteArray const &method, QString const &pattern)
{
    QList<FakeRequest> result;
    const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
    for (FakeRequest const &r : service.requests())
        if (r.method == method && re.match(r.resource).hasMatch())
            result.append(r);
    return result;
}

inline QString outputDir(QString const &sub)
{
    const QString dir = qEnvironmentVariable("QUORVANE_TEST_OUTPUT", QDir::tempPath()) + QLatin1Char('/') + sub;
    QDir().mkpath(dir);
    return dir;
}

}
