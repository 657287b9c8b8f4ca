#pragma once

#include <QByteArray>
#include <QHash>
#include <QXmlStreamAttributes>
#include <QtGlobal>

class Authentication;
class QEvent;
class QObject;

// Counts the user's mouse presses on the client's widgets and keeps what is
// to be uploaded. The count goes down only by what the service acknowledges
// for an upload of this account; an upload sends only what is not already on
// its way, and one that ends without an acknowledgement gives its share back
// for the next upload. Times come from the Clock seam.
class AnalyticsClickCounter
{
public:
    // An upload to send: `id` names it until its reply ends; 0 means nothing
    // is to be sent.
    struct Upload
    {
        quint64 id = 0;
        int count = 0;
        explicit operator bool() const { return id != 0; }
    };

    // The counting step of the application's event filter: a mouse-button
    // press to a widget counts unless it comes within 2 ms of the last one
    // counted (one press that reaches a widget and then its parents).
    void countEvent(QObject *receiver, QEvent *event);
    void countPress();

    int count() const { return m_count; }
    qint64 lastPress() const { return m_lastPress; }
    // Presses on their way in uploads not yet ended.
    int inFlight() const;

    // The presses to upload now for the account, marked as on their way.
    // Nothing when no account is chosen, or when nothing is left that is not
    // on its way already (a count at or below 0 becomes 0).
    Upload startUpload(Authentication const &account);
    // The body of the PUT of an upload.
    static QByteArray uploadBody(int count);

    // A "StatisticsClicksPut" read in the reply of upload `id`: lowers the
    // count by its "Count" (never below 0). False, changing nothing, when `id`
    // is not an upload of this account still waiting for its answer.
    bool acknowledge(quint64 id, QXmlStreamAttributes const &attributes);
    // The reply of upload `id` has ended (after its parse, or failed): without
    // an acknowledgement its share is sent again by the next upload.
    void uploadEnded(quint64 id);

    // The account is being left (switch or log-out), after its last upload
    // was started: the count restarts at 0, and answers to the uploads made
    // so far no longer change it.
    void accountLeft();

private:
    int m_count = 0;
    qint64 m_lastPress = 0;
    quint64 m_nextId = 1;
    QHash<quint64, int> m_pending; // upload id to the presses it carries
};
