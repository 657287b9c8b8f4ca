// The configuration store's two loads against the fake service: the time
// from the last reply of a load to its signal, beside a bare reader's scan of
// the same joined bytes, at two sizes.
#include "authentication.h"
#include "clientconfig.h"
#include "fakeservice.h"
#include "networkaccess.h"
#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"
#include "stallwatch.h"

#include "../foundation/benchzones.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Used both in the records the service holds and in the load that asks for them, so the two have
// to agree.
const int setupId = 3;

// Replaces the organisation's records with generated ones. Records added with {setupId} belong to
// the setup load, those without it to the catalogue load. All big lists grow with scale; the 500
// device types do not, so a larger scale means more channels and devices per type.
void fill(FakeService &service, int scale)
{
    FakeOrganisation &o = service.organisation;
    o.clear();
    // The username matches the one Service signs in with, and the permission below refers to this
    // user by Id.
    o.add("Users", "<User Id=\"1\" Username=\"tester\"></User>");
    o.add("PermissionTypes", "<PermissionType Id=\"5\" Name=\"Setups\"></PermissionType>");
    o.add("Permissions",
          "<Permission Id=\"1\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\"0\" ReadAccess=\"1\"></Permission>");
    o.add("Setups", QStringLiteral("<Setup Id=\"%1\" Name=\"Greenhouse\"></Setup>").arg(setupId));
    for (int i = 0; i < 500; ++i)
        o.add("DeviceTypes", QStringLiteral("<DeviceType Id=\"%1\" Name=\"Type %1\" DeviceCategoryId=\"1\"></DeviceType>")
                                 .arg(i + 1));
    // At scale 1 each device type gets 100 channels. Names repeat: type 1 has Channel 0 and
    // Channel 20 by turns, from i = 0, 500, 1000 and so on.
    for (int i = 0; i < 50000 * scale; ++i)
        o.add("Channels", QStringLiteral("<Channel Id=\"%1\" Name=\"Channel %2\" DeviceTypeId=\"%3\" Unit=\"mm\"></Channel>")
                              .arg(i + 1)
                              .arg(i % 40)
                              .arg(i % 500 + 1));
    // These records carry child elements and, in the description, an entity to resolve, so the
    // parser meets more than flat attribute lists.
    for (int i = 0; i < 2000 * scale; ++i) {
        o.add("Integrations",
              QStringLiteral("<Integration Id=\"%1\" Name=\"Push %1\" Description=\"to the climate &amp; more\""
                             " Enabled=\"1\" Type=\"5\" TriggerInterval=\"600\" LastTriggered=\"2026-03-04 05:06:07\">"
                             "<Integration30MHzPush SourceUser=\"su\" SourcePassword=\"sp\" TargetOrganisation=\"org\""
                             " TargetAPIKey=\"key\" TimeShift=\"0\"></Integration30MHzPush></Integration>")
                  .arg(i + 1));
        o.add("Notifications",
              QStringLiteral("<Notification Id=\"%1\" UserId=\"1\" Status=\"enabled\" SourceType=\"0\" TriggerType=\"0\""
                             " ByMail=\"1\" ByDailyMail=\"0\" BySms=\"0\"><NotificationSourceServerLog>"
                             "</NotificationSourceServerLog><NotificationTriggerMessage></NotificationTriggerMessage>"
                             "</Notification>")
                  .arg(i + 1));
    }
    for (int i = 0; i < 10000 * scale; ++i)
        o.add("Devices", QStringLiteral("<Device Id=\"%1\" DeviceTypeId=\"%2\" SerialNumber=\"SN-%1\""
                                        " LocationLatitude=\"51.25\" LocationLongitude=\"4.5\"></Device>")
                             .arg(i + 1)
                             .arg(i % 500 + 1),
              {setupId});
    // Each setup device points at the device with its own Id, so half of the devices above have no
    // setup device.
    const int setupDevices = 5000 * scale;
    for (int i = 0; i < setupDevices; ++i)
        o.add("SetupDevices", QStringLiteral("<SetupDevice Id=\"%1\" SetupId=\"%2\" DeviceId=\"%1\" Name=\"Device %1\">"
                                             "</SetupDevice>")
                                  .arg(i + 1)
                                  .arg(setupId),
              {setupId});
    // 20,000 links per 5,000 setup devices.
    const int gateways = 2000 * scale;
    const int nodes = 6000 * scale;
    const int sensors = 8000 * scale;
    const int plantDevices = 4000 * scale;
    for (int i = 0; i < gateways; ++i)
        o.add("SetupGateways", QStringLiteral("<SetupGateway Id=\"%1\" SetupDeviceId=\"%2\"></SetupGateway>")
                                   .arg(i + 1)
                                   .arg(i % setupDevices + 1),
              {setupId});
    // Both links wrap around at different lengths. At scale 1, i = 5000 gives node 5001 on setup
    // device 1 and gateway 1001; each gateway ends up with three nodes.
    for (int i = 0; i < nodes; ++i)
        o.add("SetupNodes", QStringLiteral("<SetupNode Id=\"%1\" SetupDeviceId=\"%2\" SetupGatewayId=\"%3\"></SetupNode>")
                                .arg(i + 1)
                                .arg(i % setupDevices + 1)
                                .arg(i % gateways + 1),
              {setupId});
    // At scale 1, 8000 sensors over 6000 nodes give nodes 1 to 2000 a second sensor.
    for (int i = 0; i < sensors; ++i)
        o.add("SetupSensors", QStringLiteral("<SetupSensor Id=\"%1\" SetupDeviceId=\"%2\" SetupNodeId=\"%3\"></SetupSensor>")
                                  .arg(i + 1)
                                  .arg(i % setupDevices + 1)
                                  .arg(i % nodes + 1),
              {setupId});
    for (int i = 0; i < plantDevices; ++i)
        o.add("SetupPlantDevices",
              QStringLiteral("<SetupPlantDevice Id=\"%1\" SetupPlantId=\"1\" SetupDeviceId=\"%2\"></SetupPlantDevice>")
                  .arg(i + 1)
                  .arg(i % setupDevices + 1),
              {setupId});
}

