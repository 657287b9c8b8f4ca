#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Every write the client sends, whichever window sends it, and how it
// ended, on one clock. A read notes the clock when it leaves (now()); when
// its reply comes, the ledger tells which records of it the client knows
// better than the reply:
// - a record written after the read left (confirmed, or still under way)
//   keeps the client's copy; so does one whose last write ended unknown,
//   until a later write of it ends: the client's edit is still to be saved;
// - a record whose removal was confirmed after the read left stays removed;
// - a removal still out, or one that ended unknown after the read left, is
//   not decided by the reply: the record stays as the client holds it. Only
//   a read that left after the unknown ending decides it.
// Collections are named by their resource ("Devices", "SetupPlants").
class WriteLedger
{
public:
    enum class Ending { Confirmed, Refused, Unknown };

    quint64 now() const { return m_clock; }

    // A write of a record (an edit, or an addition once its Id is known)
    // went out, and how it ended.
    void writeSent(QString const &collection, int id);
    void writeEnded(QString const &collection, int id, Ending ending);
    // A write the service confirmed, without a send noted here: the store's
    // own write-back keeps its pending edits itself.
    void written(QString const &collection, int id);
    // An edit made here that no write carries yet: the client's copy is
    // kept until a write of it ends.
    void edited(QString const &collection, int id);
    // The user left an edit unsaved and the client's copy went back to what
    // the service was last known to hold: the next read decides the record.
    void abandoned(QString const &collection, int id);

    void removalSent(QString const &collection, int id);
    void removalEnded(QString const &collection, int id, Ending ending);

    // What the reply of a read that left at departedAt may not change.
    bool keepsCopy(QString const &collection, int id, quint64 departedAt) const;
    bool staysRemoved(QString const &collection, int id, quint64 departedAt) const;
    bool undecided(QString const &collection, int id, quint64 departedAt) const;
    // A removal of the record is out: it is offered nowhere meanwhile.
    bool removalOut(QString const &collection, int id) const;
    // Removed, and confirmed so.
    bool removed(QString const &collection, int id) const;

    // The ids of a collection the reply leaves as the client holds them
    // (kept copies and undecided removals), and those it must not bring
    // back.
    QList<int> heldAgainst(QString const &collection, quint64 departedAt) const;
    QList<int> removedSince(QString const &collection, quint64 departedAt) const;

private:
    struct Entry
    {
        int writesOpen = 0;
        quint64 writtenAt = 0;
        // The last write ended unknown: the edit is held as pending.
        bool unsaved = false;
        int removalsOpen = 0;
        quint64 removedAt = 0;
        quint64 unknownAt = 0;
    };
    Entry const *entry(QString const &collection, int id) const;
    static bool holds(Entry const &e, quint64 departedAt);

    quint64 m_clock = 0;
    QHash<QString, QHash<int, Entry>> m_entries;
};
