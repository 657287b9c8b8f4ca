#include "xml.h"

#include "xmlvalue.h"

#include <QVarLengthArray>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {
// A reply repeats a few dozen element names hundreds of thousands of times:
// each distinct one is made once per parse and handed out as a shared copy,
// where name().toString() allocated one per tag.
class ElementNames
{
public:
    QString of(QStringRef const &name)
    {
        const int size = name.size();
        const int count = m_names.size();
        // Start and end tags come in pairs and records in runs: the last hit
        // is nearly always the next.
        for (int k = 0; k < count; ++k) {
            const int i = m_last + k < count ? m_last + k : m_last + k - count;
            QString const &held = m_names.at(i);
            if (held.size() == size
                && std::memcmp(held.constData(), name.unicode(), std::size_t(size) * sizeof(QChar)) == 0) {
                m_last = i;
                return held;
            }
        }
        QString made = name.toString();
        // A document of endless distinct names keeps a bounded table.
        if (count < 64) {
            m_names.append(made);
            m_last = count;
        }
        return made;
    }

private:
    QVarLengthArray<QString, 16> m_names;
    int m_last = 0;
};

// Reads an element and keeps nothing of it: an element passed over in the
// steps of a stepped read, not copied out at once.
class XmlPassOver : public Xml
{
public:
    QString stream() override { return QString(); }
    bool parseElement(QString, QXmlStreamAttributes) override { return true; }
};

} // namespace

// A child reading an element of the owner's stepped parse: parseFrom()'s
// loop, one token a step.
struct Xml::ChildRun
{
    // Null once the child went away halfway: the rest is passed over.
    Xml *child = nullptr;
    QXmlStreamReader *reader = nullptr;
    // The owner's table of names, or one of its own.
    ElementNames ownNames;
    ElementNames *names = &ownNames;
    // Whether the child's elementPath follows its tags.
    bool keepsPath = true;
    // Open elements of the subtree, as in parseFrom().
    int depth = 0;
    // A handler gave up: the rest of the element is passed over.
    bool skipping = false;
    bool whole = false;
    std::function<void(bool)> done;
    // The child's own parseChild() under way: it takes the tokens first.
    std::unique_ptr<ChildRun> nested;
};

struct Xml::Run
{
    XmlValue::SharedTexts sharedTexts;
    ElementNames names;
    QXmlStreamReader *reader = nullptr;
    QIODevice *device = nullptr;
    std::unique_ptr<ChildRun> child;
};

Xml::Xml()
{
    init();
}

Xml::Xml(Xml const &)
{
    init();
}

Xml &Xml::operator=(Xml const &other)
{
    if (this != &other)
        init();
    return *this;
}

Xml::~Xml()
{
    // Gone while an owner reads it in its steps: the owner passes over the
    // rest of the element, and its own children are left where they are.
    if (m_readAs) {
        ChildRun &c = *m_readAs;
        if (c.nested) {
            c.depth += openBelow(*c.nested);
            childLeave(*c.nested);
            c.nested.reset();
        }
        childLeave(c);
        c.child = nullptr;
        c.whole = false;
        c.skipping = true;
    }
    parseStop(false);
    clear();
}

bool Xml::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

void Xml::init()
{
    // A new pair: made at first use, as a reader costs more than many a record.
    clear();
}

void Xml::copy(Xml const &)
{
}

void Xml::clear()
{
    buffer.reset();
    reader.reset();
}

void Xml::pathEnter(QString const &name)
{
    elementPath.append(name);
    ++m_pathNames[name];
}

void Xml::pathLeave()
{
    if (elementPath.isEmpty())
        return;
    // A name left at zero stays: the next element of that name costs no
    // allocation. pathClear() empties the table with the path.
    auto const it = m_pathNames.find(elementPath.last());
    if (it != m_pathNames.end())
        --it.value();
    elementPath.removeLast();
}

void Xml::pathClear()
{
    elementPath.clear();
    m_pathNames.clear();
}

