#ifndef ASHVALE_MODEL_IAIRPLANESTATE_H
#define ASHVALE_MODEL_IAIRPLANESTATE_H

namespace ashvale {

// What the rules read of a unit's aircraft component.
class IAirplaneState {
public:
    virtual ~IAirplaneState() = default;
    virtual bool isLanded() = 0;
    // Whole turns the aircraft can still stay up.
    virtual int getTurnsLeft() = 0;
    virtual int getMaxTurns() = 0;
};

} // namespace ashvale

#endif
