/*
 * Checks the demo organisation's content by asking a fake service for it over real HTTP and
 * reading the XML that comes back. Requests pass through get() or send(), mostly by way of org()
 * and research(), which choose the account by the path. Bodies go through inflate() where values
 * may be packed, then through countOf() or attributeValues(). The tests share one service and one
 * network manager, rebuilt around each test, and start at a fixed time; those that need time to
 * pass first call installOnTestClock() and then move clockNow. Some tests call the value functions
 * of DemoOrganisation directly, and the last one talks to the demo service running as a process of
 * its own.
 */
#include "demoorganisation.h"
#include "fakeservice.h"
#include "localzone.h"
#include "notification.h"
#include "../integrations/xmltext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QXmlStreamReader>

namespace {

// What a request came to. A request that got no HTTP answer in time keeps these defaults, so a
// comparison with 200 or 404 fails by itself and callers need no separate timeout check.
struct Result
{
    int status = 0;
    QByteArray body;
};

// Sends a GET with the given log-in and waits for the answer, so tests can be written as plain
// sequences. The caller gets a copy of the status and body and has no reply object to look after.
Result get(QNetworkAccessManager &manager, QString const &url, QString const &user, QString const &password)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // Basic authentication is the base64 form of user, colon and password. The first colon ends
    // the user name, so a user name with a colon in it could not be sent this way.
    request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toLocal8Bit().toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply *reply = manager.get(request);
    // The spy may be attached after the request is sent because finished comes from the event
    // loop, which does not run again before wait().
    QSignalSpy done(reply, &QNetworkReply::finished);
    Result r;
    // Waiting runs the event loop, without which the reply could make no progress. After 20
    // seconds without an end the result stays at status 0 with an empty body.
    if (done.wait(20000)) {
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
    }
    // The reply is freed when an event loop next gets to it. Status and body are copied by then,
    // so nothing returned points into it.
    reply->deleteLater();
    return r;
}

// The counterpart of get() for methods that change something, always as the demo user. The method
// is passed as text, so POST, PUT and DELETE share one path, and the body may be left out, as for
// a DELETE.
Result send(QNetworkAccessManager &manager, QByteArray const &method, QString const &url, QByteArray const &body = {})
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader("Authorization", "Basic " + QByteArray("demo:demo").toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // Passing the body as a byte array leaves its buffering to Qt; a device would have to be kept
    // alive until the request had ended.
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    Result r;
    if (done.wait(20000)) {
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
    }
    reply->deleteLater();
    return r;
}

// Turns an answer with a packed CDATA section into plain XML by putting the unpacked text in the
// section's place. A body without such a section comes back unchanged, so callers may pass any
// answer. Just the first section is unpacked.
QByteArray inflate(QByteArray const &body)
{
    int const open = body.indexOf("<![CDATA[");
    int const close = body.indexOf("]]>", open);
    if (open < 0 || close < 0)
        return body;
    // 9 is the length of the opening mark and 3 that of the closing one. With open at 20 and close
    // at 60, the base64 text starts at 29 and is 31 characters long. qUncompress() expects the
    // layout of qCompress(), with the unpacked length in four bytes before the zlib data.
    return body.left(open) + qUncompress(QByteArray::fromBase64(body.mid(open + 9, close - open - 9))) + body.mid(close + 3);
}

// Counts the elements with exactly this name, at any depth: in a Users element holding two User
// elements, "User" gives 2 and "Users" gives 1.
int countOf(QByteArray const &body, QString const &name)
{
    QXmlStreamReader reader(body);
    int count = 0;
    // The reader also counts as being at its end after a parse error, so broken XML cannot keep
    // this loop running.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == name)
            ++count;
    }
    // Broken or cut-off XML gives -1 rather than the count so far. A test that expects 0 records
    // therefore fails on an unreadable body instead of taking it for an empty list.
    return reader.hasError() ? -1 : count;
}

// Collects one attribute from the elements of one name, in document order. An element without the
// attribute adds an empty string, so two lists read from the same body for the same element line
// up by index. The tests rely on this to look up one attribute by another, such as a user's Id by
// Username. After a parse error the values read so far are returned.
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

// Qt Test runs the private slots as tests, with init() before and cleanup() after each of them and
// each of their data rows. A slot ending in _data supplies the rows for the test of the same name.
// The helpers above the slots are left out of that.
class TestDemoService : public QObject
{
    Q_OBJECT

private:
    // Owned by this object: made in init(), replaced in installOnTestClock() and deleted in
    // cleanup(). URLs are built from its baseUrl() at the time of a request, so they follow a
    // replacement.
    FakeService *service = nullptr;
    QNetworkAccessManager *manager = nullptr;
    // The present for tests that do not move the clock, in the machine's local time. The date
    // ranges written out in the tests are chosen around it; changing it means changing them too.
    QDateTime const now = QDateTime(QDate(2026, 6, 15), QTime(12, 0));

    // The demo on a clock the test moves.
    QDateTime clockNow;
    // Replaces the service made by init(), whose content stands at a fixed time, with one that
    // asks for the time through a function. The function reads clockNow when it is called, so a
    // test moves the demo just by assigning to clockNow. Call this before the first request of a
    // test, since changes made on the old service go with it.
    void installOnTestClock(QDateTime const &start)
    {
        delete service;
        service = new FakeService;
        QVERIFY(service->listen());
        clockNow = start;
        DemoOrganisation::install(*service, DemoOrganisation::defaultLogIn(), [this] { return clockNow; });
    }
    // The query is added behind the application key, so an extra parameter has to start with an
    // ampersand. The resource may carry an id, as in Device/101.
    QString orgUrl(QString const &resource, QString const &query = {}) const
    {
        return service->baseUrl() + QStringLiteral("/v1/demo/") + resource + QStringLiteral("?app_key=test-application-key") + query;
    }
    // Sends a change to the growers' account. It has three required arguments and the overload
    // below takes at most two, so the number of arguments decides which one a call means.
    Result org(QByteArray const &method, QString const &resource, QByteArray const &body, QString const &query = {})
    {
        return send(*manager, method, orgUrl(resource, query), body);
    }

    // Reads from the growers' account with GET, under the same rule for the query as orgUrl().
    Result org(QString const &resource, QString const &query = {})
    {
        return get(*manager,
                   service->baseUrl() + QStringLiteral("/v1/demo/") + resource + QStringLiteral("?app_key=test-application-key") + query,
                   QStringLiteral("demo"), QStringLiteral("demo"));
    }

    // The demo user's second account, the research station.
    Result research(QString const &resource, QString const &query = {})
    {
        // The user and password are those org() uses; the path alone selects the other account.
        // Differences between the two answers therefore come from the account and not from the
        // log-in.
        return get(*manager,
                   service->baseUrl() + QStringLiteral("/v1/demo-research/") + resource + QStringLiteral("?app_key=test-application-key")
                       + query,
                   QStringLiteral("demo"), QStringLiteral("demo"));
    }

private slots:
    // Gives each test and each data row a service and a manager of their own, so posted or deleted
    // records do not have to be undone by the test that made them.
    void init()
    {
        service = new FakeService;
        QVERIFY(service->listen());
        DemoOrganisation::install(*service, DemoOrganisation::defaultLogIn(), now);
        manager = new QNetworkAccessManager;
    }
    void cleanup()
    {
        // Replies belong to the manager, so deleting it first also ends any that are left while
        // the service still exists.
        delete manager;
        delete service;
    }