Xml::Step Xml::readTokens(Run &run, qint64 tokens)
{
    // The run whose token a handler sees: a parse() from inside a handler
    // is one of its own, whose children are read at once.
    struct Active {
        Run *&active;
        Run *const outer;
        Active(Run *&a, Run *run) : active(a), outer(a) { active = run; }
        ~Active() { active = outer; }
    } active(m_activeRun, &run);
    QXmlStreamReader *const r = run.reader;
    for (; tokens != 0; --tokens) {
        if (run.child) {
            ChildRun &child = *run.child;
            if (childAdvance(child))
                continue;
            childFinish(run.child);
            // The owner goes on from the token the child ended on, as
            // after parseFrom().
        } else {
            r->readNext();
            if (r->hasError())
                return Step::Failed;
            if (r->isStartElement()) {
                QString name = run.names.of(r->name());
                pathEnter(name);
                if (!parseElement(name, r->attributes()))
                    return Step::Failed;
                // Handed to a child: its tokens come next.
                if (run.child)
                    continue;
            }
        }
        if (r->isEndElement()) {
            bool ok = parseEndElement(run.names.of(r->name()), QXmlStreamAttributes());
            pathLeave();
            if (!ok)
                return Step::Failed;
        }
        if (r->atEnd())
            return r->hasError() ? Step::Failed : Step::Done;
    }
    return Step::Running;
}

bool Xml::parse(QIODevice *device)
{
    pathClear();
    Run run;

    // The counters unwind on every return, so parsing() is false afterwards
    // whichever way the parse ended.
    struct Guard {
        int &depth;
        explicit Guard(int &d) : depth(d) { ++depth; }
        ~Guard() { --depth; }
    } guard(m_parseDepth);
    ++m_parseSerial;

    run.reader = reader.get();
    run.reader->setDevice(device);
    // A missing device is a premature end of the document.
    if (!device)
        return false;
    if (run.reader->atEnd())
        return true;
    return readTokens(run, -1) == Step::Done;
}

void Xml::parseStart(QIODevice *device)
{
    parseStop();
    pathClear();
    m_run = std::make_unique<Run>();
    m_run->device = device;
    m_run->reader = reader.get();
    ++m_parseDepth;
    ++m_parseSerial;
    m_run->reader->setDevice(device);
}

Xml::Step Xml::parseSteps(int tokens)
{
    if (!m_run)
        return Step::Failed;
    Step step = Step::Failed;
    if (m_run->device) {
        // A parse() between the steps read with the same reader: this one
        // cannot go on.
        if (m_run->reader != reader.get() || m_run->reader->device() != m_run->device)
            step = Step::Failed;
        else if (m_run->reader->atEnd() && !m_run->child)
            step = Step::Done;
        else
            step = readTokens(*m_run, tokens);
    }
    if (step != Step::Running)
        parseStop();
    return step;
}

void Xml::parseStop(bool tellChild)
{
    if (!m_run)
        return;
    // A child stopped halfway ends as not whole.
    if (m_run->child) {
        if (tellChild)
            childFinish(m_run->child, false);
        else
            childLeave(*m_run->child);
    }
    m_run.reset();
    --m_parseDepth;
}

void Xml::parseChild(Xml &child, QString const &name, std::function<void(bool whole)> done)
{
    parseChild(child, name, std::move(done), ChildPath::Kept);
}

void Xml::parseChild(Xml &child, QString const &name, std::function<void(bool whole)> done, ChildPath path)
{
    QXmlStreamReader *const r = reader.get();
    Run *const run = m_activeRun;
    // Only the run of parseStart() goes on between steps, and a child read
    // in its steps, from its own handler: a record of a list that is read
    // in steps is read in steps too.
    std::unique_ptr<ChildRun> *slot = nullptr;
    ElementNames *names = nullptr;
    if (run && run == m_run.get() && !run->child) {
        slot = &run->child;
        names = &run->names;
    } else if (!run && m_readAs && !m_readAs->nested && !m_readAs->skipping) {
        slot = &m_readAs->nested;
        names = m_readAs->names;
    }
    const bool keepsPath = path == ChildPath::Kept;
    const bool stepped = slot && &child != this && !child.m_readAs && r->isStartElement() && r->name() == name;
    if (!stepped) {
        const bool whole = child.readElementFrom(*this, name, keepsPath);
        if (done)
            done(whole);
        return;
    }
    auto reading = std::make_unique<ChildRun>();
    reading->child = &child;
    reading->reader = r;
    reading->names = names;
    reading->keepsPath = keepsPath;
    reading->done = std::move(done);
    child.pathClear();
    ++child.m_parseDepth;
    ++child.m_parseSerial;
    child.reader.lend(r);
    child.m_readAs = reading.get();
    *slot = std::move(reading);
    // The start tag is the child's first token, as in parseFrom(). Ended at
    // once (a handler read the element to its end), the owner sees the end
    // tag as after parseFrom().
    if (!childToken(**slot))
        childFinish(*slot);
}

