#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

// Every modal message box and every dialog exec() goes through here, so that
// a test can answer them instead of a user.
//
// Without an answerer the boxes and dialogs are shown as usual. With one, it
// is called with what would have been shown and its result is returned
// instead: a QMessageBox::StandardButton for the boxes, a QDialog::DialogCode
// (or any done() code) for exec(). For exec() the answerer may fill in the
// dialog's fields first; Accepted then goes through the dialog's accept(), so
// its own checks run, anything else through reject().
//
// Tests usually take a Prompt::Script, which queues answers and records what
// was shown for the lifetime of the object.
namespace Prompt {

enum class Kind { Critical, Information, Warning, Question, Dialog, SaveFile };

struct Shown
{
    Kind kind = Kind::Information;
    QString title;
    QString text;  // empty for dialogs
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QWidget *parent = nullptr;
    QDialog *dialog = nullptr;  // for Kind::Dialog
    // For Kind::SaveFile: title is the caption, text the proposed name; the
    // answerer writes the chosen name here (left empty: cancelled).
    QString filter;
    QString *fileName = nullptr;
};

using Answerer = std::function<int(Shown const &)>;
// An empty answerer shows the boxes for real again.
void setAnswerer(Answerer answerer);

QMessageBox::StandardButton critical(QWidget *parent, QString const &title, QString const &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton information(QWidget *parent, QString const &title, QString const &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton warning(QWidget *parent, QString const &title, QString const &text,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
QMessageBox::StandardButton question(QWidget *parent, QString const &title, QString const &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::StandardButtons(
                                         QMessageBox::Yes | QMessageBox::No),
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
int exec(QDialog *dialog);
// Widens a message box to the width its title needs; exec() does it for the
// boxes it shows.
void fitTitle(QMessageBox *box);
// A save-file dialog; the chosen name, or empty when cancelled.
QString saveFileName(QWidget *parent, QString const &caption, QString const &proposed, QString const &filter);

// Installs itself as the answerer while it lives. Answers are taken in order;
// when they run out, a box gets its default button (its first button when it
// names none), a dialog is rejected and a save-file dialog cancelled.
class Script
{
public:
    Script();
    ~Script();
    Script(Script const &) = delete;
    Script &operator=(Script const &) = delete;

    // fill, when given, runs on the dialog before the answer is applied.
    void answer(int result, std::function<void(QDialog *)> fill = {});
    // The name a save-file dialog returns; empty cancels it.
    void answerFileName(QString const &fileName);

    QList<Shown> const &shown() const { return m_shown; }
    int pending() const { return m_answers.size(); }

private:
    int next(Shown const &shown);

    struct Answer
    {
        int result;
        std::function<void(QDialog *)> fill;
        QString fileName;
    };
    QList<Answer> m_answers;
    QList<Shown> m_shown;
};

}
