/*
 * Runs a loopback HTTP or HTTPS server for tests and answers from records kept as XML text. A
 * connection goes from incomingConnection() to accepted(), which opens a buffer for it in
 * m_pending; readFrom() cuts whole requests out of that buffer and hands them to serve(). serve()
 * picks a fault rule, lets answer() check the log-in and find a handler or fall back to the store,
 * and passes the result to send(), which applies the fault and writes. Routes and fault rules are
 * searched from the newest back, so later entries override earlier ones. The work is driven by
 * socket and timer signals and needs a running event loop.
 */
#include "fakeservice.h"

#include "testca.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

// ---------------------------------------------------------------- request

QString FakeRequest::queryValue(QString const &name) const
{
    // The first of several equal names wins. A missing name and a name sent without a value both
    // come back empty; hasQuery() tells them apart.
    for (auto const &item : query) {
        if (item.first == name)
            return item.second;
    }
    return {};
}

bool FakeRequest::hasQuery(QString const &name) const
{
    for (auto const &item : query) {
        if (item.first == name)
            return true;
    }
    return false;
}

// Returns false without touching the two outputs when the header is missing, has another scheme or
// holds no colon.
bool FakeRequest::basicCredentials(QString *user, QString *password) const
{
    QByteArray const value = header("Authorization");
    if (!value.startsWith("Basic "))
        return false;
    QString const text = QString::fromLocal8Bit(QByteArray::fromBase64(value.mid(6)));
    // Split at the first colon, so a password may hold colons itself: "ann:a:b" gives the user
    // "ann" and the password "a:b".
    int const colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    *user = text.left(colon);
    *password = text.mid(colon + 1);
    return true;
}

// ---------------------------------------------------------------- store

namespace {

// Capture 1 is the text up to the opening quote, 2 the value, 3 the closing quote, so withId() can
// swap the value alone. The blank demanded before "Id" keeps SetupId from matching: <A SetupId="3"
// Id="7"> gives 7. [^>] keeps the search inside the first start tag, and the ^ is why callers trim
// first.
QRegularExpression const idAttribute(QStringLiteral("^(<[A-Za-z0-9_]+\\b[^>]*?\\sId=\")([^\"]*)(\")"));

}

// Gives -1 for a missing, empty or non-numeric Id. A record sent with Id="-1" looks the same, so
// -1 reads as "no id yet" throughout the store.
int FakeOrganisation::idOf(QString const &xml)
{
    QRegularExpressionMatch const m = idAttribute.match(xml.trimmed());
    if (!m.hasMatch())
        return -1;
    bool ok = false;
    int const id = m.captured(2).toInt(&ok);
    return ok ? id : -1;
}

QString FakeOrganisation::elementOf(QString const &xml)
{
    static QRegularExpression const name(QStringLiteral("^<([A-Za-z0-9_]+)"));
    return name.match(xml.trimmed()).captured(1);
}

// Replaces the Id value if the start tag has one, else puts an Id in right after the element name.
// With id 5, <A B="2"/> becomes <A Id="5" B="2"/>, and the rest of the text stays as it was.
QString FakeOrganisation::withId(QString const &xml, int id)
{
    QString const trimmed = xml.trimmed();
    QRegularExpressionMatch const m = idAttribute.match(trimmed);
    if (m.hasMatch())
        return m.captured(1) + QString::number(id) + m.captured(3) + trimmed.mid(m.capturedEnd(3));
    QString const element = elementOf(trimmed);
    return QLatin1Char('<') + element + QStringLiteral(" Id=\"") + QString::number(id) + QLatin1Char('"')
        + trimmed.mid(element.size() + 1);
}

QStringList FakeOrganisation::bodyRecords(QByteArray const &body)
{
    // Cut the records out as sent, so "<X ...></X>" stays in that form.
    QString const text = QString::fromUtf8(body);
    // The root element is at depth 1, so each element at depth 2 is one record:
    // <R><A/><B><C/></B></R> gives <A/> and <B><C/></B>. Malformed input ends the loop but keeps
    // the records completed before it. An empty body, or one with a declaration alone, gives an
    // empty list, which the POST branches take as a cue to read the query instead.
    QStringList result;
    QXmlStreamReader reader(text);
    int depth = 0;
    int start = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        // A start tag holds no "<" of its own: attribute values escape it.
        if (reader.isStartElement() && ++depth == 2)
            start = text.lastIndexOf(QLatin1Char('<'), int(reader.characterOffset()) - 1);
        // The post-decrement compares the depth before leaving the element, so this fires on the
        // end tag of a record and not on that of its children. The offset then stands just behind
        // the end tag.
        if (reader.isEndElement() && depth-- == 2)
            result << text.mid(start, int(reader.characterOffset()) - start);
    }
    return result;
}

// Appends without looking for a record of the same id; put() is the one that replaces. Setups
// given by the caller take precedence over a SetupId attribute, and a record that ends up with
// neither belongs to every setup, as records() shows.
void FakeOrganisation::add(QString const &resource, QString const &xml, QList<int> setups)
{
    Record r;
    r.id = idOf(xml);
    r.element = elementOf(xml);
    r.xml = xml.trimmed();
    r.setups = std::move(setups);
    // A record that names its setup belongs to it.
    static QRegularExpression const setupAttribute(QStringLiteral("^<[A-Za-z0-9_]+\\b[^>]*?\\sSetupId=\"(\\d+)\""));
    QRegularExpressionMatch const m = setupAttribute.match(r.xml);
    if (r.setups.isEmpty() && m.hasMatch())
        r.setups << m.captured(1).toInt();
    m_records[resource].append(r);
}

// Updates in place, so a known record keeps its position in the list and the setups it was added
// with. An id not found is added as a new record.
void FakeOrganisation::put(QString const &resource, QString const &xml)
{
    int const id = idOf(xml);
    for (Record &r : m_records[resource]) {
        if (r.id == id) {
            r.xml = xml.trimmed();
            r.element = elementOf(xml);
            return;
        }
    }
    add(resource, xml);
}

// Takes out the first record with that id and tells whether there was one. The list stays in
// m_records even when it becomes empty.
bool FakeOrganisation::remove(QString const &resource, int id)
{
    QList<Record> &list = m_records[resource];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id) {
            list.removeAt(i);
            return true;
        }
    }
    return false;
}

