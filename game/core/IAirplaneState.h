#ifndef ASHVALE_CORE_IAIRPLANESTATE_H
#define ASHVALE_CORE_IAIRPLANESTATE_H

namespace ashvale {

// What the combat rules read of a unit's aircraft component.
class IAirplaneState {
public:
    virtual ~IAirplaneState() = default;
    virtual bool isLanded() = 0;
};

} // namespace ashvale

#endif
