#pragma once

#include <QHash>
#include <QObject>
#include <QSet>

class QNetworkReply;

// The application's wait cursor, shared by the requests that want it. It is
// one level of the override-cursor stack while any holder is outstanding;
// each holder gives back its share exactly once, so a reply that set nothing
// takes nothing away and overlapping requests keep it up until the last.
class WaitCursor : public QObject
{
    Q_OBJECT

public:
    using Ticket = quint64;

    WaitCursor() = default;
    ~WaitCursor() override;
    WaitCursor(WaitCursor const &) = delete;
    WaitCursor &operator=(WaitCursor const &) = delete;

    // A share for a holder that gives it back itself.
    Ticket hold();
    // A share that goes with the reply: when it is read (release(reply)) or,
    // at the latest, when it is destroyed.
    void hold(QNetworkReply *reply);
    // No effect for 0, for a ticket given back already or a reply that
    // holds nothing.
    void release(Ticket ticket);
    void release(QNetworkReply const *reply);

    int holders() const { return m_tickets.size() + m_orphans.size(); }

private:
    void replyDestroyed(QObject *reply);
    void releaseHolder(QObject const *reply);
    void restore();

    QSet<Ticket> m_tickets;
    // Shares out when the stack was emptied elsewhere: they hold nothing now.
    QSet<Ticket> m_orphans;
    QHash<QObject const *, Ticket> m_replies;
    Ticket m_next = 1;
    bool m_shown = false;  // our level is on the stack
};
