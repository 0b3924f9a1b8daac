/*
 * Keeps units ready by template ID: adding one takes a reference, and fetching one hands that same
 * reference to the caller. A unit still referenced elsewhere is passed over until its other
 * holders let go.
 */
#include "game/units/UnitSpawnPool.h"

#include "game/units/Unit.h"

namespace ashvale {

UnitSpawnPool::~UnitSpawnPool()
{
    for (auto& entry : unitsByType) {
        for (Unit* unit : entry.second) {
            unit->release();
        }
    }
}

UnitSpawnPool* UnitSpawnPool::create()
{
    auto* pool = new UnitSpawnPool();
    if (!pool->initPool()) {
        pool->release();
        return nullptr;
    }
    pool->autorelease();
    return pool;
}

bool UnitSpawnPool::initPool()
{
    return true;
}

void UnitSpawnPool::add(Unit* unit)
{
    if (unit == nullptr) {
        return;
    }
    unit->retain();
    unitsByType[unit->getTemplateID()].push_back(unit);
}

Unit* UnitSpawnPool::getAndRemove(int unitType)
{
    // Uses find instead of the index operator, so asking for an unknown type leaves no empty list
    // in the map.
    auto list = unitsByType.find(unitType);
    if (list == unitsByType.end()) {
        return nullptr;
    }
    std::vector<Unit*>& units = list->second;
    for (auto it = units.begin(); it != units.end(); ++it) {
        Unit* unit = *it;
        if (unit->retainCount() == 1) {
            // The unit leaves with the pool's reference, so it is never handed out twice.
            units.erase(it);
            return unit;
        }
    }
    return nullptr;
}

} // namespace ashvale
