/*
 * Declares the row, table and integration that map a channel in one account of this service to a
 * device channel in another. Both ends of a row are ids, but a source may also be an output of a
 * derived channel, while a target is a device channel alone. The integration holds separate
 * credentials for each side.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationQuorvanePullElement : public IntegrationSourceChannelRow<IntegrationQuorvanePullElement>
{
public:
    static constexpr const char *element = "IntegrationQuorvanePullElement";
    static XmlFields<IntegrationQuorvanePullElement> const &rowFields();

    // Kept apart from the inherited source ids, since each set belongs to its own account; -1
    // until set.
    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class IntegrationQuorvanePullElements : public IntegrationElementTable<IntegrationQuorvanePullElements, IntegrationQuorvanePullElement>
{
public:
    static constexpr const char *listElement = "IntegrationQuorvanePullElements";
    static QStringList headers()
    {
        // Six source titles, then three for the targets: "Target Setup" is the title of column 6.
        return Element::sourceHeaders(QStringLiteral("Source"))
            + QStringList{"Target Setup", "Target Device", "Target Device Channel"};
    }
};

// A pull from another account of this service into the own channels.
class IntegrationQuorvanePull : public IntegrationKind<IntegrationQuorvanePull, IntegrationQuorvanePullElements, 1>
{
public:
    static constexpr const char *element = "IntegrationQuorvanePull";
    static constexpr const char *kindName = "Pull from Quorvane";
    static XmlFields<IntegrationQuorvanePull> const &kindFields();

    IntegrationQuorvanePull() = default;
    IntegrationQuorvanePull(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceOrganisation;
    QString SourceUser;
    QString SourcePassword;
    QString TargetUser;
    QString TargetPassword;
};
