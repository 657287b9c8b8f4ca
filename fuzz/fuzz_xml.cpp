// The XML base: a reply read element by element, with nested elements handed
// to children that read their extracted copy with a reader of their own, and
// the escaping of attribute texts.

#include "fuzzsupport.h"

#include <QString>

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

    const QString text = QString::fromUtf8(bytes);
    const QString escaped = Xml::stringToXmlString(text);
    const QString back = Xml::xmlStringToString(escaped);
    // Texts without the separator of the line and tab codes read back unchanged.
    if (!text.contains(QLatin1Char(';')))
        FUZZ_CHECK(back == text);
    (void)Xml::xmlStringToString(text);
    return 0;
}
