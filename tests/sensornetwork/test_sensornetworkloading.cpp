/*
 * Checks the request texts built by the functions in SensorNetworkLoading, and then the command
 * containers and the sorted proxy that find a command by device id and time. The range tests are
 * table driven: a bar and a held span go in, and the exact query fragments come out. Those
 * fragments are what the URL tests append after the key, so the two groups together fix the whole
 * request. The last two tests fill containers in memory and follow one command while rows move,
 * filters change and the container is cleared.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "gatewaycommands.h"
#include "gatewaycommandsmodel.h"
#include "localzone.h"
#include "nodecommands.h"
#include "nodecommandsmodel.h"
#include "sensornetworkloading.h"

#include <QtTest>

using namespace SensorNetworkLoading;

// What the gateway and node page asks for as the time bar moves, the exact
// request texts, and keeping a command by its key rather than its row.
class TestSensorNetworkLoading : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once per
    // row, so the two names have to stay matched.
    void updateRanges_data();
    void updateRanges();
    void liveRanges_data();
    void liveRanges();
    void urls();
    void stampsInLocalTime();
    void selectionByKey();
    void cancelByKey();
};

// Times are local because the expected texts hold the local wall clock. The month is fixed to
// March 2024, so at(5, 9, 30) is 2024-03-05 09:30:00.
static QDateTime at(int day, int h, int m = 0, int s = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(h, m, s), Qt::LocalTime);
}

// In the expected texts an edge of the bar appears as from or till, and an edge of the held span
// as before or after. The lists are compared in order, so the earlier gap has to come first.
void TestSensorNetworkLoading::updateRanges_data()
{
    // Bar from..till, held span earliest..latest (invalid: nothing held).
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("till");
    QTest::addColumn<QDateTime>("earliest");
    QTest::addColumn<QDateTime>("latest");
    QTest::addColumn<QStringList>("ranges");
    // A default constructed QDateTime is invalid, which is how a missing edge is passed.
    QDateTime const none;
    QTest::newRow("nothing held") << at(5, 8) << at(5, 18) << none << none
                                  << QStringList{"&from=2024-03-05+08:00:00&till=2024-03-05+18:00:00"};
    // One valid edge does not make a span, so the whole bar is requested as if nothing were held.
    QTest::newRow("only earliest held") << at(5, 8) << at(5, 18) << at(5, 9) << none
                                        << QStringList{"&from=2024-03-05+08:00:00&till=2024-03-05+18:00:00"};
    QTest::newRow("both sides, before first")
        << at(5, 8) << at(5, 18) << at(5, 9, 30, 5) << at(5, 17)
        << QStringList{"&from=2024-03-05+08:00:00&before=2024-03-05+09:30:05",
                       "&after=2024-03-05+17:00:00&till=2024-03-05+18:00:00"};
    QTest::newRow("moved an hour later") << at(5, 9) << at(5, 19) << at(5, 9, 30) << at(5, 17)
                                         << QStringList{"&from=2024-03-05+09:00:00&before=2024-03-05+09:30:00",
                                                        "&after=2024-03-05+17:00:00&till=2024-03-05+19:00:00"};
    QTest::newRow("inside the span") << at(5, 10) << at(5, 12) << at(5, 9) << at(5, 17) << QStringList{};
    // Edges that coincide leave no gap: a bar of 09:00 to 17:00 over the same held span gives an
    // empty list, not a request of zero length.
    QTest::newRow("exactly the span") << at(5, 9) << at(5, 17) << at(5, 9) << at(5, 17) << QStringList{};
    // The request starts at the held 17:00 on the 5th rather than the bar's 08:00 on the 7th.
    // Starting at the bar would leave the time between unread, although earliest and latest would
    // then span it.
    QTest::newRow("wholly after: from the latest")
        << at(7, 8) << at(7, 18) << at(5, 9) << at(5, 17)
        << QStringList{"&after=2024-03-05+17:00:00&till=2024-03-07+18:00:00"};
    QTest::newRow("wholly before: up to the earliest")
        << at(3, 8) << at(3, 18) << at(5, 9) << at(5, 17)
        << QStringList{"&from=2024-03-03+08:00:00&before=2024-03-05+09:00:00"};
    // With earliest equal to latest the span is a single moment, and both sides of 12:00 are still
    // requested.
    QTest::newRow("one held line") << at(5, 8) << at(5, 18) << at(5, 12) << at(5, 12)
                                   << QStringList{"&from=2024-03-05+08:00:00&before=2024-03-05+12:00:00",
                                                  "&after=2024-03-05+12:00:00&till=2024-03-05+18:00:00"};
}

void TestSensorNetworkLoading::updateRanges()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, till);
    QFETCH(QDateTime, earliest);
    QFETCH(QDateTime, latest);
    QFETCH(QStringList, ranges);
    // The namespace has to be spelled out, since inside this slot the plain name finds the slot
    // itself and not the function under test.
    QCOMPARE(SensorNetworkLoading::updateRanges(from, till, earliest, latest), ranges);
}

void TestSensorNetworkLoading::liveRanges_data()
{
    QTest::addColumn<QDateTime>("earliest");
    QTest::addColumn<QDateTime>("latest");
    QTest::addColumn<QString>("log");
    // Live ranges have no upper end: they start at the bar when nothing is held, otherwise after
    // the latest held time.
    QTest::newRow("nothing held") << QDateTime() << QDateTime() << "&from=2024-03-05+08:00:00";
    QTest::newRow("span held") << at(5, 9) << at(5, 17, 4, 9) << "&after=2024-03-05+17:04:09";
    QTest::newRow("latest after the bar") << at(5, 9) << at(6, 1) << "&after=2024-03-06+01:00:00";
}

void TestSensorNetworkLoading::liveRanges()
{
    QFETCH(QDateTime, earliest);
    QFETCH(QDateTime, latest);
    QFETCH(QString, log);
    QCOMPARE(logLiveRange(at(5, 8), earliest, latest), log);
    // Commands are read again from the bar's start, whatever is held.
    QCOMPARE(commandsLiveRange(at(5, 8)), QString("&from=2024-03-05+08:00:00"));
}

void TestSensorNetworkLoading::urls()
{
    // The braces matter: with parentheses this line would declare a function taking a function,
    // not an object.
    Authentication account{ClientConfig()};
    account.organisationBaseUrl = "https://org.example.net";
    account.organisationShortName = "acme";
    account.appKey = "K3y";
    // A range carries its own leading ampersand, so it can follow the last query value directly.
    QString const range = "&from=2024-03-05+08:00:00&till=2024-03-05+18:00:00";
    QCOMPARE(logUrl(account, Family::Gateway, 12, 4, range),
             QString("https://org.example.net/v1/acme/GatewayLog/12?app_key=K3y&setup_id=4"
                     "&from=2024-03-05+08:00:00&till=2024-03-05+18:00:00"));
    QCOMPARE(logUrl(account, Family::Node, 31, 4, "&after=2024-03-05+17:00:00"),
             QString("https://org.example.net/v1/acme/NodeLog/31?app_key=K3y&setup_id=4&after=2024-03-05+17:00:00"));
    // No setup id with commands.
    QCOMPARE(commandsUrl(account, Family::Gateway, 12, range),
             QString("https://org.example.net/v1/acme/GatewayCommands/12?app_key=K3y"
                     "&from=2024-03-05+08:00:00&till=2024-03-05+18:00:00"));
    QCOMPARE(commandsUrl(account, Family::Node, 31, "&from=2024-03-05+08:00:00"),
             QString("https://org.example.net/v1/acme/NodeCommands/31?app_key=K3y&from=2024-03-05+08:00:00"));
    // Adding and cancelling: the device's resource, nothing after the key.
    QCOMPARE(commandsUrl(account, Family::Gateway, 12), QString("https://org.example.net/v1/acme/GatewayCommands/12?app_key=K3y"));
    QCOMPARE(commandsUrl(account, Family::Node, 31), QString("https://org.example.net/v1/acme/NodeCommands/31?app_key=K3y"));

    // A short name or key with reserved characters cannot add segments or
    // query values of its own.
    account.organisationShortName = "a b/c";
    account.appKey = "k&setup_id=9";
    // The ampersand and equals sign in the key become %26 and %3D, so its setup_id=9 stays part of
    // app_key and the real setup_id=4 follows separately. The slash becomes %2F and adds no path
    // segment.
    QCOMPARE(logUrl(account, Family::Gateway, 12, 4, "&after=2024-03-05+17:00:00"),
             QString("https://org.example.net/v1/a%20b%2Fc/GatewayLog/12?app_key=k%26setup_id%3D9&setup_id=4"
                     "&after=2024-03-05+17:00:00"));
    QCOMPARE(commandsUrl(account, Family::Node, 31),
             QString("https://org.example.net/v1/a%20b%2Fc/NodeCommands/31?app_key=k%26setup_id%3D9"));
}

void TestSensorNetworkLoading::stampsInLocalTime()
{
    // The expected texts below hold for this zone, so it has to be in force before any time is
    // converted. In July it is two hours ahead of UTC, which turns 10:00 into 12:00.
    LocalZone zone("Europe/Amsterdam");
    // A time given in UTC is written as the local wall clock.
    QDateTime const utc(QDate(2024, 7, 1), QTime(10, 0), Qt::UTC);
    QCOMPARE(stamp(utc), QString("2024-07-01+12:00:00"));
    // Clocks in this zone jump from 02:00 to 03:00 on this date, so 03:30 lies just after the
    // change and has to come out unshifted.
    QCOMPARE(stamp(QDateTime(QDate(2024, 3, 31), QTime(3, 30), Qt::LocalTime)), QString("2024-03-31+03:30:00"));
}

void TestSensorNetworkLoading::selectionByKey()
{
    GatewayCommands commands;
    GatewayCommandsModel model(&commands);
    GatewayCommandsModelSortFilterProxy proxy(&commands);
    proxy.setSourceModel(&model);
    // Descending order puts the newest command in row 0, which the row numbers below depend on.
    proxy.sort(0, Qt::DescendingOrder);
    commands.add(at(5, 10), 7, GatewayCommand::Reboot);
    commands.add(at(5, 12), 7, GatewayCommand::Ping);
    commands.add(at(5, 11), 8, GatewayCommand::Ping);
    model.setGatewayCommands(&commands);
    proxy.setDeviceId(7);
    // Device 8's command at 11:00 is filtered out and takes no row, so 12:00 is row 0 and 10:00 is
    // row 1.
    QCOMPARE(proxy.rowOf(7, at(5, 10)), 1);
    QCOMPARE(proxy.rowOf(7, at(5, 12)), 0);
    // A newer command arrives: the selected one moves down a row.
    commands.add(at(5, 13), 7, GatewayCommand::ShowStatus);
    model.setGatewayCommands(&commands);
    QCOMPARE(proxy.rowOf(7, at(5, 10)), 2);
    QCOMPARE(proxy.command(2)->DateTime, at(5, 10));
    // Not shown (another device, outside the range, not held): no row.
    QCOMPARE(proxy.rowOf(8, at(5, 11)), -1);
    // The limit of 11:00 drops the commands at 13:00 and 12:00, so the one at 10:00 moves from row
    // 2 to row 0.
    proxy.setTill(at(5, 11));
    QCOMPARE(proxy.rowOf(7, at(5, 12)), -1);
    QCOMPARE(proxy.rowOf(7, at(5, 10)), 0);
    QCOMPARE(proxy.rowOf(7, at(5, 9)), -1);
    // Emptied and reset at once: nothing is found, nothing is shown.
    commands.clear();
    model.setGatewayCommands(&commands);
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(proxy.rowOf(7, at(5, 10)), -1);
}

void TestSensorNetworkLoading::cancelByKey()
{
    NodeCommands commands;
    // The cast is valid only for a command of the DeleteFile kind, so the argument and the cast
    // type have to change together.
    auto *file = static_cast<NodeCommandDeleteFile *>(commands.add(at(5, 10), 7, NodeCommand::DeleteFile));
    file->FileName = "a;perc;b"; // as the service sent it
    // The body carries Status 3 and repeats the file name unchanged. Its time has a space between
    // date and clock, where the query texts use a plus sign.
    QCOMPARE(commands.cancelBody(7, at(5, 10)),
             QString("<?xml version=\"1.0\" encoding=\"utf-8\"?><NodeCommands>"
                     "<NodeCommandDeleteFile DateTime=\"2024-03-05 10:00:00\" DeviceId=\"7\" Status=\"3\" "
                     "FileName=\"a;perc;b\"></NodeCommandDeleteFile>\n</NodeCommands>"));
    // Retrieved in the meantime: nothing to send.
    file->Status = 1;
    // QString compares null and empty as equal, so this accepts either as nothing to send.
    QCOMPARE(commands.cancelBody(7, at(5, 10)), QString());
    // Gone (account switched): nothing to send.
    commands.clear();
    QCOMPARE(commands.cancelBody(7, at(5, 10)), QString());

    GatewayCommands gateway;
    gateway.add(at(5, 10), 7, GatewayCommand::Reboot);
    // Gateway commands use a different number here than node commands do: 2 instead of 3.
    QVERIFY(gateway.cancelBody(7, at(5, 10)).contains("Status=\"2\""));
    // Both parts of the key have to match: the time is held, but for device 7 and not 8.
    QCOMPARE(gateway.cancelBody(8, at(5, 10)), QString());
}

// The models are exercised without a view, so a main without a GUI application is enough. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSensorNetworkLoading)
#include "test_sensornetworkloading.moc"
