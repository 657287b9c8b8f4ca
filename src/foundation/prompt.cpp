/*
 * Sends each prompt either to the screen or to one process-wide answerer. With an answerer set,
 * the call packs what the user would have seen into a Shown and takes the reply from there;
 * otherwise the real box or dialog runs. Script is such an answerer: it records every Shown and
 * replies from a queue that the test fills beforehand.
 */
#include "prompt.h"

#include <QFileDialog>
#include <QGridLayout>

namespace {

Prompt::Answerer &answerer()
{
    static Prompt::Answerer a;
    return a;
}

QMessageBox::StandardButton box(Prompt::Kind kind, QWidget *parent, QString const &title, QString const &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // A reference, not a copy: the answerer has to stay installed until its call returns.
    if (Prompt::Answerer const &a = answerer()) {
        Prompt::Shown shown;
        shown.kind = kind;
        shown.title = title;
        shown.text = text;
        shown.buttons = buttons;
        shown.defaultButton = defaultButton;
        shown.parent = parent;
        return QMessageBox::StandardButton(a(shown));
    }
    // Texts often carry names from the service or from other users: shown as
    // they are, never read as markup.
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Prompt::Kind::Critical:
        icon = QMessageBox::Critical;
        break;
    case Prompt::Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Prompt::Kind::Question:
        icon = QMessageBox::Question;
        break;
    // Information keeps the icon set above; the other two kinds are not passed in by the callers
    // of box() and stand here to complete the switch.
    case Prompt::Kind::Information:
    case Prompt::Kind::Dialog:
    case Prompt::Kind::SaveFile:
        break;
    }
    QMessageBox shown(icon, title, text, buttons, parent);
    shown.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        shown.setDefaultButton(defaultButton);
    Prompt::fitTitle(&shown);
    return QMessageBox::StandardButton(shown.exec());
}

}

// A short text makes a narrow box, whose title the window manager then cuts
// short. The box is kept as wide as its title in a bold title-bar font,
// beside the bar's icon and buttons. The box makes its layout anew when the
// icon or the texts change: called last, right before it is shown.
void Prompt::fitTitle(QMessageBox *box)
{
    auto *grid = qobject_cast<QGridLayout *>(box->layout());
    if (!grid)
        return;
    QFont font = box->font();
    font.setBold(true);
    int const titleBar = QFontMetrics(font).horizontalAdvance(box->windowTitle()) + 160;
    // A spacer without height in a new last row, across all columns, so that its fixed width holds
    // the whole grid open. A title 300 pixels wide asks for 460. The layout takes ownership of the
    // item.
    grid->addItem(new QSpacerItem(titleBar, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

namespace {

// Goes through the button bits upwards, so "first" means the lowest value, not the place on
// screen: Yes | No gives Yes (0x4000 comes before 0x10000). With no button set the answer is Ok.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons)
{
    for (int bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        if (buttons & bit)
            return QMessageBox::StandardButton(bit);
    }
    return QMessageBox::Ok;
}

}

void Prompt::setAnswerer(Answerer a)
{
    answerer() = std::move(a);
}

QMessageBox::StandardButton Prompt::critical(QWidget *parent, QString const &title, QString const &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return box(Kind::Critical, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompt::information(QWidget *parent, QString const &title, QString const &text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    return box(Kind::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompt::warning(QWidget *parent, QString const &title, QString const &text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    return box(Kind::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton Prompt::question(QWidget *parent, QString const &title, QString const &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return box(Kind::Question, parent, title, text, buttons, defaultButton);
}

int Prompt::exec(QDialog *dialog)
{
    Answerer const &a = answerer();
    if (!a) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            fitTitle(box);
        return dialog->exec();
    }
    Shown shown;
    shown.kind = Kind::Dialog;
    shown.title = dialog->windowTitle();
    shown.parent = dialog->parentWidget();
    shown.dialog = dialog;
    int const code = a(shown);
    // The dialog was never shown, but is ended through its own slots, as a click on its buttons
    // would end it.
    if (code == QDialog::Accepted)
        dialog->accept();
    else if (code == QDialog::Rejected)
        dialog->reject();
    else
        dialog->done(code);
    // Asked of the dialog instead of returning code: an accept() that refuses the input leaves the
    // result as it was, which is Rejected for a dialog that has not finished before.
    return dialog->result();
}

QString Prompt::saveFileName(QWidget *parent, QString const &caption, QString const &proposed, QString const &filter)
{
    Answerer const &a = answerer();
    if (!a)
        return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
    QString chosen;
    Shown shown;
    shown.kind = Kind::SaveFile;
    shown.title = caption;
    shown.text = proposed;
    shown.filter = filter;
    shown.parent = parent;
    // Points at a local, so it is good only during the call below; a Shown recorded by Script must
    // not be followed through it later.
    shown.fileName = &chosen;
    // The returned code is not looked at: only the name tells a choice from a cancel.
    a(shown);
    return chosen;
}

Prompt::Script::Script()
{
    // The answerer holds this object's address, so the Script has to stay where it was made.
    setAnswerer([this](Shown const &shown) { return next(shown); });
}

Prompt::Script::~Script()
{
    // Leaves no answerer at all, not the one from before: once an inner Script ends, an outer one
    // is no longer asked.
    setAnswerer({});
}

void Prompt::Script::answer(int result, std::function<void(QDialog *)> fill)
{
    m_answers.append({result, std::move(fill), QString()});
}

void Prompt::Script::answerFileName(QString const &fileName)
{
    m_answers.append({QDialog::Accepted, {}, fileName});
}

int Prompt::Script::next(Shown const &shown)
{
    // Recorded before the queue is looked at, so that prompts without a queued answer show up in
    // shown() too.
    m_shown.append(shown);
    if (m_answers.isEmpty()) {
        if (shown.kind == Kind::Dialog || shown.kind == Kind::SaveFile)
            return QDialog::Rejected;
        if (shown.defaultButton != QMessageBox::NoButton)
            return shown.defaultButton;
        return firstButton(shown.buttons);
    }
    // Taken off the queue before fill runs, so a prompt that fill itself brings up gets the next
    // answer, not this one again.
    Answer const a = m_answers.takeFirst();
    // An entry queued by answer() has an empty name and so cancels a save-file dialog, whatever
    // its result says.
    if (shown.fileName)
        *shown.fileName = a.fileName;
    if (a.fill && shown.dialog)
        a.fill(shown.dialog);
    return a.result;
}
