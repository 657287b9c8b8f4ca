#include "settingsdialog.h"

#include "joinedreplies.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

// A load's replies together run to hundreds of megabytes: read at once they
// held the window still for seconds. They are read in slices that return to
// the event loop; replies that arrive meanwhile wait (m_intake.busy), so no
// reply is read into the middle of another. A collection is read whole in
// the slice that meets it, so the collections are whole between slices.

namespace {
// A slice ends at the first look at the clock past this. The reader looks
// after every tag: a tag of the store's may be a whole list, read at once.
constexpr qint64 sliceMs = 20;
constexpr int tokensPerLook = 1;
} // namespace

bool SettingsDialog::joinAndParse(bool catalogue)
{
    QList<QByteArray> bodies;
    for (Slot const &slot : catalogue ? catalogueSlots() : setupSlots())
        bodies.append(this->*slot.reply);
    if (m_loadRead)
        loadReadAbandon();
    // The bodies are read where they stand in their slots: no copy.
    m_loadRead = new JoinedReplies(bodies, this);
    m_loadReadCatalogue = catalogue;
    m_loadReadAbandoned = false;
    m_loadReadTimer.setSingleShot(true);
    connect(&m_loadReadTimer, &QTimer::timeout, this, &SettingsDialog::loadReadSlice, Qt::UniqueConnection);
    ++m_intake.busy;
    m_parsingCatalogue = catalogue;
    m_parsingSentAt = catalogue ? m_catalogueSentAt : m_setupSentAt;
    parseStart(m_loadRead);
    // A small load ends here, before the reply that completed it returns.
    loadReadSlice();
    return true;
}

void SettingsDialog::loadReadSlice()
{
    // A box a handler opened runs the event loop inside a slice: that slice
    // goes on once the box is closed.
    if (!m_loadRead || m_loadReadInSlice)
        return;
    m_loadReadInSlice = true;
    ++m_loadReadSlices;
    QElapsedTimer clock;
    clock.start();
    Step step = Step::Running;
    while (step == Step::Running && (m_loadReadAtOnce || clock.elapsed() < sliceMs))
        step = parseSteps(tokensPerLook);
    m_loadReadInSlice = false;
    ++m_loadReadSlices;
    if (m_loadReadAbandoned) {
        // Ended from inside the slice: the handlers refused the rest.
        parseStop();
        loadReadClose();
        --m_intake.busy;
        QMetaObject::invokeMethod(this, [this] { drainWaiting(); }, Qt::QueuedConnection);
        return;
    }
    if (step == Step::Running) {
        m_loadReadTimer.start(0);
        return;
    }
    loadReadEnd(step == Step::Done);
}

void SettingsDialog::loadReadClose()
{
    m_parsingSentAt = writeLedger.now();
    m_parsingCatalogue = false;
    m_loadReadAbandoned = false;
    m_loadReadTimer.stop();
    if (reader.exists())
        reader->setDevice(nullptr);
    delete m_loadRead;
    m_loadRead = nullptr;
}

void SettingsDialog::loadReadEnd(bool ok)
{
    const bool catalogue = m_loadReadCatalogue;
    const QString readError = ok ? QString() : errorString();
    loadReadClose();
    if (catalogue) {
        if (!ok) {
            loadFailed(true, tr("its reply could not be read (%1)").arg(readError));
        } else {
            initialLoading = false;
            m_intake.releaseHeld();
            m_usersToolButton->click();
        }
    } else if (!ok) {
        loadFailed(false, tr("its reply could not be read (%1)").arg(readError));
    } else {
        if (!loadedSetupIds.contains(loadingSetupId))
            loadedSetupIds.append(loadingSetupId);
        setupLoading = false;
        loadingSetupId = -1;
        m_intake.releaseHeld();
        emit setupSettingsLoaded();
    }
    --m_intake.busy;
    drainWaiting();
}

void SettingsDialog::loadReadAbandon()
{
    if (!m_loadRead)
        return;
    qDebug().noquote() << "SettingsDialog::loadReadAbandon -" << (m_loadReadCatalogue ? "catalogue" : "setup")
                       << "read ended before its end";
    if (m_loadReadInSlice) {
        // The slice under way stops at the next tag and ends the read.
        m_loadReadAbandoned = true;
        return;
    }
    parseStop();
    loadReadClose();
    --m_intake.busy;
    QMetaObject::invokeMethod(this, [this] { drainWaiting(); }, Qt::QueuedConnection);
}

bool SettingsDialog::loadReadOutOfTheWay()
{
    if (!m_loadRead)
        return true;
    // Read between two tags of the load, this document would tear it.
    if (m_loadReadInSlice) {
        qDebug() << "SettingsDialog::parseCombinedReplies - not read: a box of the load being read is open";
        return false;
    }
    // The caller reads the store as its reply leaves it: the load is read
    // to its end first, so that the two do not interleave.
    m_loadReadAtOnce = true;
    while (m_loadRead && !m_loadReadInSlice)
        loadReadSlice();
    m_loadReadAtOnce = false;
    return !m_loadRead;
}