// Notes when the last network reply finished. Its manager is made here and
// heard here first: a connection made later, to the reply itself, would run
// after the store's slot, which is where the whole parse happens.
class LastReply
{
public:
    // Must run before the store is made, so that the store's network managers come from this
    // factory. Each finished reply overwrites lastNs, which therefore holds the latest one when
    // the load ends.
    LastReply()
    {
        NetworkAccess::setFactory([this](QObject *parent) {
            auto *manager = new QNetworkAccessManager(parent);
            QObject::connect(manager, &QNetworkAccessManager::finished, manager,
                             [this] { lastNs = clock.nsecsElapsed(); });
            return manager;
        });
    }
    // The managers' handlers hold this object's address. Clearing the factory keeps new managers
    // from getting it; those already made have to be gone by now, so a LastReply is declared
    // before the store it watches.
    ~LastReply() { NetworkAccess::setFactory({}); }
    LastReply(LastReply const &) = delete;
    LastReply &operator=(LastReply const &) = delete;

    // To be started before the first reply can finish, as the handler reads it.
    QElapsedTimer clock;
    // Nanoseconds on clock, or -1 as long as no reply has finished.
    qint64 lastNs = -1;
};

// A listening fake service together with an Authentication that holds matching credentials for it.
// The constructor sets both sides, so a change to the user name, password or application key has
// to be made on both.
struct Service
{
    FakeService service;
    Authentication authentication{config()};
    Prompt::Script prompts;
    int scale = 0;

    // Static because it runs in a member initializer, before the constructor body. The 16
    // characters of the passphrase are padded to 32 bytes before the Base64 step.
    static ClientConfig config()
    {
        ClientConfig c;
        c.applicationKey = QStringLiteral("bench-application-key");
        QByteArray pass("store-bench-pass");
        pass.append(QByteArray(32 - pass.size(), 'x'));
        c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
        c.cipherSalt = QByteArray::fromHex("0102030405060708");
        return c;
    }

    explicit Service(int s) : scale(s)
    {
        service.listen();
        service.applicationKey = QStringLiteral("bench-application-key");
        FakeUser user;
        user.email = QStringLiteral("tester@example.org");
        user.username = QStringLiteral("tester");
        user.password = QStringLiteral("secret");
        service.users.append(user);
        authentication.organisationBaseUrl = service.organisationBaseUrl();
        authentication.organisationShortName = service.shortName;
        authentication.username = QStringLiteral("tester");
        authentication.setPassword(QStringLiteral("secret"));
        authentication.appKey = service.applicationKey;
        fill(service, scale);
    }
};

