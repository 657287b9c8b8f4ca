/*
 * Follows a service reply from the request to the text its reader gets. ServiceCall sends the
 * request and turns status, network error and body into an outcome with a message; ReplyBody takes
 * the body in pieces as it arrives; InflatingDevice inflates the compressed sections while the
 * text is read. The rule is first tried on bodies in memory, then over a socket against a
 * FakeService that can be told to delay, cut or stream its replies. The timeout and the size limit
 * are process-wide, so tests lower them and cleanup() puts them back.
 */
#include "fakeservice.h"
#include "inflatingdevice.h"
#include "replybody.h"
#include "residentmemory.h"
#include "servicecall.h"
#include "stallwatch.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTextCodec>
#include <QTest>

#include <zlib.h>

namespace {
// Kept apart from the tail so that a body can be left without its closing tag, which is how the
// cut replies below are made.
QByteArray const head = "<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>";
QByteArray const tail = "</QuorvaneReply>";

// The body as the text in UTF-16 or UTF-32, with or without a mark.
QByteArray wide(QByteArray const &utf8, int width, bool bigEndian, bool mark)
{
    QByteArray out;
    // Writes one unit byte by byte, highest byte first if big-endian. The mark 0xFEFF in two bytes
    // becomes FE FF big-endian and FF FE little-endian; in four bytes little-endian it is FF FE 00
    // 00.
    auto put = [&](uint unit, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char(unit >> (8 * (bigEndian ? bytes - 1 - i : i))));
    };
    if (mark)
        put(0xFEFF, width);
    for (uint c : QString::fromUtf8(utf8).toUcs4()) {
        // UTF-16 needs two units beyond U+FFFF. U+1F600 less 0x10000 is 0xF600; its upper ten
        // bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. With four bytes the
        // character is written as it is.
        if (width == 2 && c > 0xFFFF) {
            put(0xD800 + ((c - 0x10000) >> 10), 2);
            put(0xDC00 + ((c - 0x10000) & 0x3FF), 2);
        } else {
            put(c, width);
        }
    }
    return out;
}


// A compressed section as the service sends it.
QByteArray section(QByteArray const &text)
{
    // qCompress() puts the uncompressed length before the zlib stream, as four bytes with the
    // highest first. The Base64 alphabet has no bracket, so the content cannot close the section
    // early.
    return "<![CDATA[" + qCompress(text).toBase64() + "]]>";
}

// Takes bytes that are already compressed, so that a test can first falsify the length or damage
// the stream.
QByteArray sectionOf(QByteArray const &compressed)
{
    return "<![CDATA[" + compressed.toBase64() + "]]>";
}

// Text wrapped in `levels` sections, each inside the one before.
QByteArray nested(QByteArray text, int levels)
{
    // Two levels give section(section(text)); zero levels give the text unchanged.
    for (int i = 0; i < levels; ++i)
        text = section(text);
    return text;
}

// `unit` repeated to `bytes` in Qt's compression format, deflated piece by
// piece so that the text is never held.
QByteArray compressedRepeat(QByteArray const &unit, qint64 bytes)
{
    QByteArray out(4, '\0');
    // The length header that qUncompress() expects. It has 32 bits, so `bytes` must fit in them:
    // 268435456, or 0x10000000, is written as 10 00 00 00.
    out[0] = char(bytes >> 24);
    out[1] = char(bytes >> 16);
    out[2] = char(bytes >> 8);
    out[3] = char(bytes);
    QByteArray piece;
    // Whole units are added until 64 KiB is reached, so a piece ends where a unit ends and the
    // pieces join into one unbroken repetition. If `bytes` is no multiple of the unit, the last
    // one is cut.
    while (piece.size() < 64 * 1024)
        piece += unit;
    // Zeroed because deflateInit() reads the allocator fields; null there makes zlib use its own
    // allocator.
    z_stream z{};
    deflateInit(&z, 9);
    char buffer[16 * 1024];
    qint64 left = bytes;
    int flush = Z_NO_FLUSH;
    do {
        int const n = int(qMin<qint64>(left, piece.size()));
        left -= n;
        // Z_FINISH goes with the last piece, the one that brings `left` to zero, and also ends the
        // outer loop. With zero bytes the first round already finishes, giving an empty stream.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef *>(piece.data());
        z.avail_in = uInt(n);
        // A completely filled buffer may mean that more output is waiting, so deflate() is called
        // again with the same input state. Space left over shows that this piece has been
        // consumed, and only then may next_in move on.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return out;
}

// What the device gives, read `readSize` bytes at a time until it ends or
// fails.
QByteArray readThrough(InflatingDevice &device, int readSize)
{
    QByteArray text;
    QByteArray chunk(readSize, '\0');
    qint64 n = 0;
    // Stops at 0 and at -1 alike, so the text returned does not tell an end from a failure;
    // callers ask the device afterwards. Of each chunk only the first n bytes are valid.
    while ((n = device.read(chunk.data(), readSize)) > 0)
        text.append(chunk.constData(), int(n));
    return text;
}

// If no reply was made or the wait ran out, `finished` stays false and `result` keeps its
// defaults, so tests check `finished` before they look at the result.
struct Sent
{
    bool finished = false;
    ServiceCall::Result result;
    qint64 elapsedMs = 0;
};
}

// Lets the outcome be a column of test data. The macro has to stand at global scope and before the
// first use of the type in addColumn() or QFETCH.
Q_DECLARE_METATYPE(ServiceOutcome)

class TestServiceCall : public QObject
{
    Q_OBJECT

    FakeService *m_service = nullptr;
    // Made anew for each test and data row, like the service, so that no open connection or queued
    // request carries over.
    QNetworkAccessManager *m_manager = nullptr;

    QNetworkRequest request(QString const &resource) const
    {
        QNetworkRequest r(QUrl(m_service->baseUrl() + QStringLiteral("/v1/demo/") + resource
                                + QStringLiteral("?app_key=test-application-key")));
        // The same name and password as the user that init() adds to the service.
        r.setRawHeader("Authorization", "Basic " + QByteArray("anna:secret").toBase64());
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
        return r;
    }

    // Sends one request and runs the event loop until it finishes or waitMs has passed. The result
    // is copied into the returned value, so it stays usable after the reply is gone.
    Sent sendAndWait(QByteArray const &verb, QString const &resource, QByteArray const &body = {}, int waitMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = ServiceCall::send(m_manager, verb, request(resource), body);
        Sent sent;
        // send() gives null when it cannot send, as with a null manager.
        if (!reply)
            return sent;
        QSignalSpy done(reply, &QNetworkReply::finished);
        // isFinished() is asked first because the spy sees only signals emitted after it was
        // attached; for a reply already finished, wait() would run its full time in vain.
        sent.finished = reply->isFinished() || done.wait(waitMs);
        sent.elapsedMs = clock.elapsed();
        // finish() is called on finished replies alone. One that is still running is aborted, so
        // that it does not go on beside the next steps of the test.
        if (sent.finished)
            sent.result = ServiceCall::finish(reply);
        else
            reply->abort();
        reply->deleteLater();
        return sent;
    }

private slots:
    void init()
    {
        m_service = new FakeService(this);
        m_service->users.append({QStringLiteral("anna@example.org"), QStringLiteral("anna"), QStringLiteral("secret"), {}});
        QVERIFY(m_service->listen());
        m_service->organisation.add(QStringLiteral("Devices"), QStringLiteral("<Device Id=\"1\" Name=\"Pump\"/>"));
        // Two resources that answer with an Error element, one under status 403 and one under 200.
        // Both have to end as refused, so the status alone cannot decide.
        m_service->on("GET", QStringLiteral("Refused"), [](FakeRequest const &r, QRegularExpressionMatch const &) {
            return FakeService::error(403, QStringLiteral("Not allowed for this user."), r.path);
        });
        m_service->on("GET", QStringLiteral("ErrorUnderOk"), [](FakeRequest const &r, QRegularExpressionMatch const &) {
            return FakeService::error(200, QStringLiteral("No such setup."), r.path);
        });
        m_manager = new QNetworkAccessManager(this);
    }

    void cleanup()
    {
        // Zero restores the defaults. It is done here because a failed check leaves the test
        // function at once, before any reset of its own.
        ServiceCall::setTransferTimeoutForTests(0);
        ServiceCall::setReplyLimitForTests(0);
        // The manager goes first and takes its remaining replies along, so no client is left when
        // the service is deleted.
        delete m_manager;
        delete m_service;
    }

