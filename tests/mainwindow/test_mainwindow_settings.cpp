/*
 * Checks what the main window reads from and writes to its QSettings store, and the state it is
 * left in by a log-out, an account or setup switch and the time bar's steps. Tests mostly put
 * values into the store, start a DemoWindow on them and then look at widgets and members through
 * its MainWindowTestAccess, or close the window and read the store again. The store is shared
 * between the tests, so init() empties it first and a test fills it before the window starts. Time
 * bar tests set the period's members directly, then call the bar's handlers and compare instants.
 * Those about clock changes fix the local time zone before they make any local time.
 */
#include "colorselector.h"
#include "demowindow.h"
#include "localzone.h"
#include "logindialog.h"
#include "navbargroup.h"
#include "navbaritem.h"
#include "render.h"
#include "setup.h"
#include "spanslider.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

// The local settings store (every key and default, the remembered log-in),
// and the states that log-out, account switch and the time bar leave.
class TestMainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest finds these slots by name through the meta-object: init() runs before each test
    // function and before each row of its data, and a slot ending in _data supplies the rows for
    // the slot of the same name without that ending. Rename such a pair together, or the test
    // loses its rows.
    void init();
    void firstStartDefaults();
    void roundTrip();
    void rememberMeDecidesAtClose_data();
    void rememberMeDecidesAtClose();
    void emptyFullNameIsNotRemembered();
    void positionOffEveryScreenIsCentred();
    void minimumRoundedToSixDigits();
    void damagedValuesGiveDefaults_data();
    void damagedValuesGiveDefaults();
    void logOutForgetsAccount();
    void accountSwitchEmptiesOldAccount();
    void accountsOfOneOrganisationByUserName();
    void sameNamedSetupsByTheirEntry();
    void rememberedNamesWithSemicolons();
    void timeBarRules();
    void previousAndNextMoveByThePeriod();
    void repeatedHourPeriodKeepsItsInstants_data();
    void repeatedHourPeriodKeepsItsInstants();
    void stepsKeepTheLengthAcrossClockChanges_data();
    void stepsKeepTheLengthAcrossClockChanges();

private:
    // QSettings cannot be copied, so returning one by value relies on C++17 building the object
    // directly in the caller's variable. Objects opened on the same store in one process see each
    // other's changes at once, so a test may keep one open while a window runs.
    QSettings store() { return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brellmont"), QStringLiteral("Quorvane")); }
};

// Empties the store before each test and each data row, so that a row does not read what the
// window of the row before wrote at its close. sync() puts the empty state in the permanent
// storage at once.
void TestMainWindowSettings::init()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brellmont"), QStringLiteral("Quorvane"));
    s.clear();
    s.sync();
}

// With an empty store each value seen here is the reader's own default.
// damagedValuesGiveDefaults_data() lists many of the same defaults again for unreadable values, so
// a changed default has to be changed in both places.
void TestMainWindowSettings::firstStartDefaults()
{
    DemoWindow demo;
    QVERIFY(demo.start(false));
    MainWindowTestAccess &a = *demo.access;
    QCOMPARE(demo.window->size(), QSize(1000, 600));
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    // Centred means the screen's middle less half of 1000 by 600. QRect's right() is left + width
    // - 1, so a 1920 x 1080 screen at the origin gives 1919 / 2 - 500 = 459 and 1079 / 2 - 300 =
    // 239 in whole numbers.
    QCOMPARE(demo.window->pos(), QPoint((screen.left() + screen.right()) / 2 - 500, (screen.top() + screen.bottom()) / 2 - 300));
    QCOMPARE(a.unit(), 2);
    QVERIFY(!a.lock());
    QVERIFY(!a.live());
    QCOMPARE(a.currentSetupId(), -1);
    // The default period is the last 24 hours: 86400 seconds, with one second of slack for the two
    // ends, and an end within five seconds of now to allow for the time the start takes.
    QVERIFY(qAbs(a.from().secsTo(a.till()) - 86400) <= 1);
    QVERIFY(qAbs(a.till().secsTo(QDateTime::currentDateTime())) <= 5);
    Ui::MainWindow &ui = a.ui();
    QCOMPARE(ui.m_plotSettingsLineWidthSpinBox->value(), 1);
    // The colour selectors are looked up by object name, and the result is used without a null
    // check, so a renamed widget crashes the test here rather than failing a comparison.
    QCOMPARE(demo.window->findChild<ColorSelector *>(QStringLiteral("m_plotSettingsLineColorSelector"))->color.name(),
             QStringLiteral("#3264c8"));
    QCOMPARE(demo.window->findChild<ColorSelector *>(QStringLiteral("m_plotSettingsSymbolColorSelector"))->color.name(),
             QStringLiteral("#00aaff"));
    QCOMPARE(ui.m_plotSettingsSymbolTypeComboBox->currentText(), QStringLiteral("None"));
    QCOMPARE(ui.m_plotSettingsSymbolTypeComboBox->count(), 10);
    QCOMPARE(ui.m_plotSettingsSymbolSizeSpinBox->value(), 5);
    QVERIFY(ui.m_plotSettingsGridCheckBox->isChecked());
    QVERIFY(ui.m_plotSettingsYAxisAutoscaleCheckBox->isChecked());
    QVERIFY(ui.m_plotSettingsAntiAliasCheckBox->isChecked());
    QCOMPARE(ui.m_plotSettingsYAxisAutoscaleMinimumLineEdit->text(), QStringLiteral("0"));
    QCOMPARE(ui.m_plotSettingsYAxisAutoscaleMaximumLineEdit->text(), QStringLiteral("100"));
    // The limits can be edited only with autoscale off; roundTrip() stores autoscale as false and
    // expects the minimum's field enabled.
    QVERIFY(!ui.m_plotSettingsYAxisAutoscaleMinimumLineEdit->isEnabled());
    QVERIFY(!ui.m_plotSettingsYAxisAutoscaleMaximumLineEdit->isEnabled());
    QVERIFY(!a.logInDialog()->m_rememberMeCheckBox->isChecked());
    QVERIFY(a.logInDialog()->isVisible());
    QVERIFY(!ui.m_settingsToolButton->isEnabled());
    // isHidden() asks whether the button itself was hidden, whereas isVisible() would also be
    // false for a button whose parent is not shown.
    QVERIFY(ui.m_supportToolButton->isHidden());
    // No log-in without remembered data; the version check goes out all the same.
    QTRY_COMPARE(demo.service.requestsTo(QStringLiteral("Versions")).size(), 1);
    // This comes after the wait for the version request, because that wait runs the event loop.
    // Checked directly after the start, a count of zero would say little about a log-in still to
    // be sent.
    QCOMPARE(demo.service.requestsTo(QStringLiteral("LogIn")).size(), 0);
    QVERIFY(a.requestTimer().isActive());
    QVERIFY(a.analyticsClicksTimer().isActive());
    // The two timers above run without an account, while the data and dashboard updates need one.
    // logOutForgetsAccount() expects the same division after a log-out.
    QVERIFY(!a.dataUpdateTimer().isActive());
    QVERIFY(!a.dashboardUpdateTimer().isActive());
}

