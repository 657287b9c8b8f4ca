// The XML base: a reply read element by element, with nested elements handed
// to children that read their extracted copy with a reader of their own, or
// read them from the owner's reader at once or across the owner's steps (the
// two must see the same), and the escaping of attribute texts.

#include "fuzzsupport.h"

#include <QBuffer>
#include <QString>

#include <memory>

namespace {

// Hands every element below the top one to a child, as records do with their
// nested lists, down to a few levels.
class Node : public Xml
{
public:
    explicit Node(int level) : m_level(level) {}

    QString stream() override { return QString(); }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        for (QXmlStreamAttribute const &a : attributes)
            m_seen += a.value().size();
        if (elementPath.size() == 2 && m_level < 4) {
            Node child(m_level + 1);
            QIODevice *device = extract(name);
            if (device)
                child.parse(device);
            m_seen += child.m_seen;
        }
        return true;
    }
    bool parseEndElement(QString name, QXmlStreamAttributes) override
    {
        m_seen += name.size();
        return true;
    }

    long m_seen = 0;

private:
    int m_level;
};

// Records what it is handed; hands every element at the second level to a
// child through parseChild(), whose children do the same down to a few
// levels (records of lists of records); below the top, elements named "F"
// are refused.
class Tracer : public Xml
{
public:
    explicit Tracer(int level) : m_level(level) {}

    QString stream() override { return QString(); }
    bool parseElement(QString name, QXmlStreamAttributes attributes) override
    {
        trace += QLatin1Char('<') + name + QLatin1Char('/') + QString::number(elementPath.size())
            + QLatin1Char('/') + QString::number(attributes.size());
        if (m_level > 0 && name == QLatin1String("F"))
            return false;
        if (elementPath.size() == 2 && m_level < 3) {
            child = std::make_unique<Tracer>(m_level + 1);
            parseChild(*child, name, [this](bool whole) {
                trace += (whole ? QStringLiteral("|whole:") : QStringLiteral("|broken:"))
                    + (child ? child->trace : QStringLiteral("gone"));
            });
        }
        return true;
    }
    bool parseEndElement(QString name, QXmlStreamAttributes) override
    {
        trace += QLatin1Char('>') + name;
        return true;
    }

    QString trace;
    std::unique_ptr<Tracer> child;

private:
    int m_level;
};

// The same bytes read at once and in steps of one token: the same calls, the
// same ending; a parse stopped halfway ends its children once; one whose
// owner or child goes away halfway leaves nothing behind.
void stepsSeeWhatAParseSees(QByteArray const &bytes)
{
    Tracer once(0);
    const bool ok = fuzzParse(once, bytes);
    const int halfway = int(bytes.size() % 7) + 1;
    for (int gone : {0, 1}) {
        auto owner = std::make_unique<Tracer>(0);
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        owner->parseStart(&device);
        Xml::Step step = Xml::Step::Running;
        for (int steps = 0; step == Xml::Step::Running && steps < halfway; ++steps)
            step = owner->parseSteps(1);
        // The child alone, then the owner with what it holds.
        if (gone == 0 && owner->child && owner->child->parsing()) {
            owner->child->child.reset();
            owner->child.reset();
            while (step == Xml::Step::Running)
                step = owner->parseSteps(1);
        }
        owner.reset();
    }
    for (int stopAfter : {-1, halfway}) {
        Tracer stepped(0);
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        stepped.parseStart(&device);
        Xml::Step step = Xml::Step::Running;
        int steps = 0;
        while (step == Xml::Step::Running) {
            step = stepped.parseSteps(1);
            if (++steps == stopAfter && step == Xml::Step::Running) {
                stepped.parseStop();
                break;
            }
        }
        FUZZ_CHECK(!stepped.parsing() && !stepped.childReading());
        if (stopAfter < 0) {
            FUZZ_CHECK((step == Xml::Step::Done) == ok);
            FUZZ_CHECK(stepped.trace == once.trace);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    Node root(0);
    fuzzParse(root, bytes);
    // A second parse on the same object reuses its reader.
    fuzzParse(root, bytes.left(bytes.size() / 2));
    (void)root.errorString();
    (void)root.streamIndented(QStringLiteral("  "));
    stepsSeeWhatAParseSees(bytes);

    const QString text = QString::fromUtf8(bytes);
    const QString escaped = Xml::stringToXmlString(text);
    const QString back = Xml::xmlStringToString(escaped);
    // Texts without the separator of the line and tab codes read back unchanged.
    if (!text.contains(QLatin1Char(';')))
        FUZZ_CHECK(back == text);
    (void)Xml::xmlStringToString(text);
    return 0;
}
