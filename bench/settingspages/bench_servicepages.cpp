#include "authentication.h"
#include "clientconfig.h"
#include "settingsdialog.h"

#include "../foundation/benchzones.h"

#include <QApplication>

#include <memory>

// The service pages of a large organisation. A Particle device log of
// 100,000 lines (scale 10: 1,000,000) taking a poll reply of 50 new lines;
// 2,000 notification rules (scale 10: 20,000) sorted by their Source text.
namespace {
QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper
        + "></QuorvaneReply>";
}

const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime);

QByteArray logItems(int first, int lines)
{
    QByteArray text;
    text.reserve(lines * 110);
    for (int i = first; i < first + lines; ++i)
        text += "<LogItem DeviceId=\"7\" DateTime=\"" + start.addSecs(i).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1()
            + ".5\" Type=\"" + QByteArray::number(i % 4) + "\" Message=\"Line " + QByteArray::number(i) + "\"></LogItem>";
    return "<LogItems>" + text + "</LogItems>";
}

struct Store
{
    Authentication authentication{ClientConfig()};
    std::unique_ptr<SettingsDialog> store;
    Store()
    {
        authentication.username = QStringLiteral("user1");
        store = std::make_unique<SettingsDialog>(nullptr, &authentication, QString(), false);
        store->networkUpdateTimer.stop();
        store->particleDevicesTimer.stop();
        store->integrationsTimer.stop();
        store->dataMappingTimer.stop();
    }
};

void particleLogTakesNewLines(benchmark::State &state)
{
    const int held = int(state.range(0));
    Store s;
    // The device's lines are shown, as on the page: each reply refilters them.
    s.store->particleDeviceLogSortFilterProxy.setDeviceId(7);
    s.store->parseCombinedReplies({reply("ParticleDeviceLogGetWithId", logItems(0, held))});
    int next = held;
    for (auto _ : state) {
        const QByteArray poll = reply("ParticleDeviceLogGetWithId", logItems(next, 50));
        next += 50;
        s.store->parseCombinedReplies({poll});
    }
    state.counters["held"] = held;
}
BENCHMARK(particleLogTakesNewLines)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void notificationsSortedBySource(benchmark::State &state)
{
    const int rules = int(state.range(0));
    Store s;
    QByteArray list;
    for (int i = 1; i <= rules; ++i) {
        const int kind = i % 3;
        QByteArray source = kind == 0 ? "<NotificationSourceServerLog Id=\"0\"></NotificationSourceServerLog>"
            : kind == 1 ? "<NotificationSourceSetupDeviceChannel Id=\"0\" SetupId=\"0\"></NotificationSourceSetupDeviceChannel>"
                        : "<NotificationSourceDeviceType Id=\"0\" SetupName=\"house " + QByteArray::number(i % 97)
                    + "\" DeviceTypeId=\"0\"></NotificationSourceDeviceType>";
        list += "<Notification Id=\"" + QByteArray::number(i) + "\" UserId=\"0\" Status=\"disabled\" SourceType=\""
            + QByteArray(kind == 0 ? "0" : kind == 1 ? "2" : "3") + "\" TriggerType=\"" + (kind == 0 ? "0" : "1") + "\">"
            + source + (kind == 0 ? "<NotificationTriggerMessage Id=\"0\"></NotificationTriggerMessage>"
                                  : "<NotificationTriggerNoData Id=\"0\"></NotificationTriggerNoData>")
            + "</Notification>";
    }
    s.store->parseCombinedReplies({reply("NotificationsGet", "<Notifications>" + list + "</Notifications>")});
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        s.store->notificationsSortFilterProxyModel.sort(3, order);
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.counters["rules"] = rules;
}
BENCHMARK(notificationsSortedBySource)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
