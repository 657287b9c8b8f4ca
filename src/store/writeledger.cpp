/*
 * Keeps counts of open writes and removals for a record, and stamps from one shared counter, so
 * that a read's reply can be weighed against what happened since the read left. A stamp is taken
 * by moving m_clock on first, so a later event has a higher number. The queries compare stamps
 * with departedAt, the value of now() at the read's departure, and add no entries. The comparison
 * is strict: a stamp equal to departedAt was made before the read left.
 */
#include "writeledger.h"

void WriteLedger::writeSent(QString const &collection, int id)
{
    Entry &e = m_entries[collection][id];
    ++e.writesOpen;
    e.writtenAt = ++m_clock;
}

void WriteLedger::writeEnded(QString const &collection, int id, Ending ending)
{
    Entry &e = m_entries[collection][id];
    // An ending without a noted send leaves the count at zero; a negative one would hide the next
    // open write.
    if (e.writesOpen > 0)
        --e.writesOpen;
    // Each ending sets this anew, so a confirmed or refused write also clears a mark left by
    // edited().
    e.unsaved = ending == Ending::Unknown;
    // A refusal leaves the service as it was: the reply tells it.
    if (ending != Ending::Refused)
        e.writtenAt = ++m_clock;
}

void WriteLedger::written(QString const &collection, int id)
{
    Entry &e = m_entries[collection][id];
    e.unsaved = false;
    e.writtenAt = ++m_clock;
}

void WriteLedger::edited(QString const &collection, int id)
{
    m_entries[collection][id].unsaved = true;
}

void WriteLedger::abandoned(QString const &collection, int id)
{
    // find() instead of operator[], so that an unknown record gets no entry.
    const auto records = m_entries.find(collection);
    if (records == m_entries.end())
        return;
    const auto found = records->find(id);
    if (found != records->end())
        found->unsaved = false;
}

void WriteLedger::removalSent(QString const &collection, int id)
{
    Entry &e = m_entries[collection][id];
    ++e.removalsOpen;
    ++m_clock;
}

void WriteLedger::removalEnded(QString const &collection, int id, Ending ending)
{
    Entry &e = m_entries[collection][id];
    if (e.removalsOpen > 0)
        --e.removalsOpen;
    // A refusal stamps nothing: once no removal is open, the reply decides again.
    if (ending == Ending::Confirmed)
        e.removedAt = ++m_clock;
    else if (ending == Ending::Unknown)
        e.unknownAt = ++m_clock;
}

WriteLedger::Entry const *WriteLedger::entry(QString const &collection, int id) const
{
    const auto records = m_entries.constFind(collection);
    if (records == m_entries.constEnd())
        return nullptr;
    const auto found = records->constFind(id);
    return found == records->constEnd() ? nullptr : &*found;
}

bool WriteLedger::holds(Entry const &e, quint64 departedAt)
{
    // The tests of keepsCopy() and undecided() in one: a change there belongs here too.
    return e.writesOpen > 0 || e.unsaved || e.writtenAt > departedAt || e.removalsOpen > 0 || e.unknownAt > departedAt;
}

bool WriteLedger::keepsCopy(QString const &collection, int id, quint64 departedAt) const
{
    Entry const *e = entry(collection, id);
    return e && (e->writesOpen > 0 || e->unsaved || e->writtenAt > departedAt);
}

bool WriteLedger::staysRemoved(QString const &collection, int id, quint64 departedAt) const
{
    Entry const *e = entry(collection, id);
    // With removedAt 5, a read that left at 4 may not bring the record back; one that left at 5
    // may.
    return e && e->removedAt > departedAt;
}

bool WriteLedger::undecided(QString const &collection, int id, quint64 departedAt) const
{
    Entry const *e = entry(collection, id);
    return e && (e->removalsOpen > 0 || e->unknownAt > departedAt);
}

bool WriteLedger::removalOut(QString const &collection, int id) const
{
    Entry const *e = entry(collection, id);
    return e && e->removalsOpen > 0;
}

bool WriteLedger::removed(QString const &collection, int id) const
{
    Entry const *e = entry(collection, id);
    // removedAt is never set back to 0, so this stays true after later writes.
    return e && e->removedAt > 0;
}

QList<int> WriteLedger::heldAgainst(QString const &collection, quint64 departedAt) const
{
    QList<int> ids;
    const auto records = m_entries.constFind(collection);
    if (records == m_entries.constEnd())
        return ids;
    // A record once confirmed as removed is left out here, whatever departedAt is.
    for (auto it = records->cbegin(); it != records->cend(); ++it)
        if (holds(it.value(), departedAt) && it.value().removedAt == 0)
            ids.append(it.key());
    return ids;
}

QList<int> WriteLedger::removedSince(QString const &collection, quint64 departedAt) const
{
    QList<int> ids;
    const auto records = m_entries.constFind(collection);
    if (records == m_entries.constEnd())
        return ids;
    for (auto it = records->cbegin(); it != records->cend(); ++it)
        if (it.value().removedAt > departedAt)
            ids.append(it.key());
    return ids;
}
