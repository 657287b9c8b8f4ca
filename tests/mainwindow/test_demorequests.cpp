/*
 * Sends the demo service requests whose addresses come from the client's own code and checks
 * status, content and XML form of the replies. initTestCase() starts one demo window, and the
 * tests share its session, its loaded lists and its service. A test takes ids and kinds from those
 * lists or tables, sends through expect(), which calls call(), and reads ids out of the returned
 * body for the next request. Several tests remove or cancel again what they added.
 */
#include "demowindow.h"

#include "analyticsloading.h"
#include "gatewaycommand.h"
#include "devicetransformationkind.h"
#include "integrationkinds.h"
#include "nodecommand.h"
#include "sensornetworkloading.h"
#include "valuesource.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QXmlStreamReader>

// Every request the client builds, over every kind its tables know, sent to
// the demo service: each must be answered in its reply form, none with 404
// or by a missing handler.
class TestDemoRequests : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and skips them if it fails, so they can rely on a
    // loaded setup.
    void initTestCase();
    // Slots run in the order of declaration. Standing first, this test sees the service's record
    // before the other tests add their own requests.
    void loadsAreAnswered();
    void valueSources();
    void logsAndCommands();
    void derivedChannelKinds();
    void integrationKinds();
    void pagesOfTheSettingsWindow();
    void checksAndSupport();
    void analytics();

private:
    struct Result
    {
        // Stays 0 when the request could not be built or no answer came in time, which expect()
        // then reports as a failure.
        int status = 0;
        QByteArray body;
    };
    Result call(QByteArray const &method, QString const &url, QByteArray const &body = {});
    // Sends and checks: answered, well-formed, holding the marker.
    QByteArray expect(QByteArray const &method, QString const &url, QByteArray const &marker, QByteArray const &body = {});
    QString org(QString const &path, QString const &parameters = {}) { return store()->serviceRequest.organisationUrl(path, parameters); }
    // Adds every command kind of one family (element names from `family`)
    // to the device at `url` and cancels it again; the acknowledgement of
    // the cancel carries `cancelledStatus`.
    template<class Command>
    void addAndCancelEachKind(QString const &url, QByteArray const &family, int deviceId, QByteArray const &cancelledStatus);
    // The settings dialog doubles as the store: its serviceRequest builds the addresses, and its
    // lists of devices, models and integrations feed the loops of the tests.
    SettingsDialog *store() { return m_demo.access->store(); }

    // Shared by the whole run, so whatever a test leaves behind in the service is still there for
    // the tests after it.
    DemoWindow m_demo;
    QNetworkAccessManager m_manager;
    // Starts the XML bodies written here, and is sent alone where a POST carries its details in
    // the address.
    QByteArray const m_declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
};

TestDemoRequests::Result TestDemoRequests::call(QByteArray const &method, QString const &url, QByteArray const &body)
{
    QNetworkRequest request;
    QString error;
    Result r;
    // On failure the text in error is logged and the untouched Result goes back, so the caller
    // sees status 0 and not a crash.
    if (!store()->serviceRequest.request(url, &request, &error)) {
        qWarning() << error;
        return r;
    }
    // Takes the method as text, so GET, POST, PUT and DELETE share this one path.
    QNetworkReply *reply = m_manager.sendCustomRequest(request, method, body);
    // The wait keeps the event loop running, which the reply needs in order to arrive. After 20
    // seconds it gives up and leaves status 0.
    if (QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000)) {
        // Without an HTTP answer, for example after a refused connection, the attribute is empty
        // and toInt() gives 0.
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
    }
    // Reached after a timeout too, so the reply is released in both cases.
    reply->deleteLater();
    return r;
}

