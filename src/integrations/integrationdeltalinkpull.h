/*
 * Describes the integration kind that maps DeltaLINK datasets and labels to device channels: one
 * row class, its editable table and the integration holding the path and account settings. The
 * shared templates do the work and ask these classes for tag names, column titles and field
 * tables. A row member therefore reaches the XML, the comparison and the table view only through
 * rowFields().
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationDeltaLINKPullElement : public IntegrationElementRow<IntegrationDeltaLINKPullElement>
{
public:
    static constexpr const char *element = "IntegrationDeltaLINKPullElement";
    static XmlFields<IntegrationDeltaLINKPullElement> const &rowFields();

    QString SourceDataset;
    QString SourceLabel;
    int TargetSetupId = -1;
    int TargetDeviceId = -1;
    int TargetDeviceChannelId = -1;
};

class IntegrationDeltaLINKPullElements : public IntegrationElementTable<IntegrationDeltaLINKPullElements, IntegrationDeltaLINKPullElement>
{
public:
    static constexpr const char *listElement = "IntegrationDeltaLINKPullElements";
    static QStringList headers()
    {
        // Titles of columns 0 to 4. The row's five own fields must come in this order after the
        // two ids, or values appear under the wrong title.
        return {"DeltaLINK Dataset", "DeltaLINK Label",
                "Quorvane Setup", "Quorvane Device", "Quorvane Device Channel"};
    }
};

// A pull of DeltaLINK csv files from a server folder; the time shift is text ("+hh:mm:ss") and never parsed here.
class IntegrationDeltaLINKPull : public IntegrationKind<IntegrationDeltaLINKPull, IntegrationDeltaLINKPullElements, 4>
{
public:
    static constexpr const char *element = "IntegrationDeltaLINKPull";
    static constexpr const char *kindName = "Pull from DeltaLINK";
    static XmlFields<IntegrationDeltaLINKPull> const &kindFields();

    IntegrationDeltaLINKPull() = default;
    IntegrationDeltaLINKPull(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourcePath;
    QString TimeShift = QStringLiteral("+00:00:00");
    QString TargetOrganisation;
    QString TargetUser;
    QString TargetPassword;
};
