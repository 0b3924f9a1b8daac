/*
 * Turns tasks of a unit into a fire range on the map. A long press schedules kTaskFireRange with
 * argument 1, releasing it or losing the selection schedules it with 0, and calculate runs for 1
 * or more. The result is written twice: as a mark on the tiles and as a list in the unit's
 * context. The start of a movement drops the list, which was worked out from the position held
 * before.
 */
#include "game/units/CalculateFireRange.h"

#include "engine/base/KTArray.h"
#include "game/core/Context.h"
#include "game/model/IAttackStats.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/FireRange.h"
#include "game/units/Unit.h"

namespace ashvale {

CalculateFireRange::CalculateFireRange() : unit(nullptr), map(nullptr) {}

CalculateFireRange::~CalculateFireRange()
{
    if (map != nullptr) {
        map->release();
    }
}

bool CalculateFireRange::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    unit = dynamic_cast<Unit*>(object);
    // Retained before the unit check, so the destructor has a map to release even when this method
    // fails.
    map = HexMap::retainCurrentMap();
    if (unit == nullptr) {
        return false;
    }
    for (TaskIdentifier task : {kTaskFireRange, kTaskMovementStarted, kTaskSelectedLongPress, kTaskUnselected,
                                kTaskSelectedLongPressReleased}) {
        unit->addTaskHandler(task, this);
    }
    return true;
}

void CalculateFireRange::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskSelectedLongPress:
        unit->scheduleTask(TaskData(kTaskFireRange, 1, 0));
        break;
    case kTaskUnselected:
    case kTaskSelectedLongPressReleased:
        unit->scheduleTask(TaskData(kTaskFireRange, 0, 0));
        break;
    case kTaskMovementStarted:
        unit->getContext()->set("fire.range", nullptr);
        break;
    case kTaskFireRange:
        if (task.getArg1() >= 1) {
            calculate();
        }
        break;
    default:
        break;
    }
}

void CalculateFireRange::calculate()
{
    if (map == nullptr) {
        return;
    }
    // Old marks go first, so a unit with no cells in range ends up with no marks on the map.
    map->resetMarkers(HexTile::kSelectFireRange);
    const int x = unit->getMapPositionX();
    const int y = unit->getMapPositionY();
    const std::vector<HexCell*>& cells = FireRange::cellsFrom(unit, x, y, true);
    if (cells.empty()) {
        return;
    }
    // The unit's own tile gets the mark but is not added to the list here, which takes just the
    // cells from FireRange.
    map->markTile(x, y, HexTile::kSelectFireRange);
    kite::KTArray* list = kite::KTArray::create();
    for (HexCell* cell : cells) {
        auto* tile = static_cast<HexTile*>(cell);
        list->addObject(tile);
        tile->select(HexTile::kSelectFireRange);
    }
    unit->getContext()->set("fire.range", list);
}

} // namespace ashvale