    // The rule alone, over the bodies a reply can bring.
    void outcomeOfStatusErrorAndBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ServiceOutcome>("expected");
        QTest::addColumn<QString>("message");
        auto const none = QNetworkReply::NoError;
        // The names hold both an escaped and a bare greater-than sign. The bare one is allowed
        // inside a quoted value, so a scan that ended the tag there would misread the body.
        QByteArray const records = "<DevicesGet><Device Id=\"1\" Name=\"a &gt; b\" Note='x>y'/></DevicesGet>";
        QByteArray const error = "<Error Message=\"Setup 4 is gone &amp; so is 5.\" Path=\"Setups\"></Error>";

        QTest::newRow("records") << 200 << none << (head + records + tail) << ServiceOutcome::Answered << QString();
        // Spaces and a line break between the mark and the declaration are tolerated, as is a line
        // break after the root.
        QTest::newRow("byte order mark and spaces")
            << 200 << none << ("\xEF\xBB\xBF \n" + head + records + tail + "\n") << ServiceOutcome::Answered << QString();
        QTest::newRow("empty root") << 200 << none << QByteArray("<QuorvaneReply/>") << ServiceOutcome::Answered
                                    << QString();
        QTest::newRow("error element") << 200 << none << (head + error + tail) << ServiceOutcome::Refused
                                       << QStringLiteral("Setup 4 is gone & so is 5.");
        // The records before it do not make this an answer: the body has to be looked through to
        // its end for an Error element.
        QTest::newRow("error after records")
            << 200 << none << (head + records + "<Error Message=\"Late.\" Path=\"p\"/>" + tail)
            << ServiceOutcome::Refused << QStringLiteral("Late.");
        // The element alone decides the outcome; without a message of its own, a fixed text takes
        // its place.
        QTest::newRow("error without message") << 200 << none << (head + "<Error/>" + tail)
                                               << ServiceOutcome::Refused << QStringLiteral("The service refused the request.");
        // In this row and the next two the characters of an Error element appear where XML makes
        // them comment or text, so they must not count.
        QTest::newRow("error in a comment")
            << 200 << none << (head + "<!-- <Error Message=\"no\"/> -->" + records + tail) << ServiceOutcome::Answered
            << QString();
        QTest::newRow("error in a text section")
            << 200 << none << (head + "<Note><![CDATA[<Error Message=\"no\"/>]]></Note>" + tail)
            << ServiceOutcome::Answered << QString();
        QTest::newRow("error as escaped text")
            << 200 << none << (head + "<Note Text=\"&lt;Error Message=&quot;no&quot;/&gt;\">&lt;Error/&gt;</Note>" + tail)
            << ServiceOutcome::Answered << QString();
        // The whole name has to match, not just its beginning.
        QTest::newRow("element named like it") << 200 << none << (head + "<ErrorCount N=\"3\"/><Errors/>" + tail)
                                               << ServiceOutcome::Answered << QString();
        // A root that was opened but never closed is reported as cut short, whether the end falls
        // in a tag, between elements or in a comment.
        QTest::newRow("cut in a tag") << 200 << none << (head + "<DevicesGet><Device Id=\"1") << ServiceOutcome::Failed
                                      << QStringLiteral("The reply of the service was cut short.");
        QTest::newRow("cut between elements") << 200 << none << (head + records) << ServiceOutcome::Failed
                                              << QStringLiteral("The reply of the service was cut short.");
        QTest::newRow("cut in a comment") << 200 << none << (head + "<!-- half") << ServiceOutcome::Failed
                                          << QStringLiteral("The reply of the service was cut short.");
        // Here and in the next two rows no root element ever starts, which is told apart from a
        // reply cut short. A lone declaration does not count as a start.
        QTest::newRow("not xml") << 200 << none << QByteArray("This is not XML at all.\n") << ServiceOutcome::Failed
                                 << QStringLiteral("The service sent a reply that is not XML.");
        QTest::newRow("empty") << 200 << none << QByteArray() << ServiceOutcome::Failed
                               << QStringLiteral("The service sent a reply that is not XML.");
        QTest::newRow("declaration only") << 200 << none << QByteArray("<?xml version=\"1.0\"?>")
                                          << ServiceOutcome::Failed
                                          << QStringLiteral("The service sent a reply that is not XML.");
        // Under 204 an empty body is the right answer, while the same body under 200 fails above.
        QTest::newRow("no content") << 204 << none << QByteArray() << ServiceOutcome::Answered << QString();
        QTest::newRow("401 bare") << 401 << QNetworkReply::AuthenticationRequiredError << QByteArray()
                                  << ServiceOutcome::Refused
                                  << QStringLiteral("The service refused the request (HTTP status 401).");
        // The message in the body goes before the general text that names the status.
        QTest::newRow("404 with error") << 404 << QNetworkReply::ContentNotFoundError << (head + error + tail)
                                        << ServiceOutcome::Refused << QStringLiteral("Setup 4 is gone & so is 5.");
        // The same body as under 404, but a status of 500 makes it failed rather than refused. The
        // message is still taken from the body.
        QTest::newRow("500 with error") << 500 << QNetworkReply::InternalServerError << (head + error + tail)
                                        << ServiceOutcome::Failed << QStringLiteral("Setup 4 is gone & so is 5.");
        QTest::newRow("503 bare") << 503 << QNetworkReply::ServiceUnavailableError << QByteArray("busy")
                                  << ServiceOutcome::Failed
                                  << QStringLiteral("The service failed to answer the request (HTTP status 503).");
        QTest::newRow("connection lost after the status")
            << 200 << QNetworkReply::RemoteHostClosedError << (head + records) << ServiceOutcome::Failed
            << QStringLiteral("The connection to the service was lost before the reply was complete.");
        // The root is closed, and still a lost connection decides: the network error is weighed
        // before the body.
        QTest::newRow("connection lost, body looks whole")
            << 200 << QNetworkReply::RemoteHostClosedError << (head + records + tail) << ServiceOutcome::Failed
            << QStringLiteral("The connection to the service was lost before the reply was complete.");
        QTest::newRow("no status") << 0 << QNetworkReply::ConnectionRefusedError << QByteArray()
                                   << ServiceOutcome::Failed << QStringLiteral("The service could not be reached.");
        // A cancelled operation is reported as a timeout, not as a lost connection, though a
        // status and part of the body had come.
        QTest::newRow("timed out") << 200 << QNetworkReply::OperationCanceledError << (head + records)
                                   << ServiceOutcome::Failed << QStringLiteral("The service did not answer in time.");

