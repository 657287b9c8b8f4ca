/*
 * Checks the addresses, the headers and the refusals that ServiceRequest produces for an
 * Authentication, without sending anything. A test fills in the base address, short name, user
 * name and password, lets the builder put together an address and hands that to request(), which
 * fills a QNetworkRequest or returns false. The last tests look at which log-in goes to which of
 * the two servers and at what a printed address still shows.
 */
#include "authentication.h"
#include "clientconfig.h"
#include "servicerequest.h"

#include <QtTest>

namespace {
// The passphrase is filled up to 32 bytes and handed over as base64: 11 bytes of text get 21 bytes
// of filling. A longer text has to stay within 32 bytes for that sum to work out. The application
// key set here is the one the expected addresses contain.
ClientConfig config()
{
    ClientConfig c;
    c.applicationKey = QStringLiteral("key-1");
    QByteArray pass("s3cret-pass");
    pass.append(QByteArray(32 - pass.size(), 'x'));
    c.cipherPassphrase = QString::fromLatin1(pass.toBase64());
    c.cipherSalt = QByteArray::fromHex("0102030405060708");
    return c;
}
}

class TestServiceRequest : public QObject
{
    Q_OBJECT

private slots:
    void urls_data();
    void urls();
    void usersUrlLosesOneTrailingSlash();
    void plusOfDatesStays();
    void credentialsOnlyOverSafeRoutes_data();
    void credentialsOnlyOverSafeRoutes();
    void headers();
    void credentialsPerServer_data();
    void credentialsPerServer();
    void redactedHidesKey();
};

// The address is base + "/v1/" + short name + path + "?app_key=" + key + parameters. Parameters
// therefore start with "&". A slash at the end of the base is kept and gives "//v1". Within the
// short name even "/" and "?" are encoded, so it cannot add a path step or start the query.
void TestServiceRequest::urls_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("shortName");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "https://org.example" << "acme" << "/Setups" << "&condensed=1"
                           << "https://org.example/v1/acme/Setups?app_key=key-1&condensed=1";
    QTest::newRow("trailing slash kept") << "https://org.example/" << "acme" << "/Models" << ""
                                         << "https://org.example//v1/acme/Models?app_key=key-1";
    QTest::newRow("short name encoded") << "https://org.example" << "a b/c?d" << "/Devices" << "&setup_id=42"
                                        << "https://org.example/v1/a%20b%2Fc%3Fd/Devices?app_key=key-1&setup_id=42";
}

void TestServiceRequest::urls()
{
    QFETCH(QString, base);
    QFETCH(QString, shortName);
    QFETCH(QString, path);
    QFETCH(QString, parameters);
    Authentication authentication(config());
    authentication.organisationBaseUrl = base;
    authentication.organisationShortName = shortName;
    ServiceRequest request(&authentication, QStringLiteral("https://central.example"));
    QTEST(request.organisationUrl(path, parameters), "expected");
}

// The three builders differ in small ways that servers see. The users address drops a slash at the
// end of the base, while organisationUrlKeyLast() keeps it and gives "//v1". In the latter the
// caller's parameters start with "?" and the key follows them with "&".
void TestServiceRequest::usersUrlLosesOneTrailingSlash()
{
    Authentication authentication(config());
    authentication.organisationBaseUrl = QStringLiteral("https://org.example/");
    authentication.organisationShortName = QStringLiteral("acme");
    ServiceRequest request(&authentication, QStringLiteral("https://central.example"));
    QCOMPARE(request.organisationUsersUrl(), QStringLiteral("https://org.example/v1/acme/Users?app_key=key-1"));
    QCOMPARE(request.centralUrl(QStringLiteral("/Users"), QStringLiteral("&condensed=1")),
             QStringLiteral("https://central.example/Quorvane/v1/acme/Users?app_key=key-1&condensed=1"));
    QCOMPARE(request.organisationUrlKeyLast(QStringLiteral("/Permissions"), QStringLiteral("?userId=3")),
             QStringLiteral("https://org.example//v1/acme/Permissions?userId=3&app_key=key-1"));
}

