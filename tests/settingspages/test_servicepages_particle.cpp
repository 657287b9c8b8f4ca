/*
 * Drives the Particle device page of a settings dialog through its real widgets and checks what it
 * shows, what it records and which requests reach a fake service. Small builders produce the XML;
 * ParticlePage loads it, gives the service the same devices and opens the page. Data then reaches
 * the page by two routes: answers of the fake service, which arrive only while the event loop runs
 * and so need waitFor or qWait, and replies handed to parse, whose effect is checked directly
 * afterwards. Edits are followed into the store's records and its list of pending ids. Tests that
 * must tell new requests from old ones clear the recorded ones first.
 */
#include "devicepagesfixture.h"
#include "servicecall.h"

#include <QDateTimeEdit>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTextEdit>

using namespace DevicePages;

namespace {
// The identifier and the extra attributes are pasted in unescaped, so callers must pass text that
// is already valid XML. An attribute left out of the last argument is absent from the element, not
// empty, and tests depend on the difference: an empty Configuration counts as received, a missing
// one does not.
QByteArray device(int id, QByteArray const &identifier, QByteArray const &more = {})
{
    return "<ParticleDevice Id=\"" + QByteArray::number(id) + "\" Identifier=\"" + identifier + "\" " + more
        + "></ParticleDevice>";
}

// The stamp is passed through as text, so a caller can give it milliseconds or leave them out. The
// types used here are 0 for info, 1 for warning, 2 for error and 3 for debug, as levelFilters
// shows.
QByteArray logLine(int deviceId, QByteArray const &stamp, int type, QByteArray const &message)
{
    return "<LogItem DeviceId=\"" + QByteArray::number(deviceId) + "\" DateTime=\"" + stamp + "\" Type=\""
        + QByteArray::number(type) + "\" Message=\"" + message + "\"></LogItem>";
}

// Uses the same reply name as the service's answer to a log poll, so lines handed to parse take
// the path of polled ones.
QByteArray logReply(QByteArray const &lines)
{
    return reply("ParticleDeviceLogGetWithId", "<LogItems>" + lines + "</LogItems>");
}

// Each test, and each data row, builds its own page on the stack, so selections, pending edits and
// recorded requests do not carry over.
struct ParticlePage : Page
{
    // By default there are no mappings and all permissions are granted; tests about rights pass
    // their own permission elements.
    ParticlePage(QByteArray const &devices, QByteArray const &mappings = {},
                 QByteArray const &permissionElements = allPermissions())
        : Page("m_particleToolButton", devices, mappings, permissionElements)
    {
        // The service knows the same devices, and every log is empty.
        for (QString const &element : FakeOrganisation::bodyRecords("<ParticleDevices>" + devices + "</ParticleDevices>"))
            f.service.organisation.add(QStringLiteral("ParticleDevices"), element);
        // Must be registered before open(), after which the page may start to poll. Because the
        // answer has no lines, the log holds just what a test hands to parse, and row counts stay
        // exact while polls go on in the background.
        f.service.on("GET", QStringLiteral("ParticleDeviceLog/\\d+"), [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(reply("ParticleDeviceLogGetWithId", "<LogItems></LogItems>"));
        });
        open();
    }
    QStringList listed() { return texts("m_particleDevicesListWidget"); }
    void choose(QString const &identifier) { select("m_particleDevicesListWidget", identifier); }
    // Gives null once the device is gone from the store, which configurationEditor relies on. The
    // tests look the record up anew for each check instead of keeping the pointer across replies.
    ParticleDevice *record(int id) { return store->particleDevices.particleDeviceWithId(id); }
    // The pattern is a regular expression: ".*" takes any resource, and
    // "ParticleDevice(s|Log)/\\d+" takes both kinds of poll for any device.
    QList<FakeRequest> requests(QByteArray const &method, QString const &pattern)
    {
        return sent(f.service, method, pattern);
    }
};
}

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once per row, with init and
// cleanup around every row.
class TestParticlePage : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the standard paths to separate locations, so a run does not read or
    // overwrite the user's own settings.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    // Tests that shorten the requests' time limit give it back.
    void cleanup() { ServiceCall::setTransferTimeoutForTests(0); }
    void sortMenu();
    void listOrderSearchAndRights_data();
    void listOrderSearchAndRights();
    void lastContactOrderFetchesFirst();
    void editorsByRights_data();
    void editorsByRights();
    void configurationArrivesWithFirstContact();
    void renaming_data();
    void renaming();
    void descriptionPends();
    void addAndRemoveRequests();
    void removeAnsweredNoSendsNothing();
    void command_data();
    void command();
    void commandNotSentOnFocusLoss();
    void failedCommandIsTold_data();
    void failedCommandIsTold();
    void commandWithoutDeviceKeepsText();
    void commandAcknowledgedPollsLog();
    void pollsOnlyWhileVisible();
    void pollWaitsForItsPreviousRequest();
    void lostPollHoldsUpNoOtherDevice_data();
    void lostPollHoldsUpNoOtherDevice();
    void logAfterCutAndDeduplication();
    void levelFilters();
    void configurationEditor();
    void goToMappingClearsItsSearch();
    void goToMappingHiddenWithoutMappingPage();
    void renderPage();
};

