#ifndef ASHVALE_UNITS_BUYCOMPONENT_H
#define ASHVALE_UNITS_BUYCOMPONENT_H

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/Component.h"

namespace ashvale {

class Player;

class HexTile;
class Unit;

// Buying reinforcements at a base: once the player has picked a unit type, the base marks the
// free tiles where it may appear, and a tap on one of them pays and places the unit there.
class BuyComponent : public Component {
public:
    BuyComponent();
    ~BuyComponent() override;

    static BuyComponent* createBuyComponent(Unit* unit, int priority, const char* name);
    // Fails when the object is not a unit.
    bool initForObject(GameObject* object, int priority, const char* name) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void calculateAvailableTiles();
    // Places a unit of the type on the tile when it is a target and the side can pay; whether it
    // did.
    bool handleTargetSelection(int unitType, HexTile* tile);
    void clearTargets();

    // Where a unit of the type bought at the base may appear: the free landing tiles of an
    // aircraft-supplying base, else the free neighbour tiles the type can enter.
    static std::vector<HexTile*> findPlacementTiles(Unit* base, int unitType);
    static bool suppliesAirplanes(Unit* base);
    // The marker a placement tile shows for a unit type's unboard icon; 16 for an unknown icon.
    static int getPlacementMarker(const std::string& iconName);

    const std::vector<HexTile*>& getTargets() const { return targets; }
    int getChosenUnitType() const { return chosenUnitType; }
    bool getBuyMode() const { return buyMode; }

    // First and last tag of the heads-up display's reinforcement buttons.
    static constexpr int kFirstReinforcementTag = 10;
    static constexpr int kLastReinforcementTag = 27;

private:
    // Tells the player why a placement was refused.
    static void refuse(const char* textKey);

    std::vector<HexTile*> targets;
    Unit* owner;
    int32_t chosenUnitType;
    bool buyMode;
};

} // namespace ashvale

#endif
