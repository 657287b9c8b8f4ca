#include "servicecall.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QXmlStreamReader>

#include <cstring>
#include <string_view>

namespace {
QAtomicInteger<quint64> session(1);
int transferTimeoutMs = ServiceCall::TransferTimeoutMs;
char const sessionProperty[] = "quorvaneServiceSession";
char const abandonedProperty[] = "quorvaneServiceAbandoned";

QString tr(char const *text)
{
    return QCoreApplication::translate("ServiceCall", text);
}

enum class BodyKind { Answer, Error, NotMarkup, Cut };

// The Message attribute of one Error start tag (the text from "<Error" to
// its ">").
QString errorMessage(std::string_view tag)
{
    QByteArray element(tag.data(), int(tag.size()));
    if (!element.endsWith("/>"))
        element.append("</Error>");
    QXmlStreamReader reader(element);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.attributes().value(QLatin1String("Message")).toString();
    }
    return QString();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One pass over the markup; see ServiceCall::outcome().
BodyKind scan(QByteArray const &body, QString *message)
{
    std::string_view const text(body.constData(), size_t(body.size()));
    size_t p = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        p = 3;
    while (p < text.size() && isSpace(text[p]))
        ++p;
    if (p >= text.size() || text[p] != '<')
        return BodyKind::NotMarkup;
    int depth = 0;
    bool rootOpened = false;
    bool rootClosed = false;
    auto skipPast = [&text](size_t from, std::string_view closing) {
        size_t const at = text.find(closing, from);
        return at == std::string_view::npos ? at : at + closing.size();
    };
    while (true) {
        void const *found = std::memchr(text.data() + p, '<', text.size() - p);
        if (!found)
            break;
        p = size_t(static_cast<char const *>(found) - text.data());
        if (p + 1 >= text.size())
            return BodyKind::Cut;
        char const c = text[p + 1];
        if (c == '?') {
            p = skipPast(p + 2, "?>");
        } else if (c == '!') {
            std::string_view const rest = text.substr(p);
            if (rest.substr(0, 4) == "<!--")
                p = skipPast(p + 4, "-->");
            else if (rest.substr(0, 9) == "<![CDATA[")
                p = skipPast(p + 9, "]]>");
            else
                p = skipPast(p + 2, ">");
        } else if (c == '/') {
            p = skipPast(p + 2, ">");
            if (--depth < 0)
                return BodyKind::NotMarkup;
            if (depth == 0)
                rootClosed = true;
        } else {
            if (rootClosed)
                return BodyKind::NotMarkup;  // a second root
            size_t const start = p;
            size_t q = p + 1;
            while (q < text.size() && !isSpace(text[q]) && text[q] != '>' && text[q] != '/')
                ++q;
            bool const isError = text.substr(p + 1, q - p - 1) == "Error";
            // To the tag's end; a quoted attribute value may hold a ">".
            char quote = 0;
            while (q < text.size() && (quote || text[q] != '>')) {
                char const d = text[q];
                if (quote) {
                    if (d == quote)
                        quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                }
                ++q;
            }
            if (q >= text.size())
                return BodyKind::Cut;
            if (isError) {
                if (message)
                    *message = errorMessage(text.substr(start, q + 1 - start));
                return BodyKind::Error;
            }
            rootOpened = true;
            if (text[q - 1] == '/') {
                if (depth == 0)
                    rootClosed = true;
            } else {
                ++depth;
            }
            p = q + 1;
            continue;
        }
        if (p == std::string_view::npos)
            return BodyKind::Cut;
    }
    if (!rootOpened)
        return BodyKind::NotMarkup;
    return rootClosed ? BodyKind::Answer : BodyKind::Cut;
}
}

quint64 ServiceSession::current()
{
    return session.loadAcquire();
}

quint64 ServiceSession::advance()
{
    return session.fetchAndAddOrdered(1) + 1;
}

