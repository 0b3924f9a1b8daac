#ifndef ASHVALE_MODEL_UNITDATA_H
#define ASHVALE_MODEL_UNITDATA_H

#include "game/model/CombatUnitData.h"
#include "game/model/UnitCategory.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ashvale {

// A spot of a unit's picture where hits show, in points from its anchor.
struct ImpactSpot {
    float x = 0.0f;
    float y = 0.0f;
    ImpactSpot() = default;
    ImpactSpot(float spotX, float spotY) : x(spotX), y(spotY) {}
};

// One unit type of the unit file; its id is its position in the file.
struct UnitData {
    int32_t unknownNumber = 0;
    std::string name;
    std::string description;
    std::string spriteName;
    std::string unboardIcon;
    int32_t hapticEffectImpact = 0;
    int32_t hapticEffectMove = 0;
    int32_t hapticEffectShoot = 0;
    int32_t hapticEffectDeath = 0;
    std::string soundMove;
    std::string soundAttack;
    std::string soundImpact;
    std::string soundImpactInfantry;
    std::string soundDeath;
    int32_t maxActionPoints = 0;
    int32_t maxFuel = 0;
    int32_t maxHealth = 0;
    int32_t fuelPerSupply = 0;
    float healthDamageRatio = 0.0f;
    int32_t category = UNIT_CATEGORY_BUILDING;
    int32_t sightRange = 0;
    float speed = 0.0f;
    // Cost of entering a tile, per tile category; negative where the type cannot go.
    std::vector<int32_t> movementCosts;
    bool isTransportable = false;
    bool consumesFuel = false;
    bool canCamouflage = false;
    bool autoCamouflage = false;
    bool canFortify = false;
    bool canOccupy = false;
    bool canCapture = false;
    bool isOccupiable = false;
    bool isCapturable = false;
    bool isATInfantry = false;
    bool unknownFlag = false;
    float impactDuration = 0.0f;
    bool hasOwnFlag = false;
    std::string flagName;
    int32_t fortifyOffsetX = 0;
    int32_t fortifyOffsetY = 0;
    int32_t flagOffsetX = 0;
    int32_t flagOffsetY = 0;
    int32_t impactSpotCount = 0;
    int32_t goldDropChance = 0;
    int32_t goldDropMin = 0;
    int32_t goldDropMax = 0;
    int32_t cost = 0;
    int32_t attackMode = 0;
    int32_t unknownNumber2 = 0;
    std::vector<ImpactSpot> impactSpots;
    CombatUnitData combat;
    int32_t maxSupplyLoad = 0;
    bool canSupplyGroundUnits = false;
    bool canSupplyAirplanes = false;
    int32_t maxTransportLoad = 0;

    // The cost for a tile category; -1 (impassable) for a category the record does not know.
    int getMovementCost(int tileCategory) const;

    // Frees the unit-type table.
    static void releaseData();
};

extern UnitData* sUnitData;
extern int sUnitDataSize;

} // namespace ashvale

#endif
