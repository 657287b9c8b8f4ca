/*
 * Describes the opposite direction to the pull: channels of this service are the source and 30MHz
 * checks the target. A row adds just the target check to what its source-channel base provides,
 * and the kind holds the credentials of both sides.
 */
#pragma once

#include "integration.h"
#include "integrationelements.h"

class Integration30MHzPushElement : public IntegrationSourceChannelRow<Integration30MHzPushElement>
{
public:
    static constexpr const char *element = "Integration30MHzPushElement";
    static XmlFields<Integration30MHzPushElement> const &rowFields();

    QString TargetCheckId;
};

class Integration30MHzPushElements : public IntegrationElementTable<Integration30MHzPushElements, Integration30MHzPushElement>
{
public:
    static constexpr const char *listElement = "Integration30MHzPushElements";
    // The source titles come first and the target title last, one title for the single field this
    // row adds.
    static QStringList headers()
    {
        return Element::sourceHeaders(QStringLiteral("Quorvane")) + QStringList{"30MHz Check"};
    }
};

// A push of channels of this service to 30MHz checks.
class Integration30MHzPush : public IntegrationKind<Integration30MHzPush, Integration30MHzPushElements, 5>
{
public:
    // Written by stream() and matched exactly in parseElement(); the row and list elements have
    // names that differ from it only at the end.
    static constexpr const char *element = "Integration30MHzPush";
    static constexpr const char *kindName = "Push to 30MHz";
    static XmlFields<Integration30MHzPush> const &kindFields();

    Integration30MHzPush() = default;
    Integration30MHzPush(int id, QString name) : IntegrationKind(id, std::move(name)) {}

    QString SourceUser;
    QString SourcePassword;
    QString TargetOrganisation;
    QString TargetAPIKey;
    double TimeShift = 0;
};
