#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <vector>

class Permissions;
class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QNetworkReply;
class QTextEdit;
class QToolButton;

// What every list page of the settings window does the same way: a search
// field that filters, a sorted list whose items carry their object's id,
// the current object kept across a rebuild, names made unique, the sort
// menu, and the pending-update list.
//
// A page makes one on the fly over its own widgets:
//
//   SettingsPage page(m_fooListWidget, m_fooSearchLineEdit);
//   const QStringList words = page.words();
//   for (Foo &foo : foos.items)
//       if (SettingsPage::matches(words, {foo.Name, foo.Description}))
//           page.add(foo.Id, foo.Name);
//   if (QListWidgetItem *item = page.end(ascending, fooCurrent ? fooCurrent->Id : -1))
//       fooItemClicked(item);
//
// Rebuilt so, the list keeps its items from one rebuild to the next and only
// rewrites the rows that differ: a search keystroke in a long list then
// neither frees nor allocates an item per listed object. A page that sets
// more on its items than text and id (colours, icons) empties the list with
// begin() and fills it with append() instead.
//
// Items are looked up by SettingsPage::id(item), never by their text, so two
// objects of one name are each their own item. The list's signals are
// blocked while it is rebuilt and its current item set: the page runs its
// selection once itself for the item end() returns.
class SettingsPage
{
public:
    SettingsPage(QListWidget *list, QLineEdit *search = nullptr);

    // Search words: the text lower-cased, split at each blank, empty pieces
    // dropped.
    QStringList words() const;
    static QStringList words(QString const &text);
    // True when every word occurs (case-sensitively) in at least one of the
    // fields after they are lower-cased. No words: true; no fields and a
    // word: false. The fields are read in place, not copied.
    static bool matches(QStringList const &words, std::initializer_list<QStringView> fields);
    static bool matches(QStringList const &words, QStringList const &fields);
    static bool matches(QStringList const &words, std::vector<QStringView> const &fields);

    // Rebuilding the list: begin() empties it with sorting off, append()
    // adds an item carrying the id, end() sorts and makes the item of
    // currentId current; it returns that item, or null when the id is not
    // listed (then no item is current). A long list of add() shows its
    // first rows at once and the rest between the window's events: when the
    // current one is among the rest, end() returns null and the item is
    // made current, with the list's signals, once it is listed. A list of
    // hundreds of thousands whose order is not known yet (its first sort,
    // or new names) is sorted away from the window's thread: end() returns
    // null, the list keeps what it showed, without its signals, and is
    // rebuilt once the order is found, its current item made current with
    // the list's signals. A lookup of an item waits for it.
    void begin();
    QListWidgetItem *append(int id, QString const &text);
    QListWidgetItem *end(bool ascending, int currentId);
    // Like append(), but the item joins the list only in end(), already in
    // its sorted place: far cheaper for long lists than sorting the view.
    // Without begin(), end() shows exactly the added objects and reuses the
    // items the list holds from its last such rebuild.
    void add(int id, QString const &text);
    // end() for a list that shows its objects in the order they were added
    // and never sorts itself.
    QListWidgetItem *endAsAdded(int currentId);

    // The id an item carries; -1 for none.
    static int id(QListWidgetItem const *item);
    // The id of the current item; -1 without one.
    int currentId() const;
    QListWidgetItem *itemWithId(int id) const;
    // The item of the id; when the search hides it, the search field is
    // emptied and refresh() rebuilds the list first. Null when not listed.
    QListWidgetItem *reveal(int id, std::function<void()> const &refresh);
    // Makes the item current without running the list's signals.
    void setCurrentQuietly(QListWidgetItem *item);

    // A name nobody bears yet: base, else base + separator + 2, 3, ...
    // `taken` leaves out the object being renamed: its own name is free to
    // it, so pasting it over itself or trimming a blank changes nothing.
    static QString uniqueName(QString const &base, std::function<bool(QString const &)> const &taken,
                              QString const &separator = QStringLiteral(" "));
    // Sets the field's text and puts the cursor back where it was.
    static void showKeepingCursor(QLineEdit *field, QString const &text);
    // Shows a record's text from its beginning: a field too narrow for the
    // whole text would otherwise show its end.
    static void showText(QLineEdit *field, QString const &text);
    // Sets the text edit's plain text without its change signal.
    static void setPlainTextQuietly(QTextEdit *edit, QString const &text);
    // Appends the id to the pending-update list unless it is there.
    static void pend(QList<int> &pending, int id);