QByteArray TestDemoRequests::expect(QByteArray const &method, QString const &url, QByteArray const &marker, QByteArray const &body)
{
    Result const r = call(method, url, body);
    // Put together before the checks because both failures use it. The address passes through
    // redacted() first, and the body is cut to 300 bytes to keep the log readable.
    QString const what = QString::fromUtf8(method) + QLatin1Char(' ') + ServiceRequest::redacted(QUrl(url)) + QStringLiteral(": ")
        + QString::number(r.status) + QLatin1Char(' ') + QString::fromUtf8(r.body.left(300));
    if (r.status != 200 || !r.body.contains(marker)) {
        // QVERIFY cannot be used in a function that returns a value, since it contains a plain
        // return. qFail() records the failure but does not end the calling test, which goes on
        // with an empty body.
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
        return {};
    }
    QXmlStreamReader reader(r.body);
    // atEnd() also turns true at the first error, so malformed XML ends the loop and is then found
    // by hasError().
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    return r.body;
}

void TestDemoRequests::initTestCase()
{
    QVERIFY(m_demo.start());
    // Replies still found under the window mean that loading goes on. Going ahead earlier could
    // leave the store's lists incomplete for the loops below.
    QVERIFY(QTest::qWaitFor([this] { return m_demo.window->findChildren<QNetworkReply *>().isEmpty(); }, 20000));
}

// What the client asked on its own while logging in and loading the setup.
void TestDemoRequests::loadsAreAnswered()
{
    // Without a minimum, an empty list of missed requests could simply mean that the client had
    // asked for next to nothing.
    QVERIFY(m_demo.service.requests().size() > 30);
    QStringList missed;
    // Collected first and reported together, so one run names all the requests that went
    // unanswered.
    for (FakeRequest const &r : m_demo.service.unanswered())
        missed << QString::fromUtf8(r.method) + QLatin1Char(' ') + r.resource;
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
}

void TestDemoRequests::valueSources()
{
    QString const range = QStringLiteral("&setup_id=1&from=") + QDateTime::currentDateTime().addDays(-2).toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"))
        + QStringLiteral("&compression=1&limit=800");
    QList<ValueSource> sources;
    for (int i = 0; i < store()->devices.items.size(); ++i) {
        // A reference, so that the pointer handed on belongs to the store's own item and not to a
        // copy that dies with the loop pass.
        Device &device = store()->devices.items[i];
        // A combined device is drawn from its channels' own devices.
        if (device.Type == 0)
            sources << ValueSource::forDevice(&device);
    }
    // Each channel of a transformation is a source of its own, so one with three channels adds
    // three entries.
    for (DeviceTransformation *t : store()->deviceTransformations.deviceTransformations)
        for (int c = 0; c < t->channelCount(); ++c)
            sources << ValueSource::forTransformationChannel(t, &t->channels[c]);
    for (int i = 0; i < store()->setupModels.items.size(); ++i) {
        SetupModel *setupModel = &store()->setupModels.items[i];
        // A setup model refers to its model by id only. The lists of parameters and variables
        // belong to the model, while the optimizer variables belong to the setup model.
        Model *model = store()->models.modelWithId(setupModel->ModelId);
        QVERIFY(model);
        for (int k = 0; k < model->parameters.items.size(); ++k)
            sources << ValueSource::forSimulation(setupModel, QStringLiteral("parameter"), model->parameters.items[k].Id);
        for (int k = 0; k < model->algebraicVariables.items.size(); ++k)
            sources << ValueSource::forSimulation(setupModel, QStringLiteral("algebraic_variable"), model->algebraicVariables.items[k].Id);
        for (int k = 0; k < model->derivedVariables.items.size(); ++k)
            sources << ValueSource::forSimulation(setupModel, QStringLiteral("derived_variable"), model->derivedVariables.items[k].Id);
        // An empty list would let the loop below pass without a single request.
        QVERIFY(setupModel->calibration.optimizerVariables.items.size() > 0);
        for (int k = 0; k < setupModel->calibration.optimizerVariables.items.size(); ++k)
            sources << ValueSource::forOptimizerVariable(setupModel, setupModel->calibration.optimizerVariables.items[k].Id);
        sources << ValueSource::forObjective(setupModel);
    }
    // Indexed by source.kind, so the order must follow the numeric values of the kinds. The space
    // at the end of each marker keeps a longer element name from matching.
    QByteArray const markers[] = {"<DeviceMeasurements ", "<DeviceTransformationChannelValues ", "<ModelSimulationValues ",
                                  "<ModelCalibrationOptimizerVariableValues ", "<ModelCalibrationObjectiveValues "};
    // Collects the kinds met, so the final count of 5 fails if the demo data lacks one of them,
    // which the loop alone would not notice.
    QSet<int> kinds;
    for (ValueSource const &source : sources) {
        QVERIFY(source.isComplete());
        kinds << source.kind;
        // Only the CDATA opening can be looked for here, because the values inside are packed. The
        // element is checked after unpacking.
        QByteArray const body = expect("GET", org(source.resourcePath(), source.targetParameters() + range), "<![CDATA[");
        // The opening mark is 9 characters long. With it at 40 and the closing mark at 140, the
        // content starts at 49 and is 140 - 40 - 9 = 91 bytes long.
        int const open = body.indexOf("<![CDATA[");
        // qUncompress() returns an empty array for damaged data, which then fails the check of the
        // marker.
        QByteArray const xml = qUncompress(QByteArray::fromBase64(body.mid(open + 9, body.indexOf("]]>", open) - open - 9)));
        QVERIFY2(xml.startsWith(markers[source.kind]), xml.left(200).constData());
    }
    QCOMPARE(kinds.size(), 5);
}

