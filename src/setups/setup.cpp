/*
 * Maps a setup to and from its XML element and compares two setups by value. Two attribute tables
 * cover the same nine members, one under long names and one under condensed names. Writing goes
 * through the long table alone, while parsing applies both in turn to the same object.
 */
#include "setup.h"

Setup::Setup(int id, QString name)
    : Id(id)
    , Name(std::move(name))
{
}

// Compares all nine fields, doubles exactly and without a tolerance. QDateTime compares moments,
// so 12:00 UTC equals 14:00 at UTC+2.
bool Setup::operator==(Setup const &other) const
{
    return Id == other.Id && Name == other.Name && StartDateTime == other.StartDateTime
        && StopDateTime == other.StopDateTime && LocationLatitude == other.LocationLatitude
        && LocationLongitude == other.LocationLongitude
        && LocationAltitude == other.LocationAltitude
        && LocationTimeZone == other.LocationTimeZone && Description == other.Description;
}

XmlFields<Setup> const &Setup::fields()
{
    using R = Setup;
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"Name", &R::Name},
        {"StartDateTime", &R::StartDateTime},
        {"StopDateTime", &R::StopDateTime},
        {"LocationLatitude", &R::LocationLatitude},
        {"LocationLongitude", &R::LocationLongitude},
        {"LocationAltitude", &R::LocationAltitude},
        {"LocationTimeZone", &R::LocationTimeZone},
        {"Description", &R::Description},
    };
    return table;
}

// The condensed reply form; "Id" stands in both.
XmlFields<Setup> const &Setup::shortFields()
{
    using R = Setup;
    // Keep this in step with fields(): a member listed there alone is still written, but is not
    // picked up from a condensed reply.
    static const XmlFields<R> table{
        {"Id", &R::Id},
        {"NM", &R::Name},
        {"STADT", &R::StartDateTime},
        {"STODT", &R::StopDateTime},
        {"LLAT", &R::LocationLatitude},
        {"LLON", &R::LocationLongitude},
        {"LALT", &R::LocationAltitude},
        {"LTZ", &R::LocationTimeZone},
        {"DES", &R::Description},
    };
    return table;
}

QString Setup::stream()
{
    return fields().line("Setup", *this).close();
}

bool Setup::parseElement(QString name, QXmlStreamAttributes attributes)
{
    if (name == QLatin1String("Setup")) {
        // Short names after the long ones, so they win when both stand.
        fields().read(attributes, *this);
        shortFields().read(attributes, *this);
    }
    // Other elements leave the setup untouched and also return true.
    return true;
}
