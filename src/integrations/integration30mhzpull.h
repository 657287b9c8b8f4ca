/*
 * Describes an integration that maps 30MHz check channels to device channels. The kind holds the
 * account settings, its table holds the rows, and the templates they derive from do the XML work
 * using the static names and field tables given here.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class Integration30MHzPullElement : public IntegrationElementRow<Integration30MHzPullElement>
{
public:
    static constexpr const char *element = "Integration30MHzPullElement";
    static XmlFields<Integration30MHzPullElement> const &rowFields();

    QString SourceCheckId;
    // Numeric ids start at -1, so a row that was never filled in differs from one holding 0.
    int SourceCheckChannelId = -1;
    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class Integration30MHzPullElements : public IntegrationElementTable<Integration30MHzPullElements, Integration30MHzPullElement>
{
public:
    static constexpr const char *listElement = "Integration30MHzPullElements";
    // The titles follow the order of the fields in rowFields(), so a change in one needs the same
    // change in the other.
    static QStringList headers()
    {
        return {"30MHz Check", "30MHz Check Channel",
                "Quorvane Setup", "Quorvane Device", "Quorvane Device Channel"};
    }
};

// A pull of 30MHz checks into device channels of this service.
class Integration30MHzPull : public IntegrationKind<Integration30MHzPull, Integration30MHzPullElements, 6>
{
public:
    static constexpr const char *element = "Integration30MHzPull";
    static constexpr const char *kindName = "Pull from 30MHz";
    static XmlFields<Integration30MHzPull> const &kindFields();

    Integration30MHzPull() = default;
    // The base constructor sets Type to 6, the number given as template argument.
    Integration30MHzPull(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceOrganisation;
    QString SourceAPIKey;
    QString TargetOrganisation;
    QString TargetUser;
    QString TargetPassword;
};