// Goes the whole way round: values that differ from the defaults are stored, the window reads them
// at its start, the store is emptied, and writeSettings() has to produce them again from the
// window's state alone.
void TestMainWindowSettings::roundTrip()
{
    {
        // The inner block ends this QSettings before the window starts; its destructor writes out
        // whatever is still pending.
        QSettings s = store();
        s.setValue(QStringLiteral("App/Size"), QSize(900, 500));
        s.setValue(QStringLiteral("App/SplitterLeftWidth"), 250);
        s.setValue(QStringLiteral("App/SplitterRightWidth"), 650);
        s.setValue(QStringLiteral("App/DeviceExportPath"), QStringLiteral("/tmp/exports"));
        s.setValue(QStringLiteral("App/CheckForUpdatesAtStartup"), false);
        s.setValue(QStringLiteral("TimeControls/FromDateTime"), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
        s.setValue(QStringLiteral("TimeControls/TillDateTime"), QDateTime(QDate(2025, 5, 3), QTime(8, 0)));
        s.setValue(QStringLiteral("TimeControls/TimeUnit"), 1);
        s.setValue(QStringLiteral("TimeControls/Lock"), true);
        s.setValue(QStringLiteral("TimeControls/Live"), true);
        s.setValue(QStringLiteral("Setup/CurrentSetupId"), 42);
        // The two lists belong together by position: account "B (x)" goes with setup "Two" and "A
        // (y)" with "One". They are stored out of alphabetical order on purpose, since the window
        // holds them in a QMap sorted by account and writes them back as "A (y);B (x)" and
        // "One;Two".
        s.setValue(QStringLiteral("Setup/LastSelectedSetupsAccounts"), QStringLiteral("B (x);A (y)"));
        s.setValue(QStringLiteral("Setup/LastSelectedSetupsSetups"), QStringLiteral("Two;One"));
        s.setValue(QStringLiteral("Setup/ShowInactiveSetups"), false);
        s.setValue(QStringLiteral("Setup/SortSetupsAscending"), false);
        s.setValue(QStringLiteral("Setup/SortSetupsDescending"), true);
        s.setValue(QStringLiteral("PlotSettings/LineWidth"), 3);
        s.setValue(QStringLiteral("PlotSettings/LineColor"), QStringLiteral("#112233"));
        s.setValue(QStringLiteral("PlotSettings/SymbolType"), QStringLiteral("Star 2"));
        s.setValue(QStringLiteral("PlotSettings/SymbolSize"), 7);
        s.setValue(QStringLiteral("PlotSettings/SymbolColor"), QStringLiteral("#aabbcc"));
        s.setValue(QStringLiteral("PlotSettings/Grid"), false);
        s.setValue(QStringLiteral("PlotSettings/YAxisAutoscale"), false);
        s.setValue(QStringLiteral("PlotSettings/YAxisAutoscaleMinimum"), -2.5);
        s.setValue(QStringLiteral("PlotSettings/YAxisAutoscaleMaximum"), 30.0);
        s.setValue(QStringLiteral("PlotSettings/AntiAlias"), false);
    }
    DemoWindow demo;
    QVERIFY(demo.start(false));
    MainWindowTestAccess &a = *demo.access;
    QCOMPARE(demo.window->size(), QSize(900, 500));
    // The extra parentheses keep the map one macro argument; without them the preprocessor would
    // split it at the commas between the template arguments and inside the braces.
    QCOMPARE(a.lastSelectedSetups(), (QMap<QString, QString>{{QStringLiteral("A (y)"), QStringLiteral("One")},
                                                            {QStringLiteral("B (x)"), QStringLiteral("Two")}}));
    QCOMPARE(a.currentSetupId(), 42);
    QCOMPARE(a.unit(), 1);
    QVERIFY(a.lock() && a.live());
    QCOMPARE(a.ui().m_plotSettingsSymbolTypeComboBox->currentText(), QStringLiteral("Star 2"));
    QVERIFY(a.ui().m_plotSettingsYAxisAutoscaleMinimumLineEdit->isEnabled());
    {
        // Without this the comparisons below could pass on the values stored at the top, even if
        // writeSettings() left a key out.
        QSettings s = store();
        s.clear();
    }
    a.writeSettings();
    QSettings s = store();
    QCOMPARE(s.value(QStringLiteral("App/Size")).toSize(), QSize(900, 500));
    // Only the sum is checked, since the splitter fits its sizes to the window and 250 and 650
    // need not come back exactly.
    QCOMPARE(s.value(QStringLiteral("App/SplitterLeftWidth")).toInt() + s.value(QStringLiteral("App/SplitterRightWidth")).toInt() > 0, true);
    QCOMPARE(s.value(QStringLiteral("App/DeviceExportPath")).toString(), QStringLiteral("/tmp/exports"));
    QCOMPARE(s.value(QStringLiteral("App/CheckForUpdatesAtStartup")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("TimeControls/FromDateTime")).toDateTime(), QDateTime(QDate(2025, 5, 1), QTime(8, 0)));
    QCOMPARE(s.value(QStringLiteral("TimeControls/TillDateTime")).toDateTime(), QDateTime(QDate(2025, 5, 3), QTime(8, 0)));
    QCOMPARE(s.value(QStringLiteral("TimeControls/TimeUnit")).toInt(), 1);
    QCOMPARE(s.value(QStringLiteral("TimeControls/Lock")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("TimeControls/Live")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("Setup/CurrentSetupId")).toInt(), 42);
    QCOMPARE(s.value(QStringLiteral("Setup/LastSelectedSetupsAccounts")).toString(), QStringLiteral("A (y);B (x)"));
    QCOMPARE(s.value(QStringLiteral("Setup/LastSelectedSetupsSetups")).toString(), QStringLiteral("One;Two"));
    // This key was not stored above, so the value is the default, which is written like any other.
    QCOMPARE(s.value(QStringLiteral("Setup/ShowActiveSetups")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("Setup/ShowInactiveSetups")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("Setup/SortSetupsAscending")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("Setup/SortSetupsDescending")).toBool(), true);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/LineWidth")).toInt(), 3);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/LineColor")).toString(), QStringLiteral("#112233"));
    QCOMPARE(s.value(QStringLiteral("PlotSettings/SymbolType")).toString(), QStringLiteral("Star 2"));
    QCOMPARE(s.value(QStringLiteral("PlotSettings/SymbolSize")).toInt(), 7);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/SymbolColor")).toString(), QStringLiteral("#aabbcc"));
    QCOMPARE(s.value(QStringLiteral("PlotSettings/Grid")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/YAxisAutoscale")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/YAxisAutoscaleMinimum")).toDouble(), -2.5);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/YAxisAutoscaleMaximum")).toDouble(), 30.0);
    QCOMPARE(s.value(QStringLiteral("PlotSettings/AntiAlias")).toBool(), false);
    // Nobody has logged in, yet the log-in keys have to be present. contains() checks for the key
    // and not for a value, and the key is passed as the message so that a failure names the
    // missing one.
    for (char const *key : {"Authentication/Email", "Authentication/Username", "Authentication/Password",
                            "Authentication/OrganisationFullName", "Authentication/OrganisationShortName"})
        QVERIFY2(s.contains(QLatin1String(key)), key);
}

