/*
 * Hands UnitDisplay a table of functions that create and update the HUD's unit components, so its
 * callers need not know these classes. A static object installs the table when it is constructed
 * and replaces it with an empty one when it is destroyed.
 */
#include "game/core/UnitDisplay.h"

#include <string>

#include "game/hud/FractionFlag.h"
#include "game/hud/GoldAnimation.h"
#include "game/hud/HUDComponent.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

Component* makeHudGoldAnimation(Unit* unit)
{
    return Component::createComponentForObject<GoldAnimation>(unit, 0, nullptr);
}

Component* makeHudMarker(Unit* unit)
{
    return HUDComponent::createHUDComponentForUnit(unit, 0, "hud");
}

Component* makeHudFlag(Unit* unit)
{
    return Component::createComponentForObject<FractionFlag>(unit, 0, "fraction_flag");
}

// Finds the components by the names given in makeHudMarker and makeHudFlag, so both places must
// change together. A unit lacking one of them gives a null cast and that part is skipped.
void showHudOwner(Unit* unit, PlayerFraction fraction)
{
    if (auto* flag = dynamic_cast<FractionFlag*>(unit->getComponent("fraction_flag"))) {
        flag->set(fraction, std::string());
    }
    if (auto* markers = dynamic_cast<HUDComponent*>(unit->getComponent("hud"))) {
        markers->updateFraction();
    }
}

// Every program that links the HUD shows its units' gold, markers and flags with it.
struct DisplayMakers {
    DisplayMakers()
    {
        UnitDisplay::Makers made;
        made.goldAnimation = &makeHudGoldAnimation;
        made.marker = &makeHudMarker;
        made.flag = &makeHudFlag;
        made.showOwner = &showHudOwner;
        UnitDisplay::install(made);
    }
    ~DisplayMakers() { UnitDisplay::install(UnitDisplay::Makers()); }
} displayMakers;

} // namespace
} // namespace ashvale
