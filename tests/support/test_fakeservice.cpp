/*
 * Checks a fake HTTP service, started inside the test program, by sending it real requests over
 * the loopback interface and comparing the status, body and request Id that come back. Each test
 * starts from a new service with one user, two setups and two plants, so a test's writes are gone
 * before the next one begins. The tests go through fetch(), which turns one exchange into a plain
 * result, and then look at the XML by text search or through a list of its elements. Later tests
 * replace the stored answers with handlers, make one reply go wrong on purpose, and repeat the
 * exchange over TLS with the client's own configuration.
 */
#include "clientconfig.h"
#include "fakeservice.h"
#include "networkaccess.h"
#include "testca.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// What is left of one exchange once the reply object is gone. When finished is false the wait ran
// out, and the fields other than elapsedMs still hold their defaults, so error reads NoError
// although nothing arrived.
struct Result
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays an invalid QVariant when no HTTP status line was received, for example after a failed
    // TLS handshake. Check isValid() to tell that from a refusal, because toInt() would just give
    // 0.
    QVariant status;
    QByteArray body;
    QByteArray requestId;
    qint64 elapsedMs = 0;
};

// The replies have no blank between declaration and root, unlike several request bodies below, so
// the prefix tests compare these exact bytes.
QByteArray const declarationAndRoot = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>";

// Sends one request and blocks until it finishes or waitMs runs out. The wait runs an event loop,
// so other signals and timers of this thread are handled during the call. The default user and
// password are those init() registers.
Result fetch(QNetworkAccessManager &manager, QByteArray const &method, QString const &url,
             QByteArray const &body = {}, QString const &user = QStringLiteral("anna"),
             QString const &password = QStringLiteral("secret"), QByteArray const &requestId = {}, int waitMs = 10000)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // The credentials go out with the first request instead of waiting for a 401 challenge. Empty
    // ones still produce a header: the text is then just ":", sent as "Basic Og==".
    request.setRawHeader("Authorization", "Basic " + (user + QLatin1Char(':') + password).toLocal8Bit().toBase64());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    // Without an Id the header is left out altogether rather than sent empty.
    if (!requestId.isEmpty())
        request.setRawHeader("X-Request-ID", requestId);
    // Started before the request is sent, so the lower time limits in faults() cover the whole
    // exchange.
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    // Connecting after the send loses nothing, as the reply finishes from the event loop, which
    // does not run again until the wait below.
    QSignalSpy done(reply, &QNetworkReply::finished);
    Result r;
    r.finished = done.wait(waitMs);
    r.elapsedMs = clock.elapsed();
    if (!r.finished) {
        // abort() makes the reply emit finished, but r.finished was already set from the wait and
        // stays false, which is how a caller sees the timeout.
        reply->abort();
        reply->deleteLater();
        return r;
    }
    // Qt reports HTTP codes such as 404 or 503 as errors too, so this is no reason to return
    // early: the body of such a reply is still read and compared.
    r.error = reply->error();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The content must be copied out here, because the reply is deleted at a later turn of the
    // event loop.
    r.body = reply->readAll();
    r.requestId = reply->rawHeader("X-Request-ID");
    reply->deleteLater();
    return r;
}

// The text of the first compressed section, inflated; empty when it does not decode.
QByteArray inflateFirstSection(QByteArray const &body)
{
    // Both searches give -1 when the mark is absent, and the check below covers either case.
    // Starting the second search at the first hit keeps an earlier "]]>" from being taken for the
    // end.
    int const open = body.indexOf("<![CDATA[");
    int const close = body.indexOf("]]>", open);
    if (open < 0 || close < 0)
        return {};
    // The opening mark is 9 characters long. With open at 55 and close at 100, the base64 text
    // starts at 64 and is 100 - 55 - 9 = 36 characters long. qUncompress returns an empty array
    // for damaged data.
    return qUncompress(QByteArray::fromBase64(body.mid(open + 9, close - open - 9)));
}

// Element names with their depth, and the attributes of the Error element.
struct Outline
{
    // In document order, so index 0 is the root, index 1 the wrapper and index 2 the first record.
    // "<QuorvaneReply><SetupsGet>" gives "1:QuorvaneReply", "2:SetupsGet".
    QStringList elements;  // "depth:name"
    QString errorMessage;
    QString errorPath;
    bool wellFormed = false;
};

// Walks the whole body once and keeps what it saw even if the XML breaks off. The reader counts as
// being at its end after an error, so the loop also stops on malformed input, and the elements up
// to that point remain in the list.
Outline outline(QByteArray const &body)
{
    Outline o;
    QXmlStreamReader reader(body);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Raised before the name is stored, which makes the root depth 1 and not 0.
            ++depth;
            o.elements << QStringLiteral("%1:%2").arg(depth).arg(reader.name().toString());
            if (reader.name() == QLatin1String("Error")) {
                o.errorMessage = reader.attributes().value(QLatin1String("Message")).toString();
                o.errorPath = reader.attributes().value(QLatin1String("Path")).toString();
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // Known only after the loop: a body cut short parses without complaint until its end is
    // reached.
    o.wellFormed = !reader.hasError();
    return o;
}

}

// Qt Test calls init() and cleanup() around each test function, and around each row of a test with
// data. A row can therefore change the store freely without affecting the next.
class TestFakeService : public QObject
{
    Q_OBJECT

private:
    // Both pointers are made in init() and deleted in cleanup(); the tests only borrow them.
    FakeService *service = nullptr;
    QNetworkAccessManager *manager = nullptr;

