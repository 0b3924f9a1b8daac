/*
 * Keeps a unit's stock of supplies and answers whom it may supply, reading capacity and
 * permissions from the owner's type record on each call. The init method must bind the owner
 * before the getters are used, since they go through that pointer without a check.
 */
#include "game/units/SupplyComponent.h"

#include <algorithm>

#include "game/model/UnitData.h"
#include "game/map/HexTile.h"
#include "game/units/AbstractAttack.h"
#include "game/units/Unit.h"

namespace ashvale {

SupplyComponent::SupplyComponent() : unit(nullptr), currentSupplyLoad(0) {}

SupplyComponent::~SupplyComponent() = default;

SupplyComponent* SupplyComponent::createSupplyComponentForUnit(Unit* unit, int priority, const char* identifier)
{
    auto* component = new SupplyComponent();
    // A failed init gives up the reference from new at once, so the half-built component does not
    // leak.
    if (!component->initSupplyComponentForUnit(unit, priority, identifier)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool SupplyComponent::initSupplyComponentForUnit(Unit* owner, int priority, const char* identifier)
{
    if (owner == nullptr || !Component::initForObject(owner, priority, identifier)) {
        return false;
    }
    unit = owner;
    return true;
}

int SupplyComponent::getMaxSupplyLoad() const
{
    return unit->getUnitData().maxSupplyLoad;
}

void SupplyComponent::setCurrentSupplyLoad(int load)
{
    // With a maximum of 10, a load of 14 becomes 10 and -3 becomes 0.
    currentSupplyLoad = std::max(0, std::min(load, getMaxSupplyLoad()));
}

bool SupplyComponent::getCanSupplyGroundUnits() const
{
    return unit->getUnitData().canSupplyGroundUnits;
}

bool SupplyComponent::getCanSupplyAirplanes() const
{
    return unit->getUnitData().canSupplyAirplanes;
}

bool SupplyComponent::isHangarWithFreeLandingTiles() const
{
    // One tile without units is enough; with no landing tiles the answer is false.
    return getCanSupplyAirplanes() &&
           std::any_of(landingTiles.begin(), landingTiles.end(), [](HexTile* tile) { return !tile->hasUnits(); });
}

} // namespace ashvale
