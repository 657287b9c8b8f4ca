#include "mainwindow.h"
#include "mainwindow_exportsstate.h"

#include "prompt.h"
#include "servicecall.h"
#include "settingsdialog.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

namespace {
// A reply whose text stays within this is read at once; past it, the rest
// is read in slices between the window's events.
qint64 const readAtOnceBytes = 4 * 1024 * 1024;
// How long one slice of a parse may hold the window, and the tokens read
// between two looks at the clock.
int const sliceMs = 20;
int const tokensPerLook = 256;
}

QByteArray MainWindow::inflateSections(QByteArray body, bool *overLimit)
{
    InflatingDevice device(std::move(body), ServiceCall::replyLimit());
    QByteArray text = device.overLimit() ? QByteArray() : device.readAll();
    if (overLimit)
        *overLimit = device.overLimit();
    return device.failed() ? QByteArray() : text;
}

bool MainWindow::readReplyBody(QByteArray body, bool logInReply)
{
    InflatingDevice text(std::move(body), ServiceCall::replyLimit());
    if (!replyParseStart(&text, logInReply))
        return false;
    return replyParseEnd(text, parseSteps(-1));
}

namespace {
void tellOverLimit()
{
    qDebug() << "MainWindow::readReplyBody - a compressed section passes the limit of" << ServiceCall::replyLimit()
             << "bytes; the reply is not read";
}
}

bool MainWindow::replyParseStart(InflatingDevice *text, bool logInReply)
{
    if (text->overLimit()) {
        tellOverLimit();
        valuesDropPending();
        sensorNetworkDropPending();
        return false;
    }
    reader->clear();
    m_replyParsing = true;
    m_parsingLogInReply = logInReply;
    parseStart(text);
    return true;
}

bool MainWindow::replyParseEnd(InflatingDevice const &text, Xml::Step step)
{
    // A section found past the limit, or a stream that broke, only as the
    // text was read: nothing of the reply counts.
    bool const ok = step == Xml::Step::Done && !text.failed();
    if (text.overLimit()) {
        tellOverLimit();
        valuesDropPending();
    }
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
    // The sections are inflated as the parse reads them, so the reply costs
    // its body and a few buffers, never its whole inflated text.
    m_replyReading->text = std::make_unique<InflatingDevice>(reply.body, ServiceCall::replyLimit());
    replyReadParse();
}

void MainWindow::replyReadParse()
{
    InflatingDevice *text = m_replyReading->text.get();
    if (!replyParseStart(text, m_replyReading->reply.logIn)) {
        replyReadFinish(false);
        return;
    }
    if (text->declaredSize() <= readAtOnceBytes) {
        // Read at once while its text stays small: a small section may hold
        // large ones, which are then read in slices like a large body.
        Xml::Step step = Xml::Step::Running;
        while (step == Xml::Step::Running && text->given() <= readAtOnceBytes)
            step = parseSteps(tokensPerLook);
        if (step != Xml::Step::Running) {
            replyReadFinish(replyParseEnd(*text, step));
            return;
        }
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
        replyReadFinish(replyParseEnd(*m_replyReading->text, Xml::Step::Failed));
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
    replyReadFinish(replyParseEnd(*m_replyReading->text, step));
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
