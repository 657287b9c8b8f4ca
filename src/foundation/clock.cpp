/*
 * Tells the time through one replaceable function, which the date methods go through too.
 */
#include "clock.h"

namespace {
std::function<qint64()> &source()
{
    // Built on first use, so it is ready even for calls made during static initialisation.
    static std::function<qint64()> s;
    return s;
}
}

qint64 Clock::currentMSecsSinceEpoch()
{
    auto const &s = source();
    return s ? s() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Clock::currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

QDateTime Clock::currentWholeSecond()
{
    QDateTime now = currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return now;
}

void Clock::setSource(std::function<qint64()> s)
{
    source() = std::move(s);
}
