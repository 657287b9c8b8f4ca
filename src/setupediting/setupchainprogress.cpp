/*
 * Shares one progress box among several chains of requests and words the message for a chain that
 * broke off. The first chain to step while the box is free takes it and locks Add and Close; steps
 * of other chains are ignored until it is released. The number -1 stands for a free box, so no
 * chain may use it.
 */
#include "setupchainprogress.h"

#include <QProgressDialog>
#include <QPushButton>

namespace {
QString const keyPrefix = QStringLiteral("chain ");
}

SetupChainProgress::SetupChainProgress(QWidget *dialog, QPushButton *add, QPushButton *close)
    : m_progressDialog(new QProgressDialog(dialog)), m_add(add), m_close(close)
{
    m_progressDialog->setMinimum(0);
    m_progressDialog->hide();
}

void SetupChainProgress::step(int chain, int maximum, QString const &label, int value)
{
    if (m_shownChain != -1 && m_shownChain != chain)
        return;
    if (m_shownChain == -1) {
        m_shownChain = chain;
        m_progressDialog->setMaximum(maximum);
        m_add->setEnabled(false);
        m_close->setEnabled(false);
    }
    m_progressDialog->setLabelText(label);
    m_progressDialog->setValue(value);
}

void SetupChainProgress::end(int chain)
{
    if (m_shownChain == chain)
        endShown();
}

void SetupChainProgress::endShown()
{
    // Reaching the maximum makes a QProgressDialog reset and hide itself under its default
    // settings.
    m_progressDialog->setValue(m_progressDialog->maximum());
    m_add->setEnabled(true);
    m_close->setEnabled(true);
    m_shownChain = -1;
}

QString SetupChainProgress::key(int chain)
{
    return keyPrefix + QString::number(chain);
}

// Reverses key(): "chain 7" gives 7, while another prefix or a rest that is not a number gives -1.
int SetupChainProgress::chainOf(QString const &key)
{
    if (!key.startsWith(keyPrefix))
        return -1;
    bool ok = false;
    int const chain = key.mid(keyPrefix.size()).toInt(&ok);
    return ok ? chain : -1;
}

namespace SetupChainBreak {

// Refused and ServiceError are clear answers, whereas the other three leave open what the service
// did.
bool mayHaveStored(Why why)
{
    return why == Why::Unanswered || why == Why::Unreadable || why == Why::Failed;
}

QString text(Why why, QString const &serviceError, QString const &left, QString const &maybe)
{
    QString reason;
    switch (why) {
    case Why::Unanswered:
        reason = QStringLiteral("The service could not be reached or did not answer in time.");
        break;
    case Why::Unreadable:
        reason = QStringLiteral("The answer of the service could not be read.");
        break;
    case Why::Failed:
        reason = QStringLiteral("The service could not carry out the request.");
        break;
    case Why::Refused:
        reason = QStringLiteral("The service did not store the change.");
        break;
    case Why::ServiceError:
        reason = serviceError;
        break;
    }
    QString result = reason + QStringLiteral("\n\n") + left;
    // The doubtful part is added only where the outcome is open, so a plain refusal does not
    // suggest that something was stored.
    if (mayHaveStored(why) && !maybe.isEmpty())
        result += QLatin1Char(' ') + maybe;
    return result;
}

QString serviceErrorText(QXmlStreamAttributes const &attributes)
{
    return attributes.value(QLatin1String("Message")).toString() + QStringLiteral("\n(@ ")
        + attributes.value(QLatin1String("Path")).toString() + QLatin1Char(')');
}

}
