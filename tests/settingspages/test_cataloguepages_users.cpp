/*
 * Drives the Users page of the settings dialog through its own widgets and checks the outcome in
 * three places: the requests a fake service received, the dialog's stored users and the log-in
 * record. User changes go to two servers, a central one and an organisation one, which may answer
 * in either order, refuse, fail or lose an answer. A test builds a Page, which opens the page over
 * a fixed set of users. Selecting a user triggers a fetch, edits mark the user as pending, and
 * networkUpdate or a confirmed password sends them. The log-in record and the rights found through
 * it must stay usable throughout.
 */
#include "cataloguefixture.h"
#include "servicecall.h"

#include <QTableView>

// Users page and the shown user's permissions.
namespace {
// Id 1 is the logged-in user, and the only one with Admin and Hidden attributes, so a test can
// take those rights away with a plain text replace. The others differ in which attributes are
// absent. User 3 has a username unlike its real name, and user 5 has a username alone, so defaults
// and searches by name can be told apart.
const QByteArray people =
    "<User Id=\"1\" Username=\"tester\" FirstName=\"Test\" LastName=\"Er\" Email=\"tester@example.org\" Admin=\"1\" Hidden=\"1\"></User>"
    "<User Id=\"2\" Username=\"annsmith\" Email=\"a@example.org\"></User>"
    "<User Id=\"3\" Username=\"x\" FirstName=\"Ann\" LastName=\"Smith\"></User>"
    "<User Id=\"4\" Username=\"y\" FirstName=\"Ann\" Email=\"only@mail.example\"></User>"
    "<User Id=\"5\" Username=\"bob\"></User>";

// The user's own fetch is answered from a table of ids.
void serveUsers(FakeService &service, QByteArray const &all = people)
{
    // The table is captured by value, so the handler does not depend on the caller's array staying
    // alive. A fetched id must be in the table, with Id as the first attribute of its element.
    service.onCentral("GET", QStringLiteral("Users/(\\d+)"), [all](FakeRequest const &, QRegularExpressionMatch const &m) {
        // The closing quote is part of the search text: without it, id 1 would also match an
        // element whose Id is 12.
        const QByteArray id = "Id=\"" + m.captured(1).toLatin1() + "\"";
        const int start = all.indexOf("<User " + id);
        // 7 is the length of "</User>", so the copied piece includes the closing tag.
        const int end = all.indexOf("</User>", start) + 7;
        return FakeService::ok(FakeService::reply(QStringLiteral("UsersGetWithId"), all.mid(start, end - start)));
    });
}

// Both servers hold the listed users, as the fake service keeps them.
void holdUsers(FakeService &service, QByteArray const &all = people)
{
    // Walks the text element by element and adds each as its own record; the default table gives
    // five. Each search starts where the last element ended, and the loop stops when indexOf
    // returns -1. The blank in "<User " keeps a surrounding "<Users>" from matching.
    int start = 0;
    while ((start = all.indexOf("<User ", start)) >= 0) {
        const int end = all.indexOf("</User>", start) + 7;
        service.organisation.add(QStringLiteral("Users"), QString::fromUtf8(all.mid(start, end - start)));
        start = end;
    }
}

// A fixture with the Users page already open. Its constructor arguments let a test change the
// users or give permissions before the dialog receives them, because both are handed to the base
// class first.
struct Page : PageFixture
{
    explicit Page(QByteArray const &users = people, QByteArray const &permissions = QByteArray())
        : PageFixture(permissions, {}, users)
    {
        // The answer for single users is registered before the page is opened, so that it is in
        // place for the first selection.
        serveUsers(f.service, users);
        child<QToolButton>("m_usersToolButton")->click();
    }
    // Selects the user and waits until its fetch has been shown.
    bool show(QString const &username)
    {
        // Counted before the selection: a test may call show() several times, and a fetch from an
        // earlier call must not pass for the new one.
        const int before = requests("GET", QStringLiteral("Users/\\d+")).size();
        select("m_usersListWidget", username);
        // Both conditions are needed. The count proves that this selection sent a fetch, and the
        // label proves that its reply was shown, since a selection leaves it at the bare "Id:"
        // until then. A selection that sends no fetch makes the wait fail, so tests move to
        // another user before showing the same one again.
        return waitFor([&] {
            return requests("GET", QStringLiteral("Users/\\d+")).size() > before
                && child<QLabel>("m_usersIdLabel")->text() != QLatin1String("Id:");
        });
    }
};
}

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data
// before its namesake to supply the rows. Tests build their own Page for each row, so no dialog or
// service state passes from one to the next.
class TestCataloguePagesUsers : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale, so that results which depend on it do not vary with the machine's
    // settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void search_data();
    void search();
    void selectionFetchesThenShows();
    void administratorPane();
    void nonAdministratorPane_data();
    void nonAdministratorPane();
    void adminWithoutHiddenFlag();
    void rename_data();
    void rename();
    void fieldEdits();
    void confirmedPassword();
    void ownPasswordEntersLoginOnlyWhenAcknowledged_data();
    void ownPasswordEntersLoginOnlyWhenAcknowledged();
    void ownPasswordSentIsTheOneAdopted();
    void ownRenameFollowedByLogin();
    void ownRenameOnTwoServers_data();
    void ownRenameOnTwoServers();
    void ownCredentialsAnswerLost_data();
    void ownCredentialsAnswerLost();
    void ownCredentialsChangeNeverLeft();
    void ownRenameKeepsRightsUntilAcknowledged_data();
    void ownRenameKeepsRightsUntilAcknowledged();
    void pendingUserKeepsEditsOnFetch();
    void addAndRemoveGoToBothServers();
    void removalOnTwoServers_data();
    void removalOnTwoServers();
    void additionOnTwoServers_data();
    void additionOnTwoServers();
    void addedUserFetchedOncePerReply();
    void removeAsksFirst();
    void permissionsTable();
    void permissionEditPendsAndUpdatesPages();
    void permissionRequests();
    void renderPage();
};

void TestCataloguePagesUsers::search_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("listed");
    // Without a search the whole list is expected, in ascending order of username and not of Id.
    QTest::newRow("none") << "" << QStringList{"annsmith", "bob", "tester", "x", "y"};
    // User 2 has only a username and an e-mail address, so it must be found by "annsmith" in spite
    // of the blank typed. User 3 is found by first and last name. User 4 is also an Ann but has no
    // last name, so it stays out.
    QTest::newRow("ann smith") << "ann smith" << QStringList{"annsmith", "x"};
    // Part of an address is enough, and the match is on a field that the list does not show.
    QTest::newRow("by e-mail") << "only@mail" << QStringList{"y"};
}

void TestCataloguePagesUsers::search()
{
    QFETCH(QString, search);
    QFETCH(QStringList, listed);
    Page p;
    // The row without a search types nothing, so it checks the list as it first appears.
    if (!search.isEmpty())
        p.type("m_usersSearchLineEdit", search);
    QCOMPARE(p.texts("m_usersListWidget"), listed);
    // The action is looked up by its text, and the leading blanks belong to that text.
    p.action("m_usersSortAndFilterToolButton", QStringLiteral("   Descending"))->trigger();
    // Reversing the same expectation shows that the sort direction changes the order alone and
    // that the filter stays in force.
    std::reverse(listed.begin(), listed.end());
    QCOMPARE(p.texts("m_usersListWidget"), listed);
}

void TestCataloguePagesUsers::selectionFetchesThenShows()
{
    Page p;
    // Uses select() and not show(), because show() would wait past the cleared state that is
    // checked next.
    p.select("m_usersListWidget", QStringLiteral("bob"));
    // Cleared until the fetch reply arrives.
    QCOMPARE(p.child<QLabel>("m_usersIdLabel")->text(), QStringLiteral("Id:"));
    QVERIFY(p.expect("GET", QStringLiteral("Users/5"), 1));
    FakeRequest const r = p.requests("GET", QStringLiteral("Users/5")).first();
    QCOMPARE(r.endpoint, FakeRequest::Central);
    // The selection's fetch carries the application key and nothing else in its query.
    QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key"));
    QVERIFY(PageFixture::waitFor([&] { return p.child<QLabel>("m_usersIdLabel")->text() == QLatin1String("Id: 5"); }));
    QCOMPARE(p.child<QLineEdit>("m_usersUsernameLineEdit")->text(), QStringLiteral("bob"));
    // This compares pointers: the current user must be the very object kept in the list, not a
    // copy, or edits made through one would be missing from the other.
    QCOMPARE(p.store->usersCurrent, p.store->users.userWithId(5));
}

// The logged-in user has both Admin and Hidden set, the case with the most rights. The user shown
// is someone else, so the open fields come from those rights and not from it being the own entry.
void TestCataloguePagesUsers::administratorPane()
{
    Page p;
    QVERIFY(p.show(QStringLiteral("x")));
    // The field's name is passed as the failure message, because the line number alone would not
    // tell which pass of the loop failed.
    for (const char *field : {"m_usersUsernameLineEdit", "m_usersFirstNameLineEdit", "m_usersLastNameLineEdit",
                              "m_usersEmailLineEdit", "m_usersPasswordLineEdit", "m_usersConfirmPasswordLineEdit"})
        QVERIFY2(p.child<QLineEdit>(field)->isEnabled(), field);
    QCOMPARE(p.child<QLineEdit>("m_usersFirstNameLineEdit")->text(), QStringLiteral("Ann"));
    // isHidden() reports whether the widget itself was hidden. isVisible() would also be false
    // while the surrounding window is not shown, and could not tell the two apart.
    QVERIFY(!p.child<QCheckBox>("m_usersAdminCheckBox")->isHidden());
    QVERIFY(p.child<QCheckBox>("m_usersAdminCheckBox")->isEnabled());
    QVERIFY(!p.child<QCheckBox>("m_usersAdminCheckBox")->isChecked());
    // The element of user 3 has neither attribute: a missing Admin reads as off, while a missing
    // Analytics reads as on.
    QVERIFY(p.child<QCheckBox>("m_usersAnalyticsCheckBox")->isChecked());
    QVERIFY(!p.child<QLabel>("m_usersRolesLabel")->isHidden());
    QVERIFY(p.child<QTableView>("m_usersPermissionsTableView")->isEnabled());
    QVERIFY(p.child<QToolButton>("m_usersAddToolButton")->isEnabled());
    QVERIFY(p.child<QToolButton>("m_usersRemoveToolButton")->isEnabled());
}

