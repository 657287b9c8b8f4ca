#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

// Sets the machine's time zone (TZ) for the lifetime of the object and puts
// back the previous setting afterwards, for tests that need daylight saving.
class LocalZone
{
public:
    explicit LocalZone(QByteArray const &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(LocalZone const &) = delete;
    LocalZone &operator=(LocalZone const &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