void Xml::passOver(QString const &name)
{
    auto passed = std::make_shared<XmlPassOver>();
    parseChild(*passed, name, [passed](bool) {});
}

bool Xml::childReading() const
{
    return m_run && m_run->child;
}

bool Xml::childToken(ChildRun &c)
{
    if (!c.child) {
        if (c.reader->isStartElement())
            ++c.depth;
        else if (c.reader->isEndElement())
            --c.depth;
        return c.depth > 0;
    }
    Xml &x = *c.child;
    QXmlStreamReader *const r = c.reader;
    if (r->isStartElement()) {
        ++c.depth;
        QString const tag = c.names->of(r->name());
        if (c.keepsPath)
            x.pathEnter(tag);
        if (!x.parseElement(tag, r->attributes()))
            return childGiveUp(c);
    }
    if (r->isEndElement()) {
        --c.depth;
        bool const ok = x.parseEndElement(c.names->of(r->name()), QXmlStreamAttributes());
        if (c.keepsPath)
            x.pathLeave();
        if (!ok)
            return childGiveUp(c);
        if (c.depth <= 0) {
            c.whole = true;
            return false;
        }
    }
    return true;
}

bool Xml::childAdvance(ChildRun &c)
{
    if (c.nested) {
        if (childAdvance(*c.nested))
            return true;
        childFinish(c.nested);
        // The owner goes on from the token its child ended on, as after
        // parseFrom().
        return childToken(c);
    }
    return c.skipping ? childSkip(c) : childStep(c);
}

bool Xml::childStep(ChildRun &c)
{
    QXmlStreamReader *const r = c.reader;
    if (r->atEnd())
        return false;
    r->readNext();
    if (r->hasError())
        return false;
    return childToken(c);
}

bool Xml::childGiveUp(ChildRun &c)
{
    // As parseFrom(): the owner's reader still ends on the element's end tag.
    // A child of its own that it had begun ends there too, not whole; the
    // depth counts that child's element, so the pass over ends right.
    if (c.nested) {
        c.depth += openBelow(*c.nested);
        childFinish(c.nested, false);
    }
    c.whole = false;
    c.skipping = true;
    return c.depth > 0;
}

bool Xml::childSkip(ChildRun &c)
{
    QXmlStreamReader *const r = c.reader;
    if (c.depth <= 0 || r->atEnd())
        return false;
    r->readNext();
    if (r->hasError())
        return false;
    if (r->isStartElement())
        ++c.depth;
    else if (r->isEndElement())
        --c.depth;
    return c.depth > 0;
}

int Xml::openBelow(ChildRun const &c)
{
    // The child's own element is counted by its owner already.
    return c.depth - 1 + (c.nested ? openBelow(*c.nested) : 0);
}

void Xml::childLeave(ChildRun &c)
{
    if (c.nested)
        childLeave(*c.nested);
    if (!c.child)
        return;
    c.child->m_readAs = nullptr;
    c.child->reader.lend(nullptr);
    --c.child->m_parseDepth;
}

void Xml::childFinish(std::unique_ptr<ChildRun> &slot, std::optional<bool> whole)
{
    std::unique_ptr<ChildRun> c = std::move(slot);
    // The deepest ends first, not whole, as its owner stops halfway.
    if (c->nested)
        childFinish(c->nested, false);
    childLeave(*c);
    if (c->done)
        c->done(whole.value_or(c->whole));
}