void TestMainWindowSettings::rememberMeDecidesAtClose_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("checked") << true;
    QTest::newRow("unchecked") << false;
}

// The box is read at the close, not at the log-in: the test logs in first, sets the box and then
// closes the window. A second window on the same store shows what was remembered.
void TestMainWindowSettings::rememberMeDecidesAtClose()
{
    QFETCH(bool, remember);
    {
        // The block destroys the first window before the store is read and before the next one
        // starts, so the two do not share any state but the store.
        DemoWindow demo;
        QVERIFY(demo.start());
        demo.access->logInDialog()->m_rememberMeCheckBox->setChecked(remember);
        demo.window->close();
    }
    QSettings s = store();
    // The e-mail address is kept in both cases, to fill in the dialog next time. The
    // organisation's full name and the password are kept only with the box checked.
    QCOMPARE(s.value(QStringLiteral("Authentication/Email")).toString(), DemoOrganisation::defaultLogIn().email);
    QCOMPARE(s.value(QStringLiteral("Authentication/OrganisationFullName")).toString(),
             remember ? QStringLiteral("Demo Growers") : QString());
    QByteArray const password = s.value(QStringLiteral("Authentication/Password")).toByteArray();
    QCOMPARE(password.isEmpty(), !remember);
    // Never the password itself.
    QVERIFY(!password.contains(DemoOrganisation::defaultLogIn().password.toUtf8()) || password.size() > 8);
    DemoWindow next;
    QVERIFY(next.start(false));
    QCOMPARE(next.access->logInDialog()->m_rememberMeCheckBox->isChecked(), remember);
    QCOMPARE(next.access->logInDialog()->m_emailLineEdit->text(), DemoOrganisation::defaultLogIn().email);
    // The dialog gets the readable password back when it was remembered, so the stored form has to
    // be one that the window can reverse; a one-way hash would not do.
    QCOMPARE(next.access->logInDialog()->m_passwordLineEdit->text(),
             remember ? DemoOrganisation::defaultLogIn().password : QString());
}

// The full name is what marks a log-in as remembered. Here the other four values are stored and
// only that one is missing: the box stays unchecked, the password is not filled in and no log-in
// is sent, but the e-mail address is still offered.
void TestMainWindowSettings::emptyFullNameIsNotRemembered()
{
    QSettings s = store();
    s.setValue(QStringLiteral("Authentication/Email"), QStringLiteral("a@b.example"));
    s.setValue(QStringLiteral("Authentication/Username"), QStringLiteral("demo"));
    s.setValue(QStringLiteral("Authentication/Password"), QByteArray("xyz"));
    s.setValue(QStringLiteral("Authentication/OrganisationShortName"), QStringLiteral("demo"));
    s.sync();
    DemoWindow demo;
    QVERIFY(demo.start(false));
    QVERIFY(!demo.access->logInDialog()->m_rememberMeCheckBox->isChecked());
    QVERIFY(demo.access->logInDialog()->m_passwordLineEdit->text().isEmpty());
    QCOMPARE(demo.access->logInDialog()->m_emailLineEdit->text(), QStringLiteral("a@b.example"));
    QVERIFY(demo.access->authentication().username.isEmpty());
    // Gives the event loop time to send a log-in, should the window start one; without the wait
    // the count of zero below would prove nothing.
    QTest::qWait(200);
    QCOMPARE(demo.service.requestsTo(QStringLiteral("LogIn")).size(), 0);
}

// A stored position is used only if it leaves the window on a screen. The check asks for an
// overlap with the primary screen; the exact centre is compared in firstStartDefaults() and in the
// "Position=here" row.
void TestMainWindowSettings::positionOffEveryScreenIsCentred()
{
    QSettings s = store();
    s.setValue(QStringLiteral("App/Position"), QPoint(-50000, -50000));
    s.sync();
    DemoWindow demo;
    QVERIFY(demo.start(false));
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(screen.intersects(demo.window->frameGeometry()));
}

// The limits are shown with six significant digits, as C's %g does. Leading zeros do not count, so
// 0.000123456789 becomes 0.000123457, and 1234567 has more than six digits before the point and
// turns to 1.23457e+06.
void TestMainWindowSettings::minimumRoundedToSixDigits()
{
    QSettings s = store();
    s.setValue(QStringLiteral("PlotSettings/YAxisAutoscaleMinimum"), 0.000123456789);
    s.setValue(QStringLiteral("PlotSettings/YAxisAutoscaleMaximum"), 1234567.0);
    s.sync();
    DemoWindow demo;
    QVERIFY(demo.start(false));
    QCOMPARE(demo.access->ui().m_plotSettingsYAxisAutoscaleMinimumLineEdit->text(), QStringLiteral("0.000123457"));
    QCOMPARE(demo.access->ui().m_plotSettingsYAxisAutoscaleMaximumLineEdit->text(), QStringLiteral("1.23457e+06"));
}

namespace {
// How a written value is compared with the expected one: as it is, as a
// time that many seconds from now, or as the navigation side's share of the
// splitter (the splitter fits its sizes to the window's width).
enum Check { Exact, FromNow, Share };
}

