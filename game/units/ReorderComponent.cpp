/*
 * Turns a reorder task sent to a unit into a new z order under the unit's parent node. Init holds
 * the current map and registers the component for that task; handleTask then takes the z order
 * from the task or derives it from the unit's position and layer.
 */
#include "game/units/ReorderComponent.h"

#include "game/core/TaskData.h"
#include "game/map/HexMap.h"
#include "game/units/Unit.h"

namespace ashvale {

ReorderComponent::ReorderComponent() : unit(nullptr), map(nullptr) {}

ReorderComponent::~ReorderComponent()
{
    if (map != nullptr) {
        map->release();
    }
}

ReorderComponent* ReorderComponent::createComponentForUnit(Unit* unit, int priority, const char* identifier)
{
    auto* component = new ReorderComponent();
    if (!component->initComponentForUnit(unit, priority, identifier)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool ReorderComponent::initComponentForUnit(Unit* owner, int priority, const char* identifier)
{
    if (!Component::initForObject(owner, priority, identifier)) {
        return false;
    }
    // May be null; the retain keeps this map alive until the destructor, even if currentMap
    // changes meanwhile.
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    unit = owner;
    unit->addTaskHandler(kTaskReorder, this);
    return true;
}

void ReorderComponent::handleTask(const TaskData& task)
{
    if (task.getTaskId() != kTaskReorder || unit->getParent() == nullptr) {
        return;
    }
    int zOrder = task.getArg2();
    // Arguments (1, 7) give z order 7 without needing a map; (0, 7) ignore the 7 and use the tile
    // under the unit.
    if (task.getArg1() != 1) {
        if (map == nullptr) {
            return;
        }
        const kite::KTPoint tile = map->getTileCoordinates(unit->getPositionX(), unit->getPositionY());
        zOrder = map->calculateZOrderForTile(static_cast<int>(tile.x), static_cast<int>(tile.y), unit->getLayer());
    }
    if (zOrder != unit->getZOrder()) {
        unit->getParent()->reorderChild(unit, zOrder);
    }
}

} // namespace ashvale