void TestCataloguePagesUsers::nonAdministratorPane_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("passwords");
    // Without administrator rights, the own password is the one thing that stays editable, and
    // just on the own entry.
    QTest::newRow("own entry") << "tester" << true;
    QTest::newRow("someone else") << "bob" << false;
}

void TestCataloguePagesUsers::nonAdministratorPane()
{
    QFETCH(QString, shown);
    QFETCH(bool, passwords);
    QByteArray users = people;
    // User 1 alone has this attribute, so the replace affects the logged-in user only. Its Hidden
    // flag stays set, which shows that the flag gives no rights without Admin.
    users.replace("Admin=\"1\"", "Admin=\"0\"");
    Page p(users);
    QVERIFY(p.show(shown));
    for (const char *field : {"m_usersUsernameLineEdit", "m_usersFirstNameLineEdit", "m_usersEmailLineEdit"})
        QVERIFY2(!p.child<QLineEdit>(field)->isEnabled(), field);
    // Both password fields must follow the same rule, since a password takes effect only once the
    // two agree.
    QCOMPARE(p.child<QLineEdit>("m_usersPasswordLineEdit")->isEnabled(), passwords);
    QCOMPARE(p.child<QLineEdit>("m_usersConfirmPasswordLineEdit")->isEnabled(), passwords);
    QVERIFY(p.child<QCheckBox>("m_usersAdminCheckBox")->isHidden());
    QVERIFY(p.child<QLabel>("m_usersRolesLabel")->isHidden());
    QVERIFY(!p.child<QTableView>("m_usersPermissionsTableView")->isEnabled());
    QVERIFY(!p.child<QToolButton>("m_usersPermissionsAddToolButton")->isEnabled());
    QVERIFY(!p.child<QToolButton>("m_usersAddToolButton")->isEnabled());
}

// Covers the step between the two panes above: an administrator without the Hidden flag sees who
// is an administrator but cannot change it.
void TestCataloguePagesUsers::adminWithoutHiddenFlag()
{
    QByteArray users = people;
    users.replace("Hidden=\"1\"", "Hidden=\"0\"");
    // Bob is made an administrator so that the box has a tick to show. An unticked box could not
    // be told from one that was never filled in.
    users.replace("<User Id=\"5\" Username=\"bob\">", "<User Id=\"5\" Username=\"bob\" Admin=\"1\">");
    Page p(users);
    QVERIFY(p.show(QStringLiteral("bob")));
    QCheckBox *admin = p.child<QCheckBox>("m_usersAdminCheckBox");
    QVERIFY(!admin->isHidden());
    QVERIFY(admin->isChecked());
    QVERIFY(!admin->isEnabled());
}

void TestCataloguePagesUsers::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // A username may not be empty, so the page puts "user" in its place. Blanks are removed first,
    // which is why a text of blanks alone ends the same way.
    QTest::newRow("emptied") << "" << "user";
    QTest::newRow("blanks only") << "   " << "user";
    // "bob" belongs to user 5, so the edited user gets the same name with a number added, here
    // "bob2".
    QTest::newRow("another's name") << "bob" << "bob2";
    QTest::newRow("blank removed") << "a nn" << "ann";
    // The edited user does not count against itself.
    QTest::newRow("own name pasted") << "x" << "x";
    // Once the blank is removed, the text equals the user's present name. If the edited user were
    // compared with itself, the result would be "x2".
    QTest::newRow("blank after the own name") << "x " << "x";
}

void TestCataloguePagesUsers::rename()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Page p;
    QVERIFY(p.show(QStringLiteral("x")));
    QLineEdit *name = p.child<QLineEdit>("m_usersUsernameLineEdit");
    name->selectAll();
    // A typed text goes in as a single edit that replaces the selection, as a paste would.
    // Keystrokes would be handled one by one, and the cases with blanks or a taken name would pass
    // through other names on the way.
    if (typed.isEmpty())
        QTest::keyClick(name, Qt::Key_Backspace);
    else
        name->insert(typed);
    // The user is looked up by Id because the name is what changes. The corrected name must then
    // reach the stored user, the input field and the list entry alike, or the page would show a
    // name other than the one sent.
    QCOMPARE(p.store->users.userWithId(3)->Username, expected);
    QCOMPARE(name->text(), expected);
    QCOMPARE(p.child<QListWidget>("m_usersListWidget")->currentItem()->text(), expected);
    // The correction must not add a second entry, nor mark user 5, whose name was only compared.
    QCOMPARE(p.store->usersPendingUpdates, QList<int>{3});
}

void TestCataloguePagesUsers::fieldEdits()
{
    Page p;
    QVERIFY(p.show(QStringLiteral("bob")));
    p.type("m_usersFirstNameLineEdit", QStringLiteral("Robert"));
    p.type("m_usersLastNameLineEdit", QStringLiteral("Jones"));
    p.type("m_usersEmailLineEdit", QStringLiteral("b@example.org"));
    // A click toggles the box. Bob starts with Analytics on and Admin off, both by default, so the
    // expected values below are the reverse of each.
    p.child<QCheckBox>("m_usersAnalyticsCheckBox")->click();
    p.child<QCheckBox>("m_usersAdminCheckBox")->click();
    User *bob = p.store->users.userWithId(5);
    QCOMPARE(bob->FirstName, QStringLiteral("Robert"));
    QCOMPARE(bob->LastName, QStringLiteral("Jones"));
    QCOMPARE(bob->Email, QStringLiteral("b@example.org"));
    QVERIFY(!bob->Analytics);
    QVERIFY(bob->Admin);
    // Five edits of one user leave a single pending entry, so one write carries them all.
    QCOMPARE(p.store->usersPendingUpdates, QList<int>{5});
}

// Checks that a password is stored and sent only while both fields agree, step by step from one
// field filled, through "p" against "pw", to a match and out of it again.
void TestCataloguePagesUsers::confirmedPassword()
{
    Page p;
    QVERIFY(p.show(QStringLiteral("bob")));
    QLabel *mark = p.child<QLabel>("m_usersPasswordOkLabel");
    p.type("m_usersPasswordLineEdit", QStringLiteral("pw"));
    QVERIFY(mark->isHidden());
    QVERIFY(p.expect("PUT", QStringLiteral("Users"), 0));
    p.child<QLineEdit>("m_usersConfirmPasswordLineEdit")->setFocus();
    // The keys are sent one at a time to reach the state between: "p" against "pw" must neither
    // show the mark nor make the user pending.
    QTest::keyClicks(p.child<QLineEdit>("m_usersConfirmPasswordLineEdit"), QStringLiteral("p"));
    QVERIFY(mark->isHidden());
    QVERIFY(p.store->usersPendingUpdates.isEmpty());
    // The keystroke that makes them equal sends at once, not on the tick.
    QTest::keyClicks(p.child<QLineEdit>("m_usersConfirmPasswordLineEdit"), QStringLiteral("w"));
    QVERIFY(!mark->isHidden());
    QCOMPARE(p.store->users.userWithId(5)->Password, QStringLiteral("pw"));
    // The central service and the organisation server (their URLs differ here).
    QVERIFY(p.expect("PUT", QStringLiteral("Users"), 2));
    for (FakeRequest const &put : p.requests("PUT", QStringLiteral("Users"))) {
        // A write wraps the user in a Users element with the Id as first attribute, and the body
        // must be in that form for both servers.
        QVERIFY(put.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><Users><User Id=\"5\""));
        QVERIFY(put.body.contains("Password=\"pw\""));
    }
    // A further keystroke hides the mark and empties the stored password.
    QTest::keyClicks(p.child<QLineEdit>("m_usersPasswordLineEdit"), QStringLiteral("x"));
    // The first field no longer equals "pw", so the earlier agreement is void. QCOMPARE treats a
    // null and an empty string as equal, so the check below asks only that no password is left.
    QVERIFY(mark->isHidden());
    QCOMPARE(p.store->users.userWithId(5)->Password, QString());
}

void TestCataloguePagesUsers::ownPasswordEntersLoginOnlyWhenAcknowledged_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("acknowledged") << false;
    QTest::newRow("refused") << true;
}

