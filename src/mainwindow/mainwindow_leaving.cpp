#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_exportsstate.h"
#include "mainwindow_sensornetworkstate.h"

#include "leavewait.h"
#include "prompt.h"
#include "settingsdialog.h"
#include "setuprequestsender.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopedValueRollback>

// Leaving an account or closing the window: the store's write-back, the
// dashboard and tile saves and the click upload get their answers before
// the store or the window goes.

namespace {
constexpr int leaveWaitMSecs = LeaveWait::firstMSecs;
constexpr int leaveWaitLongerMSecs = LeaveWait::longerMSecs;
// While waiting, what is still pending goes again at most this often (a
// PUT that failed, an edit made while its PUT was on its way).
constexpr int leaveResendMSecs = 250;
constexpr int leaveCheckMSecs = 50;
}

void MainWindow::pendingFlush()
{
    if (m_pendingFlushing)
        return;
    {
        QScopedValueRollback<bool> const flushing(m_pendingFlushing, true);
        pendingStopLoading();
        analyticsClicksLeaveStart();
        int bound = leaveWaitMSecs;
        while (true) {
            pendingWait(bound);
            QStringList unsaved;
            if (m_settingsDialog)
                unsaved = m_settingsDialog->writeBackUnsaved() + m_settingsDialog->pageWritesOut();
            unsaved += dashboardUnsaved();
            unsaved += setupSendersUnsaved();
            unsaved += sensorNetworkWritesOut();
            if (unsaved.isEmpty() || !pendingAskWaitLonger(unsaved, pendingUnderWay()))
                break;
            bound = leaveWaitLongerMSecs;
        }
    }
    if (m_closeWhenFlushed) {
        m_closeWhenFlushed = false;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                close();
        });
    }
}

void MainWindow::pendingStopLoading()
{
    for (QTimer *timer : {&m_requestTimer, &m_dataUpdateTimer, &m_dataLiveTimer,
                          &m_sensorNetwork->m_sensorNetworkUpdateTimer, &m_sensorNetwork->m_sensorNetworkLiveTimer,
                          &m_analytics->m_analyticsUpdateTimer, &m_analytics->m_analyticsLiveTimer})
        timer->stop();
    // The queue's sends and the export chunks under way; emptying the queue
    // ends the exports too.
    QList<QPointer<QNetworkReply>> sends;
    for (QNetworkReply *reply : m_requestsInFlight.keys() + m_exports->m_exportReplies.keys())
        sends.append(reply);
    requestQueueClear();
    for (QPointer<QNetworkReply> const &reply : qAsConst(sends))
        ServiceCall::abandon(reply.data());
    analyticsLoadsAbort();
}

bool MainWindow::pendingUnderWay()
{
    return (m_settingsDialog && (m_settingsDialog->writeBackUnderWay() || !m_settingsDialog->pageWritesOut().isEmpty()))
        || dashboardSaveUnderWay() || setupSendersUnderWay() || !sensorNetworkWritesOut().isEmpty();
}

bool MainWindow::setupSendersUnderWay()
{
    m_setupSenders.removeAll(nullptr);
    for (SetupRequestSender const *sender : qAsConst(m_setupSenders))
        if (sender->underWay())
            return true;
    return false;
}

QStringList MainWindow::setupSendersUnsaved()
{
    QStringList lines;
    m_setupSenders.removeAll(nullptr);
    for (SetupRequestSender const *sender : qAsConst(m_setupSenders))
        lines += sender->underWayLabels();
    return lines;
}

void MainWindow::pendingWait(int bound)
{
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 sent = -leaveResendMSecs;
    QEventLoop loop;
    // One step: send what may go, then tell whether the wait is over.
    auto step = [&]() {
        analyticsClicksLeaveStep();
        if (elapsed.elapsed() - sent >= leaveResendMSecs) {
            sent = elapsed.elapsed();
            if (m_settingsDialog)
                m_settingsDialog->writeBackNow();
            dashboardUpdate();
        }
        return elapsed.elapsed() >= bound || (!pendingUnderWay() && !analyticsClicksUnderWay());
    };
    if (step())
        return;
    QTimer check;
    check.setInterval(leaveCheckMSecs);
    connect(&check, &QTimer::timeout, &loop, [&] {
        if (step())
            loop.quit();
    });
    check.start();
    // Timers and replies run on; clicks and keys wait until the store or
    // the window has gone.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool MainWindow::pendingAskWaitLonger(QStringList const &unsaved, bool underWay)
{
    return LeaveWait::askWaitLonger(this, unsaved, underWay);
}