void TestDemoRequests::logsAndCommands()
{
    using Family = SensorNetworkLoading::Family;
    Authentication const &account = m_demo.access->authentication();
    // value(0) takes the first range and gives an empty text, not a failed assertion, if the list
    // has none.
    QString const range = SensorNetworkLoading::updateRanges(QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime(),
                                                             QDateTime(), QDateTime())
                              .value(0);
    // Local to this function, where it hides the client's Device type.
    struct Device { Family family; int id; QByteArray name; };
    for (Device const &d : {Device{Family::Gateway, DemoOrganisation::gatewayDeviceId, "Gateway"},
                            Device{Family::Node, DemoOrganisation::nodeDeviceId, "Node"}}) {
        // The name forms the expected elements: "Gateway" gives <GatewayLogGetWithId><LogItems>.
        expect("GET", SensorNetworkLoading::logUrl(account, d.family, d.id, 1, range), "<" + d.name + "LogGetWithId><LogItems>");
        expect("GET", SensorNetworkLoading::commandsUrl(account, d.family, d.id, range),
               "<" + d.name + "CommandsGetWithId><" + d.name + "Commands>");
    }
    // Every command kind is added and cancelled again.
    addAndCancelEachKind<GatewayCommand>(SensorNetworkLoading::commandsUrl(account, Family::Gateway, DemoOrganisation::gatewayDeviceId, QString()),
                                         "Gateway", DemoOrganisation::gatewayDeviceId, "2");
    // A failed check in the helper returns only from the helper, so without this test the node
    // commands would run after a gateway failure.
    if (QTest::currentTestFailed())
        return;
    addAndCancelEachKind<NodeCommand>(SensorNetworkLoading::commandsUrl(account, Family::Node, DemoOrganisation::nodeDeviceId, QString()),
                                      "Node", DemoOrganisation::nodeDeviceId, "3");
}

