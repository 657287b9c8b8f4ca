/*
 * Drives the users page and carries a change of the logged-in user's own name or password into the
 * log-in record. Choosing a user sends a GET, and usersItemDisplay later fills the editors
 * according to the rights of the logged-in user; edits go into the User held in users and queue
 * its id. Credentials a server has accepted end in usersCredentialsAcknowledged. If a write that
 * changes them fails, usersWriteFailed notes it in m_ownChangeOpen for that server, and usersProbe
 * tries them out there, with usersCredentialsProbed judging the answer.
 */
#include "settingsdialog.h"
#include "settingspage.h"

#include "authentication.h"
#include "prompt.h"
#include "servicecall.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTableView>

void SettingsDialog::usersWire()
{
    connect(m_usersAddToolButton, &QToolButton::clicked, this, &SettingsDialog::usersAddClicked);
    connect(m_usersRemoveToolButton, &QToolButton::clicked, this, &SettingsDialog::usersRemoveClicked);
    connect(m_usersListWidget, &QListWidget::currentItemChanged, this, &SettingsDialog::usersItemClicked);
    connect(m_usersUsernameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::usersUsernameTextEdited);
    // clicked comes from the user and not from setChecked, so clearing or filling the boxes queues
    // nothing.
    connect(m_usersAdminCheckBox, &QCheckBox::clicked, this, &SettingsDialog::usersAdminClicked);
    connect(m_usersAnalyticsCheckBox, &QCheckBox::clicked, this, &SettingsDialog::usersAnalyticsClicked);
    connect(m_usersFirstNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::usersFirstNameTextEdited);
    connect(m_usersLastNameLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::usersLastNameTextEdited);
    connect(m_usersEmailLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::usersEmailTextEdited);
    connect(m_usersPasswordLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::usersPasswordTextEdited);
    connect(m_usersConfirmPasswordLineEdit, &QLineEdit::textEdited, this,
            &SettingsDialog::usersConfirmPasswordTextEdited);
    connect(m_usersSearchLineEdit, &QLineEdit::textEdited, this, &SettingsDialog::usersSearchTextEdited);

    QMenu *menu = &usersSortAndFilterMenu;
    usersSortOrderAction = SettingsPage::caption(menu, this, "Sort order");
    usersSortOrderAscendingAction = SettingsPage::checkable(menu, this, "   Ascending", true);
    usersSortOrderDescendingAction = SettingsPage::checkable(menu, this, "   Descending", false);
    connect(usersSortOrderAscendingAction, &QAction::triggered, this, &SettingsDialog::usersSortOrderAscendingActivated);
    connect(usersSortOrderDescendingAction, &QAction::triggered, this,
            &SettingsDialog::usersSortOrderDescendingActivated);
    SettingsPage::attach(m_usersSortAndFilterToolButton, menu);

    permissionsWire();

    // Usable once a user is shown to an administrator.
    m_usersAddToolButton->setEnabled(false);
    m_usersRemoveToolButton->setEnabled(false);
}

// Returns the central URL first, followed by the organisation's if it differs. usersProbe depends
// on this order when it picks a URL with first() or last().
QStringList SettingsDialog::usersUrls(QString const &path) const
{
    QStringList urls{serviceRequest.centralUrl(QStringLiteral("/Users") + path)};
    QString organisation = serviceRequest.organisationUsersUrl();
    // The path goes in right behind "/Users", which is 6 characters long: "/Users?a=1" with the
    // path "/7" becomes "/Users/7?a=1". The URL has to contain "/Users?" for this.
    organisation.insert(organisation.indexOf(QLatin1String("/Users?")) + 6, path);
    if (organisation != urls.first())
        urls.append(organisation);
    return urls;
}