// A negative setupId turns the filter off. With setupId 2, records of setups {2, 3} and records
// without setups are returned, and a record of setup 3 alone is not.
QList<FakeOrganisation::Record> FakeOrganisation::records(QString const &resource, int setupId) const
{
    QList<Record> result;
    for (Record const &r : m_records.value(resource)) {
        if (setupId < 0 || r.setups.isEmpty() || r.setups.contains(setupId))
            result << r;
    }
    return result;
}

// The pointer leads into the stored list and holds until that list is next changed, so copy what
// you need before calling add() or remove().
FakeOrganisation::Record const *FakeOrganisation::record(QString const &resource, int id) const
{
    // Looks the list up by iterator because value() would return a copy, and a pointer into that
    // copy would dangle on return.
    auto const it = m_records.constFind(resource);
    if (it == m_records.constEnd())
        return nullptr;
    for (Record const &r : *it) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

// One above the highest id in use: 3 and 7 give 8, an empty resource gives 1. Starting from 0
// keeps records with id -1 out of the count. Once the record with the highest id is removed, its
// id can be given out again.
int FakeOrganisation::nextId(QString const &resource) const
{
    int highest = 0;
    for (Record const &r : m_records.value(resource))
        highest = qMax(highest, r.id);
    return highest + 1;
}

// ---------------------------------------------------------------- server

class FakeService::Server : public QTcpServer
{
public:
    // Being a child of the owner, the server is destroyed with it, so m_owner stays valid for the
    // server's working life.
    explicit Server(FakeService *owner)
        : QTcpServer(owner)
        , m_owner(owner)
    {
    }

protected:
    // Takes over from the connection queue of QTcpServer: each socket goes straight to accepted(),
    // so nextPendingConnection() has nothing to return.
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_owner->m_tls) {
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            m_owner->accepted(socket);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption(), since the
        // handshake presents them.
        socket->setLocalCertificate(m_owner->m_certificate);
        socket->setPrivateKey(m_owner->m_key);
        // No certificate is asked of the client; the check under test is the client's check of the
        // server.
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // A client that refuses the certificate just drops the connection.
        connect(socket, QOverload<QList<QSslError> const &>::of(&QSslSocket::sslErrors), socket,
                [socket](QList<QSslError> const &) { socket->ignoreSslErrors(); });
        // The signals are connected before the handshake starts, so no decrypted data can arrive
        // unnoticed. readFrom() then works on plain bytes for both kinds of socket.
        m_owner->accepted(socket);
        socket->startServerEncryption();
    }

private:
    FakeService *m_owner;
};

FakeService::FakeService(QObject *parent)
    : QObject(parent)
    , m_server(new Server(this))
{
    // So a QSignalSpy on requestReceived() keeps the request.
    qRegisterMetaType<FakeRequest>();
    // The defaults go in first. answer() searches from the newest route back, so anything a test
    // registers later overrides them.
    installDefaults();
}

FakeService::~FakeService() = default;

// Port 0 lets the system choose a free port, which port() then reports. Clearing m_tls matters
// beyond the socket type, because baseUrl() takes its scheme from it.
bool FakeService::listen(quint16 port)
{
    m_tls = false;
    return m_server->listen(QHostAddress::LocalHost, port);
}

// The certificate and key are kept as members because they are applied to each connection as it
// comes in, not to the listening socket.
bool FakeService::listenTls(QSslCertificate const &certificate, QSslKey const &key)
{
    m_tls = true;
    m_certificate = certificate;
    m_key = key;
    return m_server->listen(QHostAddress::LocalHost, 0);
}

// The untrusted pair lets a test see how the client treats a server certificate it should refuse.
bool FakeService::listenTls(TestCa const &ca, bool trusted)
{
    return trusted ? listenTls(ca.serverCertificate(), ca.serverKey()) : listenTls(ca.untrustedCertificate(), ca.untrustedKey());
}

bool FakeService::writeClientConfig(QString const &path, QString const &caFile) const
{
    QSettings file(path, QSettings::IniFormat);
    file.setValue(QStringLiteral("Service/ApplicationKey"), applicationKey);
    file.setValue(QStringLiteral("Service/CentralUrl"), centralUrl());
    file.setValue(QStringLiteral("Service/DownloadUrl"), centralUrl() + QStringLiteral("/download#download"));
    file.setValue(QStringLiteral("Maker/SiteUrl"), centralUrl());
    file.setValue(QStringLiteral("Maker/Notice"), QStringLiteral("Test service on loopback."));
    // Test key material only: 32 bytes of Base64, 8 bytes of salt, a 64-bit key.
    file.setValue(QStringLiteral("Cipher/Passphrase"), QStringLiteral("QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo0NTY3ODk="));
    file.setValue(QStringLiteral("Cipher/Salt"), QStringLiteral("0011223344556677"));
    file.setValue(QStringLiteral("Scrambler/Key"), QStringLiteral("0123456789abcdef"));
    // Without a CA file the key is left out of the configuration altogether rather than written
    // empty.
    if (!caFile.isEmpty())
        file.setValue(QStringLiteral("Test/CaCertificate"), caFile);
    // Writes now instead of in the destructor, so that status() below can report a file that could
    // not be written.
    file.sync();
    return file.status() == QSettings::NoError;
}

// While the server is closed this gives the port remembered by stopListening(), so URLs built
// during an outage still name the same address.
quint16 FakeService::port() const
{
    return m_server->isListening() ? m_server->serverPort() : m_port;
}

void FakeService::stopListening()
{
    // Read before close(), after which serverPort() returns 0.
    m_port = m_server->serverPort();
    m_server->close();
    // keys() makes a copy, which the loop needs: abort() emits disconnected(), whose handler
    // removes the socket from m_pending while the loop is still running.
    for (QTcpSocket *socket : m_pending.keys())
        socket->abort();
}

// Reopens the port saved by stopListening(), so call that first. The TLS setting and the
// certificate are unchanged, and a client can go on with the same URL. The result is false if the
// port has been taken meanwhile.
bool FakeService::listenAgain()
{
    return m_server->listen(QHostAddress::LocalHost, m_port);
}

QString FakeService::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port());
}

// The pattern must match the whole resource, which is the path without "/v1/" and the short name.
// "Users" therefore does not match "Users/3"; "Users/(\\d+)" does, and the handler finds the 3 in
// capture 1.
void FakeService::on(QByteArray const &method, QString const &pattern, Handler handler)
{
    m_routes.append({FakeRequest::Organisation, method,
                     QRegularExpression(QRegularExpression::anchoredPattern(pattern)), std::move(handler)});
}

