#include "demoorganisation.h"
#include "fakeservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace {

struct Result
{
    int status = 0;
    QByteArray body;
};

Result get(QNetworkAccessManager &manager, QString const &url, QString const &user, QString const &password)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toLocal8Bit().toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply *reply = manager.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    Result r;
    if (done.wait(20000)) {
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
    }
    reply->deleteLater();
    return r;
}

QByteArray inflate(QByteArray const &body)
{
    int const open = body.indexOf("<![CDATA[");
    int const close = body.indexOf("]]>", open);
    if (open < 0 || close < 0)
        return body;
    return body.left(open) + qUncompress(QByteArray::fromBase64(body.mid(open + 9, close - open - 9))) + body.mid(close + 3);
}

int countOf(QByteArray const &body, QString const &name)
{
    QXmlStreamReader reader(body);
    int count = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            ++count;
    }
    return reader.hasError() ? -1 : count;
}

QStringList attributeValues(QByteArray const &body, QString const &name, QString const &attribute)
{
    QXmlStreamReader reader(body);
    QStringList values;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            values << reader.attributes().value(attribute).toString();
    }
    return values;
}

}

class TestDemoService : public QObject
{
    Q_OBJECT

private:
    FakeService *service = nullptr;
    QNetworkAccessManager *manager = nullptr;
    QDateTime const now = QDateTime(QDate(2026, 6, 15), QTime(12, 0));

    Result org(QString const &resource, QString const &query = {})
    {
        return get(*manager,
                   service->baseUrl() + QStringLiteral("/v1/demo/") + resource + QStringLiteral("?app_key=test-application-key") + query,
                   QStringLiteral("demo"), QStringLiteral("demo"));
    }

private slots:
    void init()
    {
        service = new FakeService;
        QVERIFY(service->listen());
        DemoOrganisation::install(*service, DemoOrganisation::defaultLogIn(), now);
        manager = new QNetworkAccessManager;
    }
    void cleanup()
    {
        delete manager;
        delete service;
    }