        // Read in the encoding the mark or the declaration names.
        QByteArray const wideHead = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><QuorvaneReply>";
        // Characters beyond ASCII, and one of them beyond Latin-1, so that a wrong conversion
        // cannot go unnoticed. Further down, the three UTF-8 bytes of "測" mark the place where bad
        // units are put in.
        QByteArray const named = "<DevicesGet><Device Id=\"1\" Name=\"Gewächshaus 測定\"/></DevicesGet>";
        QTest::newRow("utf-16 little-endian with mark")
            << 200 << none << wide(wideHead + named + tail, 2, false, true) << ServiceOutcome::Answered << QString();
        QTest::newRow("utf-16 big-endian with mark")
            << 200 << none << wide(wideHead + named + tail, 2, true, true) << ServiceOutcome::Answered << QString();
        // The declared name does not tell the byte order, so without a mark it has to be found
        // from the bytes themselves.
        QTest::newRow("utf-16 declared, no mark")
            << 200 << none << wide(wideHead + named + tail, 2, false, false) << ServiceOutcome::Answered << QString();
        // The text declares utf-8, but the mark wins. Its bytes FF FE 00 00 begin like the UTF-16
        // mark FF FE, so the longer mark has to be tried first.
        QTest::newRow("utf-32 with mark") << 200 << none << wide(head + named + tail, 4, false, true)
                                          << ServiceOutcome::Answered << QString();
        QTest::newRow("utf-16 error element")
            << 200 << none << wide(wideHead + error + tail, 2, false, true) << ServiceOutcome::Refused
            << QStringLiteral("Setup 4 is gone & so is 5.");
        // Judged after conversion: a missing end tag is found in UTF-16 just as in UTF-8.
        QTest::newRow("utf-16 cut") << 200 << none << wide(wideHead + named, 2, false, true)
                                    << ServiceOutcome::Failed << QStringLiteral("The reply of the service was cut short.");
        QTest::newRow("utf-16 refusal under 404")
            << 404 << QNetworkReply::ContentNotFoundError << wide(wideHead + error + tail, 2, true, true)
            << ServiceOutcome::Refused << QStringLiteral("Setup 4 is gone & so is 5.");
        // The literal is split after the escape because the "c" that follows is a hexadecimal
        // digit and would be read as part of it.
        QTest::newRow("latin-1 declared")
            << 200 << none
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><QuorvaneReply><Device Name=\"Gew\xE4" "chs\"/>"
                          "</QuorvaneReply>")
            << ServiceOutcome::Answered << QString();
        QTest::newRow("unknown encoding")
            << 200 << none << QByteArray("<?xml version=\"1.0\" encoding=\"x-quorvane-7\"?><QuorvaneReply/>")
            << ServiceOutcome::Failed
            << QStringLiteral("The service sent a reply in an encoding the client cannot read (x-quorvane-7).");
        // One extra byte leaves half a unit at the end. The message names UTF-16LE, which the mark
        // gives, and not the utf-8 of the declaration.
        QTest::newRow("not the encoding named")
            << 200 << none << (wide(head + named + tail, 2, false, true) + '>')
            << ServiceOutcome::Failed
            << QStringLiteral("The service sent a reply in an encoding the client cannot read (UTF-16LE).");

        // Characters that cannot exist are bad bytes too, never "?".
        auto cannotRead = [](char const *encoding) {
            return QStringLiteral("The service sent a reply in an encoding the client cannot read (%1).")
                .arg(QLatin1String(encoding));
        };
        // The named record with `units` (of `width` bytes, as they are) in
        // place of its "測".
        auto withUnits = [&](int width, bool bigEndian, bool mark, QVector<uint> const &units) {
            QByteArray const marker = "\xE6\xB8\xAC";
            QByteArray const text = head + named + tail;
            int const at = text.indexOf(marker);
            QByteArray out = wide(text.left(at), width, bigEndian, mark);
            for (uint unit : units)
                for (int i = 0; i < width; ++i)
                    out.append(char(unit >> (8 * (bigEndian ? width - 1 - i : i))));
            return out + wide(text.mid(at + marker.size()), width, bigEndian, false);
        };
        // The unit after this high surrogate is an ordinary character, not the low surrogate it
        // needs.
        QTest::newRow("utf-16 lone high surrogate, with mark")
            << 200 << none << withUnits(2, false, true, {0xD800}) << ServiceOutcome::Failed << cannotRead("UTF-16LE");
        QTest::newRow("utf-16 lone low surrogate, big-endian without mark")
            << 200 << none << withUnits(2, true, false, {0xDC00}) << ServiceOutcome::Failed << cannotRead("UTF-16BE");
        // The bytes 00 D8 are the unit 0xD800 in little-endian order. The size is given because a
        // literal beginning with a zero byte would otherwise count as empty.
        QTest::newRow("utf-16 high surrogate ending the body")
            << 200 << none << (wide(head + named + tail, 2, false, true) + QByteArray("\x00\xD8", 2))
            << ServiceOutcome::Failed << cannotRead("UTF-16LE");
        // The counterpart to the lone surrogates: these two units together are U+1F600 and must
        // pass.
        QTest::newRow("utf-16 pair") << 200 << none << withUnits(2, false, true, {0xD83D, 0xDE00})
                                     << ServiceOutcome::Answered << QString();
        // The first value past the Unicode range; the row with 0x10FFFF below checks the last
        // value inside it.
        QTest::newRow("utf-32 past U+10FFFF")
            << 200 << none << withUnits(4, false, true, {0x110000}) << ServiceOutcome::Failed << cannotRead("UTF-32LE");
        QTest::newRow("utf-32 far past U+10FFFF, big-endian")
            << 200 << none << withUnits(4, true, true, {0x4010000}) << ServiceOutcome::Failed << cannotRead("UTF-32BE");
        QTest::newRow("utf-32 surrogate value")
            << 200 << none << withUnits(4, false, true, {0xDFFF}) << ServiceOutcome::Failed << cannotRead("UTF-32LE");
        QTest::newRow("utf-32 last character") << 200 << none << withUnits(4, false, true, {0x10FFFF})
                                               << ServiceOutcome::Answered << QString();
        auto utf8With = [&](QByteArray const &bytes) { return QByteArray(head + named + tail).replace("\xE6\xB8\xAC", bytes); };
        // ED A0 80 would decode to 0xD800, a surrogate, which UTF-8 may not hold.
        QTest::newRow("utf-8 surrogate") << 200 << none << utf8With("\xED\xA0\x80") << ServiceOutcome::Failed
                                         << cannotRead("UTF-8");
        // These four bytes would decode to 0x110000, one past the last character.
        QTest::newRow("utf-8 past U+10FFFF") << 200 << none << utf8With("\xF4\x90\x80\x80")
                                             << ServiceOutcome::Failed << cannotRead("UTF-8");
        // C0 AF spells the slash, 0x2F, in two bytes where one is enough; UTF-8 allows just the
        // shortest form.
        QTest::newRow("utf-8 overlong") << 200 << none << utf8With("\xC0\xAF") << ServiceOutcome::Failed
                                        << cannotRead("UTF-8");
        // Two bytes of a three-byte character. The next byte starts a new character where a third
        // byte was due.
        QTest::newRow("utf-8 cut sequence") << 200 << none << utf8With("\xE6\xB8") << ServiceOutcome::Failed
                                            << cannotRead("UTF-8");
        QTest::newRow("utf-8 four bytes") << 200 << none << utf8With("\xF0\x9F\x98\x80")
                                          << ServiceOutcome::Answered << QString();
        QTest::newRow("utf-8 mark and U+10FFFF") << 200 << none << ("\xEF\xBB\xBF" + utf8With("\xF4\x8F\xBF\xBF"))
                                                 << ServiceOutcome::Answered << QString();
    }

    void outcomeOfStatusErrorAndBody()
    {
        QFETCH(int, status);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QByteArray, body);
        QFETCH(ServiceOutcome, expected);
        QFETCH(QString, message);
        // A value no row expects, so the comparison holds only if outcome() really writes the
        // text, the empty one of an answer included.
        QString text = QStringLiteral("not set");
        QCOMPARE(ServiceCall::outcome(status, error, body, &text), expected);
        QCOMPARE(text, message);
        // The text may be left out, and the outcome must not depend on it.
        QCOMPARE(ServiceCall::outcome(status, error, body), expected);
    }

    // The same bodies taken in as a reply brings them, in pieces of every
    // size up to a few bytes and in one: a mark, a declaration, a tag, a
    // character or a surrogate cut between pieces ends as read at once.
    void bodyInPiecesEndsAsAtOnce_data() { outcomeOfStatusErrorAndBody_data(); }

    void bodyInPiecesEndsAsAtOnce()
    {
        QFETCH(int, status);
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QByteArray, body);
        QFETCH(ServiceOutcome, expected);
        QFETCH(QString, message);
        QByteArray whole = body;
        QString encoding;
        // Of a body in another encoding that the client cannot read nothing
        // is kept: it is not held beside its conversion as it comes.
        if (!ServiceCall::toUtf8(&whole, &encoding) && encoding != QLatin1String("UTF-8"))
            whole.clear();
        qint64 firstErrorAt = 0;
        // The last size brings the body in one piece; for an empty body append() is never called,
        // and conclude() has to cope with that.
        for (int piece : {1, 2, 3, 5, 8, qMax(1, body.size())}) {
            // A new one for each size, since it gathers state over its append() calls.
            ReplyBody taken;
            // The last piece is shortened to what is left: seven bytes in pieces of three arrive
            // as 3, 3 and 1.
            for (int at = 0; at < body.size(); at += piece)
                taken.append(body.constData() + at, qMin(piece, body.size() - at));
            ServiceCall::Result const result = ServiceCall::conclude(status, error, taken);
            QByteArray const where = "pieces of " + QByteArray::number(piece);
            QVERIFY2(result.outcome == expected, where);
            QVERIFY2(result.message == message, where + ": " + result.message.toUtf8());
            QVERIFY2(result.body == whole, where);
            QCOMPARE(result.httpStatus, status);
            // Where the first Error element starts does not hang on where
            // the pieces broke; an answer holds none outside comments and
            // sections.
            if (piece == 1)
                firstErrorAt = result.errorAt;
            QVERIFY2(result.errorAt == firstErrorAt, where + ": " + QByteArray::number(result.errorAt));
            // The offset counts in the converted body, so it is applied to `whole` and not to the
            // bytes that came in.
            if (result.errorAt >= 0)
                QVERIFY2(whole.mid(int(result.errorAt)).startsWith("<Error"), where);
            if (expected == ServiceOutcome::Answered)
                QVERIFY2(result.errorAt < 0, where);
        }
    }

    // A list near the limit comes over the socket while the window goes on:
    // neither its arrival nor its end holds the window a second. The body
    // comes whole, as UTF-8 whatever encoding it came in: one in another is
    // converted as it comes, not all at its end.
    void largeReplyDoesNotHoldTheWindow_data()
    {
        // `encoding` chooses how the bytes are made, `declared` is the name written into the XML,
        // and `target` counts bytes as sent.
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("declared");
        QTest::addColumn<qint64>("target");
        QTest::newRow("utf-8") << QByteArray("UTF-8") << QByteArray("utf-8") << 520LL * 1000 * 1000;
        QTest::newRow("utf-16, little-endian with mark")
            << QByteArray("UTF-16LE") << QByteArray("UTF-16") << 500LL * 1000 * 1000;
        QTest::newRow("windows-1252") << QByteArray("windows-1252") << QByteArray("windows-1252") << 500LL * 1000 * 1000;
    }

    void largeReplyDoesNotHoldTheWindow()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, declared);
        QFETCH(qint64, target);
        // Guards the test itself: 520,000,000 bytes lie just below the limit of 512 MiB, which is
        // 536,870,912. Past the limit the reply would be ended, and its conversion never measured
        // to the end.
        QVERIFY(target < ServiceCall::replyLimit());
        auto encoded = [&encoding](QByteArray const &utf8) {
            if (encoding == "UTF-16LE")
                return wide(utf8, 2, false, false);
            if (encoding == "windows-1252")
                return QTextCodec::codecForName(encoding)->fromUnicode(QString::fromUtf8(utf8));
            return utf8;
        };
        QByteArray const record = "<Device Id=\"1\" Name=\"Climate station &amp; logger\" DeviceTypeId=\"12\" "
                                  "Description=\"Gewächshaus 4, north wall\" Active=\"1\"></Device>";
        QByteArray const opening = "<QuorvaneReply><DevicesGet>";
        QByteArray const closing = "</DevicesGet></QuorvaneReply>";
        QByteArray const sent = encoded(record);
        QByteArray body;
        // The loop below overshoots the target by less than one record; the further 4096 bytes are
        // for the mark, the declaration and the tags. Without the reservation, growing the array
        // would copy hundreds of megabytes.
        body.reserve(int(target + sent.size() + 4096));
        // Written once here, because encoded() calls wide() without a mark for each part it
        // converts.
        if (encoding == "UTF-16LE")
            body += QByteArray("\xFF\xFE", 2);
        body += encoded("<?xml version=\"1.0\" encoding=\"" + declared + "\"?>" + opening);
        int records = 0;
        // The record is encoded once and its bytes repeated, which these encodings allow, as no
        // character depends on those before it. The count is needed to build the expected body.
        for (; body.size() < target; ++records)
            body += sent;
        body += encoded(closing);
        // Declares utf-8 for every row: the name in the declaration is expected to change along
        // with the bytes.
        QByteArray expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>" + opening;
        expected.reserve(expected.size() + records * record.size() + closing.size());
        for (int i = 0; i < records; ++i)
            expected += record;
        expected += closing;
        m_service->on("GET", QStringLiteral("Devices"),
                      [&body](FakeRequest const &, QRegularExpressionMatch const &) { return FakeService::ok(body); });
        QNetworkReply *reply = ServiceCall::send(m_manager, "GET", request(QStringLiteral("Devices")));
        StallWatch watch;
        QObject scope;  // no call into this frame once it is left
        // The fake service's own writing of the body is over when the first
        // bytes come.
        connect(reply, &QNetworkReply::metaDataChanged, &scope, [&watch] { watch.restart(); });
        ServiceCall::Result result;
        // Stays -1 until the finished handler has run, which is what the wait below looks for.
        qint64 busy = -1;
        connect(reply, &QNetworkReply::finished, &scope, [&] {
            // Called inside the handler and before the time is read, so that the work of finish()
            // counts as busy time too.
            result = ServiceCall::finish(reply);
            busy = watch.longestBusyMs();
        });
        // Keeps the event loop running, as the transfer needs, and stops waiting after four
        // minutes.
        QTRY_VERIFY_WITH_TIMEOUT(busy >= 0, 240000);
        reply->deleteLater();
        qDebug().noquote() << QStringLiteral("reply of %1 MB: longest busy %2 ms, longest still %3 ms")
                                  .arg(body.size() / 1000000)
                                  .arg(busy)
                                  .arg(watch.longestMs());
        QVERIFY2(busy < 1000, QByteArray::number(busy));
        QCOMPARE(result.outcome, ServiceOutcome::Answered);
        QCOMPARE(result.body.size(), expected.size());
        QVERIFY(result.body == expected);
    }

    // After a first Error element, the next one that is an element: none in
    // a comment, a section or an instruction, nor one of a longer name.
    void nextErrorElement_data()
    {
        QTest::addColumn<QByteArray>("between");
        QTest::addColumn<bool>("found");
        QByteArray const next = "<Error Message=\"The one\"/>";
        QTest::newRow("next") << next << true;
        QTest::newRow("after elements") << ("<Device Id=\"1\"><Note/></Device>" + next) << true;
        // The closing tag must not be taken for a further Error element.
        QTest::newRow("open and close") << QByteArray("<Error>busy</Error>") << true;
        QTest::newRow("in a comment") << QByteArray("<!-- <Error Message=\"No\"/> -->") << false;
        // The characters "-->" already appear within "<!-->", overlapping the opening. The search
        // for the end has to begin behind the four opening characters, or the Error element that
        // follows would count.
        QTest::newRow("in a comment that looks closed at once") << QByteArray("<!--> <Error/> -->") << false;
        QTest::newRow("in a section") << QByteArray("<![CDATA[<Error/>]]>") << false;
        QTest::newRow("in an instruction") << QByteArray("<?note <Error/> ?>") << false;
        QTest::newRow("a longer name") << QByteArray("<ErrorList/><Errors/>") << false;
        QTest::newRow("after a comment") << ("<!-- <Error/> -->" + next) << true;
        // An open comment swallows the rest of the body, so the element after it does not count.
        QTest::newRow("a comment never closed") << ("<!-- " + next) << false;
    }

    void nextErrorElement()
    {
        QFETCH(QByteArray, between);
        QFETCH(bool, found);
        QByteArray const first = "<Error Path=\"/Channels\"/>";
        QByteArray const body = head + first + between + tail;
        // head.size() is where the first Error element itself starts, so the search has to step
        // past the element at the given offset.
        qint64 const at = ReplyBody::nextErrorAt(body, head.size());
        if (!found) {
            QCOMPARE(at, qint64(-1));
            return;
        }
        QVERIFY(at > head.size());
        QVERIFY2(body.mid(int(at)).startsWith("<Error ") || body.mid(int(at)).startsWith("<Error>"), body.mid(int(at)));
        // Searching on from the element found gives nothing more, which also shows that repeated
        // calls come to an end.
        QCOMPARE(ReplyBody::nextErrorAt(body, at), qint64(-1));
    }

    // Each fault of the service as a user meets it, over a real socket.
    void outcomeOverTheWire_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("fault");
        QTest::addColumn<ServiceOutcome>("expected");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Where the body's first Error element starts: "at" an offset,
        // "none" in a body checked as it came, "unknown" otherwise.
        QTest::addColumn<QString>("errorElement");
        // "none" says more than the absence of an offset: the body was scanned and holds no Error
        // element, so a caller need not search it again.
        QTest::newRow("answered") << "Devices" << int(FakeFault::None) << ServiceOutcome::Answered << 200 << QString() << QStringLiteral("none");
        QTest::newRow("slow but answered") << "Devices" << int(FakeFault::Delay) << ServiceOutcome::Answered << 200
                                           << QString() << QStringLiteral("none");
        QTest::newRow("foreign request id") << "Devices" << int(FakeFault::OtherRequestId) << ServiceOutcome::Answered
                                            << 200 << QString() << QStringLiteral("none");
        QTest::newRow("refused") << "Refused" << int(FakeFault::None) << ServiceOutcome::Refused << 403
                                 << QStringLiteral("Not allowed for this user.") << QStringLiteral("at");
        QTest::newRow("error under ok") << "ErrorUnderOk" << int(FakeFault::None) << ServiceOutcome::Refused << 200
                                        << QStringLiteral("No such setup.") << QStringLiteral("at");
        QTest::newRow("server error") << "Devices" << int(FakeFault::ServerError) << ServiceOutcome::Failed << 500
                                      << QStringLiteral("Internal server error.") << QStringLiteral("at");
        QTest::newRow("truncated") << "Devices" << int(FakeFault::Truncate) << ServiceOutcome::Failed << 200
                                   << QStringLiteral("The reply of the service was cut short.") << QStringLiteral("none");
        QTest::newRow("closed mid body") << "Devices" << int(FakeFault::CloseMidBody) << ServiceOutcome::Failed << 200
                                         << QStringLiteral("The connection to the service was lost before the reply was complete.") << QStringLiteral("none");
        QTest::newRow("not xml") << "Devices" << int(FakeFault::NotXml) << ServiceOutcome::Failed << 200
                                 << QStringLiteral("The service sent a reply that is not XML.") << QStringLiteral("unknown");
        QTest::newRow("two segments") << "Devices" << int(FakeFault::TwoSegments) << ServiceOutcome::Answered << 200
                                      << QString() << QStringLiteral("none");
        // Judged as converted: where its Error element starts in the UTF-8
        // the caller gets.
        QTest::newRow("utf-16") << "Devices" << int(FakeFault::Utf16) << ServiceOutcome::Answered << 200 << QString() << QStringLiteral("none");
        QTest::newRow("utf-16, error under ok") << "ErrorUnderOk" << int(FakeFault::Utf16) << ServiceOutcome::Refused << 200
                                                << QStringLiteral("No such setup.") << QStringLiteral("at");
    }

    void outcomeOverTheWire()
    {
        QFETCH(QString, resource);
        QFETCH(int, fault);
        QFETCH(ServiceOutcome, expected);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, errorElement);
        // Without a fault no rule is set, and the service answers normally. Otherwise the pattern
        // matches any path, and 300 is the delay in milliseconds for the kinds that use one.
        if (fault != FakeFault::None)
            m_service->setFault(QStringLiteral(".*"), FakeFault{FakeFault::Kind(fault), 300, -1});
        Sent const sent = sendAndWait("GET", resource);
        QVERIFY(sent.finished);
        QCOMPARE(sent.result.outcome, expected);
        QCOMPARE(sent.result.httpStatus, status);
        QCOMPARE(sent.result.message, message);
        // Holds for the UTF-16 row as well, because the caller gets the converted body.
        if (expected == ServiceOutcome::Answered)
            QVERIFY(sent.result.body.contains("<Device Id=\"1\""));
        qint64 const at = sent.result.errorAt;
        if (errorElement == QLatin1String("at")) {
            QVERIFY2(at >= 0, QByteArray::number(at));
            QVERIFY2(sent.result.body.mid(int(at)).startsWith("<Error "), sent.result.body.mid(int(at), 40));
        } else if (errorElement == QLatin1String("none")) {
            QCOMPARE(at, ServiceCall::Result::noErrorElement);
        } else {
            // A constant of its own, so that a body that was not scanned is not mistaken for one
            // without an Error element.
            QCOMPARE(at, ServiceCall::Result::unscanned);
        }
    }

    // A body read in another encoding comes to the caller as UTF-8 that
    // says so, whatever its declaration said.
    void bodyComesAsUtf8()
    {
        m_service->organisation.add(QStringLiteral("Devices"), QStringLiteral("<Device Id=\"2\" Name=\"Gewächshaus\"/>"));
        m_service->setFault(QStringLiteral(".*"), FakeFault{FakeFault::Utf16, 0, -1});
        Sent const sent = sendAndWait("GET", QStringLiteral("Devices"));
        QVERIFY(sent.finished);
        QCOMPARE(sent.result.outcome, ServiceOutcome::Answered);
        // The service sent UTF-16, so the declaration has to be rewritten too; otherwise a parser
        // would decode the UTF-8 bytes wrongly.
        QVERIFY(sent.result.body.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><QuorvaneReply>"));
        QVERIFY(sent.result.body.contains(QStringLiteral("Name=\"Gewächshaus\"").toUtf8()));
    }

    // A body without end, fast: ended once it passes the limit, failed with
    // its reason, long before the service would stop; memory stays near the
    // limit. A dripping body is never idle: the idle rule does not end it and
    // no total deadline does, so it runs until the service closes.
    void endlessBodyEndsAtTheLimit()
    {
        ServiceCall::setReplyLimitForTests(2 * 1024 * 1024);
        QCOMPARE(ServiceCall::replyLimit(), 2 * 1024 * 1024);
        FakeFault stream{FakeFault::Stream, 1, -1};
        // Eight chunks of 256 KiB make the 2 MiB of the limit, so the limit is passed early in the
        // eight seconds the stream may last. The bound of five seconds below tells an end at the
        // limit from the service stopping by itself.
        stream.chunkBytes = 256 * 1024;
        stream.forMs = 8000;
        m_service->setFault(QStringLiteral(".*"), stream);
        qint64 const before = residentBytes();
        Sent const sent = sendAndWait("GET", QStringLiteral("Devices"));
        QVERIFY(sent.finished);
        QVERIFY2(sent.elapsedMs < 5000, QByteArray::number(sent.elapsedMs));
        QCOMPARE(sent.result.outcome, ServiceOutcome::Failed);
        QCOMPARE(sent.result.httpStatus, 200);
        QCOMPARE(sent.result.message, QStringLiteral("The reply of the service is larger than the client accepts (2 MiB)."));
        // What had arrived before the limit is dropped, not handed on as a partial body.
        QVERIFY(sent.result.body.isEmpty());
        QVERIFY2(residentBytes() - before < 64 * 1024 * 1024, QByteArray::number(residentBytes() - before));
        ServiceCall::setReplyLimitForTests(0);
        QCOMPARE(ServiceCall::replyLimit(), 512LL * 1024 * 1024);
        // The text is made from the limit in force: 2 MiB above, 512 MiB once the default is back.
        QCOMPARE(ServiceCall::overLimitText(), QStringLiteral("The reply of the service is larger than the client accepts (512 MiB)."));
    }

    void drippingBodyIsNotIdle()
    {
        ServiceCall::setTransferTimeoutForTests(700);
        FakeFault drip{FakeFault::Stream, 100, -1};
        drip.chunkBytes = 16;
        // The stream lasts more than three times the timeout of 700 ms, so ending no earlier than
        // 2400 ms shows that the small pieces keep the request alive. The root is never closed,
        // hence the message about a cut reply.
        drip.forMs = 2500;
        m_service->setFault(QStringLiteral(".*"), drip);
        Sent const sent = sendAndWait("GET", QStringLiteral("Devices"));
        QVERIFY(sent.finished);
        QVERIFY2(sent.elapsedMs >= 2400, QByteArray::number(sent.elapsedMs));
        QCOMPARE(sent.result.outcome, ServiceOutcome::Failed);
        QCOMPARE(sent.result.message, QStringLiteral("The reply of the service was cut short."));
    }

    // A section's declared length is checked before anything is inflated.
    void sectionInflatesWithinTheLimit_data()
    {
        QTest::addColumn<QByteArray>("compressed");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<bool>("overLimit");
        QByteArray const text(100000, 'v');
        QByteArray const packed = qCompress(text);
        // A length equal to the limit is still accepted; with a limit one byte lower, the next row
        // is refused.
        QTest::newRow("within") << packed << qint64(100000) << text << false;
        QTest::newRow("declares more than the limit") << packed << qint64(99999) << QByteArray() << true;
        QByteArray huge = packed;
        huge[0] = char(0x7F);  // two gigabytes declared, more than deflate gives from its size
        // Not reported as over the limit, though it declares more than 512 MiB: deflate cannot
        // reach such a length from so few bytes, so the header counts as damaged. The 3 MiB row
        // below is plausible and does count as over.
        QTest::newRow("declares gigabytes") << huge << qint64(512) * 1024 * 1024 << QByteArray() << false;
        QByteArray const big = qCompress(QByteArray(3 * 1024 * 1024, 'w'));
        QTest::newRow("declares megabytes past the limit") << big << qint64(2 * 1024 * 1024) << QByteArray() << true;
        QByteArray understated = packed;
        // The length 100000 is stored as 00 01 86 A0. Clearing the middle bytes and setting the
        // last to 16 declares sixteen bytes for a stream that holds far more.
        understated[1] = 0;
        understated[2] = 0;
        understated[3] = 16;  // holds more than it says
        QTest::newRow("holds more than declared") << understated << qint64(100000) << QByteArray() << false;
        // The header declares sixteen bytes and no zlib stream follows. The size is given because
        // the literal holds zero bytes.
        QTest::newRow("damaged") << QByteArray("\x00\x00\x00\x10garbage", 11) << qint64(1000) << QByteArray() << false;
        QTest::newRow("empty") << QByteArray() << qint64(1000) << QByteArray() << false;
    }

    void sectionInflatesWithinTheLimit()
    {
        QFETCH(QByteArray, compressed);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, expected);
        QFETCH(bool, overLimit);
        // Starts as the opposite of what is expected, so the check passes only if inflateSection()
        // sets it.
        bool over = !overLimit;
        QCOMPARE(ServiceCall::inflateSection(compressed, limit, &over), expected);
        QCOMPARE(over, overLimit);
    }

    // The body as its reader sees it: each section inflated in place as the
    // text is pulled, whatever the size of the reads.
    void bodyIsReadWithItsSectionsInflated_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("readSize");
        QByteArray const packed = qCompress("abc");
        QTest::newRow("one section") << QByteArray("<a>" + section("abc") + "</a>") << QByteArray("<a>abc</a>") << 8192;
        // Reads of one byte, so the markers and the inflated text have to survive being handed out
        // in the smallest steps.
        QTest::newRow("one section, byte by byte")
            << QByteArray("<a>" + section("abc") + "</a>") << QByteArray("<a>abc</a>") << 1;
        QTest::newRow("two in order") << QByteArray(section("<b/>") + "x" + section("<c/>")) << QByteArray("<b/>x<c/>")
                                      << 8192;
        QTest::newRow("empty section vanishes") << QByteArray("<a><![CDATA[]]></a>") << QByteArray("<a></a>") << 8192;
        // A section that cannot be decoded is left out and reading goes on. This differs from a
        // stream that breaks after it has begun, which fails the read in the next test.
        QTest::newRow("undecodable section vanishes")
            << QByteArray("<a><![CDATA[not base64 !]]>z</a>") << QByteArray("<a>z</a>") << 8192;
        // Five bytes are the four of the length and a single byte of stream.
        QTest::newRow("too short to hold a stream vanishes")
            << QByteArray("<a><![CDATA[" + packed.left(5).toBase64() + "]]>z</a>") << QByteArray("<a>z</a>") << 8192;
        QByteArray gigabytes = packed;
        gigabytes[0] = char(0x7F);
        QTest::newRow("a length deflate cannot reach vanishes")
            << QByteArray("<a>" + sectionOf(gigabytes) + "z</a>") << QByteArray("<a>z</a>") << 8192;
        // The stream itself is intact; the declared length of zero alone makes the section vanish.
        QTest::newRow("a length of nothing vanishes")
            << QByteArray("<a>" + sectionOf(QByteArray("\0\0\0\0", 4) + packed.mid(4)) + "z</a>")
            << QByteArray("<a>z</a>") << 8192;
        QTest::newRow("line breaks in the Base64 text")
            << QByteArray("<a><![CDATA[" + qCompress("<b/>").toBase64().replace(4, 0, "\r\n").replace(10, 0, "\n")
                          + "]]></a>")
            << QByteArray("<a><b/></a>") << 3;
        // Without a closing marker the rest is passed on as plain text, the opening marker and the
        // Base64 included.
        QTest::newRow("a section left open stops inflating")
            << QByteArray(section("1") + "<![CDATA[" + qCompress("2").toBase64())
            << QByteArray("1<![CDATA[" + qCompress("2").toBase64()) << 8192;
        // Brackets outside a section and inside inflated text are ordinary text; a closing marker
        // counts only where a section is open.
        QTest::newRow("a bracket is no close")
            << QByteArray("<a>]]" + section("<b>]]</b>") + "]]></a>") << QByteArray("<a>]]<b>]]</b>]]></a>") << 5;
        // Inflated text is searched for sections in turn, and reading then goes on behind the
        // outer section.
        QTest::newRow("section inside inflated text")
            << QByteArray(section("<x>" + section("in") + "</x>") + "<![CDATA[]]>" + section("<y/>"))
            << QByteArray("<x>in</x><y/>") << 8192;
        QTest::newRow("two nested, then one")
            << QByteArray(section(section("<p/>") + section("<q/>")) + section("<r/>")) << QByteArray("<p/><q/><r/>")
            << 2;
        QTest::newRow("damaged section inside inflated text vanishes")
            << QByteArray(section("<x><![CDATA[not base64 !]]></x>")) << QByteArray("<x></x>") << 8192;
        QTest::newRow("nine levels, all inflated") << nested("<z/>", 9) << QByteArray("<z/>") << 8192;
        // Nine levels are opened and the tenth is given out still packed, which bounds how deep
        // the device goes.
        QTest::newRow("ten levels: the last stays as it is") << nested("<z/>", 10) << section("<z/>") << 8192;
        // The markers across the boundaries of the pieces read from
        // inflated text, 64 KiB each.
        for (int before : {1, 2, 4, 8, 9, 10}) {
            // The padding puts the start of the marker `before` bytes ahead of the 64 KiB
            // boundary. The marker has nine characters: 1 to 8 split it, 9 ends it exactly at the
            // boundary, and 10 leaves one byte of content in front of it.
            QByteArray const padding(64 * 1024 - 3 - before, 'p');
            QTest::newRow(qPrintable(QStringLiteral("opening marker %1 bytes before a piece's end").arg(before)))
                << section("<a>" + padding + section("<b/>") + "</a>") << QByteArray("<a>" + padding + "<b/></a>")
                << 8192;
        }
        QByteArray const inner = section("<b/>");
        for (int before : {1, 2, 3}) {
            // The same for the closing marker of three characters: the inner section ends 3 -
            // `before` bytes past the boundary, so 1 and 2 split the marker and 3 ends it exactly
            // there.
            QByteArray const padding(64 * 1024 - 3 - inner.size() + 3 - before, 'p');
            QTest::newRow(qPrintable(QStringLiteral("closing marker %1 bytes before a piece's end").arg(before)))
                << section("<a>" + padding + inner + "</a>") << QByteArray("<a>" + padding + "<b/></a>") << 8192;
        }
        QTest::newRow("none") << QByteArray("<a>plain</a>") << QByteArray("<a>plain</a>") << 8192;
        QTest::newRow("nothing") << QByteArray() << QByteArray() << 8192;
    }

    void bodyIsReadWithItsSectionsInflated()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        QFETCH(int, readSize);
        InflatingDevice device(body, 64 * 1024 * 1024);
        // Asked before the first read: the sizes declared in the body are already known once the
        // device is built.
        QVERIFY(!device.overLimit());
        QCOMPARE(readThrough(device, readSize), expected);
        QVERIFY(!device.failed());
        QVERIFY(device.atEnd());
        // given() counts the bytes handed out, so it has to match the inflated text and not the
        // packed body.
        QCOMPARE(device.given(), qint64(expected.size()));
    }

    // A text past the limit is not read, and a stream that breaks after its
    // section began fails the read: either is told, never given as text.
    void brokenOrOverLimitTextFailsTheRead_data()
    {
        // overLimitBefore is what the device knows when it is built; the two other flags are what
        // it reports after reading.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("overLimitBefore");
        QTest::addColumn<bool>("overLimit");
        QTest::addColumn<bool>("damaged");
        // Letters that hardly compress: a stream cut in half still holds
        // far more than deflate needs for what it declares.
        QByteArray text(100000, 'v');
        quint32 seed = 7;
        for (char &c : text) {
            // A small generator with a fixed seed, so that each run gets the same text. The
            // product wraps at 32 bits, which is defined for unsigned numbers, and the letters a
            // to z cannot form a marker.
            seed = seed * 1103515245u + 12345u;
            c = char('a' + (seed >> 16) % 26);
        }
        QByteArray const packed = qCompress(text);
        // The section declares exactly the limit of 100000; the seven characters of the tags
        // around it take the total over.
        QTest::newRow("a section declaring more than the limit")
            << QByteArray("<a>" + sectionOf(packed) + "</a>") << qint64(100000) << true << true << false;
        QTest::newRow("two sections, together more than the limit")
            << QByteArray("<a>" + sectionOf(packed) + sectionOf(packed) + "</a>") << qint64(150000) << true << true
            << false;
        // The inner section is packed inside the outer one, so its declared length is not seen
        // until the outer one is inflated. Hence the limit is not passed at the start, but is
        // during the read.
        QTest::newRow("a section inside inflated text declaring more than the limit")
            << QByteArray("<a>" + section("<b>" + sectionOf(packed) + "</b>") + "</a>") << qint64(100000) << false
            << true << false;
        // Each section fits when it starts; the text after the inner one
        // takes it past the limit.
        QTest::newRow("inflated text growing past the limit")
            << section(section(QByteArray(60000, 'i')) + QByteArray(60000, 'o')) << qint64(100000) << false << true
            << false;
        QByteArray cut = packed;
        // The length header at the front stays intact, so the stream starts well and ends too
        // soon.
        cut.chop(packed.size() / 2);
        QTest::newRow("a stream cut in the middle")
            << QByteArray("<a>" + sectionOf(cut) + "</a>") << qint64(1000000) << false << false << true;
        QByteArray corrupt = packed;
        // The length and the start of the stream are left alone, so inflating begins before the
        // damage is met.
        for (int i = 40; i < corrupt.size() - 8; i += 7)
            corrupt[i] = char(corrupt[i] ^ 0x5A);
        QTest::newRow("a corrupt stream")
            << QByteArray("<a>" + sectionOf(corrupt) + "</a>") << qint64(1000000) << false << false << true;
        QByteArray checksum = packed;
        // One bit is flipped in the last byte of the checksum that ends a zlib stream. The text
        // itself inflates correctly, so the fault shows no earlier than at the end.
        checksum[checksum.size() - 1] = char(checksum[checksum.size() - 1] ^ 1);
        QTest::newRow("a stream whose checksum does not match")
            << QByteArray("<a>" + sectionOf(checksum) + "</a>") << qint64(1000000) << false << false << true;
        QByteArray understated = packed;
        understated[1] = 0;
        understated[2] = 0;
        understated[3] = 16;
        QTest::newRow("a stream holding more than it declares")
            << QByteArray("<a>" + sectionOf(understated) + "</a>") << qint64(1000000) << false << false << true;
        QTest::newRow("a cut stream inside inflated text")
            << QByteArray("<a>" + section("<b>" + sectionOf(cut) + "</b>") + "</a>") << qint64(1000000) << false
            << false << true;
        // An open section in the body itself is passed on as text, as the test above shows; in
        // inflated text it counts as damage.
        QTest::newRow("inflated text ending inside a section")
            << QByteArray("<a>" + section("<b><![CDATA[" + qCompress("<c/>").toBase64()) + "</a>") << qint64(1000000)
            << false << false << true;
    }

    void brokenOrOverLimitTextFailsTheRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, limit);
        QFETCH(bool, overLimitBefore);
        QFETCH(bool, overLimit);
        QFETCH(bool, damaged);
        InflatingDevice device(body, limit);
        QCOMPARE(device.overLimit(), overLimitBefore);
        QByteArray const text = readThrough(device, 4096);
        QCOMPARE(device.overLimit(), overLimit);
        QCOMPARE(device.damaged(), damaged);
        // A failed device also reports its end, so a loop that asks atEnd() stops too; failed
        // reads have to be told from a proper end by the flags.
        QVERIFY(device.atEnd());
        // Text from before the failure may have been given out, but never more than the limit.
        QVERIFY(text.size() <= limit);
        // Nothing more once failed.
        char byte = 0;
        // -1 and not 0: the failure lasts and does not turn into an ordinary end of the text.
        QCOMPARE(device.read(&byte, 1), qint64(-1));
    }

    // A section of a quarter gigabyte, sent in some hundred kilobytes, is
    // read through small reads: what it costs is a few buffers, not its
    // inflated size.
    void largeSectionIsReadInLittleMemory()
    {
        QByteArray const unit = "<DeviceMeasurement DateTime=\"2020-01-01 00:00:00\"><DeviceChannelValue Id=\"1\" "
                                "Value=\"20.5\"/></DeviceMeasurement>";
        // Rounded down to whole units, so that the closing tag follows a complete one.
        qint64 const inflated = (256LL * 1024 * 1024 / unit.size()) * unit.size();
        QByteArray const body = "<a>" + sectionOf(compressedRepeat(unit, inflated)) + "</a>";
        // The packed body has to be small, or holding it would blur the memory measured below.
        QVERIFY2(body.size() < 4 * 1024 * 1024, QByteArray::number(body.size()));
        InflatingDevice device(body, ServiceCall::ReplyLimitBytes);
        // Seven characters for the tags around the section: three in front and four behind.
        QCOMPARE(device.declaredSize(), inflated + 7);
        // Taken after the body and the device exist, so what is measured is the growth caused by
        // reading.
        qint64 const before = residentBytes();
        qint64 peak = 0;
        qint64 total = 0;
        QByteArray chunk(16 * 1024, '\0');
        qint64 n = 0;
        bool same = true;
        while ((n = device.read(chunk.data(), chunk.size())) > 0) {
            // Compares one byte in 997 of each chunk rather than a quarter of a billion bytes, and
            // no more after the first mismatch.
            for (qint64 i = 0; i < n && same; i += 997) {
                qint64 const at = total + i;
                // Works out the expected character from the position alone: 0 to 2 lie in the
                // opening tag, 3 is the first character of a unit, which then repeats, and what
                // follows the inflated text is the closing tag.
                char const want = at < 3 ? "<a>"[at] : at < 3 + inflated ? unit.at(int((at - 3) % unit.size()))
                                                                          : "</a>"[at - 3 - inflated];
                same = chunk.at(int(i)) == want;
            }
            total += n;
            // True when this read reached or crossed a full MiB, so memory is measured about once
            // per MiB. With reads of 16384 bytes, a total of 1048576 leaves 0 and is measured; the
            // next total leaves 16384 and is not.
            if ((total & 0xFFFFF) < n)
                peak = qMax(peak, residentBytes() - before);
        }
        QVERIFY(same);
        QVERIFY(!device.failed());
        QCOMPARE(total, inflated + 7);
        QVERIFY2(peak < 32 * 1024 * 1024, QByteArray::number(peak / 1024) + " KiB");
    }

    // Every verb goes out as itself, with its body.
    void verbsKeepTheirForm_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("get") << QByteArray("GET") << QByteArray();
        QTest::newRow("put") << QByteArray("PUT") << QByteArray("<Devices><Device Id=\"1\" Name=\"Well\"/></Devices>");
        QTest::newRow("post") << QByteArray("POST") << QByteArray("<Devices><Device Name=\"New\"/></Devices>");
        QTest::newRow("delete") << QByteArray("DELETE") << QByteArray();
    }

    void verbsKeepTheirForm()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QByteArray, body);
        // Lists are read and added to under the plain name, while a change or removal addresses
        // the record with Id 1 that init() adds.
        Sent const sent = sendAndWait(verb, verb == "GET" || verb == "POST" ? QStringLiteral("Devices")
                                                                            : QStringLiteral("Devices/1"),
                                      body);
        QVERIFY(sent.finished);
        // One request and no more: nothing was sent twice or asked for beforehand.
        QCOMPARE(m_service->requests().size(), 1);
        FakeRequest const &got = m_service->requests().first();
        QCOMPARE(got.method, verb);
        QCOMPARE(got.body, body);
        QCOMPARE(got.header("Authorization"), "Basic " + QByteArray("anna:secret").toBase64());
        QCOMPARE(sent.result.outcome, ServiceOutcome::Answered);
    }

    // A request the service never answers ends as failed after the
    // timeout; finished() comes, so the caller's failure path runs.
    void neverAnsweredEndsAfterTheTimeout_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("never answered") << int(FakeFault::NeverAnswer) << 0;
        QTest::newRow("answered too late") << int(FakeFault::Delay) << 3000;
    }

    void neverAnsweredEndsAfterTheTimeout()
    {
        QFETCH(int, fault);
        QFETCH(int, delayMs);
        ServiceCall::setTransferTimeoutForTests(500);
        m_service->setFault(QStringLiteral(".*"), FakeFault{FakeFault::Kind(fault), delayMs, -1});
        Sent const sent = sendAndWait("GET", QStringLiteral("Devices"), {}, 5000);
        QVERIFY(sent.finished);
        // The lower bound allows for a timer that fires slightly early. The upper one lies below
        // the 3000 ms of the late answer, so the timeout must have ended the request.
        QVERIFY2(sent.elapsedMs >= 450 && sent.elapsedMs < 2500, QByteArray::number(sent.elapsedMs));
        QCOMPARE(sent.result.outcome, ServiceOutcome::Failed);
        QCOMPARE(sent.result.message, QStringLiteral("The service did not answer in time."));
    }

    // A transfer that stalls mid-body longer than the timeout fails; one
    // whose pause is shorter is answered.
    void stalledTransferFails_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<ServiceOutcome>("expected");
        QTest::newRow("short pause") << 200 << ServiceOutcome::Answered;
        QTest::newRow("stalled") << 2500 << ServiceOutcome::Failed;
    }

    void stalledTransferFails()
    {
        QFETCH(int, pauseMs);
        QFETCH(ServiceOutcome, expected);
        // Lies between the two pauses: 200 ms passes and 2500 ms does not.
        ServiceCall::setTransferTimeoutForTests(700);
        QCOMPARE(ServiceCall::transferTimeout(), 700);
        m_service->setFault(QStringLiteral(".*"), FakeFault{FakeFault::TwoSegments, pauseMs, -1});
        Sent const sent = sendAndWait("GET", QStringLiteral("Devices"));
        QVERIFY(sent.finished);
        QCOMPARE(sent.result.outcome, expected);
        // Below the longer pause, so the stalled transfer was ended by the timeout and not by the
        // service going on.
        QVERIFY2(sent.elapsedMs < 2000, QByteArray::number(sent.elapsedMs));
        ServiceCall::setTransferTimeoutForTests(0);
        QCOMPARE(ServiceCall::transferTimeout(), 30000);
    }

    // The network manager keeps six connections per host; a request beyond
    // them waits in its queue. Its clock starts when it leaves: answered
    // 800 ms after the slow ones end, it is answered, though 1800 ms pass
    // after it was handed over. One that stalls once sent still fails.
    void timeoutStartsWhenTheRequestLeaves_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<ServiceOutcome>("expected");
        QTest::newRow("answered in time") << int(FakeFault::Delay) << 800 << ServiceOutcome::Answered;
        QTest::newRow("stalled once sent") << int(FakeFault::NeverAnswer) << 0 << ServiceOutcome::Failed;
    }

    void timeoutStartsWhenTheRequestLeaves()
    {
        QFETCH(int, fault);
        QFETCH(int, delayMs);
        QFETCH(ServiceOutcome, expected);
        ServiceCall::setTransferTimeoutForTests(1500);
        // The two patterns do not overlap, so the slow requests and the waiting one get separate
        // delays.
        m_service->setFault(QStringLiteral(".*/Slow.*"), FakeFault{FakeFault::Delay, 1000, -1});
        m_service->setFault(QStringLiteral(".*/Devices"), FakeFault{FakeFault::Kind(fault), delayMs, -1});
        m_service->on("GET", QStringLiteral("Slow"), [](FakeRequest const &, QRegularExpressionMatch const &) {
            return FakeService::ok(head + tail);
        });
        QList<QNetworkReply *> blockers;
        // Six requests take up the connections to the host, so the seventh has to queue.
        for (int i = 0; i < 6; ++i)
            blockers << ServiceCall::send(m_manager, "GET", request(QStringLiteral("Slow")));
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *waiting = ServiceCall::send(m_manager, "GET", request(QStringLiteral("Devices")));
        QSignalSpy done(waiting, &QNetworkReply::finished);
        QVERIFY(done.wait(5000));
        // Shows that the request really waited: an answer after 800 ms on a free connection would
        // come well before 1700 ms. Queued, it needs about 1000 + 800 ms, or 1000 + 1500 ms when
        // it stalls.
        QVERIFY2(clock.elapsed() >= 1700, QByteArray::number(clock.elapsed()));
        QCOMPARE(ServiceCall::finish(waiting).outcome, expected);
        for (QNetworkReply *r : blockers) {
            // A slow request may have finished during the wait above; its signal would not come
            // again.
            if (!r->isFinished())
                QSignalSpy(r, &QNetworkReply::finished).wait(3000);
            QCOMPARE(ServiceCall::finish(r).outcome, ServiceOutcome::Answered);
        }
        qDeleteAll(blockers);
        delete waiting;
    }

    // Sixteen requests at once, as a catalogue load sends them, each
    // answered 800 ms after it leaves under a 1.5 s timeout: all are answered.
    void bulkSendWithinTheTimeoutIsAnswered()
    {
        ServiceCall::setTransferTimeoutForTests(1500);
        m_service->setFault(QStringLiteral(".*/Devices"), FakeFault{FakeFault::Delay, 800, -1});
        QList<QNetworkReply *> replies;
        // Six at a time, these run in three rounds of 6, 6 and 4, so the last answers come about
        // 2400 ms after sending. A timeout counted from the call to send() would end them at 1500
        // ms.
        for (int i = 0; i < 16; ++i)
            replies << ServiceCall::send(m_manager, "GET", request(QStringLiteral("Devices")));
        for (QNetworkReply *r : replies) {
            if (!r->isFinished())
                QVERIFY(QSignalSpy(r, &QNetworkReply::finished).wait(5000));
            QCOMPARE(ServiceCall::finish(r).outcome, ServiceOutcome::Answered);
        }
        QCOMPARE(m_service->requests().size(), 16);
        qDeleteAll(replies);
    }

    // Replies carry the session they were sent in.
    void repliesOfAnEarlierSessionAreNotCurrent()
    {
        // The session number belongs to the whole process and may have been advanced before, so
        // the checks compare with this value and not with a fixed one.
        quint64 const before = ServiceSession::current();
        QNetworkReply *old = ServiceCall::send(m_manager, "GET", request(QStringLiteral("Devices")));
        QVERIFY(ServiceCall::isCurrent(old));
        QCOMPARE(ServiceCall::sessionOf(old), before);
        QCOMPARE(ServiceSession::advance(), before + 1);
        QCOMPARE(ServiceSession::current(), before + 1);
        // Nothing happened to the reply itself: it keeps the number it was sent with, and the
        // current number moved on.
        QVERIFY(!ServiceCall::isCurrent(old));
        QNetworkReply *fresh = ServiceCall::send(m_manager, "GET", request(QStringLiteral("Devices")));
        QVERIFY(ServiceCall::isCurrent(fresh));
        // Made by the manager directly and so without a session number; such a reply is not
        // current, and neither is a null one.
        QNetworkReply *unstamped = m_manager->get(request(QStringLiteral("Devices")));
        QVERIFY(!ServiceCall::isCurrent(unstamped));
        QVERIFY(!ServiceCall::isCurrent(nullptr));
        // The replies are allowed to finish before they are deleted, whichever session they belong
        // to.
        for (QNetworkReply *r : {old, fresh, unstamped}) {
            if (!r->isFinished())
                QSignalSpy(r, &QNetworkReply::finished).wait(3000);
            delete r;
        }
        // Without a manager nothing is sent and null comes back, which callers have to check for.
        QCOMPARE(ServiceCall::send(nullptr, "GET", request(QStringLiteral("Devices"))), nullptr);
    }
};

// Sockets and timers need an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestServiceCall)
#include "test_servicecall.moc"
