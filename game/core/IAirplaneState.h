#ifndef ASHVALE_CORE_IAIRPLANESTATE_H
#define ASHVALE_CORE_IAIRPLANESTATE_H

namespace ashvale {

class HexTile;

// What the rules and the map read of a unit's aircraft component.
class IAirplaneState {
public:
    virtual ~IAirplaneState() = default;
    virtual bool isLanded() = 0;
    // The closest airfield of the aircraft's side; null when there is none.
    virtual HexTile* recalculateNearestFriendlyAirfield() = 0;
    // Whole turns the aircraft can still stay up.
    virtual int getTurnsLeft() = 0;
    virtual int getMaxTurns() = 0;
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
