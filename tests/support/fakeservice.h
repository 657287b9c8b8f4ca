#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;
class TestCa;

// One request as the fake service received it.
struct FakeRequest
{
    enum Endpoint { Central, Organisation, Unknown };

    QByteArray method;                    // GET, POST, PUT, DELETE
    QString path;                         // as sent, percent-decoded
    QString rawQuery;                     // as sent, without "?"
    QList<QPair<QString, QString>> query; // in order; "+" stays "+"
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    Endpoint endpoint = Unknown;
    QString shortName;  // organisation short name; central: the one before "/Users"
    QString resource;   // path behind the endpoint prefix, e.g. "Setups" or "Device/12"

    QString queryValue(QString const &name) const;  // empty when absent
    bool hasQuery(QString const &name) const;
    QByteArray header(QByteArray const &name) const { return headers.value(name.toLower()); }
    // The user name and password of the Basic header; false when there is none.
    bool basicCredentials(QString *user, QString *password) const;
};

Q_DECLARE_METATYPE(FakeRequest)

struct FakeResponse
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// What goes wrong with the reply to a request whose path matches.
struct FakeFault
{
    enum Kind {
        None,
        Delay,               // answer after delayMs
        NeverAnswer,         // keep the connection open, never reply
        CloseMidBody,        // announce the whole body, send half, close
        Truncate,            // a complete HTTP reply whose body is cut in half
        ServerError,         // HTTP 500 with an Error element
        OtherRequestId,      // echo a request id the client never sent
        DamagedCompression,  // every compressed section's text garbled
        NotXml,              // a body that is no XML at all
        TwoSegments,         // headers and half the body, pause delayMs, the rest
        Replace,             // answer status with body instead (the request is still handled)
        Trickle,             // headers, then the body in ten parts delayMs apart: slow, never idle long
        Stream,              // no length; the body's first half, then chunkBytes of blanks every delayMs
                             // for forMs, then close: a body without end, fast or dripping
        Utf16,               // the body in UTF-16 (little-endian, with byte-order mark) declared as such
        Swell,               // the answer with body put inside the first element named element: one
                             // record as large as a list
    };
    FakeFault(Kind kind = None, int delayMs = 0, int times = -1) : kind(kind), delayMs(delayMs), times(times) {}
    Kind kind;
    int delayMs;
    int times;  // how many replies it spoils; -1 all of them
    // What Stream sends.
    int chunkBytes = 65536;
    int forMs = 10000;
    // What Replace answers; what Swell puts inside.
    int status = 0;
    QByteArray body;
    QByteArray element;
};

// A resource-keyed in-memory organisation: every resource (the name in the
// URL, "Setups") holds records, each kept as its XML element text. GET lists
// them, PUT replaces them by Id, POST adds with fresh ids, DELETE removes.
class FakeOrganisation
{
public:
    struct Record
    {
        int id = -1;
        QString element;  // "Setup"
        QString xml;      // the whole element
        QList<int> setups;  // setups the record belongs to; empty: all
    };

    void add(QString const &resource, QString const &xml, QList<int> setups = {});
    // Replaces the record of that Id, or adds it.
    void put(QString const &resource, QString const &xml);
    bool remove(QString const &resource, int id);
    QList<Record> records(QString const &resource, int setupId = -1) const;
    Record const *record(QString const &resource, int id) const;
    int nextId(QString const &resource) const;
    QStringList resources() const { return m_records.keys(); }
    // Holds the resource without records: GET lists none instead of a 404.
    void hold(QString const &resource) { m_records[resource]; }
    void clear() { m_records.clear(); }

    // The Id attribute of an element's start tag; -1 without one.
    static int idOf(QString const &xml);
    static QString elementOf(QString const &xml);
    static QString withId(QString const &xml, int id);
    // The record elements of a request body: the children of its container.
    static QStringList bodyRecords(QByteArray const &body);

private:
    QMap<QString, QList<Record>> m_records;
};

struct FakeUser
{
    QString email;     // the log-in name
    QString username;  // the name of every other request
    QString password;
    QList<QMap<QString, QString>> accounts;  // AuthenticationAccount attributes
    // A server that holds another name or password than the other one (a
    // change that only it took), by FakeRequest::Endpoint; a server not
    // named here holds username and password.
    QMap<int, QString> usernameOn = {};
    QMap<int, QString> passwordOn = {};
    QString usernameAt(FakeRequest::Endpoint endpoint) const { return usernameOn.value(endpoint, username); }
    QString passwordAt(FakeRequest::Endpoint endpoint) const { return passwordOn.value(endpoint, password); }
};