// The counterpart of on() for the central endpoint. An equal pattern in on() does not interfere,
// as answer() compares the endpoint first.
void FakeService::onCentral(QByteArray const &method, QString const &pattern, Handler handler)
{
    m_routes.append({FakeRequest::Central, method,
                     QRegularExpression(QRegularExpression::anchoredPattern(pattern)), std::move(handler)});
}

void FakeService::forget(QByteArray const &method, QString const &pattern)
{
    // The latest one: what it overrode answers again.
    QString const anchored = QRegularExpression::anchoredPattern(pattern);
    // Compares the pattern as text, so it has to be spelled just as it was given to on(). Routes
    // made with onCentral() are passed over, and a single call removes one route at most.
    for (int i = m_routes.size() - 1; i >= 0; --i) {
        Route const &route = m_routes.at(i);
        if (route.endpoint == FakeRequest::Organisation && route.method == method && route.pattern.pattern() == anchored) {
            m_routes.removeAt(i);
            return;
        }
    }
}

void FakeService::setFault(QString const &pathPattern, FakeFault fault)
{
    m_faults.append({QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)), fault});
}

// Gives copies in order of arrival, from both endpoints, including requests that were refused or
// left without an answer.
QList<FakeRequest> FakeService::requestsTo(QString const &resourcePattern) const
{
    QRegularExpression const re(QRegularExpression::anchoredPattern(resourcePattern));
    QList<FakeRequest> result;
    for (FakeRequest const &r : m_requests) {
        if (re.match(r.resource).hasMatch())
            result << r;
    }
    return result;
}

void FakeService::accepted(QTcpSocket *socket)
{
    // An entry in m_pending means the connection still takes requests. send() removes it early for
    // the faults that end the connection, and readFrom() checks for it.
    m_pending.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    // deleteLater() because the socket is still emitting this signal. The QPointer guards in
    // serve() and send() become null once it is deleted, which stops delayed writes.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_pending.remove(socket);
        socket->deleteLater();
    });
}

// May be called with part of a request or with several at once. Nothing is taken from the buffer
// until a request is complete, so an early return just waits for more data, and the loop goes on
// while further requests are queued.
void FakeService::readFrom(QTcpSocket *socket)
{
    QByteArray &buffer = m_pending[socket];
    buffer += socket->readAll();
    for (;;) {
        int const headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed and trimming takes off the carriage return as well.
        QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        for (QByteArray &l : lines)
            l = l.trimmed();
        // "GET /v1/acme/Users?x=1 HTTP/1.1" gives the method and the target. value() returns an
        // empty part where the line is too short, so a malformed line does not index out of range.
        QList<QByteArray> const start = lines.value(0).split(' ');
        FakeRequest request;
        request.method = start.value(0);
        QByteArray const target = start.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            int const colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0, which means a request without a body.
        int const length = request.headers.value("content-length").toInt();
        // The 4 is the blank line "\r\n\r\n". With the marker at byte 100 and a length of 20, the
        // request is complete at 124 bytes.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Cut out before serving: the next request must stand at the front of the buffer, and
        // serving may discard the buffer altogether.
        buffer.remove(0, headerEnd + 4 + length);

        // The target is taken apart before percent-decoding, so an encoded "?", "&" or "=" inside
        // a value does not divide it.
        int const mark = target.indexOf('?');
        request.path = QUrl::fromPercentEncoding(mark < 0 ? target : target.left(mark));
        request.rawQuery = mark < 0 ? QString() : QString::fromUtf8(target.mid(mark + 1));
        // Empty items, as in "a=1&&b=2", are dropped. A "+" stays a plus sign, since
        // percent-decoding leaves it alone; queryDateTime() counts on that.
        for (QString const &item : request.rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            int const eq = item.indexOf(QLatin1Char('='));
            QString const name = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
            QString const value = eq < 0 ? QString() : QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8());
            request.query.append({name, value});
        }
        static QRegularExpression const central(QStringLiteral("^/Quorvane/v1/(.*)$"));
        static QRegularExpression const organisation(QStringLiteral("^/v1/([^/]+)/(.*)$"));
        QRegularExpressionMatch m = central.match(request.path);
        if (m.hasMatch()) {
            request.endpoint = FakeRequest::Central;
            request.resource = m.captured(1);
            // On the central endpoint a short name can precede Users: "acme/Users/5" becomes the
            // short name "acme" and the resource "Users/5". "Users/5" on its own stays whole,
            // because what follows its slash does not start with "Users".
            int const slash = request.resource.indexOf(QLatin1Char('/'));
            if (slash > 0 && request.resource.mid(slash + 1).startsWith(QLatin1String("Users"))) {
                request.shortName = request.resource.left(slash);
                request.resource = request.resource.mid(slash + 1);
            }
        } else if ((m = organisation.match(request.path)).hasMatch()) {
            request.endpoint = FakeRequest::Organisation;
            request.shortName = m.captured(1);
            request.resource = m.captured(2);
        }
        // Recorded and announced before any answer is worked out, so requests that never get one
        // are listed too. A slot connected directly can still add a route or fault that applies to
        // this very request.
        m_requests.append(request);
        emit requestReceived(request);
        serve(socket, request);
        // Once the entry is gone, `buffer` refers to a removed value, so the loop must end before
        // touching it again.
        if (!m_pending.contains(socket))
            return;
    }
}

void FakeService::serve(QTcpSocket *socket, FakeRequest request)
{
    // Stays at its default if no rule applies, and the answer is then sent as it is.
    FakeFault fault;
    for (int i = m_faults.size() - 1; i >= 0; --i) {
        FaultRule &rule = m_faults[i];
        // A count of 0 is used up, a positive one is lowered with each hit, and a negative one
        // never runs out. With 2, the rule catches two matching requests; from the third on, an
        // older rule for the same path gets its turn.
        if (rule.fault.times != 0 && rule.pattern.match(request.path).hasMatch()) {
            fault = rule.fault;
            if (rule.fault.times > 0)
                --rule.fault.times;
            break;
        }
    }
    // Leaves before answer() runs: the store is unchanged, and the connection stays open without a
    // reply.
    if (fault.kind == FakeFault::NeverAnswer)
        return;
    // The request takes effect here, whatever the fault then does to the reply. A POST answered
    // with ServerError, for example, has still created its record, just as with a reply lost on
    // the way.
    FakeResponse response = answer(request);
    // Both lists go by the answer before the fault is applied, so a 404 or 401 made by a Replace
    // fault is not entered.
    if (response.status == 404)
        m_unanswered.append(request);
    if (response.status == 401)
        m_unauthorised.append(request);
    if (fault.kind == FakeFault::Delay) {
        // The client may hang up during the wait, and the socket is deleted then. The answer is
        // already settled, so changes made to the store meanwhile do not show in it.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(fault.delayMs, this, [this, guard, request, response, fault] {
            if (guard)
                send(guard, request, response, fault);
        });
        return;
    }
    send(socket, request, std::move(response), fault);
}