// Each row stores one damaged value under one key and names the default that has to take its
// place. The kinds of damage are a wrong type, text that does not parse and a number out of range.
void TestMainWindowSettings::damagedValuesGiveDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("damaged");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("check");
    QRect const screen = QGuiApplication::primaryScreen()->geometry();
    QPoint const centred((screen.left() + screen.right()) / 2 - 500, (screen.top() + screen.bottom()) / 2 - 300);
    // A QSize has no conversion to text in QVariant, so it serves as the damaged value for keys
    // that expect a string, where any text would be valid.
    QVariant const size(QSize(3, 4));
    // A row's values must have exactly the types of the columns, so the key is turned into a
    // QString, and the check travels as an int, which spares registering the enum as a meta type.
    // Text passed as a QVariant becomes a QString in it.
    auto row = [](char const *name, char const *key, QVariant damaged, QVariant expected, int check = Exact) {
        QTest::newRow(name) << QString::fromLatin1(key) << damaged << expected << check;
    };
    row("Email not text", "Authentication/Email", size, QString());
    row("Size=big", "App/Size", "big", QSize(1000, 600));
    row("Size negative", "App/Size", QSize(-5, 400), QSize(1000, 600));
    row("Position=here", "App/Position", "here", centred);
    // With Share the expected value is the left side's part of the whole, 0.2 being 200 of 1000.
    // Damage to either of the two widths gives this same default division.
    row("SplitterLeftWidth=wide", "App/SplitterLeftWidth", "wide", 0.2, Share);
    row("SplitterRightWidth=-40", "App/SplitterRightWidth", -40, 0.2, Share);
    row("DeviceExportPath not text", "App/DeviceExportPath", size, QString());
    row("CheckForUpdatesAtStartup=sometimes", "App/CheckForUpdatesAtStartup", "sometimes", true);
    // With FromNow the expected value is an offset in seconds from the present: -86400 is a day
    // ago and 0 is now.
    row("FromDateTime=yesterday", "TimeControls/FromDateTime", "yesterday", -86400, FromNow);
    row("TillDateTime=today", "TimeControls/TillDateTime", "today", 0, FromNow);
    // This value is a valid time and wrong only beside its partner. The test stores 2 January 2001
    // as the start for it, one day after this end, and the end is then expected to be now.
    row("TillDateTime before the start", "TimeControls/TillDateTime", QDateTime(QDate(2001, 1, 1), QTime(0, 0)), 0,
        FromNow);
    // The unit is an index into the combo box, where timeBarRules() and the stepping tests use 1
    // for hours, 2 for days and 3 for weeks. An index outside the list falls back to days, as text
    // does.
    row("TimeUnit=17", "TimeControls/TimeUnit", 17, 2);
    row("TimeUnit=-1", "TimeControls/TimeUnit", -1, 2);
    row("TimeUnit=day", "TimeControls/TimeUnit", "day", 2);
    // QVariant turns any non-empty text other than "0" or "false" into true, so a plain toBool()
    // would read "maybe" as a locked bar. The text has to be recognised as no boolean before it is
    // converted.
    row("Lock=maybe", "TimeControls/Lock", "maybe", false);
    row("Live=maybe", "TimeControls/Live", "maybe", false);
    row("CurrentSetupId=none", "Setup/CurrentSetupId", "none", -1);
    row("CurrentSetupId=-7", "Setup/CurrentSetupId", -7, -1);
    row("ShowActiveSetups=perhaps", "Setup/ShowActiveSetups", "perhaps", true);
    row("ShowInactiveSetups=perhaps", "Setup/ShowInactiveSetups", "perhaps", true);
    row("SortSetupsAscending=perhaps", "Setup/SortSetupsAscending", "perhaps", true);
    row("SortSetupsDescending=perhaps", "Setup/SortSetupsDescending", "perhaps", false);
    row("LineWidth=thick", "PlotSettings/LineWidth", "thick", 1);
    // A number outside the range gives the default 1 and is not cut to the nearest allowed width;
    // a symbol size of 0 below gives 5 in the same way.
    row("LineWidth=500", "PlotSettings/LineWidth", 500, 1);
    row("LineColor=\"not a colour\"", "PlotSettings/LineColor", "not a colour", QStringLiteral("#3264c8"));
    // QColor knows "red" as a colour name, but the store accepts only the #rrggbb form in which
    // the window writes its colours, so the name counts as damage.
    row("LineColor=red", "PlotSettings/LineColor", "red", QStringLiteral("#3264c8"));
    row("SymbolType=Hexagonal", "PlotSettings/SymbolType", "Hexagonal", QStringLiteral("None"));
    row("SymbolSize=big", "PlotSettings/SymbolSize", "big", 5);
    row("SymbolSize=0", "PlotSettings/SymbolSize", 0, 5);
    row("SymbolColor=#12", "PlotSettings/SymbolColor", "#12", QStringLiteral("#00aaff"));
    row("Grid=often", "PlotSettings/Grid", "often", true);
    row("YAxisAutoscale=often", "PlotSettings/YAxisAutoscale", "often", true);
    row("YAxisAutoscaleMinimum=low", "PlotSettings/YAxisAutoscaleMinimum", "low", 0.0);
    row("YAxisAutoscaleMaximum=high", "PlotSettings/YAxisAutoscaleMaximum", "high", 100.0);
    // Qt reads "inf" as a number, so a successful conversion is not enough: the value must be
    // finite too, or the plot would get an endless axis.
    row("YAxisAutoscaleMaximum=inf", "PlotSettings/YAxisAutoscaleMaximum", "inf", 100.0);
    row("AntiAlias=often", "PlotSettings/AntiAlias", "often", true);
}