// The session must go on using the old password until the service has taken the new one. Adopting
// it early would lock the user out after a refusal, and never adopting it would do so after an
// acceptance.
void TestCataloguePagesUsers::ownPasswordEntersLoginOnlyWhenAcknowledged()
{
    QFETCH(bool, refused);
    Page p;
    Prompt::Script script;
    // The refusal arrives as an error element inside an otherwise normal reply, so the dialog must
    // read the body to notice it. The HTTP status alone does not show it.
    auto answer = [refused](FakeRequest const &, QRegularExpressionMatch const &) {
        if (refused)
            return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"),
                                                      FakeService::errorElement(QStringLiteral("Too short"),
                                                                                QStringLiteral("/Users"))));
        return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"), "<User Id=\"1\"></User>"));
    };
    p.f.service.onCentral("PUT", QStringLiteral("Users"), answer);
    p.f.service.on("PUT", QStringLiteral("Users"), answer);
    QVERIFY(p.show(QStringLiteral("tester")));
    p.type("m_usersPasswordLineEdit", QStringLiteral("newpw"));
    p.type("m_usersConfirmPasswordLineEdit", QStringLiteral("newpw"));
    // Sent with the password still in force, to both servers.
    QVERIFY(p.expect("PUT", QStringLiteral("Users"), 2));
    for (FakeRequest const &put : p.requests("PUT", QStringLiteral("Users"))) {
        QString user, password;
        QVERIFY(put.basicCredentials(&user, &password));
        QCOMPARE(password, QStringLiteral("secret"));
    }
    // A fixed wait, because in the refused case the expected result is that nothing changes, and
    // there is no event to wait for.
    QTest::qWait(200);
    // On acceptance the log-in record takes "newpw", the user's own copy is emptied and nothing
    // stays pending. On refusal the record keeps "secret", and both the copy and the pending entry
    // remain, so the change can be sent again.
    QCOMPARE(p.f.authentication.password(), refused ? QStringLiteral("secret") : QStringLiteral("newpw"));
    QCOMPARE(p.store->users.userWithId(1)->Password, refused ? QStringLiteral("newpw") : QString());
    QCOMPARE(p.store->usersPendingUpdates, refused ? QList<int>{1} : QList<int>{});
}

// The password adopted must be the one that was sent, not what the fields or the stored user hold
// when the answer arrives.
void TestCataloguePagesUsers::ownPasswordSentIsTheOneAdopted()
{
    Page p;
    // The acknowledgement comes after the confirm field changed again.
    auto answer = [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"), "<User Id=\"1\"></User>"));
    };
    p.f.service.onCentral("PUT", QStringLiteral("Users"), answer);
    p.f.service.on("PUT", QStringLiteral("Users"), answer);
    // The delay covers two requests, the write to each server, and leaves time to type again
    // before either is acknowledged.
    p.f.service.setFault(QStringLiteral(".*/Users"), FakeFault{FakeFault::Delay, 600, 2});
    QVERIFY(p.show(QStringLiteral("tester")));
    p.type("m_usersPasswordLineEdit", QStringLiteral("newpw"));
    p.type("m_usersConfirmPasswordLineEdit", QStringLiteral("newpw"));
    QVERIFY(p.expect("PUT", QStringLiteral("Users"), 2));
    // The confirm field now reads "newpwx". That mismatch empties the stored password, so reading
    // it at acknowledgement time would give the wrong value.
    QTest::keyClicks(p.child<QLineEdit>("m_usersConfirmPasswordLineEdit"), QStringLiteral("x"));
    QVERIFY(p.waitFor([&] { return p.f.authentication.password() == QLatin1String("newpw"); }, 3000));
    // Leaves time for anything arriving after the first change of the record to overwrite it
    // before the final check.
    QTest::qWait(300);
    // What the service holds now: later requests authenticate with it.
    QCOMPARE(p.f.authentication.password(), QStringLiteral("newpw"));
}

// The own user is found by the name in the log-in record. An acknowledged rename must therefore
// change that record too, or the session would lose its own user together with its rights.
void TestCataloguePagesUsers::ownRenameFollowedByLogin()
{
    Page p;
    auto answer = [](FakeRequest const &, QRegularExpressionMatch const &) {
        return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"), "<User Id=\"1\"></User>"));
    };
    p.f.service.onCentral("PUT", QStringLiteral("Users"), answer);
    p.f.service.on("PUT", QStringLiteral("Users"), answer);
    QVERIFY(p.show(QStringLiteral("tester")));
    QLineEdit *name = p.child<QLineEdit>("m_usersUsernameLineEdit");
    name->selectAll();
    name->insert(QStringLiteral("tess"));
    // The write-back pass, as its timer runs it.
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    // The pending list empties only when the writes are acknowledged, so this is the point at
    // which the record should have changed.
    QVERIFY(p.waitFor([&] { return p.store->usersPendingUpdates.isEmpty(); }));
    // The log-in record follows the acknowledged rename: the own user is
    // found again, with its rights and its page.
    QCOMPARE(p.f.authentication.username, QStringLiteral("tess"));
    // Looks the user up by the record's name, so it fails if the list and the record disagree.
    QVERIFY(p.store->users.userWithUsername(p.f.authentication.username));
    QVERIFY(name->isEnabled());
    QVERIFY(p.child<QToolButton>("m_usersAddToolButton")->isEnabled());
    // Later requests go out under the new name.
    p.f.service.clearRequests();
    p.type("m_usersFirstNameLineEdit", QStringLiteral("Tessa"));
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    QVERIFY(p.expect("PUT", QStringLiteral("Users"), 2));
    for (FakeRequest const &put : p.requests("PUT", QStringLiteral("Users"))) {
        QString user, password;
        QVERIFY(put.basicCredentials(&user, &password));
        QCOMPARE(user, QStringLiteral("tess"));
    }
}

namespace {
// The attribute of user 1's element in a users PUT body; empty without one.
QString ownAttribute(QByteArray const &body, QString const &name)
{
    // Works in two steps: it first isolates the start tag of user 1 and then reads the attribute
    // from that piece, so the value of another user in the same body cannot be taken. A failed
    // match captures an empty string, which carries through both steps to the empty result.
    const QString text = QString::fromUtf8(body);
    const QRegularExpression element(QStringLiteral("<User Id=\"1\"[^>]*>"));
    const QString own = element.match(text).captured(0);
    // The leading blank makes the whole attribute name match: without it, a search for "Name"
    // would be satisfied by "FirstName".
    const QRegularExpression attribute(QLatin1Char(' ') + name + QStringLiteral("=\"([^\"]*)\""));
    return attribute.match(own).captured(1);
}

// A server that takes a users PUT holds user 1's name and password (when
// one is sent) from then on; one that refuses keeps what it held.
FakeResponse ownPutAnswer(FakeService &service, FakeRequest const &r, bool refuses)
{
    if (refuses)
        return FakeService::error(403, QStringLiteral("You may not rename this user."), QStringLiteral("/Users"));
    // The list must not be empty, and its first entry must be the logged-in user, because the new
    // values are written to that entry.
    FakeUser &me = service.users.first();
    const QString name = ownAttribute(r.body, QStringLiteral("Username"));
    const QString password = ownAttribute(r.body, QStringLiteral("Password"));
    // Each value is stored under the endpoint that received the write, so the two servers can come
    // to hold different names. A write without a name or password leaves the one held before.
    if (!name.isEmpty())
        me.usernameOn[r.endpoint] = name;
    if (!password.isEmpty())
        me.passwordOn[r.endpoint] = password;
    return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"), "<User Id=\"1\"></User>"));
}

// The Basic user name of each request, and that none was refused as
// unauthorised.
bool sentAs(QList<FakeRequest> const &requests, QList<FakeRequest> const &unauthorised, QString const &username)
{
    // An empty list counts as a failure, or a test in which no request went out would pass
    // unnoticed.
    if (requests.isEmpty())
        return false;
    for (FakeRequest const &r : requests) {
        QString user, password;
        if (!r.basicCredentials(&user, &password) || user != username) {
            qWarning("%s went as %s, not %s", qPrintable(r.path), qPrintable(user), qPrintable(username));
            return false;
        }
        // A refused request is recognised by its path and query. The two servers use different
        // paths for the same resource, so a refusal by one is not charged to the other.
        for (FakeRequest const &refused : unauthorised)
            if (refused.path == r.path && refused.rawQuery == r.rawQuery)
                return false;
    }
    return true;
}
}

void TestCataloguePagesUsers::ownRenameOnTwoServers_data()
{
    QTest::addColumn<bool>("centralRefuses");
    QTest::addColumn<bool>("organisationRefuses");
    QTest::addColumn<QString>("username");  // the log-in record's afterwards
    QTest::addColumn<QString>("centralName");
    QTest::addColumn<QString>("organisationName");
    QTest::newRow("both acknowledge") << false << false << "tess" << "tess" << "tess";
    // The central server now knows the user as "tess" and the organisation server still as
    // "tester". The record keeps the old name, since the new one is not valid everywhere.
    QTest::newRow("organisation refuses") << false << true << "tester" << "tess" << "tester";
    QTest::newRow("central refuses") << true << false << "tester" << "tester" << "tess";
}