namespace {

// Replace can set any status; those not listed get the neutral phrase.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Swaps the content of each CDATA section but leaves its markers and valid Base64 in place. The
// XML still parses and the text still decodes, so the failure comes at decompression. An unclosed
// section is left alone.
QByteArray damageSections(QByteArray body)
{
    int from = 0;
    for (;;) {
        int const open = body.indexOf("<![CDATA[", from);
        if (open < 0)
            return body;
        int const close = body.indexOf("]]>", open);
        if (close < 0)
            return body;
        // The 9 is the length of "<![CDATA[". The 3 added below steps over "]]>", so the search
        // resumes behind the replaced section.
        int const start = open + 9;
        // Valid Base64 of bytes that are no compressed block.
        QByteArray const junk = QByteArray("\x00\x00\x10\x00garbage, not a zlib stream", 30).toBase64();
        body.replace(start, close - start, junk);
        from = start + junk.size() + 3;
    }
}

// `inner` after the start tag of the first element of that name, whose
// empty form (<A/>) opens for it.
QByteArray swellElement(QByteArray body, QByteArray const &element, QByteArray const &inner)
{
    // A body without the element comes back unchanged.
    int from = 0;
    for (;;) {
        int const open = body.indexOf('<' + element, from);
        if (open < 0)
            return body;
        // The character behind the match shows whether the whole name was met: a search for "User"
        // finds "<Users>" first, sees the "s" and moves on. A match at the very end of the body
        // gives '\0', which is refused as well.
        char const after = body.size() > open + element.size() + 1 ? body.at(open + element.size() + 1) : '\0';
        from = open + 1;
        if (after != ' ' && after != '>' && after != '/')
            continue;
        int const close = body.indexOf('>', open);
        if (close < 0)
            return body;
        // Replaces the two characters "/>": with the inner text X, <A Id="1"/> becomes <A
        // Id="1">X</A>.
        if (body.at(close - 1) == '/') {
            body.replace(close - 1, 2, '>' + inner + "</" + element + '>');
            return body;
        }
        body.insert(close + 1, inner);
        return body;
    }
}

}

// Works in three steps: the switch alters the content, the head is built from the result, and the
// later branches decide how the bytes go out. The order matters because Content-Length is taken
// from the altered body.
void FakeService::send(QTcpSocket *socket, FakeRequest const &request, FakeResponse response, FakeFault fault)
{
    // The request's id is echoed so the client can pair reply and request. The OtherRequestId
    // fault puts a different one in its place.
    QByteArray requestId = request.header("X-Request-ID");
    switch (fault.kind) {
    case FakeFault::ServerError:
        response = error(500, QStringLiteral("Internal server error."), request.path);
        break;
    case FakeFault::OtherRequestId:
        requestId = "{00000000-0000-4000-8000-000000000000}";
        break;
    case FakeFault::DamagedCompression:
        response.body = damageSections(response.body);
        break;
    case FakeFault::NotXml:
        response.body = "This is not XML at all, just a plain text page.\n";
        break;
    case FakeFault::Truncate:
        // The length header is computed later, from the shortened body. The reply is therefore
        // complete as HTTP but broken as XML, unlike CloseMidBody, which announces more than it
        // sends.
        response.body.truncate(response.body.size() / 2);
        break;
    case FakeFault::Replace:
        response.status = fault.status;
        response.body = fault.body;
        break;
    case FakeFault::Swell:
        response.body = swellElement(response.body, fault.element, fault.body);
        break;
    // Converts the whole body, declaration included, so that byte order mark, declaration and
    // Content-Type agree. Each UTF-16 unit takes two bytes and the mark two more: 10 units make 22
    // bytes.
    case FakeFault::Utf16: {
        QString text = QString::fromUtf8(response.body);
        text.replace(QLatin1String("encoding=\"utf-8\""), QLatin1String("encoding=\"UTF-16\""));
        QByteArray wide("\xFF\xFE");
        wide.append(reinterpret_cast<char const *>(text.utf16()), text.size() * 2);
        response.body = wide;
        break;
    }
    // The remaining kinds leave the content alone and act further down, or have already acted in
    // serve().
    default:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += fault.kind == FakeFault::Utf16 ? "Content-Type: application/xml; charset=utf-16\r\n"
                                           : "Content-Type: application/xml; charset=utf-8\r\n";
    // A stream has no length: its body ends when the connection closes.
    if (fault.kind == FakeFault::Stream)
        head += "Connection: close\r\n";
    else
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    if (!requestId.isEmpty())
        head += "X-Request-ID: " + requestId + "\r\n";
    for (auto const &h : response.headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "\r\n";

    if (fault.kind == FakeFault::CloseMidBody) {
        // The head promises the full length, so the client can tell that half of the body is
        // missing.
        socket->write(head + response.body.left(response.body.size() / 2));
        socket->flush();
        // Marks the connection as finished, so readFrom() serves nothing more from it.
        // disconnectFromHost() still sends the bytes already written before it closes.
        m_pending.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    if (fault.kind == FakeFault::TwoSegments) {
        // The second part takes the odd byte: 101 bytes go out as 50 and 51. The flush in between
        // keeps the parts from being joined in the socket's write buffer.
        int const half = response.body.size() / 2;
        socket->write(head + response.body.left(half));
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        QByteArray const rest = response.body.mid(half);
        QTimer::singleShot(fault.delayMs, this, [guard, rest] {
            if (guard) {
                guard->write(rest);
                guard->flush();
            }
        });
        return;
    }
    if (fault.kind == FakeFault::Trickle) {
        socket->write(head);
        socket->flush();
        QPointer<QTcpSocket> guard(socket);
        int const parts = 10;
        // Rounded up so that ten parts cover the body: 95 bytes give a size of 10 and a last part
        // of 5. A short body runs out early, as 12 bytes fill six parts of 2, and the remaining
        // parts are empty.
        int const size = (response.body.size() + parts - 1) / parts;
        for (int i = 0; i < parts; ++i) {
            QByteArray const part = response.body.mid(i * size, size);
            // The timers all start now, so the delay is multiplied to space the parts out. The
            // last one goes out after ten times delayMs.
            QTimer::singleShot(fault.delayMs * (i + 1), this, [guard, part] {
                if (guard) {
                    guard->write(part);
                    guard->flush();
                }
            });
        }
        return;
    }
    if (fault.kind == FakeFault::Stream) {
        socket->write(head + response.body.left(response.body.size() / 2));
        socket->flush();
        // Nothing more can be answered here, as the client reads whatever follows as part of this
        // body.
        m_pending.remove(socket);
        QPointer<QTcpSocket> guard(socket);
        // A child of the socket, so it cannot outlive the connection it writes to.
        auto *timer = new QTimer(socket);
        QElapsedTimer running;
        running.start();
        QByteArray const blanks(fault.chunkBytes, ' ');
        int const forMs = fault.forMs;
        // The elapsed timer is captured by value and keeps its starting time. Blanks are added
        // only while fewer than four chunks wait to be sent, so a client that reads slowly or not
        // at all does not make the write buffer grow without end.
        connect(timer, &QTimer::timeout, socket, [guard, timer, running, blanks, forMs] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return timer->stop();
            if (running.elapsed() >= forMs) {
                timer->stop();
                guard->disconnectFromHost();
                return;
            }
            // Only as fast as the client takes it.
            if (guard->bytesToWrite() < 4 * blanks.size())
                guard->write(blanks);
        });
        // At least 1 ms, because a timer of 0 would fire on every pass of the event loop.
        timer->start(qMax(1, fault.delayMs));
        return;
    }
    // The connection stays open, and later requests on it come in through readFrom() again.
    socket->write(head + response.body);
    socket->flush();
}

// ---------------------------------------------------------------- frame

QByteArray FakeService::unknownElements(int count)
{
    QByteArray notes;
    // Each element takes 20 bytes with a seven-digit id, so 24 leaves some room. The count is
    // widened before multiplying, so the product is not cut to int.
    notes.reserve(qint64(count) * 24);
    for (int i = 0; i < count; ++i)
        notes += "<Note Id=\"" + QByteArray::number(1000000 + i) + "\"/>";
    return notes;
}

// Leaves QuorvaneReply open; whoever uses it has to append the end tag, as reply() and error() do.
QByteArray FakeService::prologue()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>");
}

QByteArray FakeService::reply(QString const &wrapper, QByteArray const &content)
{
    return prologue() + '<' + wrapper.toUtf8() + '>' + content + "</" + wrapper.toUtf8() + '>'
        + QByteArrayLiteral("</QuorvaneReply>");
}

// The ampersand goes first, or the "&" of the entities made afterwards would be escaped again.
// Line breaks, tabs and percent signs get codes of their own: "50%" becomes "50;perc;".
QString FakeService::escape(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('\n'), QLatin1String(";nl;"));
    text.replace(QChar(0x2028), QLatin1String(";ls;"));
    text.replace(QLatin1Char('\t'), QLatin1String(";tab;"));
    text.replace(QLatin1Char('%'), QLatin1String(";perc;"));
    return text;
}

