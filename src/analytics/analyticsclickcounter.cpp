/*
 * Tallies presses in m_count and records in m_pending how many of them each open upload carries.
 * startUpload hands out the difference under a new id, and uploadEnded only drops the record,
 * which frees unacknowledged presses for the next upload. acknowledge has to run before
 * uploadEnded for the same id, because an id no longer in m_pending is refused.
 */
#include "analyticsclickcounter.h"

#include "authentication.h"
#include "clock.h"

#include <QEvent>
#include <QObject>

#include <limits>

void AnalyticsClickCounter::countEvent(QObject *receiver, QEvent *event)
{
    // Runs for every event of the application: the type is tested first and
    // the clock read only for presses.
    if (event->type() != QEvent::MouseButtonPress || !receiver || !receiver->isWidgetType())
        return;
    countPress();
}

void AnalyticsClickCounter::countPress()
{
    qint64 const now = Clock::currentMSecsSinceEpoch();
    // After a press counted at 1000, one at 1002 is dropped and one at 1003 counts; dropped
    // presses do not extend the window.
    if (now <= m_lastPress + 2)
        return;
    if (m_count < std::numeric_limits<int>::max())
        ++m_count;
    m_lastPress = now;
}

int AnalyticsClickCounter::inFlight() const
{
    qint64 sum = 0;
    for (int share : m_pending)
        sum += share;
    return int(qMin<qint64>(sum, std::numeric_limits<int>::max()));
}

AnalyticsClickCounter::Upload AnalyticsClickCounter::startUpload(Authentication const &account)
{
    if (account.organisationBaseUrl.isEmpty() || account.organisationShortName.isEmpty()
        || account.username.isEmpty())
        return {};
    if (m_count <= 0) {
        m_count = 0;
        return {};
    }
    // With 10 counted and 7 in flight, this upload carries 3.
    int const share = m_count - inFlight();
    if (share <= 0)
        return {};
    Upload upload;
    upload.id = m_nextId++;
    upload.count = share;
    m_pending.insert(upload.id, share);
    return upload;
}

QByteArray AnalyticsClickCounter::uploadBody(int count)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><StatisticsClicks Count=\"")
         + QByteArray::number(count) + QByteArrayLiteral("\"/>");
}

bool AnalyticsClickCounter::acknowledge(quint64 id, QXmlStreamAttributes const &attributes)
{
    if (!m_pending.contains(id))
        return false;
    // Without a "Count" nothing is acknowledged: the share stays on its way
    // until the reply ends and then goes back.
    if (!attributes.hasAttribute(QLatin1String("Count")))
        return true;
    m_pending.remove(id);
    // A "Count" that is not a number reads as 0: the share is released but the total stays.
    qint64 const left = qint64(m_count) - attributes.value(QLatin1String("Count")).toInt();
    m_count = int(qBound<qint64>(0, left, std::numeric_limits<int>::max()));
    return true;
}

void AnalyticsClickCounter::uploadEnded(quint64 id)
{
    m_pending.remove(id);
}

void AnalyticsClickCounter::accountLeft()
{
    // m_nextId is kept, so a late reply's id cannot match a newer upload.
    m_count = 0;
    m_lastPress = 0;
    m_pending.clear();
}