// The own rename is written to both servers; the log-in record takes the new
// name only once both hold it, and each server is sent the name it holds.
void TestCataloguePagesUsers::ownRenameOnTwoServers()
{
    QFETCH(bool, centralRefuses);
    QFETCH(bool, organisationRefuses);
    QFETCH(QString, username);
    QFETCH(QString, centralName);
    QFETCH(QString, organisationName);
    Page p;
    FakeService &service = p.f.service;
    // Both flags are captured by reference, and the test clears them further down to make the same
    // handlers accept the later write.
    service.onCentral("PUT", QStringLiteral("Users"), [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        return ownPutAnswer(service, r, centralRefuses);
    });
    service.on("PUT", QStringLiteral("Users"), [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        return ownPutAnswer(service, r, organisationRefuses);
    });
    // The organisation's answer comes last.
    service.setFault(QStringLiteral("/v1/demo/Users"), FakeFault{FakeFault::Delay, 300, 1});
    // The fetch tells the name the central service holds.
    service.onCentral("GET", QStringLiteral("Users/1"), [&](FakeRequest const &, QRegularExpressionMatch const &) {
        // Answers with the name the server holds at that moment. The fixed table would keep saying
        // "tester" and so contradict a rename that the central server had taken.
        const QByteArray held = FakeService::escape(service.users.first().usernameAt(FakeRequest::Central)).toUtf8();
        return FakeService::ok(FakeService::reply(
            QStringLiteral("UsersGetWithId"),
            "<User Id=\"1\" Username=\"" + held + "\" FirstName=\"Test\" LastName=\"Er\" Email=\"tester@example.org\" "
            "Admin=\"1\" Hidden=\"1\"></User>"));
    });
    // A refusal by either server gives one message box, and the number must not grow during the
    // rest of the test.
    const int boxes = centralRefuses || organisationRefuses ? 1 : 0;
    QSignalSpy renamed(p.store.get(), &SettingsDialog::ownUsernameChanged);
    QVERIFY(p.show(QStringLiteral("tester")));
    Prompt::Script script;
    QLineEdit *name = p.child<QLineEdit>("m_usersUsernameLineEdit");
    name->selectAll();
    name->insert(QStringLiteral("tess"));
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    QVERIFY(p.expect("PUT", QStringLiteral("Users"), 2));
    // Longer than the 300 ms delay, so both answers are in before the state is checked.
    QTest::qWait(500);
    QCOMPARE(p.f.authentication.username, username);
    // The signal belongs to the change of the log-in record. It must stay silent while only one
    // server has the new name.
    QCOMPARE(renamed.count(), username == QLatin1String("tess") ? 1 : 0);
    QCOMPARE(script.shown().size(), boxes);
    if (!script.shown().isEmpty())
        QCOMPARE(script.shown().first().text, QStringLiteral("You may not rename this user.\n(@ /Users)"));
    QCOMPARE(service.users.first().usernameAt(FakeRequest::Central), centralName);
    QCOMPARE(service.users.first().usernameAt(FakeRequest::Organisation), organisationName);

    // Each server is next sent the name it holds, and takes the requests: a
    // setup loads whole from the organisation, a user is fetched from the
    // central service.
    service.clearRequests();
    // Two different actions are used so that both servers get traffic: the setup goes to the
    // organisation server and the user fetch to the central one.
    QSignalSpy setupLoaded(p.store.get(), &SettingsDialog::setupSettingsLoaded);
    p.store->loadSetupSettings(3);
    QVERIFY(p.waitFor([&] { return setupLoaded.count() == 1; }));
    QVERIFY(p.show(QStringLiteral("bob")));
    QList<FakeRequest> central, organisation;
    // Sorted by receiving server, because each group must bear its own name. With the organisation
    // refusing, that is "tester" there and "tess" on the central server.
    for (FakeRequest const &r : service.requests())
        (r.endpoint == FakeRequest::Central ? central : organisation).append(r);
    QVERIFY(sentAs(organisation, service.unauthorised(), organisationName));
    QVERIFY(sentAs(central, service.unauthorised(), centralName));
    // Catches any request refused for its credentials, including one that a repeat under another
    // name would have covered up.
    QVERIFY(service.unauthorised().isEmpty());
    QCOMPARE(script.shown().size(), boxes);

    // A later edit that both take brings them to one name again.
    centralRefuses = false;
    organisationRefuses = false;
    // The list has the new name in all rows. Where the central server refused, the user is still
    // pending, and the fetch does not overwrite a pending edit.
    QVERIFY(p.show(QStringLiteral("tess")));
    // The first name is changed just to cause another write. That write carries the username
    // again, which is how the server that refused before gets the new one.
    p.type("m_usersFirstNameLineEdit", QStringLiteral("Tessa"));
    service.clearRequests();
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    QVERIFY(p.waitFor([&] { return p.store->usersPendingUpdates.isEmpty(); }));
    QCOMPARE(p.f.authentication.username, QStringLiteral("tess"));
    // The count covers the whole test: one signal in each row, sent early when both servers agreed
    // at once and only now when one had refused.
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.last().at(0).toString(), QStringLiteral("tester"));
    QCOMPARE(renamed.last().at(1).toString(), QStringLiteral("tess"));
    QVERIFY(service.unauthorised().isEmpty());
    service.clearRequests();
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "deviceCategoriesInit"));
    QVERIFY(p.show(QStringLiteral("bob")));
    // With both servers holding one name again, requests to either must go out as "tess".
    QVERIFY(sentAs(p.requests("GET", QStringLiteral("DeviceCategories")), service.unauthorised(), QStringLiteral("tess")));
    QVERIFY(sentAs(p.requests("GET", QStringLiteral("Users/5")), service.unauthorised(), QStringLiteral("tess")));
    QCOMPARE(script.shown().size(), boxes);
}

void TestCataloguePagesUsers::ownCredentialsAnswerLost_data()
{
    QTest::addColumn<bool>("password");  // else the user name
    // The fault kinds travel through the rows as plain integers and are cast back where the faults
    // are set.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("cut");      // the paths whose answers are cut
    QTest::addColumn<bool>("stored");      // by the first PUT; else by the next
    QTest::addColumn<int>("probeFault");   // on the first probe of each server
    // The count is 1 where the first write was stored and a probe with the new credentials
    // confirms it. It is 2 where the old ones must be tried again, either because nothing was
    // stored or because the probe got no usable answer.
    QTest::addColumn<int>("oldPuts");      // to each server under the old credentials
    QTest::addColumn<bool>("told");
    const QString both = QStringLiteral(".*/Users");
    const QString organisation = QStringLiteral("/v1/demo/Users");
    const int none = FakeFault::None;
    const int closed = FakeFault::CloseMidBody;
    const int truncated = FakeFault::Truncate;
    // The write is stored but its answer is cut. A probe with the new password succeeds, the
    // password is adopted, and no second write under the old one and no message follow.
    QTest::newRow("password, closed mid-body") << true << closed << both << true << none << 1 << false;
    QTest::newRow("password, truncated") << true << truncated << both << true << none << 1 << false;
    QTest::newRow("user name, closed mid-body") << false << closed << both << true << none << 1 << false;
    QTest::newRow("user name, truncated") << false << truncated << both << true << none << 1 << false;
    // The central server's answer arrives whole, so only the organisation server is in doubt and
    // may be asked.
    QTest::newRow("password, only the organisation's cut") << true << closed << organisation << true << none << 1 << false;
    QTest::newRow("user name, only the organisation's cut") << false << truncated << organisation << true << none << 1
                                                            << false;
    // The service did not store it: the old ones stay, and the change goes
    // again and is then confirmed.
    QTest::newRow("password, not stored") << true << closed << both << false << none << 2 << false;
    QTest::newRow("user name, not stored") << false << truncated << both << false << none << 2 << false;
    // Asking gets no answer: told that the new ones may be in force; the
    // write refused under the old ones then tries the new.
    QTest::newRow("password, probe never answered") << true << closed << both << true << int(FakeFault::NeverAnswer) << 2
                                                    << true;
    QTest::newRow("password, probe bare 500") << true << truncated << both << true << int(FakeFault::Replace) << 2
                                              << true;
    QTest::newRow("user name, probe bare 500") << false << closed << both << true << int(FakeFault::Replace) << 2
                                               << true;
}

