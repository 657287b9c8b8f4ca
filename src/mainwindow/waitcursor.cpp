#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QNetworkReply>

WaitCursor::~WaitCursor()
{
    restore();
}

WaitCursor::Ticket WaitCursor::hold()
{
    // Someone emptied the stack while shares were out: those count as taken
    // back, and this share shows the cursor anew.
    if (!m_tickets.isEmpty() && !QGuiApplication::overrideCursor()) {
        m_orphans.unite(m_tickets);
        m_tickets.clear();
        m_shown = false;
    }
    if (m_tickets.isEmpty()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
    Ticket const ticket = m_next++;
    m_tickets.insert(ticket);
    return ticket;
}

void WaitCursor::hold(QNetworkReply *reply)
{
    if (!reply || m_replies.contains(reply))
        return;
    m_replies.insert(reply, hold());
    connect(reply, &QObject::destroyed, this, &WaitCursor::replyDestroyed);
}

void WaitCursor::release(Ticket ticket)
{
    if (m_orphans.remove(ticket))
        return;
    if (m_tickets.remove(ticket) && m_tickets.isEmpty())
        restore();
}

void WaitCursor::release(QNetworkReply const *reply)
{
    releaseHolder(reply);
}

// Only the address is used: the reply is half gone.
void WaitCursor::replyDestroyed(QObject *reply)
{
    releaseHolder(reply);
}

void WaitCursor::releaseHolder(QObject const *reply)
{
    auto it = m_replies.find(reply);
    if (it == m_replies.end())
        return;
    Ticket const ticket = it.value();
    m_replies.erase(it);
    release(ticket);
}

void WaitCursor::restore()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
    m_shown = false;
}