void TestParticlePage::sortMenu()
{
    // No devices are needed, since the menu exists without them.
    ParticlePage p("");
    const QList<QAction *> actions = p.button("m_particleDevicesSortAndFilterToolButton")->menu()->actions();
    const QStringList texts{"Sort order", "   Ascending", "   Descending", "   Last Contact"};
    // The first entry is a heading and cannot be checked; the three orders below it can, and
    // ascending is the order at the start.
    const QList<bool> checkable{false, true, true, true};
    const QList<bool> checked{false, true, false, false};
    QCOMPARE(actions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(actions[i]->text(), texts[i]);
        QCOMPARE(actions[i]->isCheckable(), checkable[i]);
        QCOMPARE(actions[i]->isChecked(), checked[i]);
    }
    // The orders exclude one another: choosing one must clear the other, in both directions. The
    // third order is left to lastContactOrderFetchesFirst, because choosing it also sends a
    // request.
    actions[2]->trigger();
    QVERIFY(!actions[1]->isChecked() && actions[2]->isChecked() && !actions[3]->isChecked());
    actions[1]->trigger();
    QVERIFY(actions[1]->isChecked() && !actions[2]->isChecked() && !actions[3]->isChecked());
}

void TestParticlePage::listOrderSearchAndRights_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("expected");
    // Identifiers compare by character codes: capitals first.
    QTest::newRow("ascending") << "   Ascending" << "" << QStringList{"B", "a", "b", "c"};
    QTest::newRow("descending") << "   Descending" << "" << QStringList{"c", "b", "a", "B"};
    QTest::newRow("description matches") << "   Ascending" << "pump" << QStringList{"b"};
    // The search is split at blanks, ignores case and wants every word somewhere in identifier or
    // description. "HOUSE" fits devices 1 and 3, but only device 3 also has a "c", in its
    // identifier.
    QTest::newRow("two words, either field") << "   Ascending" << "HOUSE  c" << QStringList{"c"};
    // A search without any word filters nothing, so the full list stays, in the chosen order.
    QTest::newRow("blanks only") << "   Descending" << "   " << QStringList{"c", "b", "a", "B"};
    QTest::newRow("no match") << "   Ascending" << "zz" << QStringList{};
}

void TestParticlePage::listOrderSearchAndRights()
{
    QFETCH(QString, order);
    QFETCH(QString, search);
    QFETCH(QStringList, expected);
    // Read rights on 1 to 4 only: "hidden" (5) is never listed.
    QByteArray rights;
    // Produces permissions 81 to 84 for devices 1 to 4, with read access alone. Device 5 also has
    // "pump" in its description, so the row "description matches" would list it too if the search
    // went past the rights.
    for (int id = 1; id <= 4; ++id)
        rights += permission(80 + id, 7, id, "ReadAccess=\"1\"");
    ParticlePage p(device(1, "b", "Description=\"Pump house\"") + device(2, "B") + device(3, "c", "Description=\"house\"")
                       + device(4, "a") + device(5, "hidden", "Description=\"pump\""),
                   {}, rights);
    p.menuEntry("m_particleDevicesSortAndFilterToolButton", order)->trigger();
    QTest::keyClicks(p.edit("m_particleDevicesSearchLineEdit"), search);
    QCOMPARE(p.listed(), expected);
    // With read access alone, adding and removing are off, while reloading stays possible. This
    // holds even for the row that lists nothing.
    QVERIFY(!p.button("m_particleAddToolButton")->isEnabled());
    QVERIFY(!p.button("m_particleRemoveToolButton")->isEnabled());
    QVERIFY(p.button("m_particleReloadToolButton")->isEnabled());
}

void TestParticlePage::lastContactOrderFetchesFirst()
{
    ParticlePage p(device(1, "old", "LastContact=\"2024-01-01 00:00:00\"") + device(2, "none")
                   + device(3, "new", "LastContact=\"2024-02-01 00:00:00\""));
    // The current device is the one that must end up last, so the check at the end shows that the
    // selection follows the device and not the row.
    p.choose("none");
    // Drops the requests made while opening, so that the one found below comes from choosing the
    // sort order.
    p.f.service.clearRequests();
    p.menuEntry("m_particleDevicesSortAndFilterToolButton", "   Last Contact")->trigger();
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDevices").isEmpty(); }));
    QCOMPARE(p.requests("GET", "ParticleDevices").first().rawQuery,
             QStringLiteral("app_key=test-application-key&condensed=1"));
    // The reply brings fresh contact times; the list follows them, newest
    // first, and keeps the current device by its id.
    QVERIFY(p.parse({reply("ParticleDevicesGet",
                           "<ParticleDevices>" + device(1, "old", "LastContact=\"2024-03-01 00:00:00\"")
                               + device(2, "none") + device(3, "new", "LastContact=\"2024-02-01 00:00:00\"")
                               + "</ParticleDevices>")}));
    QCOMPARE(p.listed(), (QStringList{"old", "new", "none"}));
    QCOMPARE(p.get<QListWidget>("m_particleDevicesListWidget")->currentItem()->text(), QStringLiteral("none"));
}

void TestParticlePage::editorsByRights_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("read and write") << QByteArray("ReadAccess=\"1\" WriteAccess=\"1\"") << true;
    // Without write access the same values are shown, but the editors are locked.
    QTest::newRow("read only") << QByteArray("ReadAccess=\"1\"") << false;
}

