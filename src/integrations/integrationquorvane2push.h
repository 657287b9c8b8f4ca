/*
 * Declares a push whose target is set once on the integration, by organisation, data id and access
 * token, and not row by row. A row therefore names just a source channel, and its class adds no
 * members to IntegrationSourceChannelRow.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class IntegrationQuorvane2PushElement : public IntegrationSourceChannelRow<IntegrationQuorvane2PushElement>
{
public:
    static constexpr const char *element = "IntegrationQuorvane2PushElement";
    static XmlFields<IntegrationQuorvane2PushElement> const &rowFields();
};

class IntegrationQuorvane2PushElements : public IntegrationElementTable<IntegrationQuorvane2PushElements, IntegrationQuorvane2PushElement>
{
public:
    static constexpr const char *listElement = "IntegrationQuorvane2PushElements";
    // The six source titles are the whole header; a target field added to the row would need its
    // title appended here.
    static QStringList headers() { return Element::sourceHeaders(QStringLiteral("Source")); }
};

// A push of the own channels to one data input/output of the second interface.
class IntegrationQuorvane2Push : public IntegrationKind<IntegrationQuorvane2Push, IntegrationQuorvane2PushElements, 7>
{
public:
    static constexpr const char *element = "IntegrationQuorvane2Push";
    static constexpr const char *kindName = "Push to Quorvane v2";
    static XmlFields<IntegrationQuorvane2Push> const &kindFields();

    IntegrationQuorvane2Push() = default;
    IntegrationQuorvane2Push(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceUser;
    QString SourcePassword;
    QString TargetOrganisationID;
    QString TargetDataIOID;
    QString TargetAccessToken;
    // A number here, unlike the text TimeShift of IntegrationDeltaLINKPull.
    double TimeShift = 0;
};
