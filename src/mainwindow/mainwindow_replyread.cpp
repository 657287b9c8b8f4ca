#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFutureInterface>
#include <QThreadPool>
#include <QTimer>

namespace {
// A body whose inflated text is at most this is read at once; a larger one
// is inflated away from the window and parsed in slices between its events.
qint64 const readAtOnceBytes = 4 * 1024 * 1024;
// How long one slice of a parse may hold the window, and the tokens read
// between two looks at the clock.
int const sliceMs = 20;
int const tokensPerLook = 256;

// Sections inside inflated text are inflated in their turn, to this depth.
int const maximumSectionNesting = 8;

QByteArray const sectionOpen = QByteArrayLiteral("<![CDATA[");
QByteArray const sectionClose = QByteArrayLiteral("]]>");

// Empty, with *overLimit set, once the text would pass budget bytes: each
// section's declared length is checked before it is inflated. Touches no
// state of the window: it runs on a worker thread for large bodies.
QByteArray inflated(QByteArray const &source, int depth, qint64 budget, bool *overLimit)
{
    int start = source.indexOf(sectionOpen);
    if (start < 0)
        return source;
    // Built in one pass into a new array: replacing in place would move the
    // rest of the body once per section. A section is inflated straight
    // into it, never into an array of its own first.
    QByteArray out;
    out.reserve(int(qMin(qint64(source.size()) * 4, qMin(budget, qint64(1) << 30))));
    int position = 0;
    auto fits = [&](qint64 more) {
        if (out.size() + more <= budget)
            return true;
        *overLimit = true;
        return false;
    };
    // Every section is inflated once, those of the body as read and those
    // inside inflated text alike; none uses up another's turn.
    for (; start >= 0; start = source.indexOf(sectionOpen, position)) {
        int const end = source.indexOf(sectionClose, start);
        if (end < 0)
            break;
        if (!fits(start - position))
            return QByteArray();
        out.append(source.constData() + position, start - position);
        QByteArray const text = QByteArray::fromRawData(source.constData() + start + sectionOpen.size(),
                                                        end - start - sectionOpen.size());
        int const at = out.size();
        if (!text.isEmpty() && !ServiceCall::inflateSection(QByteArray::fromBase64(text), budget - at, overLimit, &out))
            out.truncate(at);
        if (*overLimit)
            return QByteArray();
        if (depth < maximumSectionNesting && out.indexOf(sectionOpen, at) >= 0) {
            QByteArray const section = out.mid(at);
            out.truncate(at);
            QByteArray const inner = inflated(section, depth + 1, budget - at, overLimit);
            if (*overLimit || !fits(inner.size()))
                return QByteArray();
            out.append(inner);
        }
        position = end + sectionClose.size();
    }
    if (!fits(source.size() - position))
        return QByteArray();
    out.append(source.constData() + position, source.size() - position);
    return out;
}

// The size of the body once its sections are inflated, as their headers
// declare it; sections inside inflated text are not counted.
qint64 inflatedSizeDeclared(QByteArray const &body)
{
    qint64 size = body.size();
    int start = body.indexOf(sectionOpen);
    while (start >= 0) {
        int const end = body.indexOf(sectionClose, start);
        if (end < 0)
            break;
        int const from = start + sectionOpen.size();
        QByteArray const head =
            QByteArray::fromBase64(QByteArray::fromRawData(body.constData() + from, qMin(8, end - from)));
        if (head.size() >= 4) {
            auto const *d = reinterpret_cast<uchar const *>(head.constData());
            size += (qint64(d[0]) << 24) | (qint64(d[1]) << 16) | (qint64(d[2]) << 8) | d[3];
        }
        start = body.indexOf(sectionOpen, end + sectionClose.size());
    }
    return size;
}
}

QByteArray MainWindow::inflateSections(QByteArray body, bool *overLimit)
{
    bool over = false;
    QByteArray text = inflated(body, 0, ServiceCall::replyLimit(), &over);
    if (overLimit)
        *overLimit = over;
    return text;
}

bool MainWindow::readReplyBody(QByteArray body, bool logInReply)
{
    bool overLimit = false;
    QByteArray const text = inflateSections(std::move(body), &overLimit);
    QBuffer buffer;
    if (!replyParseStart(&buffer, text, overLimit, logInReply))
        return false;
    return replyParseEnd(parseSteps(-1) == Xml::Step::Done);
}

bool MainWindow::replyParseStart(QBuffer *buffer, QByteArray const &text, bool overLimit, bool logInReply)
{
    if (overLimit) {
        qDebug() << "MainWindow::readReplyBody - a compressed section passes the limit of" << ServiceCall::replyLimit()
                 << "bytes; the reply is not read";
        valuesDropPending();
        sensorNetworkDropPending();
        return false;
    }
    buffer->setData(text);
    buffer->open(QIODevice::ReadOnly);
    reader->clear();
    m_replyParsing = true;
    m_parsingLogInReply = logInReply;
    parseStart(buffer);
    return true;
}

bool MainWindow::replyParseEnd(bool ok)
{
    parseStop();
    m_parsingLogInReply = false;
    m_replyParsing = false;
    // Chunks that a stopped parse left open are never committed.
    valuesReplyEnded(ok);
    sensorNetworkDropPending();
    return ok;
}

