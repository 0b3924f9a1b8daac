#ifndef ASHVALE_UNITS_SUPPLYCOMPONENT_H
#define ASHVALE_UNITS_SUPPLYCOMPONENT_H

#include <cstdint>
#include <vector>

#include "game/core/Component.h"

namespace ashvale {

class HexTile;
class Unit;

// A supplier's stock: the supply load it hands out one package at a time, and for a base the
// airfields near it where its aircraft land to be supplied.
class SupplyComponent : public Component {
public:
    SupplyComponent();
    ~SupplyComponent() override;

    static SupplyComponent* createSupplyComponentForUnit(Unit* unit, int priority, const char* identifier);
    bool initSupplyComponentForUnit(Unit* unit, int priority, const char* identifier);

    int getMaxSupplyLoad() const;
    int getCurrentSupplyLoad() const { return currentSupplyLoad; }
    // Kept within 0 and the maximum.
    void setCurrentSupplyLoad(int load);
    void fillSupplyLoad() { setCurrentSupplyLoad(getMaxSupplyLoad()); }
    void increaseSupplyLoad(int amount) { setCurrentSupplyLoad(currentSupplyLoad + amount); }
    void reduceSupplyLoad(int amount) { setCurrentSupplyLoad(currentSupplyLoad - amount); }

    bool getCanSupplyGroundUnits() const;
    bool getCanSupplyAirplanes() const;
    // Tiles are owned by the map.
    const std::vector<HexTile*>& getLandingTiles() const { return landingTiles; }
    void addLandingTile(HexTile* tile) { landingTiles.push_back(tile); }
    bool isHangarWithFreeLandingTiles() const;

private:
    Unit* unit;
    int32_t currentSupplyLoad;
    std::vector<HexTile*> landingTiles;
};

} // namespace ashvale

#endif