    void catalogue_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("permission types") << "PermissionTypes" << "<PermissionTypesGet>" << "PermissionType" << 11;
        QTest::newRow("permissions") << "Permissions" << "<PermissionsGet>" << "Permission" << 11;
        QTest::newRow("notifications") << "Notifications" << "<NotificationsGet>" << "Notification" << 2;
        QTest::newRow("channel data types") << "ChannelDataTypes" << "<ChannelDataTypesGet>" << "ChannelDataType" << 1;
        QTest::newRow("transformation types") << "DeviceTransformationTypes" << "<DeviceTransformationTypesGet>"
                                              << "DeviceTransformationType" << 3;
        QTest::newRow("device categories") << "DeviceCategories" << "<DeviceCategoriesGet>" << "DeviceCategory" << 3;
        QTest::newRow("device types") << "DeviceTypes" << "<DeviceTypesGet>" << "DeviceType" << 5;
        QTest::newRow("channels") << "Channels" << "<ChannelsGet>" << "Channel" << 10;
        QTest::newRow("combined channels") << "CombinedDeviceChannels" << "<CombinedDeviceChannelsGet>"
                                           << "CombinedDeviceChannel" << 1;
        QTest::newRow("plant types") << "PlantTypes" << "<PlantTypesGet>" << "PlantType" << 2;
        QTest::newRow("particle devices") << "ParticleDevices" << "<ParticleDevicesGet>" << "ParticleDevice" << 0;
        QTest::newRow("data mappings") << "DataMappings" << "<DataMappingsGet>" << "DataMapping" << 0;
        QTest::newRow("integrations") << "Integrations" << "<IntegrationsGet>" << "Integration" << 2;
        QTest::newRow("setups") << "Setups" << "<SetupsGet>" << "Setup" << 2;
        QTest::newRow("models") << "Models" << "<ModelsGet>" << "Model" << 2;
        QTest::newRow("all devices") << "Devices" << "<DevicesGet>" << "Device" << 12;
    }
    void catalogue()
    {
        QFETCH(QString, resource);
        QFETCH(QString, marker);
        QFETCH(QString, record);
        QFETCH(int, atLeast);
        Result const r = org(resource, QStringLiteral("&condensed=1"));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>" + marker.toUtf8()));
        QVERIFY(r.body.endsWith("</QuorvaneReply>"));
        int const count = countOf(r.body, record);
        QVERIFY2(count >= atLeast, qPrintable(QString::number(count)));
    }

    void centralUsers()
    {
        Result const r = get(*manager,
                             service->baseUrl() + QStringLiteral("/Quorvane/v1/demo/Users?app_key=test-application-key&condensed=1"),
                             QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains("<UsersGet><Users>"));
        QVERIFY(countOf(r.body, QStringLiteral("User")) >= 1);
    }

    void perSetup_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("greenhouse");
        QTest::addColumn<int>("orchard");
        QTest::newRow("devices") << "Devices" << "Device" << 9 << 5;
        QTest::newRow("transformations") << "DeviceTransformations" << "DeviceTransformationChannel" << 4 << 1;
        QTest::newRow("plants") << "Plants" << "Plant" << 2 << 2;
        QTest::newRow("setup devices") << "SetupDevices" << "SetupDevice" << 9 << 5;
        QTest::newRow("setup plants") << "SetupPlants" << "SetupPlant" << 2 << 2;
        QTest::newRow("setup plant devices") << "SetupPlantDevices" << "SetupPlantDevice" << 2 << 2;
        QTest::newRow("setup gateways") << "SetupGateways" << "SetupGateway" << 1 << 0;
        QTest::newRow("setup nodes") << "SetupNodes" << "SetupNode" << 2 << 0;
        QTest::newRow("setup sensors") << "SetupSensors" << "SetupSensor" << 2 << 0;
        QTest::newRow("setup gateway sensors") << "SetupGatewaySensors" << "SetupGatewaySensor" << 1 << 0;
        QTest::newRow("setup models") << "SetupModels" << "SetupModel" << 1 << 1;
        QTest::newRow("dashboard items") << "DashboardItems" << "DashboardItemGraph" << 2 << 1;
        QTest::newRow("dashboards") << "Dashboards" << "Dashboard" << 1 << 1;
    }
    void perSetup()
    {
        QFETCH(QString, resource);
        QFETCH(QString, record);
        QFETCH(int, greenhouse);
        QFETCH(int, orchard);
        Result const a = org(resource, QStringLiteral("&setup_id=1"));
        Result const b = org(resource, QStringLiteral("&setup_id=2"));
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.contains('<' + resource.toUtf8() + "Get>"));
        QCOMPARE(countOf(a.body, record), greenhouse);
        QCOMPARE(countOf(b.body, record), orchard);
    }

    void dashboardsNameTheirTiles()
    {
        QStringList const tiles = attributeValues(org(QStringLiteral("DashboardItems"), QStringLiteral("&setup_id=1")).body,
                                                  QStringLiteral("DashboardItemGraph"), QStringLiteral("Id"));
        QStringList const used = attributeValues(org(QStringLiteral("Dashboards"), QStringLiteral("&setup_id=1")).body,
                                                 QStringLiteral("DashboardRowItem"), QStringLiteral("DashboardItemId"));
        QVERIFY(!used.isEmpty());
        for (QString const &id : used)
            QVERIFY2(tiles.contains(id), qPrintable(id));
    }

    void valuesFollowDayAndNight()
    {
        Result const r = org(QStringLiteral("Device/101"),
                             QStringLiteral("&setup_id=1&from=2026-06-14+00:00:00&till=2026-06-14+23:59:59&compression=1"));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains("<![CDATA["));
        QByteArray const xml = inflate(r.body);
        QStringList const stamps = attributeValues(xml, QStringLiteral("DeviceMeasurement"), QStringLiteral("DateTime"));
        QVERIFY(stamps.size() > 200 && stamps.size() <= 288);
        QCOMPARE(stamps.first(), QStringLiteral("2026-06-14 00:00:00"));
        QCOMPARE(countOf(xml, QStringLiteral("DeviceChannelValue")), stamps.size() * 3);
        // The shape follows the sun at the setups, whatever the machine's zone.
        QTimeZone const amsterdam("Europe/Amsterdam");
        double const night = DemoOrganisation::valueAt(101, 1, QDateTime(QDate(2026, 6, 14), QTime(4, 0), amsterdam));
        double const day = DemoOrganisation::valueAt(101, 1, QDateTime(QDate(2026, 6, 14), QTime(15, 0), amsterdam));
        QVERIFY(day > night + 4);
        // The same request gives the same values.
        QCOMPARE(inflate(org(QStringLiteral("Device/101"), QStringLiteral("&setup_id=1&from=2026-06-14+00:00:00&till=2026-06-14+23:59:59&compression=1")).body),
                 xml);
    }

    void aYearWithGapsAndThinning()
    {
        QVector<DemoOrganisation::Sample> const year =
            DemoOrganisation::samples(102, 1, now.addDays(-400), now, now);
        qint64 const full = now.addDays(-365).secsTo(now) / 300;
        QVERIFY(year.size() < full);
        QVERIFY(year.size() > full * 9 / 10);
        QVERIFY(year.first().dateTime >= now.addDays(-365));
        int jumps = 0;
        for (int k = 1; k < year.size(); ++k) {
            if (year.at(k - 1).dateTime.secsTo(year.at(k).dateTime) > 300)
                ++jumps;
        }
        QVERIFY(jumps >= 3);

        Result const r = org(QStringLiteral("Device/102"),
                             QStringLiteral("&setup_id=1&from=2026-05-01+00:00:00&till=2026-06-01+00:00:00&compression=1&limit=800"));
        int const thinned = countOf(inflate(r.body), QStringLiteral("DeviceMeasurement"));
        QVERIFY2(thinned > 0 && thinned <= 1600, qPrintable(QString::number(thinned)));
    }

    void derivedChannelValues()
    {
        Result const r = org(QStringLiteral("DeviceTransformation/403"),
                             QStringLiteral("&setup_id=1&channel=0&from=2026-06-14+12:00:00&till=2026-06-14+13:00:00&compression=1"));
        QByteArray const xml = inflate(r.body);
        QCOMPARE(attributeValues(xml, QStringLiteral("DeviceTransformationChannelValues"),
                                 QStringLiteral("DeviceTransformationId")),
                 QStringList{QStringLiteral("403")});
        QStringList const values = attributeValues(xml, QStringLiteral("DeviceTransformationChannelValue"), QStringLiteral("Value"));
        QCOMPARE(values.size(), 13);
        double const celsius = DemoOrganisation::valueAt(102, 1, QDateTime(QDate(2026, 6, 14), QTime(12, 0)));
        QCOMPARE(values.first().toDouble(), celsius * 1.8 + 32);
    }

    void logsAndCommands()
    {
        Result const log = org(QStringLiteral("ServerLog"), QStringLiteral("&from=2026-06-01+00:00:00"));
        QVERIFY(log.body.contains("<ServerLogGet><LogItems>"));
        QVERIFY(countOf(log.body, QStringLiteral("LogItem")) > 10);
        QString const stamp = attributeValues(log.body, QStringLiteral("LogItem"), QStringLiteral("DateTime")).value(0);
        QVERIFY(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).isValid());

        Result const gateway = org(QStringLiteral("GatewayLog/111"), QStringLiteral("&setup_id=1"));
        QVERIFY(gateway.body.contains("<GatewayLogGetWithId><LogItems>"));
        Result const commands = org(QStringLiteral("GatewayCommands/111"));
        QVERIFY(commands.body.contains("<GatewayCommandsGetWithId><GatewayCommands>"));
        QVERIFY(countOf(commands.body, QStringLiteral("GatewayCommandPing")) == 1);
    }

    void demoServiceProcessLogsIn()
    {
        QTemporaryDir dir;
        QString const urlFile = dir.filePath(QStringLiteral("url"));
        QProcess process;
        process.start(QStringLiteral(QUORVANE_DEMO_SERVICE),
                      {QStringLiteral("--url-file"), urlFile, QStringLiteral("--application-key"), QStringLiteral("k-123")});
        QVERIFY(process.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(urlFile), 10000);
        QFile f(urlFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString const url = QString::fromUtf8(f.readAll()).trimmed();
        QVERIFY(url.startsWith(QLatin1String("http://127.0.0.1:")));

        DemoOrganisation::LogIn const demo = DemoOrganisation::defaultLogIn();
        Result const in = get(*manager, url + QStringLiteral("/Quorvane/v1/LogIn?app_key=k-123"), demo.email, demo.password);
        QCOMPARE(in.status, 200);
        QStringList const names = attributeValues(in.body, QStringLiteral("AuthenticationAccount"), QStringLiteral("OrganisationShortName"));
        QCOMPARE(names.size(), 2);
        QStringList const bases = attributeValues(in.body, QStringLiteral("AuthenticationAccount"), QStringLiteral("OrganisationBaseUrl"));
        QCOMPARE(bases.value(0), url);

        Result const refused = get(*manager, url + QStringLiteral("/Quorvane/v1/LogIn?app_key=k-123"), demo.email,
                                   QStringLiteral("wrong"));
        QVERIFY(refused.status == 401 || refused.status == 403);
        QCOMPARE(countOf(refused.body, QStringLiteral("Error")), 1);

        Result const setups = get(*manager, url + QStringLiteral("/v1/") + names.value(0) + QStringLiteral("/Setups?app_key=k-123"),
                                  demo.username, demo.password);
        QCOMPARE(countOf(setups.body, QStringLiteral("Setup")), 2);

        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().contains("Log in with e-mail demo@quorvane.example"));
    }
};

QTEST_GUILESS_MAIN(TestDemoService)
#include "test_demoservice.moc"
