/*
 * Checks how users, permission types and permissions are written to XML, merged from it and looked
 * up, and then how they combine to answer access queries. The list tests feed text through
 * parseText and compare the resulting entries, often writing a list out and reading it back. The
 * query tests use Fixture, which ties an account and the lists to one Permissions object and turns
 * the answers into a row of digits. Qt Test runs a slot once per row of the slot with the same
 * name and the suffix _data. Every test builds its own objects, so none depends on another having
 * run.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "parsetext.h"
#include "permission.h"
#include "user.h"

#include <QtTest>

// Users, permission types, permissions and the access queries.
class TestAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userLine();
    void userAttributes_data();
    void userAttributes();
    void usersAddAndLookups();
    void usersParseKeyThenId();
    void usersEquality();
    void permissionLine();
    void permissionAttributes_data();
    void permissionAttributes();
    void permissionTypes();
    void permissionsList();
    void shortFormPermissionIntoEmptyList();
    void accessQueries_data();
    void accessQueries();
    void unlistedUserHasNoRights();
    void answersFollowTheLists();
};

void TestAccess::userLine()
{
    // The whole line is compared, so the order of the attributes and the defaults count: Analytics
    // starts at 1, Admin and Hidden at 0.
    QCOMPARE(User(3, QStringLiteral("jdoe")).stream(),
             QStringLiteral("<User Id=\"3\" Username=\"jdoe\" FirstName=\"\" LastName=\"\" Email=\"\" Admin=\"0\" "
                            "Hidden=\"0\" Analytics=\"1\" Password=\"\"></User>\n"));
    // The password is written out, escaped like the other text, although parsing does not take it
    // back in.
    User u(4, QStringLiteral("a&b"));
    u.Password = QStringLiteral("p<w>");
    u.Admin = true;
    QVERIFY(u.stream().contains(QLatin1String("Username=\"a&amp;b\"")));
    QVERIFY(u.stream().contains(QLatin1String("Password=\"p&lt;w&gt;\"")));
    QVERIFY(u.stream().contains(QLatin1String("Admin=\"1\"")));
}

void TestAccess::userAttributes_data()
{
    // The user starts as Id 1, "old", Password "secret", Analytics true.
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("analytics");
    QTest::newRow("long forms") << "<User Id=\"2\" Username=\"u\" FirstName=\"F\" Admin=\"1\" Analytics=\"0\"/>"
                                << 2 << "u" << "F" << true << false;
    // Where both forms are present the short one decides, so UN gives "short" over "long". AN has
    // no long form beside it and still clears Analytics.
    QTest::newRow("short forms win")
        << "<User Username=\"long\" UN=\"short\" FirstName=\"L\" FN=\"S\" Admin=\"0\" AD=\"1\" AN=\"0\"/>" << 1
        << "short" << "S" << true << false;
    // For a user an upper-case ID is not a short form of Id, so the Id stays 1. A permission does
    // accept ID.
    QTest::newRow("no short id") << "<User ID=\"9\"/>" << 1 << "old" << "" << false << true;
    QTest::newRow("password never read") << "<User Password=\"new\"/>" << 1 << "old" << "" << false << true;
    // The text "true" does not set a flag. HI is present in the element, but the test compares no
    // Hidden column.
    QTest::newRow("word true is false") << "<User Admin=\"true\" HI=\"2\"/>" << 1 << "old" << "" << false << true;
}

// The element is parsed over a user that already has values, so an attribute that is absent must
// leave its field alone. That is why rows without an Id expect 1, and why the password has to be
// "secret" after every row.
void TestAccess::userAttributes()
{
    QFETCH(QString, element);
    User user(1, QStringLiteral("old"));
    user.Password = QStringLiteral("secret");
    QVERIFY(parseText(user, element));
    QTEST(user.Id, "id");
    QTEST(user.Username, "username");
    QTEST(user.FirstName, "firstName");
    QTEST(user.Admin, "admin");
    QTEST(user.Analytics, "analytics");
    QCOMPARE(user.Password, QStringLiteral("secret"));
}

// Adding a user whose name is already listed returns the entry that is there and copies nothing
// into it. Here the second "jdoe" has Id 5 and first name "John", yet the entry keeps Id 1 and an
// empty first name.
void TestAccess::usersAddAndLookups()
{
    Users users;
    User *jdoe = users.add(1, QStringLiteral("jdoe"));
    users.add(2, QStringLiteral("amy"));
    User other(5, QStringLiteral("jdoe"));
    other.FirstName = QStringLiteral("John");
    QCOMPARE(users.add(other), jdoe);
    QVERIFY(jdoe->FirstName.isEmpty());
    QCOMPARE(jdoe->Id, 1);
    // Usernames are compared with case, which also decides whether a logged-in account is found in
    // the list.
    QVERIFY(users.userWithUsername(QStringLiteral("JDoe")) == nullptr);
    QCOMPARE(users.userWithUsername(QStringLiteral("amy"))->Id, 2);
    QVERIFY(users.user(-1) == nullptr);
    // user() takes a position and userWithId() an Id. With two entries position 2 is one past the
    // end and gives null, although a user with Id 2 exists.
    QVERIFY(users.user(2) == nullptr);
    QVERIFY(users.userWithId(7) == nullptr);
    QCOMPARE(users.usernames(), QStringList({"jdoe", "amy"}));
    QCOMPARE(users.count(QStringLiteral("amy")), 1);
}

// Parsing merges into the list: an element is matched by username, then by Id, and only then added
// as new. The first element finds "jdoe" by name and changes its Id from 1 to 8. The second finds
// no "john", but finds Id 8 and renames that entry. The third matches neither and becomes the
// second user.
void TestAccess::usersParseKeyThenId()
{
    Users users;
    User *first = users.add(1, QStringLiteral("jdoe"));
    first->Password = QStringLiteral("typed");
    QVERIFY(parseText(users, QStringLiteral("<Users>"
                                            "<User Id=\"8\" Username=\"jdoe\" LastName=\"Doe\"/>"  // by name
                                            "<User Id=\"8\" Username=\"john\"/>"                   // by id
                                            "<User Id=\"9\" Username=\"new\" Password=\"x\"/>"
                                            "</Users>")));
    QCOMPARE(users.items.size(), 2);
    // The entry is updated in place, so a pointer obtained before the parse still refers to it.
    QCOMPARE(users.user(0), first);
    QCOMPARE(first->Id, 8);
    QCOMPARE(first->Username, QStringLiteral("john"));
    QCOMPARE(first->LastName, QStringLiteral("Doe"));
    // A password set in memory survives a parse, while the one offered for the new user is
    // dropped.
    QCOMPARE(first->Password, QStringLiteral("typed"));
    QVERIFY(users.user(1)->Analytics);
    QVERIFY(users.user(1)->Password.isEmpty());
    // What is written is read back, short of the password.
    Users back;
    QVERIFY(parseText(back, users.stream()));
    QCOMPARE(back.usernames(), users.usernames());
    // Passwords take part in the comparison, so the lists differ until the lost one is put back by
    // hand.
    QVERIFY(back != users);
    back.user(0)->Password = QStringLiteral("typed");
    QVERIFY(back == users);
}

// Two lists are equal when they hold equal users, in whatever order they were added. A difference
// in one password is enough to make them unequal.
void TestAccess::usersEquality()
{
    Users a;
    a.add(1, QStringLiteral("x"));
    a.add(2, QStringLiteral("y"));
    Users b;
    b.add(2, QStringLiteral("y"));
    b.add(1, QStringLiteral("x"));
    QVERIFY(a == b);
    b.userWithId(2)->Password = QStringLiteral("changed");
    QVERIFY(a != b);
}

void TestAccess::permissionLine()
{
    Permission p(5);
    p.UserId = 7;
    p.PermissionTypeId = 3;
    p.ScopeId = 12;
    p.ReadAccess = true;
    p.RemoveAccess = true;
    QCOMPARE(p.stream(), QStringLiteral("<Permission Id=\"5\" UserId=\"7\" PermissionTypeId=\"3\" ScopeId=\"12\" "
                                        "ReadAccess=\"1\" WriteAccess=\"0\" AddAccess=\"0\" RemoveAccess=\"1\">"
                                        "</Permission>\n"));
    // Unlike a user, a permission loses nothing on the way through XML, so the copy is equal
    // without further help.
    Permission back;
    QVERIFY(parseText(back, p.stream()));
    QVERIFY(back == p);
    QCOMPARE(PermissionType(2, QStringLiteral("Setups")).stream(),
             QStringLiteral("<PermissionType Id=\"2\" Name=\"Setups\"></PermissionType>\n"));
}

// The expected text holds Id, UserId, PermissionTypeId and ScopeId, then four digits for read,
// write, add and remove. "5 0 0 12 0000" is thus permission 5 on scope 12 without rights.
void TestAccess::permissionAttributes_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short forms")
        << "<Permission ID=\"5\" UID=\"7\" PTID=\"3\" SID=\"12\" RDA=\"1\" WA=\"1\" AA=\"1\" RA=\"1\"/>"
        << "5 7 3 12 1111";
    QTest::newRow("short forms win")
        << "<Permission Id=\"1\" ID=\"5\" ScopeId=\"4\" SID=\"12\" ReadAccess=\"1\" RDA=\"0\"/>" << "5 0 0 12 0000";
    // A flag is read as a number: "true" is none and gives false, while 2 is not zero and gives
    // true.
    QTest::newRow("word true and two") << "<Permission ReadAccess=\"true\" WriteAccess=\"2\"/>" << "0 0 0 0 0100";
    // An element with another name is skipped without an error. Its name starts with "Permission",
    // so comparing only the beginning would wrongly take Id 4.
    QTest::newRow("other element") << "<PermissionType Id=\"4\"/>" << "0 0 0 0 0000";
}

void TestAccess::permissionAttributes()
{
    QFETCH(QString, element);
    Permission p;
    QVERIFY(parseText(p, element));
    // All fields go into one string, so a failing row shows the complete record. The chained arg()
    // calls fill the lowest marker left, which works because numbers never bring in a new marker.
    const QString fields = QStringLiteral("%1 %2 %3 %4 %5%6%7%8")
                               .arg(p.Id)
                               .arg(p.UserId)
                               .arg(p.PermissionTypeId)
                               .arg(p.ScopeId)
                               .arg(int(p.ReadAccess))
                               .arg(int(p.WriteAccess))
                               .arg(int(p.AddAccess))
                               .arg(int(p.RemoveAccess));
    QTEST(fields, "expected");
}

// Types are merged by name: the third element finds the first "Setups" and changes its Id from 1
// to 9, so two types remain. An unknown name gives -1 instead of an Id, and the access queries go
// on to use that value.
void TestAccess::permissionTypes()
{
    PermissionTypes types;
    QVERIFY(parseText(types, QStringLiteral("<PermissionTypes>"
                                            "<PermissionType Id=\"1\" Name=\"Setups\"/>"
                                            "<PermissionType Id=\"2\" Name=\"Setup\"/>"
                                            "<PermissionType Id=\"9\" Name=\"Setups\"/>"
                                            "</PermissionTypes>")));
    QCOMPARE(types.names(), QStringList({"Setups", "Setup"}));
    QCOMPARE(types.idForName(QStringLiteral("Setups")), 9);
    QCOMPARE(types.idForName(QStringLiteral("setups")), -1);
    QCOMPARE(types.permissionTypeWithId(2)->Name, QStringLiteral("Setup"));
    QVERIFY(types.permissionType(2) == nullptr);
    PermissionTypes back;
    QVERIFY(parseText(back, types.stream()));
    QVERIFY(back == types);
}

// Covers adding, copying, assigning and clearing. Adding an Id that is already listed returns the
// existing permission unchanged, so the write access of the second permission 4 is not taken over.
void TestAccess::permissionsList()
{
    Authentication auth{ClientConfig()};
    Users users;
    PermissionTypes types;
    Permissions permissions(&auth, &users, &types);
    Permission *p = permissions.add(4);
    p->ReadAccess = true;
    QCOMPARE(permissions.add(4), p);
    Permission other(4);
    other.WriteAccess = true;
    QCOMPARE(permissions.add(other), p);
    QVERIFY(!p->WriteAccess);
    permissions.add(6);
    QCOMPARE(permissions.index(6), 1);
    QVERIFY(permissions.permission(-1) == nullptr);
    QVERIFY(permissions.permission(2) == nullptr);
    QCOMPARE(permissions.permissionWithId(6), permissions.permission(1));

    // A copy has permissions of its own but refers to the same user list. Changing the scope in
    // the copy therefore makes the two differ.
    Permissions copy(permissions);
    QCOMPARE(copy.users, &users);
    QVERIFY(copy == permissions);
    copy.permissionWithId(4)->ScopeId = 1;
    QVERIFY(copy != permissions);

    Users otherUsers;
    Permissions elsewhere(&auth, &otherUsers, &types);
    // Assignment also takes over the binding: the target was made with otherUsers and afterwards
    // points to users.
    elsewhere = permissions;
    QCOMPARE(elsewhere.users, &users);
    QCOMPARE(elsewhere.items.size(), 2);
    // Clearing removes the permissions but keeps the bindings, so the list can be filled again by
    // a parse.
    permissions.clear();
    QCOMPARE(permissions.items.size(), 0);
    QCOMPARE(permissions.users, &users);

    QVERIFY(parseText(permissions, elsewhere.stream()));
    QVERIFY(permissions == elsewhere);
}

void TestAccess::shortFormPermissionIntoEmptyList()
{
    Authentication auth{ClientConfig()};
    Users users;
    PermissionTypes types;
    Permissions permissions(&auth, &users, &types);
    QVERIFY(parseText(permissions, QStringLiteral("<Permissions>"
                                                  "<Permission ID=\"5\" SID=\"3\" RDA=\"1\"/>"
                                                  "<Permission ID=\"6\" SID=\"4\"/>"
                                                  "<Permission Id=\"5\" WA=\"1\"/>"
                                                  "</Permissions>")));
    // Each element is added under Id 0 and then takes its short Id, which
    // the later element with the long Id finds.
    QCOMPARE(permissions.ids(), QList<int>({5, 6}));
    // The third element found permission 5 and only added write access; scope 3 and read access
    // stay as the first element set them.
    QVERIFY(permissions.permission(0)->WriteAccess);
    QCOMPARE(permissions.permission(0)->ScopeId, 3);
    QVERIFY(permissions.permission(0)->ReadAccess);
    QCOMPARE(permissions.permission(1)->ScopeId, 4);
}

namespace {

// User 7 is logged in as "me"; user 8 is someone else. Types: Setup 1,
// Devices 2, Setups 3. A permission without a type sits on -1.
struct Fixture
{
    Authentication auth{ClientConfig()};
    Users users;
    PermissionTypes types;
    // Holds the addresses of the members above, so a copy of the fixture would still query the
    // original's lists.
    Permissions permissions{&auth, &users, &types};

    Fixture()
    {
        // The queries look this name up in the user list to get Id 7, and then consider the
        // permissions that carry it.
        auth.username = QStringLiteral("me");
        users.add(7, QStringLiteral("me"));
        users.add(8, QStringLiteral("other"));
        types.add(1, QStringLiteral("Setup"));
        types.add(2, QStringLiteral("Devices"));
        types.add(3, QStringLiteral("Setups"));
        grant(1, 7, 1, 12, "R");   // read one setup
        grant(2, 7, 2, 0, "W");    // write all devices
        grant(3, 8, 3, 0, "RWAD"); // another user's rights
        grant(4, 7, 3, 5, "AD");   // add and remove on one setup list entry
        grant(5, 7, -1, 0, "A");   // on no known type
    }
    // Scope 0 grants the rights for all ids of the type, any other scope for that id alone. The
    // letters are R for read, W for write, A for add and D for remove. Each call needs its own id,
    // since a repeated one would overwrite the earlier grant.
    void grant(int id, int user, int type, int scope, const char *rights)
    {
        Permission *p = permissions.add(id);
        p->UserId = user;
        p->PermissionTypeId = type;
        p->ScopeId = scope;
        const QString r = QLatin1String(rights);
        p->ReadAccess = r.contains('R');
        p->WriteAccess = r.contains('W');
        p->AddAccess = r.contains('A');
        p->RemoveAccess = r.contains('D');
    }
    // One letter per query, in the order of the table's columns.
    QString answers(QString const &type, int id)
    {
        // The digits of the expected texts depend on this order. Read and write have three queries
        // each, add and remove only two.
        const bool a[] = {permissions.hasReadAccess(type),         permissions.hasReadAccessForAll(type),
                          permissions.hasReadAccessForId(type, id), permissions.hasWriteAccess(type),
                          permissions.hasWriteAccessForAll(type),   permissions.hasWriteAccessForId(type, id),
                          permissions.hasAddAccessForAll(type),     permissions.hasAddAccessForId(type, id),
                          permissions.hasRemoveAccessForAll(type),  permissions.hasRemoveAccessForId(type, id)};
        QString text;
        for (bool b : a)
            text += b ? QLatin1Char('1') : QLatin1Char('0');
        return text;
    }
};

} // namespace

void TestAccess::accessQueries_data()
{
    // Columns: read, read all, read id, write, write all, write id,
    //          add all, add id, remove all, remove id.
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    // Permission 1 reads setup 12 alone, so the plain query and the one for id 12 say yes and the
    // one for all says no. Any other id leaves just the first digit.
    QTest::newRow("one setup, its id") << "Setup" << 12 << "1010000000";
    QTest::newRow("one setup, another id") << "Setup" << 13 << "1000000000";
    QTest::newRow("one setup, id 0 is for all") << "Setup" << 0 << "1000000000";
    // Permission 2 has scope 0, so its write access holds for whatever id is asked, even 0 and -1.
    QTest::newRow("all devices, any id") << "Devices" << 99 << "0001110000";
    QTest::newRow("all devices, id 0") << "Devices" << 0 << "0001110000";
    QTest::newRow("all devices, id -1") << "Devices" << -1 << "0001110000";
    // Permission 3 would allow everything here but belongs to user 8. User 7's own grant on this
    // type covers only id 5.
    QTest::newRow("other user's rights do not count") << "Setups" << 1 << "0000000000";
    QTest::newRow("add and remove for one id") << "Setups" << 5 << "0000000101";
    // The lower-case name is unknown and becomes type -1, which permission 5 carries with scope 0.
    // That yields the two digits for add, just as "Nothing" does below.
    QTest::newRow("type names are case-sensitive") << "setups" << 5 << "0000001100";
    QTest::newRow("unknown type meets type -1") << "Nothing" << 3 << "0000001100";
}

void TestAccess::accessQueries()
{
    QFETCH(QString, type);
    QFETCH(int, id);
    Fixture f;
    QTEST(f.answers(type, id), "expected");
}

// The name "Me" is not in the list, so no user Id is found and every query says no. This includes
// "Nothing", for which "me" would have add access.
void TestAccess::unlistedUserHasNoRights()
{
    Fixture f;
    f.auth.username = QStringLiteral("Me");
    for (QString const &type : {QStringLiteral("Setup"), QStringLiteral("Devices"), QStringLiteral("Nothing")})
        QCOMPARE(f.answers(type, 12), QStringLiteral("0000000000"));
    // Without an account or lists the queries must answer no instead of following the null
    // pointers, even though a permission with read access is present.
    Permissions unbound(nullptr, nullptr, nullptr);
    unbound.add(1)->ReadAccess = true;
    QVERIFY(!unbound.hasReadAccess(QStringLiteral("Setup")));
}

void TestAccess::answersFollowTheLists()
{
    Fixture f;
    QVERIFY(f.permissions.hasReadAccessForId(QStringLiteral("Setup"), 12));
    // Nothing is cached: a renamed type or another account answers anew.
    f.types.permissionTypeWithId(1)->Name = QStringLiteral("Renamed");
    // "Setup" now resolves to -1, where the only grant is to add, so reading is refused.
    QVERIFY(!f.permissions.hasReadAccessForId(QStringLiteral("Setup"), 12));
    QVERIFY(f.permissions.hasReadAccessForId(QStringLiteral("Renamed"), 12));
    f.auth.username = QStringLiteral("other");
    QVERIFY(f.permissions.hasRemoveAccessForAll(QStringLiteral("Setups")));
    // Permission 3 stays in its list, but without a listed user no Id leads to it.
    f.users.remove(QStringLiteral("other"));
    QVERIFY(!f.permissions.hasRemoveAccessForAll(QStringLiteral("Setups")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(TestAccess)
#include "test_access.moc"