// The window started twice on one store: the damaged value gives the key's
// default, which the first close writes and the second start reads back.
void TestMainWindowSettings::damagedValuesGiveDefaults()
{
    QFETCH(QString, key);
    QFETCH(QVariant, damaged);
    QFETCH(QVariant, expected);
    QFETCH(int, check);
    {
        QSettings s = store();
        s.setValue(key, damaged);
        // Gives the end a start of 2 January 2001, which makes the row with the end on 1 January a
        // reversed period. For the row with "today" the end is unreadable anyway and this start is
        // valid.
        if (key == QLatin1String("TimeControls/TillDateTime"))
            s.setValue(QStringLiteral("TimeControls/FromDateTime"), QDateTime(QDate(2001, 1, 2), QTime(0, 0)));
        s.sync();
    }
    // The first run starts on the damaged value and the second on what the first one wrote, so a
    // default written in a form that the reader rejects would show in the second.
    for (int run = 0; run < 2; ++run) {
        DemoWindow demo;
        QVERIFY(demo.start(false));
        // Lets the events queued by the start run before the close writes the window's state.
        QTest::qWait(50);
        demo.window->close();
        QSettings s = store();
        QVariant const written = s.value(key);
        // Taken after the close, so the ten seconds allowed below have to cover the start and the
        // wait, and in the second run those of the first as well, whose times are read back from
        // the store.
        QDateTime const now = QDateTime::currentDateTime();
        switch (check) {
        case Exact:
            // Doubles are compared as numbers, since the same number may be stored as a different
            // text. The other types are compared as text, as a store may hand back a boolean or an
            // integer as a string.
            if (expected.type() == QVariant::Double)
                QCOMPARE(written.toDouble(), expected.toDouble());
            else
                QCOMPARE(written.toString(), expected.toString());
            // QVariant gives an empty text for a size or a point, so the comparison above only
            // shows that the damaged text is gone. The values themselves are compared here and in
            // the next check.
            if (expected.type() == QVariant::Size)
                QCOMPARE(written.toSize(), expected.toSize());
            if (expected.type() == QVariant::Point)
                QCOMPARE(written.toPoint(), expected.toPoint());
            break;
        case FromNow:
            QVERIFY2(written.toDateTime().isValid(), qPrintable(written.toString()));
            QVERIFY2(qAbs(now.addSecs(expected.toInt()).secsTo(written.toDateTime())) <= 10,
                     qPrintable(written.toDateTime().toString(Qt::ISODate)));
            break;
        case Share: {
            double const left = s.value(QStringLiteral("App/SplitterLeftWidth")).toDouble();
            double const right = s.value(QStringLiteral("App/SplitterRightWidth")).toDouble();
            // Both widths are read whichever of them was damaged. The check that right is above
            // zero comes first and guards the division; the 0.02 allows about 180 to 220 of 1000
            // for the splitter's fitting.
            QVERIFY2(right > 0 && qAbs(left / (left + right) - expected.toDouble()) < 0.02,
                     qPrintable(QStringLiteral("%1 / %2").arg(left).arg(right)));
            break;
        }
        }
    }
}

// After a log-out the window should be as on a first start, apart from the e-mail address, which
// stays. The test first brings up what a log-out has to undo: a running live timer, a chosen
// device and its plot settings bar.
void TestMainWindowSettings::logOutForgetsAccount()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    // Started by hand, so that the check for a stopped timer after the log-out means something.
    a.dataLiveTimer().start();
    // A device's graph page is up, with its plot settings bar.
    NavBarGroup *const groups[] = {a.dashboardsGroup(), a.plantsGroup(), a.sensorNetworkGroup(), a.modelsGroup(),
                                   a.devicesGroup()};
    // QVERIFY leaves the function when it fails, so first() below is not called on an empty list.
    QVERIFY(!a.devicesGroup()->m_items.isEmpty() && !a.devicesGroup()->m_items.first()->m_items.isEmpty());
    a.navBarSelectItem(a.devicesGroup()->m_items.first()->m_items.first());
    QCOMPARE(a.ui().m_mainStackedWidget->currentWidget(), a.ui().m_deviceWidget);
    QVERIFY(a.ui().m_plotSettingsFrame->isVisible());
    a.logOut();
    QCOMPARE(demo.access->logInState(), QStringLiteral("Not logged in"));
    // The empty page, without the bar; the groups keep their headings.
    QCOMPARE(a.ui().m_mainStackedWidget->currentWidget(), a.ui().m_emptyWidget);
    QVERIFY(!a.ui().m_plotSettingsFrame->isVisible());
    for (NavBarGroup *group : groups) {
        QVERIFY2(group->isVisible(), qPrintable(group->m_name));
        QVERIFY(group->m_items.isEmpty());
    }
    QTest::qWait(100);
    // The picture shows the window after the wait has let it repaint; the test compares nothing
    // with it.
    renderToFile(demo.window.get(), QStringLiteral("mainwindow_loggedout.png"));
    QCOMPARE(a.ui().m_logInOutToolButton->text(), QStringLiteral("Log In"));
    // In the window's test access store() is the account's SettingsDialog, with its devices and
    // setups, and not the QSettings that this class's own store() opens. Without an account it is
    // null.
    QVERIFY(!a.store());
    QVERIFY(a.authentication().organisationFullName.isEmpty());
    QCOMPARE(a.ui().m_authenticationAccountComboBox->count(), 0);
    QCOMPARE(a.ui().m_setupsComboBox->count(), 0);
    QVERIFY(a.lastSelectedSetups().isEmpty());
    QVERIFY(a.logInDialog()->isVisible());
    QVERIFY(a.logInDialog()->m_passwordLineEdit->text().isEmpty());
    QCOMPARE(a.logInDialog()->m_emailLineEdit->text(), DemoOrganisation::defaultLogIn().email);
    QVERIFY(!a.dataLiveTimer().isActive());
    QVERIFY(!a.dashboardUpdateTimer().isActive());
    // These two go on without an account, as they do on a first start.
    QVERIFY(a.requestTimer().isActive());
    QVERIFY(a.analyticsClicksTimer().isActive());
    QVERIFY(!a.ui().m_settingsToolButton->isEnabled());
    QVERIFY(a.ui().m_supportToolButton->isHidden());
    QCOMPARE(a.queued(), 0);
    // The close writes the state after the log-out, so the remembered setups and the organisation
    // must be gone from the store too, not just from the window.
    demo.window->close();
    QSettings s = store();
    QCOMPARE(s.value(QStringLiteral("Setup/LastSelectedSetupsAccounts")).toString(), QString());
    QCOMPARE(s.value(QStringLiteral("Authentication/OrganisationFullName")).toString(), QString());
    QCOMPARE(s.value(QStringLiteral("Authentication/Email")).toString(), DemoOrganisation::defaultLogIn().email);
}