// Undoes the semicolon codes alone. The XML entities are for an XML parser to resolve, so apply
// this to a value that has been parsed.
QString FakeService::unescape(QString text)
{
    text.replace(QLatin1String(";nl;"), QLatin1String("\n"));
    text.replace(QLatin1String(";ls;"), QString(QChar(0x2028)));
    text.replace(QLatin1String(";tab;"), QLatin1String("\t"));
    text.replace(QLatin1String(";perc;"), QLatin1String("%"));
    return text;
}

QByteArray FakeService::errorElement(QString const &message, QString const &path)
{
    return "<Error Message=\"" + escape(message).toUtf8() + "\" Path=\"" + escape(path).toUtf8() + "\"></Error>";
}

// The Error element stands directly under the root, with no wrapper named after the resource as
// reply() would add.
FakeResponse FakeService::error(int status, QString const &message, QString const &path)
{
    return FakeResponse{status, prologue() + errorElement(message, path) + "</QuorvaneReply>", {}};
}

// Base64 has no "]" in its alphabet, so the data cannot end the section early.
QByteArray FakeService::compressedSection(QByteArray const &xml)
{
    return "<![CDATA[" + qCompress(xml).toBase64() + "]]>";
}

// "Devices" with GET gives "DevicesGet", or "DevicesGetWithId" when an id was in the path.
QString FakeService::wrapperName(QString const &resource, QByteArray const &method, bool withId)
{
    QString verb = QString::fromLatin1(method.toLower());
    verb[0] = verb[0].toUpper();
    return resource + verb + (withId ? QStringLiteral("WithId") : QString());
}

