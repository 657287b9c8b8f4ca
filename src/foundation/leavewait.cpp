/*
 * Gives pending writes time to finish before a window is left. run() alternates a bounded wait()
 * with the question box until unsaved() is empty or the user stops waiting. The wait spins a
 * nested event loop, so whatever the callbacks use must outlive it.
 */
#include "leavewait.h"

#include "prompt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace LeaveWait {

void wait(int bound, std::function<bool()> const &done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Finished work returns here, without the 50 ms until the first tick.
    if (done())
        return;
    QEventLoop loop;
    QTimer check;
    check.setInterval(50);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (elapsed.elapsed() >= bound || done())
            loop.quit();
    });
    check.start();
    // Clicks and keys are held back, not dropped: Qt delivers them once events are processed
    // without this flag.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool askWaitLonger(QWidget *parent, QStringList const &unsaved, bool underWay)
{
    auto text = [](char const *source) { return QCoreApplication::translate("MainWindow", source); };
    // join() puts its separator only between entries, so the first needs its own dash: A and B
    // give "- A\n- B".
    QString const list = QLatin1String("- ") + unsaved.join(QLatin1String("\n- "));
    QMessageBox box(QMessageBox::Warning, text("Changes Not Saved"), QString(), QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("m_unsavedChangesMessageBox"));
    box.setTextFormat(Qt::PlainText);
    if (underWay) {
        box.setText(text("These changes have not reached the service yet:\n\n%1\n\n"
                         "Wait longer for the service, or leave without them?")
                        .arg(list));
        QPushButton *waitButton = box.addButton(QMessageBox::Retry);
        waitButton->setText(text("Wait Longer"));
        box.setDefaultButton(waitButton);
        // Escape must not throw the changes away.
        box.setEscapeButton(waitButton);
    } else {
        box.setText(text("These changes were not saved:\n\n%1\n\nThey are lost when you leave.").arg(list));
    }
    box.addButton(QMessageBox::Discard)->setText(text("Leave Without Saving"));
    return Prompt::exec(&box) == QMessageBox::Retry;
}

bool run(QWidget *parent, std::function<bool()> const &underWay, std::function<QStringList()> const &unsaved)
{
    int bound = firstMSecs;
    while (true) {
        wait(bound, [&] { return !underWay(); });
        // Asked after the wait, as writes may have finished meanwhile; an empty list ends the loop
        // even if the bound ran out.
        QStringList const lines = unsaved();
        if (lines.isEmpty())
            return true;
        if (!askWaitLonger(parent, lines, underWay()))
            return false;
        bound = longerMSecs;
    }
}

}
