#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "clock.h"
#include "colorselector.h"
#include "logindialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {
QSettings::Format const settingsFormat = QSettings::NativeFormat;

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The remembered accounts and setups are ";"-separated; a ";" or a backslash
// inside a name is written with a backslash before it, so that names without
// them read as they always did.
QString rememberedJoin(QStringList const &names)
{
    QStringList escaped;
    for (QString name : names)
        escaped << name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(';'), QLatin1String("\\;"));
    return escaped.join(QLatin1Char(';'));
}

QStringList rememberedSplit(QString const &text)
{
    QStringList names;
    QString name;
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            name += text.at(++i);
        } else if (c == QLatin1Char(';')) {
            names << name;
            name.clear();
        } else {
            name += c;
        }
    }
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
    m_logInDialog->m_emailLineEdit->setText(email);
    m_authentication.email = email;
    if (!fullName.isEmpty()) {
        m_authentication.encryptedPassword = password;
        m_logInDialog->m_passwordLineEdit->setText(m_authentication.password());
        m_logInDialog->m_rememberMeCheckBox->setChecked(true);
        m_authentication.organisationFullName = fullName;
        m_authentication.organisationShortName = shortName;
        m_authentication.username = username;
    }

    settings.beginGroup(QStringLiteral("App"));
    resize(settings.value(QStringLiteral("Size"), QSize(1000, 600)).toSize());
    QPoint centred;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect const g = screen->geometry();
        centred = QPoint((g.left() + g.right()) / 2 - width() / 2, (g.top() + g.bottom()) / 2 - height() / 2);
    }
    QPoint position = settings.value(QStringLiteral("Position"), centred).toPoint();
    // A stored place that no screen shows any more would hide the window.
    QRect const placed(position, size());
    bool onScreen = false;
    for (QScreen *screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(placed);
    if (!onScreen && !QGuiApplication::screens().isEmpty())
        position = centred;
    move(position);
    m_splitter->setSizes({settings.value(QStringLiteral("SplitterLeftWidth"), 200).toInt(),
                          settings.value(QStringLiteral("SplitterRightWidth"), 800).toInt()});
    m_exports->m_deviceExportPath = settings.value(QStringLiteral("DeviceExportPath"), QString()).toString();
    m_checkForUpdatesAtStartup = settings.value(QStringLiteral("CheckForUpdatesAtStartup"), true).toBool();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("TimeControls"));
    m_timeControlsFromDateTime =
        settings.value(QStringLiteral("FromDateTime"), Clock::currentDateTime().addDays(-1)).toDateTime();
    m_timeControlsTillDateTime = settings.value(QStringLiteral("TillDateTime"), Clock::currentDateTime()).toDateTime();
    m_timeControlsTimeUnit = settings.value(QStringLiteral("TimeUnit"), 2).toInt();
    m_timeControlsLock = settings.value(QStringLiteral("Lock"), false).toBool();
    m_timeControlsLive = settings.value(QStringLiteral("Live"), false).toBool();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Setup"));
    m_currentSetupId = settings.value(QStringLiteral("CurrentSetupId"), -1).toInt();
    QStringList const accounts =
        rememberedSplit(settings.value(QStringLiteral("LastSelectedSetupsAccounts"), QString()).toString());
    QStringList const setups =
        rememberedSplit(settings.value(QStringLiteral("LastSelectedSetupsSetups"), QString()).toString());
    QStringList const setupIds =
        settings.value(QStringLiteral("LastSelectedSetupsSetupIds"), QString()).toString().split(QLatin1Char(';'));
    m_lastSelectedSetups.clear();
    m_lastSelectedSetupIds.clear();
    // An account without a setup entry (lists of different lengths) is left out.
    for (int i = 0; i < accounts.size() && i < setups.size(); ++i) {
        m_lastSelectedSetups.insert(accounts.at(i), setups.at(i));
        bool number = false;
        int const id = setupIds.size() == accounts.size() ? setupIds.at(i).toInt(&number) : -1;
        if (number)
            m_lastSelectedSetupIds.insert(accounts.at(i), id);
    }
    m_setupsShowActiveAction->setChecked(settings.value(QStringLiteral("ShowActiveSetups"), true).toBool());
    m_setupsShowInactiveAction->setChecked(settings.value(QStringLiteral("ShowInactiveSetups"), true).toBool());
    m_setupsSortAscendingAction->setChecked(settings.value(QStringLiteral("SortSetupsAscending"), true).toBool());
    m_setupsSortDescendingAction->setChecked(settings.value(QStringLiteral("SortSetupsDescending"), false).toBool());
    settings.endGroup();

    settings.beginGroup(QStringLiteral("PlotSettings"));
    m_plotSettingsLineWidthSpinBox->setValue(settings.value(QStringLiteral("LineWidth"), 1).toInt());
    m_plotSettingsLineColorSelector->setColor(
        QColor(settings.value(QStringLiteral("LineColor"), QStringLiteral("#3264c8")).toString()));
    int const symbol = m_plotSettingsSymbolTypeComboBox->findText(
        settings.value(QStringLiteral("SymbolType"), QStringLiteral("None")).toString(),
        Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_plotSettingsSymbolTypeComboBox->setCurrentIndex(symbol < 0 ? 0 : symbol);
    m_plotSettingsSymbolSizeSpinBox->setValue(settings.value(QStringLiteral("SymbolSize"), 5).toInt());
    m_plotSettingsSymbolColorSelector->setColor(
        QColor(settings.value(QStringLiteral("SymbolColor"), QStringLiteral("#00aaff")).toString()));
    m_plotSettingsGridCheckBox->setChecked(settings.value(QStringLiteral("Grid"), true).toBool());
    bool const autoscale = settings.value(QStringLiteral("YAxisAutoscale"), true).toBool();
    m_plotSettingsYAxisAutoscaleCheckBox->setChecked(autoscale);
    m_plotSettingsYAxisAutoscaleMinimumLabel->setEnabled(!autoscale);
    m_plotSettingsYAxisAutoscaleMinimumLineEdit->setEnabled(!autoscale);
    m_plotSettingsYAxisAutoscaleMaximumLabel->setEnabled(!autoscale);
    m_plotSettingsYAxisAutoscaleMaximumLineEdit->setEnabled(!autoscale);
    timeControlsTimerTimeout();
    m_plotSettingsYAxisAutoscaleMinimumLineEdit->setText(
        numberText(settings.value(QStringLiteral("YAxisAutoscaleMinimum"), 0.0).toDouble()));
    m_plotSettingsYAxisAutoscaleMaximumLineEdit->setText(
        numberText(settings.value(QStringLiteral("YAxisAutoscaleMaximum"), 100.0).toDouble()));
    m_plotSettingsAntiAliasCheckBox->setChecked(settings.value(QStringLiteral("AntiAlias"), true).toBool());
    settings.endGroup();
}