    // Builds an address of the organisation server with the key already in it. Further parameters
    // must start with "&", since the "?" is used up by the key: "&setup_id=4" is simply put on the
    // end.
    QString org(QString const &resource, QString const &query = {}) const
    {
        return service->baseUrl() + QStringLiteral("/v1/demo/") + resource + QStringLiteral("?app_key=test-application-key")
            + query;
    }

private slots:
    // The Ids and names set here are fixed points for the tests: setups 3 and 4, plant 10 in setup
    // 3 and plant 11 in setup 4. Changing one breaks comparisons further down.
    void init()
    {
        service = new FakeService;
        FakeUser anna;
        // The address and the user name differ on purpose of the tests: the log-in row uses the
        // first, the organisation rows use the second.
        anna.email = QStringLiteral("anna@example.org");
        anna.username = QStringLiteral("anna");
        anna.password = QStringLiteral("secret");
        // The "&" is given unescaped. logInListsTheAccounts() expects the same text after parsing,
        // so the service has to escape it when it writes the attribute.
        anna.accounts.append({{QStringLiteral("OrganisationFullName"), QStringLiteral("Demo Growers & Co")},
                              {QStringLiteral("OrganisationShortName"), QStringLiteral("demo")},
                              {QStringLiteral("OrganisationBaseUrl"), QStringLiteral("http://127.0.0.1:1")},
                              {QStringLiteral("Username"), QStringLiteral("anna")},
                              {QStringLiteral("SupportEmail"), QStringLiteral("support@example.org")}});
        service->users << anna;
        service->organisation.add(QStringLiteral("Setups"),
                                  QStringLiteral("<Setup Id=\"3\" Name=\"Greenhouse north\"></Setup>"));
        service->organisation.add(QStringLiteral("Setups"), QStringLiteral("<Setup Id=\"4\" Name=\"Orchard\"></Setup>"));
        // The last argument lists the setups the record belongs to, which is what a setup_id in
        // the query is matched against.
        service->organisation.add(QStringLiteral("Plants"), QStringLiteral("<Plant Id=\"10\" Name=\"Tomato 1\"></Plant>"),
                                  {3});
        service->organisation.add(QStringLiteral("Plants"), QStringLiteral("<Plant Id=\"11\" Name=\"Apple 1\"></Plant>"),
                                  {4});
        QVERIFY(service->listen());
        manager = new QNetworkAccessManager;
    }

    void cleanup()
    {
        // The manager goes first, taking with it any replies still waiting for deletion, so no
        // client connection outlives it when the service is deleted.
        delete manager;
        delete service;
        // These certificates are set through a static function and belong to neither object above.
        // Emptying them keeps the authority of one tls() row from reaching the next, which may
        // expect to be refused.
        NetworkAccess::setExtraCaCertificates({});
    }

