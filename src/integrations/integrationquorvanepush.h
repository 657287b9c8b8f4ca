/*
 * Declares an integration kind that holds a source login and a target account, with the row and
 * table types that go with it. Each class hands its own type to its base template, which lets the
 * base reach the static names and field tables without virtual calls.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationQuorvanePushElement : public IntegrationSourceChannelRow<IntegrationQuorvanePushElement>
{
public:
    static constexpr const char *element = "IntegrationQuorvanePushElement";
    static XmlFields<IntegrationQuorvanePushElement> const &rowFields();

    // The targets start at -1, so a row not yet filled in differs from one that holds 0.
    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class IntegrationQuorvanePushElements : public IntegrationElementTable<IntegrationQuorvanePushElements, IntegrationQuorvanePushElement>
{
public:
    static constexpr const char *listElement = "IntegrationQuorvanePushElements";
    // The three target headings follow the source headings, in the order in which rowFields()
    // lists the target members.
    static QStringList headers()
    {
        return Element::sourceHeaders(QStringLiteral("Source"))
            + QStringList{"Target Setup", "Target Device", "Target Device Channel"};
    }
};

// A push of the own channels to another account of this service.
class IntegrationQuorvanePush : public IntegrationKind<IntegrationQuorvanePush, IntegrationQuorvanePushElements, 0>
{
public:
    static constexpr const char *element = "IntegrationQuorvanePush";
    static constexpr const char *kindName = "Push to Quorvane";
    static XmlFields<IntegrationQuorvanePush> const &kindFields();

    IntegrationQuorvanePush() = default;
    // The name is taken by value and moved on, which spares a copy for a temporary.
    IntegrationQuorvanePush(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceUser;
    QString SourcePassword;
    QString TargetOrganisation;
    QString TargetUser;
    QString TargetPassword;
};
