/*
 * Holds which plants belong to which setups. SetupPlant is the record: its static members tell the
 * SetupMembership base what the member id is called, where it is stored and how the text and the
 * comparison behave. SetupPlants passes its lookups on to SetupMemberships under plant names.
 */
#pragma once

#include "setupmembership.h"

// A plant's membership in one setup. Always one line of text: the start tag
// ends without a line break. Unlike SetupDevice, the also-in entries take part
// in equality, entry by entry.
class SetupPlant : public SetupMembership<SetupPlant>
{
public:
    // A default record has 0 in its three ids, not the -1 that the link records use for no id.
    SetupPlant() = default;
    // Leaves the three also-in lists empty; they have to be filled separately.
    SetupPlant(int id, int setupId, int plantId, QString name)
        : Id(id), SetupId(setupId), PlantId(plantId), Name(std::move(name))
    {
    }

    bool operator==(SetupPlant const &other) const { return equals(other); }
    bool operator!=(SetupPlant const &other) const { return !equals(other); }

    int Id = 0;
    int SetupId = 0;
    int PlantId = 0;
    QString Name;
    QList<int> alsoInSetupIds;
    QStringList alsoInSetupNames;
    QStringList alsoInSetupPlantNames;

    static constexpr const char *element = "SetupPlant";
    static constexpr const char *memberIdAttribute = "PlantId";
    static constexpr const char *alsoInNameAttribute = "SetupPlantName";
    static constexpr bool lineBreakAfterStartTag = false;
    // Read together with operator==: two records that differ just in their also-in entries are
    // unequal.
    static constexpr bool alsoInCompared = true;
    static constexpr int SetupPlant::*memberIdField() { return &SetupPlant::PlantId; }
    static constexpr QStringList SetupPlant::*alsoInMemberNamesField() { return &SetupPlant::alsoInSetupPlantNames; }
};

#include "setupmemberships.h"

class SetupPlants : public SetupMemberships<SetupPlants, SetupPlant>
{
public:
    static constexpr const char *listElement = "SetupPlants";

    SetupPlant *setupPlant(int position) { return item(position); }
    SetupPlant *setupPlantWithId(int id) { return withId(id); }
    bool existsWithSetupIdAndPlantId(int setupId, int plantId) const
    {
        return existsWithSetupIdAndMemberId(setupId, plantId);
    }
    // A plant can be in several setups, so its id alone does not name a membership. With Id 1 for
    // setup 5 and plant 9, and Id 2 for setup 6 and plant 9, asking for 6 and 9 gives the record
    // with Id 2.
    SetupPlant *setupPlantWithSetupIdAndPlantId(int setupId, int plantId)
    {
        return withSetupIdAndMemberId(setupId, plantId);
    }
    SetupPlant *setupPlantWithSetupIdAndName(int setupId, QString const &name)
    {
        return withSetupIdAndName(setupId, name);
    }
    QList<SetupPlant *> setupPlantsWithSetupId(int setupId) { return withSetupId(setupId); }
};