// Keeps one filled service and builds another when the scale changes, so repetitions at one scale
// do not generate the records again. The reference is good until a call with a different scale,
// which destroys the service behind it.
Service &serviceOf(int scale)
{
    static std::unique_ptr<Service> held;
    if (!held || held->scale != scale)
        held = std::make_unique<Service>(scale);
    return *held;
}

// Runs the event loop until the signal came, or a minute passed.
template<class Signal>
bool waitFor(SettingsDialog *store, Signal signal)
{
    // The load is already under way when this is called, so it relies on the signal coming from
    // the event loop: one emitted before the connect is missed, and the wait then ends with false
    // after the minute.
    QEventLoop loop;
    bool came = false;
    QObject::connect(store, signal, &loop, [&] {
        came = true;
        loop.quit();
    });
    // The loop is the context of both the timer and the connection, so both end with it and cannot
    // reach the locals after the return.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return came;
}

// Not inlined, so that a profiler can count it apart from the load.
Q_NEVER_INLINE double scanSeconds(QByteArray bytes)
{
    // The bytes come by value but share their data with the caller's, so the call copies no text.
    QElapsedTimer timer;
    timer.start();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    qint64 characters = 0;
    // atEnd() also turns true on a parse error, so malformed input ends the loop and is told apart
    // below by hasError().
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Held const: a loop over the temporary itself would copy every
        // attribute (a detach) before reading it, which no parser needs.
        const QXmlStreamAttributes attributes = reader.attributes();
        for (QXmlStreamAttribute const &attribute : attributes) {
            const QStringRef name = attribute.name();
            const QStringRef value = attribute.value();
            // The sum has no meaning of its own; it makes the loop depend on the texts it reads.
            characters += name.size() + value.size();
            // The first character of each, so both texts are read.
            if (!name.isEmpty())
                characters += name.at(0).unicode();
            if (!value.isEmpty())
                characters += value.at(0).unicode();
        }
    }
    // Keeps the compiler from dropping the sum, and with it the reads above.
    benchmark::DoNotOptimize(characters);
    // Returns -1 on malformed XML, which the caller's ratio treats as no scan at all.
    return reader.hasError() ? -1 : timer.nsecsElapsed() * 1e-9;
}

// Collects the reply bodies the store has kept, in the order of the member list, and joins them
// into one document. Call it after the load has ended, when the bodies are there.
template<class Members>
QByteArray joined(SettingsDialog &store, Members const &members)
{
    QList<QByteArray> bodies;
    for (auto member : members)
        bodies.append(store.*member);
    return SettingsDialog::joinReplies(bodies);
}

// The replies of each load, as pointers to members so that one function can read either set. A
// resource added to a load belongs here too: otherwise the scan covers fewer bytes than the parse,
// and parse_per_scan comes out too high.
const QList<QByteArray SettingsDialog::*> catalogueBodies = {
    &SettingsDialog::usersReply, &SettingsDialog::permissionTypesReply, &SettingsDialog::permissionsReply,
    &SettingsDialog::notificationsReply, &SettingsDialog::channelDataTypesReply,
    &SettingsDialog::deviceTransformationTypesReply, &SettingsDialog::deviceCategoriesReply,
    &SettingsDialog::deviceTypesReply, &SettingsDialog::channelsReply, &SettingsDialog::combinedDeviceChannelsReply,
    &SettingsDialog::plantTypesReply, &SettingsDialog::setupsReply, &SettingsDialog::particleDevicesReply,
    &SettingsDialog::dataMappingsReply, &SettingsDialog::integrationsReply, &SettingsDialog::modelsReply};
const QList<QByteArray SettingsDialog::*> setupBodies = {
    &SettingsDialog::devicesReply, &SettingsDialog::deviceTransformationsReply, &SettingsDialog::plantsReply,
    &SettingsDialog::setupDevicesReply, &SettingsDialog::setupPlantsReply, &SettingsDialog::setupPlantDevicesReply,
    &SettingsDialog::setupGatewaysReply, &SettingsDialog::setupNodesReply, &SettingsDialog::setupSensorsReply,
    &SettingsDialog::setupGatewaySensorsReply, &SettingsDialog::setupModelsReply,
    &SettingsDialog::dashboardItemsReply, &SettingsDialog::dashboardsReply};

