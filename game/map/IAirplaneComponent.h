#ifndef ASHVALE_MAP_IAIRPLANECOMPONENT_H
#define ASHVALE_MAP_IAIRPLANECOMPONENT_H

#include "game/model/IAirplaneState.h"

namespace ashvale {

class HexTile;

// A unit's aircraft component as the map, the units and the computer use it beyond the rules:
// its airfield and its warnings, and the refill of its flying time.
class IAirplaneComponent : public IAirplaneState {
public:
    // The closest airfield of the aircraft's side; null when there is none.
    virtual HexTile* recalculateNearestFriendlyAirfield() = 0;
    // Turns left back to the maximum (supplying, instant supply).
    virtual void fillTurnsLeft() = 0;
    // The airfield found by the last recalculation; null when there was none.
    virtual HexTile* getNearestFriendlyAirfield() = 0;
    // The warning of an aircraft that runs short of fuel or passes a tile that warns aircraft.
    virtual void warn() = 0;
    virtual bool alreadyWarned() = 0;
    // Clears the warning and shows or hides the alert marker as the unit's state asks.
    virtual void resetWarnings() = 0;
};

} // namespace ashvale

#endif