void TestParticlePage::editorsByRights()
{
    QFETCH(QByteArray, flags);
    QFETCH(bool, enabled);
    ParticlePage p(device(4, "photon-4", "Description=\"Roof\" Configuration=\"interval=60\" "
                                         "LastContact=\"2024-03-05 10:20:30\""),
                   {}, permission(90, 7, 4, flags));
    p.choose("photon-4");
    QCOMPARE(p.edit("m_particleIdentifierLineEdit")->text(), QStringLiteral("photon-4"));
    QCOMPARE(p.get<QLabel>("m_particleIdLabel")->text(), QStringLiteral("Id: 4"));
    QCOMPARE(p.get<QTextEdit>("m_particleDescriptionTextEdit")->toPlainText(), QStringLiteral("Roof"));
    QCOMPARE(p.button("m_particleConfigurationEditToolButton")->toolTip(), QStringLiteral("interval=60"));
    // Kept in a variable because its visibility is checked twice: shown for a device with a
    // contact time, hidden again when no device is current.
    auto *lastContact = p.get<QDateTimeEdit>("m_particleLastContactDateTimeEdit");
    QVERIFY(lastContact->isVisible());
    QCOMPARE(lastContact->dateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    // Reading the log needs no write access, so these two are enabled in both rows.
    QVERIFY(p.button("m_particleLogInfoToolButton")->isEnabled());
    QVERIFY(p.get<QListView>("m_particleLogListView")->isEnabled());
    // The proxy behind the log view filters by device, and the selection must have handed it the
    // id, or the view would show another device's lines.
    QCOMPARE(p.store->particleDeviceLogSortFilterProxy.deviceId(), 4);
    // Identifier, command, description and configuration all change the device or act on it, so
    // these four follow the write right.
    for (const char *name : {"m_particleIdentifierLineEdit", "m_particleCommandLineEdit"})
        QCOMPARE(p.edit(name)->isEnabled(), enabled);
    QCOMPARE(p.get<QTextEdit>("m_particleDescriptionTextEdit")->isEnabled(), enabled);
    QCOMPARE(p.button("m_particleConfigurationEditToolButton")->isEnabled(), enabled);

    // Without a current item the editors are empty and disabled.
    QTest::keyClicks(p.edit("m_particleDevicesSearchLineEdit"), "zz");
    QCOMPARE(p.edit("m_particleIdentifierLineEdit")->text(), QString());
    QCOMPARE(p.get<QLabel>("m_particleIdLabel")->text(), QStringLiteral("Id:"));
    QVERIFY(!lastContact->isVisible());
    QVERIFY(!p.get<QListView>("m_particleLogListView")->isEnabled());
    QVERIFY(!p.button("m_particleConfigurationEditToolButton")->isEnabled());
}

void TestParticlePage::configurationArrivesWithFirstContact()
{
    // Loaded condensed: no Configuration yet.
    ParticlePage p(device(6, "argon-6"));
    p.choose("argon-6");
    QToolButton *edit = p.button("m_particleConfigurationEditToolButton");
    // Write access is there, but the configuration has not been received. Editing now would start
    // from a blank text that is not the device's real configuration.
    QVERIFY(!edit->isEnabled());
    // A command being typed meanwhile survives the replies.
    QLineEdit *command = p.edit("m_particleCommandLineEdit");
    command->setFocus();
    QTest::keyClicks(command, "reset now");
    // Position 5 lies right after "reset". Setting the field's text again would move the cursor to
    // the end, at 9, so the check further down catches a rewrite even when the text is the same.
    command->setCursorPosition(5);
    // A reply without LastContact changes nothing, not even the configuration.
    QVERIFY(p.parse({reply("ParticleDevicesGetWithId", device(6, "argon-6", "Configuration=\"a=1\""))}));
    QVERIFY(!edit->isEnabled());
    // The flag tells "not received" from "received and empty", which the text alone cannot do.
    QVERIFY(!p.record(6)->configurationLoaded);
    QVERIFY(p.parse({reply("ParticleDevicesGetWithId",
                           device(6, "argon-6", "Configuration=\"a=1\" LastContact=\"2024-03-05 10:20:30\""))}));
    QVERIFY(edit->isEnabled());
    QCOMPARE(edit->toolTip(), QStringLiteral("a=1"));
    QVERIFY(p.get<QDateTimeEdit>("m_particleLastContactDateTimeEdit")->isVisible());
    QCOMPARE(p.record(6)->Configuration, QStringLiteral("a=1"));
    QCOMPARE(command->text(), QStringLiteral("reset now"));
    QCOMPARE(command->cursorPosition(), 5);
    QVERIFY(command->isEnabled());
    // Shows that the kept text is still usable: Return sends it to the device, with the blank
    // taken out.
    QTest::keyClick(command, Qt::Key_Return);
    QVERIFY(waitFor([&] { return p.requests("POST", "ParticleDeviceCommand/6").size() == 1; }));
    QCOMPARE(p.requests("POST", "ParticleDeviceCommand/6").first().queryValue(QStringLiteral("command")),
             QStringLiteral("resetnow"));
}

void TestParticlePage::renaming_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // An empty identifier falls back to "ParticleDevice". Device 2 already has that name, so a
    // number is added and the result is "ParticleDevice 2".
    QTest::newRow("emptied") << "" << "ParticleDevice 2";
    // Device 3 is called "boron", so the number 2 makes the new name unique.
    QTest::newRow("taken") << "boron" << "boron 2";
    QTest::newRow("free") << "zeta" << "zeta";
    // The edited device does not count against itself.
    QTest::newRow("own identifier") << "alpha" << "alpha";
}

