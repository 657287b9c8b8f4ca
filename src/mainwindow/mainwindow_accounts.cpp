/*
 * Takes the user from the log-in dialog to an active account, between accounts, and out again. A
 * log-in runs through authenticationLogIn, logInReplyHandle, logInAccountsRead and accountTake,
 * which ends by creating the settings dialog; a non-null m_settingsDialog is what marks an account
 * as active. The reply fills parallel lists in m_authentication, where one index means one
 * account, while the combo box shows sorted labels that are matched back by name.
 * ServiceSession::advance marks a new session, and code that waited compares the session number
 * before it goes on. Leaving an account flushes pending writes first, then changes
 * m_authentication, then calls accountsForgetOld.
 */
#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_dashboardsstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "clock.h"
#include "dashboarditem.h"
#include "dashboarditemgraph.h"
#include "logindialog.h"
#include "model.h"
#include "navbargroup.h"
#include "networkaccess.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setupmodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QNetworkReply>
#include <QStatusBar>

namespace {
// The account label taken apart at its last " (".
bool splitLabel(QString const &label, QString *fullName, QString *username)
{
    // The last " (" is taken so that a full name may hold brackets itself: in "Acme (North) (ann)"
    // it is found at 12, which gives "Acme (North)" and, after the closing bracket is chopped,
    // "ann". Without a " (" both outputs stay untouched.
    int const at = label.lastIndexOf(QLatin1String(" ("));
    if (at < 0)
        return false;
    *fullName = label.left(at);
    *username = label.mid(at + 2);
    username->chop(1);
    return true;
}

// The log-in state sits in a permanent widget of the status bar: a menu's
// status tip clears the bar's temporary message, never this label.
void showLogInState(QStatusBar *bar, QString const &text)
{
    // The label is created on the first call and found again by its object name afterwards. It
    // must stay a direct child of the bar under that name, or the next call would add a second
    // label.
    auto *label = bar->findChild<QLabel *>(QStringLiteral("m_statusBarLogInLabel"), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(QStringLiteral("m_statusBarLogInLabel"));
        bar->addPermanentWidget(label);
    }
    label->setText(text);
}

void fitPopup(QComboBox *box)
{
    // Entries are shown in full, not elided, so the box is made at least as wide as the view's
    // column hint plus 40 pixels. This runs after the items are added, because the hint depends on
    // them.
    box->view()->setTextElideMode(Qt::ElideNone);
    box->setMinimumWidth(box->view()->sizeHintForColumn(0) + 40);
}
}

QString MainWindow::accountLabel(int index) const
{
    // value() yields an empty string for an index beyond a list's end, where at() would assert.
    // The format has to stay the one splitLabel takes apart, and the one accountTake and
    // accountRenamed build by hand for their lookups.
    return m_authentication.organisationFullNames.value(index) + QLatin1String(" (")
        + m_authentication.usernames.value(index) + QLatin1Char(')');
}

// Refills the combo box from the lists and returns the same labels. Sorting breaks the tie to the
// list index: accounts B/ann and A/bob give "A (bob)", "B (ann)", so entry 0 is list index 1.
// Callers therefore search by name. Filling the emptied box makes its first entry current, so a
// caller that wants another one selects it afterwards.
QStringList MainWindow::accountChooserFill()
{
    QStringList labels;
    for (int i = 0; i < m_authentication.organisationFullNames.size(); ++i)
        labels << accountLabel(i);
    std::sort(labels.begin(), labels.end());
    m_authenticationAccountComboBox->clear();
    m_authenticationAccountComboBox->addItems(labels);
    fitPopup(m_authenticationAccountComboBox);
    return labels;
}

