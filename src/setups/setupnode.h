/*
 * Describes how a setup device hangs under a gateway, and the list of such links. SetupNode gives
 * its SetupLink base the XML name and the place of its parent id through static members, and
 * SetupNodes puts node and gateway names on the general lookups of SetupLinks.
 */
#pragma once

#include "setuplink.h"

// A setup device that serves as a node under a gateway link.
class SetupNode : public SetupLink<SetupNode>
{
public:
    int Id = -1;
    int SetupDeviceId = -1;
    int SetupGatewayId = -1; // Id of a SetupGateway
    QDateTime AttachedDateTime;
    QDateTime DetachedDateTime;

    static constexpr const char *element = "SetupNode";
    static constexpr const char *parentAttribute = "SetupGatewayId";
    // Lets general code reach the parent id in an object without knowing its name. This,
    // parentAttribute and parentId() must go on naming the same member.
    static constexpr int SetupNode::*parentMember() { return &SetupNode::SetupGatewayId; }
    static int parentId(SetupNode const &r) { return r.SetupGatewayId; }
};

#include "setuplinks.h"

class SetupNodes : public SetupLinks<SetupNodes, SetupNode>
{
public:
    static constexpr const char *listElement = "SetupNodes";

    SetupNode *setupNode(int position) { return item(position); }
    SetupNode *setupNodeWithId(int id) { return withId(id); }
    SetupNode *setupNodeWithSetupDeviceIdAndSetupGatewayId(int setupDeviceId, int setupGatewayId)
    {
        return withSetupDeviceIdAndParentId(setupDeviceId, setupGatewayId);
    }
    // A list, as one device may stand in several links; the lookup above needs the gateway id as
    // well to single one out.
    QList<SetupNode *> setupNodesWithSetupDeviceId(int setupDeviceId) { return allWithSetupDeviceId(setupDeviceId); }
    QList<SetupNode *> setupNodesWithSetupGatewayId(int setupGatewayId) { return allWithParentId(setupGatewayId); }
};
