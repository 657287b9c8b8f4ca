/*
 * Carries the main window's state between runs through a QSettings store. appReadSettings() fills
 * members and widgets from the groups Authentication, App, TimeControls, Setup and PlotSettings,
 * and appWriteSettings() writes the same groups and keys back, so a key changed in one has to
 * change in the other. Reading goes largely through typed helpers that replace a missing or
 * unusable value with a default, while writing stores what the members and widgets hold at that
 * moment. The widgets, actions and dialogs touched here must exist before either method runs.
 */
#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "clock.h"
#include "colorselector.h"
#include "logindialog.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

#include <limits>

namespace {
// Shared by the reader and the writer so that both open the same store. Native means the registry
// on Windows and a text file on most Unix systems, where a bool or a number comes back as text;
// the helpers below therefore convert and do not rely on the stored type.
QSettings::Format const settingsFormat = QSettings::NativeFormat;

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// A stored value that does not read as its key's type, or lies outside the
// key's range, gives the key's default: the store holds whatever a hand or
// another program put there, and 0, black or an invalid time are no values
// to start a window with.
int intValue(QSettings const &settings, QString const &key, int fallback, int minimum, int maximum)
{
    // A missing key gives an invalid QVariant, for which toInt() sets ok to false, so missing and
    // unreadable values take the same way out.
    bool ok = false;
    int const value = settings.value(key).toInt(&ok);
    // Both bounds are inclusive. With the range 0 to 3 and the fallback 2, a stored 3 is kept
    // while 4 and "abc" give 2. The fallback itself is not checked against the range.
    return ok && value >= minimum && value <= maximum ? value : fallback;
}

// Takes a real bool as it is and otherwise goes by the text, ignoring case and outer blanks: "
// TRUE " and 1 are true, "0" is false, and "yes" or a missing key gives the fallback.
// QVariant::toBool() alone would read "yes" as true and a missing key as false.
bool boolValue(QSettings const &settings, QString const &key, bool fallback)
{
    QVariant const value = settings.value(key);
    if (value.type() == QVariant::Bool)
        return value.toBool();
    QString const text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

double doubleValue(QSettings const &settings, QString const &key, double fallback)
{
    bool ok = false;
    double const value = settings.value(key).toDouble(&ok);
    return ok && qIsFinite(value) ? value : fallback;
}

QDateTime dateTimeValue(QSettings const &settings, QString const &key, QDateTime const &fallback)
{
    // Text that is no date and a missing key both convert to an invalid QDateTime, which the next
    // line turns into the fallback.
    QDateTime const value = settings.value(key).toDateTime();
    return value.isValid() ? value : fallback;
}

// "#" and six hexadecimal digits, the form the store is written in.
QColor colorValue(QSettings const &settings, QString const &key, QString const &fallback)
{
    // Stricter than QColor, which would also take names such as "red" or the short form "#f00";
    // here those give the fallback. Static, so the pattern is built once.
    static QRegularExpression const form(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    QString const text = settings.value(key).toString().trimmed();
    return QColor(form.match(text).hasMatch() ? text : fallback);
}

// The remembered accounts and setups are ";"-separated; a ";" or a backslash
// inside a name is written with a backslash before it, so that names without
// them read as they always did.
QString rememberedJoin(QStringList const &names)
{
    // The backslashes are doubled before the semicolons are escaped. The other way round, the
    // backslash just put before a ";" would be doubled too and the ";" would separate again. The
    // name A;B\C becomes A\;B\\C.
    QStringList escaped;
    for (QString name : names)
        escaped << name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(';'), QLatin1String("\\;"));
    return escaped.join(QLatin1Char(';'));
}

// Undoes rememberedJoin() in one pass: A\;B;C gives the two names "A;B" and "C".
QStringList rememberedSplit(QString const &text)
{
    QStringList names;
    QString name;
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        // A backslash takes the next character literally, whatever it is. One at the very end has
        // nothing to escape and is kept as an ordinary character by the last branch.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            name += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    // The last name has no separator after it. Empty text therefore gives one empty name and not
    // an empty list, just as QString::split() does for the setup ids.
    names << name;
    return names;
}
}

void MainWindow::appReadSettings()
{
    QSettings settings(settingsFormat, QSettings::UserScope, QStringLiteral("Brellmont"), QStringLiteral("Quorvane"));

    settings.beginGroup(QStringLiteral("Authentication"));
    QString const email = settings.value(QStringLiteral("Email"), QString()).toString();
    QString const username = settings.value(QStringLiteral("Username"), QString()).toString();
    QByteArray const password = settings.value(QStringLiteral("Password"), QByteArray()).toByteArray();
    QString const fullName = settings.value(QStringLiteral("OrganisationFullName"), QString()).toString();
    QString const shortName = settings.value(QStringLiteral("OrganisationShortName"), QString()).toString();
    settings.endGroup();
    // The email comes back even when the log-in was not remembered, as appWriteSettings() stores
    // it in both cases.
    m_logInDialog->m_emailLineEdit->setText(email);
    m_authentication.email = email;
    // A filled organisation name is the sign of a remembered log-in: appWriteSettings() empties it
    // together with the user name and password when the box is not checked. In that case
    // m_authentication gets nothing but the email here.
    if (!fullName.isEmpty()) {
        m_authentication.encryptedPassword = password;
        m_logInDialog->m_passwordLineEdit->setText(m_authentication.password());
        m_logInDialog->m_rememberMeCheckBox->setChecked(true);
        m_authentication.organisationFullName = fullName;
        m_authentication.organisationShortName = shortName;
        m_authentication.username = username;
    }

    settings.beginGroup(QStringLiteral("App"));
    QVariant const storedSize = settings.value(QStringLiteral("Size"));
    // A value of another type becomes QSize(), whose sides are -1, and so fails the test for
    // positive sides in the next line.
    QSize const windowSize = storedSize.type() == QVariant::Size ? storedSize.toSize() : QSize();
    // Comes before the centring and the on-screen test, since both use the window's new size.
    resize(windowSize.width() > 0 && windowSize.height() > 0 ? windowSize : QSize(1000, 600));
    QPoint centred;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect const g = screen->geometry();
        // The middle of the screen less half the window. On a 1920 x 1080 screen at the origin,
        // right() is 1919 and bottom() 1079, so a window of 1000 x 600 goes to 959 - 500 = 459 and
        // 539 - 300 = 239. Without a primary screen the point stays at 0, 0.
        centred = QPoint((g.left() + g.right()) / 2 - width() / 2, (g.top() + g.bottom()) / 2 - height() / 2);
    }
    QVariant const storedPosition = settings.value(QStringLiteral("Position"));
    QPoint position = storedPosition.type() == QVariant::Point ? storedPosition.toPoint() : centred;
    // A stored place that no screen shows any more would hide the window.
    QRect const placed(position, size());
    // Any overlap with the usable area of one screen is enough, so a window partly outside keeps
    // its place. A stored x of 5000 with a single screen 1920 wide overlaps nothing and is
    // centred.
    bool onScreen = false;
    for (QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(placed);
    // With no screen to compare against, the stored place is kept.
    if (!onScreen && !QGuiApplication::screens().isEmpty())
        position = centred;
    move(position);
    // Zero is allowed because a splitter pane can be collapsed. The defaults 200 and 800 add up to
    // the default window width of 1000.
    m_splitter->setSizes({intValue(settings, QStringLiteral("SplitterLeftWidth"), 200, 0, QWIDGETSIZE_MAX),
                          intValue(settings, QStringLiteral("SplitterRightWidth"), 800, 0, QWIDGETSIZE_MAX)});
    m_exports->m_deviceExportPath = settings.value(QStringLiteral("DeviceExportPath"), QString()).toString();
    m_checkForUpdatesAtStartup = boolValue(settings, QStringLiteral("CheckForUpdatesAtStartup"), true);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("TimeControls"));
    // Taken once, so that the two defaults lie exactly one day apart.
    QDateTime const now = Clock::currentDateTime();
    m_timeControlsFromDateTime = dateTimeValue(settings, QStringLiteral("FromDateTime"), now.addDays(-1));
    m_timeControlsTillDateTime = dateTimeValue(settings, QStringLiteral("TillDateTime"), now);
    // A period that ends before it starts is no period: the last day.
    if (m_timeControlsFromDateTime >= m_timeControlsTillDateTime) {
        // Both ends are replaced even if one of them was read well. A stored start of tomorrow
        // with a missing end, which falls back to now, would still be reversed if the end alone
        // were reset.
        m_timeControlsFromDateTime = now.addDays(-1);
        m_timeControlsTillDateTime = now;
    }
    m_timeControlsTimeUnit = intValue(settings, QStringLiteral("TimeUnit"), 2, 0, 3);
    m_timeControlsLock = boolValue(settings, QStringLiteral("Lock"), false);
    m_timeControlsLive = boolValue(settings, QStringLiteral("Live"), false);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Setup"));
    // The lower bound is -1 because setupForget() uses that value for no current setup, and it has
    // to survive being written and read.
    m_currentSetupId = intValue(settings, QStringLiteral("CurrentSetupId"), -1, -1, std::numeric_limits<int>::max());
    QStringList const accounts =
        rememberedSplit(settings.value(QStringLiteral("LastSelectedSetupsAccounts"), QString()).toString());
    QStringList const setups =
        rememberedSplit(settings.value(QStringLiteral("LastSelectedSetupsSetups"), QString()).toString());
    // Ids are written as plain numbers, so this list needs no unescaping.
    QStringList const setupIds =
        settings.value(QStringLiteral("LastSelectedSetupsSetupIds"), QString()).toString().split(QLatin1Char(';'));
    m_lastSelectedSetups.clear();
    m_lastSelectedSetupIds.clear();
    // An account without a setup entry (lists of different lengths) is left out.
    for (int i = 0; i < accounts.size() && i < setups.size(); ++i) {
        m_lastSelectedSetups.insert(accounts.at(i), setups.at(i));
        bool number = false;
        // Ids are matched to accounts by position, so they count only if there are as many of them
        // as accounts; otherwise number stays false and the setups are remembered by name alone.
        // Accounts "a;b", setups "X;Y" and ids "7;-1" give a the setup X with id 7, and b the
        // setup Y with -1, which setupsChooserFill() treats as no id.
        int const id = setupIds.size() == accounts.size() ? setupIds.at(i).toInt(&number) : -1;
        if (number)
            m_lastSelectedSetupIds.insert(accounts.at(i), id);
    }
    // setupsMenuSetUp() creates these four actions, so it has to run before this method.
    m_setupsShowActiveAction->setChecked(boolValue(settings, QStringLiteral("ShowActiveSetups"), true));
    m_setupsShowInactiveAction->setChecked(boolValue(settings, QStringLiteral("ShowInactiveSetups"), true));
    m_setupsSortAscendingAction->setChecked(boolValue(settings, QStringLiteral("SortSetupsAscending"), true));
    m_setupsSortDescendingAction->setChecked(boolValue(settings, QStringLiteral("SortSetupsDescending"), false));
    settings.endGroup();

