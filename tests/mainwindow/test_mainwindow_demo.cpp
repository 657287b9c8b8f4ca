/*
 * Runs the main window, and at the end the built executable, against a fake service that holds a
 * demo organisation. main() points the settings at a temporary folder, then initTestCase() starts
 * the service and reads the client configuration that every window is built from. The tests share
 * that service, configuration and settings store, so init() empties the store and the request log
 * before each one. A test either writes a remembered log-in first or types one into the dialog,
 * then waits with the event loop running until the store and a setup are there. It then compares
 * what the window shows with what the service was asked.
 */
#include "demoorganisation.h"
#include "fakeservice.h"
#include "logindialog.h"
#include "mainwindowtestaccess.h"
#include "prompt.h"
#include "render.h"
#include "settingsdialog.h"

#include <QInputDialog>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

// The whole program against the demo organisation: start, log in, account,
// store, setup.
class TestMainWindowDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rememberedLogInOpensSetup();
    void typedLogInAsksForAccount();
    void switchedAccountShowsItsOwnSetups();
    void programStartsAgainstDemoService();

private:
    void remember(QString const &fullName, QString const &shortName);
    static QStringList setupNames(MainWindowTestAccess &access);

    // Holds the configuration file that the last test copies, so it has to live as long as the
    // test object; the folder is deleted with it.
    QTemporaryDir m_dir;
    FakeService m_service;
    ClientConfig m_config;
    QString m_configFile;
};

void TestMainWindowDemo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A default-constructed QSettings finds its file by these two names, so they are set before
    // init() and remember() open one.
    QCoreApplication::setOrganizationName(QStringLiteral("Brellmont"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QVERIFY(m_service.listen());
    DemoOrganisation::install(m_service);
    m_configFile = m_dir.filePath(QStringLiteral("quorvane.conf"));
    QVERIFY(m_service.writeClientConfig(m_configFile));
    QString error;
    QVERIFY2(m_config.readFile(m_configFile, &error), qPrintable(error));
}

// A log-in or last chosen setup left by one test would steer the next: typedLogInAsksForAccount()
// needs an empty store for the log-in dialog to come up.
void TestMainWindowDemo::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
    // Tests count requests exactly or take the first one, so those of an earlier window must be
    // gone.
    m_service.clearRequests();
}

// Keeps the order of the combo box, so comparing with a list checks the order of the setups as
// well as their names.
QStringList TestMainWindowDemo::setupNames(MainWindowTestAccess &access)
{
    QStringList names;
    for (int i = 0; i < access.ui().m_setupsComboBox->count(); ++i)
        names << access.ui().m_setupsComboBox->itemText(i);
    return names;
}

// Call it before the window is built or the program started. The password is stored encrypted, by
// an Authentication made from the same m_config the window gets, and sync() puts everything on
// disk, where a separate process can read it.
void TestMainWindowDemo::remember(QString const &fullName, QString const &shortName)
{
    DemoOrganisation::LogIn const logIn = DemoOrganisation::defaultLogIn();
    Authentication cipher(m_config);
    QVERIFY(cipher.setPassword(logIn.password));
    QSettings settings;
    settings.setValue(QStringLiteral("Authentication/Email"), logIn.email);
    settings.setValue(QStringLiteral("Authentication/Username"), logIn.username);
    settings.setValue(QStringLiteral("Authentication/Password"), cipher.encryptedPassword);
    settings.setValue(QStringLiteral("Authentication/OrganisationFullName"), fullName);
    settings.setValue(QStringLiteral("Authentication/OrganisationShortName"), shortName);
    settings.sync();
}