void TestParticlePage::renaming()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    ParticlePage p(device(1, "alpha") + device(2, "ParticleDevice") + device(3, "boron"));
    p.choose("alpha");
    QLineEdit *field = p.edit("m_particleIdentifierLineEdit");
    // Pasted over the whole field: one edit.
    field->setText(typed);
    emit field->textEdited(typed);
    QCOMPARE(p.record(1)->Identifier, expected);
    QCOMPARE(field->text(), expected);
    // The item keeps its place until the next refresh.
    QCOMPARE(p.get<QListWidget>("m_particleDevicesListWidget")->row(
                 p.get<QListWidget>("m_particleDevicesListWidget")->currentItem()),
             1);
    QCOMPARE(p.listed().at(1), expected);
    // The edit is only noted for a later update, and the id stands in the list once.
    QCOMPARE(p.store->particleDevicesPendingUpdates, QList<int>{1});
}

void TestParticlePage::descriptionPends()
{
    ParticlePage p(device(1, "alpha") + device(2, "beta"));
    p.choose("beta");
    // Four key presses are four edits of the same device, yet its id must be pending only once.
    QTest::keyClicks(p.get<QTextEdit>("m_particleDescriptionTextEdit"), "Shed");
    QCOMPARE(p.record(2)->Description, QStringLiteral("Shed"));
    QCOMPARE(p.store->particleDevicesPendingUpdates, QList<int>{2});
    // Showing another device records no edit.
    p.choose("alpha");
    QCOMPARE(p.store->particleDevicesPendingUpdates, QList<int>{2});
    QCOMPARE(p.record(1)->Description, QString());
}

void TestParticlePage::addAndRemoveRequests()
{
    ParticlePage p(device(1, "alpha"));
    // The service assigns the id and the identifier, so the page can learn of device 7 only from
    // this answer.
    p.f.service.on("POST", QStringLiteral("ParticleDevices"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("ParticleDevicesPost", device(7, "new-7", "Configuration=\"\"")));
    });
    p.f.service.clearRequests();
    p.button("m_particleAddToolButton")->click();
    // The device appears once the answer has been handled; until then the list has one entry.
    QVERIFY(waitFor([&] { return p.listed().size() == 2; }));
    const FakeRequest post = p.requests("POST", "ParticleDevices").first();
    QCOMPARE(post.rawQuery, QStringLiteral("app_key=test-application-key"));
    // Here the declaration is followed by one blank, unlike the body of a command, which command()
    // checks to be without it.
    QCOMPARE(post.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));
    QCOMPARE(post.header("Content-Type"), QByteArray("application/octet-stream"));
    QCOMPARE(post.header("Authorization"), "Basic " + QByteArray("tester:secret").toBase64());
    // The reply's device is added and selected.
    QCOMPARE(p.listed(), (QStringList{"alpha", "new-7"}));
    QCOMPARE(p.store->particleDevicesCurrent, p.record(7));
    QCOMPARE(p.get<QListWidget>("m_particleDevicesListWidget")->currentItem()->text(), QStringLiteral("new-7"));
    // The reply carries an empty Configuration. It is present, so it counts as received and can be
    // edited at once, without waiting for a first contact.
    QVERIFY(p.record(7)->configurationLoaded);
    QVERIFY(p.button("m_particleConfigurationEditToolButton")->isEnabled());

    p.choose("alpha");
    // The answer has to be set before the click, because the click opens the question and does not
    // return until it is answered.
    p.f.prompts.answer(QMessageBox::Yes);
    p.button("m_particleRemoveToolButton")->click();
    QCOMPARE(p.f.prompts.shown().last().title, QStringLiteral("Remove Particle device"));
    QCOMPARE(p.f.prompts.shown().last().text, QStringLiteral("Are you sure you want to remove the selected Particle device?"));
    // No is the default, so pressing Return by habit removes nothing.
    QCOMPARE(p.f.prompts.shown().last().defaultButton, QMessageBox::No);
    // The device stays as it was until the service has removed it: a
    // refused removal leaves it editable.
    QCOMPARE(p.store->particleDevicesCurrent, p.record(1));
    QVERIFY(p.listed().contains("alpha"));
    QVERIFY(waitFor([&] { return !p.listed().contains("alpha"); }));
    // The device next to the removed one is not selected in its place, so further edits need a new
    // choice.
    QCOMPARE(p.store->particleDevicesCurrent, nullptr);
    QCOMPARE(p.requests("DELETE", "ParticleDevices/1").size(), 1);
}

void TestParticlePage::removeAnsweredNoSendsNothing()
{
    ParticlePage p(device(1, "alpha"));
    p.choose("alpha");
    p.f.prompts.answer(QMessageBox::No);
    p.button("m_particleRemoveToolButton")->click();
    // Gives a request sent by mistake time to arrive; without the wait the next check would pass
    // too early.
    QTest::qWait(100);
    QVERIFY(p.requests("DELETE", ".*").isEmpty());
    QVERIFY(p.store->particleDevicesCurrent);
}

void TestParticlePage::command_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("query");
    // Blanks are taken out wherever they stand, also between words, so both blanks of "reload
    // config" vanish.
    QTest::newRow("blanks removed") << "reload  config" << "app_key=test-application-key&command=reloadconfig";
    // A command of blanks is not held back: it goes out as an empty one.
    QTest::newRow("blanks only") << "   " << "app_key=test-application-key&command=";
    // Left as they are, "&" would end the command and "+" would be read as a blank, so the service
    // would get something other than what was typed.
    QTest::newRow("query characters encoded") << "a&b=c+d" << "app_key=test-application-key&command=a%26b%3Dc%2Bd";
}

