#pragma once

#include <QString>
#include <QXmlStreamAttributes>

class QProgressDialog;
class QPushButton;
class QWidget;

// The progress dialog and the Add and Close buttons of an add dialog whose
// additions run as chains of requests. At most one chain is on screen; a
// cancelled chain that goes on takes the screen back only when it is free.
class SetupChainProgress
{
public:
    SetupChainProgress(QWidget *dialog, QPushButton *add, QPushButton *close);

    QProgressDialog *dialog() const { return m_progressDialog; }

    // Step `value` of `maximum` of the chain, under `label`.
    void step(int chain, int maximum, QString const &label, int value);
    // The chain is over; the screen goes idle when it showed that chain.
    void end(int chain);
    // Whatever is shown ends (Cancel).
    void endShown();
    int shownChain() const { return m_shownChain; }

    // The request key of a chain and back (-1 for another key).
    static QString key(int chain);
    static int chainOf(QString const &key);

private:
    QProgressDialog *m_progressDialog;
    QPushButton *m_add;
    QPushButton *m_close;
    int m_shownChain = -1;
};

// How a step of an add chain broke off, and the one box that tells it.
namespace SetupChainBreak {
enum class Why {
    Unanswered,    // no HTTP answer: lost, cut off before a status, timed out
    Unreadable,    // an answer whose body could not be read (cut, not XML)
    Failed,        // a readable server failure without the step's record
    Refused,       // a 4xx answer or an Error attribute on the record
    ServiceError,  // an Error element: its message and path
};
// Whether the service may have done the step all the same.
bool mayHaveStored(Why why);
// What went wrong, then what the service holds (`left`), then, when the
// answer was lost, what the step itself may have left (`maybe`).
QString text(Why why, QString const &serviceError, QString const &left, QString const &maybe);
// The text of an Error element's box: Message, "\n(@ ", Path, ")".
QString serviceErrorText(QXmlStreamAttributes const &attributes);
}