void SettingsDialog::usersListWidgetUpdate()
{
    SettingsPage page(m_usersListWidget, m_usersSearchLineEdit);
    usersPropertiesClear();
    const QStringList words = page.words();
    for (User const &user : qAsConst(users.items))
        if (SettingsPage::matches(words, {user.Username, user.FirstName, user.LastName, user.Email}))
            page.add(user.Id, user.Username);
    const bool ascending = !usersSortOrderAscendingAction || usersSortOrderAscendingAction->isChecked();
    // usersItemClicked sends a request, so a rebuild that returns an item fetches that user again,
    // even when it was caused by one typed search letter.
    if (QListWidgetItem *item = page.end(ascending, usersCurrent ? usersCurrent->Id : -1))
        usersItemClicked(item);
}

void SettingsDialog::usersPropertiesClear()
{
    for (QLineEdit *field : {m_usersUsernameLineEdit, m_usersFirstNameLineEdit, m_usersLastNameLineEdit,
                             m_usersEmailLineEdit, m_usersPasswordLineEdit, m_usersConfirmPasswordLineEdit}) {
        field->clear();
        field->setEnabled(false);
    }
    m_usersIdLabel->setText(QStringLiteral("Id:"));
    m_usersIdLabel->setEnabled(false);
    m_usersPasswordOkLabel->hide();
    m_usersRolesLabel->hide();
    for (QCheckBox *box : {m_usersAdminCheckBox, m_usersAnalyticsCheckBox}) {
        box->setChecked(false);
        box->setEnabled(false);
        box->hide();
    }
    m_usersPermissionsTableView->setEnabled(false);
    m_usersPermissionsAddToolButton->setEnabled(false);
    m_usersPermissionsRemoveToolButton->setEnabled(false);
}

void SettingsDialog::usersItemClicked(QListWidgetItem *item)
{
    usersPropertiesClear();
    if (!item)
        return;
    User *user = users.userWithId(SettingsPage::id(item));
    if (!user)
        return;
    // Shown when the fetch reply arrives.
    send(QStringLiteral("GET"), serviceRequest.centralUrl(QStringLiteral("/Users/") + QString::number(user->Id)));
}

User *SettingsDialog::userShown()
{
    return users.userWithId(SettingsPage::id(m_usersListWidget->currentItem()));
}

void SettingsDialog::usersItemDisplay()
{
    User *user = userShown();
    if (!user)
        return;
    // The rights on this page come from the logged-in user's own record, so without it nothing is
    // filled in or enabled.
    User const *me = users.loggedIn(authentication->username);
    if (!me)
        return;
    const bool admin = me->Admin;
    // Comparing addresses tells whether the shown user is the logged-in one, as long as both
    // lookups lead to the same element of users.
    const bool own = me == user;
    m_usersAddToolButton->setEnabled(admin);
    m_usersRemoveToolButton->setEnabled(admin);
    SettingsPage::showText(m_usersUsernameLineEdit, user->Username);
    m_usersUsernameLineEdit->setEnabled(admin);
    m_usersIdLabel->setText(QStringLiteral("Id: ") + QString::number(user->Id));
    m_usersIdLabel->setEnabled(true);
    // The permissions table follows the user being displayed, not one that has merely been clicked
    // and is still being fetched.
    permissionsFilter(user->Id);
    SettingsPage::showText(m_usersFirstNameLineEdit, user->FirstName);
    SettingsPage::showText(m_usersLastNameLineEdit, user->LastName);
    SettingsPage::showText(m_usersEmailLineEdit, user->Email);
    for (QLineEdit *field : {m_usersFirstNameLineEdit, m_usersLastNameLineEdit, m_usersEmailLineEdit})
        field->setEnabled(admin);
    for (QLineEdit *field : {m_usersPasswordLineEdit, m_usersConfirmPasswordLineEdit}) {
        field->clear();
        // This is the one thing a user without administrator rights can edit, and only for the own
        // account.
        field->setEnabled(admin || own);
    }
    if (admin) {
        m_usersRolesLabel->show();
        m_usersAdminCheckBox->show();
        m_usersAdminCheckBox->setChecked(user->Admin);
        // An administrator sees this box, but can change it only if the own record has Hidden set.
        m_usersAdminCheckBox->setEnabled(me->Hidden);
        m_usersAnalyticsCheckBox->show();
        m_usersAnalyticsCheckBox->setChecked(user->Analytics);
        m_usersAnalyticsCheckBox->setEnabled(true);
        m_usersPermissionsTableView->setEnabled(true);
        m_usersPermissionsAddToolButton->setEnabled(true);
        m_usersPermissionsRemoveToolButton->setEnabled(true);
    }
    // Set last, once the editors show this user. usersUsernameTextEdited compares against it, so a
    // name is not given to a user who is not displayed yet.
    usersCurrent = user;
}

