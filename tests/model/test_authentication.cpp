/*
 * Checks the log-in record: it takes its key material from a ClientConfig, gathers organisation
 * accounts from XML and keeps the password only in enciphered form. Most tests build a record from
 * config(), then parse twoAccounts into it or set a password, and compare the fields. Further
 * tests copy, assign and reset records to see which values survive. The passphrase and salt have
 * to be valid when the record is made, since setPassword() refuses to work without them.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "parsetext.h"

#include <QtTest>

#include <type_traits>

namespace {

// Gives each call the same key material, so records made separately can read each other's
// enciphered passwords. Tests change single fields of the result to get a record with another key
// or none.
ClientConfig config()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    // 32 bytes, Base64: a passphrase with a zero byte after "k3y-pass".
    QByteArray pass("k3y-pass");
    // The zero byte is appended on its own because a string literal passed to QByteArray ends at
    // the first zero. Eight characters and the zero make 9 bytes, so 23 bytes of filling follow to
    // reach 32.
    pass.append('\0');
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}

// Contains three elements, of which two count. The second has an empty SupportEmail and is kept,
// while the third has no such attribute. The ";nl;" in a name stands for a line break.
const QString twoAccounts = QStringLiteral(
    "<Authentication>"
    "<AuthenticationAccount OrganisationFullName=\"Org A\" OrganisationShortName=\"a\" "
    "OrganisationBaseUrl=\"https://a.example\" Username=\"ua\" SupportEmail=\"s@a\"/>"
    "<AuthenticationAccount OrganisationFullName=\"Org ;nl;B\" OrganisationShortName=\"b\" "
    "OrganisationBaseUrl=\"https://b.example\" Username=\"ub\" SupportEmail=\"\"/>"
    "<AuthenticationAccount OrganisationFullName=\"Org C\" OrganisationShortName=\"c\" "
    "OrganisationBaseUrl=\"https://c.example\" Username=\"uc\"/>"
    "</Authentication>");

} // namespace

class TestAuthentication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void configuredValues();
    void passphraseForms_data();
    void passphraseForms();
    void accounts();
    void accountsAppendOnEveryParse();
    void streamRoundTrip();
    void password_data();
    void password();
    void passwordHeldOnlyEnciphered();
    void otherPassphraseDoesNotReadBack();
    void equality();
    void assignmentResets();
    void everyRecordCarriesTheKeyMaterial();
    void resetKeepsTheKeyMaterial();
    void passwordWithoutKeyMaterialIsAnError_data();
    void passwordWithoutKeyMaterialIsAnError();
};

void TestAuthentication::configuredValues()
{
    Authentication auth(config());
    QCOMPARE(auth.appKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    // Only the part before the zero byte is left; the filling after it must not show up.
    QCOMPARE(auth.passphrase, QStringLiteral("k3y-pass"));
    QVERIFY(auth.email.isEmpty() && auth.username.isEmpty() && auth.encryptedPassword.isEmpty());
    QVERIFY(auth.usernames.isEmpty());
}

void TestAuthentication::passphraseForms_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("passphrase");
    QByteArray full(32, 'q');
    // 32 bytes become 44 characters of Base64, the one form that is accepted.
    QTest::newRow("base64 of 32 bytes") << QString::fromLatin1(full.toBase64()) << QString(32, 'q');
    QByteArray cut("short");
    cut.append(QByteArray(32 - cut.size(), '\0'));
    QTest::newRow("cut at the first zero byte") << QString::fromLatin1(cut.toBase64()) << "short";
    // Anything else gives no passphrase rather than the raw text.
    QTest::newRow("plain text") << "replace-with-passphrase" << "";
    // Has the right length of 44 characters, but the last one is outside the Base64 alphabet.
    QTest::newRow("44 characters, not base64") << QString(43, 'a') + '!' << "";
    QTest::newRow("base64 of other length") << QString::fromLatin1(QByteArray(30, 'q').toBase64()) << "";
    // 33 bytes also become 44 characters, so the length of the text is not enough and the decoded
    // bytes have to be counted.
    QTest::newRow("base64 of 33 bytes") << QString::fromLatin1(QByteArray(33, 'q').toBase64()) << "";
    QTest::newRow("empty") << "" << "";
}

void TestAuthentication::passphraseForms()
{
    QFETCH(QString, configured);
    QTEST(Authentication::decodePassphrase(configured), "passphrase");
}

// The accounts lie in parallel lists, where the same position in each belongs to one account. An
// incomplete account must therefore be left out of all of them, or the later entries would no
// longer line up.
void TestAuthentication::accounts()
{
    Authentication auth(config());
    QVERIFY(parseText(auth, twoAccounts));
    // The third account lacks SupportEmail and is dropped.
    QCOMPARE(auth.usernames, QStringList({"ua", "ub"}));
    QCOMPARE(auth.organisationFullNames, QStringList({"Org A", "Org \nB"}));
    QCOMPARE(auth.organisationShortNames, QStringList({"a", "b"}));
    QCOMPARE(auth.organisationBaseUrls, QStringList({"https://a.example", "https://b.example"}));
    QCOMPARE(auth.supportEmails, QStringList({"s@a", ""}));
    // Parsing only lists the accounts. None is selected, so the record's own username and base
    // address stay empty.
    QVERIFY(auth.username.isEmpty());
    QVERIFY(auth.organisationBaseUrl.isEmpty());
}

// A second parse neither replaces nor merges: two accounts become four, with duplicates. Whoever
// wants only the new ones has to empty the lists first, as reset() does.
void TestAuthentication::accountsAppendOnEveryParse()
{
    Authentication auth(config());
    QVERIFY(parseText(auth, twoAccounts));
    QVERIFY(parseText(auth, twoAccounts));
    QCOMPARE(auth.usernames, QStringList({"ua", "ub", "ua", "ub"}));
    QCOMPARE(auth.supportEmails.size(), 4);
}

void TestAuthentication::streamRoundTrip()
{
    Authentication fresh(config());
    QCOMPARE(fresh.stream(), QStringLiteral("<Authentication>\n</Authentication>\n"));
    Authentication auth(config());
    QVERIFY(parseText(auth, twoAccounts));
    QCOMPARE(auth.stream().section('\n', 1, 1),
             QStringLiteral("  <AuthenticationAccount OrganisationFullName=\"Org A\" OrganisationShortName=\"a\" "
                            "OrganisationBaseUrl=\"https://a.example\" Username=\"ua\" SupportEmail=\"s@a\">"
                            "</AuthenticationAccount>"));
    // The line break that parsing put into the name is written as ";nl;" again, which lets the
    // second record read the same name.
    QVERIFY(auth.stream().contains(QLatin1String("Org ;nl;B")));
    Authentication back(config());
    QVERIFY(parseText(back, auth.stream()));
    QCOMPARE(back.organisationFullNames, auth.organisationFullNames);
    QVERIFY(back == auth);
}

void TestAuthentication::password_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii") << "s3cret!" << "s3cret!";
    QTest::newRow("latin-1") << QString::fromUtf8("pässwörd") << QString::fromUtf8("pässwörd");
    // Sixteen bytes fill a cipher block exactly, so the padding needs a further block and must be
    // removed again on reading.
    QTest::newRow("sixteen bytes") << "0123456789abcdef" << "0123456789abcdef";
    // The euro sign has no place in Latin-1, so this password would be damaged if it were stored
    // in that encoding.
    QTest::newRow("outside latin-1") << QString::fromUtf8("gr\u00fcn\u20ac42") << QString::fromUtf8("gr\u00fcn\u20ac42");
    QTest::newRow("outside latin-1, cut at zero") << QString::fromUtf8("\u20ac") + QChar(0) + QString("x")
                                                  << QString::fromUtf8("\u20ac");
    // The text is joined from pieces because a literal with a zero inside would end there. What
    // follows the zero is lost: "ab", zero, "cd" reads back as "ab".
    QTest::newRow("cut at zero") << QString("ab") + QChar(0) + QString("cd") << "ab";
    QTest::newRow("empty") << "" << "";
}

void TestAuthentication::password()
{
    QFETCH(QString, typed);
    Authentication auth(config());
    auth.setPassword(typed);
    QTEST(auth.password(), "expected");
    // The record restored from the kept cipher bytes reads the same.
    Authentication restored(config());
    restored.encryptedPassword = auth.encryptedPassword;
    QTEST(restored.password(), "expected");
    // Holds for the empty password too: setting it stores enciphered padding, which differs from
    // having no password at all.
    QVERIFY(restored.passwordReadable());
}

void TestAuthentication::passwordHeldOnlyEnciphered()
{
    Authentication auth(config());
    QVERIFY(auth.password().isEmpty());
    auth.setPassword(QStringLiteral("plainpassword"));
    QVERIFY(!auth.encryptedPassword.isEmpty());
    // The cipher works in blocks of 16 bytes, so the stored length is a multiple of that.
    QCOMPARE(auth.encryptedPassword.size() % 16, 0);
    QVERIFY(!auth.encryptedPassword.contains("plainpassword"));
    // Nothing of the record's XML carries the password.
    QVERIFY(!auth.stream().contains(QLatin1String("plain")));
    const QByteArray first = auth.encryptedPassword;
    auth.setPassword(QStringLiteral("other"));
    QVERIFY(auth.encryptedPassword != first);
    QCOMPARE(auth.password(), QStringLiteral("other"));
}

void TestAuthentication::otherPassphraseDoesNotReadBack()
{
    Authentication auth(config());
    auth.setPassword(QStringLiteral("s3cret"));
    ClientConfig other = config();
    // Only the passphrase differs; the salt stays the same, so the failure to read comes from the
    // passphrase alone.
    other.cipherPassphrase = QString::fromLatin1(QByteArray(32, 'z').toBase64());
    Authentication elsewhere(other);
    elsewhere.encryptedPassword = auth.encryptedPassword;
    QVERIFY(elsewhere.password() != QStringLiteral("s3cret"));
    // Told apart from a password that reads: these fixed inputs do not hit
    // the one case in 256 of a wrong key giving valid padding.
    QVERIFY(!elsewhere.passwordReadable());
    QVERIFY(auth.passwordReadable());
    Authentication damaged(config());
    // One byte less leaves a length that is no multiple of 16, which cannot be deciphered.
    damaged.encryptedPassword = auth.encryptedPassword.left(auth.encryptedPassword.size() - 1);
    QVERIFY(!damaged.passwordReadable());
    // A record on which no password was set counts as unreadable, although password() returns an
    // empty text for it.
    QVERIFY(!Authentication(config()).passwordReadable());
}

// The application key, the email and the support email are left out of the comparison, so records
// that differ only there are equal. The organisation's short name does count.
void TestAuthentication::equality()
{
    Authentication a(config());
    Authentication b(config());
    b.appKey = QStringLiteral("other");
    b.email = QStringLiteral("x@y");
    b.supportEmail = QStringLiteral("help@y");
    QVERIFY(a == b);
    b.organisationShortName = QStringLiteral("b");
    QVERIFY(a != b);
}

// Assigning a new record drops the accounts, the user and the password together, and brings the
// key material of the right-hand side.
void TestAuthentication::assignmentResets()
{
    Authentication auth(config());
    QVERIFY(parseText(auth, twoAccounts));
    auth.username = QStringLiteral("ua");
    auth.setPassword(QStringLiteral("pw"));
    auth = Authentication(config());
    QVERIFY(auth.usernames.isEmpty());
    QVERIFY(auth.username.isEmpty());
    QVERIFY(auth.password().isEmpty());
    QCOMPARE(auth.passphrase, QStringLiteral("k3y-pass"));
    // The assigned record parses on with a reader of its own.
    QVERIFY(parseText(auth, twoAccounts));
    // Two accounts and not four: the lists were emptied by the assignment before this parse
    // appended to them.
    QCOMPARE(auth.usernames.size(), 2);
}

void TestAuthentication::everyRecordCarriesTheKeyMaterial()
{
    // A record without the configured key material cannot be made at all.
    QVERIFY(!std::is_default_constructible<Authentication>::value);
    Authentication auth(config());
    QCOMPARE(auth.cipherSalt, QByteArray::fromHex("0102030405060708"));
    // A copy must carry the key material as well, or it could not read the enciphered password it
    // holds.
    Authentication copy(auth);
    QCOMPARE(copy.appKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    QCOMPARE(copy.passphrase, QStringLiteral("k3y-pass"));
    QCOMPARE(copy.cipherSalt, QByteArray::fromHex("0102030405060708"));
}

// A reset ends the log-in but not the configuration: user, organisation, password and account
// lists go, while application key, passphrase and salt stay. Without the last two no later
// password could be set on the same record.
void TestAuthentication::resetKeepsTheKeyMaterial()
{
    Authentication auth(config());
    QVERIFY(parseText(auth, twoAccounts));
    auth.email = QStringLiteral("a@b");
    auth.username = QStringLiteral("ua");
    auth.organisationBaseUrl = QStringLiteral("https://a.example");
    auth.supportEmail = QStringLiteral("s@a");
    QVERIFY(auth.setPassword(QStringLiteral("pw")));
    auth.reset();
    QVERIFY(auth.email.isEmpty() && auth.username.isEmpty() && auth.organisationBaseUrl.isEmpty());
    QVERIFY(auth.supportEmail.isEmpty() && auth.encryptedPassword.isEmpty());
    QVERIFY(auth.usernames.isEmpty() && auth.organisationFullNames.isEmpty() && auth.supportEmails.isEmpty());
    QVERIFY(auth.password().isEmpty());
    QCOMPARE(auth.appKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    QCOMPARE(auth.passphrase, QStringLiteral("k3y-pass"));
    QCOMPARE(auth.cipherSalt, QByteArray::fromHex("0102030405060708"));
    // The next log-in enciphers as before.
    QVERIFY(auth.setPassword(QStringLiteral("next")));
    QCOMPARE(auth.password(), QStringLiteral("next"));
    Authentication fresh(config());
    fresh.setPassword(QStringLiteral("next"));
    // The same password under the same key material gives the same bytes in any record, so a
    // direct comparison shows that the reset left the key unchanged.
    QCOMPARE(auth.encryptedPassword, fresh.encryptedPassword);
    QVERIFY(parseText(auth, twoAccounts));
    QCOMPARE(auth.usernames.size(), 2);
}

// Each row spoils one half of the key material and leaves the other usable, so either fault alone
// must be enough to refuse.
void TestAuthentication::passwordWithoutKeyMaterialIsAnError_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QByteArray>("salt");
    const QString good = config().cipherPassphrase;
    QTest::newRow("passphrase not base64") << "replace-with-passphrase" << QByteArray::fromHex("0102030405060708");
    QTest::newRow("no passphrase") << "" << QByteArray::fromHex("0102030405060708");
    QTest::newRow("no salt") << good << QByteArray();
    // Seven bytes, one fewer than the salt of config(), which is accepted.
    QTest::newRow("short salt") << good << QByteArray::fromHex("01020304050607");
}

// Without usable key material setPassword() returns false and leaves no bytes behind, so a caller
// has to check the result to learn that nothing was stored.
void TestAuthentication::passwordWithoutKeyMaterialIsAnError()
{
    QFETCH(QString, passphrase);
    QFETCH(QByteArray, salt);
    ClientConfig c = config();
    c.cipherPassphrase = passphrase;
    c.cipherSalt = salt;
    Authentication auth(c);
    QVERIFY(!auth.canEncipher());
    QVERIFY(!auth.setPassword(QStringLiteral("s3cret")));
    QVERIFY(auth.encryptedPassword.isEmpty());
    // Bytes kept from before are not left to stand for the new password.
    auth.encryptedPassword = QByteArray(16, 'x');
    // The 16 bytes set by hand look like a stored block. The failed call has to clear them, or
    // they would pass for the password just given.
    QVERIFY(!auth.setPassword(QStringLiteral("other")));
    QVERIFY(auth.encryptedPassword.isEmpty());

    Authentication good(config());
    QVERIFY(good.canEncipher());
    QVERIFY(good.setPassword(QStringLiteral("s3cret")));
    // An empty password is valid and is stored as enciphered bytes, so a result of false points to
    // the key material and not to the text.
    QVERIFY(good.setPassword(QString()));
    QVERIFY(!good.encryptedPassword.isEmpty());
}

// The tests need no window system, so a QCoreApplication is enough. The class is declared in this
// source file, which is why its moc output is included at the end.
QTEST_GUILESS_MAIN(TestAuthentication)
#include "test_authentication.moc"
