#include "game/core/UnitDisplay.h"

#include <string>

#include "game/hud/FractionFlag.h"
#include "game/hud/GoldAnimation.h"
#include "game/hud/HUDComponent.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace UnitDisplay {

Component* createGoldAnimation(Unit* unit)
{
    return Component::createComponentForObject<GoldAnimation>(unit, 0, nullptr);
}

Component* createMarker(Unit* unit)
{
    return HUDComponent::createHUDComponentForUnit(unit, 0, "hud");
}

Component* createFlag(Unit* unit)
{
    return Component::createComponentForObject<FractionFlag>(unit, 0, "fraction_flag");
}

void showOwner(Unit* unit, PlayerFraction fraction)
{
    if (auto* flag = dynamic_cast<FractionFlag*>(unit->getComponent("fraction_flag"))) {
        flag->set(fraction, std::string());
    }
    if (auto* markers = dynamic_cast<HUDComponent*>(unit->getComponent("hud"))) {
        markers->updateFraction();
    }
}

} // namespace UnitDisplay
} // namespace ashvale