namespace ServiceCall {

void setTransferTimeoutForTests(int ms)
{
    transferTimeoutMs = ms > 0 ? ms : TransferTimeoutMs;
}

int transferTimeout()
{
    return transferTimeoutMs;
}

QNetworkReply *send(QNetworkAccessManager *manager, QByteArray const &verb, QNetworkRequest request,
                    QByteArray const &body)
{
    if (!manager)
        return nullptr;
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply *reply = nullptr;
    if (verb == "GET")
        reply = manager->get(request);
    else if (verb == "PUT")
        reply = manager->put(request, body);
    else if (verb == "POST")
        reply = manager->post(request, body);
    else if (verb == "DELETE" && body.isEmpty())
        reply = manager->deleteResource(request);
    else
        reply = manager->sendCustomRequest(request, verb, body);
    if (reply)
        reply->setProperty(sessionProperty, ServiceSession::current());
    return reply;
}

quint64 sessionOf(QNetworkReply const *reply)
{
    return reply ? reply->property(sessionProperty).toULongLong() : 0;
}

void abandon(QNetworkReply *reply)
{
    if (!reply)
        return;
    reply->setProperty(sessionProperty, quint64(0));
    reply->setProperty(abandonedProperty, true);
    if (!reply->isFinished())
        reply->abort();
}

bool isAbandoned(QNetworkReply const *reply)
{
    return reply && reply->property(abandonedProperty).toBool();
}

bool isCurrent(QNetworkReply const *reply)
{
    quint64 const stamp = sessionOf(reply);
    return stamp != 0 && stamp == ServiceSession::current();
}

Result finish(QNetworkReply *reply)
{
    Result result;
    QVariant const status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = status.isValid() ? status.toInt() : 0;
    result.error = reply->error();
    if (reply->isOpen())
        result.body = reply->readAll();
    result.outcome = outcome(result.httpStatus, result.error, result.body, &result.message);
    if (result.outcome == ServiceOutcome::Failed && result.httpStatus == 0
        && result.error != QNetworkReply::OperationCanceledError)
        result.message = tr("The service could not be reached: %1").arg(reply->errorString());
    return result;
}

ServiceOutcome outcome(int httpStatus, QNetworkReply::NetworkError error, QByteArray const &body, QString *message)
{
    QString text;
    auto done = [message, &text](ServiceOutcome outcome) {
        if (message)
            *message = text;
        return outcome;
    };
    // A transfer timeout aborts the reply; nothing else in the client does
    // before the reply is read.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        text = tr("The service did not answer in time.");
        return done(ServiceOutcome::Failed);
    }
    if (httpStatus == 0) {
        text = tr("The service could not be reached.");
        return done(ServiceOutcome::Failed);
    }
    if (httpStatus >= 400) {
        QString fromElement;
        if (scan(body, &fromElement) != BodyKind::Error)
            fromElement.clear();
        bool const refused = httpStatus < 500;
        if (!fromElement.isEmpty())
            text = fromElement;
        else if (refused)
            text = tr("The service refused the request (HTTP status %1).").arg(httpStatus);
        else
            text = tr("The service failed to answer the request (HTTP status %1).").arg(httpStatus);
        return done(refused ? ServiceOutcome::Refused : ServiceOutcome::Failed);
    }
    if (error != QNetworkReply::NoError) {
        text = tr("The connection to the service was lost before the reply was complete.");
        return done(ServiceOutcome::Failed);
    }
    if (httpStatus == 204 && body.isEmpty())
        return done(ServiceOutcome::Answered);
    switch (scan(body, &text)) {
    case BodyKind::Answer:
        text.clear();
        return done(ServiceOutcome::Answered);
    case BodyKind::Error:
        if (text.isEmpty())
            text = tr("The service refused the request.");
        return done(ServiceOutcome::Refused);
    case BodyKind::NotMarkup:
        text = tr("The service sent a reply that is not XML.");
        return done(ServiceOutcome::Failed);
    case BodyKind::Cut:
        text = tr("The reply of the service was cut short.");
        return done(ServiceOutcome::Failed);
    }
    return done(ServiceOutcome::Failed);
}
}