    settings.beginGroup(QStringLiteral("PlotSettings"));
    m_plotSettingsLineWidthSpinBox->setValue(intValue(settings, QStringLiteral("LineWidth"), 1, 0, 99));
    m_plotSettingsLineColorSelector->setColor(colorValue(settings, QStringLiteral("LineColor"), QStringLiteral("#3264c8")));
    int const symbol = m_plotSettingsSymbolTypeComboBox->findText(
        settings.value(QStringLiteral("SymbolType"), QStringLiteral("None")).toString(),
        Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText() gives -1 for a symbol the box does not offer; the first entry is taken then.
    m_plotSettingsSymbolTypeComboBox->setCurrentIndex(symbol < 0 ? 0 : symbol);
    m_plotSettingsSymbolSizeSpinBox->setValue(intValue(settings, QStringLiteral("SymbolSize"), 5, 1, 99));
    m_plotSettingsSymbolColorSelector->setColor(
        colorValue(settings, QStringLiteral("SymbolColor"), QStringLiteral("#00aaff")));
    m_plotSettingsGridCheckBox->setChecked(boolValue(settings, QStringLiteral("Grid"), true));
    bool const autoscale = boolValue(settings, QStringLiteral("YAxisAutoscale"), true);
    m_plotSettingsYAxisAutoscaleCheckBox->setChecked(autoscale);
    // The limits can be edited only while autoscale is off. They are still filled in below when it
    // is on, so that switching it off shows the stored values.
    m_plotSettingsYAxisAutoscaleMinimumLabel->setEnabled(!autoscale);
    m_plotSettingsYAxisAutoscaleMinimumLineEdit->setEnabled(!autoscale);
    m_plotSettingsYAxisAutoscaleMaximumLabel->setEnabled(!autoscale);
    m_plotSettingsYAxisAutoscaleMaximumLineEdit->setEnabled(!autoscale);
    timeControlsTimerTimeout();
    m_plotSettingsYAxisAutoscaleMinimumLineEdit->setText(
        numberText(doubleValue(settings, QStringLiteral("YAxisAutoscaleMinimum"), 0.0)));
    m_plotSettingsYAxisAutoscaleMaximumLineEdit->setText(
        numberText(doubleValue(settings, QStringLiteral("YAxisAutoscaleMaximum"), 100.0)));
    m_plotSettingsAntiAliasCheckBox->setChecked(boolValue(settings, QStringLiteral("AntiAlias"), true));
    settings.endGroup();
}

// Counterpart of appReadSettings(). Values go out unchecked, as ranges and defaults are applied on
// reading.
void MainWindow::appWriteSettings()
{
    QSettings settings(settingsFormat, QSettings::UserScope, QStringLiteral("Brellmont"), QStringLiteral("Quorvane"));

    settings.beginGroup(QStringLiteral("Authentication"));
    settings.setValue(QStringLiteral("Email"), m_authentication.email);
    if (m_logInDialog->m_rememberMeCheckBox->isChecked()) {
        // What the central service holds, which the next log-in goes to.
        settings.setValue(QStringLiteral("Username"), m_authentication.usernameOn(Authentication::Server::Central));
        // Obscured, not secret: the key material ships with every installation.
        settings.setValue(QStringLiteral("Password"),
                          m_authentication.encryptedPasswordOn(Authentication::Server::Central));
        settings.setValue(QStringLiteral("OrganisationFullName"), m_authentication.organisationFullName);
        settings.setValue(QStringLiteral("OrganisationShortName"), m_authentication.organisationShortName);
    } else {
        // Overwrites what an earlier run remembered; leaving the keys out would keep the old
        // log-in in the store.
        for (char const *key : {"Username", "Password", "OrganisationFullName", "OrganisationShortName"})
            settings.setValue(QString::fromLatin1(key), QString());
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("App"));
    // size() leaves out the window frame and pos() includes it, matching resize() and move() on
    // reading, so the window does not creep from run to run.
    settings.setValue(QStringLiteral("Size"), size());
    settings.setValue(QStringLiteral("Position"), pos());
    QList<int> const sizes = m_splitter->sizes();
    // value() gives 0 for an index the list does not have, where at() would fail.
    settings.setValue(QStringLiteral("SplitterLeftWidth"), sizes.value(0));
    settings.setValue(QStringLiteral("SplitterRightWidth"), sizes.value(1));
    settings.setValue(QStringLiteral("DeviceExportPath"), m_exports->m_deviceExportPath);
    settings.setValue(QStringLiteral("CheckForUpdatesAtStartup"), m_checkForUpdatesAtStartup);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("TimeControls"));
    settings.setValue(QStringLiteral("FromDateTime"), m_timeControlsFromDateTime);
    settings.setValue(QStringLiteral("TillDateTime"), m_timeControlsTillDateTime);
    settings.setValue(QStringLiteral("TimeUnit"), m_timeControlsTimeUnit);
    settings.setValue(QStringLiteral("Lock"), m_timeControlsLock);
    settings.setValue(QStringLiteral("Live"), m_timeControlsLive);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Setup"));
    settings.setValue(QStringLiteral("CurrentSetupId"), m_currentSetupId);
    // keys() and values() list the map in the same order, which is what pairs the two lists by
    // position on reading.
    settings.setValue(QStringLiteral("LastSelectedSetupsAccounts"), rememberedJoin(m_lastSelectedSetups.keys()));
    settings.setValue(QStringLiteral("LastSelectedSetupsSetups"), rememberedJoin(m_lastSelectedSetups.values()));
    QStringList setupIds;
    // Walks the accounts and not the ids, with -1 for an account without one, so that the list is
    // as long as that of the accounts. appReadSettings() ignores all ids when the lengths differ.
    for (QString const &account : m_lastSelectedSetups.keys())
        setupIds << QString::number(m_lastSelectedSetupIds.value(account, -1));
    settings.setValue(QStringLiteral("LastSelectedSetupsSetupIds"), setupIds.join(QLatin1Char(';')));
    settings.setValue(QStringLiteral("ShowActiveSetups"), m_setupsShowActiveAction->isChecked());
    settings.setValue(QStringLiteral("ShowInactiveSetups"), m_setupsShowInactiveAction->isChecked());
    settings.setValue(QStringLiteral("SortSetupsAscending"), m_setupsSortAscendingAction->isChecked());
    settings.setValue(QStringLiteral("SortSetupsDescending"), m_setupsSortDescendingAction->isChecked());
    settings.endGroup();

