#include "settingsdialog.h"

#include "joinedreplies.h"

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

// A load's replies together run to hundreds of megabytes: read at once they
// held the window still for seconds. They are read in slices that return to
// the event loop; replies that arrive meanwhile wait (m_intake.busy), so no
// reply is read into the middle of another. A single list may be as large:
// it is read through parseChild(), record by record across slices. While a
// large load is read, nothing is written back and the window's pages wait
// (loadReadHold): a list read halfway is not yet what the service sent, and
// the copies of the records with edits were taken as its reading began.

namespace {
// A slice ends at the first look at the clock past this. The reader looks
// after every tag: a tag of a record list may be a whole record.
constexpr qint64 sliceMs = 20;
constexpr int tokensPerLook = 1;
// Loads from this size on are read over many slices: the pages wait from
// the start, so that an edit being typed is taken before the lists are.
constexpr qint64 holdBytes = 1024 * 1024;
} // namespace

bool SettingsDialog::joinAndParse(bool catalogue)
{
    QList<QByteArray> bodies;
    qint64 bytes = 0;
    for (Slot const &slot : catalogue ? catalogueSlots() : setupSlots()) {
        bodies.append(this->*slot.reply);
        bytes += bodies.last().size();
    }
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
    if (bytes >= holdBytes)
        loadReadHold(true);
    parseStart(m_loadRead);
    // A small load ends here, before the reply that completed it returns.
    loadReadSlice();
    return true;
}

bool SettingsDialog::replyReadInSlices(Arrival const &arrival, PutInfo const &put)
{
    // Whatever it answers: a write's answer may be as large as a list.
    if (arrival.body.size() < holdBytes || m_loadRead)
        return false;
    m_replyRead = std::make_unique<ReplyRead>(ReplyRead{arrival, put});
    parsedReplyBegin(m_replyRead->arrival, &m_replyRead->put);
    auto *buffer = new QBuffer(&m_replyRead->arrival.body, this);
    buffer->open(QIODevice::ReadOnly);
    m_loadRead = buffer;
    m_loadReadCatalogue = false;
    m_loadReadReply = true;
    m_replyReadWhole = false;
    m_loadReadAbandoned = false;
    m_loadReadTimer.setSingleShot(true);
    connect(&m_loadReadTimer, &QTimer::timeout, this, &SettingsDialog::loadReadSlice, Qt::UniqueConnection);
    // The arrival's own count of the intake stays until the read ends.
    loadReadHold(true);
    parseStart(m_loadRead);
    loadReadSlice();
    return true;
}

bool SettingsDialog::replyReadInTurn(qint64 bytes) const
{
    return bytes >= holdBytes || m_intake.busy || !m_intake.waiting.isEmpty();
}

void SettingsDialog::replyReadEnd()
{
    std::unique_ptr<ReplyRead> const read = std::move(m_replyRead);
    if (!read)
        return;
    parsedReplyEnd(read->arrival, read->put, true);
    arrivalEnded(read->arrival, m_replyReadWhole);
}

void SettingsDialog::loadReadSlice()
{
    // A box a handler opened runs the event loop inside a slice: that slice
    // goes on once the box is closed.
    if (!m_loadRead || m_loadReadInSlice)
        return;
    m_loadReadInSlice = true;
    ++m_loadReadSlices;
    // The page write a reply answers may have moved in its table meanwhile.
    if (m_replyRead)
        m_currentPageWrite = pageWriteOf(m_replyRead->arrival.pageWrite);
    QElapsedTimer clock;
    clock.start();
    Step step = Step::Running;
    while (step == Step::Running && !m_loadReadAbandoned && (m_loadReadAtOnce || clock.elapsed() < sliceMs))
        step = parseSteps(tokensPerLook);
    m_loadReadInSlice = false;
    // A smaller load that still meets a list it reads across slices.
    if (step == Step::Running && !m_loadReadAbandoned && childReading())
        loadReadHold(true);
    ++m_loadReadSlices;
    if (m_loadReadAbandoned) {
        // Ended from inside the slice: the handlers refused the rest.
        loadReadStop();
        return;
    }
    if (step == Step::Running) {
        m_loadReadTimer.start(0);
        return;
    }
    loadReadEnd(step == Step::Done);
}

void SettingsDialog::loadReadHold(bool hold)
{
    if (hold == m_loadReadHeld)
        return;
    m_loadReadHeld = hold;
    if (hold) {
        // The field being typed in loses the focus and takes its edit now;
        // it has the focus again once the read has ended.
        // Also in a window of the store's own (a setup dialog), which waits too.
        QWidget *focus = QApplication::focusWidget();
        QWidget *up = focus;
        while (up && up != this)
            up = up->parentWidget();
        m_loadReadFocus = up ? focus : nullptr;
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (m_loadReadFocus && m_loadReadFocus->isActiveWindow())
        m_loadReadFocus->setFocus();
    m_loadReadFocus = nullptr;
}

void SettingsDialog::loadReadClose()
{
    loadReadHold(false);
    m_loadReadAbandoned = false;
    m_loadReadTimer.stop();
    if (reader.exists())
        reader->setDevice(nullptr);
    delete m_loadRead;
    m_loadRead = nullptr;
    // A reply's read ends as the intake ends every reply (its count with it).
    if (m_loadReadReply) {
        m_loadReadReply = false;
        replyReadEnd();
        return;
    }
    m_parsingSentAt = writeLedger.now();
    m_parsingCatalogue = false;
}

void SettingsDialog::loadReadEnd(bool ok)
{
    const bool catalogue = m_loadReadCatalogue;
    const QString readError = ok ? QString() : errorString();
    if (m_loadReadReply) {
        // As a reply read at once: a read error leaves what was read before it.
        if (!ok)
            qDebug().noquote() << "SettingsDialog::networkReply - reply not read to its end:" << readError;
        m_replyReadWhole = ok;
        loadReadClose();
        drainWaiting();
        return;
    }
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
    qDebug().noquote() << "SettingsDialog::loadReadAbandon -"
                       << (m_loadReadReply ? "reply" : m_loadReadCatalogue ? "catalogue" : "setup")
                       << "read ended before its end";
    if (m_loadReadInSlice) {
        // The slice under way stops at the next tag and ends the read.
        m_loadReadAbandoned = true;
        return;
    }
    loadReadStop();
}

void SettingsDialog::loadReadStop()
{
    m_loadReadStopping = true;
    parseStop();
    m_loadReadStopping = false;
    // A reply's read gives the intake's count back as it closes.
    const bool reply = m_loadReadReply;
    loadReadClose();
    if (!reply)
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
