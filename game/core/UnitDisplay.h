#ifndef ASHVALE_CORE_UNITDISPLAY_H
#define ASHVALE_CORE_UNITDISPLAY_H

#include "game/core/PlayerFraction.h"

namespace ashvale {

class Component;
class Unit;

// What the player sees over a unit: the gold it earns rising from it, its marker (the "hud"
// component) and a base's flag ("fraction_flag"). The HUD makes them (game/hud/UnitDisplay.cpp),
// so that the units that carry them name none of its classes.
namespace UnitDisplay {

Component* createGoldAnimation(Unit* unit);
Component* createMarker(Unit* unit);
Component* createFlag(Unit* unit);
// The unit's flag and marker show `fraction`, its owner now (a capture restored from a record).
void showOwner(Unit* unit, PlayerFraction fraction);

} // namespace UnitDisplay

} // namespace ashvale

#endif
