// The outcome of a reply body: the one-pass check must agree with a full
// reader on every well-formed body (an Error element anywhere is a refusal,
// none is an answer) and must never crash on anything else.

#include "fuzzsupport.h"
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
    return 0;
}