    // The rows name a list, the element that has to open its answer, the record element to count
    // and a lower bound for the count. A lower bound lets the demo grow without a change here.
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
        // A bound of 0 still tests something: countOf() gives -1 for XML it cannot read, and the
        // opening element is compared as well. pagesHaveContent() asks for these records without
        // the condensed parameter and there expects two of them.
        QTest::newRow("particle devices") << "ParticleDevices" << "<ParticleDevicesGet>" << "ParticleDevice" << 0;
        QTest::newRow("data mappings") << "DataMappings" << "<DataMappingsGet>" << "DataMapping" << 0;
        QTest::newRow("integrations") << "Integrations" << "<IntegrationsGet>" << "Integration" << 2;
        QTest::newRow("setups") << "Setups" << "<SetupsGet>" << "Setup" << 2;
        QTest::newRow("models") << "Models" << "<ModelsGet>" << "Model" << 2;
        // Without a setup_id the list covers the account. 12 is more than either setup holds in
        // perSetup(), 9 and 5, so a list cut down to one setup would fail.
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
        // The comparison is byte for byte: declaration, reply element and list element have to
        // follow each other with no white space between them.
        QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>" + marker.toUtf8()));
        QVERIFY(r.body.endsWith("</QuorvaneReply>"));
        int const count = countOf(r.body, record);
        // A count that is too low is printed with the failure, where -1 means that the XML could
        // not be read.
        QVERIFY2(count >= atLeast, qPrintable(QString::number(count)));
    }

    // The central server keeps its user list under a path with an extra leading part, which org()
    // does not build, so the URL is written out here.
    void centralUsers()
    {
        Result const r = get(*manager,
                             service->baseUrl() + QStringLiteral("/Quorvane/v1/demo/Users?app_key=test-application-key&condensed=1"),
                             QStringLiteral("demo"), QStringLiteral("demo"));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains("<UsersGet><Users>"));
        QVERIFY(countOf(r.body, QStringLiteral("User")) >= 1);
    }

    // Unlike catalogue_data() these are exact numbers, the first for setup 1 and the second for
    // setup 2. Adding a record to either setup of the demo means changing its row.
    void perSetup_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("greenhouse");
        QTest::addColumn<int>("orchard");
        QTest::newRow("devices") << "Devices" << "Device" << 9 << 5;
        // Transformations are written under element names that differ by kind, such as
        // DeviceTransformationAverage, so this row counts the channel elements inside them
        // instead.
        QTest::newRow("transformations") << "DeviceTransformations" << "DeviceTransformationChannel" << 4 << 1;
        QTest::newRow("plants") << "Plants" << "Plant" << 2 << 2;
        QTest::newRow("setup devices") << "SetupDevices" << "SetupDevice" << 9 << 5;
        QTest::newRow("setup plants") << "SetupPlants" << "SetupPlant" << 2 << 2;
        QTest::newRow("setup plant devices") << "SetupPlantDevices" << "SetupPlantDevice" << 2 << 2;
        // The orchard has no gateway, node or wireless sensor record, so for these rows its list
        // must be readable and hold none.
        QTest::newRow("setup gateways") << "SetupGateways" << "SetupGateway" << 1 << 0;
        QTest::newRow("setup nodes") << "SetupNodes" << "SetupNode" << 2 << 0;
        QTest::newRow("setup sensors") << "SetupSensors" << "SetupSensor" << 2 << 0;
        QTest::newRow("setup gateway sensors") << "SetupGatewaySensors" << "SetupGatewaySensor" << 1 << 0;
        QTest::newRow("setup models") << "SetupModels" << "SetupModel" << 1 << 1;
        QTest::newRow("dashboard items") << "DashboardItems" << "DashboardItemGraph" << 2 << 1;
        QTest::newRow("dashboards") << "Dashboards" << "Dashboard" << 1 << 1;
    }
    // Asks for the same list twice with just the setup changed. A service that ignored setup_id
    // would give the same count twice and fail on the rows where the two numbers differ.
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

    // Everything a load of the research account asks for is there, and is
    // the station's own: one setup of three devices, two vines.
    void researchAccountLoadsItsOwnLists_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("count");  // -1: some
        // Setup 3 is the station's one setup. Rows with this query ask for the lists that belong
        // to a setup; the others ask for the account.
        QString const setup = QStringLiteral("&setup_id=3");
        // Exactly two users. researchUserRights() requires the demo user to be no administrator
        // and at least one administrator to exist, so the second user has to be that one.
        QTest::newRow("users") << "Users" << "" << "User" << 2;
        QTest::newRow("permission types") << "PermissionTypes" << "" << "PermissionType" << -1;
        QTest::newRow("permissions") << "Permissions" << "&condensed=1" << "Permission" << -1;
        // The growers' account has at least two notifications and two integrations according to
        // catalogue_data(), so a 0 here shows that their records do not turn up in this account.
        QTest::newRow("notifications") << "Notifications" << "" << "Notification" << 0;
        QTest::newRow("channel data types") << "ChannelDataTypes" << "" << "ChannelDataType" << -1;
        QTest::newRow("transformation types") << "DeviceTransformationTypes" << "" << "DeviceTransformationType" << -1;
        QTest::newRow("device categories") << "DeviceCategories" << "" << "DeviceCategory" << -1;
        QTest::newRow("device types") << "DeviceTypes" << "" << "DeviceType" << -1;
        QTest::newRow("channels") << "Channels" << "" << "Channel" << -1;
        QTest::newRow("combined channels") << "CombinedDeviceChannels" << "" << "CombinedDeviceChannel" << 0;
        QTest::newRow("plant types") << "PlantTypes" << "" << "PlantType" << -1;
        QTest::newRow("setups") << "Setups" << "" << "Setup" << 1;
        QTest::newRow("particle devices") << "ParticleDevices" << "&condensed=1" << "ParticleDevice" << 0;
        QTest::newRow("data mappings") << "DataMappings" << "&condensed=1" << "DataMapping" << 0;
        QTest::newRow("integrations") << "Integrations" << "" << "Integration" << 0;
        QTest::newRow("models") << "Models" << "" << "Model" << -1;
        QTest::newRow("devices") << "Devices" << setup << "Device" << 3;
        QTest::newRow("transformations") << "DeviceTransformations" << setup << "DeviceTransformationChannel" << 0;
        QTest::newRow("plants") << "Plants" << setup << "Plant" << 2;
        QTest::newRow("setup devices") << "SetupDevices" << setup << "SetupDevice" << 3;
        QTest::newRow("setup plants") << "SetupPlants" << setup << "SetupPlant" << 2;
        QTest::newRow("setup plant devices") << "SetupPlantDevices" << setup << "SetupPlantDevice" << 2;
        QTest::newRow("setup gateways") << "SetupGateways" << setup << "SetupGateway" << 0;
        QTest::newRow("setup nodes") << "SetupNodes" << setup << "SetupNode" << 0;
        QTest::newRow("setup sensors") << "SetupSensors" << setup << "SetupSensor" << 0;
        QTest::newRow("setup gateway sensors") << "SetupGatewaySensors" << setup << "SetupGatewaySensor" << 0;
        QTest::newRow("setup models") << "SetupModels" << setup << "SetupModel" << 0;
        QTest::newRow("dashboard items") << "DashboardItems" << setup << "DashboardItemGraph" << 2;
        QTest::newRow("dashboards") << "Dashboards" << setup << "Dashboard" << 1;
    }
    // The opening element is compared in each row, then the count. An unreadable body counts as
    // -1, which fails both branches below.
    void researchAccountLoadsItsOwnLists()
    {
        QFETCH(QString, resource);
        QFETCH(QString, query);
        QFETCH(QString, record);
        QFETCH(int, count);
        Result const r = research(resource, query);
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + resource.toUtf8() + "Get>"));
        // A negative expectation means one or more records; for shared lists such as channel
        // types, the exact number is of no interest here.
        if (count < 0)
            QVERIFY(countOf(r.body, record) > 0);
        else
            QCOMPARE(countOf(r.body, record), count);
    }

    // Compares the two accounts through the same log-in: their setups, their devices, single
    // records fetched by id and what the log-in answer says about each account.
    void accountsShowDifferentSetupsAndDevices()
    {
        // Lists are compared with their order, so Greenhouse North also has to come first.
        QCOMPARE(attributeValues(org(QStringLiteral("Setups")).body, QStringLiteral("Setup"), QStringLiteral("Name")),
                 (QStringList{QStringLiteral("Greenhouse North"), QStringLiteral("Orchard")}));
        Result const setups = research(QStringLiteral("Setups"));
        QCOMPARE(attributeValues(setups.body, QStringLiteral("Setup"), QStringLiteral("Name")), QStringList{QStringLiteral("Research plots")});
        QCOMPARE(attributeValues(setups.body, QStringLiteral("Setup"), QStringLiteral("Id")), QStringList{QStringLiteral("3")});
        QStringList const researchDevices =
            attributeValues(research(QStringLiteral("Devices")).body, QStringLiteral("Device"), QStringLiteral("Id"));
        QCOMPARE(researchDevices, (QStringList{QStringLiteral("121"), QStringLiteral("122"), QStringLiteral("123")}));
        QStringList const growerDevices = attributeValues(org(QStringLiteral("Devices")).body, QStringLiteral("Device"), QStringLiteral("Id"));
        // With an empty list the loop below would pass without having compared anything.
        QVERIFY(!growerDevices.isEmpty());
        for (QString const &id : researchDevices)
            QVERIFY2(!growerDevices.contains(id), qPrintable(id));
        // A record of one account is no record of the other.
        QCOMPARE(research(QStringLiteral("Setups/1")).status, 404);
        // Fetching by id has to respect the account too, in both directions: setup 1 is unknown at
        // the station, and setup 3 is unknown to the growers.
        QCOMPARE(org(QStringLiteral("Setups/3")).status, 404);
        QCOMPARE(research(QStringLiteral("DataMappingElements/1")).status, 404);
        // The research account names its own support address.
        DemoOrganisation::LogIn const demo = DemoOrganisation::defaultLogIn();
        // The log-in on the central server takes the e-mail address, while the account requests
        // above take the user name.
        Result const in = get(*manager, service->baseUrl() + QStringLiteral("/Quorvane/v1/LogIn?app_key=test-application-key"),
                              demo.email, demo.password);
        QStringList const names = attributeValues(in.body, QStringLiteral("AuthenticationAccount"), QStringLiteral("OrganisationShortName"));
        QStringList const support = attributeValues(in.body, QStringLiteral("AuthenticationAccount"), QStringLiteral("SupportEmail"));
        QCOMPARE(names, (QStringList{QStringLiteral("demo"), QStringLiteral("demo-research")}));
        // The size is checked first because at() must not be called with an index outside the
        // list.
        QCOMPARE(support.size(), 2);
        QVERIFY(!support.at(0).isEmpty());
        QVERIFY(!support.at(1).isEmpty());
    }

    // The demo user runs plots at the station: setups, devices and plants;
    // no administration, no data intake, no Analytics. A station manager is
    // the administrator.
    void researchUserRights_data()
    {
        // The type is matched with the Name of a permission type. The flag is the value expected
        // for writing, adding and removing alike; reading is expected to be allowed in all rows.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("change");
        QTest::newRow("setups") << "Setups" << true;
        QTest::newRow("setup") << "Setup" << true;
        QTest::newRow("devices") << "Devices" << true;
        QTest::newRow("device") << "Device" << true;
        QTest::newRow("plants") << "Plants" << true;
        QTest::newRow("device categories") << "DeviceCategories" << false;
        QTest::newRow("device types") << "DeviceTypes" << false;
        QTest::newRow("plant types") << "PlantTypes" << false;
        QTest::newRow("data mappings") << "DataMappings" << false;
        QTest::newRow("particle devices") << "ParticleDevices" << false;
        QTest::newRow("integrations") << "Integrations" << false;
    }
    // Checks first the user's flags on both servers, then one permission record. That record holds
    // just ids, so the user's id and the type's id are looked up by name before the permissions
    // are searched.
    void researchUserRights()
    {
        QFETCH(QString, type);
        QFETCH(bool, change);
        // Both servers list the station's users, the demo user under its one name.
        for (QString const &users : {service->baseUrl() + QStringLiteral("/v1/demo-research/Users?app_key=test-application-key"),
                                     service->baseUrl() + QStringLiteral("/Quorvane/v1/demo-research/Users?app_key=test-application-key")}) {
            Result const r = get(*manager, users, QStringLiteral("demo"), QStringLiteral("demo"));
            QCOMPARE(r.status, 200);
            QStringList const names = attributeValues(r.body, QStringLiteral("User"), QStringLiteral("Username"));
            // Exactly one match makes the indexOf() below unambiguous, and shows that neither
            // server lists the user twice.
            QCOMPARE(names.count(QStringLiteral("demo")), 1);
            QStringList const admins = attributeValues(r.body, QStringLiteral("User"), QStringLiteral("Admin"));
            QStringList const analytics = attributeValues(r.body, QStringLiteral("User"), QStringLiteral("Analytics"));
            int const me = names.indexOf(QStringLiteral("demo"));
            // value() gives an empty string for an index outside the list, so a missing entry
            // fails the comparison instead of reading past the end.
            QCOMPARE(admins.value(me), QStringLiteral("0"));
            QCOMPARE(analytics.value(me), QStringLiteral("0"));
            // Since the demo user has just been shown to be no administrator, the one found here
            // is somebody else.
            QVERIFY(admins.count(QStringLiteral("1")) >= 1);
        }
        // On the growers' account the demo user stays the administrator.
        Result const growers = org(QStringLiteral("Users"));
        QStringList const growerNames = attributeValues(growers.body, QStringLiteral("User"), QStringLiteral("Username"));
        QCOMPARE(attributeValues(growers.body, QStringLiteral("User"), QStringLiteral("Admin")).value(growerNames.indexOf(QStringLiteral("demo"))),
                 QStringLiteral("1"));

        Result const users = research(QStringLiteral("Users"));
        QStringList const names = attributeValues(users.body, QStringLiteral("User"), QStringLiteral("Username"));
        // The lists of names and ids come from the same body and element, so the position of a
        // name is also the position of its id.
        QString const myId = attributeValues(users.body, QStringLiteral("User"), QStringLiteral("Id")).value(names.indexOf(QStringLiteral("demo")));
        Result const types = research(QStringLiteral("PermissionTypes"));
        QStringList const typeNames = attributeValues(types.body, QStringLiteral("PermissionType"), QStringLiteral("Name"));
        QString const typeId = attributeValues(types.body, QStringLiteral("PermissionType"), QStringLiteral("Id")).value(typeNames.indexOf(type));
        // A type name that is not in the list gives an empty id. Stopping here reports the name,
        // which a failed search through the permissions would not.
        QVERIFY2(!typeId.isEmpty(), qPrintable(type));

        // Several attributes of one record have to be seen together here, so the body is walked
        // directly instead of through attributeValues(). The reader keeps its own reference to the
        // data, so the temporary body may go.
        QXmlStreamReader reader(research(QStringLiteral("Permissions"), QStringLiteral("&condensed=1")).body);
        int found = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement() || reader.name() != QLatin1String("Permission"))
                continue;
            QXmlStreamAttributes const a = reader.attributes();
            if (a.value(QLatin1String("UserId")) != myId || a.value(QLatin1String("PermissionTypeId")) != typeId)
                continue;
            ++found;
            QString const expected = change ? QStringLiteral("1") : QStringLiteral("0");
            QCOMPARE(a.value(QLatin1String("ReadAccess")).toString(), QStringLiteral("1"));
            QCOMPARE(a.value(QLatin1String("WriteAccess")).toString(), expected);
            QCOMPARE(a.value(QLatin1String("AddAccess")).toString(), expected);
            QCOMPARE(a.value(QLatin1String("RemoveAccess")).toString(), expected);
        }
        // Without this count a missing record would pass, because the comparisons in the loop
        // would never run. It also rules out two records for the same user and type that might
        // contradict each other.
        QCOMPARE(found, 1);
    }

    // A user added on the research account is the station's, not the growers'.
    void researchUsersAreTheStationsOwn()
    {
        // The same new user is posted to both servers below, which is why the body is kept in a
        // variable.
        QByteArray const body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Users><User Id=\"-1\" Username=\"intern\" FirstName=\"I\" "
                                "LastName=\"N\" Email=\"intern@research.quorvane.example\" Admin=\"0\" Hidden=\"0\" Analytics=\"0\"></User></Users>";
        QString const central = service->baseUrl() + QStringLiteral("/Quorvane/v1/demo-research/Users?app_key=test-application-key");
        QCOMPARE(send(*manager, "POST", central, body).status, 200);
        QCOMPARE(send(*manager, "POST", service->baseUrl() + QStringLiteral("/v1/demo-research/Users?app_key=test-application-key"), body).status,
                 200);
        // Having been posted twice, the user must still be listed once by each server: neither
        // missing nor doubled.
        QCOMPARE(attributeValues(research(QStringLiteral("Users")).body, QStringLiteral("User"), QStringLiteral("Username"))
                     .count(QStringLiteral("intern")),
                 1);
        QCOMPARE(attributeValues(get(*manager, central, QStringLiteral("demo"), QStringLiteral("demo")).body, QStringLiteral("User"),
                                 QStringLiteral("Username"))
                     .count(QStringLiteral("intern")),
                 1);
        QVERIFY(!attributeValues(org(QStringLiteral("Users")).body, QStringLiteral("User"), QStringLiteral("Username"))
                     .contains(QStringLiteral("intern")));
    }

    // The station's devices measure: the weather station its three channels,
    // the dendrometer a stem diameter.
    void researchDeviceValues_data()
    {
        // The channels are the ids expected in the first measurement, in the order in which they
        // are written.
        QTest::addColumn<int>("device");
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("weather station") << 121 << QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")};
        QTest::newRow("dendrometer") << 122 << QStringList{QStringLiteral("5")};
    }
    void researchDeviceValues()
    {
        QFETCH(int, device);
        QFETCH(QStringList, channels);
        // The plus signs stand for the space between date and time, as usual in a query.
        Result const r = research(QStringLiteral("Device/%1").arg(device),
                                  QStringLiteral("&from=2026-06-14+12:00:00&till=2026-06-15+12:00:00"));
        QCOMPARE(r.status, 200);
        QByteArray const xml = inflate(r.body);
        // On a five-minute grid, 24 hours with both ends hold 289 stamps. Asking for more than 200
        // leaves room for gaps in the measurements.
        QVERIFY2(countOf(xml, QStringLiteral("DeviceMeasurement")) > 200, xml.left(300).constData());
        QStringList const ids = attributeValues(xml, QStringLiteral("DeviceChannelValue"), QStringLiteral("Id"));
        // The ids of successive measurements follow each other in one list, so the first as many
        // as there are channels belong to the first measurement: 10, 11, 12 for the weather
        // station.
        QCOMPARE(QStringList(ids.mid(0, channels.size())), channels);
        for (QString const &value : attributeValues(xml, QStringLiteral("DeviceChannelValue"), QStringLiteral("Value"))) {
            bool ok = false;
            value.toDouble(&ok);
            QVERIFY2(ok, qPrintable(value));
        }
    }

    // The station's server log speaks of the station, not of the growers' integrations.
    void researchServerLogIsTheStations()
    {
        QString const day = QStringLiteral("&from=2026-06-14+12:00:00&till=2026-06-15+12:00:00");
        QStringList const station = attributeValues(research(QStringLiteral("ServerLog"), day).body, QStringLiteral("LogItem"),
                                                    QStringLiteral("Message"));
        QStringList const growers = attributeValues(org(QStringLiteral("ServerLog"), day).body, QStringLiteral("LogItem"),
                                                    QStringLiteral("Message"));
        QVERIFY(station.size() > 10);
        // The phrase has to be found in the growers' log first. If the demo's wording changed, its
        // absence from the station's log would prove nothing, and this line would fail to say so.
        QVERIFY(growers.filter(QStringLiteral("Climate computer import")).size() > 0);
        QCOMPARE(station.filter(QStringLiteral("Climate computer import")).size(), 0);
        QCOMPARE(station.filter(QStringLiteral("Tomato")).size(), 0);
    }

    // A dashboard refers to its tiles by id and the tiles come from another list. This checks that
    // no reference points to a tile that the same setup does not have.
    void dashboardsNameTheirTiles()
    {
        QStringList const tiles = attributeValues(org(QStringLiteral("DashboardItems"), QStringLiteral("&setup_id=1")).body,
                                                  QStringLiteral("DashboardItemGraph"), QStringLiteral("Id"));
        QStringList const used = attributeValues(org(QStringLiteral("Dashboards"), QStringLiteral("&setup_id=1")).body,
                                                 QStringLiteral("DashboardRowItem"), QStringLiteral("DashboardItemId"));
        // An empty list of references would let the loop pass with nothing compared.
        QVERIFY(!used.isEmpty());
        for (QString const &id : used)
            QVERIFY2(tiles.contains(id), qPrintable(id));
    }

    void valuesFollowDayAndNight()
    {
        // The range ends one second before midnight, so the first stamp of the next day falls
        // outside it and a full day is 24 * 12 = 288 stamps.
        Result const r = org(QStringLiteral("Device/101"),
                             QStringLiteral("&setup_id=1&from=2026-06-14+00:00:00&till=2026-06-14+23:59:59&compression=1"));
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.contains("<![CDATA["));
        QByteArray const xml = inflate(r.body);
        QStringList const stamps = attributeValues(xml, QStringLiteral("DeviceMeasurement"), QStringLiteral("DateTime"));
        // Some stamps may be missing, as devices have gaps, but there can be no more than the 288
        // of the grid.
        QVERIFY(stamps.size() > 200 && stamps.size() <= 288);
        QCOMPARE(stamps.first(), QStringLiteral("2026-06-14 00:00:00"));
        // The device has three channels, and a measurement carries a value for each: a full day of
        // 288 stamps has 864 values.
        QCOMPARE(countOf(xml, QStringLiteral("DeviceChannelValue")), stamps.size() * 3);
        // The shape follows the sun at the setups, whatever the machine's zone.
        QTimeZone const amsterdam("Europe/Amsterdam");
        // The zone is given explicitly so that these are the same two instants on any machine.
        // Times without a zone would be read in the machine's own.
        double const night = DemoOrganisation::valueAt(101, 1, QDateTime(QDate(2026, 6, 14), QTime(4, 0), amsterdam));
        double const day = DemoOrganisation::valueAt(101, 1, QDateTime(QDate(2026, 6, 14), QTime(15, 0), amsterdam));
        QVERIFY(day > night + 4);
        // The same request gives the same values.
        QCOMPARE(inflate(org(QStringLiteral("Device/101"), QStringLiteral("&setup_id=1&from=2026-06-14+00:00:00&till=2026-06-14+23:59:59&compression=1")).body),
                 xml);
    }

    void aYearWithGapsAndThinning()
    {
        // Asks for 400 days although at most 365 are expected back, to see the limit on how far
        // the history reaches.
        QVector<DemoOrganisation::Sample> const year =
            DemoOrganisation::samples(102, 1, now.addDays(-400), now, now);
        // The number of five-minute steps in 365 days: 365 * 86400 / 300 = 105120. The history has
        // to be shorter than this, because of its gaps, but longer than nine tenths of it, 94608.
        qint64 const full = now.addDays(-365).secsTo(now) / 300;
        QVERIFY(year.size() < full);
        QVERIFY(year.size() > full * 9 / 10);
        QVERIFY(year.first().dateTime >= now.addDays(-365));
        // A distance of more than 300 seconds between neighbours means that at least one stamp is
        // missing there. A gap counts once, however long it is.
        int jumps = 0;
        for (int k = 1; k < year.size(); ++k) {
            if (year.at(k - 1).dateTime.secsTo(year.at(k).dateTime) > 300)
                ++jumps;
        }
        QVERIFY(jumps >= 3);

        // May has 31 * 288 = 8928 steps, far more than the limit of 800, so the service has to
        // thin the values out.
        Result const r = org(QStringLiteral("Device/102"),
                             QStringLiteral("&setup_id=1&from=2026-05-01+00:00:00&till=2026-06-01+00:00:00&compression=1&limit=800"));
        int const thinned = countOf(inflate(r.body), QStringLiteral("DeviceMeasurement"));
        // Thinning may give up to twice the limit, so the bound is 1600. The check for more than 0
        // also catches the -1 of an unreadable body.
        QVERIFY2(thinned > 0 && thinned <= 1600, qPrintable(QString::number(thinned)));
    }

    void derivedChannelValues()
    {
        // Both ends of the hour belong to the range, so twelve steps of five minutes give thirteen
        // values.
        Result const r = org(QStringLiteral("DeviceTransformation/403"),
                             QStringLiteral("&setup_id=1&channel=0&from=2026-06-14+12:00:00&till=2026-06-14+13:00:00&compression=1"));
        QByteArray const xml = inflate(r.body);
        QCOMPARE(attributeValues(xml, QStringLiteral("DeviceTransformationChannelValues"),
                                 QStringLiteral("DeviceTransformationId")),
                 QStringList{QStringLiteral("403")});
        QStringList const values = attributeValues(xml, QStringLiteral("DeviceTransformationChannelValue"), QStringLiteral("Value"));
        QCOMPARE(values.size(), 13);
        double const celsius = DemoOrganisation::valueAt(102, 1, QDateTime(QDate(2026, 6, 14), QTime(12, 0)));
        // The channel converts Celsius to Fahrenheit, so 20 would become 68. Doubles are compared
        // with a very small relative tolerance, so the value must keep nearly all its digits in
        // the XML.
        QCOMPARE(values.first().toDouble(), celsius * 1.8 + 32);
    }

    void logsAndCommands()
    {
        Result const log = org(QStringLiteral("ServerLog"), QStringLiteral("&from=2026-06-01+00:00:00"));
        QVERIFY(log.body.contains("<ServerLogGet><LogItems>"));
        QVERIFY(countOf(log.body, QStringLiteral("LogItem")) > 10);
        // An empty log gives an empty string here, which the next line rejects as an invalid date.
        QString const stamp = attributeValues(log.body, QStringLiteral("LogItem"), QStringLiteral("DateTime")).value(0);
        // Log lines are stamped to the millisecond, unlike measurements, which end at the second.
        QVERIFY(QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).isValid());

        Result const gateway = org(QStringLiteral("GatewayLog/111"), QStringLiteral("&setup_id=1"));
        // A log asked for with an id in the path is answered under an element ending in GetWithId,
        // while the server log above comes under a plain Get.
        QVERIFY(gateway.body.contains("<GatewayLogGetWithId><LogItems>"));
        Result const commands = org(QStringLiteral("GatewayCommands/111"));
        QVERIFY(commands.body.contains("<GatewayCommandsGetWithId><GatewayCommands>"));
        QVERIFY(countOf(commands.body, QStringLiteral("GatewayCommandPing")) >= 1);
    }

    // Live mode asks with "after" the last stamp it holds: one grid step
    // later there is a newer one.
    void valuesComeUpToThePresent()
    {
        // The start lies between the grid points 12:00:00 and 12:05:00, so the newest value that
        // can exist is the one of 12:00:00.
        installOnTestClock(QDateTime(QDate(2026, 6, 15), QTime(12, 2, 30)));
        QString const range = QStringLiteral("&setup_id=1&from=2026-06-15+11:00:00");
        QStringList const before = attributeValues(org(QStringLiteral("Device/101"), range).body,
                                                   QStringLiteral("DeviceMeasurement"), QStringLiteral("DateTime"));
        // For an empty list this asks for index -1, which value() answers with an empty string, so
        // the test fails instead of stopping the program.
        QCOMPARE(before.value(before.size() - 1), QStringLiteral("2026-06-15 12:00:00"));
        // Unlike from, after leaves out the stamp it names. Nothing newer exists yet at 12:02:30,
        // so the answer has no measurement.
        QString const after = QStringLiteral("&setup_id=1&after=2026-06-15+12:00:00");
        QCOMPARE(countOf(org(QStringLiteral("Device/101"), after).body, QStringLiteral("DeviceMeasurement")), 0);
        // The clock goes to 12:07:30, past exactly one grid point, so the same request now gives
        // one new stamp.
        clockNow = clockNow.addSecs(300);
        QStringList const later = attributeValues(org(QStringLiteral("Device/101"), after).body,
                                                  QStringLiteral("DeviceMeasurement"), QStringLiteral("DateTime"));
        QCOMPARE(later, QStringList{QStringLiteral("2026-06-15 12:05:00")});
        // Derived channels and log lines move with it.
        QStringList const derived = attributeValues(
            org(QStringLiteral("DeviceTransformation/402"), QStringLiteral("&setup_id=1&channel=0&after=2026-06-15+12:00:00")).body,
            QStringLiteral("DeviceTransformationChannelValue"), QStringLiteral("DateTime"));
        QCOMPARE(derived, QStringList{QStringLiteral("2026-06-15 12:05:00")});
        QStringList const lines = attributeValues(org(QStringLiteral("ServerLog"), QStringLiteral("&from=2026-06-14+12:00:00")).body,
                                                  QStringLiteral("LogItem"), QStringLiteral("DateTime"));
        QVERIFY(lines.size() > 10);
        // The start of the log request stays the same while the present moves on a day, so the log
        // can only have become longer.
        clockNow = clockNow.addDays(1);
        QStringList const nextDay = attributeValues(org(QStringLiteral("ServerLog"), QStringLiteral("&from=2026-06-14+12:00:00")).body,
                                                    QStringLiteral("LogItem"), QStringLiteral("DateTime"));
        QVERIFY(nextDay.size() > lines.size());
        // The stamps are compared as text. This gives the order in time because they run from year
        // to millisecond with fixed widths.
        QVERIFY(nextDay.last() > lines.last());
    }

    void commandsMoveThroughTheirStates_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("device");
        QTest::addColumn<QString>("command");
        // Which number means what depends on the family: 2 is a cancelled gateway command but the
        // last regular state of a node command.
        QTest::addColumn<QList<int>>("states");  // at 0, 1 and 2 steps
        QTest::addColumn<int>("cancelled");
        QTest::newRow("gateway") << "Gateway" << 111 << "GatewayCommandPing" << QList<int>{0, 1, 1} << 2;
        QTest::newRow("node") << "Node" << 112 << "NodeCommandReboot" << QList<int>{0, 1, 2} << 3;
    }
    // Follows one command through its states, cancels a second one in time, and then tries to
    // cancel the first one too late. All state changes come from moving clockNow; nothing waits in
    // real time.
    void commandsMoveThroughTheirStates()
    {
        QFETCH(QString, family);
        QFETCH(int, device);
        QFETCH(QString, command);
        QFETCH(QList<int>, states);
        QFETCH(int, cancelled);
        installOnTestClock(QDateTime(QDate(2026, 6, 15), QTime(12, 0, 7)));
        QString const resource = family + QStringLiteral("Commands/") + QString::number(device);
        QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
        // The posted element is empty: the service has to add the time and the first state itself,
        // and the checks below compare both.
        Result const added = org("POST", resource, declaration + '<' + command.toUtf8() + "></" + command.toUtf8() + '>');
        QCOMPARE(added.status, 200);
        QVERIFY2(added.body.contains("<" + family.toUtf8() + "CommandsPostWithId>"), added.body.constData());
        QCOMPARE(attributeValues(added.body, command, QStringLiteral("DateTime")), QStringList{QStringLiteral("2026-06-15 12:00:07")});
        QCOMPARE(attributeValues(added.body, command, QStringLiteral("Status")), QStringList{QStringLiteral("0")});
        // Asks the service afresh on each call, so the state is the one at the current clockNow.
        // It reads the first command in the range, the one posted above.
        auto statusNow = [&] {
            Result const list = org(resource, QStringLiteral("&from=2026-06-15+11:00:00"));
            return attributeValues(list.body, command, QStringLiteral("Status")).value(0);
        };
        for (int step = 0; step < 3; ++step) {
            // One second past a step boundary, counted from the time of the post: 1 second, then
            // one step and 1 second, then two steps and 1 second. This avoids testing exactly on a
            // boundary.
            clockNow = QDateTime(QDate(2026, 6, 15), QTime(12, 0, 7)).addSecs(step * DemoOrganisation::commandStepSeconds + 1);
            QCOMPARE(statusNow(), QString::number(states.at(step)));
        }

        // A second one, cancelled while it is still added.
        clockNow = QDateTime(QDate(2026, 6, 15), QTime(12, 1, 0));
        QVERIFY(org("POST", resource, declaration + '<' + command.toUtf8() + "></" + command.toUtf8() + '>').status == 200);
        // A cancel is an ordinary change of the record with the cancelled number as its Status.
        // The command has no id here; its time and device say which one is meant, so the time must
        // be exactly that of the post.
        QByteArray const cancel = declaration + '<' + family.toUtf8() + "Commands><" + command.toUtf8()
            + " DateTime=\"2026-06-15 12:01:00\" DeviceId=\"" + QByteArray::number(device) + "\" Status=\""
            + QByteArray::number(cancelled) + "\"></" + command.toUtf8() + "></" + family.toUtf8() + "Commands>";
        Result const ack = org("PUT", resource, cancel);
        QCOMPARE(ack.status, 200);
        // The acknowledgement uses the common name of the family, such as GatewayCommand, even
        // though the command was sent as GatewayCommandPing.
        QVERIFY2(ack.body.contains("<" + family.toUtf8() + "CommandsPut><" + family.toUtf8() + "Command "), ack.body.constData());
        QCOMPARE(attributeValues(ack.body, family + QStringLiteral("Command"), QStringLiteral("Status")),
                 QStringList{QString::number(cancelled)});
        // Three steps are more than the two that lead to the last state, so a cancelled command
        // that still moved on would show by now.
        clockNow = clockNow.addSecs(3 * DemoOrganisation::commandStepSeconds);
        // Starting at 12:00:30 leaves out the first command of 12:00:07, so the list holds the
        // cancelled one alone.
        Result const list = org(resource, QStringLiteral("&from=2026-06-15+12:00:30"));
        QCOMPARE(attributeValues(list.body, command, QStringLiteral("Status")), QStringList{QString::number(cancelled)});
        // One that has moved on cannot be cancelled any more: refused with a
        // reason, and it keeps its state.
        QByteArray const late = QByteArray(cancel).replace("12:01:00", "12:00:07");
        // The late request is the same text with the first command's time in it. That command
        // passed its first state long ago on the test clock.
        Result const refused = org("PUT", resource, late);
        QVERIFY2(refused.status >= 400, refused.body.constData());
        QVERIFY2(!attributeValues(refused.body, QStringLiteral("Error"), QStringLiteral("Message")).value(0).isEmpty(),
                 refused.body.constData());
        // This range takes in both commands, and the older one comes first, so index 0 is the one
        // whose cancelling was refused.
        Result const after = org(resource, QStringLiteral("&from=2026-06-15+12:00:00"));
        QCOMPARE(attributeValues(after.body, command, QStringLiteral("Status")).value(0), QString::number(states.at(2)));
    }

    void equationCheck_data()
    {
        QTest::addColumn<QString>("equation");
        QTest::addColumn<bool>("valid");
        // The messages are compared word for word, and positions count from 1. The text ends up in
        // front of a user, so a change of wording has to be made here too.
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("unit");
        // The input is a temperature in °C: the Fahrenheit conversion gives
        // F, as the stored "Temperature (F)" channel holds; other arithmetic
        // keeps the input's unit.
        QTest::newRow("fahrenheit") << "x * 1.8 + 32" << true << "" << "F";
        // The same conversion with other spacing has to give the same unit, so it cannot be
        // recognised by comparing the text.
        QTest::newRow("fahrenheit, other spacing") << "x*1.8 + 32" << true << "" << "F";
        QTest::newRow("kelvin") << "x + 273.15" << true << "" << "K";
        QTest::newRow("functions and powers") << "sqrt(abs(x)) ^ 2 - ln(2) / (1e-3 + pi)" << true << "" << "°C";
        QTest::newRow("unary minus") << "-x + -(-3)" << true << "" << "°C";
        QTest::newRow("empty") << "" << false
                               << "The equation is empty; write it with x for the input channel's value, for example x * 1.8 + 32" << "";
        QTest::newRow("other variable") << "y * 2" << false << "Unknown name \"y\"; the input channel's value is x at position 1" << "";
        // The text has six characters, so the missing parenthesis is reported just behind its end,
        // at 7. In the same way "x *" ends too soon at 4.
        QTest::newRow("open parenthesis") << "(x + 1" << false << "Missing \")\" at position 7" << "";
        QTest::newRow("dangling operator") << "x *" << false << "The equation ends too soon at position 4" << "";
        QTest::newRow("two values") << "x 2" << false << "Unexpected \"2\" at position 3" << "";
        // The position is where the parenthesis was expected, at the x, and not where the
        // function's name begins.
        QTest::newRow("function without argument") << "sin x" << false << "\"sin\" needs \"(\" at position 5" << "";
    }
    void equationCheck()
    {
        QFETCH(QString, equation);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        QFETCH(QString, unit);
        // The equation goes into an XML attribute, so characters with a meaning in XML have to be
        // escaped. The input is channel 1 of device 102, the Celsius temperature that
        // derivedChannelValues() also uses.
        QByteArray const body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><TransformationEquation Equation=\""
            + FakeService::escape(equation).toUtf8()
            + "\" DeviceId=\"102\" ChannelDeviceId=\"102\" ChannelDeviceChannelId=\"1\" ChannelDeviceTransformationId=\"-1\" "
              "ChannelDeviceTransformationChannelId=\"-1\"></TransformationEquation>";
        // An equation with a mistake is still a request that was answered, so the status is 200 in
        // all rows and the verdict is in the attributes.
        Result const r = org("POST", QStringLiteral("DeviceTransformationEquationValidator"), body);
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>"));
        QString const name = QStringLiteral("TransformationEquationValidator");
        // Comparing with a list of one also shows that the answer has exactly one such element. An
        // invalid equation must come with an empty unit, a valid one with an empty error.
        QCOMPARE(attributeValues(r.body, name, QStringLiteral("Valid")), QStringList{valid ? QStringLiteral("1") : QStringLiteral("0")});
        QCOMPARE(attributeValues(r.body, name, QStringLiteral("Error")), QStringList{error});
        QCOMPARE(attributeValues(r.body, name, QStringLiteral("Unit")), QStringList{unit});
    }

    // What the demo tells of itself agrees across its pages: a tile curve
    // shows a unit, a gateway counts the nodes it has, every device a log
    // names exists, a log speaks of its own kind of device, and the battery
    // a node reports is the one its channel measures.
    void demoContentAgrees()
    {
        Result const tiles = org(QStringLiteral("DashboardItems"));
        QVERIFY(tiles.status == 200);
        QXmlStreamReader reader(tiles.body);
        int curves = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            // Matching the beginning of the name takes in the different kinds of curve, whose
            // names go on after this.
            if (reader.isStartElement() && reader.name().startsWith(QLatin1String("DashboardItemGraphCurve"))) {
                ++curves;
                QString const title = reader.attributes().value(QLatin1String("Title")).toString();
                QVERIFY2(!reader.attributes().value(QLatin1String("DisplayUnit")).isEmpty(), qPrintable(title));
            }
        }
        // Guards against a pass without any curve having been seen.
        QVERIFY(curves >= 6);

        QStringList const serials = attributeValues(org(QStringLiteral("Devices")).body, QStringLiteral("Device"),
                                                    QStringLiteral("SerialNumber"));
        QByteArray const setupDevices = org(QStringLiteral("SetupDevices")).body;
        QStringList const setupDeviceIds = attributeValues(setupDevices, QStringLiteral("SetupDevice"), QStringLiteral("Id"));
        QStringList const deviceIds = attributeValues(setupDevices, QStringLiteral("SetupDevice"), QStringLiteral("DeviceId"));
        // Gateways and nodes name their place in a setup, not their device. This goes from such a
        // link to the device's own id, by which logs and values are requested. An unknown link
        // gives an empty string.
        auto deviceOf = [&](QString const &setupDeviceId) { return deviceIds.value(setupDeviceIds.indexOf(setupDeviceId)); };
        QByteArray const nodeLinks = org(QStringLiteral("SetupNodes")).body;
        QStringList const nodeGateways = attributeValues(nodeLinks, QStringLiteral("SetupNode"), QStringLiteral("SetupGatewayId"));
        QStringList const nodeSetupDevices = attributeValues(nodeLinks, QStringLiteral("SetupNode"), QStringLiteral("SetupDeviceId"));
        QByteArray const gatewayLinks = org(QStringLiteral("SetupGateways")).body;
        QStringList const gatewayLinkIds = attributeValues(gatewayLinks, QStringLiteral("SetupGateway"), QStringLiteral("Id"));
        QStringList const gatewaySetupDevices = attributeValues(gatewayLinks, QStringLiteral("SetupGateway"), QStringLiteral("SetupDeviceId"));
        QVERIFY(!gatewayLinkIds.isEmpty());

        QString const day = QStringLiteral("&from=2026-06-14+12:00:00&till=2026-06-15+12:00:00");
        // Two capitals, a hyphen and four digits, as whole words: AB-1234 matches, ABC-1234 does
        // not. Being static, the pattern is compiled once.
        static QRegularExpression const serial(QStringLiteral("\\b[A-Z]{2}-\\d{4}\\b"));
        // Returns the first message that names a serial number missing from the device list, so
        // that the failure can show it. An empty string means that none was found.
        auto namedDevicesExist = [&](QStringList const &messages) {
            for (QString const &message : messages)
                for (QRegularExpressionMatchIterator it = serial.globalMatch(message); it.hasNext();) {
                    QString const named = it.next().captured();
                    if (!serials.contains(named))
                        return message;
                }
            return QString();
        };
        for (int g = 0; g < gatewayLinkIds.size(); ++g) {
            // What the log should say is counted from the node links that point to this gateway,
            // not written down as a number, so the test follows the demo's setup.
            int const nodes = nodeGateways.count(gatewayLinkIds.at(g));
            QString const gateway = deviceOf(gatewaySetupDevices.at(g));
            QStringList const messages = attributeValues(org(QStringLiteral("GatewayLog/") + gateway, day).body,
                                                         QStringLiteral("LogItem"), QStringLiteral("Message"));
            QVERIFY(messages.size() > 10);
            static QRegularExpression const counted(QStringLiteral("(\\d+) nodes"));
            int countedLines = 0;
            for (QString const &message : messages) {
                QRegularExpressionMatch const m = counted.match(message);
                if (m.hasMatch()) {
                    // Not every line mentions the nodes. The lines that do are counted, because
                    // without one the comparison would never have run.
                    ++countedLines;
                    QVERIFY2(m.captured(1).toInt() == nodes, qPrintable(message));
                }
            }
            QVERIFY(countedLines > 0);
            QString const unknown = namedDevicesExist(messages);
            QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
        }

        for (QString const &link : nodeSetupDevices) {
            QString const node = deviceOf(link);
            QStringList const messages = attributeValues(org(QStringLiteral("NodeLog/") + node, day).body,
                                                         QStringLiteral("LogItem"), QStringLiteral("Message"));
            QVERIFY(messages.size() > 10);
            QString const unknown = namedDevicesExist(messages);
            QVERIFY2(unknown.isEmpty(), qPrintable(unknown));
            // The node's battery channel over the same day.
            QStringList const batteryValues = attributeValues(inflate(org(QStringLiteral("Device/") + node, day + QStringLiteral("&setup_id=1")).body),
                                                              QStringLiteral("DeviceChannelValue"), QStringLiteral("Value"));
            QVERIFY(!batteryValues.isEmpty());
            // Both start beyond any real reading, so the first value replaces them.
            double low = 1e9;
            double high = -1e9;
            for (QString const &v : batteryValues) {
                low = qMin(low, v.toDouble());
                high = qMax(high, v.toDouble());
            }
            // The percent sign is part of the pattern so that a battery given in percent is found
            // and then fails the check for V; left out, such a line would simply be skipped.
            static QRegularExpression const battery(QStringLiteral("Battery.* ([0-9.]+) (V|%)"));
            for (QString const &message : messages) {
                // These phrases belong in a gateway's log. A node speaks for itself alone.
                QVERIFY2(!message.contains(QLatin1String("nodes")) && !message.contains(QLatin1String("joined the network")),
                         qPrintable(message));
                QRegularExpressionMatch const m = battery.match(message);
                if (m.hasMatch()) {
                    QCOMPARE(m.captured(2), QStringLiteral("V"));
                    double const volts = m.captured(1).toDouble();
                    // The channel has values at grid points only and the log rounds, so 0.02 V is
                    // allowed on both sides: with readings from 3.10 to 3.20, a line may say 3.08
                    // to 3.22.
                    QVERIFY2(volts >= low - 0.02 && volts <= high + 0.02, qPrintable(message));
                }
            }
        }

        for (QString const &particle : attributeValues(org(QStringLiteral("ParticleDevices")).body, QStringLiteral("ParticleDevice"),
                                                       QStringLiteral("Id"))) {
            QStringList const messages = attributeValues(org(QStringLiteral("ParticleDeviceLog/") + particle, day).body,
                                                         QStringLiteral("LogItem"), QStringLiteral("Message"));
            QVERIFY(messages.size() > 10);
            // The first letters are left off so that Node and node, Gateway and gateway are all
            // caught. Words such as mode or code would be refused as well, so a new log line must
            // avoid them.
            for (QString const &message : messages)
                QVERIFY2(!message.contains(QLatin1String("ode")) && !message.contains(QLatin1String("ateway")), qPrintable(message));
        }
    }

    // The demo's rule on a channel is written as one the client reads as a
    // chosen measured channel with a duration in minutes.
    void demoRulesUseTheFormsTheClientReads()
    {
        Result const rules = org(QStringLiteral("Notifications"));
        QByteArray const body = rules.body;
        // Cuts one rule out of the list as text, because the parser below takes a single
        // Notification element.
        int const open = body.indexOf("<Notification Id=\"1002\"");
        int const close = body.indexOf("</Notification>", open);
        QVERIFY(open >= 0 && close > open);
        Notification rule;
        // The end tag has to be part of the cut, so its length is added to the distance between
        // the two positions. The rule is then read by the parser for notifications rather than by
        // the helpers above.
        QVERIFY(parseText(rule, QString::fromUtf8(body.mid(open, close - open + int(qstrlen("</Notification>"))))));
        QCOMPARE(rule.trigger->triggerString(), QStringLiteral("Value above 30 for at least 15 minutes"));
        // The cast gives null if the source was read as another kind, and the check below then
        // stops the test before the pointer is used.
        auto *source = dynamic_cast<NotificationSourceSetupDeviceChannel *>(rule.source);
        QVERIFY(source);
        QCOMPARE(source->ChannelType, 1);
        QCOMPARE(source->DeviceChannelId, 1);
    }

    void supportRequestIsTaken()
    {
        Result const r = org("POST", QStringLiteral("SupportRequest"),
                             "<?xml version=\"1.0\" encoding=\"utf-8\"?><SupportRequest Question=\"The measurements appear offline\" "
                             "SetupId=\"1\"></SupportRequest>");
        QCOMPARE(r.status, 200);
        // The answer repeats the request's element with an Error attribute, where 0 stands for a
        // request that was taken.
        QCOMPARE(attributeValues(r.body, QStringLiteral("SupportRequest"), QStringLiteral("Error")), QStringList{QStringLiteral("0")});
    }

    // Derived channels are acknowledged under their common name, whatever
    // their kind.
    void derivedChannelDeleteAcknowledged()
    {
        // The id in the path says what to delete, so no body is sent.
        Result const r = send(*manager, "DELETE", orgUrl(QStringLiteral("DeviceTransformations/401")));
        QCOMPARE(r.status, 200);
        QVERIFY2(r.body.contains("<DeviceTransformationsDelete><DeviceTransformation Id=\"401\"></DeviceTransformation>"
                                 "</DeviceTransformationsDelete>"),
                 r.body.constData());
        // Transformation 401 is an average and setup 1 has no other, so none may be left. An
        // unreadable list would give -1 and fail.
        QCOMPARE(countOf(org(QStringLiteral("DeviceTransformations"), QStringLiteral("&setup_id=1")).body,
                         QStringLiteral("DeviceTransformationAverage")),
                 0);
    }

    void unknownResourcesAreNotFound()
    {
        // A name that does not exist has to be refused for reading and for posting alike; an empty
        // answer with status 200 would look like a list without records.
        QCOMPARE(org(QStringLiteral("NoSuchThings")).status, 404);
        QCOMPARE(org("POST", QStringLiteral("NoSuchThings"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>").status, 404);
    }

    void pagesHaveContent_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("record");
        // A lower bound, although the column is called count.
        QTest::addColumn<int>("count");
        QTest::newRow("particle devices") << "ParticleDevices" << "ParticleDevice" << 2;
        QTest::newRow("particle log") << "ParticleDeviceLog/1" << "LogItem" << 5;
        QTest::newRow("data mappings") << "DataMappings" << "DataMapping" << 2;
        QTest::newRow("data mapping elements") << "DataMappingElements/1" << "DataMappingElement" << 6;
        QTest::newRow("integration elements, pull") << "IntegrationElements/701" << "IntegrationLetsGrowPullElement" << 6;
        QTest::newRow("integration elements, push") << "IntegrationElements/702" << "IntegrationQuorvanePushElement" << 3;
        QTest::newRow("optimizer variables") << "SetupModels" << "SetupModelCalibrationOptimizerVariable" << 3;
        QTest::newRow("objective variables") << "SetupModels" << "SetupModelCalibrationObjectiveVariable" << 2;
        QTest::newRow("optimizer values") << "ModelCalibration/1001" << "ModelCalibrationOptimizerVariableValue" << 30;
        QTest::newRow("objective values") << "ModelCalibration/1001" << "ModelCalibrationObjectiveValue" << 30;
    }
    // These pages are asked for without the condensed parameter that catalogue() sends.
    void pagesHaveContent()
    {
        QFETCH(QString, resource);
        QFETCH(QString, record);
        QFETCH(int, count);
        // Reaches back 45 days from the fixed present of 15 June, which is enough for the logs and
        // for the calibration's values.
        QString query = QStringLiteral("&from=2026-05-01+00:00:00");
        // The values of a calibration are asked for one variable at a time. Names that start with
        // SetupModel do not match, so the row counting the variables themselves gets no such
        // parameter.
        if (record.startsWith(QLatin1String("ModelCalibrationOptimizer")))
            query += QStringLiteral("&optimizer_variable_id=51");
        Result const r = org(resource, query);
        QCOMPARE(r.status, 200);
        // inflate() leaves plain bodies as they are, so packed and plain pages can share this
        // line.
        QVERIFY2(countOf(inflate(r.body), record) >= count, r.body.left(400).constData());
    }

    void liveRecordsReportTheirContact()
    {
        // The expected times below are the last ones at or before 12:03:00 at which each record
        // had contact, so they depend on this start.
        installOnTestClock(QDateTime(QDate(2026, 6, 15), QTime(12, 3, 0)));
        QCOMPARE(attributeValues(org(QStringLiteral("ParticleDevices/1")).body, QStringLiteral("ParticleDevice"),
                                 QStringLiteral("LastContact")),
                 QStringList{QStringLiteral("2026-06-15 12:02:07")});
        QCOMPARE(attributeValues(org(QStringLiteral("DataMappings/1")).body, QStringLiteral("DataMapping"), QStringLiteral("LastContact")),
                 QStringList{QStringLiteral("2026-06-15 12:00:20")});
        QString const data = attributeValues(org(QStringLiteral("DataMappings/1")).body, QStringLiteral("DataMapping"),
                                             QStringLiteral("LastData")).value(0);
        // Seven fields, so six semicolons.
        QCOMPARE(data.split(QLatin1Char(';')).size(), 7);
        QCOMPARE(attributeValues(org(QStringLiteral("Integrations/701")).body, QStringLiteral("Integration"),
                                 QStringLiteral("LastTriggered")),
                 QStringList{QStringLiteral("2026-06-15 12:00:00")});
        // At 12:03 the integration last ran at 12:00; fifteen minutes later, at 12:18, it last ran
        // at 12:15.
        clockNow = clockNow.addSecs(900);
        QCOMPARE(attributeValues(org(QStringLiteral("Integrations/701")).body, QStringLiteral("Integration"),
                                 QStringLiteral("LastTriggered")),
                 QStringList{QStringLiteral("2026-06-15 12:15:00")});
        // A command to a Particle device shows in its log.
        QCOMPARE(org("POST", QStringLiteral("ParticleDeviceCommand/1"), "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
                     QStringLiteral("&command=open1")).status,
                 200);
        // The command was sent at 12:18:00, so starting after 12:17:00 leaves out the older lines
        // of the log.
        QVERIFY(org(QStringLiteral("ParticleDeviceLog/1"), QStringLiteral("&after=2026-06-15+12:17:00")).body.contains("open1"));
    }

    // Radiation follows the sun at the setup in the Netherlands: long and
    // strong in June, short and weak in December; sap flow follows it.
    void valuesFollowTheSeasons()
    {
        // Walks through the 21st of a month in 288 steps of five minutes. It returns the hours
        // with a value above 5 and hands back the highest value and the sum through the pointers.
        // The day is taken in UTC, so no change of the clock can shorten or lengthen it.
        auto day = [](int month, int deviceId, int channelId, double *peak, double *total) {
            QDateTime const midnight(QDate(2026, month, 21), QTime(0, 0), Qt::UTC);
            *peak = 0;
            int light = 0;
            *total = 0;
            for (int k = 0; k < 288; ++k) {
                double const v = DemoOrganisation::valueAt(deviceId, channelId, midnight.addSecs(300 * k));
                *peak = qMax(*peak, v);
                *total += v;
                light += v > 5 ? 1 : 0;
            }
            // A step is five minutes: 192 steps above the threshold make 16 hours. Dividing by
            // 60.0 keeps the fraction.
            return light * 5 / 60.0;  // hours
        };
        double summerPeak, summerTotal, winterPeak, winterTotal;
        double const summerHours = day(6, 109, 6, &summerPeak, &summerTotal);
        double const winterHours = day(12, 109, 6, &winterPeak, &winterTotal);
        // The longest day in the Netherlands lasts a little under 17 hours and the shortest a
        // little under 8, and the bounds here and in the next line lie around these.
        QVERIFY2(summerHours > 15 && summerHours < 17.5, qPrintable(QString::number(summerHours)));
        QVERIFY2(winterHours > 6.5 && winterHours < 8.5, qPrintable(QString::number(winterHours)));
        // The totals are sums of samples and not amounts of energy. They can be compared because
        // both days have the same number of steps.
        QVERIFY(summerTotal > 3 * winterTotal);
        QVERIFY(summerPeak < 1000 && winterPeak < 400);
        // At night there is no light and no sap flow.
        QDateTime const night(QDate(2026, 6, 21), QTime(0, 30), Qt::UTC);
        // Half past midnight in UTC is half past two by the clock there in summer, when the sun is
        // down. Radiation has to be exactly 0, while sap flow need only be close to it.
        QCOMPARE(DemoOrganisation::radiationAt(1, night.toSecsSinceEpoch()), 0.0);
        QVERIFY(DemoOrganisation::valueAt(105, 4, night) < 5);
        double sapPeak, sapTotal, sapWinterPeak, sapWinterTotal;
        // Just the peak and the total matter for sap flow, so the returned hours are left unused.
        day(6, 105, 4, &sapPeak, &sapTotal);
        day(12, 105, 4, &sapWinterPeak, &sapWinterTotal);
        QVERIFY(sapTotal > 3 * sapWinterTotal);
        QVERIFY(sapPeak > 100);
    }

    // A model's simulated values come every five minutes of real time, also
    // across a change of the clock: the repeated hour of autumn twice, the
    // skipped hour of spring not at all.
    void modelSimulationAcrossClockChanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("till");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("hourText");
        QTest::addColumn<int>("hourTimes");
        // The clock goes back at 03:00, so 01:00 to 04:00 lasts four hours: 4 * 12 steps and the
        // first stamp make 49. Half past two comes by twice.
        QTest::newRow("autumn") << "2025-10-26 01:00:00" << "2025-10-26 04:00:00" << 4 * 12 + 1 << "2025-10-26 02:30:00"
                                << 2;
        // The clock skips from 02:00 to 03:00, leaving two real hours: 25 stamps, and no half past
        // two.
        QTest::newRow("spring") << "2026-03-29 01:00:00" << "2026-03-29 04:00:00" << 2 * 12 + 1 << "2026-03-29 02:30:00"
                                << 0;
        QTest::newRow("summer day") << "2026-06-14 01:00:00" << "2026-06-14 04:00:00" << 3 * 12 + 1
                                    << "2026-06-14 02:30:00" << 1;
    }
    void modelSimulationAcrossClockChanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, till);
        // The changes of the clock in the data rows are those of this zone. It has to be in force
        // before the request is answered and before the start is read as local time below.
        LocalZone zone("Europe/Amsterdam");
        // Takes its text by value because replace() changes it in place; the original is still
        // needed for the comparisons with the stamps.
        auto query = [](QString text) { return text.replace(QLatin1Char(' '), QLatin1Char('+')); };
        Result const r = org(QStringLiteral("ModelSimulation/%1").arg(DemoOrganisation::greenhouseSetupModelId),
                             QStringLiteral("&quantity_type=derived_variable&quantity_id=31&from=") + query(from)
                                 + QStringLiteral("&till=") + query(till));
        QCOMPARE(r.status, 200);
        QByteArray const xml = r.body.contains("<![CDATA[") ? inflate(r.body) : r.body;
        QStringList const stamps = attributeValues(xml, QStringLiteral("ModelSimulationValue"), QStringLiteral("DateTime"));
        QStringList const values = attributeValues(xml, QStringLiteral("ModelSimulationValue"), QStringLiteral("Value"));
        // QTEST compares with the named column of the current row, so these columns need no
        // variable.
        QTEST(int(stamps.size()), "count");
        QCOMPARE(values.size(), stamps.size());
        QCOMPARE(stamps.first(), from);
        QCOMPARE(stamps.last(), till);
        QFETCH(QString, hourText);
        QTEST(int(stamps.count(hourText)), "hourTimes");
        // All rows start at 01:00, before any change of the clock, so this local time stands for
        // one instant only.
        QDateTime const first = QDateTime::fromString(from, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(values.first().toDouble(),
                 DemoOrganisation::modelValueAt(DemoOrganisation::greenhouseSetupModelId, QStringLiteral("derived_variable"),
                                                31, first));
    }

    // The channel gives the mean of channel 1 of device 101 over a day, so its value must not
    // change within that day and must agree with a mean worked out here.
    void dailyMeanIsFlatOverADay()
    {
        // Midnight of the setups' standard time.
        QDateTime const start(QDate(2026, 6, 14), QTime(23, 0), Qt::UTC);
        // The value at the start of the day is the reference for the 288 steps below. 23:00 UTC is
        // midnight one hour east of UTC, with summer time left out although it is June.
        double const first = DemoOrganisation::transformationValueAt(DemoOrganisation::dailyMeanTransformationId, start);
        double sum = 0;
        for (int k = 0; k < 288; ++k) {
            QDateTime const dt = start.addSecs(300 * k);
            QCOMPARE(DemoOrganisation::transformationValueAt(DemoOrganisation::dailyMeanTransformationId, dt), first);
            sum += DemoOrganisation::valueAt(101, 1, dt);
        }
        // A small tolerance is needed because sums of doubles depend on how they are added up.
        QVERIFY(qAbs(first - sum / 288) < 1e-9);
        // A channel that gave the same number for all time would pass the checks above, so the
        // next day has to differ.
        QVERIFY(DemoOrganisation::transformationValueAt(DemoOrganisation::dailyMeanTransformationId, start.addDays(1)) != first);
    }

    // Runs the demo service as a user would, as a separate program. The service made by init()
    // plays no part; the URLs here start with the one the program reports.
    void demoServiceProcessLogsIn()
    {
        QTemporaryDir dir;
        QString const urlFile = dir.filePath(QStringLiteral("url"));
        QProcess process;
        // The path of the program is a macro set by the build. The program writes its URL to the
        // file named here, which is how the test learns the port.
        process.start(QStringLiteral(QUORVANE_DEMO_SERVICE),
                      {QStringLiteral("--url-file"), urlFile, QStringLiteral("--application-key"), QStringLiteral("k-123")});
        QVERIFY(process.waitForStarted(10000));
        // Starting the process says nothing about whether it is listening, so the test keeps
        // looking for the file for up to 10 seconds.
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
        // The account has to point back to this same process, because a client sends its further
        // requests to the address it finds here.
        QCOMPARE(bases.value(0), url);

        Result const refused = get(*manager, url + QStringLiteral("/Quorvane/v1/LogIn?app_key=k-123"), demo.email,
                                   QStringLiteral("wrong"));
        // Either status is accepted for a wrong password, but the body must hold exactly one Error
        // element.
        QVERIFY(refused.status == 401 || refused.status == 403);
        QCOMPARE(countOf(refused.body, QStringLiteral("Error")), 1);

        // Goes on the way a client would, with the account name from the log-in answer in the path
        // and the user name instead of the e-mail address.
        Result const setups = get(*manager, url + QStringLiteral("/v1/") + names.value(0) + QStringLiteral("/Setups?app_key=k-123"),
                                  demo.username, demo.password);
        QCOMPARE(countOf(setups.body, QStringLiteral("Setup")), 2);

        // The read-only grower has a log-in of his own: the growers alone.
        Result const grower = get(*manager, url + QStringLiteral("/Quorvane/v1/LogIn?app_key=k-123"),
                                  QStringLiteral("grower@quorvane.example"), QStringLiteral("grower"));
        QCOMPARE(grower.status, 200);
        QCOMPARE(attributeValues(grower.body, QStringLiteral("AuthenticationAccount"), QStringLiteral("OrganisationShortName")),
                 QStringList{QStringLiteral("demo")});
        QCOMPARE(attributeValues(grower.body, QStringLiteral("AuthenticationAccount"), QStringLiteral("Username")),
                 QStringList{QStringLiteral("grower")});
        Result const growerSetups = get(*manager, url + QStringLiteral("/v1/demo/Setups?app_key=k-123"),
                                        QStringLiteral("grower"), QStringLiteral("grower"));
        QCOMPARE(growerSetups.status, 200);
        QCOMPARE(countOf(growerSetups.body, QStringLiteral("Setup")), 2);
        Result const growerUsers = get(*manager, url + QStringLiteral("/v1/demo/Users?app_key=k-123"),
                                       QStringLiteral("grower"), QStringLiteral("grower"));
        QStringList const growerNames = attributeValues(growerUsers.body, QStringLiteral("User"), QStringLiteral("Username"));
        // Being in the list is checked before the position is used to look up the Admin flag.
        QVERIFY(growerNames.contains(QStringLiteral("grower")));
        QCOMPARE(attributeValues(growerUsers.body, QStringLiteral("User"), QStringLiteral("Admin"))
                     .value(growerNames.indexOf(QStringLiteral("grower"))),
                 QStringLiteral("0"));

        // Asks the program to end instead of killing it. The checks below want a normal exit with
        // code 0, so it has to react to the request and close down by itself.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // The output stays readable after the process has ended, and reading it then gives
        // everything that was printed.
        QByteArray const printed = process.readAllStandardOutput();
        QVERIFY(printed.contains("Log in with e-mail demo@quorvane.example and password demo"));
        QVERIFY(printed.contains("Read-only: e-mail grower@quorvane.example and password grower"));
    }
};

// Sets up an application object without a graphical interface, which the network and process
// classes need for their event loop. The class is declared in a source file, so the code moc
// generates for it has to be included below.
QTEST_GUILESS_MAIN(TestDemoService)
#include "test_demoservice.moc"