void MainWindow::replyRead(ArrivedReply const &reply)
{
    m_logInReplyHandled = false;
    analyticsReplyReadStart(reply);
    m_exports->m_exportReadingTicket = reply.exportTicket;
    m_exports->m_exportReadingMerged = false;
    m_replyErrorShown = false;
    dashboardSaveReadStart(reply.dashboardSave);
    sensorNetworkWriteReading(reply.commandWrite);
    m_replyReadingRequestId = reply.requestId;
    m_replyReadingAnswered = reply.outcome == ServiceOutcome::Answered && reply.status < 400;
    m_replyReading = std::make_unique<ReplyReading>();
    m_replyReading->reply = reply;
    m_replyReading->session = ServiceSession::current();
    m_replyReading->store = static_cast<QObject *>(m_settingsDialog);
    m_replyReading->storeReads = m_settingsDialog ? m_settingsDialog->readSerial() : 0;
    if (inflatedSizeDeclared(reply.body) > readAtOnceBytes) {
        m_replyReading->stepped = true;
        // Inflated on a worker: the task holds its own share of the body
        // and nothing of the window, which may be gone when it ends.
        QFutureInterface<ReplyReading::Inflation> promise;
        promise.reportStarted();
        connect(&m_replyReading->inflation, &QFutureWatcherBase::finished, this, [this] {
            // Not from inside the watcher's signal: the read may end at once
            // and take the watcher with it.
            ReplyReading::Inflation const done = m_replyReading->inflation.result();
            QMetaObject::invokeMethod(
                this, [this, done] { replyReadParse(done.text, done.overLimit); }, Qt::QueuedConnection);
        });
        m_replyReading->inflation.setFuture(promise.future());
        QThreadPool::globalInstance()->start([promise, body = reply.body, limit = ServiceCall::replyLimit()]() mutable {
            ReplyReading::Inflation done;
            done.text = inflated(body, 0, limit, &done.overLimit);
            promise.reportResult(done);
            promise.reportFinished();
        });
        return;
    }
    bool overLimit = false;
    QByteArray const text = inflateSections(reply.body, &overLimit);
    replyReadParse(text, overLimit);
}

void MainWindow::replyReadParse(QByteArray const &text, bool overLimit)
{
    if (!replyReadGoesOn()) {
        replyReadFinish(false);
        return;
    }
    if (!replyParseStart(&m_replyReading->buffer, text, overLimit, m_replyReading->reply.logIn)) {
        replyReadFinish(false);
        return;
    }
    if (text.size() <= readAtOnceBytes) {
        replyReadFinish(replyParseEnd(parseSteps(-1) == Xml::Step::Done));
        return;
    }
    m_replyReading->stepped = true;
    replyReadSlice();
}

bool MainWindow::replyReadGoesOn() const
{
    // Left, logged out or the store read a reply of its own meanwhile (a
    // load, a removal): the records the reply's chunks are merged into may
    // be gone.
    ReplyReading const &reading = *m_replyReading;
    if (reading.session != ServiceSession::current() || reading.store.data() != static_cast<QObject *>(m_settingsDialog))
        return false;
    if (m_settingsDialog && m_settingsDialog->readSerial() != reading.storeReads)
        return false;
    // Another window may remove a record without a read of the store's own.
    return valuesTargetsHeld();
}

void MainWindow::replyReadSlice()
{
    if (!m_replyReading || !parseStarted())
        return;
    if (!replyReadGoesOn()) {
        qDebug() << "MainWindow::networkReply - the reply is read no further: what it is for changed meanwhile";
        replyReadFinish(replyParseEnd(false));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    Xml::Step step = Xml::Step::Running;
    while (step == Xml::Step::Running && clock.elapsed() < sliceMs)
        step = parseSteps(tokensPerLook);
    if (step == Xml::Step::Running) {
        QTimer::singleShot(0, this, &MainWindow::replyReadSlice);
        return;
    }
    replyReadFinish(replyParseEnd(step == Xml::Step::Done));
}

void MainWindow::replyReadFinish(bool ok)
{
    ArrivedReply const reply = m_replyReading->reply;
    bool const waited = m_replyReading->stepped;
    m_replyReading.reset();
    replyReadEnd(reply, ok);
    // A read that returned to the event loop lets the replies that came
    // meanwhile in now; one read at once ends in networkReply's loop.
    if (waited)
        repliesWaitingRead();
}

void MainWindow::repliesWaitingRead()
{
    while (!m_repliesWaiting.isEmpty() && !m_replyParsing && !m_replyReading)
        replyRead(m_repliesWaiting.takeFirst());
}

void MainWindow::replyReadEnd(ArrivedReply const &reply, bool ok)
{
    m_replyReadingRequestId.clear();
    m_replyReadingAnswered = true;
    // A refusal parks what it refused until it changes; a failure goes
    // again at the next pass.
    dashboardSaveRead(reply.dashboardSave, reply.outcome == ServiceOutcome::Refused);
    m_exports->m_exportReadingTicket = 0;
    analyticsReplyDone(reply);
    if (!ok) {
        qDebug() << "MainWindow::networkReply - problem parsing the reply";
        if (reply.live)
            requestQueueLiveLost();
    }
    sensorNetworkWriteRead(reply.commandWrite, ok, reply.outcome, reply.message);
    if (reply.exportTicket)
        exportChunkAnswered(reply.exportTicket, ok && reply.status < 400 && m_exports->m_exportReadingMerged,
                            reply.status >= 400 ? QLatin1String("HTTP ") + QString::number(reply.status) : QString());
    if (reply.logIn && !m_logInReplyHandled && !m_settingsDialog) {
        // Refused credentials come with an Error element, already shown.
        if (m_replyErrorShown)
            return;
        Prompt::critical(this, translate("Log-in failed"),
                         reply.outcome == ServiceOutcome::Answered
                             ? translate("The central service sent a reply that could not be read.")
                             : reply.message);
    }
}
