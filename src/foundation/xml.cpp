#include "xml.h"

#include <QXmlStreamWriter>

#include <algorithm>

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
    clear();
}

bool Xml::parseEndElement(QString, QXmlStreamAttributes)
{
    return true;
}

void Xml::init()
{
    // A second init() replaces the pair instead of leaking it.
    clear();
    buffer = new QBuffer();
    reader = new QXmlStreamReader();
}

void Xml::copy(Xml const &)
{
}

void Xml::clear()
{
    delete buffer;
    buffer = nullptr;
    delete reader;
    reader = nullptr;
}

bool Xml::parse(QIODevice *device)
{
    elementPath.clear();
    if (!reader)
        init();

    // The counters unwind on every return, so parsing() is false afterwards
    // whichever way the parse ended.
    struct Guard {
        int &depth;
        explicit Guard(int &d) : depth(d) { ++depth; }
        ~Guard() { --depth; }
    } guard(m_parseDepth);
    ++m_parseSerial;

    reader->setDevice(device);
    // A missing device is a premature end of the document.
    if (!device)
        return false;
    if (reader->atEnd())
        return true;

    while (true) {
        reader->readNext();
        if (reader->hasError())
            return false;
        if (reader->isStartElement()) {
            QString name = reader->name().toString();
            elementPath.append(name);
            if (!parseElement(name, reader->attributes()))
                return false;
        }
        if (reader->isEndElement()) {
            bool ok = parseEndElement(reader->name().toString(), QXmlStreamAttributes());
            if (!elementPath.isEmpty())
                elementPath.removeLast();
            if (!ok)
                return false;
        }
        if (reader->atEnd())
            return !reader->hasError();
    }
}

QIODevice *Xml::extract(QString name)
{
    if (!reader || !buffer)
        return nullptr;
    buffer->close();
    buffer->open(QIODevice::ReadWrite | QIODevice::Truncate);

    QXmlStreamWriter writer(buffer);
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
    return buffer;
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
    return reader ? reader->errorString() : QString();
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