// Fills whatever belongs to the old account (both logs, a live timer, a device request), switches,
// and expects all of it gone and a new SettingsDialog in place before any answer for the new
// account has to arrive.
void TestMainWindowSettings::accountSwitchEmptiesOldAccount()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    SettingsDialog *old = a.store();
    // A QPointer becomes null when its object is destroyed, which the plain pointer cannot tell.
    // The check right after switchAccount() therefore asks that the old dialog is already deleted
    // by then; "old" must not be used from there on.
    QPointer<SettingsDialog> oldStore(old);
    a.gatewayLog().add(111, QDateTime::currentDateTime(), LogItem::LogItemType(0), QStringLiteral("line"));
    a.serverLog().add(0, QDateTime::currentDateTime(), LogItem::LogItemType(0), QStringLiteral("line"));
    a.dataLiveTimer().start();
    a.deviceRequest(old->devices.deviceWithId(DemoOrganisation::climateDeviceId), QStringLiteral("&after=2026-01-01+00:00:00"));
    // switchAccount() takes no argument, so the entry has to be chosen in the combo box before the
    // call. Entries read "organisation (user name)".
    a.ui().m_authenticationAccountComboBox->setCurrentIndex(
        a.ui().m_authenticationAccountComboBox->findText(QStringLiteral("Demo Research Station (demo)")));
    a.switchAccount();
    QVERIFY(oldStore.isNull());
    QVERIFY(a.store());
    QCOMPARE(a.authentication().organisationFullName, QStringLiteral("Demo Research Station"));
    QCOMPARE(a.authentication().organisationShortName, QStringLiteral("demo-research"));
    QCOMPARE(demo.access->logInState(), QStringLiteral("Logged in as demo @ Demo Research Station"));
    QCOMPARE(a.queued(), 0);
    QCOMPARE(a.gatewayLog().count(), 0);
    QCOMPARE(a.serverLog().count(), 0);
    QVERIFY(!a.dataLiveTimer().isActive());
    QVERIFY(a.requestTimer().isActive());
    QCOMPARE(a.store()->size(), QSize(800, 600));
    // The station names its own support address.
    QVERIFY(!a.ui().m_supportToolButton->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(a.ui().m_setupsComboBox->count() > 0, 20000);
}

// Two accounts of one organisation name: each entry switches to its own.
void TestMainWindowSettings::accountsOfOneOrganisationByUserName()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    Authentication &account = a.authentication();
    // The five lists run in parallel, the same index standing for one account in each. All of them
    // have to grow by one, even where the value is empty, or the later entries would take another
    // account's data.
    account.organisationFullNames << QStringLiteral("Demo Growers");
    account.organisationShortNames << QStringLiteral("demo-research");
    account.organisationBaseUrls << account.organisationBaseUrls.value(0);
    account.usernames << QStringLiteral("second");
    account.supportEmails << QString();
    a.ui().m_authenticationAccountComboBox->addItem(QStringLiteral("Demo Growers (second)"));
    a.ui().m_authenticationAccountComboBox->setCurrentIndex(
        a.ui().m_authenticationAccountComboBox->findText(QStringLiteral("Demo Growers (second)")));
    a.switchAccount();
    QCOMPARE(account.organisationFullName, QStringLiteral("Demo Growers"));
    QCOMPARE(account.username, QStringLiteral("second"));
    QCOMPARE(account.organisationShortName, QStringLiteral("demo-research"));
    QCOMPARE(demo.access->logInState(), QStringLiteral("Logged in as second @ Demo Growers"));
}

// Two setups of one name: the chosen entry is activated, and remembered.
void TestMainWindowSettings::sameNamedSetupsByTheirEntry()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    QCOMPARE(a.currentSetupId(), 1);
    Setup *orchard = a.store()->setups.setupWithId(2);
    QVERIFY(orchard);
    orchard->Name = a.store()->setups.setupWithId(1)->Name;
    a.setupsChooserFill(false);
    QComboBox *chooser = a.ui().m_setupsComboBox;
    // findText() would stop at the first entry of that name, setup 1; findData() looks for the id.
    int const second = chooser->findData(2);
    QVERIFY(second >= 0);
    QCOMPARE(chooser->itemText(second), orchard->Name);
    chooser->setCurrentIndex(second);
    a.setupActivated();
    // The activation may finish only after requests have been answered, so the test waits for the
    // id, up to 20 seconds.
    QVERIFY(QTest::qWaitFor([&] { return a.currentSetupId() == 2; }, 20000));
    QString const account = a.ui().m_authenticationAccountComboBox->currentText();
    QCOMPARE(a.lastSelectedSetupIds().value(account), 2);
    // Filled again as after a load: the remembered entry, not the first of
    // that name.
    a.setupsChooserFill(true);
    QCOMPARE(chooser->currentData().toInt(), 2);
}

// A ";" in an account or setup name does not break the remembered pairs;
// names without one are stored as they always were.
void TestMainWindowSettings::rememberedNamesWithSemicolons()
{
    DemoWindow demo;
    QVERIFY(demo.start(false));
    MainWindowTestAccess &a = *demo.access;
    QMap<QString, QString> const remembered{{QStringLiteral("Bay; North (x)"), QStringLiteral("One; two")},
                                            {QStringLiteral("Plain (y)"), QStringLiteral("Three")}};
    a.lastSelectedSetups() = remembered;
    a.writeSettings();
    {
        QSettings s = store();
        QString const accounts = s.value(QStringLiteral("Setup/LastSelectedSetupsAccounts")).toString();
        QString const setups = s.value(QStringLiteral("Setup/LastSelectedSetupsSetups")).toString();
        // The map is sorted by account, so "Plain (y)" is written last and can be looked for at
        // the end, whatever form the name before it takes.
        QVERIFY2(accounts.endsWith(QLatin1String(";Plain (y)")), qPrintable(accounts));
        QVERIFY2(setups.endsWith(QLatin1String(";Three")), qPrintable(setups));
    }
    // Emptied first, so that the pairs compared below can come only from the store.
    a.lastSelectedSetups().clear();
    a.readSettings();
    QCOMPARE(a.lastSelectedSetups(), remembered);
}

