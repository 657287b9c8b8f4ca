#include "mainwindow.h"
#include "mainwindow_analyticsstate.h"
#include "mainwindow_exportsstate.h"
#include "mainwindow_sensornetworkstate.h"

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
// The first wait, and each one the user asks for after it.
constexpr int leaveWaitMSecs = 1500;
constexpr int leaveWaitLongerMSecs = 5000;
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
                unsaved = m_settingsDialog->writeBackUnsaved();
            unsaved += dashboardUnsaved();
            unsaved += setupSendersUnsaved();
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
    return (m_settingsDialog && m_settingsDialog->writeBackUnderWay()) || dashboardSaveUnderWay()
        || setupSendersUnderWay();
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
    QString const list = QLatin1String("- ") + unsaved.join(QLatin1String("\n- "));
    QMessageBox box(QMessageBox::Warning, translate("Changes Not Saved"), QString(), QMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("m_unsavedChangesMessageBox"));
    box.setTextFormat(Qt::PlainText);
    if (underWay) {
        box.setText(translate("These changes have not reached the service yet:\n\n%1\n\n"
                              "Wait longer for the service, or leave without them?")
                        .arg(list));
        QPushButton *wait = box.addButton(QMessageBox::Retry);
        wait->setText(translate("Wait Longer"));
        box.setDefaultButton(wait);
        // Escape must not throw the changes away.
        box.setEscapeButton(wait);
    } else {
        box.setText(translate("These changes were not saved:\n\n%1\n\nThey are lost when you leave.").arg(list));
    }
    box.addButton(QMessageBox::Discard)->setText(translate("Leave Without Saving"));
    return Prompt::exec(&box) == QMessageBox::Retry;
}
