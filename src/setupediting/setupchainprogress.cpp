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
    m_progressDialog->setValue(m_progressDialog->maximum());
    m_add->setEnabled(true);
    m_close->setEnabled(true);
    m_shownChain = -1;
}

QString SetupChainProgress::key(int chain)
{
    return keyPrefix + QString::number(chain);
}

int SetupChainProgress::chainOf(QString const &key)
{
    if (!key.startsWith(keyPrefix))
        return -1;
    bool ok = false;
    int const chain = key.mid(keyPrefix.size()).toInt(&ok);
    return ok ? chain : -1;
}
