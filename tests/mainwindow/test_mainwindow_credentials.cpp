/*
 * Drives a real MainWindow against a FakeService and checks three things: the credentials each
 * request carried, what QSettings remembers, and which boxes were shown. The tests build service,
 * configuration and window by hand, or let DemoWindow do it; the service's request log and the
 * list kept by Prompt::Script are the evidence. QSettings is shared by all of them and is how one
 * window hands its log-in to the next, so it is emptied before each row. Settings, service
 * handlers and the script have to be in place before the window is made, because the window reads
 * them and may log in or complain at once.
 */
#include "demowindow.h"
#include "logindialog.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

// What the log-in keeps of the credentials: the password as typed on every
// later request and in the remembered log-in, a configuration whose keys
// cannot carry a log-in, and a remembered password that no longer reads.
class TestMainWindowCredentials : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void passwordOutsideLatin1_data();
    void passwordOutsideLatin1();
    void configurationProblems_data();
    void configurationProblems();
    void unreadableRememberedPassword_data();
    void unreadableRememberedPassword();
    void rememberedPasswordIsTheCentralOne_data();
    void rememberedPasswordIsTheCentralOne();

private:
    // Returns a copy of what has been shown so far. Boxes that come later are not in it, so a test
    // that goes on has to call this again.
    static QList<Prompt::Shown> criticals(Prompt::Script const &script)
    {
        QList<Prompt::Shown> found;
        for (Prompt::Shown const &shown : script.shown())
            if (shown.kind == Prompt::Kind::Critical)
                found << shown;
        return found;
    }
    // Every request but the public version list carries user and password.
    static void everyRequestCarries(FakeService const &service, QString const &user, QString const &password)
    {
        // Counted so that an empty or nearly empty request log cannot pass: the loop alone would
        // succeed with nothing to look at.
        int checked = 0;
        for (FakeRequest const &request : service.requests()) {
            if (request.resource == QLatin1String("Versions"))
                continue;
            QString sentUser;
            QString sentPassword;
            // A failing check in this helper returns from the helper alone. The row is recorded as
            // failed, but the calling test runs on.
            QVERIFY2(request.basicCredentials(&sentUser, &sentPassword), qPrintable(request.path));
            QCOMPARE(sentPassword, password);
            // LogIn is let off the user check only; its password was compared just above. The
            // callers pass the username, whereas the dialog is filled with the e-mail address.
            if (request.resource != QLatin1String("LogIn"))
                QCOMPARE(sentUser, user);
            ++checked;
        }
        QVERIFY(checked > 2);
    }
    // Fills the fields directly, then clicks the real button, so the log-in takes the path a user
    // takes. It does not wait for the service: callers have to wait for the outcome themselves.
    static void logInTyped(MainWindowTestAccess &access, QString const &email, QString const &password)
    {
        access.logInDialog()->m_emailLineEdit->setText(email);
        access.logInDialog()->m_passwordLineEdit->setText(password);
        QTest::mouseClick(access.logInDialog()->findChild<QPushButton *>(QStringLiteral("m_logInPushButton")),
                          Qt::LeftButton);
    }
};