void SettingsDialog::usersAddClicked()
{
    pageAdd(KindUsers, tr("a user"), usersUrls(QString()), SettingsPage::body(QString(), false));
}

void SettingsDialog::usersRemoveClicked()
{
    const auto answer = Prompt::question(
        this, QStringLiteral("Remove user"),
        QStringLiteral("Are you sure you want to remove the user?\n\nThis user will no longer be able to log into the "
                       "system."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // Looked up after the answer, so the user removed is the one that is current in the list at
    // that moment.
    User *user = userShown();
    if (!user)
        return;
    pageRemove(KindUsers, user->Id, tr("the user \"%1\"").arg(user->Username),
               usersUrls(QStringLiteral("/") + QString::number(user->Id)));
}

void SettingsDialog::usersUsernameTextEdited(QString const &text)
{
    User *user = userShown();
    if (!user || user != usersCurrent)
        return;
    QString base = text;
    // Spaces are removed everywhere and not just at the ends: "plant room" becomes "plantroom",
    // and a text of spaces alone ends up as the fallback name.
    base.remove(QLatin1Char(' '));
    if (base.isEmpty())
        base = QStringLiteral("user");
    // Found before the rename: the log-in record follows it on acknowledgement.
    ownUserId();
    const QString name
        = SettingsPage::uniqueName(base, [&](QString const &n) { return users.count(n) > (user->Username == n ? 1 : 0); }, QString());
    user->Username = name;
    m_usersListWidget->currentItem()->setText(name);
    SettingsPage::showKeepingCursor(m_usersUsernameLineEdit, name);
    SettingsPage::pend(usersPendingUpdates, user->Id);
}

void SettingsDialog::usersFieldEdited(QString User::*field, QString const &text)
{
    if (User *user = userShown()) {
        // The member pointer selects what is written, so &User::Email puts the text into
        // user->Email. Unlike the user name, these fields are stored as typed, with no check for
        // empty or duplicate values.
        user->*field = text;
        SettingsPage::pend(usersPendingUpdates, user->Id);
    }
}

void SettingsDialog::usersFirstNameTextEdited(QString const &text) { usersFieldEdited(&User::FirstName, text); }
void SettingsDialog::usersLastNameTextEdited(QString const &text) { usersFieldEdited(&User::LastName, text); }
void SettingsDialog::usersEmailTextEdited(QString const &text) { usersFieldEdited(&User::Email, text); }

void SettingsDialog::usersAdminClicked(bool checked)
{
    if (User *user = userShown()) {
        user->Admin = checked;
        SettingsPage::pend(usersPendingUpdates, user->Id);
    }
}

void SettingsDialog::usersAnalyticsClicked(bool checked)
{
    if (User *user = userShown()) {
        user->Analytics = checked;
        SettingsPage::pend(usersPendingUpdates, user->Id);
    }
}

void SettingsDialog::usersPasswordEdited()
{
    m_usersPasswordOkLabel->hide();
    User *user = userShown();
    if (!user)
        return;
    // Emptied before the comparison, so a password that matched earlier does not remain once the
    // two fields differ. One more letter typed into either field after a match clears it until the
    // other field follows.
    user->Password.clear();
    const QString password = m_usersPasswordLineEdit->text();
    if (password.isEmpty() || password != m_usersConfirmPasswordLineEdit->text())
        return;
    m_usersPasswordOkLabel->show();
    user->Password = password;
    SettingsPage::pend(usersPendingUpdates, user->Id);
    // The login record takes a new own password only once the service has
    // acknowledged it (usersAcknowledged), so a refusal cannot lock us out.
    networkUpdate();
}

void SettingsDialog::usersPasswordTextEdited(QString const &) { usersPasswordEdited(); }
void SettingsDialog::usersConfirmPasswordTextEdited(QString const &) { usersPasswordEdited(); }

int SettingsDialog::ownUserId()
{
    User const *me = users.loggedIn(authentication->username);
    // Without a record for the logged-in user the answer is -1.
    return me ? me->Id : -1;
}

void SettingsDialog::usersCredentialsAcknowledged(int server, QString const &username, QString const &password)
{
    if (server < 0 || server >= ServerCount)
        return;
    // An acknowledgement settles what was open for this server, unless a probe is still running,
    // whose reply needs the entry. usersCredentialsProbed lowers the flag before it calls here, so
    // its own entry is reset as well.
    if (!m_ownChangeOpen[server].probing)
        m_ownChangeOpen[server] = OwnChangeOpen();
    // With one users URL both ends are the one server that answered.
    QList<Authentication::Server> ends;
    if (usersServerCount() == 1)
        ends = {Authentication::Server::Central, Authentication::Server::Organisation};
    else
        ends = {server == ServerFirst ? Authentication::Server::Central : Authentication::Server::Organisation};
    const QString before = authentication->username;
    for (Authentication::Server end : qAsConst(ends)) {
        // An empty name or password means that this part did not change, so the one already held
        // for that server is kept. After a change of password alone, the name therefore stays as
        // it was.
        const QString kept = password.isEmpty() ? authentication->passwordOn(end) : password;
        const QString name = username.isEmpty() ? authentication->usernameOn(end) : username;
        authentication->holdOn(end, name, kept);
    }
    // Settled everywhere: a later change of the same is told anew.
    if (!authentication->serversDiffer() && m_ownChangeOpen[ServerFirst].id < 0
        && m_ownChangeOpen[ServerOrganisationUsers].id < 0)
        m_ownChangeTold = QPair<QString, QString>();
    // The record's own name changes only once both servers hold the same.
    if (authentication->username != before) {
        // The window's labels and account switch take the new name too.
        emit ownUsernameChanged(before, authentication->username);
        // Rights and the users page show the own user under the new name.
        dialogUpdate();
        usersItemDisplay();
    }
}

void SettingsDialog::usersWriteFailed(PutInfo const &put, QString const &reason)
{
    if (put.kind != KindUsers || put.server < 0 || put.server >= ServerCount)
        return;
    OwnChangeOpen &open = m_ownChangeOpen[put.server];
    // A running probe still needs its entry when the reply arrives, so a further failure must not
    // replace it.
    if (open.probing)
        return;
    const Authentication::Server end
        = put.server == ServerFirst ? Authentication::Server::Central : Authentication::Server::Organisation;
    // Looks for the entry whose name or password differs from what is held for this server. The
    // first one found is opened and probed and ends the loop, as there is room for one open change
    // per server.
    for (auto it = put.credentials.cbegin(); it != put.credentials.cend(); ++it) {
        const QString username = it.value().first;
        // An empty password was not part of the change. The held one takes its place, so that the
        // probe has a complete pair to log in with.
        const QString password = it.value().second.isEmpty() ? authentication->passwordOn(end) : it.value().second;
        if (username == authentication->usernameOn(end) && password == authentication->passwordOn(end))
            continue;  // nothing of the log-in changed on that server
        open = OwnChangeOpen();
        open.id = it.key();
        open.sent = qMakePair(username, password);
        open.reason = reason;
        usersProbe(put.server);
        return;
    }
}

// Probes once more when a request is refused while a change is still open on that server, and
// returns true if that probe is under way. An id below 0 means nothing is open. The retried flag
// allows this once per open change, so a server that refuses old and new credentials alike does
// not cause endless probes.
bool SettingsDialog::usersRefusedAfterOpenChange(PutInfo const &put)
{
    if (put.kind != KindUsers || put.server < 0 || put.server >= ServerCount)
        return false;
    OwnChangeOpen &open = m_ownChangeOpen[put.server];
    if (open.id < 0 || open.probing || open.retried)
        return false;
    open.retried = true;
    usersProbe(put.server);
    // usersProbe can give up before sending, so its flag decides the result.
    return open.probing;
}

// Asks a server for the user's own record with the new credentials, so that the answer shows
// whether the change was stored there. The caller must have filled id and sent in the entry
// beforehand. The probing flag goes up only when the request is on its way, so an early return
// leaves the change open without waiting for a reply.
void SettingsDialog::usersProbe(int server)
{
    OwnChangeOpen &open = m_ownChangeOpen[server];
    const QString path = QStringLiteral("/") + QString::number(open.id);
    const QStringList urls = usersUrls(path);
    // With a single users URL, first() and last() are the same, so either server index reaches it.
    const QString url = server == ServerFirst ? urls.first() : urls.last();
    QNetworkRequest request;
    if (!serviceRequest.request(url, &request))
        return;
    // Basic authentication takes the name and password joined by a colon, in Base64. The pair
    // under test is used here and not the one held in authentication.
    request.setRawHeader("Authorization", QByteArrayLiteral("Basic ")
                                              + (open.sent.first + QLatin1Char(':') + open.sent.second).toUtf8().toBase64());
    // Its own manager: the answer is not one of the store's replies.
    if (!m_usersProbeManager)
        m_usersProbeManager = new QNetworkAccessManager(this);
    QNetworkReply *reply = ServiceCall::send(m_usersProbeManager, QByteArrayLiteral("GET"), request);
    if (!reply)
        return;
    open.probing = true;
    connect(reply, &QNetworkReply::finished, this, [this, reply, server] { usersCredentialsProbed(reply, server); });
}

void SettingsDialog::usersCredentialsProbed(QNetworkReply *reply, int server)
{
    // The deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    if (!ServiceCall::isCurrent(reply))
        return;
    OwnChangeOpen &open = m_ownChangeOpen[server];
    open.probing = false;
    // A reply without an HTTP status, as after a lost connection, gives 0 here. It is treated as
    // unknown, like any status other than 200 and 401.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 200) {
        // That server holds them: every later request to it goes with them.
        const QPair<QString, QString> sent = open.sent;
        // A copy is passed because the call resets the entry behind open, and its reference
        // parameters would be emptied before they are used.
        usersCredentialsAcknowledged(server, sent.first, sent.second);
        return;
    }
    if (status == 401) {
        // It still holds the old ones, under which the change goes again.
        open = OwnChangeOpen();
        return;
    }
    // Unknown still: told, and tried again should that server refuse the
    // old ones. Told once for a change both servers left open.
    if (m_ownChangeTold == open.sent)
        return;
    m_ownChangeTold = open.sent;
    // If name and password were both changed, the message speaks of the password; the user name is
    // mentioned only when the password equals the one held.
    const bool password = open.sent.second != authentication->passwordOn(
                              server == ServerFirst ? Authentication::Server::Central
                                                    : Authentication::Server::Organisation);
    QString text = tr("The service did not confirm the change of %1; it may have stored it. The new one may be in "
                      "force: if the service refuses the next requests, log in again with it.")
                       .arg(password ? tr("your password") : tr("your user name"));
    if (!open.reason.isEmpty())
        text += QLatin1String("\n\n") + open.reason;
    Prompt::warning(this, ServiceCall::unconfirmedTitle(ServiceCall::Write::Change), text);
}

void SettingsDialog::usersSaved(int id)
{
    User *user = users.userWithId(id);
    // The User would otherwise still carry the password at its next queued update.
    if (user)
        user->Password.clear();
}

void SettingsDialog::usersSortOrderAscendingActivated()
{
    SettingsPage::checkOnly(usersSortOrderAscendingAction, usersSortOrderDescendingAction);
    usersListWidgetUpdate();
}

void SettingsDialog::usersSortOrderDescendingActivated()
{
    // The rebuild reads only the ascending action, so that one has to be unchecked before the list
    // is sorted again.
    SettingsPage::checkOnly(usersSortOrderDescendingAction, usersSortOrderAscendingAction);
    usersListWidgetUpdate();
}

void SettingsDialog::usersSearchTextEdited(QString const &)
{
    usersListWidgetUpdate();
}