// Plays the central service (/Quorvane/v1/...) and one organisation server
// (/v1/{short name}/...) over HTTP/1.1 on a free port of 127.0.0.1, with or
// without TLS. Every request is recorded. Handlers are found by method and a
// pattern over the resource (the path behind the endpoint prefix); the last
// registered handler that matches answers, so a test overrides the defaults by
// registering its own. Without a handler, the organisation store answers.
class FakeService : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<FakeResponse(FakeRequest const &, QRegularExpressionMatch const &)>;

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    bool listen(quint16 port = 0);
    // TLS with the given server certificate and key.
    bool listenTls(QSslCertificate const &certificate, QSslKey const &key);
    // TLS with the authority's server certificate, or, when trusted is false,
    // with a certificate of another issuer that does not verify.
    bool listenTls(TestCa const &ca, bool trusted = true);
    quint16 port() const;
    // A service gone: no longer listening, every open connection dropped.
    // listenAgain() answers again on the same port.
    void stopListening();
    bool listenAgain();
    bool isTls() const { return m_tls; }
    QString baseUrl() const;           // "http://127.0.0.1:port"
    QString centralUrl() const { return baseUrl(); }
    QString organisationBaseUrl() const { return baseUrl(); }

    QString shortName = QStringLiteral("demo");
    QStringList otherShortNames;  // further accounts of this server
    QString applicationKey = QStringLiteral("test-application-key");
    QList<FakeUser> users;
    FakeOrganisation organisation;
    // An account's own store, by short name; an account without one is
    // served from organisation.
    QMap<QString, FakeOrganisation> accountOrganisations;
    FakeOrganisation &store(QString const &shortName);
    FakeOrganisation const &store(QString const &shortName) const;
    // Whether that server holds the user of that Id.
    bool userOnServer(QString const &shortName, int id, FakeRequest::Endpoint endpoint) const;
    // When false, the store answers only the resources it holds records of;
    // any other path is a 404, as on the real service.
    bool answersUnknownResources = true;

    // Patterns are regular expressions matched against the whole resource.
    void on(QByteArray const &method, QString const &pattern, Handler handler);
    void onCentral(QByteArray const &method, QString const &pattern, Handler handler);
    // Drops the latest on() for that method and pattern.
    void forget(QByteArray const &method, QString const &pattern);
    // Faults match the whole path; the last one set wins.
    void setFault(QString const &pathPattern, FakeFault fault);
    void clearFaults() { m_faults.clear(); }

    // A client configuration pointing at this service, with test key material
    // and, when caFile is given, the [Test] authority the test programs trust.
    bool writeClientConfig(QString const &path, QString const &caFile = {}) const;

    QList<FakeRequest> const &requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(QString const &resourcePattern) const;
    // The requests answered with 404: no handler and no such resource.
    QList<FakeRequest> const &unanswered() const { return m_unanswered; }
    // The requests answered with 401: credentials the server does not hold.
    QList<FakeRequest> const &unauthorised() const { return m_unauthorised; }
    void clearRequests()
    {
        m_requests.clear();
        m_unanswered.clear();
        m_unauthorised.clear();
    }

    // Reply bodies in the service's frame.
    static QByteArray prologue();
    static QByteArray reply(QString const &wrapper, QByteArray const &content);
    static QByteArray errorElement(QString const &message, QString const &path);
    // `count` elements of no collection ("<Note Id=…/>", about 24 bytes
    // each): padding that makes a reply large without a record more.
    static QByteArray unknownElements(int count);
    static QByteArray compressedSection(QByteArray const &xml);
    static QString escape(QString text);
    // The service's own escapes (";nl;" and the like) of a text read from XML.
    static QString unescape(QString text);
    // "Devices" + GET + id present -> "DevicesGetWithId".
    static QString wrapperName(QString const &resource, QByteArray const &method, bool withId);
    // The record element of a resource: "Setups" -> "Setup".
    static QString recordElement(QString const &resource);
    static QString dateTimeText(QDateTime const &dt);  // "yyyy-MM-dd hh:mm:ss"
    static QDateTime queryDateTime(QString const &text); // "yyyy-MM-dd+hh:mm:ss"

    // The store's own answer, for a handler that only wraps it (to answer
    // late, say); the request counts as handled by the store.
    FakeResponse storeAnswerOf(FakeRequest const &request) { return storeAnswer(request); }

    static FakeResponse ok(QByteArray body) { return FakeResponse{200, std::move(body), {}}; }
    static FakeResponse error(int status, QString const &message, QString const &path);

signals:
    void requestReceived(FakeRequest const &request);

private:
    struct Route
    {
        FakeRequest::Endpoint endpoint;
        QByteArray method;
        QRegularExpression pattern;
        Handler handler;
    };
    struct FaultRule
    {
        QRegularExpression pattern;
        FakeFault fault;
    };
    class Server;
    struct Connection;

    void accepted(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void serve(QTcpSocket *socket, FakeRequest request);
    FakeResponse answer(FakeRequest const &request);
    FakeResponse storeAnswer(FakeRequest const &request);
    FakeResponse usersAnswer(FakeRequest const &request, QString const &wrapper, bool withId, int id);
    // The key of the store an account's requests go to: its short name, or
    // empty for the shared organisation.
    QString storeKey(QString const &shortName) const;
    static QString createdFromQuery(QString const &resource, FakeRequest const &request);
    bool authorised(FakeRequest const &request, FakeResponse *refusal) const;
    void installDefaults();
    void send(QTcpSocket *socket, FakeRequest const &request, FakeResponse response, FakeFault fault);

    Server *m_server = nullptr;
    quint16 m_port = 0;
    bool m_tls = false;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<Route> m_routes;
    QList<FaultRule> m_faults;
    QList<FakeRequest> m_requests;
    QList<FakeRequest> m_unanswered;
    QList<FakeRequest> m_unauthorised;
    QMap<QTcpSocket *, QByteArray> m_pending;
    // A user lives on the central and on the organisation server under one
    // Id. One that a server added and the other has not taken yet, or that
    // one server removed already, is held by that one server alone. By the
    // store's short name, then by Id.
    QMap<QString, QMap<int, FakeRequest::Endpoint>> m_userOfOneServer;
};