void TestMainWindowCredentials::init()
{
    // Runs before every data row. A log-in remembered by an earlier row would otherwise fill the
    // dialog or log the next window in by itself.
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestMainWindowCredentials::passwordOutsideLatin1_data()
{
    QTest::addColumn<QString>("password");
    // The euro sign has no Latin-1 code, so this password would be damaged by any step that goes
    // through Latin-1.
    QTest::newRow("euro sign") << QString::fromUtf8("gr\u00fcn\u20ac42");
    // 13 characters but 25 bytes in UTF-8: twelve Cyrillic letters of two bytes each and the
    // hyphen. A length counted in characters would cut it short.
    QTest::newRow("cyrillic, longer than a block") << QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c-\u043f\u0430\u0440\u043e\u043b\u044c");
    // The control row: every character exists in Latin-1, yet its bytes there differ from those in
    // UTF-8.
    QTest::newRow("latin-1 only") << QString::fromUtf8("gr\u00fcn\u00e942");
}

void TestMainWindowCredentials::passwordOutsideLatin1()
{
    QFETCH(QString, password);
    DemoOrganisation::LogIn const logIn{QStringLiteral("demo@quorvane.example"), password, QStringLiteral("demo")};
    FakeService service;
    QVERIFY(service.listen());
    DemoOrganisation::install(service, logIn);
    QTemporaryDir dir;
    QString const file = dir.filePath(QStringLiteral("quorvane.conf"));
    ClientConfig config;
    QVERIFY(service.writeClientConfig(file) && config.readFile(file));
    {
        // The block ends the first window and its script before the second start, which then has
        // to find the password in the settings.
        Prompt::Script script;
        // Queued before the log-in, since the question which account to use comes up in the middle
        // of it. The callback picks the account in the dialog, which is then accepted.
        script.answer(QDialog::Accepted, [](QDialog *dialog) {
            auto *question = qobject_cast<QInputDialog *>(dialog);
            QVERIFY(question);
            question->setTextValue(QStringLiteral("Demo Growers (demo)"));
        });
        MainWindow window(config);
        MainWindowTestAccess access(window);
        access.logInDialog()->m_rememberMeCheckBox->setChecked(true);
        logInTyped(access, logIn.email, password);
        QTRY_VERIFY_WITH_TIMEOUT(access.store() && access.currentSetupId() != -1, 20000);
        QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
        // Gives late requests and boxes time to arrive, so that the checks below cover them too.
        QTest::qWait(300);
        everyRequestCarries(service, logIn.username, password);
        QCOMPARE(criticals(script).size(), 0);
        window.close();
    }
    // The next start logs in with the remembered password, as typed.
    service.clearRequests();
    Prompt::Script script;
    MainWindow window(config);
    MainWindowTestAccess access(window);
    // Read before any waiting: the field has to be filled by the time the window is made.
    QCOMPARE(access.logInDialog()->m_passwordLineEdit->text(), password);
    QTRY_VERIFY_WITH_TIMEOUT(access.store() && access.currentSetupId() != -1, 20000);
    QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
    QTest::qWait(300);
    // Exactly one: the remembered password has to work the first time, not after a refused
    // attempt.
    QCOMPARE(service.requestsTo(QStringLiteral("LogIn")).size(), 1);
    everyRequestCarries(service, logIn.username, password);
    QCOMPARE(criticals(script).size(), 0);
}

void TestMainWindowCredentials::configurationProblems_data()
{
    // The edits are applied in this order: keys in "removed" are deleted, those in "changed" are
    // overwritten, then "padded" puts blanks around all values. "lines" holds the complaints
    // expected, in their order in the box; "canLogIn" says whether the log-in still goes out
    // despite them.
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QVariantMap>("changed");
    QTest::addColumn<bool>("padded");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("canLogIn");
    QStringList const none;
    QVariantMap const same;
    QStringList const cipher{QStringLiteral("Cipher/Passphrase"), QStringLiteral("Cipher/Salt")};
    QTest::newRow("complete") << none << same << false << none << true;
    QTest::newRow("every value padded with blanks") << none << same << true << none << true;
    QTest::newRow("no [Cipher] group") << cipher << same << false
                                       << QStringList{"Cipher/Passphrase is missing.", "Cipher/Salt is missing."}
                                       << false;
    // Eight hex digits, so four bytes; valid hex alone is not enough for a salt.
    QTest::newRow("short salt") << none << QVariantMap{{"Cipher/Salt", "00112233"}} << false
                                << QStringList{"Cipher/Salt is malformed."} << false;
    // Sixteen characters, but the last two are no hex digits. QByteArray::fromHex skips such
    // characters and would quietly give seven bytes, so the text itself has to be checked.
    QTest::newRow("salt not hex") << none << QVariantMap{{"Cipher/Salt", "00112233445566zz"}} << false
                                  << QStringList{"Cipher/Salt is malformed."} << false;
    // The hyphens are outside the standard Base64 alphabet. A decoder that skips unknown
    // characters would still give bytes, and so a wrong key, instead of a complaint.
    QTest::newRow("passphrase not base64") << none << QVariantMap{{"Cipher/Passphrase", "replace-with-passphrase"}}
                                           << false << QStringList{"Cipher/Passphrase is malformed."} << false;
    QTest::newRow("empty passphrase") << none << QVariantMap{{"Cipher/Passphrase", ""}} << false
                                      << QStringList{"Cipher/Passphrase is missing."} << false;
    QTest::newRow("no central address") << QStringList{"Service/CentralUrl"} << same << false
                                        << QStringList{"Service/CentralUrl is missing."} << false;
    // A value of nothing but blanks counts as missing, like a removed key, and not as malformed.
    QTest::newRow("central address blank") << none << QVariantMap{{"Service/CentralUrl", "   "}} << false
                                           << QStringList{"Service/CentralUrl is missing."} << false;
    QTest::newRow("central address no address") << none << QVariantMap{{"Service/CentralUrl", "central service"}}
                                                << false << QStringList{"Service/CentralUrl is malformed."} << false;
    QTest::newRow("no application key") << QStringList{"Service/ApplicationKey"} << same << false
                                        << QStringList{"Service/ApplicationKey is missing."} << false;
    // Only integration passwords need the scrambler: the log-in goes out.
    QTest::newRow("no scrambler key") << QStringList{"Scrambler/Key"} << same << false
                                      << QStringList{"Scrambler/Key is missing."} << true;
    QTest::newRow("scrambler key not hex") << none << QVariantMap{{"Scrambler/Key", "key"}} << false
                                           << QStringList{"Scrambler/Key is malformed."} << true;
    // Also fixes the order of the complaints, as the lists are compared element by element.
    QTest::newRow("everything missing")
        << QStringList{"Service/ApplicationKey", "Service/CentralUrl", "Cipher/Passphrase", "Cipher/Salt",
                       "Scrambler/Key"}
        << same << false
        << QStringList{"Service/ApplicationKey is missing.", "Service/CentralUrl is missing.",
                       "Cipher/Passphrase is missing.", "Cipher/Salt is missing.", "Scrambler/Key is missing."}
        << false;
}

void TestMainWindowCredentials::configurationProblems()
{
    QFETCH(QStringList, removed);
    QFETCH(QVariantMap, changed);
    QFETCH(bool, padded);
    QFETCH(QStringList, lines);
    QFETCH(bool, canLogIn);
    FakeService service;
    QVERIFY(service.listen());
    DemoOrganisation::install(service);
    QTemporaryDir dir;
    QString const goodFile = dir.filePath(QStringLiteral("good.conf"));
    ClientConfig good;
    QVERIFY(service.writeClientConfig(goodFile) && good.readFile(goodFile));
    // Remembered under the service's key material, so that a usable
    // configuration logs in at once.
    rememberLogIn(good);
    QString const file = dir.filePath(QStringLiteral("quorvane.conf"));
    QVERIFY(service.writeClientConfig(file));
    {
        // In a block of its own because QSettings writes its changes out when destroyed; the file
        // is read again right below.
        QSettings ini(file, QSettings::IniFormat);
        for (QString const &key : removed)
            ini.remove(key);
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            ini.setValue(it.key(), it.value());
    }
    if (padded) {
        // Blanks and a tab around every value, as a hand may leave them.
        QFile text(file);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QString padding = QString::fromUtf8(text.readAll());
        text.close();
        // The match takes the rest of the line, so only the first "=" of a line is padded and a
        // Base64 value ending in "=" stays whole. For example "Key=ab=" becomes "Key=", two
        // blanks, "ab=", a tab and a blank.
        padding.replace(QRegularExpression(QStringLiteral("=([^\n]*)")), QStringLiteral("=  \\1\t "));
        // Proves that the padding took place; without it the row could pass as a mere repeat of
        // the complete one.
        QVERIFY(padding.contains(QLatin1String("CentralUrl=  http")));
        QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
        text.write(padding.toUtf8());
    }
    ClientConfig config;
    QVERIFY(config.readFile(file));

    // Made before the window, whose making may already show a box.
    Prompt::Script script;
    MainWindow window(config);
    MainWindowTestAccess access(window);
    // One box names every key before anything is sent.
    QList<Prompt::Shown> boxes = criticals(script);
    // Nothing is waited for in between, so the box has to come up while the window is being made.
    QCOMPARE(boxes.size(), lines.isEmpty() ? 0 : 1);
    if (!lines.isEmpty()) {
        // Keeps just the complaint lines; the wording around them in the box is free to change.
        QStringList named;
        for (QString const &line : boxes.first().text.split(QLatin1Char('\n')))
            if (line.endsWith(QLatin1String(" is missing.")) || line.endsWith(QLatin1String(" is malformed.")))
                named << line;
        QCOMPARE(named, lines);
        QVERIFY(boxes.first().text.contains(file));
    }
    if (canLogIn) {
        QTRY_VERIFY_WITH_TIMEOUT(access.store() && access.currentSetupId() != -1, 20000);
        QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
        QTest::qWait(200);
        everyRequestCarries(service, QStringLiteral("demo"), QStringLiteral("demo"));
        // A missing or malformed scrambler key is told once at the start; logging in must not
        // bring the box up again.
        QCOMPARE(criticals(script).size(), boxes.size());
        return;
    }
    // Time for a log-in to go out wrongly. The e-mail address is still filled in, although the
    // remembered password cannot be used.
    QTest::qWait(300);
    QCOMPARE(service.requestsTo(QStringLiteral("LogIn")).size(), 0);
    QVERIFY(access.logInDialog()->isVisible());
    QCOMPARE(access.logInDialog()->m_emailLineEdit->text(), DemoOrganisation::defaultLogIn().email);
    // Typing the password and logging in is refused with the same box.
    logInTyped(access, DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    QTest::qWait(300);
    boxes = criticals(script);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(1).text, boxes.at(0).text);
    QCOMPARE(service.requestsTo(QStringLiteral("LogIn")).size(), 0);
    QVERIFY(!access.store());
    QVERIFY(access.logInDialog()->isVisible());
    QVERIFY(!access.logInState().startsWith(QLatin1String("Logged in as")));
}

void TestMainWindowCredentials::unreadableRememberedPassword_data()
{
    // Key material of another installation: well formed, but not what DemoWindow's configuration
    // holds, so the password encrypted under it cannot be read back there.
    ClientConfig other;
    other.applicationKey = QStringLiteral("k");
    other.cipherPassphrase = QString::fromLatin1(QByteArray(32, 'z').toBase64());
    other.cipherSalt = QByteArray::fromHex("0011223344556677");
    Authentication elsewhere(other);
    QVERIFY(elsewhere.setPassword(DemoOrganisation::defaultLogIn().password));

    QTest::addColumn<QVariant>("stored");
    QTest::newRow("other key material") << QVariant(elsewhere.encryptedPassword);
    // 15 bytes are a multiple of neither 8 nor 16, so they cannot be whole cipher blocks.
    QTest::newRow("not whole blocks") << QVariant(elsewhere.encryptedPassword.left(15));
    QTest::newRow("no bytes") << QVariant(QByteArray());
    // This text is the demo password itself. A client that fell back to taking the stored value as
    // plain text would log in, and the test would notice.
    QTest::newRow("text, not bytes") << QVariant(QStringLiteral("demo"));
}

void TestMainWindowCredentials::unreadableRememberedPassword()
{
    QFETCH(QVariant, stored);
    DemoWindow demo;
    {
        // Written before start(), since the window reads the remembered log-in when it is made.
        QSettings settings;
        settings.setValue(QStringLiteral("Authentication/Email"), DemoOrganisation::defaultLogIn().email);
        settings.setValue(QStringLiteral("Authentication/Username"), QStringLiteral("demo"));
        settings.setValue(QStringLiteral("Authentication/Password"), stored);
        settings.setValue(QStringLiteral("Authentication/OrganisationFullName"), QStringLiteral("Demo Growers"));
        settings.setValue(QStringLiteral("Authentication/OrganisationShortName"), QStringLiteral("demo"));
    }
    QVERIFY(demo.start(false));
    MainWindowTestAccess &access = *demo.access;
    // Shows that the window has started to talk to the service; only then does the absence of a
    // LogIn request below mean anything.
    QTRY_COMPARE(demo.service.requestsTo(QStringLiteral("Versions")).size(), 1);
    QTest::qWait(300);
    QCOMPARE(demo.service.requestsTo(QStringLiteral("LogIn")).size(), 0);
    // An unreadable password is passed over silently: no box, just an empty password field.
    QCOMPARE(demo.script.shown().size(), 0);
    QVERIFY(access.logInDialog()->isVisible());
    QCOMPARE(access.logInDialog()->m_emailLineEdit->text(), DemoOrganisation::defaultLogIn().email);
    QCOMPARE(access.logInDialog()->m_passwordLineEdit->text(), QString());
    // Typed again, the password logs in to the remembered one of the two
    // accounts without asking.
    logInTyped(access, DemoOrganisation::defaultLogIn().email, DemoOrganisation::defaultLogIn().password);
    QTRY_VERIFY_WITH_TIMEOUT(access.store(), 10000);
    QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
    QCOMPARE(demo.script.shown().size(), 0);
}

void TestMainWindowCredentials::rememberedPasswordIsTheCentralOne_data()
{
    QTest::addColumn<bool>("organisationRefuses");
    QTest::newRow("organisation refuses") << true;
    QTest::newRow("both take it") << false;
}

// One's own new password, set on the users page, is taken by the central
// service and perhaps not by the organisation server. Each is then sent
// what it holds; the remembered log-in is what the central service, where
// the next log-in goes, holds; a log-out forgets what each server held.
void TestMainWindowCredentials::rememberedPasswordIsTheCentralOne()
{
    QFETCH(bool, organisationRefuses);
    const DemoOrganisation::LogIn logIn = DemoOrganisation::defaultLogIn();
    const QString fresh = QStringLiteral("fresh-pw");
    DemoWindow demo;
    QVERIFY(demo.start(true, [&](FakeService &service) {
        auto answer = [&service](bool refuses) {
            // The handler outlives this callback. It therefore copies "refuses" and refers to the
            // service itself, which belongs to the DemoWindow, and to nothing local.
            return [&service, refuses](FakeRequest const &r, QRegularExpressionMatch const &) {
                if (refuses)
                    return FakeService::error(403, QStringLiteral("You may not change this user."), QStringLiteral("/Users"));
                // The blank in front keeps the match to an attribute called exactly Password. From
                // ' Password="fresh-pw"' it captures fresh-pw.
                static const QRegularExpression sent(QStringLiteral(" Password=\"([^\"]+)\""));
                const QString password = sent.match(QString::fromUtf8(r.body)).captured(1);
                // A change of the user without a password leaves the held one alone. The new one
                // is stored for the endpoint that got the request, so the two servers can come to
                // differ.
                if (!password.isEmpty())
                    service.users.first().passwordOn[r.endpoint] = password;
                return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"), "<User Id=\"1\"></User>"));
            };
        };
        service.onCentral("PUT", QStringLiteral("Users"), answer(false));
        service.on("PUT", QStringLiteral("Users"), answer(organisationRefuses));
    }));
    MainWindowTestAccess &access = *demo.access;
    SettingsDialog *store = access.store();
    auto *list = store->findChild<QListWidget *>(QStringLiteral("m_usersListWidget"));
    QVERIFY(list);
    QTRY_VERIFY(!list->findItems(logIn.username, Qt::MatchExactly).isEmpty());
    list->setCurrentItem(list->findItems(logIn.username, Qt::MatchExactly).first());
    // The details of the user have to be on the page before anything is typed into its fields.
    QTRY_COMPARE(store->findChild<QLabel *>(QStringLiteral("m_usersIdLabel"))->text(), QStringLiteral("Id: 1"));
    // No button is clicked afterwards: filling in both fields has to be enough to send the change.
    for (const char *name : {"m_usersPasswordLineEdit", "m_usersConfirmPasswordLineEdit"}) {
        auto *field = store->findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY(field && field->isEnabled());
        field->setFocus();
        QTest::keyClicks(field, fresh);
    }
    QTRY_COMPARE(demo.service.users.first().passwordAt(FakeRequest::Central), fresh);
    // The central service has the new password by now; this leaves the organisation server time to
    // take or refuse it.
    QTest::qWait(500);
    QCOMPARE(demo.service.users.first().passwordAt(FakeRequest::Organisation),
             organisationRefuses ? logIn.password : fresh);
    // The password in use follows the organisation server, so after a refusal it is still the old
    // one, while the central service already holds the new one.
    QCOMPARE(access.authentication().password(), organisationRefuses ? logIn.password : fresh);

    // Each server takes the next requests under what it holds.
    demo.service.clearRequests();
    store->loadSetupSettings(access.currentSetupId());
    // Choosing the item that is already current would signal no change in Qt, and the user would
    // not be requested again.
    list->setCurrentItem(nullptr);
    list->setCurrentItem(list->findItems(logIn.username, Qt::MatchExactly).first());
    QTRY_VERIFY(!demo.service.requestsTo(QStringLiteral("Users/1")).isEmpty());
    QTRY_VERIFY(!demo.service.requestsTo(QStringLiteral("Devices")).isEmpty());
    QTest::qWait(500);
    // A request sent with the wrong password and then repeated with the right one would show up
    // here.
    QVERIFY(demo.service.unauthorised().isEmpty());
    for (FakeRequest const &r : demo.service.requests()) {
        QString user, password;
        QVERIFY(r.basicCredentials(&user, &password));
        // With a refusal, central requests carry fresh-pw and those to the organisation server the
        // old password; without one, both carry fresh-pw.
        QCOMPARE(password, r.endpoint == FakeRequest::Central || !organisationRefuses ? fresh : logIn.password);
    }

    // Called directly because the window stays open here.
    access.writeSettings();
    {
        QSettings settings;
        // A second Authentication with the same configuration decrypts the stored bytes,
        // independently of what the window holds in memory. The result is the new password in both
        // rows, even where password() above gave the old one.
        Authentication remembered(demo.config);
        remembered.encryptedPassword = settings.value(QStringLiteral("Authentication/Password")).toByteArray();
        QCOMPARE(remembered.password(), fresh);
        QCOMPARE(settings.value(QStringLiteral("Authentication/Username")).toString(), logIn.username);
    }
    access.logOut();
    // What each server held must not leak into the next log-in, which may be for another account.
    QVERIFY(!access.authentication().serversDiffer());
    QCOMPARE(access.authentication().passwordOn(Authentication::Server::Central), QString());
}

// The class with Q_OBJECT stands in this source file and not in a header, so its moc output has to
// be included after it.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowCredentials)
#include "test_mainwindow_credentials.moc"
