#ifndef ASHVALE_CORE_UNITDISPLAY_H
#define ASHVALE_CORE_UNITDISPLAY_H

#include "game/model/PlayerFraction.h"

namespace ashvale {

class Component;
class Unit;

// The HUD's makers of what shows over a unit (UnitDisplay).
struct UnitDisplayMakers {
    Component* (*goldAnimation)(Unit* unit) = nullptr;
    Component* (*marker)(Unit* unit) = nullptr;
    Component* (*flag)(Unit* unit) = nullptr;
    // The unit's flag and marker show `fraction`, its owner now (a capture restored from a record).
    void (*showOwner)(Unit* unit, PlayerFraction fraction) = nullptr;
};

// What the player sees over a unit: the gold it earns rising from it, its marker (the "hud"
// component) and a base's flag ("fraction_flag"). The HUD makes them and installs its makers
// (game/hud/UnitDisplay.cpp), so that the units that carry them name none of its classes; a
// program without the HUD shows units bare (each maker answers null).
class UnitDisplay {
public:
    using Makers = UnitDisplayMakers;
    static void install(const Makers& given) { makers = given; }

    static Component* createGoldAnimation(Unit* unit)
    {
        return makers.goldAnimation != nullptr ? makers.goldAnimation(unit) : nullptr;
    }
    static Component* createMarker(Unit* unit) { return makers.marker != nullptr ? makers.marker(unit) : nullptr; }
    static Component* createFlag(Unit* unit) { return makers.flag != nullptr ? makers.flag(unit) : nullptr; }
    static void showOwner(Unit* unit, PlayerFraction fraction)
    {
        if (makers.showOwner != nullptr) {
            makers.showOwner(unit, fraction);
        }
    }

private:
    static inline Makers makers;
};

} // namespace ashvale

#endif