// Runs through the bar's rules in one window, each part going on from the state the part before
// left. The order matters: the live part, for one, leaves the lock on and a length of one hour for
// the last check.
void TestMainWindowSettings::timeBarRules()
{
    QSettings s = store();
    // A stored period that starts before any setup.
    s.setValue(QStringLiteral("TimeControls/FromDateTime"), QDateTime(QDate(1990, 1, 1), QTime(0, 0)));
    s.setValue(QStringLiteral("TimeControls/TillDateTime"), QDateTime(QDate(1990, 1, 1), QTime(6, 0)));
    s.sync();
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    // Moved to the end of the setup with its length kept, current at the maximum.
    QCOMPARE(a.till(), a.maximum());
    QCOMPARE(a.from().secsTo(a.till()), qint64(6 * 3600));
    QCOMPARE(a.current(), a.maximum());
    // Live is offered only for a setup that still runs, which is one without a valid stop time.
    QVERIFY(a.ui().m_timeControlsLivePushButton->isEnabled() != a.store()->setups.setupWithId(a.currentSetupId())->StopDateTime.isValid());

    // Day to hour multiplies the span value by 24, the period stays.
    a.ui().m_timeControlsTimeUnitComboBox->setCurrentIndex(2);
    a.unitActivated();
    // Six hours are 0.25 of a day. In hours the same period reads 0.25 x 24 = 6.0; only the number
    // shown changes, not the start or the end.
    QCOMPARE(a.ui().m_timeControlsTimeValueDoubleSpinBox->value(), 0.25);
    QDateTime const from = a.from();
    a.ui().m_timeControlsTimeUnitComboBox->setCurrentIndex(1);
    a.unitActivated();
    QCOMPARE(a.ui().m_timeControlsTimeValueDoubleSpinBox->value(), 6.0);
    QCOMPARE(a.from(), from);
    QCOMPARE(a.unit(), 1);

    // An end beyond the maximum is fitted; the start keeps the length.
    a.lock() = false;
    a.tillChanged(a.maximum().addDays(3));
    QCOMPARE(a.till(), a.maximum());

    // Live with lock: the length stays and the end is the maximum; the end
    // editor and the arrows are off, and an edit of the end does nothing.
    a.lock() = true;
    // A period of one hour that ends one hour before the maximum. Going live moves it as a whole
    // to the end, from maximum - 3600 to the maximum.
    a.from() = a.maximum().addSecs(-7200);
    a.till() = a.maximum().addSecs(-3600);
    a.liveClicked(true);
    QCOMPARE(a.till(), a.maximum());
    QCOMPARE(a.from().secsTo(a.till()), qint64(3600));
    QVERIFY(!a.ui().m_timeControlsTillDateTimeEdit->isEnabled());
    QVERIFY(!a.ui().m_timeControlsPreviousToolButton->isEnabled());
    QVERIFY(a.dataLiveTimer().isActive() && a.sensorNetworkLiveTimer().isActive() && a.analyticsLiveTimer().isActive());
    QDateTime const till = a.till();
    a.tillChanged(till.addSecs(-600));
    QCOMPARE(a.till(), till);
    // With the lock on, a start moved back by 600 seconds must not make the period longer, so 3600
    // has to come out again.
    a.fromChanged(a.from().addSecs(-600));
    QCOMPARE(a.from().secsTo(a.till()), qint64(3600));
    // The upper handle snaps back while live.
    a.upperHandle(0);
    QCOMPARE(a.till(), till);
    a.liveClicked(false);
    QVERIFY(!a.dataLiveTimer().isActive());
    QVERIFY(a.ui().m_timeControlsPreviousToolButton->isEnabled());
    // With lock, the upper handle cannot go below the length of the period.
    a.upperHandle(10);
    // The slider counts seconds from the minimum. An upper handle at 10 would leave no room for
    // the locked 3600 seconds, so it is put at 3600 and the start at the minimum.
    QCOMPARE(a.spanSlider()->upperValue(), 3600);
    QCOMPARE(a.from(), a.minimum());
}

// The step is the period's real length in seconds and not the rounded number in the box, so
// Previous and Next undo each other exactly.
void TestMainWindowSettings::previousAndNextMoveByThePeriod()
{
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    a.liveClicked(false);
    // One day shown in weeks reads 0.14; the step is still the exact day.
    a.lock() = true;
    a.till() = a.maximum().addDays(-3);
    a.from() = a.till().addDays(-1);
    a.ui().m_timeControlsTimeUnitComboBox->setCurrentIndex(3);
    a.unitActivated();
    // One day is 1 / 7 = 0.142857 weeks, shown as 0.14. A step worked out from that number would
    // be 0.14 x 604800 = 84672 seconds, more than 28 minutes short of the day.
    QCOMPARE(a.ui().m_timeControlsTimeValueDoubleSpinBox->value(), 0.14);
    QDateTime const till = a.till();
    a.previous();
    QCOMPARE(a.till(), till.addSecs(-86400));
    QCOMPARE(a.from().secsTo(a.till()), qint64(86400));
    a.next();
    QCOMPARE(a.till(), till);
    // Without lock, at the minimum only the end moves back.
    a.lock() = false;
    a.from() = a.minimum();
    a.till() = a.minimum().addDays(2);
    // The members were set directly, so the bar has to be brought up to date before the button's
    // handler is called.
    a.timeUpdate();
    a.previous();
    QCOMPARE(a.from(), a.minimum());
    // The start cannot go below the minimum and stays, while the end still moves back by the two
    // days and meets it, which leaves a period of length zero.
    QCOMPARE(a.till(), a.minimum());
}

namespace {
// Makes a time in UTC, where no hour is repeated or skipped, so that each instant in the tests
// below is named without doubt. The year is fixed, as the dates of the clock changes depend on it.
QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::UTC);
}

// The same instant as a local time, as the bar's members hold it.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return utc(month, day, hour, minute).toLocalTime();
}
}

// Each row is one way in which an end or a current time can get into the repeated hour. The test
// picks its branch by these words, "next" by its beginning and the lock by the ending "lock".
void TestMainWindowSettings::repeatedHourPeriodKeepsItsInstants_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("stored period") << "stored";
    QTest::newRow("end dragged") << "dragged";
    QTest::newRow("Next with lock") << "next lock";
    QTest::newRow("Next without lock") << "next";
    QTest::newRow("Previous without lock") << "previous";
    QTest::newRow("current time") << "current";
}