// Argument 0: the scale; argument 1: 0 the catalogue load, 1 the setup load.
void BM_StoreLoad(benchmark::State &state)
{
    // Building and filling the service happens before the loop and is not part of the reported
    // time.
    Service &s = serviceOf(int(state.range(0)));
    const bool setup = state.range(1) != 0;
    double parse = 0;
    double scan = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Declared before the store, so it is destroyed after it, also when the loop is left by
        // break.
        LastReply last;
        last.clock.start();
        // The last argument makes the constructor start the catalogue load. The setup run passes
        // false and starts its own load below, so the catalogue's replies do not mix with it.
        auto store = std::make_unique<SettingsDialog>(nullptr, &s.authentication, s.service.centralUrl(), !setup);
        bool came = false;
        if (setup) {
            store->loadSetupSettings(setupId);
            came = waitFor(store.get(), &SettingsDialog::setupSettingsLoaded);
        } else {
            came = waitFor(store.get(), &SettingsDialog::loaded);
        }
        // The time from the last finished reply to the signal: if the reply finished at 800 ms and
        // the wait ended at 950 ms, 150 ms are reported. It means nothing when lastNs is still -1,
        // which the next check rules out.
        const double seconds = (last.clock.nsecsElapsed() - last.lastNs) * 1e-9;
        if (!came || last.lastNs < 0) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(came ? "no reply was seen" : "the load did not end");
            break;
        }
        // Joining and scanning come after the seconds were taken, so neither counts towards the
        // reported time.
        const QByteArray document = joined(*store, setup ? setupBodies : catalogueBodies);
        bytes = document.size();
        parse = seconds;
        scan = scanSeconds(document);
        state.SetIterationTime(seconds);
    }
    state.counters["scan_ms"] = scan * 1e3;
    // How many times longer the store takes than the bare reader: 0.3 s against 0.1 s gives 3. It
    // is 0 when the scan failed or the load was skipped.
    state.counters["parse_per_scan"] = scan > 0 ? parse / scan : 0;
    state.counters["bytes"] = double(bytes);
}

// Loads the catalogue once an iteration and keeps the longest stall of the
// window and the GUI thread's busiest stretch; `whole` says whether the load
// brought what it must.
template<class Whole>
void measureCatalogueLoad(benchmark::State &state, Service &s, Whole whole)
{
    // Both hold the values of the last iteration; the benchmarks that come here run one iteration
    // per repetition.
    qint64 longest = 0;
    qint64 busiest = 0;
    for (auto _ : state) {
        QElapsedTimer total;
        total.start();
        // Started before the store is made, so the work in its constructor is watched as well.
        StallWatch watch;
        auto store = std::make_unique<SettingsDialog>(nullptr, &s.authentication, s.service.centralUrl(), true);
        const bool came = waitFor(store.get(), &SettingsDialog::loaded);
        longest = watch.longestMs();
        busiest = watch.longestBusyMs();
        // Unlike BM_StoreLoad, this is the whole load, with the constructor and the network time.
        // It is taken before the store is destroyed.
        state.SetIterationTime(total.nsecsElapsed() * 1e-9);
        // whole is asked only when the signal came, so it sees a store that has finished loading.
        if (!came || !whole(*store)) {
            state.SkipWithError("the load did not end with all it asked for");
            break;
        }
    }
    state.counters["longest_stall_ms"] = double(longest);
    state.counters["longest_busy_ms"] = double(busiest);
}

