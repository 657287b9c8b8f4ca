#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <functional>

// The time the request queue and the write-back timers go by. Tests set a
// source to move time on without waiting; an empty source is the system clock.
namespace Clock {
qint64 currentMSecsSinceEpoch();
QDateTime currentDateTime();
// The current time in whole seconds, as the time bar's editors and the
// service's stamps have it.
QDateTime currentWholeSecond();
void setSource(std::function<qint64()> source);
}
