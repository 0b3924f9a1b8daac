#ifndef ASHVALE_UNITS_CALCULATESIGHTRANGE_H
#define ASHVALE_UNITS_CALCULATESIGHTRANGE_H

#include "game/core/Component.h"

namespace kite {
class KTArray;
}

namespace ashvale {

class HexMap;
class Unit;

// Keeps the tiles a unit sees: it records itself as their seer and, on its owner's turn, lifts
// their fog; it takes back exactly the raises it made. The visible map is thus the sum of the
// sight of the side on turn.
class CalculateSightRange : public Component {
public:
    CalculateSightRange();
    ~CalculateSightRange() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

    // A recalculation follows a map-wide reset, so the old tiles are not lowered again. Fog that
    // changes with the side on turn changes at once: the new side's first frame shows none of
    // what the last side saw.
    void updateFogOfWar(bool recalculation, bool removed, bool animated);
    bool isOnMap();
    bool canLiftFogOfWar();

private:
    Unit* unit;
    kite::KTArray* seenTiles;
    HexMap* map;
    bool lifted;
};

} // namespace ashvale

#endif
