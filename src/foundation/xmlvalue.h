#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

// Encodings of attribute values shared by every record: integers in decimal,
// booleans as "1"/"0" (read as integers, non-zero is true), doubles as the
// shortest text that reads back to the same value, date-times as
// "yyyy-MM-dd hh:mm:ss" in local time (invalid written empty), strings through
// Xml::stringToXmlString / xmlStringToString.
namespace XmlValue {

QString fromInt(qint64 value);
QString fromBool(bool value);
QString fromDouble(double value);
QString fromDateTime(QDateTime const &value);
QString fromText(QString const &value); // escaped

int toInt(QStringView text);     // not a number reads as 0
qint64 toInt64(QStringView text);
bool toBool(QStringView text);
// Not a number reads as 0, and so do NaN and infinities ("nan", "inf",
// "1e999"): no record field holds them. Value series keep their own reading.
double toDouble(QStringView text);
QString toText(QStringView text);  // unescaped

// While one of these lives on a thread (Xml::parse() keeps one for its whole
// run), toText() and read() of a text field hand out one shared string for
// equal short texts: a reply repeats units, names and kinds thousands of
// times, and each copy cost an allocation and its memory. The strings are let
// go when the outermost one ends.
class SharedTexts
{
public:
    SharedTexts();
    ~SharedTexts();
    SharedTexts(SharedTexts const &) = delete;
    SharedTexts &operator=(SharedTexts const &) = delete;
};

// "yyyy-MM-dd hh:mm:ss" read as local time; malformed or empty gives an
// invalid date-time. These sit in the inner loop of the reply parsers.
QDateTime toDateTime(QStringView text);
// A stamp of a run in time order (the samples of one chunk) that follows
// the valid stamp `previous`: in an hour that the change to winter time
// repeats, a wall-clock time whose first instant lies before `previous`
// belongs to the second pass. Without a valid `previous`, as toDateTime().
QDateTime toDateTime(QStringView text, QDateTime const &previous);
// The same stamp as seconds since the epoch; false in *ok when malformed.
qint64 toSecs(QStringView text, bool *ok = nullptr);

// Reads the attribute into the field when it is present (also when empty);
// an absent attribute leaves the field untouched. Returns whether present.
bool read(QXmlStreamAttributes const &attributes, const char *name, int &field);
bool read(QXmlStreamAttributes const &attributes, const char *name, qint64 &field);
bool read(QXmlStreamAttributes const &attributes, const char *name, bool &field);
bool read(QXmlStreamAttributes const &attributes, const char *name, double &field);
bool read(QXmlStreamAttributes const &attributes, const char *name, QString &field);
bool read(QXmlStreamAttributes const &attributes, const char *name, QDateTime &field);

} // namespace XmlValue

// Builds one element line of a record:
//   XmlLine("DeviceCategory").add("Id", Id).add("Name", Name).close()
// gives <DeviceCategory Id="3" Name="…"></DeviceCategory> and a line feed.
class XmlLine
{
public:
    explicit XmlLine(const char *element);

    XmlLine &add(const char *name, int value);
    XmlLine &add(const char *name, qint64 value);
    XmlLine &add(const char *name, bool value);
    XmlLine &add(const char *name, double value);
    XmlLine &add(const char *name, QString const &value); // escaped
    XmlLine &add(const char *name, QDateTime const &value);
    // A value written exactly as given (already encoded).
    // A literal would silently pick the bool overload.
    XmlLine &add(const char *name, const char *value) = delete;
    XmlLine &addRaw(const char *name, QString const &encoded);

    // "<E …></E>\n"
    QString close() const;
    // "<E …/>\n"
    QString selfClose() const;
    // "<E …>" with no line feed, for elements with content.
    QString open() const;
    // "</E>"
    QString end() const;

private:
    XmlLine &put(const char *name, QString const &encoded);
    QString m_element;
    QString m_text;
};
