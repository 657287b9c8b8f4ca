#include "settingsdialog.h"

#include "servicecall.h"

#include <QLocale>
#include <QNetworkReply>
#include <QUrl>

// A load has no total deadline: a reply that keeps moving, however slowly,
// keeps it running. After the idle time the status bar says so, so that a
// user on a slow link knows what is going on and can log out.
void SettingsDialog::loadWatchStart()
{
    if (!m_loadWatch.isActive()) {
        connect(&m_loadWatch, &QTimer::timeout, this, &SettingsDialog::loadWatchTick, Qt::UniqueConnection);
        m_loadWatch.start(1000);
    }
    m_loadSince.start();
}

void SettingsDialog::loadWatchTick()
{
    if (!initialLoading && !setupLoading) {
        m_loadWatch.stop();
        if (m_loadSlowTold)
            emit loadSlow(QString());
        m_loadSlowTold = false;
        return;
    }
    if (m_loadSince.elapsed() < ServiceCall::transferTimeout())
        return;
    bool const catalogue = initialLoading;
    quint64 const round = catalogue ? m_intake.catalogueRound : m_intake.setupRound;
    QStringList waiting;
    qint64 received = 0;
    for (auto it = m_loadRequests.cbegin(); it != m_loadRequests.cend(); ++it) {
        if (it.value().catalogue != catalogue || it.value().round != round || it.key()->isFinished())
            continue;
        received += ServiceCall::received(it.key());
        waiting << it.key()->url().path().section(QLatin1Char('/'), -1);
    }
    if (waiting.isEmpty())
        return;
    waiting.sort();
    int const all = (catalogue ? catalogueSlots() : setupSlots()).size();
    QString const what = catalogue ? tr("Still loading the configuration of the organisation")
                                   : tr("Still loading the setup");
    emit loadSlow(tr("%1: %2 of %3 replies in; waiting for %4, %5 received so far.")
                      .arg(what)
                      .arg(all - waiting.size())
                      .arg(all)
                      .arg(waiting.join(QLatin1String(", ")), QLocale::c().formattedDataSize(received)));
    m_loadSlowTold = true;
}