// A "+" in a date has to reach the server as it is, but one in a user's text has to be encoded. So
// only the name goes through encoded(), which gives "a%2Bb%26c", and request() must not encode or
// decode either of them again. The check uses toEncoded(), the form that is sent.
void TestServiceRequest::plusOfDatesStays()
{
    Authentication authentication(config());
    authentication.organisationBaseUrl = QStringLiteral("https://org.example");
    authentication.organisationShortName = QStringLiteral("acme");
    ServiceRequest builder(&authentication, QString());
    QNetworkRequest request;
    const QString name = ServiceRequest::encoded(QStringLiteral("a+b&c"));
    QVERIFY(builder.request(builder.organisationUrl(QStringLiteral("/Device/7"),
                                                    QStringLiteral("&from=2024-01-02+03:04:05&name=") + name),
                            &request));
    const QByteArray sent = request.url().toEncoded();
    QVERIFY2(sent.contains("&from=2024-01-02+03:04:05"), sent.constData());
    QVERIFY2(sent.contains("&name=a%2Bb%26c"), sent.constData());
}

// The log-in travels in a header that is merely base64, so request() accepts https, and plain http
// just for the machine itself. An address without a scheme is refused as well, not completed.
void TestServiceRequest::credentialsOnlyOverSafeRoutes_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://org.example" << true;
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8080" << true;
    QTest::newRow("http localhost") << "http://localhost:8080" << true;
    QTest::newRow("http loopback v6") << "http://[::1]:8080" << true;
    QTest::newRow("http elsewhere") << "http://org.example" << false;
    QTest::newRow("ftp") << "ftp://org.example" << false;
    QTest::newRow("no scheme") << "org.example" << false;
    QTest::newRow("empty") << "" << false;
}

void TestServiceRequest::credentialsOnlyOverSafeRoutes()
{
    QFETCH(QString, base);
    QFETCH(bool, allowed);
    Authentication authentication(config());
    authentication.organisationBaseUrl = base;
    authentication.organisationShortName = QStringLiteral("acme");
    ServiceRequest builder(&authentication, QString());
    QNetworkRequest request;
    QString error;
    QCOMPARE(builder.request(builder.organisationUrl(QStringLiteral("/Setups")), &request, &error), allowed);
    // The error text is set exactly when the request is refused. It may be shown to a user, so it
    // must not quote the application key from the address.
    QCOMPARE(error.isEmpty(), allowed);
    if (!allowed)
        QVERIFY2(!error.contains(QLatin1String("key-1")), qPrintable(error));
}

void TestServiceRequest::headers()
{
    Authentication authentication(config());
    authentication.organisationBaseUrl = QStringLiteral("https://org.example");
    authentication.organisationShortName = QStringLiteral("acme");
    authentication.username = QStringLiteral("jürgen");
    QVERIFY(authentication.setPassword(QStringLiteral("pässwörd")));
    ServiceRequest builder(&authentication, QString());
    QNetworkRequest request;
    QVERIFY(builder.request(builder.organisationUrl(QStringLiteral("/Setups")), &request));
    // The name and password are joined as UTF-8 before the base64 step. With Latin-1 the umlauts
    // would be single bytes and the header would differ.
    QCOMPARE(request.rawHeader("Authorization"),
             QByteArray("Basic ") + QStringLiteral("jürgen:pässwörd").toUtf8().toBase64());
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/octet-stream"));
    QCOMPARE(request.rawHeaderList().contains("X-Request-ID"), false);
}

// Both servers start from the record "ann". The log-in record takes a new name when both servers
// hold the same one, as in "both renamed alike". If just one differs, or both differ from each
// other as with "anna" and "annie", it stays "ann".
void TestServiceRequest::credentialsPerServer_data()
{
    QTest::addColumn<QString>("centralName");  // what each server holds
    QTest::addColumn<QString>("centralPassword");
    QTest::addColumn<QString>("organisationName");
    QTest::addColumn<QString>("organisationPassword");
    QTest::addColumn<QString>("recordName");  // the log-in record's afterwards
    QTest::newRow("one name") << "ann" << "pw" << "ann" << "pw" << "ann";
    QTest::newRow("central renamed") << "anna" << "pw" << "ann" << "pw" << "ann";
    QTest::newRow("organisation renamed") << "ann" << "pw" << "anna" << "pw" << "ann";
    QTest::newRow("central's password") << "ann" << "new" << "ann" << "pw" << "ann";
    QTest::newRow("both renamed alike") << "anna" << "new" << "anna" << "new" << "anna";
    QTest::newRow("both apart") << "anna" << "pw" << "annie" << "new" << "ann";
}