    // A poll sent for the record of the id; the reply carries the id.
    static QNetworkReply *polled(QNetworkReply *reply, int id);
    // A poll still running for another record than the one shown (-1: none)
    // is abandoned: the record shown is polled at the next tick, not once the
    // old poll has timed out.
    static void abandonPollOfOther(QPointer<QNetworkReply> &reply, int shownId);

    // A POST or PUT body: the XML declaration, one blank unless told
    // otherwise, then the elements.
    static QByteArray body(QString const &elements = QString(), bool blank = true);

    // Sort menus. The texts are translated in the settings window's context.
    static QAction *caption(QMenu *menu, QObject *parent, const char *text);
    static QAction *checkable(QMenu *menu, QObject *parent, const char *text, bool checked);
    static void attach(QToolButton *button, QMenu *menu);
    // Checks one of a pair and unchecks the other.
    static void checkOnly(QAction *on, QAction *off);

    QListWidget *list() const { return m_list; }

    // An object added for end(): its id and its item's text.
    struct Entry
    {
        int id;
        QString text;
    };

private:
    // A long list whose order is not known has it found away from the
    // window's thread, and is rebuilt again once it is: true when that
    // began (the added entries went with it).
    bool sortAway(bool ascending, int currentId);
    // Puts the added entries in the order the list shows them.
    void sortAdded(bool ascending);
    // end() without begin(): the list's rows become the added entries.
    enum class Order { Ascending, Descending, AsAdded };
    QListWidgetItem *rewrite(Order order, int currentId);
    // Appends the added entries from the given one on as rows; a long run
    // of them in slices between the window's events, unless told not to.
    void appendAdded(int from, bool inSlices = true);
    // Forgets the added entries, which are the list's rows, making the one
    // of currentId current.
    QListWidgetItem *makeAddedCurrent(int currentId);

    QListWidget *m_list;
    QLineEdit *m_search;
    QVector<Entry> m_added;
    bool m_begun = false;
    bool m_sortsAway = true;
    // Put in the list's order by a sort away from the window's thread.
    bool m_addedInOrder = false;
    // The ranks of the added entries, when sortAway() found them known.
    std::vector<int> m_ranks;
    bool m_ranksKnown = false;
};
// Moved as plain bytes when a long list of them grows.
Q_DECLARE_TYPEINFO(SettingsPage::Entry, Q_MOVABLE_TYPE);

// The logged-in user's rights on one or more object-type names, gathered in
// one pass over the permissions, so a page can ask per listed object
// without scanning every permission again. Answers as
// Permissions::has...ForId: a right for all objects (scope 0) counts for
// every id. Take a fresh one after the permissions change.
class PageRights
{
public:
    PageRights(Permissions const &permissions, QStringList const &types);

    bool readable(int id) const { return m_readAll || m_read.contains(id); }
    bool writable(int id) const { return m_writeAll || m_write.contains(id); }
    // As Permissions::has...AccessForAll.
    bool writableAll() const { return m_writeAll; }
    bool addableAll() const { return m_addAll; }
    bool removableAll() const { return m_removeAll; }

private:
    bool m_readAll = false;
    bool m_writeAll = false;
    bool m_addAll = false;
    bool m_removeAll = false;
    QSet<int> m_read;
    QSet<int> m_write;
};

// Lends what a run of a page has gathered once (rights, the records it is
// showing) to the steps that run calls, for the length of the run: they
// find it on the owner instead of gathering it again, and gather their own
// when nothing is lent. T names its slot with a static `lentName`.
template<class T>
class Lent
{
public:
    Lent(QObject *owner, T &value) : m_owner(owner), m_before(owner->property(T::lentName))
    {
        owner->setProperty(T::lentName, QVariant::fromValue(static_cast<void *>(&value)));
    }
    ~Lent() { m_owner->setProperty(T::lentName, m_before); }
    Lent(Lent const &) = delete;
    Lent &operator=(Lent const &) = delete;

    // What is lent on the owner; null when nothing is.
    static T *of(QObject const *owner) { return static_cast<T *>(qvariant_cast<void *>(owner->property(T::lentName))); }

private:
    QObject *m_owner;
    QVariant m_before;
};