    settings.beginGroup(QStringLiteral("PlotSettings"));
    settings.setValue(QStringLiteral("LineWidth"), m_plotSettingsLineWidthSpinBox->value());
    // name() gives "#rrggbb", the one form colorValue() accepts; transparency is not kept.
    settings.setValue(QStringLiteral("LineColor"), m_plotSettingsLineColorSelector->color.name());
    // Stored by its text, so the choice does not depend on the order of the entries in the box.
    settings.setValue(QStringLiteral("SymbolType"), m_plotSettingsSymbolTypeComboBox->currentText());
    settings.setValue(QStringLiteral("SymbolSize"), m_plotSettingsSymbolSizeSpinBox->value());
    settings.setValue(QStringLiteral("SymbolColor"), m_plotSettingsSymbolColorSelector->color.name());
    settings.setValue(QStringLiteral("Grid"), m_plotSettingsGridCheckBox->isChecked());
    settings.setValue(QStringLiteral("YAxisAutoscale"), m_plotSettingsYAxisAutoscaleCheckBox->isChecked());
    // Text that is no number, an empty field included, is stored as 0.
    settings.setValue(QStringLiteral("YAxisAutoscaleMinimum"),
                      m_plotSettingsYAxisAutoscaleMinimumLineEdit->text().toDouble());
    settings.setValue(QStringLiteral("YAxisAutoscaleMaximum"),
                      m_plotSettingsYAxisAutoscaleMaximumLineEdit->text().toDouble());
    settings.setValue(QStringLiteral("AntiAlias"), m_plotSettingsAntiAliasCheckBox->isChecked());
    settings.endGroup();
    // Writes the changes out at this point, without waiting for the QSettings object to be
    // destroyed.
    settings.sync();
}