void MainWindow::authenticationLogInOutClicked()
{
    // Both tests are needed: the record can hold a full name while no settings dialog exists, as
    // logInAccountsRead expects of a remembered account. Such a name alone does not count as
    // logged in.
    if (m_authentication.organisationFullName.isEmpty() || !m_settingsDialog) {
        m_logInDialog->show();
        return;
    }
    // No is the default button, so pressing Enter by habit keeps the user logged in.
    if (Prompt::question(this, translate("Log Out?"), translate("Are you sure you want to log out?"),
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes)
        authenticationLogOut();
}

void MainWindow::authenticationDialogLogInClicked()
{
    authenticationLogIn();
}

void MainWindow::authenticationDialogCancelClicked()
{
    // A log-in still under way is void: its reply is dropped unread.
    ServiceSession::advance();
    // The wait cursor is released with the reply that held it, so this has to come before the
    // pointer is cleared.
    m_waitCursor.release(m_logInReply.data());
    m_logInReply = nullptr;
    m_logInDialog->m_rememberMeCheckBox->setChecked(false);
    m_logInDialog->m_passwordLineEdit->clear();
    m_logInDialog->hide();
}

// Tells the user of configuration problems and returns whether a log-in is possible. With logIn
// set, problems that do not prevent the log-in pass in silence; without it the same problems are
// shown, yet the result is still true.
bool MainWindow::configurationCheck(bool logIn)
{
    if ((m_config.problems().isEmpty() && m_config.lineProblems.isEmpty()) || (logIn && m_config.canLogIn()))
        return true;
    QString text = m_config.path.isEmpty()
        ? translate("The configuration lacks values or holds values that do not read:")
        : translate("The configuration file %1 lacks values or holds values that do not read:").arg(m_config.path);
    text += QLatin1String("\n\n") + m_config.problemLines().join(QLatin1Char('\n'));
    if (!m_config.canLogIn())
        text += QLatin1String("\n\n") + translate("No log-in is possible until they are mended.");
    Prompt::critical(this, translate("Configuration"), text);
    return m_config.canLogIn();
}

void MainWindow::authenticationLogIn()
{
    if (!configurationCheck(true))
        return;
    QString const url = m_config.centralServiceUrl + QLatin1String("/Quorvane/v1/LogIn?app_key=")
        + ServiceRequest::encoded(m_authentication.appKey);
    QUrl const address(url, QUrl::TolerantMode);
    // Checked before the email and password are read from the dialog, since the request below
    // carries both in a header. An address without a host is refused here too, and the message
    // shows it only in its redacted form.
    if (!address.isValid() || address.host().isEmpty() || !ServiceRequest::mayCarryCredentials(address)) {
        Prompt::critical(this, translate("Log-in failed"),
                         translate("The central service address %1 is neither https nor a local address; "
                                   "the log-in is not sent over it.")
                             .arg(ServiceRequest::redacted(address)));
        return;
    }
    // Each attempt is a session of its own: the reply of an earlier one, or
    // of one cancelled, is dropped unread. The account taken from the reply
    // keeps the credentials this attempt sent, whatever the dialog shows by
    // then.
    ServiceSession::advance();
    m_waitCursor.release(m_logInReply.data());
    m_logInEmail = m_logInDialog->m_emailLineEdit->text();
    m_logInPassword = m_logInDialog->m_passwordLineEdit->text();
    QNetworkRequest request(address);
    // Basic authentication joins the two with a colon and encodes the UTF-8 bytes in Base64: "a:b"
    // becomes "YTpi". The receiver splits at the first colon, so a password may contain colons but
    // the email may not.
    QString const credentials = m_logInEmail + QLatin1Char(':') + m_logInPassword;
    request.setRawHeader("Authorization", QByteArrayLiteral("Basic ") + credentials.toUtf8().toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    m_logInReply = ServiceCall::send(m_networkAccessManager, "GET", request);
    m_waitCursor.hold(m_logInReply);
}

// The log-in reply's Authentication element, read into the record.
bool MainWindow::logInReplyHandle()
{
    // Set before the test below, so a reply that changes nothing still counts as handled.
    m_logInReplyHandled = true;
    if (m_settingsDialog)
        return true;  // an account is active already: a late reply changes nothing
    // The remembered names are copied before the reply is read into the same record, and the
    // callback captures the copies by value because it may run after this method has returned.
    QString const savedFullName = m_authentication.organisationFullName;
    QString const savedShortName = m_authentication.organisationShortName;
    QString const savedUsername = m_authentication.username;
    // The five lists are cleared together, since one index has to mean the same account in all of
    // them; leftovers of an earlier reply would shift the new entries.
    m_authentication.organisationFullNames.clear();
    m_authentication.organisationShortNames.clear();
    m_authentication.organisationBaseUrls.clear();
    m_authentication.usernames.clear();
    m_authentication.supportEmails.clear();
    // Read in the steps of a large reply's read: a long list of accounts
    // does not hold the window still.
    quint64 const session = ServiceSession::current();
    parseChild(m_authentication, QStringLiteral("Authentication"),
               [this, session, savedFullName, savedShortName, savedUsername](bool) {
                   // Logged in anew or out while it was read: it is no one's.
                   if (ServiceSession::current() == session && !m_settingsDialog)
                       logInAccountsRead(savedFullName, savedShortName, savedUsername);
               });
    return true;
}

// The accounts the log-in reply named: one is taken, or the user chooses.
void MainWindow::logInAccountsRead(QString const &savedFullName, QString const &savedShortName,
                                   QString const &savedUsername)
{
    int const count = m_authentication.organisationFullNames.size();
    QStringList const labels = accountChooserFill();

    // An answer without accounts ends the attempt: the record goes back to its reset state and no
    // settings dialog is created, so a new log-in can start.
    if (count == 0) {
        m_authentication.reset();
        m_authenticationAccountComboBox->clear();
        Prompt::critical(this, translate("Log-in failed"),
                         translate("Your email address and password are linked to no Quorvane account."));
        return;
    }
    // With a single account there is nothing to choose. The empty names tell accountTake to read
    // them from the lists.
    if (count == 1) {
        accountTake(0, QString(), QString());
        return;
    }
    // A remembered account is taken without asking, but only if both names are still in the reply.
    // If it is gone, the user is asked as at a first log-in.
    if (!savedFullName.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            if (m_authentication.organisationFullNames.at(i) == savedFullName
                && m_authentication.usernames.at(i) == savedUsername) {
                // Put back before the call, because accountTake leaves the short name alone when
                // it is given names.
                m_authentication.organisationShortName = savedShortName;
                accountTake(i, savedFullName, savedUsername);
                return;
            }
        }
    }
    QInputDialog question(this);
    question.setWindowTitle(translate("Select account"));
    question.setLabelText(translate("Your email address and password is linked to \nseveral Quorvane accounts.\n\n"
                                    "Which one would you like to use?"));
    question.setComboBoxItems(labels);
    question.setComboBoxEditable(false);
    question.setTextValue(labels.first());
    QString fullName;
    QString username;
    // The question runs its own event loop, in which the dialog can be cancelled or another log-in
    // started. If the number has moved on by then, the method returns without a reset, as the
    // record may belong to the newer attempt.
    quint64 const attempt = ServiceSession::current();
    bool const chosen = Prompt::exec(&question) == QDialog::Accepted;
    // Cancelled or logged in anew while the question was open.
    if (ServiceSession::current() != attempt)
        return;
    if (chosen && splitLabel(question.textValue(), &fullName, &username)) {
        // The labels are sorted, so the position of the chosen one says nothing about the list
        // index; the account is looked up by both names.
        for (int i = 0; i < count; ++i) {
            if (m_authentication.organisationFullNames.at(i) == fullName && m_authentication.usernames.at(i) == username) {
                accountTake(i, QString(), QString());
                return;
            }
        }
    }
    // Reached when the question was declined or the choice matched no account. The record and the
    // combo box are emptied, as if no reply had come.
    m_authentication.reset();
    m_authenticationAccountComboBox->clear();
    return;
}

// Takes the account at index; a remembered account keeps the remembered
// names (fullName and username given) and the short name set by the caller.
void MainWindow::accountTake(int index, QString const &fullName, QString const &username)
{
    if (fullName.isEmpty()) {
        m_authentication.organisationFullName = m_authentication.organisationFullNames.at(index);
        m_authentication.organisationShortName = m_authentication.organisationShortNames.at(index);
        m_authentication.username = m_authentication.usernames.at(index);
    } else {
        m_authentication.organisationFullName = fullName;
        m_authentication.username = username;
    }
    // The address and the support email come from the reply in both cases, so a remembered account
    // picks up changes to them. The email is the one sent with this attempt, not what the dialog
    // holds now.
    m_authentication.organisationBaseUrl = m_authentication.organisationBaseUrls.at(index);
    m_authentication.supportEmail = m_authentication.supportEmails.at(index);
    m_authentication.email = m_logInEmail;
    m_authentication.forgetHeld();
    // A log-in whose password cannot be kept would send every later request
    // without it.
    if (!m_authentication.setPassword(m_logInPassword)) {
        m_authentication.reset();
        m_authenticationAccountComboBox->clear();
        configurationCheck(true);
        return;
    }

    QString const label =
        m_authentication.organisationFullName + QLatin1String(" (") + m_authentication.username + QLatin1Char(')');
    // The combo box is sorted, so the entry is found by its label and not by index. The match
    // respects case, since two usernames may differ in nothing else.
    int const item = m_authenticationAccountComboBox->findText(label, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        m_authenticationAccountComboBox->setCurrentIndex(item);
    showLogInState(m_statusbar, translate("Logged in as ") + label);
    m_logInOutToolButton->setText(translate("Log Out"));
    m_logInOutToolButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/32x32/log_out.png")));
    m_logInDialog->hide();
    // From here on m_settingsDialog is set, so a late log-in reply is ignored and the tool button
    // asks about logging out.
    settingsDialogCreate(false);
    m_settingsToolButton->setEnabled(true);
}

// Creates the settings dialog for the account now in m_authentication and connects it to the
// window. The dialog is given the address of that record, not a copy, so later changes to the
// record are visible through it. An earlier dialog has to be deleted before the call, as
// accountsForgetOld does, because the pointer is simply overwritten.
void MainWindow::settingsDialogCreate(bool resize)
{
    // A setup remembered from an earlier session is not the new user's yet.
    setupForget();
    m_settingsDialog = new SettingsDialog(this, &m_authentication, m_config.centralServiceUrl);
    m_settingsDialog->setModal(true);
    if (resize)
        m_settingsDialog->resize(800, 600);
    connect(m_settingsDialog, &SettingsDialog::loaded, this, &MainWindow::settingsLoaded);
    connect(m_settingsDialog, &SettingsDialog::setupSettingsLoaded, this, &MainWindow::setupSettingsLoaded);
    connect(m_settingsDialog, &SettingsDialog::serviceReached, this, &MainWindow::serviceReachNoted);
    connect(m_settingsDialog, &SettingsDialog::rightsChanged, this, &MainWindow::setupRightsFollow);
    connect(m_settingsDialog, &SettingsDialog::ownUsernameChanged, this, &MainWindow::accountRenamed);
    connect(m_settingsDialog, &SettingsDialog::loadSlow, this, &MainWindow::loadSlowNoted);
    connect(m_settingsDialog, &SettingsDialog::shownRecordsChanged, this, &MainWindow::navBarFollowStore);
    // This points into the dialog, so it has to be set back to null before the dialog is deleted;
    // accountsForgetOld does so.
    m_analytics->m_analyticsClicks.users = &m_settingsDialog->users;
    // Integration passwords are scrambled with the deployment's key.
    m_settingsDialog->integrationsPasswordKey = m_config.scramblerKey;
    m_settingsDialog->integrationsPasswordKeySet = m_config.scramblerKeySet;
    m_supportToolButton->setVisible(!m_authentication.supportEmail.isEmpty());
}

// Everything of the account being left goes before another one loads; the
// request pump and the click timer run on.
void MainWindow::accountsForgetOld()
{
    pendingStopLoading();
    m_dashboards->m_dashboardUpdateTimer.stop();
    // pendingStopLoading has just stopped this timer along with the others. It is started again
    // because the next account's requests need it.
    m_requestTimer.start();
    // The next account's replies judge the service afresh; the status bar
    // tells of the leave.
    m_serviceUnreached = false;
    m_serviceReachCovered.clear();
    m_serviceReachDropped = 0;
    loadSlowNoted(QString());
    // Nothing sent for the account being left is read any more.
    ServiceSession::advance();
    valuesDropPending();
    sensorNetworkWritesForget();
    m_sensorNetwork->m_gatewayLog.clear();
    m_sensorNetwork->m_nodeLog.clear();
    m_analytics->m_analyticsServerLog.clear();
    m_sensorNetwork->m_gatewayCommands.clear();
    m_sensorNetwork->m_nodeCommands.clear();
    // The clears above act on the logs and commands themselves, not on the models, so each model
    // is handed its emptied source again.
    m_sensorNetwork->m_gatewayLogModel.setLog(&m_sensorNetwork->m_gatewayLog);
    m_sensorNetwork->m_nodeLogModel.setLog(&m_sensorNetwork->m_nodeLog);
    m_analytics->m_analyticsServerLogModel.setLog(&m_analytics->m_analyticsServerLog);
    m_sensorNetwork->m_gatewayCommandsModel.setGatewayCommands(&m_sensorNetwork->m_gatewayCommands);
    m_sensorNetwork->m_nodeCommandsModel.setNodeCommands(&m_sensorNetwork->m_nodeCommands);
    m_analytics->m_analyticsApi.clear();
    m_analytics->m_analyticsClicks.clear();
    m_analytics->m_analyticsClicks.users = nullptr;
    m_analytics->m_analyticsDatabase.clear();
    m_analytics->m_analyticsDatabase.setupDevices = nullptr;
    analyticsAccountForget();
    dashboardSavesForget();
    setupForget();
    navBarClear();
    m_currentDashboard = nullptr;
    m_setupsComboBox->clear();
    m_mainStackedWidget->setCurrentWidget(m_emptyWidget);
    sensorNetworkClear();
    // Deleted last, after the pointer to its users has been dropped above. The null that follows
    // makes parseElement skip account data until the next dialog exists.
    delete m_settingsDialog;
    m_settingsDialog = nullptr;
}

// Follows a change of the user's own username through the account lists, the combo box, the
// remembered setups and the status bar. The settings dialog stays, since the account itself is the
// same.
void MainWindow::accountRenamed(QString const &before, QString const &after)
{
    QString const fullName = m_authentication.organisationFullName;
    QString const oldLabel = fullName + QLatin1String(" (") + before + QLatin1Char(')');
    QString const newLabel = fullName + QLatin1String(" (") + after + QLatin1Char(')');
    // Users are the organisation's: only its own account of that name.
    for (int i = 0; i < m_authentication.usernames.size(); ++i)
        if (m_authentication.organisationFullNames.value(i) == fullName
            && m_authentication.organisationShortNames.value(i) == m_authentication.organisationShortName
            && m_authentication.usernames.at(i) == before)
            m_authentication.usernames[i] = after;
    // The new name may sort elsewhere and the refill selects the first entry, so the account's
    // entry is looked up and selected again.
    accountChooserFill();
    m_authenticationAccountComboBox->setCurrentIndex(
        m_authenticationAccountComboBox->findText(newLabel, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // The remembered setups are keyed by the account label. Moving the entry to the new label
    // keeps the selection, which would otherwise stay under a name no longer in use.
    if (m_lastSelectedSetups.contains(oldLabel))
        m_lastSelectedSetups.insert(newLabel, m_lastSelectedSetups.take(oldLabel));
    if (m_lastSelectedSetupIds.contains(oldLabel))
        m_lastSelectedSetupIds.insert(newLabel, m_lastSelectedSetupIds.take(oldLabel));
    showLogInState(m_statusbar, translate("Logged in as ") + newLabel);
}

// Switches to the account whose label is current in the combo box. The index argument is unused
// because it counts sorted entries, not list positions. Email and password stay as they are, since
// one log-in named all the listed accounts.
void MainWindow::authenticationAccountActivated(int)
{
    QString fullName;
    QString username;
    if (!splitLabel(m_authenticationAccountComboBox->currentText(), &fullName, &username))
        return;
    // The account of both names: one organisation may list several users.
    int index = -1;
    for (int i = 0; i < m_authentication.organisationFullNames.size() && index < 0; ++i)
        if (m_authentication.organisationFullNames.at(i) == fullName && m_authentication.usernames.value(i) == username)
            index = i;
    if (index < 0)
        return;
    // Pending writes get their answers while the record still describes the account being left;
    // after the assignments below it describes the new one.
    pendingFlush();
    analyticsAccountLeave();
    m_authentication.organisationFullName = fullName;
    m_authentication.organisationShortName = m_authentication.organisationShortNames.at(index);
    m_authentication.organisationBaseUrl = m_authentication.organisationBaseUrls.at(index);
    m_authentication.supportEmail = m_authentication.supportEmails.at(index);
    m_authentication.username = username;
    m_authentication.forgetHeld();
    showLogInState(m_statusbar, translate("Logged in as ") + username + QLatin1String(" @ ") + fullName);
    accountsForgetOld();
    settingsDialogCreate(true);
}

void MainWindow::authenticationLogOut()
{
    // Comes first because the reset below empties the record that the pending writes belong to.
    pendingFlush();
    showLogInState(m_statusbar, translate("Not logged in"));
    m_logInOutToolButton->setText(translate("Log In"));
    m_logInOutToolButton->setIcon(QIcon(QStringLiteral(":/Quorvane/icons/32x32/log_in.png")));
    m_logInDialog->m_rememberMeCheckBox->setChecked(false);
    m_logInDialog->m_passwordLineEdit->clear();
    analyticsAccountLeave();
    // The email is carried over the reset, so it outlives the log-out while the rest of the record
    // does not.
    QString const email = m_authentication.email;
    m_authentication.reset();
    m_authentication.email = email;
    m_authenticationAccountComboBox->clear();
    m_logInDialog->show();
    accountsForgetOld();
    // The emptied groups keep their headings, as before the first log-in.
    for (NavBarGroup *group : {m_navBarDashboardsGroup, m_navBarPlantsGroup, m_navBarSensorNetworkGroup,
                               m_navBarModelsGroup, m_navBarDevicesGroup})
        group->show();
    m_settingsToolButton->setEnabled(false);
    m_supportToolButton->hide();
    // Cleared here and not in accountsForgetOld, which an account switch runs as well: the
    // selections last across a switch but not beyond a log-out.
    m_lastSelectedSetups.clear();
    m_lastSelectedSetupIds.clear();
}