// The service takes one's own new password or name, but answers are cut.
// The session is not locked out: each server whose answer was lost is asked
// with the credentials sent, which are taken when they work; no write goes
// to it under the old ones meanwhile.
void TestCataloguePagesUsers::ownCredentialsAnswerLost()
{
    QFETCH(bool, password);
    QFETCH(int, fault);
    QFETCH(QString, cut);
    QFETCH(bool, stored);
    QFETCH(int, probeFault);
    QFETCH(int, oldPuts);
    QFETCH(bool, told);
    // Shortens the transfer timeout so that an unanswered request ends within the test's waiting
    // time. The destructor puts the setting back even when a failed check returns early, and as
    // the object is declared before the page it outlives it.
    struct Timeout
    {
        Timeout() { ServiceCall::setTransferTimeoutForTests(400); }
        ~Timeout() { ServiceCall::setTransferTimeoutForTests(0); }
    } timeout;
    Page p;
    FakeService &service = p.f.service;
    // The handler below writes to the first user of the service, so there has to be one.
    QVERIFY(!service.users.isEmpty());
    QMap<int, int> putsSeen;  // by endpoint
    auto put = [&](FakeRequest const &r, QRegularExpressionMatch const &) {
        // The organisation's change comes after the central one was taken.
        if (r.endpoint == FakeRequest::Organisation)
            QTest::qWait(200);
        // Where the first write is to be stored, the counter is not touched. Otherwise an
        // endpoint's first write sees 0 and is not stored, while its second sees 1 and is. The
        // count is kept per server, so one server's writes do not affect the other.
        const bool storing = stored || putsSeen[r.endpoint]++ > 0;
        // Acknowledges without storing. The answer is cut on its way, so the dialog cannot tell
        // this case from a stored change until it asks.
        if (!storing)
            return FakeService::ok(FakeService::reply(QStringLiteral("UsersPut"), "<User Id=\"1\"></User>"));
        return ownPutAnswer(service, r, false);
    };
    service.onCentral("PUT", QStringLiteral("Users"), put);
    service.on("PUT", QStringLiteral("Users"), put);
    // The organisation server holds the users too: it can be asked.
    holdUsers(service);
    // One cut answer for each server concerned: two when the pattern covers both, one when it
    // names the organisation's path.
    service.setFault(cut, FakeFault(FakeFault::Kind(fault), 0, cut == QLatin1String(".*/Users") ? 2 : 1));
    QVERIFY(p.show(QStringLiteral("tester")));
    // Set only after show(), which itself fetches user 1 and would use up the fault meant for the
    // first probe.
    if (probeFault != FakeFault::None) {
        FakeFault spoiled(FakeFault::Kind(probeFault), 0, 1);
        spoiled.status = 500;  // bare: no body
        for (QString const &path : {QStringLiteral("/Quorvane/v1/demo/Users/1"), QStringLiteral("/v1/demo/Users/1")})
            service.setFault(path, spoiled);
    }
    // Removes the fetch made by show(), which has the same path as a probe and went out under the
    // old credentials.
    service.clearRequests();
    Prompt::Script script;
    // A short interval lets the write-back repeat quickly, since some rows need a second or third
    // attempt.
    p.store->networkUpdateInterval = 100;
    // A password goes out by itself as soon as the fields agree. A rename waits for the write-back
    // pass, so that one is started by hand.
    if (password) {
        p.type("m_usersPasswordLineEdit", QStringLiteral("newpw"));
        p.type("m_usersConfirmPasswordLineEdit", QStringLiteral("newpw"));
    } else {
        QLineEdit *name = p.child<QLineEdit>("m_usersUsernameLineEdit");
        name->selectAll();
        name->insert(QStringLiteral("tess"));
        QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    }
    // Only one half of the credentials changes in a row, and the other must keep its old value
    // throughout.
    const QString newName = password ? QStringLiteral("tester") : QStringLiteral("tess");
    const QString newPassword = password ? QStringLiteral("newpw") : QStringLiteral("secret");
    // All three conditions must hold together, because the record may already be right while a
    // write to one of the servers is still due.
    QVERIFY(p.waitFor([&] {
        return p.f.authentication.username == newName && p.f.authentication.password() == newPassword
            && p.store->usersPendingUpdates.isEmpty();
    }, 8000));
    QCOMPARE(service.users.first().usernameAt(FakeRequest::Central), newName);
    QCOMPARE(service.users.first().usernameAt(FakeRequest::Organisation), newName);
    QCOMPARE(service.users.first().passwordAt(FakeRequest::Central), newPassword);
    QCOMPARE(service.users.first().passwordAt(FakeRequest::Organisation), newPassword);
    // One message at most, even when both servers were left in doubt and the write was tried
    // several times.
    QCOMPARE(script.shown().size(), told ? 1 : 0);
    if (told) {
        QCOMPARE(script.shown().first().title, QStringLiteral("Change not confirmed"));
        QVERIFY2(script.shown().first().text.contains(
                     QStringLiteral("it may have stored it. The new one may be in force: if the service refuses the next "
                                    "requests, log in again with it.")),
                 qPrintable(script.shown().first().text));
    }
    // Only a server whose answer was lost is asked, and with what was sent.
    const QList<FakeRequest> probes = p.requests("GET", QStringLiteral("Users/1"));
    QVERIFY(!probes.isEmpty());
    for (FakeRequest const &probe : probes) {
        // Where only the organisation's answer was cut, a probe to the central server is an error:
        // its acknowledgement already settled the matter.
        QVERIFY(cut == QLatin1String(".*/Users") || probe.endpoint == FakeRequest::Organisation);
        QString user, pass;
        QVERIFY(probe.basicCredentials(&user, &pass));
        // The probe must use the new credentials, since only their acceptance shows that the
        // change was stored.
        QCOMPARE(user, newName);
        QCOMPARE(pass, newPassword);
    }
    // The first writes to each server under the old credentials, any later
    // one under the new.
    for (FakeRequest::Endpoint endpoint : {FakeRequest::Central, FakeRequest::Organisation}) {
        QList<FakeRequest> puts;
        for (FakeRequest const &r : p.requests("PUT", QStringLiteral("Users")))
            if (r.endpoint == endpoint)
                puts.append(r);
        // A minimum, as further writes are allowed. The loop below checks that they use the new
        // credentials.
        QVERIFY(puts.size() >= oldPuts);
        for (int i = 0; i < puts.size(); ++i) {
            QString user, pass;
            QVERIFY(puts.at(i).basicCredentials(&user, &pass));
            // With a count of 2, the writes at index 0 and 1 must bear "tester" and "secret", and
            // any from index 2 on the new pair. A return to the old ones after that would fail
            // here.
            QCOMPARE(user, i < oldPuts ? QStringLiteral("tester") : newName);
            QCOMPARE(pass, i < oldPuts ? QStringLiteral("secret") : newPassword);
        }
    }
    // The session goes on with both servers.
    service.clearRequests();
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "deviceCategoriesInit"));
    QVERIFY(p.show(QStringLiteral("bob")));
    QVERIFY(sentAs(p.requests("GET", QStringLiteral("DeviceCategories")), service.unauthorised(), newName));
    QVERIFY(sentAs(p.requests("GET", QStringLiteral("Users/5")), service.unauthorised(), newName));
    // Going on with the session must not raise the message a second time.
    QCOMPARE(script.shown().size(), told ? 1 : 0);
}

// The service is away when one's own new password leaves: the connection
// is refused, so nothing can have been stored. No box says the new one may
// be in force and nothing is asked; the change goes again once the service
// is back, and is taken then.
void TestCataloguePagesUsers::ownCredentialsChangeNeverLeft()
{
    Page p;
    FakeService &service = p.f.service;
    service.onCentral("PUT", QStringLiteral("Users"),
                      [&](FakeRequest const &r, QRegularExpressionMatch const &) { return ownPutAnswer(service, r, false); });
    service.on("PUT", QStringLiteral("Users"),
               [&](FakeRequest const &r, QRegularExpressionMatch const &) { return ownPutAnswer(service, r, false); });
    holdUsers(service);
    QVERIFY(p.show(QStringLiteral("tester")));
    Prompt::Script script;
    p.store->networkUpdateInterval = 100;
    // Stopped only after the user has been fetched and shown, because show() needs an answering
    // service.
    service.stopListening();
    p.type("m_usersPasswordLineEdit", QStringLiteral("newpw"));
    p.type("m_usersConfirmPasswordLineEdit", QStringLiteral("newpw"));
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    // Several passes of the write-back go to a service that is not there.
    QTest::qWait(1200);
    // A refused connection proves that the change did not arrive, unlike a lost answer, so there
    // is no doubt to report. The old password stays in force meanwhile.
    QCOMPARE(script.shown().size(), 0);
    QCOMPARE(p.f.authentication.password(), QStringLiteral("secret"));
    // Clears the fetch made by show(), so that the later check for probes covers only what is sent
    // after the service returns.
    service.clearRequests();
    QVERIFY(service.listenAgain());
    // No further input is given: the pending change must go out again by itself through the
    // repeating write-back.
    QVERIFY(p.waitFor([&] {
        return p.f.authentication.password() == QLatin1String("newpw") && p.store->usersPendingUpdates.isEmpty();
    }, 8000));
    QCOMPARE(service.users.first().passwordAt(FakeRequest::Central), QStringLiteral("newpw"));
    QCOMPARE(service.users.first().passwordAt(FakeRequest::Organisation), QStringLiteral("newpw"));
    QVERIFY(p.requests("GET", QStringLiteral("Users/1")).isEmpty());
    QCOMPARE(script.shown().size(), 0);
}

void TestCataloguePagesUsers::ownRenameKeepsRightsUntilAcknowledged_data()
{
    // The widget names are byte arrays because the lookups take a plain character pointer.
    QTest::addColumn<QByteArray>("pageButton");
    QTest::addColumn<QByteArray>("addButton");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("editor");
    QTest::newRow("device categories") << QByteArray("m_deviceCategoriesToolButton") << QByteArray("m_deviceCategoriesAddToolButton")
                                       << QByteArray("m_deviceCategoriesListWidget") << "Pumps"
                                       << QByteArray("m_deviceCategoriesNameLineEdit");
    QTest::newRow("plant types") << QByteArray("m_plantTypesToolButton") << QByteArray("m_plantTypesAddToolButton")
                                 << QByteArray("m_plantTypesListWidget") << "Oak - Quercus"
                                 << QByteArray("m_plantTypesCommonNameLineEdit");
    // The editor checked belongs to another user, so its being open depends on the administrator
    // rights of the renamed user.
    QTest::newRow("users") << QByteArray("m_usersToolButton") << QByteArray("m_usersAddToolButton")
                           << QByteArray("m_usersListWidget") << "bob" << QByteArray("m_usersUsernameLineEdit");
}

