#pragma once

#include <QBuffer>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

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
    QIODevice *extract(QString name);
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
    QBuffer *buffer = nullptr;
    QXmlStreamReader *reader = nullptr;

private:
    int m_parseDepth = 0;
    quint64 m_parseSerial = 0;
};
