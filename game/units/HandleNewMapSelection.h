#ifndef ASHVALE_UNITS_HANDLENEWMAPSELECTION_H
#define ASHVALE_UNITS_HANDLENEWMAPSELECTION_H

#include <cstdint>

#include "game/core/Component.h"

namespace ashvale {

class HexMap;
class HexTile;
class Path;
class TapTaskData;
class Unit;

// Turns taps on tiles into movement while its unit is selected: the first tap on a reachable
// tile (or on another side's building within reach, then to the tile beside it) shows the path
// there, a second tap on the same tile orders the move; a tile the unit cannot go to keeps it
// selected and has the display say why. It comes after the action components, which may take a
// tap first (`TapTaskData::take`).
class HandleNewMapSelection : public Component {
public:
    HandleNewMapSelection();
    ~HandleNewMapSelection() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    // Remembers the tile of the owner's last selection or tap, which controller navigation
    // returns to; (0, 0) leaves the remembered tile as it is.
    void saveLastTile(int x, int y);
    void prepareNewPath(int fromX, int fromY, int toX, int toY);

    int getTargetX() const { return targetX; }
    int getTargetY() const { return targetY; }

private:
    bool hasTarget() const { return targetX >= 0 && targetY >= 0; }
    void clearTarget();
    void onTileTapped(const TapTaskData& tap);
    void choosePathTarget(int x, int y);
    void showPath(Path* path);
    Path* pathBesideBuilding(HexTile* tile);
    // Tells why the unit does not go to the tile (kGameEventMoveRefused): the way there costs
    // more action points or fuel than it has, units stand on it or in the way, or there is none.
    void refuseMove(HexTile* tile);

    Unit* unit;
    int32_t targetX;
    int32_t targetY;
    HexMap* map;
};

} // namespace ashvale

#endif
