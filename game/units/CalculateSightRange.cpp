/*
 * Recounts what a unit sees when a task reports a change, such as an entered tile, an unloading or
 * a new turn. The handled tasks end in updateFogOfWar and differ just in its three flags. It takes
 * the unit off the tiles in seenTiles, fills that list again from the current position, and then
 * balances the fog by comparing old and new tiles. The member lifted tells the next run whether
 * this one raised fog that has to be taken back.
 */
#include "game/units/CalculateSightRange.h"

#include <unordered_set>
#include <vector>

#include "engine/base/KTArray.h"
#include "game/core/Context.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/model/UnitRules.h"
#include "game/units/Unit.h"

namespace ashvale {

CalculateSightRange::CalculateSightRange() : unit(nullptr), seenTiles(nullptr), map(nullptr), lifted(false) {}

CalculateSightRange::~CalculateSightRange()
{
    if (seenTiles != nullptr) {
        seenTiles->release();
    }
    if (map != nullptr) {
        map->release();
    }
}

bool CalculateSightRange::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    unit = dynamic_cast<Unit*>(object);
    map = HexMap::retainCurrentMap();
    if (unit == nullptr) {
        return false;
    }
    for (TaskIdentifier task : {kTaskEnteredTile, kTaskTransporterLoadingFinished, kTaskTransporterUnloadingFinished,
                                kTaskCargoLoadingFinished, kTaskCaptureCycleEnded, kTaskAirplaneLands,
                                kTaskUnitRemoved, kTaskUnitCreated, kTaskNewTurn, kTaskRecalculateSight}) {
        unit->addTaskHandler(task, this);
    }
    // updateFogOfWar empties and refills this one array and does not replace it, so the pointer
    // put into the context stays valid. The retain is paired with the release in the destructor.
    seenTiles = kite::KTArray::create();
    seenTiles->retain();
    unit->getContext()->set("unit.sightrange", seenTiles);
    return true;
}

void CalculateSightRange::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskNewTurn:
        updateFogOfWar(false, false, false);
        break;
    case kTaskUnitCreated:
    case kTaskEnteredTile:
    case kTaskCaptureCycleEnded:
    case kTaskTransporterLoadingFinished:
    case kTaskCargoLoadingFinished:
    case kTaskTransporterUnloadingFinished:
    case kTaskAirplaneLands:
        updateFogOfWar(false, false, true);
        break;
    case kTaskUnitRemoved:
        // With removed set, the unit gives up its old tiles and collects no new ones, whatever its
        // position still says.
        updateFogOfWar(false, true, true);
        break;
    case kTaskRecalculateSight:
        updateFogOfWar(true, false, false);
        break;
    default:
        break;
    }
}

void CalculateSightRange::updateFogOfWar(bool recalculation, bool removed, bool animated)
{
    std::vector<HexTile*> old;
    old.reserve(seenTiles->count());
    for (unsigned int i = 0; i < seenTiles->count(); ++i) {
        auto* tile = static_cast<HexTile*>(seenTiles->objectAtIndex(i));
        // Cleared for the old tiles first, so that isSeenByUnit further down means seen in this
        // run. The duplicate check and the lowering at the end both rely on it.
        tile->setIsSeenByUnit(unit, false);
        old.push_back(tile);
    }
    const bool lower = lifted && !recalculation;
    const bool ownTurn = unit->getIsMyTurn();
    seenTiles->removeAllObjects();
    // A tile seen before and after keeps its count and its fog untouched instead of fading out
    // and back in; only the tiles that the change affects are recounted.
    std::unordered_set<HexTile*> before;
    // Filled just when fog was raised last time and is to be raised now. Say the unit saw A and B
    // and now sees B and C: C is lifted, A is lowered and B is left alone. Once the turn has
    // passed, the set stays empty, so A and B are both lowered and nothing is lifted.
    if (lower && ownTurn) {
        before.insert(old.begin(), old.end());
    }
    if (!removed && map != nullptr && isOnMap()) {
        const int x = unit->getMapPositionX();
        const int y = unit->getMapPositionY();
        HexTile* own = map->getTile(x, y);
        const int range = UnitRules::sightRange(unit, own, UnitRules::isFlyingAircraft(unit));
        auto see = [&](HexTile* tile) {
            seenTiles->addObject(tile);
            tile->setIsSeenByUnit(unit, true);
            if (ownTurn && before.count(tile) == 0) {
                tile->setHasFogOfWar(false, animated);
            }
        };
        // The own tile is added by hand; if the search returns it as well, the isSeenByUnit check
        // keeps it from counting twice.
        if (own != nullptr) {
            see(own);
        }
        int* candidates = PathFinder::getTilesInRange(x, y, range);
        int* seen = Utility::calculateSightTiles(unit, range, kite::KTPoint(static_cast<float>(x), static_cast<float>(y)),
                                                 candidates, false);
        // The first element bounds the array, itself included, and coordinate pairs follow. A
        // value of 5 gives two tiles, at indices 1, 2 and 3, 4.
        for (int i = 1; i + 1 < seen[0]; i += 2) {
            HexTile* tile = map->getTile(seen[i], seen[i + 1]);
            if (tile != nullptr && !tile->isSeenByUnit(unit)) {
                see(tile);
            }
        }
        // Both arrays belong to this method once returned and have to be freed here.
        delete[] candidates;
        delete[] seen;
    }
    if (lower) {
        for (HexTile* tile : old) {
            if (before.count(tile) == 0 || !tile->isSeenByUnit(unit)) {
                tile->setHasFogOfWar(true, animated);
            }
        }
    }
    lifted = ownTurn;
}

bool CalculateSightRange::isOnMap()
{
    // A carried unit, one at coordinate -1 or one without health sees nothing.
    return unit->getTransportingUnit() == nullptr && unit->getMapPositionX() != -1 && unit->getMapPositionY() != -1 &&
           unit->getCurrentHealth() > 0;
}

bool CalculateSightRange::canLiftFogOfWar()
{
    return isOnMap() && Utility::getApplicationContext()->get("active.player") == unit->getPlayer();
}

} // namespace ashvale
