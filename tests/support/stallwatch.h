#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <time.h>

// Watches a 10 ms timer on the GUI thread: the longest gap between its ticks
// is how long the window stood still. The GUI thread's own processor time in
// that gap tells a window busy with a reply from one that waited for a
// processor on a loaded machine; tests bound that, benchmarks report both.
class StallWatch
{
public:
    StallWatch()
    {
        restart();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_clock.restart());
            qint64 const busy = threadCpuMs();
            m_longestBusy = qMax(m_longestBusy, busy - m_busyAt);
            m_busyAt = busy;
        });
        m_timer.start(10);
    }
    qint64 longestMs() const { return qMax(m_longest, m_clock.elapsed()); }
    qint64 longestBusyMs() const { return qMax(m_longestBusy, threadCpuMs() - m_busyAt); }
    void restart()
    {
        m_longest = 0;
        m_longestBusy = 0;
        m_clock.restart();
        m_busyAt = threadCpuMs();
    }

private:
    static qint64 threadCpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    qint64 m_longestBusy = 0;
    qint64 m_busyAt = 0;
};
