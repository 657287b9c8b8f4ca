#pragma once

#include <QFile>
#include <QList>

// The resident memory of this process in bytes, for tests that bound what a
// reply may cost; 0 where /proc is not there.
inline qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    QList<QByteArray> const fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : 0;
}