// While the service has not yet acknowledged the own rename, the log-in
// record still bears the old name: the own user, found by its Id, keeps its
// rights on every page.
void TestCataloguePagesUsers::ownRenameKeepsRightsUntilAcknowledged()
{
    QFETCH(QByteArray, pageButton);
    QFETCH(QByteArray, addButton);
    QFETCH(QByteArray, list);
    QFETCH(QString, item);
    QFETCH(QByteArray, editor);
    // Gives rights on the two pages outside the Users page, device categories and plant types.
    // Without them their buttons would be closed whatever the rename did.
    Page p(people, PageFixture::permission(1, 1, 0, "rwad") + PageFixture::permission(2, 3, 0, "rwad"));
    // Hands the replies straight to the dialog, so that each of these pages has an entry to
    // select.
    QVERIFY(p.parse({PageFixture::reply("DeviceCategoriesGet", "<DeviceCategories><DeviceCategory Id=\"1\" Name=\"Pumps\">"
                                                               "</DeviceCategory></DeviceCategories>"),
                     PageFixture::reply("PlantTypesGet", "<PlantTypes><PlantType Id=\"1\" CommonName=\"Oak\" "
                                                         "ScientificName=\"Quercus\"></PlantType></PlantTypes>")}));
    // The rename is never answered.
    p.f.service.setFault(QStringLiteral(".*/Users"), FakeFault{FakeFault::NeverAnswer, 0, -1});
    QVERIFY(p.show(QStringLiteral("tester")));
    QLineEdit *name = p.child<QLineEdit>("m_usersUsernameLineEdit");
    name->selectAll();
    name->insert(QStringLiteral("tess"));
    QVERIFY(QMetaObject::invokeMethod(p.store.get(), "networkUpdate"));
    // Waits for the write to be sent and no further, since the state to examine lies between
    // sending and acknowledgement.
    QVERIFY(p.waitFor([&] { return !p.requests("PUT", QStringLiteral("Users")).isEmpty(); }));
    // Both checks confirm that state: the record has the old name while the user, already renamed
    // locally, is still pending. A lookup by name alone would find nobody.
    QCOMPARE(p.f.authentication.username, QStringLiteral("tester"));
    QVERIFY(p.store->usersPendingUpdates.contains(1));

    p.child<QToolButton>(pageButton.constData())->click();
    QVERIFY(p.child<QToolButton>(addButton.constData())->isEnabled());
    // On the Users page the editor is filled from a fetch, so show() waits for it. On the other
    // pages the selection is enough.
    if (list == "m_usersListWidget")
        QVERIFY(p.show(item));
    else
        p.select(list.constData(), item);
    QVERIFY(p.child<QListWidget>(list.constData())->currentItem());
    QVERIFY(p.child<QLineEdit>(editor.constData())->isEnabled());
    // Checked a second time because selecting an entry may set the buttons anew.
    QVERIFY(p.child<QToolButton>(addButton.constData())->isEnabled());
}

void TestCataloguePagesUsers::pendingUserKeepsEditsOnFetch()
{
    Page p;
    QVERIFY(p.show(QStringLiteral("bob")));
    p.type("m_usersFirstNameLineEdit", QStringLiteral("Robert"));
    // Moves away and back, so that the user is fetched again while its edit is unsent. The
    // service's element for bob has no first name, and taking it over would erase "Robert".
    QVERIFY(p.show(QStringLiteral("x")));
    QVERIFY(p.show(QStringLiteral("bob")));
    QCOMPARE(p.store->users.userWithId(5)->FirstName, QStringLiteral("Robert"));
    QCOMPARE(p.child<QLineEdit>("m_usersFirstNameLineEdit")->text(), QStringLiteral("Robert"));
    // Not pending: the fetch brings the service's values.
    p.store->users.userWithId(3)->FirstName = QStringLiteral("Local");
    QVERIFY(p.show(QStringLiteral("x")));
    QCOMPARE(p.store->users.userWithId(3)->FirstName, QStringLiteral("Ann"));
}

// Users exist on both servers, so adding and removing must reach each of them exactly once.
void TestCataloguePagesUsers::addAndRemoveGoToBothServers()
{
    Page p;
    // The organisation server's base with a trailing "/" differs from the central URL.
    p.f.authentication.organisationBaseUrl = p.f.service.organisationBaseUrl() + QStringLiteral("/");
    p.f.authentication.organisationShortName = QStringLiteral("demo");
    p.child<QToolButton>("m_usersAddToolButton")->setEnabled(true);
    p.child<QToolButton>("m_usersAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("Users"), 2));
    const QList<FakeRequest> posts = p.requests("POST", QStringLiteral("Users"));
    QList<FakeRequest::Endpoint> endpoints{posts[0].endpoint, posts[1].endpoint};
    // The order of arrival is not fixed, so the endpoints are sorted before they are compared.
    std::sort(endpoints.begin(), endpoints.end());
    QCOMPARE(endpoints, (QList<FakeRequest::Endpoint>{FakeRequest::Central, FakeRequest::Organisation}));
    // The body is the XML declaration alone: the dialog sends no values, and the new user's Id and
    // fields come from the service.
    for (FakeRequest const &r : posts)
        QCOMPARE(r.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));

    QVERIFY(p.show(QStringLiteral("bob")));
    Prompt::Script script;
    // The answer is prepared before the click, because the question appears while the click is
    // being handled.
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_usersRemoveToolButton")->click();
    QVERIFY(p.expect("DELETE", QStringLiteral("Users/5"), 2));
    for (FakeRequest const &r : p.requests("DELETE", QStringLiteral("Users/5")))
        QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key"));
}

namespace {
// How one server answers the DELETE of user 2.
FakeResponse removalAnswer(QString const &ending)
{
    // There are two ways to refuse: an HTTP error with a text, and a normal acknowledgement whose
    // user element has an Error attribute. The dialog must take both as a refusal.
    if (ending == QLatin1String("refused"))
        return FakeService::error(403, QStringLiteral("You may not remove this user."), QStringLiteral("/Users/2"));
    if (ending == QLatin1String("refused in acknowledgement"))
        return FakeService::ok(FakeService::reply(QStringLiteral("UsersDeleteWithId"), "<User Id=\"2\" Error=\"1\"></User>"));
    return FakeService::ok(FakeService::reply(QStringLiteral("UsersDeleteWithId"), "<User Id=\"2\"></User>"));
}
}

void TestCataloguePagesUsers::removalOnTwoServers_data()
{
    QTest::addColumn<QString>("central");
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<bool>("centralFirst");
    // Follows the central server alone, since the list is read from there; the organisation's
    // answer affects only the message.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("told");  // a part of the one box's text; empty: no box

    const QString refused = QStringLiteral("refused");
    const QString confirmed = QStringLiteral("confirmed");
    const QString onlyOrganisation
        = QStringLiteral("Only the organisation server removed the user \"annsmith\"; the central server still holds it");
    const QString onlyCentral
        = QStringLiteral("Only the central server removed the user \"annsmith\"; the organisation server still holds it");
    // Each pair of answers is tried in both orders, because the outcome must depend on what the
    // servers said and not on who said it first.
    for (bool centralFirst : {true, false}) {
        const char *order = centralFirst ? ", central first" : ", organisation first";
        QTest::newRow(qPrintable(QStringLiteral("both confirm") + order))
            << confirmed << confirmed << centralFirst << false << QString();
        QTest::newRow(qPrintable(QStringLiteral("central refuses") + order))
            << refused << confirmed << centralFirst << true << onlyOrganisation;
        QTest::newRow(qPrintable(QStringLiteral("organisation refuses") + order))
            << confirmed << refused << centralFirst << false << onlyCentral;
        // Two refusals still give one box, and as neither server removed the user, the text has no
        // need to tell the servers apart.
        QTest::newRow(qPrintable(QStringLiteral("both refuse") + order))
            << refused << refused << centralFirst << true << QStringLiteral("You may not remove this user.");
    }
    QTest::newRow("central refuses in its acknowledgement")
        << QStringLiteral("refused in acknowledgement") << confirmed << true << true << onlyOrganisation;
    QTest::newRow("organisation refuses in its acknowledgement")
        << confirmed << QStringLiteral("refused in acknowledgement") << false << false << onlyCentral;
    // One server's ending unknown: the list is read again from the central one.
    const QString removedBare500 = QStringLiteral("bare 500 after removing");
    const QString bare500 = QStringLiteral("bare 500");
    const QString byOrganisation = QStringLiteral(
        "The organisation server removed the user \"annsmith\"; the list shows what the central server holds once it "
        "is read again.");
    const QString byCentral = QStringLiteral(
        "The central server removed the user \"annsmith\"; whether the organisation server still holds it is not known.");
    for (bool centralFirst : {true, false}) {
        const char *order = centralFirst ? ", central first" : ", organisation first";
        QTest::newRow(qPrintable(QStringLiteral("central removes, answering a bare 500") + order))
            << removedBare500 << confirmed << centralFirst << false << byOrganisation;
        // The dialog receives the same answer here as in the row above, so the message is the
        // same. Only reading the list again shows that the user is still there.
        QTest::newRow(qPrintable(QStringLiteral("central keeps him, answering a bare 500") + order))
            << bare500 << confirmed << centralFirst << true << byOrganisation;
        // The central removal is confirmed, so the user leaves the list at once. What stays open
        // is the organisation server's state, and the message says just that.
        QTest::newRow(qPrintable(QStringLiteral("organisation removes, answering a bare 500") + order))
            << confirmed << removedBare500 << centralFirst << false << byCentral;
    }
}

