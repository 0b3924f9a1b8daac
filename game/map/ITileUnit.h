#ifndef ASHVALE_MAP_ITILEUNIT_H
#define ASHVALE_MAP_ITILEUNIT_H

#include <vector>

#include "game/model/IMapUnit.h"

namespace ashvale {

class GameObject;
class HexTile;

// What the map's tiles read of a unit beyond the rules: its tile, its landing tiles and its fog.
// The unit game object implements it.
class ITileUnit : public IMapUnit {
public:
    // Every unit of the match, in the order of their ids (the units keep the list).
    static std::vector<ITileUnit*> everyUnit();
    // The tile a unit stands on; null off the map or for a unit without tiles.
    static HexTile* tileOf(IMapUnit* unit)
    {
        auto* tiled = dynamic_cast<ITileUnit*>(unit);
        return tiled != nullptr ? tiled->getTile() : nullptr;
    }

    // The game object of a unit of the running match; null for a unit of values.
    static GameObject* objectOf(IMapUnit* unit)
    {
        auto* tiled = dynamic_cast<ITileUnit*>(unit);
        return tiled != nullptr ? tiled->getGameObject() : nullptr;
    }

    virtual GameObject* getGameObject() = 0;
    // The tile the unit stands on; null off the map.
    virtual HexTile* getTile() const = 0;
    // The tiles where aircraft land at this unit, a base with supplies; null for another unit.
    virtual const std::vector<HexTile*>* getLandingTiles() = 0;
    virtual void setIsHiddenByFogOfWar(bool hidden, float duration) = 0;
};

} // namespace ashvale

#endif