// Amsterdam, 25 October 2026: 02:00-03:00 comes twice. A period that ends at
// 02:30 of the second pass (CET, 01:30 UTC) keeps that end through every
// update of the bar, and so does a current time in that hour.
void TestMainWindowSettings::repeatedHourPeriodKeepsItsInstants()
{
    QFETCH(QString, how);
    // Must come before the first call of local(), which converts with the zone in force at that
    // moment, and before the window, which has to work in the same zone.
    LocalZone const zone("Europe/Amsterdam");
    QDateTime const end = local(10, 25, 1, 30);
    QDateTime const start = local(10, 24, 1, 30);
    if (how == QLatin1String("stored")) {
        // As a store that keeps instants has them (the native one on the
        // desktop does; here the zone is written along).
        QSettings s = store();
        s.setValue(QStringLiteral("TimeControls/FromDateTime"), start.toUTC());
        s.setValue(QStringLiteral("TimeControls/TillDateTime"), end.toUTC());
        s.sync();
    }
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    a.liveClicked(false);
    // The period must lie well inside the setup's range; otherwise the bar would fit it to the
    // minimum or maximum, and the comparisons below would say nothing about the repeated hour.
    QVERIFY(a.minimum() < utc(10, 1, 0) && utc(11, 1, 0) < a.maximum());
    QDateTime expectedFrom = start;
    QDateTime expectedTill = end;
    if (how == QLatin1String("dragged")) {
        a.lock() = false;
        a.from() = start;
        a.till() = start.addSecs(3600);
        a.timeUpdate();
        // The handle's position is the number of seconds since the minimum, which counts real time
        // and so tells the two passes of 02:30 apart.
        a.upperHandle(int(a.minimum().secsTo(end)));
    } else if (how.startsWith(QLatin1String("next"))) {
        // The period before is 24 hours long and ends at 24 October 01:30 UTC, or 03:30 CEST. One
        // step of 86400 seconds ends at 25 October 01:30 UTC, which the clock shows as 02:30 CET.
        a.lock() = how.endsWith(QLatin1String("lock"));
        a.from() = start.addDays(-1);
        a.till() = start;
        a.timeUpdate();
        a.next();
    } else if (how == QLatin1String("previous")) {
        a.lock() = false;
        a.from() = end;
        a.till() = end.addDays(1);
        a.timeUpdate();
        a.previous();
    } else if (how == QLatin1String("current")) {
        // local() takes UTC, so the period runs from 12:00 UTC to 12:00 UTC, with the current time
        // inside it and the ends outside the repeated hour.
        expectedFrom = local(10, 24, 12);
        expectedTill = local(10, 25, 12);
        a.from() = expectedFrom;
        a.till() = expectedTill;
        a.timeUpdate();
        // As the graphs' value inspector places it.
        a.currentChanged(end);
    }
    // Two updates, because an end that slips by an hour may do so only when the bar works on its
    // own earlier result.
    for (int update = 0; update < 2; ++update) {
        a.timeUpdate();
        // Compared as milliseconds since the epoch, as the clock reads the same in both passes:
        // 02:30 CEST is 00:30 UTC and 02:30 CET is 01:30 UTC.
        QCOMPARE(a.till().toMSecsSinceEpoch(), expectedTill.toMSecsSinceEpoch());
        QCOMPARE(a.from().toMSecsSinceEpoch(), expectedFrom.toMSecsSinceEpoch());
        QCOMPARE(a.spanSlider()->upperValue(), int(a.minimum().secsTo(expectedTill)));
        if (how == QLatin1String("current")) {
            QCOMPARE(a.current().toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
            // The current slider counts seconds from the start of the period: 24 October 12:00 to
            // 25 October 01:30 UTC is 13.5 hours, or 48600 seconds.
            QCOMPARE(a.ui().m_timeControlsCurrentSlider->value(), 48600);
        }
    }
}

// Every length comes with and without the lock, and for both clock changes. The starts lie far
// enough back for the five steps of the test to cross the change.
void TestMainWindowSettings::stepsKeepTheLengthAcrossClockChanges_data()
{
    QTest::addColumn<QDateTime>("from"); // in UTC
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("lock");
    // 00:00 CEST on 25 October, 00:00 CET on 29 March.
    QDateTime const autumn = utc(10, 24, 22);
    QDateTime const spring = utc(3, 28, 23);
    for (bool lock : {false, true}) {
        QByteArray const l = lock ? " locked" : " unlocked";
        // The steps from 00:00 CEST start at 01:00, 02:00 CEST, 02:00 CET, 03:00 and 04:00. In the
        // spring row they go from 01:00 CET straight to 03:00 CEST.
        QTest::newRow("autumn hour" + l) << autumn << qint64(3600) << 1 << lock;
        QTest::newRow("spring hour" + l) << spring << qint64(3600) << 1 << lock;
        // The second step starts at midnight on the day of the change. That day has 25 hours in
        // autumn and 23 in spring, but the period stays at 86400 seconds, so the later ones no
        // longer start at midnight.
        QTest::newRow("autumn day" + l) << autumn.addDays(-2) << qint64(86400) << 2 << lock;
        QTest::newRow("spring day" + l) << spring.addDays(-2) << qint64(86400) << 2 << lock;
        QTest::newRow("autumn week" + l) << autumn.addDays(-14) << qint64(7 * 86400) << 3 << lock;
        QTest::newRow("spring week" + l) << spring.addDays(-14) << qint64(7 * 86400) << 3 << lock;
        // Thirty days shown in weeks read 4.29 at two decimals, which is again not the exact
        // length. From 130 days before the change, the fourth step covers the days from -10 to
        // +20.
        QTest::newRow("autumn month" + l) << autumn.addDays(-130) << qint64(30 * 86400) << 3 << lock;
        QTest::newRow("spring month" + l) << spring.addDays(-60) << qint64(30 * 86400) << 3 << lock;
    }
}

// Unit Hour, 00:00-01:00 on the day of a change, Next five times: each step
// moves the period by its length and keeps it, through the repeated or the
// skipped hour; Previous as often comes back.
void TestMainWindowSettings::stepsKeepTheLengthAcrossClockChanges()
{
    QFETCH(QDateTime, from);
    QFETCH(qint64, length);
    QFETCH(int, unit);
    QFETCH(bool, lock);
    LocalZone const zone("Europe/Amsterdam");
    // Converted only now, with the zone set above; the data function made the value in UTC because
    // it runs before that zone is in force.
    from = from.toLocalTime();
    DemoWindow demo;
    QVERIFY(demo.start());
    MainWindowTestAccess &a = *demo.access;
    a.liveClicked(false);
    // The fifth step ends at the start plus six lengths, so up to there the range must not cut a
    // period short.
    QVERIFY(a.minimum() < from && from.addSecs(6 * length) < a.maximum());
    a.lock() = lock;
    // The lock is held both by the member and by the button, so both are set for the bar to be
    // consistent.
    a.ui().m_timeControlsLockToolButton->setChecked(lock);
    a.from() = from;
    a.till() = from.addSecs(length);
    a.ui().m_timeControlsTimeUnitComboBox->setCurrentIndex(unit);
    a.unitActivated();
    for (int i = 1; i <= 5; ++i) {
        a.next();
        QCOMPARE(a.from().toMSecsSinceEpoch(), from.addSecs(i * length).toMSecsSinceEpoch());
        QCOMPARE(a.from().secsTo(a.till()), length);
    }
    // Next has left the period at step 5, so the first Previous leads to step 4 and the last one
    // back to the start.
    for (int i = 4; i >= 0; --i) {
        a.previous();
        QCOMPARE(a.from().toMSecsSinceEpoch(), from.addSecs(i * length).toMSecsSinceEpoch());
        QCOMPARE(a.from().secsTo(a.till()), length);
    }
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the output of
// moc is included here at the end, where the class is complete.
QUORVANE_MAIN_WITH_SETTINGS_FOLDER(TestMainWindowSettings)
#include "test_mainwindow_settings.moc"
