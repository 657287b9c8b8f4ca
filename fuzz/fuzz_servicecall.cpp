// The outcome of a reply body: the one-pass check must agree with a full
// reader on every well-formed body (an Error element anywhere is a refusal,
// none is an answer) and must never crash on anything else. A body taken in
// piece by piece, however it is split, ends as the whole body read at once.

#include "fuzzsupport.h"
#include "replybody.h"
#include "servicecall.h"

#include <QXmlStreamReader>

namespace {

// 1 for a well-formed body with an Error element, 0 without, -1 when the
// reader finds it not well-formed or it declares a document type.
int readByReader(QByteArray const &body)
{
    QXmlStreamReader reader(body);
    bool error = false;
    while (!reader.atEnd()) {
        QXmlStreamReader::TokenType const token = reader.readNext();
        if (token == QXmlStreamReader::DTD)
            return -1;
        if (token == QXmlStreamReader::StartElement && reader.qualifiedName() == QLatin1String("Error"))
            error = true;
    }
    if (reader.hasError())
        return -1;
    return error ? 1 : 0;
}

// The body fed in pieces of the sizes `next` gives, concluded as finish()
// concludes a reply, against the whole body judged and converted at once.
template<class Next>
void checkPieces(QByteArray const &bytes, int status, QNetworkReply::NetworkError error, Next next)
{
    QByteArray whole = bytes;
    QString encoding;
    bool const readable = ServiceCall::toUtf8(&whole, &encoding);
    QString message;
    ServiceOutcome const expected = ServiceCall::outcome(status, error, bytes, &message);
    // Of a body in another encoding that cannot be read nothing is kept.
    if (!readable && encoding != QLatin1String("UTF-8"))
        whole.clear();
    ReplyBody body;
    for (int at = 0; at < bytes.size();) {
        int const piece = qMin(next(), bytes.size() - at);
        body.append(bytes.constData() + at, piece);
        at += piece;
    }
    ServiceCall::Result const result = ServiceCall::conclude(status, error, body);
    FUZZ_CHECK(result.outcome == expected);
    FUZZ_CHECK(result.message == message);
    FUZZ_CHECK(result.body == whole);
    // Where the first Error element starts does not hang on the split, and
    // the element read alone there is the one the whole body holds first.
    ReplyBody once;
    once.append(bytes.constData(), bytes.size());
    ServiceCall::Result const atOnce = ServiceCall::conclude(status, error, once);
    FUZZ_CHECK(result.errorAt == atOnce.errorAt);
    if (result.errorAt >= 0) {
        FUZZ_CHECK(result.errorAt < result.body.size());
        FUZZ_CHECK(result.body.mid(int(result.errorAt)).startsWith("<Error"));
        FUZZ_CHECK(result.outcome != ServiceOutcome::Answered);
    }
    // Each Error element after it lies further on and is one.
    for (qint64 at = result.errorAt; at >= 0;) {
        qint64 const next = ReplyBody::nextErrorAt(result.body, at);
        if (next >= 0) {
            FUZZ_CHECK(next > at);
            FUZZ_CHECK(QByteArray::fromRawData(result.body.constData() + next, int(result.body.size() - next)).startsWith("<Error"));
        }
        at = next;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray const bytes = fuzzBytes(data, size);
    QString message;
    ServiceOutcome const ok = ServiceCall::outcome(200, QNetworkReply::NoError, bytes, &message);
    (void)ServiceCall::outcome(404, QNetworkReply::ContentNotFoundError, bytes, &message);
    (void)ServiceCall::outcome(500, QNetworkReply::InternalServerError, bytes);
    (void)ServiceCall::outcome(200, QNetworkReply::NoError, bytes.left(bytes.size() / 2));

    // Only bodies that start with markup in UTF-8, as the service sends them.
    int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' || bytes[start] == '\n'))
        ++start;
    if (start < bytes.size() && bytes[start] == '<' && !bytes.contains('\0')) {
        int const reader = readByReader(bytes);
        if (reader == 1)
            FUZZ_CHECK(ok == ServiceOutcome::Refused);
        else if (reader == 0)
            FUZZ_CHECK(ok == ServiceOutcome::Answered);
    }

    // Pieces of one byte, of all at once, and of sizes drawn from the body.
    struct Case
    {
        int status;
        QNetworkReply::NetworkError error;
    };
    Case const cases[] = {{200, QNetworkReply::NoError}, {204, QNetworkReply::NoError},
                          {404, QNetworkReply::ContentNotFoundError}, {500, QNetworkReply::InternalServerError},
                          {200, QNetworkReply::RemoteHostClosedError}};
    quint32 seed = quint32(qHash(bytes));
    for (Case const &c : cases) {
        if (bytes.size() <= 4096)
            checkPieces(bytes, c.status, c.error, [] { return 1; });
        checkPieces(bytes, c.status, c.error, [&bytes] { return qMax(1, bytes.size()); });
        checkPieces(bytes, c.status, c.error, [&seed] {
            seed = seed * 1103515245u + 12345u;
            return 1 + int((seed >> 16) % 64);
        });
    }
    return 0;
}