bool Xml::parseFrom(Xml &owner, QString const &name)
{
    return readElementFrom(owner, name, true);
}

bool Xml::readElementFrom(Xml &owner, QString const &name, bool keepsPath)
{
    pathClear();
    struct Guard {
        Xml &self;
        int &depth;
        Guard(Xml &x, int &d, QXmlStreamReader *lent) : self(x), depth(d)
        {
            ++depth;
            self.reader.lend(lent);
        }
        ~Guard()
        {
            self.reader.lend(nullptr);
            --depth;
        }
    } guard(*this, m_parseDepth, owner.reader.get());
    ++m_parseSerial;

    QXmlStreamReader *const r = reader.get();
    if (!r->isStartElement() || r->name() != name)
        return false;
    ElementNames names;
    // Open elements of the subtree, counted as the reader passes them; a
    // handler that read ahead (extract()) leaves the reader on the end tag.
    int depth = 0;
    // A handler that gives up leaves the rest of the element unread by it,
    // but the owner's reader still ends on the element's end tag.
    auto skipRest = [&]() {
        while (depth > 0 && !r->atEnd()) {
            r->readNext();
            if (r->hasError())
                return;
            if (r->isStartElement())
                ++depth;
            else if (r->isEndElement())
                --depth;
        }
    };
    while (true) {
        if (r->isStartElement()) {
            ++depth;
            QString const tag = names.of(r->name());
            if (keepsPath)
                pathEnter(tag);
            if (!parseElement(tag, r->attributes())) {
                skipRest();
                return false;
            }
        }
        if (r->isEndElement()) {
            --depth;
            bool const ok = parseEndElement(names.of(r->name()), QXmlStreamAttributes());
            if (keepsPath)
                pathLeave();
            if (!ok) {
                skipRest();
                return false;
            }
            if (depth <= 0)
                return true;
        }
        if (r->atEnd())
            return false;
        r->readNext();
        if (r->hasError())
            return false;
    }
}

QIODevice *Xml::extract(QString name)
{
    buffer->close();
    buffer->open(QIODevice::ReadWrite | QIODevice::Truncate);

    QXmlStreamWriter writer(buffer.get());
    int depth = 0;
    while (!reader->atEnd()) {
        writer.writeCurrentToken(*reader);
        bool start = reader->isStartElement() && reader->name() == name;
        bool end = reader->isEndElement() && reader->name() == name;
        if (start)
            ++depth;
        else if (end)
            --depth;
        if (end && depth == 0)
            break;
        reader->readNext();
        if (reader->hasError())
            return nullptr;
    }
    buffer->seek(0);
    return buffer.get();
}

QString Xml::streamIndented(QString indent)
{
    QString result;
    const QStringList lines = stream().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString const &line : lines) {
        result += indent;
        result += line;
        result += QLatin1Char('\n');
    }
    return result;
}

QString Xml::errorString() const
{
    return reader.exists() ? reader->errorString() : QString();
}

QString Xml::stringToXmlString(QString text)
{
    // Most texts need no escaping; skip the nine passes for them.
    static const QString specials = QStringLiteral("&<>\"'\n\t%") + QChar(0x2028);
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return specials.contains(c); }))
        return text;
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char('\n'), QLatin1String(";nl;"));
    text.replace(QChar(0x2028), QLatin1String(";ls;"));
    text.replace(QLatin1Char('\t'), QLatin1String(";tab;"));
    text.replace(QLatin1Char('%'), QLatin1String(";perc;"));
    return text;
}

QString Xml::xmlStringToString(QString text)
{
    // Every code starts with '&' or ';': a text with neither is unchanged.
    if (!text.contains(QLatin1Char('&')) && !text.contains(QLatin1Char(';')))
        return text;
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String(";nl;"), QLatin1String("\n"));
    text.replace(QLatin1String(";ls;"), QString(QChar(0x2028)));
    text.replace(QLatin1String(";tab;"), QLatin1String("\t"));
    text.replace(QLatin1String(";perc;"), QLatin1String("%"));
    return text;
}
