/*
 * Checks the Prompt functions in two ways: with scripted answers, and with the real message box,
 * driven by a timer from inside its own event loop. A scripted test builds a Prompt::Script,
 * queues answers, calls Prompt, and then compares the returned values and the records kept in
 * shown(). Answers are used up in the order they were queued; once they run out, a box returns its
 * default button, a dialog is rejected and a file name comes back empty. A script lasts as long as
 * its local scope, and the tests of the real box create none, so that their box really opens.
 */
#include "prompt.h"
#include "widgettestsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QTest>

namespace {

// Accepts only with a name, as a real dialog with a check would.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        setWindowTitle(QStringLiteral("Name"));
        // The dialog is the parent and deletes the field with itself.
        edit = new QLineEdit(this);
    }
    // With an empty name this returns without calling QDialog::accept(), so the dialog is neither
    // closed nor given the Accepted result.
    void accept() override
    {
        if (!edit->text().isEmpty())
            QDialog::accept();
    }
    QLineEdit *edit;
};

}

class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void boxesAreRecordedAndAnsweredInOrder()
    {
        Prompt::Script script;
        script.answer(QMessageBox::No);
        script.answer(QMessageBox::Retry);
        QWidget parent;
        QCOMPARE(Prompt::question(&parent, QStringLiteral("Delete"), QStringLiteral("Delete it?")),
                 QMessageBox::No);
        QCOMPARE(Prompt::critical(nullptr, QStringLiteral("Error"), QStringLiteral("Broken"),
                                  QMessageBox::Retry | QMessageBox::Cancel),
                 QMessageBox::Retry);
        // Two answers were queued and two calls made, so zero left shows that each call took
        // exactly one.
        QCOMPARE(script.pending(), 0);

        QCOMPARE(script.shown().size(), 2);
        Prompt::Shown const &q = script.shown().at(0);
        QCOMPARE(int(q.kind), int(Prompt::Kind::Question));
        QCOMPARE(q.title, QStringLiteral("Delete"));
        QCOMPARE(q.text, QStringLiteral("Delete it?"));
        QCOMPARE(q.parent, &parent);
        // The call above named no buttons, so Yes and No are what question() offers by itself.
        QCOMPARE(q.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(int(script.shown().at(1).kind), int(Prompt::Kind::Critical));
    }

    void withoutAnswersABoxTakesItsDefault_data()
    {
        // The buttons travel as int, which needs no metatype declaration, and are cast back in the
        // test.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("expected");
        // No is expected although Yes stands before it: a named default wins over the first
        // button.
        QTest::newRow("named default") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
                                       << int(QMessageBox::No);
        // NoButton names no default, so the first button offered, Save, is expected.
        QTest::newRow("first button") << int(QMessageBox::Save | QMessageBox::Discard)
                                      << int(QMessageBox::NoButton) << int(QMessageBox::Save);
        QTest::newRow("ok only") << int(QMessageBox::Ok) << int(QMessageBox::NoButton) << int(QMessageBox::Ok);
    }
    void withoutAnswersABoxTakesItsDefault()
    {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, expected);
        Prompt::Script script;
        QCOMPARE(int(Prompt::warning(nullptr, QStringLiteral("W"), QStringLiteral("T"),
                                     QMessageBox::StandardButtons(buttons),
                                     QMessageBox::StandardButton(defaultButton))),
                 expected);
        QCOMPARE(int(script.shown().at(0).kind), int(Prompt::Kind::Warning));
    }

    void dialogIsFilledAndGoesThroughItsOwnAccept()
    {
        Prompt::Script script;
        script.answer(QDialog::Accepted);  // no name: the dialog's check refuses
        // The function fills the field before the dialog is accepted, so the check in accept()
        // finds a name this time. The cast holds because this test runs no dialog but a
        // NameDialog.
        script.answer(QDialog::Accepted, [](QDialog *d) {
            static_cast<NameDialog *>(d)->edit->setText(QStringLiteral("Greenhouse"));
        });
        NameDialog dialog;
        // Accepted was scripted, yet Rejected comes back: the result is what the dialog's own
        // accept() left behind, not the queued value.
        QCOMPARE(Prompt::exec(&dialog), int(QDialog::Rejected));
        QCOMPARE(Prompt::exec(&dialog), int(QDialog::Accepted));
        QCOMPARE(dialog.edit->text(), QStringLiteral("Greenhouse"));
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(int(script.shown().at(1).kind), int(Prompt::Kind::Dialog));
        QCOMPARE(script.shown().at(1).title, QStringLiteral("Name"));
        QCOMPARE(script.shown().at(1).dialog, &dialog);
        // Run out of answers: rejected, not shown.
        QCOMPARE(Prompt::exec(&dialog), int(QDialog::Rejected));
    }

    void saveFileNamesAreAnsweredInOrderThenCancelled()
    {
        Prompt::Script script;
        script.answerFileName(QStringLiteral("/tmp/chosen.txt"));
        // An empty name in the queue is an answer too: it stands for a cancelled dialog and uses
        // up one place.
        script.answerFileName(QString());
        QWidget parent;
        QString const filter = QStringLiteral("Text Files (*.txt)");
        QCOMPARE(Prompt::saveFileName(&parent, QStringLiteral("Export Device"), QStringLiteral("/tmp/a.txt"), filter),
                 QStringLiteral("/tmp/chosen.txt"));
        QCOMPARE(Prompt::saveFileName(&parent, QStringLiteral("Export Device"), QStringLiteral("/tmp/b.txt"), filter),
                 QString());
        // Answers used up: cancelled, like a user closing the dialog.
        QCOMPARE(Prompt::saveFileName(nullptr, QStringLiteral("Export"), QStringLiteral("/tmp/c.txt"), filter),
                 QString());
        // Three records for two answers: the call made after the queue ran out is recorded as
        // well.
        QCOMPARE(script.shown().size(), 3);
        Prompt::Shown const &first = script.shown().at(0);
        QCOMPARE(int(first.kind), int(Prompt::Kind::SaveFile));
        QCOMPARE(first.title, QStringLiteral("Export Device"));
        // For a file dialog the text of the record is the proposed path.
        QCOMPARE(first.text, QStringLiteral("/tmp/a.txt"));
        QCOMPARE(first.filter, filter);
        QCOMPARE(first.parent, &parent);
        QCOMPARE(script.shown().at(2).text, QStringLiteral("/tmp/c.txt"));
    }

    void realBoxShowsMarkupAsPlainText()
    {
        // No answerer: the real box, closed from the event loop.
        int format = -1;
        QString text;
        // Must be armed before critical(), which blocks in the box's event loop until the box is
        // closed; the timer fires inside that loop. If no box is found, format stays -1 and the
        // comparison below fails.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            format = int(box->textFormat());
            text = box->text();
            // Ends the box's event loop, so that critical() returns Ok. Text and format are read
            // before this, while the box is certainly there.
            box->done(QMessageBox::Ok);
        });
        QCOMPARE(Prompt::critical(nullptr, QStringLiteral("Problem exporting"), QStringLiteral("<b>Tank</b> & co")),
                 QMessageBox::Ok);
        QCOMPARE(format, int(Qt::PlainText));
        QCOMPARE(text, QStringLiteral("<b>Tank</b> & co"));
    }

    void realBoxIsAsWideAsItsTitle_data()
    {
        QTest::addColumn<bool>("throughExec");
        // The same width is asked of a box that Prompt builds and of one that the caller builds
        // and hands to exec().
        QTest::newRow("critical box") << false;
        QTest::newRow("box of its own through exec") << true;
    }

    // A short message under the long title of a service error: the title
    // bar must hold the whole title, in a bold font, beside its buttons.
    void realBoxIsAsWideAsItsTitle()
    {
        QFETCH(bool, throughExec);
        QString const title = QStringLiteral("Quorvane Webservice Error");
        int width = -1;
        QString shownTitle;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            shownTitle = box->windowTitle();
            WidgetTest::render(box, throughExec ? QStringLiteral("prompt_exec_title")
                                                : QStringLiteral("prompt_critical_title"));
            box->done(QMessageBox::Ok);
        });
        if (throughExec) {
            QMessageBox box(QMessageBox::Critical, title, QStringLiteral("Bad reply"), QMessageBox::Ok);
            Prompt::exec(&box);
        } else {
            Prompt::critical(nullptr, title, QStringLiteral("Bad reply"));
        }
        QCOMPARE(shownTitle, title);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title measured in bold plus 120 pixels for what stands beside it: a title of 200
        // pixels asks for a box of at least 320. A width still at -1, when no box was found, fails
        // too.
        int const needed = QFontMetrics(bold).horizontalAdvance(title) + 120;
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    void scriptEndsAnswering()
    {
        {
            // Created and destroyed at once, so that the answerer set below comes after a script
            // has ended.
            Prompt::Script script;
        }
        int calls = 0;
        Prompt::setAnswerer([&calls](Prompt::Shown const &) {
            ++calls;
            return int(QMessageBox::Abort);
        });
        QCOMPARE(Prompt::information(nullptr, QStringLiteral("I"), QStringLiteral("T")), QMessageBox::Abort);
        QCOMPARE(calls, 1);
        // The answerer refers to the local `calls`; left in place, it would outlive that variable.
        Prompt::setAnswerer({});
    }
};

// QTEST_MAIN rather than the guiless form, because the tests create widgets and run modal boxes.
QTEST_MAIN(TestPrompt)
#include "test_prompt.moc"
