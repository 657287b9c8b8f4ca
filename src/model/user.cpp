/*
 * Compares, writes and reads one user, and picks the list record that a parsed element belongs to.
 * Users::addParsed() finds or appends the record, then the list has that record run parseElement()
 * on the same attributes.
 */
#include "user.h"

bool User::operator==(User const &other) const
{
    // Password counts although parseElement() leaves it alone, so users read from the same element
    // can still differ.
    return Id == other.Id && Username == other.Username && FirstName == other.FirstName
        && LastName == other.LastName && Email == other.Email && Admin == other.Admin
        && Hidden == other.Hidden && Analytics == other.Analytics && Password == other.Password;
}

QString User::stream()
{
    return XmlLine("User")
        .add("Id", Id)
        .add("Username", Username)
        .add("FirstName", FirstName)
        .add("LastName", LastName)
        .add("Email", Email)
        .add("Admin", Admin)
        .add("Hidden", Hidden)
        .add("Analytics", Analytics)
        .add("Password", Password)
        .close();
}

bool User::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name != QLatin1String("User"))
        return true;
    XmlValue::read(attributes, "Id", Id);
    XmlValue::read(attributes, "Username", Username);
    XmlValue::read(attributes, "FirstName", FirstName);
    XmlValue::read(attributes, "LastName", LastName);
    XmlValue::read(attributes, "Email", Email);
    XmlValue::read(attributes, "Admin", Admin);
    XmlValue::read(attributes, "Hidden", Hidden);
    XmlValue::read(attributes, "Analytics", Analytics);
    // The short names must be read after the long ones, so that UN wins when an element carries
    // both UN and Username.
    XmlValue::read(attributes, "UN", Username);
    XmlValue::read(attributes, "FN", FirstName);
    XmlValue::read(attributes, "LN", LastName);
    XmlValue::read(attributes, "EM", Email);
    XmlValue::read(attributes, "AD", Admin);
    XmlValue::read(attributes, "HI", Hidden);
    XmlValue::read(attributes, "AN", Analytics);
    return true;
}

User *Users::addParsed(QXmlStreamAttributes const &attributes)
{
    // Username is matched before Id: an element with Id 9 and the name of listed user 4 returns
    // that user, whose Id changes only in the parseElement() that follows.
    return add(XmlValue::toInt(attributes.value(QLatin1String("Id"))),
               XmlValue::toText(attributes.value(QLatin1String("Username"))));
}