void TestParticlePage::command()
{
    QFETCH(QString, typed);
    QFETCH(QString, query);
    ParticlePage p(device(5, "photon-5"));
    p.choose("photon-5");
    p.f.service.clearRequests();
    QLineEdit *field = p.edit("m_particleCommandLineEdit");
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    // The field is cleared as soon as the command is sent, without waiting for the service to
    // confirm it.
    QCOMPARE(field->text(), QString());
    QVERIFY(waitFor([&] { return !p.requests("POST", "ParticleDeviceCommand/5").isEmpty(); }));
    const FakeRequest post = p.requests("POST", "ParticleDeviceCommand/5").first();
    QCOMPARE(post.rawQuery, query);
    // The declaration alone, without a trailing blank.
    QCOMPARE(post.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    // The size alone would reveal a trailing blank: it would make 39 bytes.
    QCOMPARE(post.body.size(), 38);
    // The field losing focus afterwards sends nothing more.
    emit field->editingFinished();
    QTest::qWait(100);
    QCOMPARE(p.requests("POST", "ParticleDeviceCommand/5").size(), 1);
}

void TestParticlePage::failedCommandIsTold_data()
{
    // The fault kind travels through the table as a plain int and is turned back into the enum in
    // the test.
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("reason");  // empty: the command went out
    // The box: refused, or a lost answer that may have been taken.
    QTest::addColumn<QString>("title");
    int const replace = FakeFault::Replace;
    QTest::newRow("acknowledged") << replace << 200 << reply("ParticleDeviceCommandPostWithId", "") << QString()
                                  << QString();
    // A 500 leaves open whether the command was taken before the failure, whereas the 403 in the
    // next row is a clear refusal. This decides which of the two boxes appears.
    QTest::newRow("500, empty body") << replace << 500 << QByteArray() << "HTTP status 500" << "Addition not confirmed";
    QTest::newRow("403 without Error") << replace << 403 << QByteArray() << "HTTP status 403" << "Command not sent";
    // The last two rows leave the status at 0, because what goes wrong there is the content or the
    // connection, not a status code.
    QTest::newRow("200, not XML") << int(FakeFault::NotXml) << 0 << QByteArray() << "not XML" << "Addition not confirmed";
    QTest::newRow("closed mid-body") << int(FakeFault::CloseMidBody) << 0 << QByteArray() << "connection"
                                     << "Addition not confirmed";
}

// A command the service refused says so, with the reason; one whose answer
// was lost is not told as not sent: the service may have taken it.
void TestParticlePage::failedCommandIsTold()
{
    QFETCH(int, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, reason);
    QFETCH(QString, title);
    ParticlePage p(device(5, "photon-5"));
    p.f.service.on("POST", QStringLiteral("ParticleDeviceCommand/\\d+"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(reply("ParticleDeviceCommandPostWithId",
                                     "<ParticleDeviceCommand Id=\"5\" ReturnValue=\"1\"></ParticleDeviceCommand>"));
    });
    FakeFault spoil{FakeFault::Kind(fault), 0, -1};
    spoil.status = status;
    spoil.body = body;
    // Set before the device is chosen and the command typed, so the first and only POST meets the
    // fault.
    p.f.service.setFault(QStringLiteral("/v1/demo/ParticleDeviceCommand/5"), spoil);
    p.choose("photon-5");
    Prompt::Script script;
    QLineEdit *field = p.edit("m_particleCommandLineEdit");
    QTest::keyClicks(field, "reset");
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitFor([&] { return !p.requests("POST", "ParticleDeviceCommand/5").isEmpty(); }));
    // Counts just warnings and errors with one of the two titles, so other boxes that may open in
    // the meantime do not disturb the count. It reads the list afresh on each call, which lets
    // waitFor poll it.
    auto told = [&] {
        QList<Prompt::Shown> found;
        for (Prompt::Shown const &shown : script.shown())
            if ((shown.kind == Prompt::Kind::Critical || shown.kind == Prompt::Kind::Warning)
                && (shown.title == "Command not sent" || shown.title == "Addition not confirmed"))
                found << shown;
        return found;
    };
    if (reason.isEmpty()) {
        // That no box appears can only be shown by waiting a while. The other rows wait for the
        // box itself and go on as soon as it is there.
        QTest::qWait(300);
        QCOMPARE(told().size(), 0);
        return;
    }
    QVERIFY(waitFor([&] { return !told().isEmpty(); }, 5000));
    // One failure, one box: a second would mean that it is reported from two places.
    QCOMPARE(told().size(), 1);
    // The box must belong to the settings dialog. The cast gives both sides the same pointer type,
    // which QCOMPARE needs.
    QCOMPARE(told().first().parent, static_cast<QWidget *>(p.store.get()));
    QCOMPARE(told().first().title, title);
    // The opening sentence follows from the title, so title and text cannot contradict each other
    // unnoticed.
    const char *opening = title == QLatin1String("Command not sent")
        ? "The command was not sent."
        : "The service did not confirm the addition of the command; it may have added it.";
    QVERIFY2(told().first().text.startsWith(QLatin1String(opening)), qPrintable(told().first().text));
    QVERIFY2(told().first().text.contains(reason), qPrintable(told().first().text));
}