QString FakeService::dateTimeText(QDateTime const &dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The plus sign stands where dateTimeText() has a blank, since readFrom() does not turn it into
// one. Text in any other form gives an invalid QDateTime.
QDateTime FakeService::queryDateTime(QString const &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd+hh:mm:ss"));
}

// ---------------------------------------------------------------- answers

bool FakeService::authorised(FakeRequest const &request, FakeResponse *refusal) const
{
    // Checked before the credentials, so a wrong key gives 403 even with a correct log-in.
    // `refusal` is filled in only when the result is false.
    if (request.queryValue(QStringLiteral("app_key")) != applicationKey) {
        *refusal = error(403, QStringLiteral("Unknown application key."), request.path);
        return false;
    }
    // The version list is public; the client asks for it before any log-in.
    if (request.endpoint == FakeRequest::Central && request.resource == QLatin1String("Versions"))
        return true;
    // A missing or malformed header takes the same way out as a wrong password, the 401 at the
    // end.
    QString name;
    QString password;
    if (request.basicCredentials(&name, &password)) {
        // The log-in accepts the e-mail address or the user name; other resources accept the user
        // name alone. Both name and password are looked up per endpoint, so one user can have
        // different ones on each.
        bool const logIn = request.endpoint == FakeRequest::Central && request.resource == QLatin1String("LogIn");
        for (FakeUser const &u : users) {
            QString const username = u.usernameAt(request.endpoint);
            bool const nameMatches = logIn ? (u.email == name || username == name) : username == name;
            if (nameMatches && u.passwordAt(request.endpoint) == password)
                return true;
        }
    }
    *refusal = error(401, QStringLiteral("Wrong e-mail address, user name or password."), request.path);
    return false;
}

// The order of the checks decides which error a client sees: a wrong password for an unknown
// organisation gives 401, not 404. Routes come before the store, so a handler can replace the
// store's answer for a resource.
FakeResponse FakeService::answer(FakeRequest const &request)
{
    if (request.endpoint == FakeRequest::Unknown)
        return error(404, QStringLiteral("No such resource."), request.path);
    FakeResponse refusal;
    if (!authorised(request, &refusal))
        return refusal;
    if (request.endpoint == FakeRequest::Organisation && request.shortName != shortName
        && !otherShortNames.contains(request.shortName))
        return error(404, QStringLiteral("No such organisation."), request.path);
    // From the newest route back, so an override wins and forget() brings the older one into
    // effect again.
    for (int i = m_routes.size() - 1; i >= 0; --i) {
        Route const &route = m_routes.at(i);
        if (route.endpoint != request.endpoint || route.method != request.method)
            continue;
        QRegularExpressionMatch const m = route.pattern.match(request.resource);
        if (m.hasMatch())
            return route.handler(request, m);
    }
    // Users are the one resource the central endpoint answers from the store; the others there
    // need a route.
    bool const usersOfCentral = request.endpoint == FakeRequest::Central && request.resource.startsWith(QLatin1String("Users"));
    if (request.endpoint == FakeRequest::Organisation || usersOfCentral)
        return storeAnswer(request);
    return error(404, QStringLiteral("No such resource."), request.path);
}

FakeResponse FakeService::storeAnswer(FakeRequest const &request)
{
    // Accepts a name with an optional id, negative ones included: "Devices" and "Devices/12" pass,
    // "Devices/12/Parts" does not.
    static QRegularExpression const shape(QStringLiteral("^([A-Za-z]+)(?:/(-?\\d+))?$"));
    QRegularExpressionMatch const m = shape.match(request.resource);
    if (!m.hasMatch())
        return error(404, QStringLiteral("No such resource."), request.path);
    QString const resource = m.captured(1);
    FakeOrganisation &organisation = store(request.shortName);
    if (!answersUnknownResources && !organisation.resources().contains(resource))
        return error(404, QStringLiteral("No such resource."), request.path);
    bool const withId = !m.captured(2).isEmpty();
    // This is 0 when the path has no id, so look at withId before relying on it.
    int const id = m.captured(2).toInt();
    QString const wrapper = wrapperName(resource, request.method, withId);
    // Each server keeps its own view of which users exist, and usersAnswer() handles that. A PUT
    // changes the content alone and goes the common way.
    if (resource == QLatin1String("Users") && request.method != "PUT")
        return usersAnswer(request, wrapper, withId, id);

    if (request.method == "GET") {
        if (withId) {
            FakeOrganisation::Record const *r = organisation.record(resource, id);
            if (!r)
                return error(404, QStringLiteral("No record with that id."), request.path);
            return ok(reply(wrapper, r->xml.toUtf8()));
        }
        // This variable hides the ok() function inside the block, hence the qualified call below.
        // A missing or non-numeric setup_id becomes -1, which lists the records of every setup.
        bool ok = false;
        int setupId = request.queryValue(QStringLiteral("setup_id")).toInt(&ok);
        if (!ok)
            setupId = -1;
        QByteArray content = '<' + resource.toUtf8() + ">\n";
        for (FakeOrganisation::Record const &r : organisation.records(resource, setupId))
            content += "  " + r.xml.toUtf8() + '\n';
        content += "</" + resource.toUtf8() + '>';
        return FakeService::ok(reply(wrapper, content));
    }
    if (request.method == "PUT") {
        QByteArray acks;
        for (QString const &xml : FakeOrganisation::bodyRecords(request.body)) {
            QString const element = FakeOrganisation::elementOf(xml);
            // An Id in the record wins over the one in the path, which only fills the gap: <Device
            // Name="x"/> sent to "Devices/5" is stored with Id 5. An id the store does not know is
            // added rather than refused, as put() does both.
            int const recordId = withId && FakeOrganisation::idOf(xml) < 0 ? id : FakeOrganisation::idOf(xml);
            organisation.put(resource, FakeOrganisation::withId(xml, recordId));
            // Dashboard tiles are acknowledged under their common element name.
            QString const ack = resource == QLatin1String("DashboardItems") ? QStringLiteral("DashboardItem") : element;
            acks += '<' + ack.toUtf8() + " Id=\"" + QByteArray::number(recordId) + "\"></" + ack.toUtf8() + '>';
        }
        return ok(reply(wrapper, acks));
    }
    if (request.method == "POST") {
        QString postWrapper = wrapper;
        // A record made under its parent answers under the parent's name.
        static QList<QPair<QString, QString>> const parents = {{QStringLiteral("Permissions"), QStringLiteral("userId")},
                                                               {QStringLiteral("Channels"), QStringLiteral("deviceTypeId")}};
        // Channels with deviceTypeId in the query answer as "ChannelsPostWithDeviceTypeId", and
        // Permissions with userId as "PermissionsPostWithUserId".
        for (auto const &parent : parents) {
            if (resource == parent.first && request.hasQuery(parent.second))
                postWrapper = wrapper + QStringLiteral("With") + parent.second.at(0).toUpper() + parent.second.mid(1);
        }
        QByteArray content;
        QStringList records = FakeOrganisation::bodyRecords(request.body);
        // Some create requests carry the declaration alone and their values in the query.
        if (records.isEmpty())
            records << createdFromQuery(resource, request);
        for (QString const &xml : records) {
            // Asked anew for each record, because add() below raises the highest id: after 7, two
            // records get 8 and 9. An Id sent along is overwritten.
            int const newId = organisation.nextId(resource);
            QString const stored = FakeOrganisation::withId(xml, newId);
            QList<int> setups;
            // A tile takes the setups of its dashboard, so both are listed under the same
            // setup_id. If the dashboard is not found the list stays empty, and add() then looks
            // for a SetupId attribute.
            if (resource == QLatin1String("DashboardItems")) {
                bool ok = false;
                int const dashboardId = request.queryValue(QStringLiteral("dashboardId")).toInt(&ok);
                if (FakeOrganisation::Record const *d = ok ? organisation.record(QStringLiteral("Dashboards"), dashboardId) : nullptr)
                    setups = d->setups;
            }
            organisation.add(resource, stored, setups);
            content += stored.toUtf8();
        }
        return ok(reply(postWrapper, content));
    }
    if (request.method == "DELETE") {
        FakeOrganisation::Record const *r = organisation.record(resource, id);
        if (!r)
            return error(404, QStringLiteral("No record with that id."), request.path);
        // Copied now, because `r` points into the list that remove() is about to change.
        QString element = r->element;
        // Tiles and derived channels are acknowledged under their common
        // element name, whatever their kind.
        if (resource == QLatin1String("DashboardItems"))
            element = QStringLiteral("DashboardItem");
        if (resource == QLatin1String("DeviceTransformations"))
            element = QStringLiteral("DeviceTransformation");
        organisation.remove(resource, id);
        // Tiles and transformations are deleted under the plain wrapper.
        bool const plain = resource == QLatin1String("DashboardItems") || resource == QLatin1String("DeviceTransformations");
        // The wrapper differs as well: "DevicesDeleteWithId" for an ordinary resource, but
        // "DashboardItemsDelete" for a tile, even though its id was in the path.
        QByteArray const ack = '<' + element.toUtf8() + " Id=\"" + QByteArray::number(id) + "\"></" + element.toUtf8() + '>';
        return ok(reply(wrapperName(resource, request.method, !plain), ack));
    }
    return error(400, QStringLiteral("Unsupported method."), request.path);
}

// Short names without a store of their own share one key, just as store() gives them the same
// default organisation. The two must agree, or the notes on users would not fit the records.
QString FakeService::storeKey(QString const &shortName) const
{
    return accountOrganisations.contains(shortName) ? shortName : QString();
}

// Returns a reference, so changes reach the stored organisation itself. A central request without
// a short name normally lands in the default one.
FakeOrganisation &FakeService::store(QString const &shortName)
{
    auto const own = accountOrganisations.find(shortName);
    return own == accountOrganisations.end() ? organisation : *own;
}

FakeOrganisation const &FakeService::store(QString const &shortName) const
{
    auto const own = accountOrganisations.constFind(shortName);
    return own == accountOrganisations.constEnd() ? organisation : *own;
}

// m_userOfOneServer lists only the users known to a single server, with that server as the value.
// A stored user without an entry is therefore on both.
bool FakeService::userOnServer(QString const &shortName, int id, FakeRequest::Endpoint endpoint) const
{
    QMap<int, FakeRequest::Endpoint> const oneServer = m_userOfOneServer.value(storeKey(shortName));
    auto const only = oneServer.constFind(id);
    return store(shortName).record(QStringLiteral("Users"), id) && (only == oneServer.constEnd() || *only == endpoint);
}

// Both servers share one list of records, and m_userOfOneServer tells where a user is missing.
// Adding and deleting go through two steps, one for each server, and the record itself is created
// by the first add and removed by the last delete.
FakeResponse FakeService::usersAnswer(FakeRequest const &request, QString const &wrapper, bool withId, int id)
{
    QString const resource = QStringLiteral("Users");
    FakeOrganisation &organisation = store(request.shortName);
    QMap<int, FakeRequest::Endpoint> &userOfOneServer = m_userOfOneServer[storeKey(request.shortName)];
    FakeRequest::Endpoint const other =
        request.endpoint == FakeRequest::Central ? FakeRequest::Organisation : FakeRequest::Central;
    if (request.method == "GET") {
        if (withId) {
            if (!userOnServer(request.shortName, id, request.endpoint))
                return error(404, QStringLiteral("No record with that id."), request.path);
            return ok(reply(wrapper, organisation.record(resource, id)->xml.toUtf8()));
        }
        QByteArray content = "<Users>\n";
        for (FakeOrganisation::Record const &r : organisation.records(resource)) {
            if (userOnServer(request.shortName, r.id, request.endpoint))
                content += "  " + r.xml.toUtf8() + '\n';
        }
        return ok(reply(wrapper, content + "</Users>"));
    }
    // An add at the central server creates user 4 and notes it as central only. The following add
    // at the organisation finds that note, drops it and returns user 4 without reading its own
    // body. A second add at the same server finds no note of the other one and creates a new user.
    if (request.method == "POST") {
        // The other server's add of the same user came first: this one
        // takes that user.
        for (auto it = userOfOneServer.begin(); it != userOfOneServer.end(); ++it) {
            FakeOrganisation::Record const *r = organisation.record(resource, it.key());
            // A note can outlast its record if the store was changed directly, so the record must
            // exist too.
            if (*it == other && r) {
                QByteArray const xml = r->xml.toUtf8();
                userOfOneServer.erase(it);
                return ok(reply(wrapper, xml));
            }
        }
        QStringList records = FakeOrganisation::bodyRecords(request.body);
        if (records.isEmpty())
            records << createdFromQuery(resource, request);
        QByteArray content;
        for (QString const &xml : records) {
            int const newId = organisation.nextId(resource);
            QString const stored = FakeOrganisation::withId(xml, newId);
            organisation.add(resource, stored);
            // From now on the user is hidden from the other server, until that one adds a user as
            // well.
            userOfOneServer.insert(newId, request.endpoint);
            content += stored.toUtf8();
        }
        return ok(reply(wrapper, content));
    }
    if (request.method == "DELETE") {
        if (!userOnServer(request.shortName, id, request.endpoint))
            return error(404, QStringLiteral("No record with that id."), request.path);
        // The user leaves the store once neither server holds it.
        if (userOfOneServer.contains(id)) {
            // userOnServer() has already confirmed this endpoint, so the note names this server
            // and no one else holds the user.
            userOfOneServer.remove(id);
            organisation.remove(resource, id);
        } else {
            // Both servers held the user until now, so the other one becomes the sole holder.
            userOfOneServer.insert(id, other);
        }
        return ok(reply(wrapper, "<User Id=\"" + QByteArray::number(id) + "\"></User>"));
    }
    return error(400, QStringLiteral("Unsupported method."), request.path);
}

QString FakeService::recordElement(QString const &resource)
{
    if (resource == QLatin1String("DashboardItems"))
        return QStringLiteral("DashboardItemGraph");
    // Tested before the plain "s", which would turn "Categories" into "Categorie" instead of
    // "Category".
    if (resource.endsWith(QLatin1String("ies")))
        return resource.left(resource.size() - 3) + QLatin1Char('y');
    if (resource.endsWith(QLatin1Char('s')))
        return resource.left(resource.size() - 1);
    return resource;
}

// Builds a record from the query: "name=Lamp&roomId=3" for "Devices" gives <Device Id="-1"
// Name="Lamp" RoomId="3"></Device>. The -1 is a placeholder that withId() replaces before the
// record is stored.
QString FakeService::createdFromQuery(QString const &resource, FakeRequest const &request)
{
    QString const element = recordElement(resource);
    QString xml = QLatin1Char('<') + element + QStringLiteral(" Id=\"-1\"");
    for (auto const &item : request.query) {
        // The key belongs to the request, not to the record. An empty name is skipped because its
        // first letter is changed below.
        if (item.first == QLatin1String("app_key") || item.first.isEmpty())
            continue;
        // "dashboardId" travels as the record's "DashboardId".
        QString name = item.first;
        name[0] = name[0].toUpper();
        xml += QLatin1Char(' ') + name + QStringLiteral("=\"") + escape(item.second) + QLatin1Char('"');
    }
    if (resource == QLatin1String("DashboardItems"))
        xml += QStringLiteral(" Title=\"New graph\"");
    return xml + QStringLiteral("></") + element + QLatin1Char('>');
}

// Registers handlers for resources whose replies do not follow the pattern of storeAnswer(). They
// read the store at the time of the request, so records a test adds later are seen.
void FakeService::installDefaults()
{
    // Element tables are acknowledged by the wrapper itself, which names the id.
    on("PUT", QStringLiteral("(DataMappingElements|IntegrationElements)/(\\d+)"),
       [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
           FakeOrganisation &organisation = store(r.shortName);
           int const id = m.captured(2).toInt();
           QString const body = QString::fromUtf8(r.body);
           // Skips an XML declaration by looking for the first "<" behind its "?>". The body is
           // kept as one record and not cut up by bodyRecords(), because the table itself is the
           // record.
           int const start = body.indexOf(QLatin1Char('<'), body.startsWith(QLatin1String("<?xml")) ? body.indexOf(QLatin1String("?>")) : 0);
           QString const table = start < 0 ? QString() : body.mid(start).trimmed();
           // The old table goes in any case. An empty body therefore leaves none, and for a
           // mapping that exists the GET below then answers with an empty table.
           organisation.remove(m.captured(1), id);
           if (!table.isEmpty())
               organisation.add(m.captured(1), FakeOrganisation::withId(table, id));
           QByteArray const wrapper = m.captured(1).toUtf8() + "PutWithId";
           return ok(prologue() + '<' + wrapper + " Id=\"" + QByteArray::number(id) + "\"></" + wrapper + "></QuorvaneReply>");
       });
    // A mapping's element table comes in a wrapper that names the mapping;
    // a mapping that has none yet has an empty one.
    on("GET", QStringLiteral("DataMappingElements/(\\d+)"), [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
        FakeOrganisation const &organisation = store(r.shortName);
        int const id = m.captured(1).toInt();
        QString table;
        // The table is stored under the id of its mapping, so one number serves both lookups. The
        // 404 is left for an id that has neither a table nor a mapping.
        if (FakeOrganisation::Record const *t = organisation.record(QStringLiteral("DataMappingElements"), id))
            table = t->xml;
        else if (organisation.record(QStringLiteral("DataMappings"), id))
            table = QStringLiteral("<DataMappingElements></DataMappingElements>");
        else
            return error(404, QStringLiteral("No data mapping with that id."), r.path);
        QByteArray const wrapper = "DataMappingElementsGet";
        return ok(prologue() + '<' + wrapper + " Id=\"" + QByteArray::number(id) + "\">" + table.toUtf8() + "</" + wrapper
                  + "></QuorvaneReply>");
    });
    // No part of the client names this wrapper; it reads the table under any.
    on("GET", QStringLiteral("IntegrationElements/(\\d+)"), [this](FakeRequest const &r, QRegularExpressionMatch const &m) {
        FakeOrganisation::Record const *t = store(r.shortName).record(QStringLiteral("IntegrationElements"), m.captured(1).toInt());
        if (!t)
            return error(404, QStringLiteral("No element table with that id."), r.path);
        return ok(reply(QStringLiteral("IntegrationElementsGetWithId"), t->xml.toUtf8()));
    });
    // The click count upload is acknowledged with the count taken over.
    on("PUT", QStringLiteral("StatisticsClicks"), [](FakeRequest const &r, QRegularExpressionMatch const &) {
        static QRegularExpression const count(QStringLiteral("Count=\"(\\d+)\""));
        // Without a readable Count the capture is empty, and the reply says 0.
        QString const c = count.match(QString::fromUtf8(r.body)).captured(1);
        return ok(prologue() + "<StatisticsClicksPut Count=\"" + (c.isEmpty() ? QByteArray("0") : c.toUtf8())
                  + "\"></StatisticsClicksPut></QuorvaneReply>");
    });
    // authorised() has already accepted the credentials before a route is reached. They are
    // matched again here to find out whose accounts to list.
    onCentral("GET", QStringLiteral("LogIn"), [this](FakeRequest const &request, QRegularExpressionMatch const &) {
        QString name;
        QString password;
        request.basicCredentials(&name, &password);
        QByteArray content = "<Authentication>";
        for (FakeUser const &u : users) {
            if ((u.email != name && u.usernameAt(FakeRequest::Central) != name)
                || u.passwordAt(FakeRequest::Central) != password)
                continue;
            for (auto const &account : u.accounts) {
                content += "<AuthenticationAccount";
                for (QString const &key : {QStringLiteral("OrganisationFullName"), QStringLiteral("OrganisationShortName"),
                                          QStringLiteral("OrganisationBaseUrl"), QStringLiteral("Username"),
                                          QStringLiteral("SupportEmail")}) {
                    // An attribute is written for each key, even if the account has no value for
                    // it.
                    content += ' ' + key.toUtf8() + "=\"" + escape(account.value(key)).toUtf8() + '"';
                }
                content += "></AuthenticationAccount>";
            }
            // The first matching user settles the reply; accounts of a later user with the same
            // log-in are not added.
            break;
        }
        content += "</Authentication>";
        return ok(reply(QStringLiteral("LogInGet"), content));
    });
    onCentral("GET", QStringLiteral("Versions"), [](FakeRequest const &, QRegularExpressionMatch const &) {
        return ok(reply(QStringLiteral("VersionsGet"),
                        "<Versions><Version Id=\"1\" Major=\"1\" Minor=\"6\" Patch=\"0\" "
                        "ReleaseDateTime=\"2026-01-15 10:00:00\" Changes=\"First release.\"></Version></Versions>"));
    });
}
