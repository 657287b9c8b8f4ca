#include "authentication.h"
#include "clientconfig.h"
#include "servicerequest.h"

#include <QtTest>

namespace {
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
    void redactedHidesKey();
};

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
    QCOMPARE(request.rawHeader("Authorization"),
             QByteArray("Basic ") + QStringLiteral("jürgen:pässwörd").toUtf8().toBase64());
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/octet-stream"));
    QCOMPARE(request.rawHeaderList().contains("X-Request-ID"), false);
}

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