void MainWindow::appWriteSettings()
{
    QSettings settings(settingsFormat, QSettings::UserScope, QStringLiteral("Brellmont"), QStringLiteral("Quorvane"));

    settings.beginGroup(QStringLiteral("Authentication"));
    settings.setValue(QStringLiteral("Email"), m_authentication.email);
    if (m_logInDialog->m_rememberMeCheckBox->isChecked()) {
        settings.setValue(QStringLiteral("Username"), m_authentication.username);
        // Obscured, not secret: the key material ships with every installation.
        settings.setValue(QStringLiteral("Password"), m_authentication.encryptedPassword);
        settings.setValue(QStringLiteral("OrganisationFullName"), m_authentication.organisationFullName);
        settings.setValue(QStringLiteral("OrganisationShortName"), m_authentication.organisationShortName);
    } else {
        for (char const *key : {"Username", "Password", "OrganisationFullName", "OrganisationShortName"})
            settings.setValue(QString::fromLatin1(key), QString());
    }
    settings.endGroup();

    settings.beginGroup(QStringLiteral("App"));
    settings.setValue(QStringLiteral("Size"), size());
    settings.setValue(QStringLiteral("Position"), pos());
    QList<int> const sizes = m_splitter->sizes();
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
    settings.setValue(QStringLiteral("LastSelectedSetupsAccounts"), rememberedJoin(m_lastSelectedSetups.keys()));
    settings.setValue(QStringLiteral("LastSelectedSetupsSetups"), rememberedJoin(m_lastSelectedSetups.values()));
    QStringList setupIds;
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
    settings.setValue(QStringLiteral("LineColor"), m_plotSettingsLineColorSelector->color.name());
    settings.setValue(QStringLiteral("SymbolType"), m_plotSettingsSymbolTypeComboBox->currentText());
    settings.setValue(QStringLiteral("SymbolSize"), m_plotSettingsSymbolSizeSpinBox->value());
    settings.setValue(QStringLiteral("SymbolColor"), m_plotSettingsSymbolColorSelector->color.name());
    settings.setValue(QStringLiteral("Grid"), m_plotSettingsGridCheckBox->isChecked());
    settings.setValue(QStringLiteral("YAxisAutoscale"), m_plotSettingsYAxisAutoscaleCheckBox->isChecked());
    settings.setValue(QStringLiteral("YAxisAutoscaleMinimum"),
                      m_plotSettingsYAxisAutoscaleMinimumLineEdit->text().toDouble());
    settings.setValue(QStringLiteral("YAxisAutoscaleMaximum"),
                      m_plotSettingsYAxisAutoscaleMaximumLineEdit->text().toDouble());
    settings.setValue(QStringLiteral("AntiAlias"), m_plotSettingsAntiAliasCheckBox->isChecked());
    settings.endGroup();
    settings.sync();
}