template<class Command>
void TestDemoRequests::addAndCancelEachKind(QString const &url, QByteArray const &family, int deviceId, QByteArray const &cancelledStatus)
{
    // Driven by the command family's own table, so a kind added there is covered without a change
    // here.
    for (auto const &kind : Command::kinds()) {
        // The pointer takes ownership of the created command and frees it at the end of each pass,
        // including an early return by QVERIFY2.
        std::unique_ptr<Command> command(kind.create(QDateTime(), deviceId));
        // The marker ends with the bare element name, leaving room for attributes. For a gateway
        // it begins <GatewayCommandsPostWithId><GatewayCommands><.
        QByteArray const added = expect("POST", url, "<" + family + "CommandsPostWithId><" + family + "Commands><" + QByteArray(kind.element),
                                        command->addBody().toUtf8());
        QXmlStreamReader reader(added);
        while (!reader.atEnd() && !(reader.isStartElement() && reader.name() == QLatin1String(kind.element)))
            reader.readNext();
        // The command was created without a time, so the time in the reply is taken over before
        // the cancel body is built.
        command->DateTime = QDateTime::fromString(reader.attributes().value(QLatin1String("DateTime")).toString(),
                                                  QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Also catches a reply that lacks the element: the reader then has no attributes, and an
        // empty text gives an invalid time.
        QVERIFY2(command->DateTime.isValid(), kind.element);
        QByteArray const ack = expect("PUT", url, "<" + family + "CommandsPut><" + family + "Command ", command->cancelBody().toUtf8());
        QVERIFY2(ack.contains("Status=\"" + cancelledStatus + "\""), ack.constData());
    }
}

void TestDemoRequests::derivedChannelKinds()
{
    // The kinds are numbered from 0 without gaps, and the number itself is sent as the type id.
    for (int kind = 0; kind < deviceTransformationKindCount(); ++kind) {
        QString const parameters = QStringLiteral("?device_id=105&setup_id=1&deviceTransformationTypeId=%1").arg(kind);
        // Parameters for organisationUrlKeyLast() begin with a question mark, those for org() with
        // an ampersand. Mixing them up spoils the address.
        QByteArray const added = expect("POST", store()->serviceRequest.organisationUrlKeyLast(QStringLiteral("/DeviceTransformations"), parameters),
                                        "<DeviceTransformationsPost><DeviceTransformation", m_declaration);
        // The outer <DeviceTransformationsPost> begins with the same letters as the element
        // wanted, so the search starts at "Post>", behind the outer name.
        int const id = FakeOrganisation::idOf(QString::fromUtf8(added.mid(added.indexOf("<DeviceTransformation", added.indexOf("Post>")))));
        // The requests below put the id into their paths, so they make sense only with a real one.
        QVERIFY(id > 0);
        // Values are read under the singular path, while adding and deleting use the plural one.
        expect("GET", org(QStringLiteral("/DeviceTransformation/%1").arg(id), QStringLiteral("&setup_id=1&channel=0&compression=1")),
               "<![CDATA[");
        expect("DELETE", org(QStringLiteral("/DeviceTransformations/%1").arg(id)),
               "<DeviceTransformationsDelete><DeviceTransformation Id=\"" + QByteArray::number(id) + "\">");
    }
}

void TestDemoRequests::integrationKinds()
{
    for (IntegrationKindInfo const &kind : integrationKindInfos()) {
        QByteArray const added = expect("POST", org(QStringLiteral("/Integrations"), QStringLiteral("&type=%1").arg(kind.type)),
                                        "<IntegrationsPost><Integration ", m_declaration);
        // The space in the marker rules out <IntegrationsPost>, so no starting offset is needed
        // here.
        int const id = FakeOrganisation::idOf(QString::fromUtf8(added.mid(added.indexOf("<Integration "))));
        QVERIFY(id > 0);
        expect("GET", org(QStringLiteral("/Integrations/%1").arg(id)), "<IntegrationsGetWithId><Integration ");
        // The element in the reply depends on the kind, so this shows that the service created the
        // type asked for.
        expect("GET", org(QStringLiteral("/IntegrationElements/%1").arg(id)),
               "<IntegrationElementsGetWithId><" + QByteArray(kind.element) + "Elements Id=");
        expect("DELETE", org(QStringLiteral("/Integrations/%1").arg(id)), "<IntegrationsDeleteWithId><Integration Id=");
    }
}

void TestDemoRequests::pagesOfTheSettingsWindow()
{
    for (int i = 0; i < store()->integrations.integrationList.size(); ++i) {
        int const id = store()->integrations.integration(i)->Id;
        QByteArray const table = expect("GET", org(QStringLiteral("/IntegrationElements/%1").arg(id)), "Elements Id=");
        // "GetWithId>" has 10 characters, so the copy starts right behind the opening tag of the
        // wrapper.
        QByteArray const list = table.mid(table.indexOf("GetWithId>") + 10);
        // Sends back the list just read, without its wrapper, so the write is tested with content
        // the service itself produced.
        expect("PUT", org(QStringLiteral("/IntegrationElements/%1").arg(id)), "<IntegrationElementsPutWithId Id=",
               m_declaration + ' ' + list.left(list.indexOf("</IntegrationElementsGetWithId>")));
        expect("GET", org(QStringLiteral("/Integrations/%1").arg(id), QStringLiteral("&since=2026-01-01+00:00:00")),
               "<IntegrationsGetWithId><Integration ");
    }
    QVERIFY(store()->dataMappings.items.size() >= 2);
    for (int i = 0; i < store()->dataMappings.items.size(); ++i) {
        int const id = store()->dataMappings.dataMapping(i)->Id;
        QByteArray const table = expect("GET", org(QStringLiteral("/DataMappingElements/%1").arg(id)),
                                        "<DataMappingElementsGet Id=\"" + QByteArray::number(id) + "\"><DataMappingElements");
        // Wrapper and list begin with the same letters. Searching from one character past the
        // start of the wrapper finds the list inside: with the wrapper at 55, the search begins at
        // 56.
        QByteArray const list = table.mid(table.indexOf("<DataMappingElements", table.indexOf("<DataMappingElementsGet") + 1));
        expect("PUT", org(QStringLiteral("/DataMappingElements/%1").arg(id)), "<DataMappingElementsPutWithId Id=",
               m_declaration + ' ' + list.left(list.indexOf("</DataMappingElementsGet>")));
        expect("GET", org(QStringLiteral("/DataMappings/%1").arg(id)), "<DataMappingsGetWithId><DataMapping ");
    }
    // A minimum, since a loop over an empty list would pass without a request.
    QVERIFY(store()->particleDevices.items.size() >= 2);
    for (int i = 0; i < store()->particleDevices.items.size(); ++i) {
        int const id = store()->particleDevices.particleDevice(i)->Id;
        expect("GET", org(QStringLiteral("/ParticleDevices/%1").arg(id)), "<ParticleDevicesGetWithId><ParticleDevice ");
        expect("GET", org(QStringLiteral("/ParticleDeviceLog/%1").arg(id)), "<ParticleDeviceLogGetWithId><LogItems>");
        expect("POST", org(QStringLiteral("/ParticleDeviceCommand/%1").arg(id), QStringLiteral("&command=") + ServiceRequest::encoded(QStringLiteral("led(on)"))),
               "<ParticleDeviceCommandPostWithId>", m_declaration);
    }
    // Additions and removals of the pages.
    struct Added { QString path; QString parameters; QByteArray element; };
    // Setups appear twice because they can be added in two ways, with a date and time or with a
    // source.
    for (Added const &a : {Added{QStringLiteral("/DeviceCategories"), QString(), "DeviceCategory"},
                           Added{QStringLiteral("/DeviceTypes"), QString(), "DeviceType"},
                           Added{QStringLiteral("/PlantTypes"), QString(), "PlantType"},
                           Added{QStringLiteral("/Notifications"), QString(), "Notification"},
                           Added{QStringLiteral("/ParticleDevices"), QString(), "ParticleDevice"},
                           Added{QStringLiteral("/DataMappings"), QString(), "DataMapping"},
                           Added{QStringLiteral("/Setups"), QStringLiteral("&date=2026-01-01&time=00:00:00"), "Setup"},
                           Added{QStringLiteral("/Setups"), QStringLiteral("&source=1"), "Setup"}}) {
        // Without its slash the path gives the reply's name: "/PlantTypes" leads to
        // <PlantTypesPost><PlantType and later to <PlantTypesDeleteWithId>.
        QByteArray const resource = a.path.mid(1).toUtf8();
        QByteArray const added = expect("POST", org(a.path, a.parameters), "<" + resource + "Post><" + a.element + " ", m_declaration);
        int const id = FakeOrganisation::idOf(QString::fromUtf8(added.mid(added.indexOf("<" + a.element + " "))));
        QVERIFY(id > 0);
        // Removes the new entry again, so the rows leave nothing behind for the requests that
        // follow.
        expect("DELETE", org(a.path + QLatin1Char('/') + QString::number(id)), "<" + resource + "DeleteWithId><" + a.element + " Id=");
    }
    // Channels and permissions are added under a parent, a device type or a user, named in the
    // query. They are not removed afterwards.
    expect("POST", store()->serviceRequest.organisationUrlKeyLast(QStringLiteral("/Channels"), QStringLiteral("?deviceTypeId=1")),
           "<ChannelsPostWithDeviceTypeId><Channel ", m_declaration);
    expect("POST", store()->serviceRequest.organisationUrlKeyLast(QStringLiteral("/Permissions"), QStringLiteral("?userId=2")),
           "<PermissionsPostWithUserId><Permission ", m_declaration);
    expect("GET", store()->serviceRequest.centralUrl(QStringLiteral("/Users/1")), "<UsersGetWithId><User ");
    // Relies on the demo data holding a notification with this id.
    expect("GET", org(QStringLiteral("/Notifications/1001")), "<NotificationsGetWithId><Notification ");
}

void TestDemoRequests::checksAndSupport()
{
    QByteArray const valid = m_declaration
        + "<TransformationEquation Equation=\"x * 2\" DeviceId=\"101\" ChannelDeviceId=\"101\" ChannelDeviceChannelId=\"1\" "
          "ChannelDeviceTransformationId=\"-1\" ChannelDeviceTransformationChannelId=\"-1\"></TransformationEquation>";
    // The marker holds a degree sign that is compared byte by byte, so source and reply must both
    // be UTF-8.
    expect("POST", org(QStringLiteral("/DeviceTransformationEquationValidator")),
           "<TransformationEquationValidator Valid=\"1\" Unit=\"°C\"", valid);
    // Works on a copy because replace() changes its array in place. "x *" lacks its second
    // operand, and the service must still answer with 200 and report it as not valid.
    expect("POST", org(QStringLiteral("/DeviceTransformationEquationValidator")), "<TransformationEquationValidator Valid=\"0\"",
           QByteArray(valid).replace("x * 2", "x *"));
    expect("POST", org(QStringLiteral("/SupportRequest")), "<SupportRequest Error=\"0\"",
           m_declaration + "<SupportRequest Question=\"The measurements appear offline\" SetupId=\"1\"></SupportRequest>");
}

void TestDemoRequests::analytics()
{
    // These statistics are asked for by day, while the server log below takes a time as well.
    QString const range = QStringLiteral("&from=") + QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyy-MM-dd"));
    expect("GET", org(AnalyticsLoading::apiIdsPath()), "<StatisticsApiIds>");
    expect("GET", org(AnalyticsLoading::apiPath(), range), "<StatisticsApiGet><StatisticsApi>");
    expect("GET", org(AnalyticsLoading::databasePath(), range), "<StatisticsDatabaseGet><StatisticsDatabase>");
    expect("GET", org(AnalyticsLoading::clicksPath(), range), "<StatisticsClicksGet><StatisticsClicks>");
    expect("GET", org(AnalyticsLoading::serverLogPath(), QStringLiteral("&from=")
                                                             + QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd+hh:mm:ss"))),
           "<ServerLogGet><LogItems><LogItem ");
    // The count sent has to come back in the reply, which shows that the body was read.
    expect("PUT", org(AnalyticsLoading::clicksPath()), "<StatisticsClicksPut Count=\"3\"",
           m_declaration + "<StatisticsClicks Count=\"3\"></StatisticsClicks>");
}

QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestDemoRequests)
#include "test_demorequests.moc"