    void collectionReplyHasTheFrame()
    {
        Result const r = fetch(*manager, "GET", org(QStringLiteral("Setups"), QStringLiteral("&condensed=1")));
        QVERIFY(r.finished);
        QCOMPARE(r.status.toInt(), 200);
        QVERIFY(r.body.startsWith(declarationAndRoot));
        QVERIFY(r.body.endsWith("</QuorvaneReply>"));
        Outline const o = outline(r.body);
        QVERIFY(o.wellFormed);
        // Compares names, depths and order together: two Setup records inside Setups, inside the
        // wrapper, with nothing else in the reply.
        QCOMPARE(o.elements, (QStringList{QStringLiteral("1:QuorvaneReply"), QStringLiteral("2:SetupsGet"),
                                          QStringLiteral("3:Setups"), QStringLiteral("4:Setup"), QStringLiteral("4:Setup")}));
        QVERIFY(r.body.contains("<Setup Id=\"3\" Name=\"Greenhouse north\"></Setup>"));

        FakeRequest const &seen = service->requests().last();
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.path, QStringLiteral("/v1/demo/Setups"));
        QCOMPARE(seen.resource, QStringLiteral("Setups"));
        QCOMPARE(seen.queryValue(QStringLiteral("condensed")), QStringLiteral("1"));
        // fetch() sets this type on each request, also on a GET without a body.
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/octet-stream"));
    }

    void setupFilterKeepsOtherSetupsOut()
    {
        // Plant 11 is tied to setup 4 and stays; plant 10 is tied to setup 3 and must drop out.
        Result const r = fetch(*manager, "GET", org(QStringLiteral("Plants"), QStringLiteral("&setup_id=4")));
        QVERIFY(r.body.contains("Apple 1"));
        QVERIFY(!r.body.contains("Tomato 1"));
    }

    // Each row gives a request and the two names expected in its reply: the wrapper at depth 2 and
    // the first record at depth 3. The wrapper is usually the resource, the verb and, if the path
    // or query names an Id, a suffix for it.
    void wrapperPerResourceAndVerb_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("wrapper");
        QTest::addColumn<QString>("record");
        // Shared by the PUT and POST rows. Only element names are compared here; what such a body
        // does to the store is checked in writesChangeTheOrganisation().
        QByteArray const setups = "<?xml version=\"1.0\" encoding=\"utf-8\"?> <Setups>\n"
                                  "  <Setup Id=\"3\" Name=\"Greenhouse south\"></Setup>\n</Setups>\n";
        // A body with a declaration and no root element, for records that are created from the
        // query alone.
        QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?> ";
        QTest::newRow("get with id") << QByteArray("GET") << QStringLiteral("Setups/4") << QString() << QByteArray()
                                     << "SetupsGetWithId" << "Setup";
        QTest::newRow("put") << QByteArray("PUT") << QStringLiteral("Setups") << QString() << setups << "SetupsPut" << "Setup";
        QTest::newRow("put with id") << QByteArray("PUT") << QStringLiteral("Setups/3") << QString() << setups
                                     << "SetupsPutWithId" << "Setup";
        QTest::newRow("post") << QByteArray("POST") << QStringLiteral("Setups") << QString() << setups << "SetupsPost"
                              << "Setup";
        QTest::newRow("delete with id") << QByteArray("DELETE") << QStringLiteral("Setups/4") << QString() << QByteArray()
                                        << "SetupsDeleteWithId" << "Setup";
        // Records made under a parent answer under the parent's name.
        QTest::newRow("permission of a user") << QByteArray("POST") << QStringLiteral("Permissions") << "&userId=2"
                                              << declaration << "PermissionsPostWithUserId" << "Permission";
        QTest::newRow("channel of a device type") << QByteArray("POST") << QStringLiteral("Channels") << "&deviceTypeId=5"
                                                  << declaration << "ChannelsPostWithDeviceTypeId" << "Channel";
        QTest::newRow("device type") << QByteArray("POST") << QStringLiteral("DeviceTypes") << QString() << declaration
                                     << "DeviceTypesPost" << "DeviceType";
        // An element table breaks the pattern: the path has an Id, yet the wrapper is plain
        // "DataMappingElementsGet", without "WithId".
        QTest::newRow("data mapping element table") << QByteArray("GET") << QStringLiteral("DataMappingElements/8")
                                                    << QString() << QByteArray() << "DataMappingElementsGet"
                                                    << "DataMappingElements";
    }
    void wrapperPerResourceAndVerb()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, resource);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(QString, wrapper);
        QFETCH(QString, record);
        // Added for all rows, though only the element table row depends on it: a table whose
        // mapping is not in the store is answered with 404.
        service->organisation.add(QStringLiteral("DataMappings"), QStringLiteral("<DataMapping Id=\"8\"></DataMapping>"));
        Result const r = fetch(*manager, method, org(resource, query), body);
        QCOMPARE(r.status.toInt(), 200);
        QVERIFY(r.body.startsWith(declarationAndRoot));
        QVERIFY(r.body.endsWith("</QuorvaneReply>"));
        Outline const o = outline(r.body);
        QVERIFY(o.wellFormed);
        // value() gives an empty string when the reply has too few elements, so a short reply
        // fails the comparison instead of reading past the end of the list.
        QCOMPARE(o.elements.value(1), QStringLiteral("2:") + wrapper);
        QCOMPARE(o.elements.value(2), QStringLiteral("3:") + record);
    }

    void elementTableNamesItsMapping()
    {
        service->organisation.add(QStringLiteral("DataMappings"), QStringLiteral("<DataMapping Id=\"8\"></DataMapping>"));
        // Moves the reader forward until it stands on the wrapper, whose attributes are then read.
        // If the wrapper does not appear, the loop stops at the end of the body, the attribute is
        // empty and the comparison fails.
        QXmlStreamReader reader(fetch(*manager, "GET", org(QStringLiteral("DataMappingElements/8"))).body);
        while (!reader.atEnd() && !(reader.readNext() == QXmlStreamReader::StartElement
                                    && reader.name() == QLatin1String("DataMappingElementsGet"))) {
        }
        QCOMPARE(reader.attributes().value(QLatin1String("Id")).toString(), QStringLiteral("8"));
        // Only mapping 8 was added, so a table asked for under 9 must be refused and not answered
        // as an empty one.
        Result const none = fetch(*manager, "GET", org(QStringLiteral("DataMappingElements/9")));
        QCOMPARE(none.status.toInt(), 404);
    }

    // One user lives on both servers under one Id: the client adds and
    // removes it on each, the central one first or not.
    void usersLiveOnBothServers_data()
    {
        QTest::addColumn<bool>("centralFirst");
        QTest::newRow("central first") << true;
        QTest::newRow("organisation first") << false;
    }
    // Adds a user on both servers, removes it from one and then the other, and adds it again,
    // checking both lists along the way. The steps build on each other, so their order matters.
    void usersLiveOnBothServers()
    {
        QFETCH(bool, centralFirst);
        // Put into the store once, yet expected in the lists of both servers below.
        service->organisation.add(QStringLiteral("Users"), QStringLiteral("<User Id=\"1\" Username=\"anna\"></User>"));
        QString const central = service->baseUrl() + QStringLiteral("/Quorvane/v1/demo/Users");
        QString const organisation = service->baseUrl() + QStringLiteral("/v1/demo/Users");
        // The loops follow this list, so reversing it swaps which server is asked first both for
        // adding and for removing.
        QStringList servers{central, organisation};
        if (!centralFirst)
            std::reverse(servers.begin(), servers.end());
        QString const key = QStringLiteral("?app_key=test-application-key");
        QByteArray const declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
        // Asks one server for its users and returns their Ids in document order, so the
        // comparisons below also fix the order of the list.
        auto usersOn = [&](QString const &server) {
            QStringList ids;
            QXmlStreamReader reader(fetch(*manager, "GET", server + key).body);
            while (!reader.atEnd()) {
                if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("User"))
                    ids << reader.attributes().value(QLatin1String("Id")).toString();
            }
            return ids;
        };
        QStringList added;
        for (QString const &server : servers) {
            Result const r = fetch(*manager, "POST", server + key, declaration);
            QCOMPARE(r.status.toInt(), 200);
            QCOMPARE(outline(r.body).elements.value(1), QStringLiteral("2:UsersPost"));
            // The blank in "<User " matters: without it the search would stop at "<UsersPost" and
            // idOf() would be handed the wrapper instead of the record.
            added << QString::number(FakeOrganisation::idOf(QString::fromUtf8(r.body.mid(r.body.indexOf("<User ")))));
        }
        // The second POST must not create another user but give back the Id chosen by the first,
        // whichever server came first.
        QCOMPARE(added.at(0), added.at(1));
        QCOMPARE(usersOn(central), (QStringList{QStringLiteral("1"), added.at(0)}));
        QCOMPARE(usersOn(organisation), (QStringList{QStringLiteral("1"), added.at(0)}));

        for (QString const &server : servers) {
            Result const r = fetch(*manager, "DELETE", server + QLatin1Char('/') + added.at(0) + key);
            QCOMPARE(r.status.toInt(), 200);
            Outline const o = outline(r.body);
            QCOMPARE(o.elements, (QStringList{QStringLiteral("1:QuorvaneReply"), QStringLiteral("2:UsersDeleteWithId"),
                                              QStringLiteral("3:User")}));
            // Removed on one server, it is gone there and still on the other.
            if (server == servers.first()) {
                // Looked at only after the first of the two removals, the one moment when the
                // lists differ: here just "1", on the other server still both.
                QCOMPARE(usersOn(server), QStringList{QStringLiteral("1")});
                QCOMPARE(usersOn(servers.last()), (QStringList{QStringLiteral("1"), added.at(0)}));
            }
        }
        QCOMPARE(usersOn(central), QStringList{QStringLiteral("1")});
        QCOMPARE(usersOn(organisation), QStringList{QStringLiteral("1")});
        // Once both servers have dropped the user, the record has left the shared store too, and
        // only the one added at the top remains.
        QCOMPARE(service->organisation.records(QStringLiteral("Users")).size(), 1);
        // A second add makes a new user again.
        for (QString const &server : servers)
            QVERIFY(fetch(*manager, "POST", server + key, declaration).body.contains("<User Id=\"" + added.at(0).toUtf8() + "\""));
        // The Id is free again after both removals and is given out a second time, so the list
        // matches the one after the first round.
        QCOMPARE(usersOn(central), (QStringList{QStringLiteral("1"), added.at(0)}));
    }

    void tilesAreDeletedUnderThePlainWrapper()
    {
        // The stored element is called DashboardItemGraph, while the reply to its removal uses the
        // general name DashboardItem.
        service->organisation.add(QStringLiteral("DashboardItems"),
                                  QStringLiteral("<DashboardItemGraph Id=\"7\" Title=\"Climate\"></DashboardItemGraph>"));
        Result const r = fetch(*manager, "DELETE", org(QStringLiteral("DashboardItems/7")));
        // Two differences from removing a setup: the wrapper has no "WithId", and the record does
        // not keep its stored element name.
        QCOMPARE(outline(r.body).elements,
                 (QStringList{QStringLiteral("1:QuorvaneReply"), QStringLiteral("2:DashboardItemsDelete"),
                              QStringLiteral("3:DashboardItem")}));
        QVERIFY(r.body.contains("<DashboardItem Id=\"7\">"));
    }

    void compressedSectionRoundTripAndRequestIdEcho()
    {
        QByteArray const values = "<DeviceMeasurements Id=\"12\"><DeviceMeasurement DateTime=\"2026-03-01 12:00:00\">"
                                  "<DeviceChannelValue Id=\"1\" Value=\"21.5\"></DeviceChannelValue>"
                                  "</DeviceMeasurement></DeviceMeasurements>";
        // The handler runs later, while fetch() waits, so it holds its own copy of values. The
        // pattern is matched against the resource part of the path, here "Device/12".
        service->on("GET", QStringLiteral("Device/(\\d+)"), [values](FakeRequest const &, QRegularExpressionMatch const &) {
            // The compressed section stands directly inside the root, with no wrapper element
            // around it.
            return FakeService::ok(FakeService::prologue() + FakeService::compressedSection(values) + "</QuorvaneReply>");
        });
        // Compared byte for byte below, braces included.
        QByteArray const id = "{0f8fad5b-d9cb-469f-a165-70867728950e}";
        Result const r = fetch(*manager, "GET", org(QStringLiteral("Device/12"), QStringLiteral("&setup_id=3&compression=1")),
                               {}, QStringLiteral("anna"), QStringLiteral("secret"), id);
        QCOMPARE(r.status.toInt(), 200);
        QCOMPARE(r.requestId, id);
        QVERIFY(r.body.startsWith(declarationAndRoot + "<![CDATA["));
        QCOMPARE(inflateFirstSection(r.body), values);
        // Qt's format: the 4-byte big-endian length in front of the zlib stream.
        QByteArray const block = QByteArray::fromBase64(r.body.mid(declarationAndRoot.size() + 9,
                                                                   r.body.indexOf("]]>") - declarationAndRoot.size() - 9));
        // The bytes are joined with the highest first. The text is 180 bytes long, so they are 0,
        // 0, 0, 180. The step through quint8 is needed because 180 would be -76 in a signed char,
        // and widening that would fill the upper bits.
        quint32 const length = (quint32(quint8(block[0])) << 24) | (quint32(quint8(block[1])) << 16)
            | (quint32(quint8(block[2])) << 8) | quint32(quint8(block[3]));
        QCOMPARE(length, quint32(values.size()));
    }

    void requestsAreSignalled()
    {
        // The spy has to exist before the request is sent, as it records only signals emitted
        // after it was made.
        QSignalSpy seen(service, &FakeService::requestReceived);
        fetch(*manager, "GET", org(QStringLiteral("Plants"), QStringLiteral("&setup_id=3")));
        QCOMPARE(seen.size(), 1);
        FakeRequest const r = seen.first().first().value<FakeRequest>();
        QCOMPARE(r.resource, QStringLiteral("Plants"));
        // The query as one undivided text, without the leading "?" and with the parameters in the
        // order sent.
        QCOMPARE(r.rawQuery, QStringLiteral("app_key=test-application-key&setup_id=3"));
    }

    void requestsAreRecorded()
    {
        fetch(*manager, "PUT", org(QStringLiteral("Setups")), "<?xml version=\"1.0\" encoding=\"utf-8\"?> <Setups></Setups>");
        // Exactly one, because init() sends nothing itself.
        QCOMPARE(service->requests().size(), 1);
        // Read only before the next fetch(): a further request adds to the list, which may move
        // its items and leave this reference dangling.
        FakeRequest const &r = service->requests().first();
        QCOMPARE(r.method, QByteArray("PUT"));
        QCOMPARE(r.endpoint, FakeRequest::Organisation);
        QCOMPARE(r.shortName, QStringLiteral("demo"));
        QCOMPARE(r.body, QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?> <Setups></Setups>"));
        QString user;
        QString password;
        QVERIFY(r.basicCredentials(&user, &password));
        QCOMPARE(user, QStringLiteral("anna"));
        QCOMPARE(password, QStringLiteral("secret"));
        // Date-times reach the service with their "+" and ":" as sent.
        fetch(*manager, "GET", org(QStringLiteral("Device/1"), QStringLiteral("&from=2026-03-01+00:00:00")));
        // Form decoding would turn the "+" into a blank. The value must keep it, as the tests
        // compare what the client really sent.
        QCOMPARE(service->requests().last().queryValue(QStringLiteral("from")), QStringLiteral("2026-03-01+00:00:00"));
        // The "+" here separates date and time and is no UTC offset: "2026-03-01+00:00:00" is
        // midnight on 1 March.
        QCOMPARE(FakeService::queryDateTime(service->requests().last().queryValue(QStringLiteral("from"))),
                 QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    }

    // The rows cover the two ways to log in: by e-mail address at the central log-in, by user name
    // at the organisation and at the central user list. Each refused row has one thing wrong.
    void authorisation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QString const central = QStringLiteral("/Quorvane/v1/LogIn?app_key=test-application-key");
        QString const orgSetups = QStringLiteral("/v1/demo/Setups?app_key=test-application-key");
        QTest::newRow("log-in by e-mail") << central << "anna@example.org" << "secret" << true;
        // Differs from the right password only in the case of its first letter, so the comparison
        // must be case-sensitive.
        QTest::newRow("log-in, wrong password") << central << "anna@example.org" << "Secret" << false;
        QTest::newRow("log-in, unknown address") << central << "bob@example.org" << "secret" << false;
        QTest::newRow("log-in, wrong key") << QStringLiteral("/Quorvane/v1/LogIn?app_key=other") << "anna@example.org"
                                           << "secret" << false;
        QTest::newRow("organisation by user name") << orgSetups << "anna" << "secret" << true;
        QTest::newRow("organisation, wrong password") << orgSetups << "anna" << "guess" << false;
        QTest::newRow("organisation, no key") << QStringLiteral("/v1/demo/Setups") << "anna" << "secret" << false;
        QTest::newRow("central users") << QStringLiteral("/Quorvane/v1/demo/Users?app_key=test-application-key&condensed=1")
                                       << "anna" << "secret" << true;
        QTest::newRow("central users, empty password")
            << QStringLiteral("/Quorvane/v1/demo/Users?app_key=test-application-key") << "anna" << "" << false;
    }
    void authorisation()
    {
        QFETCH(QString, url);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        Result const r = fetch(*manager, "GET", service->baseUrl() + url, {}, user, password);
        QVERIFY(r.finished);
        // A refusal has to be a real HTTP reply; a connection that was just closed would leave the
        // status invalid.
        QVERIFY(r.status.isValid());
        QVERIFY(r.body.startsWith(declarationAndRoot));
        Outline const o = outline(r.body);
        QVERIFY(o.wellFormed);
        if (accepted) {
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(!o.elements.contains(QStringLiteral("2:Error")));
        } else {
            // Either code will do; the test leaves open which of them goes with which reason.
            QVERIFY(r.status.toInt() == 401 || r.status.toInt() == 403);
            QVERIFY(o.elements.contains(QStringLiteral("2:Error")));
            QVERIFY(!o.errorMessage.isEmpty());
            // The error names the path alone, without host and query, for example
            // "/v1/demo/Setups".
            QCOMPARE(o.errorPath, QUrl(service->baseUrl() + url).path());
        }
    }

    void logInListsTheAccounts()
    {
        Result const r = fetch(*manager, "GET",
                               service->baseUrl() + QStringLiteral("/Quorvane/v1/LogIn?app_key=test-application-key"), {},
                               QStringLiteral("anna@example.org"));
        QXmlStreamReader reader(r.body);
        QStringList found;
        while (reader.readNextStartElement() || !reader.atEnd()) {
            if (reader.isStartElement() && reader.name() == QLatin1String("AuthenticationAccount")) {
                QXmlStreamAttributes const a = reader.attributes();
                found << a.value(QLatin1String("OrganisationFullName")).toString()
                      << a.value(QLatin1String("OrganisationShortName")).toString()
                      << a.value(QLatin1String("Username")).toString()
                      << a.value(QLatin1String("SupportEmail")).toString();
                // Only its presence is checked; the value is not compared.
                QVERIFY(a.hasAttribute(QLatin1String("OrganisationBaseUrl")));
            }
            if (reader.hasError())
                break;
            if (!reader.isStartElement())
                reader.readNext();
        }
        // Four entries mean one account. The full name comes back with a plain "&", which shows
        // that it was escaped in the reply.
        QCOMPARE(found, (QStringList{QStringLiteral("Demo Growers & Co"), QStringLiteral("demo"), QStringLiteral("anna"),
                                     QStringLiteral("support@example.org")}));
    }

    void versionsNeedNoLogIn()
    {
        // The empty strings replace fetch()'s default user, so the request carries a header with
        // neither name nor password.
        Result const r = fetch(*manager, "GET",
                               service->baseUrl() + QStringLiteral("/Quorvane/v1/Versions?app_key=test-application-key"),
                               {}, QString(), QString());
        QCOMPARE(r.status.toInt(), 200);
        QVERIFY(outline(r.body).elements.contains(QStringLiteral("3:Versions")));
    }

    // One story in steps: change setup 3, add a setup, remove setup 4, then remove it again. Each
    // step relies on the store as the previous one left it.
    void writesChangeTheOrganisation()
    {
        QByteArray const put = "<?xml version=\"1.0\" encoding=\"utf-8\"?> <Setups>\n"
                               "  <Setup Id=\"3\" Name=\"Greenhouse south\"></Setup>\n</Setups>\n";
        Result r = fetch(*manager, "PUT", org(QStringLiteral("Setups")), put);
        // The reply to a PUT carries only the Id and no name, so the change itself has to be
        // confirmed by the GET that follows.
        QVERIFY(r.body.contains("<SetupsPut><Setup Id=\"3\"></Setup></SetupsPut>"));
        r = fetch(*manager, "GET", org(QStringLiteral("Setups")));
        QVERIFY(r.body.contains("Greenhouse south"));
        QVERIFY(!r.body.contains("Greenhouse north"));

        // The -1 is not kept: the service gives the new record an Id of its own.
        QByteArray const post = "<?xml version=\"1.0\" encoding=\"utf-8\"?> <Setups>\n"
                                "  <Setup Id=\"-1\" Name=\"Nursery\"></Setup>\n</Setups>\n";
        r = fetch(*manager, "POST", org(QStringLiteral("Setups")), post);
        // With 3 and 4 taken, the new setup gets 5. Unlike a PUT, a POST answers with the whole
        // record.
        QVERIFY(r.body.contains("<SetupsPost><Setup Id=\"5\" Name=\"Nursery\"></Setup></SetupsPost>"));

        r = fetch(*manager, "DELETE", org(QStringLiteral("Setups/4")));
        QVERIFY(r.body.contains("<SetupsDeleteWithId><Setup Id=\"4\"></Setup></SetupsDeleteWithId>"));
        r = fetch(*manager, "GET", org(QStringLiteral("Setups")));
        QVERIFY(r.body.contains("Nursery"));
        QVERIFY(!r.body.contains("Orchard"));
        // Two at the start, one added, one removed: 3 and 5 are left.
        QCOMPARE(service->organisation.records(QStringLiteral("Setups")).size(), 2);

        // Removing the same Id twice is an error and not a silent success.
        r = fetch(*manager, "DELETE", org(QStringLiteral("Setups/4")));
        QCOMPARE(r.status.toInt(), 404);
        QVERIFY(outline(r.body).elements.contains(QStringLiteral("2:Error")));
    }

    void createFromTheQuery()
    {
        // SetupId 4 is what counts here: the tile made below names only the dashboard and has to
        // get its setup from it.
        service->organisation.add(QStringLiteral("Dashboards"),
                                  QStringLiteral("<Dashboard Id=\"20\" SetupId=\"4\" Type=\"0\" UserId=\"1\" Name=\"Orchard\">\n</Dashboard>"));
        // The address is written out because the parameters come before the key here, an order
        // that org() cannot produce. It shows that the service does not depend on their order.
        Result r = fetch(*manager, "POST",
                         service->baseUrl()
                             + QStringLiteral("/v1/demo/DashboardItems?dashboardId=20&dashboardItemType=0&app_key=test-application-key"),
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        QCOMPARE(r.status.toInt(), 200);
        Outline const o = outline(r.body);
        QCOMPARE(o.elements, (QStringList{QStringLiteral("1:QuorvaneReply"), QStringLiteral("2:DashboardItemsPost"),
                                          QStringLiteral("3:DashboardItemGraph")}));
        // There are no tiles yet, so the first one gets Id 1. Its element is DashboardItemGraph
        // for the type 0 asked for.
        QVERIFY(r.body.contains("<DashboardItemGraph Id=\"1\" DashboardId=\"20\""));
        // The new tile belongs to the dashboard's setup.
        r = fetch(*manager, "GET", org(QStringLiteral("DashboardItems"), QStringLiteral("&setup_id=4")));
        QVERIFY(r.body.contains("DashboardId=\"20\""));
        // The counterpart of the check above: without it, a tile listed under all setups would
        // pass as well.
        r = fetch(*manager, "GET", org(QStringLiteral("DashboardItems"), QStringLiteral("&setup_id=3")));
        QVERIFY(!r.body.contains("DashboardId=\"20\""));
    }

    void elementTablesAreAcknowledgedByTheirWrapper()
    {
        // The elements are named differently from the resource IntegrationElements, so the service
        // has to store the table as it comes and cannot derive the names from the path.
        QByteArray const table = "<?xml version=\"1.0\" encoding=\"utf-8\"?> <Integration30MHzPushElements>\n"
                                 "  <Integration30MHzPushElement SetupId=\"3\" DeviceId=\"12\"></Integration30MHzPushElement>\n"
                                 "</Integration30MHzPushElements>\n";
        // No record with Id 5 was added before; the PUT alone is enough to create the table.
        Result r = fetch(*manager, "PUT", org(QStringLiteral("IntegrationElements/5")), table);
        QCOMPARE(r.status.toInt(), 200);
        QXmlStreamReader reader(r.body);
        QString id;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("IntegrationElementsPutWithId"))
                id = reader.attributes().value(QLatin1String("Id")).toString();
        }
        // The Id from the path comes back on the wrapper, not on a record. If the wrapper were
        // absent, id would still be empty and fail here.
        QCOMPARE(id, QStringLiteral("5"));
        r = fetch(*manager, "GET", org(QStringLiteral("IntegrationElements/5")));
        QVERIFY(r.body.contains("<Integration30MHzPushElement SetupId=\"3\" DeviceId=\"12\">"));
    }

    void clickCountIsAcknowledged()
    {
        Result const r = fetch(*manager, "PUT", org(QStringLiteral("StatisticsClicks")),
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?><StatisticsClicks Count=\"7\"></StatisticsClicks>");
        // The count sits on the wrapper itself, copied from the root element of the request.
        QVERIFY(r.body.contains("<StatisticsClicksPut Count=\"7\">"));
    }

    void handlersOverrideTheStore()
    {
        // Registered while the service is already listening, and it takes effect from the next
        // request. The store still holds both setups, so a reply without them proves that the
        // handler was asked first.
        service->on("GET", QStringLiteral("Setups"), [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(FakeService::reply(QStringLiteral("SetupsGet"), "<Setups></Setups>"));
        });
        Result const r = fetch(*manager, "GET", org(QStringLiteral("Setups")));
        QVERIFY(!r.body.contains("Greenhouse"));
        QVERIFY(r.body.contains("<SetupsGet><Setups></Setups></SetupsGet>"));
    }

    void faults_data()
    {
        // Passed as a plain int, a type Qt Test can already store, and turned back into the enum
        // in faults().
        QTest::addColumn<int>("kind");
        QTest::newRow("delay") << int(FakeFault::Delay);
        QTest::newRow("never answer") << int(FakeFault::NeverAnswer);
        QTest::newRow("close mid-body") << int(FakeFault::CloseMidBody);
        QTest::newRow("truncate") << int(FakeFault::Truncate);
        QTest::newRow("server error") << int(FakeFault::ServerError);
        QTest::newRow("other request id") << int(FakeFault::OtherRequestId);
        QTest::newRow("damaged compression") << int(FakeFault::DamagedCompression);
        QTest::newRow("not xml") << int(FakeFault::NotXml);
        QTest::newRow("two segments") << int(FakeFault::TwoSegments);
        QTest::newRow("replace") << int(FakeFault::Replace);
        QTest::newRow("trickle") << int(FakeFault::Trickle);
        QTest::newRow("stream") << int(FakeFault::Stream);
        QTest::newRow("utf-16") << int(FakeFault::Utf16);
    }
    // Each row sets one kind of fault on one path, checks that another path is unharmed, then
    // checks the damaged reply and finally that the next reply is whole again.
    void faults()
    {
        QFETCH(int, kind);
        QByteArray const values = "<DeviceMeasurements Id=\"12\"></DeviceMeasurements>";
        service->on("GET", QStringLiteral("Device/12"), [values](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(FakeService::prologue() + FakeService::compressedSection(values) + "</QuorvaneReply>");
        });
        FakeFault fault;
        fault.kind = FakeFault::Kind(kind);
        // A trickle pauses before each of its ten parts.
        fault.delayMs = kind == FakeFault::Trickle ? 60 : 600;
        // Used up by the first matching request, which is why the last fetch() of the test expects
        // a normal reply.
        fault.times = 1;
        // This status and the body below come back in the Replace case. The ServerError case
        // answers 500 whatever is set here.
        fault.status = 503;
        fault.body = "down";
        fault.chunkBytes = 1000;
        fault.forMs = 1500;
        // The key is the path without the query, so the fault applies although the request adds
        // parameters.
        service->setFault(QStringLiteral("/v1/demo/Device/12"), fault);
        QByteArray const id = "{6fa459ea-ee8a-3ca4-894e-db77e160355e}";
        QString const url = org(QStringLiteral("Device/12"), QStringLiteral("&compression=1"));
        // Another path is not touched.
        Result const other = fetch(*manager, "GET", org(QStringLiteral("Setups")));
        QCOMPARE(other.status.toInt(), 200);
        // Below the 600 ms delay, so a fault that also slowed this path would be noticed.
        QVERIFY(other.elapsedMs < 500);

        // For a reply that does not come, the wait is cut to 1500 ms. That is still well beyond
        // the 600 ms delay, so a merely late answer would not pass for none.
        Result const r = fetch(*manager, "GET", url, {}, QStringLiteral("anna"), QStringLiteral("secret"), id,
                               kind == FakeFault::NeverAnswer ? 1500 : 10000);
        switch (FakeFault::Kind(kind)) {
        case FakeFault::Delay:
        case FakeFault::TwoSegments:
        case FakeFault::Trickle:
            QVERIFY(r.finished);
            // 50 ms below the planned 600, to allow for timers that fire a little early. The body
            // must still be complete: these kinds change the timing, not the content.
            QVERIFY2(r.elapsedMs >= 550, QByteArray::number(r.elapsedMs));
            QCOMPARE(inflateFirstSection(r.body), values);
            break;
        case FakeFault::NeverAnswer:
            QVERIFY(!r.finished);
            break;
        case FakeFault::CloseMidBody:
            QVERIFY(r.finished);
            // The reply does finish, but with an error, since the connection ends before the
            // promised body is complete.
            QVERIFY(r.error != QNetworkReply::NoError);
            break;
        case FakeFault::Truncate:
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(r.body.startsWith(declarationAndRoot));
            QVERIFY(!r.body.endsWith("</QuorvaneReply>"));
            // The status is 200, so the missing end shows only in the XML; a client has to check
            // that the document is complete.
            QVERIFY(!outline(r.body).wellFormed);
            break;
        case FakeFault::ServerError: {
            // An error with a complete frame, the request's own Id and the path without its query,
            // so a client can read it like any other reply.
            QCOMPARE(r.status.toInt(), 500);
            QCOMPARE(r.requestId, id);
            Outline const o = outline(r.body);
            QVERIFY(o.wellFormed);
            QVERIFY(!o.errorMessage.isEmpty());
            QCOMPARE(o.errorPath, QStringLiteral("/v1/demo/Device/12"));
            break;
        }
        case FakeFault::OtherRequestId:
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(!r.requestId.isEmpty());
            QVERIFY(r.requestId != id);
            // The content is intact and only the Id is wrong, so comparing Ids is the one way to
            // notice this fault.
            QCOMPARE(inflateFirstSection(r.body), values);
            break;
        case FakeFault::DamagedCompression:
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(r.body.contains("<![CDATA["));
            // The CDATA marks are still there, so the damage appears only when the content is
            // decoded.
            QVERIFY(inflateFirstSection(r.body).isEmpty());
            break;
        case FakeFault::NotXml:
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(!r.body.startsWith("<"));
            QVERIFY(!outline(r.body).wellFormed);
            break;
        case FakeFault::Replace:
            QCOMPARE(r.status.toInt(), 503);
            QCOMPARE(r.body, QByteArray("down"));
            break;
        case FakeFault::Stream:
            // Half the body, then blanks every 600 ms until the service closes.
            QVERIFY(r.finished);
            QCOMPARE(r.status.toInt(), 200);
            // The stream is set to last 1500 ms; the limit leaves 100 ms for timers.
            QVERIFY2(r.elapsedMs >= 1400, QByteArray::number(r.elapsedMs));
            QVERIFY(r.body.startsWith(declarationAndRoot));
            // The 1000 blanks match chunkBytes above, so at least one full chunk of filling
            // arrived before the close.
            QVERIFY(r.body.endsWith(QByteArray(1000, ' ')));
            break;
        case FakeFault::Utf16: {
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(r.body.startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
            // The first two bytes are the byte order mark and are skipped; the rest is two bytes
            // per unit, so a body of 102 bytes gives (102 - 2) / 2 = 50 units.
            QString const text = QString::fromUtf16(reinterpret_cast<char16_t const *>(r.body.constData() + 2),
                                                    (r.body.size() - 2) / 2);
            QVERIFY(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-16\"?><QuorvaneReply>")));
            // Turned into UTF-8 first, because the helper searches for the CDATA marks as single
            // bytes.
            QCOMPARE(inflateFirstSection(text.toUtf8()), values);
            break;
        }
        // No row uses this kind; it is listed because the switch has no default branch.
        case FakeFault::None:
            break;
        }
        // The fault was for one reply only.
        Result const again = fetch(*manager, "GET", url, {}, QStringLiteral("anna"), QStringLiteral("secret"), id);
        // Sent through the same manager as the damaged request, so this also shows that a broken
        // or aborted connection does not hinder the next one.
        QCOMPARE(again.status.toInt(), 200);
        QCOMPARE(again.requestId, id);
        QCOMPARE(inflateFirstSection(again.body), values);
    }

    // The first two columns vary independently: whether the client is told of the test authority,
    // and whether the server's certificate comes from a different issuer. Only the first row may
    // connect.
    void tls_data()
    {
        QTest::addColumn<bool>("trustCa");
        QTest::addColumn<bool>("untrustedCertificate");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("test authority trusted") << true << false << true;
        QTest::newRow("authority not trusted") << false << false << false;
        QTest::newRow("certificate of another issuer") << true << true << false;
    }
    void tls()
    {
        QFETCH(bool, trustCa);
        QFETCH(bool, untrustedCertificate);
        QFETCH(bool, accepted);
        // Static, so one authority is made on first use and serves all rows of this test.
        static TestCa ca;
        QVERIFY2(ca.isValid(), qPrintable(ca.errorString()));
        // A second service beside the plain one from init(), with copies of its users and records,
        // so the same request can be answered over TLS.
        FakeService secure;
        secure.users = service->users;
        secure.organisation = service->organisation;
        // The second argument asks for a certificate issued by ca; false gives one from another
        // issuer.
        QVERIFY(secure.listenTls(ca, !untrustedCertificate));
        QVERIFY(secure.baseUrl().startsWith(QLatin1String("https://127.0.0.1:")));

        // The client trusts the authority only through the test configuration value.
        QTemporaryDir dir;
        QString const conf = dir.filePath(QStringLiteral("quorvane.conf"));
        // An empty path leaves the authority out of the configuration. The file must read without
        // problems in both cases.
        QVERIFY(secure.writeClientConfig(conf, trustCa ? ca.caFile() : QString()));
        ClientConfig config;
        QVERIFY(config.readFile(conf));
        QCOMPARE(config.problems(), QStringList());
        QCOMPARE(config.centralServiceUrl, secure.baseUrl());
        // Returns whether the file named an authority. It is called before the manager is created,
        // as the client would do.
        QCOMPARE(NetworkAccess::trustTestCa(conf), trustCa);
        QObject owner;
        // Made by the client's own code instead of the manager from init(), so the certificate
        // settings under test are in use. It belongs to owner and goes when that leaves scope.
        QNetworkAccessManager *client = NetworkAccess::create(&owner);
        QList<QSslError> seen;
        // The slot only notes the errors. It does not tell the reply to ignore them, so the
        // handshake still fails as it would for a user.
        connect(client, &QNetworkAccessManager::sslErrors, this,
                [&seen](QNetworkReply *, QList<QSslError> const &errors) { seen += errors; });
        Result const r = fetch(*client, "GET",
                               secure.baseUrl() + QStringLiteral("/v1/demo/Setups?app_key=test-application-key"));
        QVERIFY(r.finished);
        if (accepted) {
            QCOMPARE(r.status.toInt(), 200);
            QVERIFY(r.body.contains("Greenhouse north"));
            QVERIFY(seen.isEmpty());
        } else {
            // The handshake ends before any HTTP is exchanged, so there is no status at all,
            // unlike the refusals in authorisation().
            QVERIFY(!r.status.isValid());
            QCOMPARE(r.error, QNetworkReply::SslHandshakeFailedError);
            QVERIFY(!seen.isEmpty());
        }
    }
};

// Starts a QCoreApplication without a GUI, so the tests run without a display. The moc file has to
// be included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFakeService)
#include "test_fakeservice.moc"