void TestMainWindowDemo::rememberedLogInOpensSetup()
{
    remember(QStringLiteral("Demo Growers"), QStringLiteral("demo"));
    // Declared before the window and so destroyed after it. No answer is queued, because this
    // log-in is expected to go through without a question about the account.
    Prompt::Script script;
    MainWindow window(m_config);
    // A filter on the application object sees events before their receivers do, so the window also
    // gets the status tips sent to the menu further down.
    qApp->installEventFilter(&window);
    MainWindowTestAccess access(window);

    // The store is null until the log-in is through, and the checks below dereference it; the
    // setup is chosen later still, hence a second wait for an id other than -1.
    QTRY_VERIFY_WITH_TIMEOUT(access.store() != nullptr, 10000);
    QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
    QCOMPARE(access.ui().m_logInOutToolButton->text(), QStringLiteral("Log Out"));
    QTRY_VERIFY_WITH_TIMEOUT(access.currentSetupId() != -1, 20000);
    QVERIFY(access.store()->setups.setupWithId(access.currentSetupId()));
    // Integration passwords use the deployment's [Scrambler] Key.
    QVERIFY(access.store()->integrationsPasswordKeySet);
    QCOMPARE(access.store()->integrationsPasswordKey, Q_UINT64_C(0x0123456789abcdef));
    QVERIFY(access.ui().m_setupsComboBox->count() > 0);
    // The last choice is kept per account, under the account's label.
    QCOMPARE(access.lastSelectedSetups().value(QStringLiteral("Demo Growers (demo)")),
             access.ui().m_setupsComboBox->currentText());
    QVERIFY(access.ui().m_settingsToolButton->isEnabled());
    QVERIFY(!access.logInDialog()->isVisible());
    // No question was needed: the remembered account is one of the two.
    for (Prompt::Shown const &shown : script.shown())
        QVERIFY2(shown.title != QLatin1String("Select account"), qPrintable(shown.title));
    QVERIFY(m_service.requestsTo(QStringLiteral("LogIn")).size() == 1);
    QVERIFY(m_service.requestsTo(QStringLiteral("Versions")).size() == 1);
    QTest::qWait(200);
    window.resize(1200, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The pointer over a menu entry shows its status tip and, leaving it, an
    // empty one; the log-in state stays in the bar all along.
    QMenu *file = access.ui().m_fileMenu;
    // popup() returns at once, where exec() would block the test until the menu closed.
    file->popup(window.mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    QAction *exit = access.ui().m_actionExit;
    file->setActiveAction(exit);
    QTRY_COMPARE(window.statusBar()->currentMessage(), QStringLiteral("Exit the application"));
    QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
    // Braces, because with round brackets this line would declare a function.
    QStatusTipEvent left{QString()};
    QCoreApplication::sendEvent(file, &left);
    file->close();
    QTest::qWait(50);
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Growers (demo)"));
    renderToFile(&window, QStringLiteral("mainwindow_demo.png"));
    window.close();
}

void TestMainWindowDemo::typedLogInAsksForAccount()
{
    Prompt::Script script;
    // Queued before the window exists, so it is ready whenever the question comes. The handler
    // checks both accounts on offer, then picks the second.
    script.answer(QDialog::Accepted, [](QDialog *dialog) {
        auto *question = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(question);
        QCOMPARE(question->comboBoxItems(),
                 (QStringList{QStringLiteral("Demo Growers (demo)"), QStringLiteral("Demo Research Station (demo)")}));
        question->setTextValue(QStringLiteral("Demo Research Station (demo)"));
    });
    MainWindow window(m_config);
    MainWindowTestAccess access(window);
    QVERIFY(access.logInDialog()->isVisible());
    // Gives a request sent too early time to arrive; without the pause the count of 0 would prove
    // little.
    QTest::qWait(100);
    QCOMPARE(m_service.requestsTo(QStringLiteral("LogIn")).size(), 0);
    access.logInDialog()->m_emailLineEdit->setText(DemoOrganisation::defaultLogIn().email);
    access.logInDialog()->m_passwordLineEdit->setText(DemoOrganisation::defaultLogIn().password);
    QTest::mouseClick(access.logInDialog()->findChild<QPushButton *>(QStringLiteral("m_logInPushButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(access.store() != nullptr, 10000);
    QCOMPARE(access.authentication().organisationFullName, QStringLiteral("Demo Research Station"));
    // Both labels end in (demo), so only the short name tells the accounts apart: demo-research
    // here, demo for the growers.
    QCOMPARE(access.authentication().organisationShortName, QStringLiteral("demo-research"));
    QCOMPARE(access.logInState(), QStringLiteral("Logged in as Demo Research Station (demo)"));
    QCOMPARE(access.ui().m_authenticationAccountComboBox->currentText(), QStringLiteral("Demo Research Station (demo)"));
    // The station has a support address of its own, and only its own setup.
    QVERIFY(!access.ui().m_supportToolButton->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(access.currentSetupId() != -1, 20000);
    QCOMPARE(setupNames(access), QStringList{QStringLiteral("Research plots")});
    QString user;
    QString password;
    QVERIFY(m_service.requestsTo(QStringLiteral("LogIn")).first().basicCredentials(&user, &password));
    QCOMPARE(user, DemoOrganisation::defaultLogIn().email);
    QCOMPARE(password, DemoOrganisation::defaultLogIn().password);
    // Nothing left over means that the account question really was asked.
    QCOMPARE(script.pending(), 0);
}

// From the growers to the research station: the setups, the devices and the
// Support button are the station's, and its load finds every list.
void TestMainWindowDemo::switchedAccountShowsItsOwnSetups()
{
    remember(QStringLiteral("Demo Growers"), QStringLiteral("demo"));
    Prompt::Script script;
    MainWindow window(m_config);
    MainWindowTestAccess access(window);
    QTRY_VERIFY_WITH_TIMEOUT(access.currentSetupId() != -1, 20000);
    QCOMPARE(setupNames(access), (QStringList{QStringLiteral("Greenhouse North"), QStringLiteral("Orchard")}));

    access.ui().m_authenticationAccountComboBox->setCurrentText(QStringLiteral("Demo Research Station (demo)"));
    // Setting the text from code does not emit the combo box's activated signal, so the switch is
    // called directly.
    access.switchAccount();
    QCOMPARE(access.authentication().organisationShortName, QStringLiteral("demo-research"));
    // The list is awaited before the id, since an id other than -1 does not tell whose setup it
    // is.
    QTRY_VERIFY_WITH_TIMEOUT(setupNames(access) == QStringList{QStringLiteral("Research plots")}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(access.currentSetupId() != -1, 20000);
    QCOMPARE(access.ui().m_setupsComboBox->currentText(), QStringLiteral("Research plots"));
    QVERIFY(!access.ui().m_supportToolButton->isHidden());
    QStringList devices;
    for (int i = 0; i < access.store()->devices.size(); ++i)
        devices << access.store()->devices.device(i)->Description;
    // Sorted so that the check does not depend on the store's order.
    devices.sort();
    QCOMPARE(devices, (QStringList{QStringLiteral("Dendrometer vine A"), QStringLiteral("Dendrometer vine B"),
                                   QStringLiteral("Plot weather station")}));
    QStringList unanswered;
    for (FakeRequest const &r : m_service.unanswered())
        unanswered << r.path;
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QLatin1Char(' '))));
    window.close();
}

// The executable itself, started offscreen with a remembered log-in: it logs
// in and loads a setup's collections from the service.
void TestMainWindowDemo::programStartsAgainstDemoService()
{
    remember(QStringLiteral("Demo Growers"), QStringLiteral("demo"));
    QTemporaryDir runDir;
    QVERIFY(runDir.isValid());
    QString const program = runDir.filePath(QStringLiteral("quorvane"));
    // The copy keeps the file's permissions, so it can be executed, and the configuration goes
    // into the same folder.
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_PROGRAM), program));
    QVERIFY(QFile::copy(m_configFile, runDir.filePath(QStringLiteral("quorvane.conf"))));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The same folder main() chose, so the child finds the log-in written by remember().
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, QStringList());
    QVERIFY(process.waitForStarted());
    // A setup's collections are asked for with its id once the catalogue is in.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service.requestsTo(QStringLiteral("Dashboards")).isEmpty(), 30000);
    QVERIFY(!m_service.requestsTo(QStringLiteral("LogIn")).isEmpty());
    // Having sent its requests is not enough: the program must not have crashed or quit since.
    QCOMPARE(process.state(), QProcess::Running);
    // A polite request to quit first; after five seconds without an exit the process is killed, so
    // none outlives the test.
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
}

int main(int argc, char *argv[])
{
    // The settings store lives in a folder of the test's own, set before Qt
    // first looks for it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    // Destruction runs in reverse: the test with its service goes first, then the application, and
    // the settings folder last.
    TestMainWindowDemo test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_mainwindow_demo.moc"
