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
};

} // namespace ashvale

#endif
