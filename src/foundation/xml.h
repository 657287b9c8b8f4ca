#pragma once

#include <QBuffer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <optional>

// The reader or buffer of one object, made at its first use: every access
// finds one, but records held by the thousand in lists, which never read
// through their own, never pay for it.
template<class T>
class XmlOwned
{
public:
    XmlOwned() = default;
    XmlOwned(XmlOwned const &) = delete;
    XmlOwned &operator=(XmlOwned const &) = delete;
    ~XmlOwned() { delete m_object; }

    T *get() const
    {
        if (m_lent)
            return m_lent;
        if (!m_object)
            m_object = new T();
        return m_object;
    }
    operator T *() const { return get(); }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    // Whether one was made since construction or the last reset().
    bool exists() const { return m_lent || m_object; }
    // Until lend(nullptr), every use reaches another object's instead.
    void lend(T *other) { m_lent = other; }
    // Deletes it; the next use makes a new one.
    void reset()
    {
        delete m_object;
        m_object = nullptr;
    }

private:
    mutable T *m_object = nullptr;
    T *m_lent = nullptr;
};

// Base of every type that is written as XML or read from XML. Each object has
// its own reader and its own buffer, so a record can hand a nested element to
// a child that parses it with a reader of its own, to any depth.
class Xml
{
public:
    Xml();
    Xml(Xml const &other);
    Xml &operator=(Xml const &other);
    virtual ~Xml();

    virtual QString stream() = 0;
    virtual bool parseElement(QString name, QXmlStreamAttributes attributes) = 0;
    virtual bool parseEndElement(QString name, QXmlStreamAttributes attributes);

    void init();
    void copy(Xml const &other);
    void clear();

    bool parse(QIODevice *device);
    // The same parse in steps, so that a large document can be read between
    // the events of the window: parseStart(), then parseSteps() until it is
    // no longer Running. parseStop() ends one early. parsing() holds from the
    // start to the end; a parse() meanwhile is one of its own.
    enum class Step { Running, Done, Failed };
    void parseStart(QIODevice *device);
    Step parseSteps(int tokens);
    // A child read under way ends not whole; with tellChild false, its
    // done is never called (the owner is going away).
    void parseStop(bool tellChild = true);
    bool parseStarted() const { return m_run != nullptr; }
    QIODevice *extract(QString name);
    // The same as parse(owner.extract(name)) from the owner's parseElement()
    // for that element, without the copy: this object reads the element
    // straight from the owner's reader, its handlers see the same tags and
    // elementPath, and the owner's reader is left on the element's end tag.
    // Only on a read error inside the element does it differ: the handlers
    // have seen the tags before the error (a copy would not have been made).
    bool parseFrom(Xml &owner, QString const &name);
    // parseFrom() for a stepped parse of the owner: from the owner's
    // parseElement() for that element, `child` reads it token by token in
    // the owner's steps (a large list then never holds the window still),
    // and `done` is called at the element's end tag, before the owner's own
    // parseEndElement() for it: whole when the child read the element to
    // its end. A parse stopped early ends it (not whole) in parseStop().
    // Outside a stepped parse it is parseFrom() at once, then `done`.
    void parseChild(Xml &child, QString const &name, std::function<void(bool whole)> done);
    // The same for a child that never looks at its elementPath (a record
    // that reads only attributes): with ChildPath::None it is not kept,
    // and a list of such records allocates no path for each.
    enum class ChildPath { Kept, None };
    void parseChild(Xml &child, QString const &name, std::function<void(bool whole)> done, ChildPath path);
    // parseChild() of a record made for the element: `taken` gets it back
    // at the element's end with whether it was read whole. A read that
    // never ends (the owner going away) frees it.
    template<class T, class Taken>
    void parseOwnedChild(std::unique_ptr<T> child, QString const &name, Taken taken)
    {
        auto held = std::make_shared<std::unique_ptr<T>>(std::move(child));
        T &record = **held;
        parseChild(record, name, [held, taken = std::move(taken)](bool whole) mutable {
            taken(std::move(*held), whole);
        });
    }
    // The element the reader stands on, read to its end and kept nowhere:
    // in the steps of a stepped read, not copied out at once as extract().
    void passOver(QString const &name);
    // True while a child read of parseChild() is under way between steps.
    bool childReading() const;
    QString streamIndented(QString indent);
    QString errorString() const;

    static QString stringToXmlString(QString text);
    static QString xmlStringToString(QString text);

    // True while parse() of this object runs. Lists use it to keep a lookup
    // index that cannot outlive one parse.
    bool parsing() const { return m_parseDepth > 0; }
    // Changes with every parse() of this object.
    quint64 parseSerial() const { return m_parseSerial; }

    QStringList elementPath;
    // Whether an element of that name is open: one lookup at any depth.
    bool onPath(QString const &name) const { return m_pathNames.value(name) > 0; }
    XmlOwned<QBuffer> buffer;
    XmlOwned<QXmlStreamReader> reader;

private:
    bool readElementFrom(Xml &owner, QString const &name, bool keepsPath);
    void pathEnter(QString const &name);
    void pathLeave();
    void pathClear();

    struct Run;
    struct ChildRun;
    // Reads up to `tokens` tokens (all when negative).
    Step readTokens(Run &run, qint64 tokens);
    // The current token to the child (childToken), the next one (childStep),
    // the next one passed over (childSkip); each false once it has ended.
    bool childToken(ChildRun &child);
    // The next token to the deepest child under way; false once `child`
    // itself has ended.
    bool childAdvance(ChildRun &child);
    bool childStep(ChildRun &child);
    bool childSkip(ChildRun &child);
    bool childGiveUp(ChildRun &child);
    void childLeave(ChildRun &child);
    // The elements open inside `child`'s element, its children's included.
    static int openBelow(ChildRun const &child);
    // Ends the child in `slot` (whole as it read, unless given) and its
    // own children first, then calls its done.
    void childFinish(std::unique_ptr<ChildRun> &slot, std::optional<bool> whole = std::nullopt);
    std::unique_ptr<Run> m_run;
    Run *m_activeRun = nullptr;
    // The owner's read of this object while parseChild() reads it in steps.
    ChildRun *m_readAs = nullptr;

    // How many elements of each name elementPath holds.
    QHash<QString, int> m_pathNames;
    int m_parseDepth = 0;
    quint64 m_parseSerial = 0;
};

