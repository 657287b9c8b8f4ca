/*
 * Measures how long a settings page takes to react to search text, with no server involved. An
 * Organisation generates XML replies for a scale, lets a SettingsDialog parse them, has the page
 * updated and makes a row in the middle of its list current. The benchmark then sends two
 * alternating texts through the search field and reports how many rows are listed at the end. The
 * dialog works on the Authentication held beside it, and a QApplication must exist before an
 * Organisation is built, since widgets need one.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "settingsdialog.h"

#include "../foundation/benchzones.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <memory>

// The device types page of a large organisation: one keystroke in its
// search field rebuilds the list, re-selects the shown type and its
// channels. Scale 1: 5,000 types, 20,000 channels, 20,000 permissions of
// 500 users; scale 10 ten times each.
namespace {
QByteArray reply(QByteArray const &wrapper, QByteArray const &content)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply><" + wrapper + ">" + content + "</" + wrapper
        + "></QuorvaneReply>";
}

struct Organisation
{
    // Declared before the store, which is given its address, so that it is destroyed after it.
    Authentication authentication{ClientConfig()};
    std::unique_ptr<SettingsDialog> store;
    // Found inside the dialog and owned by it, so valid only as long as the store is.
    QLineEdit *search = nullptr;

    explicit Organisation(int scale)
    {
        authentication.username = QStringLiteral("user1");
        store = std::make_unique<SettingsDialog>(nullptr, &authentication, QString(), false);
        store->networkUpdateTimer.stop();
        const int types = 5000 * scale;
        const int users = 500 * scale;
        QByteArray u, c, t, ch, p;
        for (int i = 1; i <= users; ++i)
            u += "<User Id=\"" + QByteArray::number(i) + "\" Username=\"user" + QByteArray::number(i) + "\"></User>";
        for (int i = 1; i <= 50; ++i)
            c += "<DeviceCategory Id=\"" + QByteArray::number(i) + "\" Name=\"Category " + QByteArray::number(i)
                + "\"></DeviceCategory>";
        for (int i = 1; i <= types; ++i)
            t += "<DeviceType Id=\"" + QByteArray::number(i) + "\" Name=\"Type " + QByteArray::number(i)
                + "\" Description=\"model " + QByteArray::number(i % 97) + "\" DeviceCategoryId=\""
                + QByteArray::number(i % 50 + 1) + "\"></DeviceType>";
        // Four channels in a row share a type: the integer division puts 1 to 4 on type 1 and 5 to
        // 8 on type 2.
        for (int i = 1; i <= 4 * types; ++i)
            ch += "<Channel Id=\"" + QByteArray::number(i) + "\" Name=\"Channel " + QByteArray::number(i)
                + "\" DeviceTypeId=\"" + QByteArray::number((i - 1) / 4 + 1) + "\" DataTypeId=\"1\" Unit=\"mm\"></Channel>";
        // At scale 1, user 1, the one logged in, gets every 500th permission, 40 in all. Their
        // scopes are 0, 500 and so on to 4500, each four times, as 500 divides 5,000.
        for (int i = 1; i <= 4 * types; ++i)
            p += "<Permission Id=\"" + QByteArray::number(i) + "\" UserId=\"" + QByteArray::number(i % users + 1)
                + "\" PermissionTypeId=\"1\" ScopeId=\"" + QByteArray::number(i % types) + "\" ReadAccess=\"1\" "
                  "WriteAccess=\"1\" AddAccess=\"0\" RemoveAccess=\"0\"></Permission>";
        store->parseCombinedReplies(
            {reply("UsersGet", "<Users>" + u + "</Users>"),
             reply("PermissionTypesGet", "<PermissionTypes><PermissionType Id=\"1\" Name=\"DeviceTypes\"></PermissionType></PermissionTypes>"),
             reply("PermissionsGet", "<Permissions>" + p + "</Permissions>"),
             reply("DeviceCategoriesGet", "<DeviceCategories>" + c + "</DeviceCategories>"),
             reply("ChannelDataTypesGet", "<ChannelDataTypes><ChannelDataType Id=\"1\" Name=\"Float\"></ChannelDataType></ChannelDataTypes>"),
             reply("DeviceTypesGet", "<DeviceTypes>" + t + "</DeviceTypes>"),
             reply("ChannelsGet", "<Channels>" + ch + "</Channels>")});
        search = store->findChild<QLineEdit *>(QStringLiteral("m_deviceTypesSearchLineEdit"));
        // The page open, a type shown.
        QMetaObject::invokeMethod(store.get(), "deviceTypesWidgetUpdate");
        auto *list = store->findChild<QListWidget *>(QStringLiteral("m_deviceTypesListWidget"));
        // The count is read after the page update has filled the list; the middle row stands for
        // an ordinary shown type.
        list->setCurrentRow(list->count() / 2);
    }

    void keystroke(QString const &text)
    {
        search->setText(text);
        // QLineEdit sends textEdited only for the user's own edits, not for setText, so the signal
        // is raised by hand.
        emit search->textEdited(text);
    }
};
}

// The argument is the scale. The organisation is built outside the loop, so only the keystrokes
// are timed.
static void BM_DeviceTypesSearchKeystroke(benchmark::State &state)
{
    Organisation organisation(int(state.range(0)));
    bool flip = false;
    for (auto _ : state) {
        // Both texts keep the shown type listed, so each keystroke also
        // re-selects it and refills its channels.
        organisation.keystroke(flip ? QStringLiteral("type") : QStringLiteral("typ"));
        flip = !flip;
    }
    auto *list = organisation.store->findChild<QListWidget *>(QStringLiteral("m_deviceTypesListWidget"));
    state.counters["listed"] = list->count();
}
BENCHMARK(BM_DeviceTypesSearchKeystroke)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to precede QApplication, which reads the platform when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarksInBothZones(argc, argv);
}