void TestParticlePage::commandNotSentOnFocusLoss()
{
    ParticlePage p(device(5, "photon-5"));
    p.choose("photon-5");
    QLineEdit *field = p.edit("m_particleCommandLineEdit");
    QTest::keyClicks(field, "reset");
    // What focus loss does: editing finishes without Return.
    emit field->editingFinished();
    QTest::qWait(100);
    QVERIFY(p.requests("POST", "ParticleDeviceCommand/.*").isEmpty());
    // The unsent text stays in the field, so the user can come back and send it with Return, as
    // the next lines do.
    QCOMPARE(field->text(), QStringLiteral("reset"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(waitFor([&] { return p.requests("POST", "ParticleDeviceCommand/5").size() == 1; }));
}

void TestParticlePage::commandWithoutDeviceKeepsText()
{
    ParticlePage p(device(5, "photon-5"));
    p.choose("photon-5");
    QLineEdit *field = p.edit("m_particleCommandLineEdit");
    QTest::keyClicks(field, "reset");
    // The device goes while the user types.
    p.store->particleDevices.remove(5);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(100);
    QVERIFY(p.requests("POST", "ParticleDeviceCommand/.*").isEmpty());
    // The field is cleared only when a command really goes out; otherwise the typed text would be
    // lost without effect.
    QCOMPARE(field->text(), QStringLiteral("reset"));
}

void TestParticlePage::commandAcknowledgedPollsLog()
{
    ParticlePage p(device(5, "photon-5"));
    p.choose("photon-5");
    // The selection itself asks for the log. That request must be seen, and given a moment to be
    // answered, before the requests are cleared; otherwise it could be taken for the one that
    // follows the acknowledgement, or hold that one back.
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/5").isEmpty(); }));
    QTest::qWait(50);
    p.f.service.clearRequests();
    QVERIFY(p.parse({reply("ParticleDeviceCommandPostWithId", "")}));
    // The limit is shorter than the 2 s between two ticks of the poll timer, since the output of a
    // command should show up promptly.
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/5").isEmpty(); }, 1000));
}

void TestParticlePage::pollsOnlyWhileVisible()
{
    ParticlePage p(device(5, "photon-5", "LastContact=\"2024-03-05 10:20:30\" Configuration=\"\"") + device(6, "argon-6"));
    p.choose("photon-5");
    // The selection asks for the log at once, the timer for both.
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/5").isEmpty(); }, 500));
    QVERIFY(!p.requests("GET", "ParticleDeviceLog/5").first().hasQuery("after"));
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDevices/5").isEmpty(); }, 3000));
    // The "+" stands for the blank between date and time. The parameter is sent because this
    // device has both a contact time and a configuration, even though the configuration is empty.
    QCOMPARE(p.requests("GET", "ParticleDevices/5").first().rawQuery,
             QStringLiteral("app_key=test-application-key&since=2024-03-05+10:20:30"));
    // Without a received configuration no since.
    p.choose("argon-6");
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDevices/6").isEmpty(); }, 3000));
    QCOMPARE(p.requests("GET", "ParticleDevices/6").first().rawQuery, QStringLiteral("app_key=test-application-key"));

    // On another page, or with the window hidden, nothing is polled.
    p.button("m_dataMappingToolButton")->click();
    // Lets requests already on their way arrive, so that they are cleared too and not counted as
    // polls of a hidden page.
    QTest::qWait(100);
    p.f.service.clearRequests();
    // Longer than one 2 s tick, so a timer that was still running would show itself.
    QTest::qWait(2300);
    QVERIFY(p.requests("GET", "ParticleDevice(s|Log)/\\d+").isEmpty());
    // Opening the page asks for the log at once; hidden afterwards, no more.
    p.button("m_particleToolButton")->click();
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/6").isEmpty(); }, 1000));
    p.store->hide();
    QTest::qWait(100);
    p.f.service.clearRequests();
    QTest::qWait(2300);
    QVERIFY(p.requests("GET", "ParticleDevice(s|Log)/\\d+").isEmpty());
}

void TestParticlePage::pollWaitsForItsPreviousRequest()
{
    ParticlePage p(device(5, "photon-5"));
    // Only the two polls of device 5 hang; the rest of the service answers as usual.
    p.f.service.setFault(QStringLiteral(".*/ParticleDeviceLog/5"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    p.f.service.setFault(QStringLiteral(".*/ParticleDevices/5"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    p.choose("photon-5");
    // At least two ticks fall into 4.5 s. Without the wait for the previous request there would be
    // two or more for the device, and three or more for its log, which the selection asks for as
    // well.
    QTest::qWait(4500);
    QCOMPARE(p.requests("GET", "ParticleDeviceLog/5").size(), 1);
    QCOMPARE(p.requests("GET", "ParticleDevices/5").size(), 1);
}

void TestParticlePage::lostPollHoldsUpNoOtherDevice_data()
{
    // The two polls are tested one at a time, so that a hanging log poll and a hanging device poll
    // must each leave the other device free.
    QTest::addColumn<QString>("resource");
    QTest::newRow("log") << QStringLiteral("ParticleDeviceLog/%1");
    QTest::newRow("last contact") << QStringLiteral("ParticleDevices/%1");
}

void TestParticlePage::lostPollHoldsUpNoOtherDevice()
{
    QFETCH(QString, resource);
    // The poll's own time limit as it is: 30 s.
    ParticlePage p(device(5, "photon-5") + device(6, "argon-6"));
    p.f.service.setFault(QStringLiteral(".*/") + resource.arg(5), FakeFault{FakeFault::NeverAnswer, 0, -1});
    p.choose("photon-5");
    QVERIFY(waitFor([&] { return !p.requests("GET", resource.arg(5)).isEmpty(); }, 3000));
    // The first device's poll is never answered; the user moves on.
    p.choose("argon-6");
    // The poll of the device left is not waited for: the one shown is
    // polled at the next tick (2 s) at the latest.
    QVERIFY(waitFor([&] { return !p.requests("GET", resource.arg(6)).isEmpty(); }, 2000 + 500));
    // And from then on at every tick.
    const int asked = p.requests("GET", resource.arg(6)).size();
    QVERIFY(waitFor([&] { return p.requests("GET", resource.arg(6)).size() > asked; }, 2000 + 500));
    // Having moved on, the page does not ask for the first device again, although its poll is
    // still open.
    QCOMPARE(p.requests("GET", resource.arg(5)).size(), 1);
}

void TestParticlePage::logAfterCutAndDeduplication()
{
    ParticlePage p(device(5, "photon-5") + device(6, "argon-6"));
    p.choose("photon-5");
    // A device without lines is asked without a cut.
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/5").isEmpty(); }, 1000));
    QVERIFY(!p.requests("GET", "ParticleDeviceLog/5").first().hasQuery("after"));
    QTest::qWait(100);
    QVERIFY(p.parse({logReply(logLine(5, "2024-03-05 10:20:30.250", 0, "started")
                              + logLine(5, "2024-03-05 10:21:00", 1, "low battery")
                              + logLine(6, "2024-03-05 11:00:00", 2, "other device")
                              // Lacks Message: ignored.
                              + "<LogItem DeviceId=\"5\" DateTime=\"2024-03-05 12:00:00\" Type=\"0\"></LogItem>")}));
    // Three of the four lines are kept: two of device 5 and one of device 6. The store holds the
    // lines of all devices together, and the view picks out those of the current one.
    QCOMPARE(p.store->particleDeviceLog.count(), 3);
    // The same line again adds nothing.
    QVERIFY(p.parse({logReply(logLine(5, "2024-03-05 10:21:00", 1, "low battery"))}));
    // An overlap between two polls is harmless, since a line that is already known is dropped.
    QCOMPARE(p.store->particleDeviceLog.count(), 3);
    auto *view = p.get<QListView>("m_particleLogListView");
    QCOMPARE(view->model()->rowCount(), 2);
    // Newest first.
    QVERIFY(view->model()->index(0, 0).data().toString().endsWith(QLatin1String("low battery")));
    QVERIFY(view->model()->index(1, 0).data().toString().endsWith(QLatin1String("started")));

    p.f.service.clearRequests();
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/5").isEmpty(); }, 3000));
    // The cut is the newest line of this device, 10:21:00. Taking the newest of the whole log
    // would give 11:00:00 from device 6, and lines of device 5 in between would be missed.
    QCOMPARE(p.requests("GET", "ParticleDeviceLog/5").first().rawQuery,
             QStringLiteral("app_key=test-application-key&after=2024-03-05+10:21:00"));
    // Switching shows that device's lines at once.
    p.choose("argon-6");
    // Checked without waiting: the line came with the earlier reply, so no new request is needed
    // to show it.
    QCOMPARE(view->model()->rowCount(), 1);
    QVERIFY(waitFor([&] { return !p.requests("GET", "ParticleDeviceLog/6").isEmpty(); }, 3000));
    QCOMPARE(p.requests("GET", "ParticleDeviceLog/6").first().rawQuery,
             QStringLiteral("app_key=test-application-key&after=2024-03-05+11:00:00"));
}

void TestParticlePage::levelFilters()
{
    ParticlePage p(device(5, "photon-5"));
    p.choose("photon-5");
    // One line of each level, so every visible row stands for exactly one level that is switched
    // on.
    QVERIFY(p.parse({logReply(logLine(5, "2024-03-05 10:00:00", 0, "info") + logLine(5, "2024-03-05 10:00:01", 1, "warn")
                              + logLine(5, "2024-03-05 10:00:02", 2, "error") + logLine(5, "2024-03-05 10:00:03", 3, "debug"))}));
    auto *view = p.get<QListView>("m_particleLogListView");
    struct Step
    {
        const char *button;
        int rows;
    };
    // Debug starts off; each click toggles one level.
    QCOMPARE(view->model()->rowCount(), 3);
    // Starting from info, warning and error, the clicks give 3+1=4, then 3, 2, 1, 0 as each level
    // goes off, and 1 when info comes back. The buttons work independently, so all levels can be
    // off at once.
    for (Step step : {Step{"m_particleLogDebugToolButton", 4}, Step{"m_particleLogInfoToolButton", 3},
                      Step{"m_particleLogWarningToolButton", 2}, Step{"m_particleLogErrorToolButton", 1},
                      Step{"m_particleLogDebugToolButton", 0}, Step{"m_particleLogInfoToolButton", 1}}) {
        p.button(step.button)->click();
        QCOMPARE(view->model()->rowCount(), step.rows);
    }
    // The buttons only filter the view; the lines stay in the store, which is why info could come
    // back without a request.
    QCOMPARE(p.store->particleDeviceLog.count(), 4);
}

void TestParticlePage::configurationEditor()
{
    ParticlePage p(device(5, "photon-5", "Configuration=\"interval=60\""));
    p.choose("photon-5");
    QString label;
    QString shown;
    // The callback runs while the dialog is open, inside the click below, so both captured strings
    // are filled by the time the click returns. A failing QVERIFY in it leaves only the callback,
    // not the test.
    p.f.prompts.answer(QDialog::Accepted, [&](QDialog *d) {
        auto *input = qobject_cast<QInputDialog *>(d);
        QVERIFY(input);
        label = input->labelText();
        shown = input->textValue();
        // Two lines, to show that line breaks survive into the record and the tool tip.
        input->setTextValue(QStringLiteral("interval=30\nmode=fast"));
    });
    p.button("m_particleConfigurationEditToolButton")->click();
    QCOMPARE(label, QStringLiteral("Configuration:"));
    QCOMPARE(shown, QStringLiteral("interval=60"));
    QCOMPARE(p.record(5)->Configuration, QStringLiteral("interval=30\nmode=fast"));
    QCOMPARE(p.button("m_particleConfigurationEditToolButton")->toolTip(), QStringLiteral("interval=30\nmode=fast"));
    QCOMPARE(p.store->particleDevicesPendingUpdates, QList<int>{5});

    // Cancel changes nothing.
    p.store->particleDevicesPendingUpdates.clear();
    p.f.prompts.answer(QDialog::Rejected);
    p.button("m_particleConfigurationEditToolButton")->click();
    QCOMPARE(p.record(5)->Configuration, QStringLiteral("interval=30\nmode=fast"));
    QVERIFY(p.store->particleDevicesPendingUpdates.isEmpty());

    // A device removed while the dialog is open takes no edit.
    SettingsDialog *store = p.store.get();
    p.f.prompts.answer(QDialog::Accepted, [store](QDialog *d) {
        // The reply is handled while the dialog is still open. The record the dialog was opened
        // for is gone when the text is accepted, and the edit must neither bring it back nor leave
        // its id pending.
        store->parseCombinedReplies({reply("ParticleDevicesDeleteWithId", "<ParticleDevice Id=\"5\"></ParticleDevice>")});
        qobject_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("lost"));
    });
    p.button("m_particleConfigurationEditToolButton")->click();
    QCOMPARE(p.record(5), nullptr);
    QVERIFY(p.store->particleDevicesPendingUpdates.isEmpty());
}

void TestParticlePage::goToMappingClearsItsSearch()
{
    const QByteArray mappings = "<DataMapping Id=\"21\" Identifier=\"photon-5\"></DataMapping>"
                                "<DataMapping Id=\"22\" Identifier=\"other\"></DataMapping>";
    ParticlePage p(device(5, "photon-5") + device(6, "argon-6"), mappings);
    // The mapping page's search hides the mapping.
    p.button("m_dataMappingToolButton")->click();
    // The search now hides the very mapping the button has to jump to. A hidden item could not
    // become the current one, so the search has to be cleared first.
    QTest::keyClicks(p.edit("m_dataMappingSearchLineEdit"), "other");
    QCOMPARE(p.texts("m_dataMappingListWidget"), QStringList{"other"});
    p.button("m_particleToolButton")->click();
    p.choose("argon-6");
    // The button depends on a mapping with the same identifier as the device. There is none called
    // "argon-6", so it is hidden here although the page itself is open.
    QVERIFY(!p.button("m_particleGoToMappingToolButton")->isVisible());
    p.choose("photon-5");
    QVERIFY(p.button("m_particleGoToMappingToolButton")->isVisible());
    p.button("m_particleGoToMappingToolButton")->click();
    // Three things must agree after the jump: the search is empty, the mapping page is in front,
    // and mapping 21 is current both in the list and in the store.
    QCOMPARE(p.edit("m_dataMappingSearchLineEdit")->text(), QString());
    QCOMPARE(p.get<QStackedWidget>("m_stackedWidget")->currentWidget(), p.get<QWidget>("m_dataMappingWidget"));
    QCOMPARE(SettingsPage::id(p.get<QListWidget>("m_dataMappingListWidget")->currentItem()), 21);
    QCOMPARE(p.store->dataMappingCurrent, p.store->dataMappings.dataMappingWithId(21));

    // Renaming away from the mapping's identifier hides the button.
    p.button("m_particleToolButton")->click();
    p.choose("photon-5");
    // The button follows the identifier while it is being typed: one more letter and no mapping
    // has that name any longer.
    QTest::keyClicks(p.edit("m_particleIdentifierLineEdit"), "x");
    QVERIFY(!p.button("m_particleGoToMappingToolButton")->isVisible());
}

void TestParticlePage::goToMappingHiddenWithoutMappingPage()
{
    // A fitting mapping exists, so only the missing mapping page can be the reason for the hidden
    // button. These permissions still let the device be listed and chosen.
    ParticlePage p(device(5, "photon-5"), "<DataMapping Id=\"21\" Identifier=\"photon-5\"></DataMapping>",
                   permission(90, 7, 0, allFlags));
    // isHidden tells that the button itself was hidden; isVisible would also be false if just a
    // parent were not shown.
    QVERIFY(p.button("m_dataMappingToolButton")->isHidden());
    p.choose("photon-5");
    QVERIFY(!p.button("m_particleGoToMappingToolButton")->isVisible());
}

// Makes a picture for a person to look at; nothing is compared with it, and the test fails only if
// parsing or saving does.
void TestParticlePage::renderPage()
{
    ParticlePage p(device(5, "photon-5", "Description=\"Greenhouse roof\" Configuration=\"interval=60\" "
                                         "LastContact=\"2024-03-05 10:20:30\"")
                       + device(6, "argon-6"),
                   "<DataMapping Id=\"21\" Identifier=\"photon-5\"></DataMapping>");
    p.choose("photon-5");
    // One line each of info, warning and error, the levels shown without touching the filter
    // buttons.
    QVERIFY(p.parse({logReply(logLine(5, "2024-03-05 10:20:30.250", 0, "started")
                              + logLine(5, "2024-03-05 10:21:00", 1, "low battery")
                              + logLine(5, "2024-03-05 10:22:00", 2, "sensor timeout"))}));
    QVERIFY(p.store->grab().save(outputDir(QStringLiteral("particle")) + QStringLiteral("/particle-page.png")));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included at the end, after the definition.
QTEST_MAIN(TestParticlePage)
#include "test_servicepages_particle.moc"