// Every request carries what the server of its URL holds.
void TestServiceRequest::credentialsPerServer()
{
    QFETCH(QString, centralName);
    QFETCH(QString, centralPassword);
    QFETCH(QString, organisationName);
    QFETCH(QString, organisationPassword);
    QFETCH(QString, recordName);
    Authentication authentication(config());
    authentication.organisationBaseUrl = QStringLiteral("https://org.example");
    authentication.organisationShortName = QStringLiteral("acme");
    authentication.username = QStringLiteral("ann");
    QVERIFY(authentication.setPassword(QStringLiteral("pw")));
    // The order matters for the case to be covered: after the first call the central server stands
    // alone with its values, and the second call may bring the two together again.
    QVERIFY(authentication.holdOn(Authentication::Server::Central, centralName, centralPassword));
    QVERIFY(authentication.holdOn(Authentication::Server::Organisation, organisationName, organisationPassword));
    QCOMPARE(authentication.username, recordName);
    const bool apart = centralName != organisationName || centralPassword != organisationPassword;
    QCOMPARE(authentication.serversDiffer(), apart);
    ServiceRequest builder(&authentication, QStringLiteral("https://central.example"));
    // QVERIFY cannot be used in here, since it leaves a function with a plain return and this
    // lambda returns a value. An empty header does the job: it cannot equal an expected one, which
    // starts with "Basic ".
    auto header = [&](QString const &url) {
        QNetworkRequest request;
        if (!builder.request(url, &request))
            return QByteArray();
        return request.rawHeader("Authorization");
    };
    const QByteArray central = "Basic " + (centralName + QLatin1Char(':') + centralPassword).toUtf8().toBase64();
    const QByteArray organisation
        = "Basic " + (organisationName + QLatin1Char(':') + organisationPassword).toUtf8().toBase64();
    QCOMPARE(header(builder.centralUrl(QStringLiteral("/Users"))), central);
    // An address without the organisation's short name still gets the central log-in, so the
    // server part of the address decides and not the path.
    QCOMPARE(header(QStringLiteral("https://central.example/Quorvane/v1/Versions?app_key=key-1")), central);
    QCOMPARE(header(builder.organisationUsersUrl()), organisation);
    QCOMPARE(header(builder.organisationUrl(QStringLiteral("/Setups"))), organisation);
    // A new log-in or another account: one record for both again.
    authentication.forgetHeld();
    // The password is read from the record because the rows have no column for it. After
    // forgetHeld() both servers get this one pair.
    const QByteArray record = "Basic " + (recordName + QLatin1Char(':') + authentication.password()).toUtf8().toBase64();
    QCOMPARE(header(builder.centralUrl(QStringLiteral("/Users"))), record);
    QCOMPARE(header(builder.organisationUrl(QStringLiteral("/Setups"))), record);
    authentication.holdOn(Authentication::Server::Central, QStringLiteral("x"), QStringLiteral("y"));
    authentication.reset();
    // reset() has to drop what was held for the central server too, or the next account would
    // start with a foreign log-in.
    QVERIFY(!authentication.serversDiffer());
}

// For texts that are shown or logged: the user part's password and the key's value go, while a
// harmless parameter stays readable.
void TestServiceRequest::redactedHidesKey()
{
    const QString text = ServiceRequest::redacted(
        QUrl(QStringLiteral("https://user:pw@org.example/v1/acme/Setups?app_key=key-1&condensed=1")));
    QVERIFY(!text.contains(QLatin1String("key-1")));
    QVERIFY(!text.contains(QLatin1String("pw")));
    QVERIFY(text.contains(QLatin1String("condensed=1")));
}

QTEST_GUILESS_MAIN(TestServiceRequest)
#include "test_servicerequest.moc"
