#include "authentication.h"
#include "clientconfig.h"
#include "settingsdialog.h"

#include "../foundation/benchzones.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTableView>
#include <QLineEdit>

#include <memory>

// The service pages of a large organisation. A Particle device log of
// 100,000 lines (scale 10: 1,000,000) taking a poll reply of 50 new lines;
// 2,000 notification rules (scale 10: 20,000) sorted by their Source text;
// a rule's setup list and the data mapping search below.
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

// The user of Store, allowed to read each of `setups` setups by its own
// right (no right on all of them), and every data mapping.
QList<QByteArray> rightsReplies(int setups)
{
    QByteArray list, rights;
    for (int i = 1; i <= setups; ++i) {
        list += "<Setup Id=\"" + QByteArray::number(i) + "\" Name=\"House " + QByteArray::number(i)
            + "\" StartDateTime=\"2024-01-01 00:00:00\" StopDateTime=\"\"/>";
        rights += "<Permission Id=\"" + QByteArray::number(i) + "\" UserId=\"1\" PermissionTypeId=\"5\" ScopeId=\""
            + QByteArray::number(i) + "\" ReadAccess=\"1\" WriteAccess=\"0\" AddAccess=\"0\" RemoveAccess=\"0\"/>";
    }
    rights += "<Permission Id=\"" + QByteArray::number(setups + 1) + "\" UserId=\"1\" PermissionTypeId=\"6\" ScopeId=\"0\" "
              "ReadAccess=\"1\" WriteAccess=\"1\" AddAccess=\"1\" RemoveAccess=\"1\"/>";
    return {reply("UsersGet", "<Users><User Id=\"1\" Username=\"user1\" Admin=\"0\"></User></Users>"),
            reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"5\" Name=\"Setup\"/>"
                                        "<PermissionType Id=\"6\" Name=\"DataMappings\"/></PermissionTypes>"),
            reply("PermissionsGet", "<Permissions>" + rights + "</Permissions>"),
            reply("SetupsGet", "<Setups>" + list + "</Setups>")};
}

QByteArray setupChannelRule(int id, int setupId)
{
    return "<Notification Id=\"" + QByteArray::number(id) + "\" UserId=\"1\" Status=\"disabled\" SourceType=\"2\" "
           "TriggerType=\"1\"><NotificationSourceSetupDeviceChannel Id=\"" + QByteArray::number(id) + "\" SetupId=\""
        + QByteArray::number(setupId) + "\" DeviceId=\"0\" ChannelType=\"0\"></NotificationSourceSetupDeviceChannel>"
        "<NotificationTriggerNoData Id=\"" + QByteArray::number(id) + "\"></NotificationTriggerNoData></Notification>";
}

// The editors of the chosen rule on a setup's channel filled again, as after
// its fetch: the setup list holds the setups the user may read, 500 (scale
// 10: 5,000), each by its own right among as many permissions.
void notificationSetupList(benchmark::State &state)
{
    const int setups = int(state.range(0));
    Store s;
    QList<QByteArray> replies = rightsReplies(setups);
    replies << reply("NotificationsGet", "<Notifications>" + setupChannelRule(1, setups) + setupChannelRule(2, setups / 2)
                                             + "</Notifications>");
    if (!s.store->parseCombinedReplies(replies)) {
        state.SkipWithError("the fixture did not read");
        return;
    }
    auto *table = s.store->findChild<QTableView *>(QStringLiteral("m_notificationsTableView"));
    auto *combo = s.store->findChild<QComboBox *>(QStringLiteral("m_notificationsSourceSetupDeviceChannelSetupComboBox"));
    if (!table || !combo || !table->selectionModel()) {
        state.SkipWithError("no rule table or setup list");
        return;
    }
    // The first rule is the chosen one; its fetch has not gone out.
    {
        const QSignalBlocker blocker(table->selectionModel());
        table->selectionModel()->setCurrentIndex(table->model()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    const int chosenId = table->model()->index(0, 0).data().toInt();
    s.store->notificationsCurrent = s.store->notifications.notificationWithId(chosenId);
    const QByteArray fetched = reply("NotificationsGetWithId", setupChannelRule(chosenId, chosenId == 1 ? setups : setups / 2));
    for (auto _ : state) {
        s.store->parseCombinedReplies({fetched});
        // "Any" and every setup.
        if (combo->count() != setups + 1) {
            state.SkipWithError("the setup list was not filled");
            break;
        }
    }
    state.counters["setups"] = setups;
    state.counters["listed"] = combo->count();
}
BENCHMARK(notificationSetupList)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A keystroke in the data mapping search: 2,000 mappings (scale 10: 20,000)
// of 10 element rows each, delivering to 200 setups. "house" is found in no
// identifier or description, so every mapping's setups are read; with "200"
// about one mapping in twenty is listed.
void dataMappingSearch(benchmark::State &state)
{
    const int mappings = int(state.range(0));
    Store s;
    s.store->parseCombinedReplies(rightsReplies(200));
    for (int i = 1; i <= mappings; ++i) {
        DataMapping *mapping = s.store->dataMappings.add(i, QStringLiteral("mapping-%1").arg(i));
        mapping->Description = QStringLiteral("Mapping %1").arg(i);
        for (int row = 0; row < 10; ++row) {
            DataMappingElement element;
            element.Element = row + 1;
            element.SetupId = (i + row) % 200 + 1;
            mapping->elements.add(element);
        }
    }
    auto *search = s.store->findChild<QLineEdit *>(QStringLiteral("m_dataMappingSearchLineEdit"));
    if (!search) {
        state.SkipWithError("no search field");
        return;
    }
    auto *list = s.store->findChild<QListWidget *>(QStringLiteral("m_dataMappingListWidget"));
    if (!list) {
        state.SkipWithError("no mapping list");
        return;
    }
    search->setText(QStringLiteral("house 200"));
    for (auto _ : state) {
        emit search->textEdited(search->text());
        // Some mappings deliver to a setup of that name, not all.
        if (list->count() == 0 || list->count() >= mappings) {
            state.SkipWithError(("the search did not narrow the list: " + std::to_string(list->count())).c_str());
            break;
        }
    }
    state.counters["mappings"] = mappings;
    state.counters["listed"] = list->count();
}
BENCHMARK(dataMappingSearch)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