// The DELETE of a user goes to both servers; the user leaves the list only
// as far as the central server, which the page lists from, removed him, and
// a refusal or an unknown ending of either is told once, naming what each
// server holds; an unknown one reads the list again.
void TestCataloguePagesUsers::removalOnTwoServers()
{
    QFETCH(QString, central);
    QFETCH(QString, organisation);
    QFETCH(bool, centralFirst);
    QFETCH(bool, listed);
    QFETCH(QString, told);
    Page p;
    FakeService &service = p.f.service;
    p.f.authentication.organisationBaseUrl = service.organisationBaseUrl() + QStringLiteral("/");
    holdUsers(service);
    // A server that removes him does so in the fake's records.
    auto answer = [&service](QString const &ending) {
        // Builds one handler per server from the name of its answer. The name is copied into the
        // handler, as it is needed long after this call, while the service is shared by reference.
        return [&service, ending](FakeRequest const &request, QRegularExpressionMatch const &) {
            // The fake carries out the removal in its own records and gives its usual answer, so
            // the servers' contents can be checked afterwards.
            if (ending == QLatin1String("confirmed"))
                return service.storeAnswerOf(request);
            // Depending on the ending, the removal is carried out or not, but the useful answer is
            // thrown away. In both cases the dialog sees just a status without a body.
            if (ending.startsWith(QLatin1String("bare 500"))) {
                if (ending.endsWith(QLatin1String("after removing")))
                    service.storeAnswerOf(request);
                return FakeResponse{500, QByteArray(), {}};
            }
            return removalAnswer(ending);
        };
    };
    service.onCentral("DELETE", QStringLiteral("Users/2"), answer(central));
    service.on("DELETE", QStringLiteral("Users/2"), answer(organisation));
    // The delay goes to the server that should answer second, so the other one comes first.
    service.setFault(centralFirst ? QStringLiteral("/v1/demo/Users/2") : QStringLiteral("/Quorvane/v1/demo/Users/2"),
                     FakeFault{FakeFault::Delay, 300, 1});
    QVERIFY(p.show(QStringLiteral("annsmith")));
    service.clearRequests();
    Prompt::Script script;
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_usersRemoveToolButton")->click();
    QVERIFY(p.expect("DELETE", QStringLiteral("Users/2"), 2));
    // Ended once both answers are in and, after an unknown one, the list
    // has been read again.
    QTRY_VERIFY_WITH_TIMEOUT(p.store->pageWritesOut().isEmpty(), 10000);

    auto removes = [](QString const &ending) {
        return ending == QLatin1String("confirmed") || ending.endsWith(QLatin1String("after removing"));
    };
    // Looks into each server's own records, which shows that the rows really produced the states
    // the messages speak of.
    QCOMPARE(service.userOnServer(service.shortName, 2, FakeRequest::Central), !removes(central));
    QCOMPARE(service.userOnServer(service.shortName, 2, FakeRequest::Organisation), !removes(organisation));
    // The stored users and the visible list must agree, or a removed user could still be edited or
    // a kept one not reached.
    QCOMPARE(p.store->users.userWithId(2) != nullptr, listed);
    QCOMPARE(p.item("m_usersListWidget", QStringLiteral("annsmith")) != nullptr, listed);
    const bool unknown = central.startsWith(QLatin1String("bare 500")) || organisation.startsWith(QLatin1String("bare 500"));
    // One new reading of the list in the doubtful cases and none otherwise, since definite answers
    // already tell what to show.
    QCOMPARE(p.requests("GET", QStringLiteral("Users")).size(), unknown ? 1 : 0);
    QList<Prompt::Shown> boxes = script.shown();
    // The question shown before the removal is not part of the outcome and would spoil the count
    // of messages.
    boxes.removeFirst();  // the question
    QCOMPARE(boxes.size(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty()) {
        QCOMPARE(boxes.first().title,
                 unknown ? QStringLiteral("Removal not confirmed") : QStringLiteral("Quorvane Webservice Error"));
        QVERIFY2(boxes.first().text.contains(told), qPrintable(boxes.first().text));
    }
    // A removal that failed must not leave the entry locked. Bob is shown first because the user
    // is still selected, and selecting it again might fetch nothing.
    if (listed) {
        // Still editable: shown afresh with its fields open.
        QVERIFY(p.show(QStringLiteral("bob")));
        QVERIFY(p.show(QStringLiteral("annsmith")));
        QVERIFY(p.child<QLineEdit>("m_usersUsernameLineEdit")->isEnabled());
        QVERIFY(p.child<QToolButton>("m_usersRemoveToolButton")->isEnabled());
    }
}

void TestCataloguePagesUsers::additionOnTwoServers_data()
{
    QTest::addColumn<bool>("centralFaulty");  // the fault is on the central server, else on the organisation's
    QTest::addColumn<QString>("fault");       // empty: both confirm
    QTest::addColumn<bool>("faultyFirst");    // the faulty server answers first
    QTest::addColumn<bool>("centralHolds");
    QTest::addColumn<bool>("organisationHolds");
    QTest::addColumn<QString>("title");       // of the one box; empty: no box
    QTest::addColumn<QStringList>("told");    // parts of its text

    const QString webservice = QStringLiteral("Quorvane Webservice Error");
    const QString unconfirmed = QStringLiteral("Addition not confirmed");
    const QString notConfirmed
        = QStringLiteral("The service did not confirm the addition of the new user (Id 6); it may have added it.");
    const QString onlyOrganisation = QStringLiteral(
        "Only the organisation server added the new user (Id 6); the central server does not hold it, so it is not listed.");
    const QString onlyCentral
        = QStringLiteral("Only the central server added the new user (Id 6); the organisation server does not hold it.");
    const QString bare403 = QStringLiteral("The service refused the request (HTTP status 403).");
    const QString bare500 = QStringLiteral("The service failed to answer the request (HTTP status 500).");
    // With no fault the first and third columns only decide which server uses the test's handler
    // and which one is delayed.
    QTest::newRow("both confirm") << true << QString() << true << true << true << QString() << QStringList();
    for (bool faultyFirst : {true, false}) {
        const QString order = faultyFirst ? QStringLiteral(", it answers first") : QStringLiteral(", it answers last");
        QTest::newRow(qPrintable(QStringLiteral("central refuses with Error") + order))
            << true << QStringLiteral("refused") << faultyFirst << false << true << webservice
            << QStringList{QStringLiteral("You may not add users."), onlyOrganisation};
        QTest::newRow(qPrintable(QStringLiteral("central refuses with a bare 403") + order))
            << true << QStringLiteral("bare 403") << faultyFirst << false << true << webservice
            << QStringList{bare403, onlyOrganisation};
        // The user was stored although the answer says nothing of it. The message must therefore
        // not speak of a refusal, and the user is listed after the new reading.
        QTest::newRow(qPrintable(QStringLiteral("central stores and answers a bare 500") + order))
            << true << QStringLiteral("bare 500") << faultyFirst << true << true << unconfirmed
            << QStringList{notConfirmed, bare500,
                           QStringLiteral("The organisation server added the new user (Id 6); the list shows what "
                                          "the central server holds once it is read again.")};
        // The central server holds the user, so it is listed although the organisation server
        // refused it. The message tells of the difference.
        QTest::newRow(qPrintable(QStringLiteral("organisation refuses with Error") + order))
            << false << QStringLiteral("refused") << faultyFirst << true << false << webservice
            << QStringList{QStringLiteral("You may not add users."), onlyCentral};
        QTest::newRow(qPrintable(QStringLiteral("organisation refuses with a bare 403") + order))
            << false << QStringLiteral("bare 403") << faultyFirst << true << false << webservice
            << QStringList{bare403, onlyCentral};
        QTest::newRow(qPrintable(QStringLiteral("organisation stores and answers a bare 500") + order))
            << false << QStringLiteral("bare 500") << faultyFirst << true << true << unconfirmed
            << QStringList{notConfirmed, bare500,
                           QStringLiteral("The central server added the new user (Id 6); whether the organisation "
                                          "server holds it too is not known.")};
    }
}

// The POST of a user goes to both servers; the user is listed only as far as
// the central server, which the page lists from, holds him. A refusal or an
// unknown ending of either is told once, naming what each server holds, and
// an unknown one reads the list again.
void TestCataloguePagesUsers::additionOnTwoServers()
{
    QFETCH(bool, centralFaulty);
    QFETCH(QString, fault);
    QFETCH(bool, faultyFirst);
    QFETCH(bool, centralHolds);
    QFETCH(bool, organisationHolds);
    QFETCH(QString, title);
    QFETCH(QStringList, told);
    Page p;
    FakeService &service = p.f.service;
    p.f.authentication.organisationBaseUrl = service.organisationBaseUrl() + QStringLiteral("/");
    // The new user is the sixth.
    holdUsers(service);
    // The page was built with five users in its table. This one adds the sixth, which is fetched
    // when the new user is shown.
    serveUsers(service, people + "<User Id=\"6\"></User>");
    auto answer = [&service, fault](FakeRequest const &request, QRegularExpressionMatch const &) {
        // Both refusals return before anything is stored, so the server is left without the user.
        if (fault == QLatin1String("refused"))
            return FakeService::error(403, QStringLiteral("You may not add users."), QStringLiteral("/Users"));
        if (fault == QLatin1String("bare 403"))
            return FakeResponse{403, QByteArray(), {}};
        // Stored first, and only then is the answer replaced by a bare status. The server thus
        // holds the user while the dialog cannot know it.
        const FakeResponse stored = service.storeAnswerOf(request);
        return fault.isEmpty() ? stored : FakeResponse{500, QByteArray(), {}};
    };
    // Only the server with the fault gets this handler; the other keeps the fake's own behaviour.
    if (centralFaulty)
        service.onCentral("POST", QStringLiteral("Users"), answer);
    else
        service.on("POST", QStringLiteral("Users"), answer);
    // The other server answers late.
    const QString centralPath = QStringLiteral("/Quorvane/v1/demo/Users");
    const QString organisationPath = QStringLiteral("/v1/demo/Users");
    // Picks the server to hold back. A central fault that should come first delays the
    // organisation, and so does an organisation fault that should come last, since the two flags
    // are equal in both cases. Otherwise the central server is delayed.
    service.setFault(centralFaulty == faultyFirst ? organisationPath : centralPath, FakeFault{FakeFault::Delay, 300, 1});
    QVERIFY(p.show(QStringLiteral("bob")));
    service.clearRequests();
    Prompt::Script script;
    p.child<QToolButton>("m_usersAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("Users"), 2));
    // Ended once both answers are in and, after an unknown one, the list
    // has been read again.
    QTRY_VERIFY_WITH_TIMEOUT(p.store->pageWritesOut().isEmpty(), 10000);

    QCOMPARE(service.userOnServer(service.shortName, 6, FakeRequest::Central), centralHolds);
    QCOMPARE(service.userOnServer(service.shortName, 6, FakeRequest::Organisation), organisationHolds);
    QCOMPARE(p.store->users.userWithId(6) != nullptr, centralHolds);
    // The page starts with five users, so six means that the new one was listed exactly once.
    QCOMPARE(p.texts("m_usersListWidget").size(), centralHolds ? 6 : 5);
    const bool unknown = fault == QLatin1String("bare 500");
    QCOMPARE(p.requests("GET", QStringLiteral("Users")).size(), unknown ? 1 : 0);
    // The list shows the central server's users, so reading it from the organisation server could
    // list someone the central one does not hold.
    for (FakeRequest const &r : p.requests("GET", QStringLiteral("Users")))
        QCOMPARE(r.endpoint, FakeRequest::Central);
    const QList<Prompt::Shown> boxes = script.shown();
    QCOMPARE(boxes.size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(boxes.first().title, title);
        for (QString const &part : told)
            QVERIFY2(boxes.first().text.contains(part), qPrintable(boxes.first().text));
    }
    // Left out after an unknown ending, where the user enters the list through the new reading and
    // not through the answer to the addition.
    if (centralHolds && !unknown) {
        // The user the central server made is the one shown.
        QTRY_COMPARE_WITH_TIMEOUT(p.child<QLabel>("m_usersIdLabel")->text(), QStringLiteral("Id: 6"), 5000);
    }
}

void TestCataloguePagesUsers::addedUserFetchedOncePerReply()
{
    const QByteArray carol = "<User Id=\"6\" Username=\"carol\" FirstName=\"Carol\"></User>";
    Page p(people);
    // The list starts without carol, but the service can already answer for her, so the fetch that
    // follows her arrival succeeds.
    serveUsers(p.f.service, people + carol);
    QVERIFY(p.show(QStringLiteral("bob")));
    p.f.service.clearRequests();
    // The POST to each of the two servers brings the new user back once.
    QVERIFY(p.parse({Page::reply("UsersPost", carol)}));
    QVERIFY(Page::waitFor([&] { return p.child<QLabel>("m_usersIdLabel")->text() == QLatin1String("Id: 6"); }));
    // Gives a surplus fetch time to show up. Checking at once could miss one that is still on its
    // way.
    QTest::qWait(300);
    QCOMPARE(p.requests("GET", QStringLiteral("Users/6")).size(), 1);
    QVERIFY(p.parse({Page::reply("UsersPost", carol)}));
    QTest::qWait(300);
    // The count runs on from the first reply, so 2 means one more fetch for the second reply.
    QCOMPARE(p.requests("GET", QStringLiteral("Users/6")).size(), 2);
    // The second reply concerns a user who is already listed, and the selection and the fields
    // must stay with her.
    QCOMPARE(p.child<QListWidget>("m_usersListWidget")->currentItem()->text(), QStringLiteral("carol"));
    QCOMPARE(p.child<QLineEdit>("m_usersFirstNameLineEdit")->text(), QStringLiteral("Carol"));
}

void TestCataloguePagesUsers::removeAsksFirst()
{
    Page p;
    Prompt::Script script;
    // Yes without a current user sends nothing; No sends nothing either.
    script.answer(QMessageBox::Yes);
    // The answers are used in order: Yes for the first click, when no user is current, and No for
    // the second, when bob is.
    script.answer(QMessageBox::No);
    // click() does nothing on a disabled button, so it is enabled by force to reach the case
    // without a current user.
    p.child<QToolButton>("m_usersRemoveToolButton")->setEnabled(true);
    p.child<QToolButton>("m_usersRemoveToolButton")->click();
    // The question comes even when there is nobody to remove, and the Yes given to it must then
    // have no effect.
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().title, QStringLiteral("Remove user"));
    QCOMPARE(script.shown().first().text,
             QStringLiteral("Are you sure you want to remove the user?\n\nThis user will no longer be able to log "
                            "into the system."));
    QVERIFY(p.show(QStringLiteral("bob")));
    p.child<QToolButton>("m_usersRemoveToolButton")->click();
    // The pattern covers removal of any user, so this single check answers for both clicks.
    QVERIFY(p.expect("DELETE", QStringLiteral("Users/.*"), 0));
}

void TestCataloguePagesUsers::permissionsTable()
{
    Page p(people, PageFixture::permission(71, 1, 0, "rw", 5) + PageFixture::permission(72, 2, 0, "r", 5)
                       + PageFixture::permission(73, 3, 0, "r", 3));
    QVERIFY(p.show(QStringLiteral("bob")));
    QTableView *table = p.child<QTableView>("m_usersPermissionsTableView");
    // Two of the three permissions belong to user 5. The table must show the rows of the selected
    // user and not all that were loaded.
    QCOMPARE(table->model()->rowCount(), 2);
    QVERIFY(p.show(QStringLiteral("x")));
    QCOMPARE(table->model()->rowCount(), 1);
    QCOMPARE(table->model()->index(0, 0).data().toString(), QStringLiteral("PlantTypes"));
    QVERIFY(p.show(QStringLiteral("annsmith")));
    // A user without permissions must empty the table; rows left from the previous one could be
    // edited under the wrong user.
    QCOMPARE(table->model()->rowCount(), 0);
}

void TestCataloguePagesUsers::permissionEditPendsAndUpdatesPages()
{
    // The logged-in user's only right on the device categories.
    Page p(people, PageFixture::permission(81, 1, 0, "r", 1));
    // The page button is visible only because of the single read right given above, which makes
    // its hiding later a sign that the right is gone.
    QToolButton *pageButton = p.child<QToolButton>("m_deviceCategoriesToolButton");
    QVERIFY(!pageButton->isHidden());
    QVERIFY(p.show(QStringLiteral("tester")));
    QTableView *table = p.child<QTableView>("m_usersPermissionsTableView");
    QCOMPARE(table->model()->rowCount(), 1);
    // Column 2 holds the check box of the read right, and unticking it through the model takes the
    // path a click in the table would.
    QVERIFY(table->model()->setData(table->model()->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(p.store->permissionsPendingUpdates, QList<int>{81});
    // Takes effect at once, with no answer from the service needed, because the changed permission
    // belongs to the logged-in user.
    QVERIFY(pageButton->isHidden());
}

void TestCataloguePagesUsers::permissionRequests()
{
    Page p(people, PageFixture::permission(91, 1, 0, "r", 5));
    QVERIFY(p.show(QStringLiteral("bob")));
    p.child<QToolButton>("m_usersPermissionsAddToolButton")->click();
    QVERIFY(p.expect("POST", QStringLiteral("Permissions"), 1));
    FakeRequest const post = p.requests("POST", QStringLiteral("Permissions")).first();
    // Unlike the users themselves, permissions are kept by the organisation server alone, so one
    // request is expected and not two.
    QCOMPARE(post.endpoint, FakeRequest::Organisation);
    // The owner of the new permission is named in the query, since the body carries no values.
    QCOMPARE(post.rawQuery, QStringLiteral("userId=5&app_key=test-application-key"));
    QCOMPARE(post.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> "));

    Prompt::Script script;
    // Without a selected row nothing is asked.
    p.child<QToolButton>("m_usersPermissionsRemoveToolButton")->click();
    QCOMPARE(script.shown().size(), 0);
    QTableView *table = p.child<QTableView>("m_usersPermissionsTableView");
    // Makes the first row both current and selected, which the removal needs before it asks.
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::SelectCurrent);
    // No and then Yes, used by the two clicks below: the first must send nothing, and the second
    // sends one request.
    script.answer(QMessageBox::No);
    script.answer(QMessageBox::Yes);
    p.child<QToolButton>("m_usersPermissionsRemoveToolButton")->click();
    QVERIFY(p.expect("DELETE", QStringLiteral("Permissions/91"), 0));
    p.child<QToolButton>("m_usersPermissionsRemoveToolButton")->click();
    QCOMPARE(script.shown().first().title, QStringLiteral("Remove permission"));
    QCOMPARE(script.shown().first().text, QStringLiteral("Are you sure you want to remove the selected permission?"));
    QVERIFY(p.expect("DELETE", QStringLiteral("Permissions/91"), 1));
}

// Compares nothing beyond the successful show(): it draws the page with a user and a permission in
// it, at a fixed size so that the layout does not vary between runs.
void TestCataloguePagesUsers::renderPage()
{
    Page p(people, PageFixture::permission(71, 1, 0, "rw", 5));
    p.store->resize(1000, 650);
    p.store->show();
    QVERIFY(p.show(QStringLiteral("bob")));
    render(p.store.get(), QStringLiteral("page_users"));
}

// Creates the application object that widgets need and runs the slots. The include after it is
// required because the class with Q_OBJECT is defined in a source file, so its generated code has
// to be compiled here.
QTEST_MAIN(TestCataloguePagesUsers)
#include "test_cataloguepages_users.moc"