// Argument: MiB each of the catalogue's replies is padded to (a comment in
// its list), the limit raised to hold them all. How long the window stood
// still, and the GUI thread's own busiest stretch, while the load ran.
void BM_StoreLoadStall(benchmark::State &state)
{
    // A service of its own: its padded answers stay out of the others.
    Service s(1);
    // With the argument 24, each reply is 25,165,824 bytes.
    const qint64 replyBytes = state.range(0) * 1024 * 1024;
    // The catalogue's resources except Users, whose reply stays as it is.
    static const char *const resources[] = {"PermissionTypes", "Permissions", "Notifications", "ChannelDataTypes",
                                            "DeviceTransformationTypes", "DeviceCategories", "DeviceTypes", "Channels",
                                            "CombinedDeviceChannels", "PlantTypes", "Setups", "ParticleDevices",
                                            "DataMappings", "Integrations", "Models"};
    for (const char *name : resources) {
        const QString resource = QString::fromLatin1(name);
        QByteArray content = '<' + resource.toUtf8() + '>';
        for (FakeOrganisation::Record const &record : s.service.organisation.records(resource))
            content += record.xml.toUtf8();
        content += "</" + resource.toUtf8() + '>';
        const QString wrapper = FakeService::wrapperName(resource, "GET", false);
        // What is left after the list and the empty envelope; the 7 are the characters of the
        // comment marks, four to open and three to close. A list that is already long enough gives
        // zero or less and goes out without padding.
        const qint64 padding = replyBytes - content.size() - FakeService::reply(wrapper, QByteArray()).size() - 7;
        if (padding > 0)
            content += "<!--" + QByteArray(int(padding), 'x') + "-->";
        const QByteArray body = FakeService::reply(wrapper, content);
        // The handler holds the body by value, because it answers long after this pass of the loop
        // has ended.
        s.service.on("GET", resource, [body](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(body);
        });
    }
    // Room for 16 full replies: the 15 padded ones and the small Users reply. It has to be set
    // before the load starts.
    ServiceCall::setReplyLimitForTests(16 * replyBytes);
    measureCatalogueLoad(state, s, [](SettingsDialog const &) { return true; });
    // The limit is static, not part of this service, so it is put back for the benchmarks that run
    // afterwards.
    ServiceCall::setReplyLimitForTests(0);
}

// Argument: thousands of channels in the catalogue's Channels list, beside
// what the service holds. How long the window stood still, and the GUI
// thread's own busiest stretch, while the load ran.
void BM_StoreLoadLongList(benchmark::State &state)
{
    Service s(1);
    const int extra = int(state.range(0)) * 1000;
    QByteArray content = "<Channels>";
    // Starts with the service's own 50,000 channels, since the answer below replaces the generated
    // one.
    for (FakeOrganisation::Record const &record : s.service.organisation.records(QStringLiteral("Channels")))
        content += record.xml.toUtf8();
    for (int i = 0; i < extra; ++i) {
        // Ids from 5,000,000 up stay clear of the service's own, which end at 50,000. Device type
        // 999 is not among the 500 types, so no type gains channels from these.
        const QByteArray id = QByteArray::number(5000000 + i);
        content += "<Channel Id=\"" + id + "\" ChannelId=\"" + id + "\" Name=\"Copy " + id
            + "\" Description=\"\" DataTypeId=\"1\" DeviceTypeId=\"999\" Unit=\"K\"></Channel>";
    }
    content += "</Channels>";
    const QByteArray body = FakeService::reply(FakeService::wrapperName(QStringLiteral("Channels"), "GET", false), content);
    s.service.on("GET", QStringLiteral("Channels"),
                 [body](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(body); });
    // The signal alone does not prove that the long list arrived: with the argument 300, a store
    // holding just the service's 50,000 channels fails this check.
    measureCatalogueLoad(state, s, [extra](SettingsDialog const &store) { return store.channels.items.size() >= extra; });
    state.counters["reply_mb"] = double(body.size()) / (1024 * 1024);
}

} // namespace

// Manual time makes the library report what SetIterationTime was given. One fixed iteration keeps
// it from repeating the load to fill its minimum time. Repetitions set here win over the command
// line's number.
BENCHMARK(BM_StoreLoadLongList)
    ->Arg(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_StoreLoadStall)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
// Four runs: scales 1 and 10, each with the catalogue and the setup load. No repetitions are set
// here, so the flag that main handles decides.
BENCHMARK(BM_StoreLoad)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin when it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Three runs of each unless the command line asks for another number
    // (one, under a profiler).
    std::vector<char *> arguments(argv, argv + argc);
    // A writable array, because argv holds pointers to non-const char; static, so that it outlives
    // the vector pointing to it.
    static char repetitions[] = "--benchmark_repetitions=3";
    // Compares the 23 characters of the flag's name, so any value after it counts as the user's
    // choice.
    if (std::none_of(arguments.begin(), arguments.end(),
                     [](char const *a) { return std::strncmp(a, "--benchmark_repetitions", 23) == 0; }))
        arguments.insert(arguments.begin() + 1, repetitions);
    // Counted before the null pointer that ends an argv is added, as argc leaves it out.
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    return runBenchmarksInBothZones(count, arguments.data());
}
