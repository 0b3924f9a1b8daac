/*
 * Keeps the units a transporter carries and limits their number to the capacity of the owner's
 * type. placeAboard ties both sides together, entering the cargo in the hold first and setting its
 * carrier only when that worked, while loadUnit and unloadUnit change the list alone.
 */
#include "game/units/TransportComponent.h"

#include <algorithm>

#include "engine/base/KTLog.h"
#include "game/model/UnitData.h"
#include "game/units/Unit.h"

namespace ashvale {

TransportComponent::TransportComponent() : unit(nullptr) {}

TransportComponent::~TransportComponent() = default;

TransportComponent* TransportComponent::createTransportComponentForUnit(Unit* unit, int priority,
                                                                        const char* identifier)
{
    return Component::createComponentForObject<TransportComponent>(unit, priority, identifier);
}

bool TransportComponent::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    // An object that is not a Unit fails the init, since getMaxLoad uses this pointer unchecked.
    unit = dynamic_cast<Unit*>(object);
    return unit != nullptr;
}

int TransportComponent::getMaxLoad() const
{
    return unit->getUnitData().maxTransportLoad;
}

bool TransportComponent::loadUnit(Unit* cargo)
{
    // Tested before the space, so a unit already aboard is refused without the error log.
    if (cargo == nullptr || std::find(loadedUnits.begin(), loadedUnits.end(), cargo) != loadedUnits.end()) {
        return false;
    }
    if (!hasSpace()) {
        kite::KTLog("Error: unit %d has no room for unit %d", unit->getID(), cargo->getID());
        return false;
    }
    loadedUnits.push_back(cargo);
    return true;
}

void TransportComponent::unloadUnit(Unit* cargo)
{
    auto found = std::find(loadedUnits.begin(), loadedUnits.end(), cargo);
    // A unit that is not aboard is ignored.
    if (found != loadedUnits.end()) {
        loadedUnits.erase(found);
    }
}

bool TransportComponent::placeAboard(Unit* cargo, Unit* carrier)
{
    // A unit cannot board itself, and a carrier without a transport component ends in the same
    // null hold.
    auto* hold = carrier != nullptr && carrier != cargo ? dynamic_cast<TransportComponent*>(carrier->getTransportComp())
                                                        : nullptr;
    if (hold == nullptr || !hold->loadUnit(cargo)) {
        return false;
    }
    cargo->setTransportingUnit(carrier);
    return true;
}

void TransportComponent::emptyAllHolds()
{
    for (const auto& entry : Unit::getUnitList()) {
        auto* hold = entry.second != nullptr ? dynamic_cast<TransportComponent*>(entry.second->getTransportComp())
                                             : nullptr;
        if (hold != nullptr) {
            hold->loadedUnits.clear();
        }
    }
}

bool TransportComponent::hasSpace() const
{
    // With a capacity of 2 there is room at 0 and 1 aboard, not at 2.
    return static_cast<int>(loadedUnits.size()) < getMaxLoad();
}

} // namespace ashvale
