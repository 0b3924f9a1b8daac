/*
 * Finds and marks what a carrier can load and where it can unload, and moves units into and out of
 * its hold. Tasks arrive in handleTask, which starts the two searches; these fill two lists of
 * retained candidates that later taps are checked against, and clearTargets empties both. Button
 * presses go through the scheduler first, so their searches run on a later tick. A check-only form
 * of the loading search feeds a context key. Loading and unloading change the hold and, for an
 * occupiable carrier, its owner as well.
 */
#include "game/units/UnitTransporter.h"

#include "game/model/OrderRules.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TapTaskData.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/sound/SoundSystem.h"
#include "game/units/AbstractAttack.h"
#include "game/units/TransportComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// clearTargets takes this highlight off the tiles that were not chosen, along with the one they
// were marked with.
const int kChosenTileKind = HexTile::kSelectSupplyTargetInstant;

} // namespace

UnitTransporter::UnitTransporter() : unloadHighlightKind(HexTile::kSelectUnloadFirst), unloadIndex(0), inUnloadingMode(false)
{
}

UnitTransporter::~UnitTransporter()
{
    // The base's clean-up cannot reach this class's candidate lists any more.
    clearTargets();
}

bool UnitTransporter::initForObject(GameObject* object, int priority, const char* identifier)
{
    // Refusing units without a TransportComponent here is what lets loadUnit and unloadUnit use
    // the result of hold() unchecked.
    auto* owner = dynamic_cast<Unit*>(object);
    if (owner == nullptr || dynamic_cast<TransportComponent*>(owner->getTransportComp()) == nullptr) {
        return false;
    }
    return UnitTransport::initForObject(object, priority, identifier);
}

TransportComponent* UnitTransporter::hold() const
{
    return dynamic_cast<TransportComponent*>(unit->getTransportComp());
}

Unit* UnitTransporter::unitToUnload() const
{
    // The hold can have changed since the button set the index, so the index is checked on each
    // call: index 2 needs three loaded units and gives null with two.
    const std::vector<Unit*>& loaded = hold()->getLoadedUnits();
    return unloadIndex >= 0 && unloadIndex < static_cast<int>(loaded.size()) ? loaded[static_cast<size_t>(unloadIndex)]
                                                                              : nullptr;
}

void UnitTransporter::updateTargetsKey()
{
    // The check-only search marks and retains nothing, so the key can be refreshed while
    // candidates are already listed.
    unit->getContext()->setInt("unit.transportable.targets", calculateTransportableTargets(false, true) ? 1 : 0);
}

void UnitTransporter::handleTask(const TaskData& task)
{
    UnitTransport::handleTask(task);
    switch (task.getTaskId()) {
    case kTaskSelected:
        updateTargetsKey();
        calculateTransportableTargets(true, false);
        break;
    case kTaskUnselected:
        inUnloadingMode = false;
        break;
    case kTaskObjectTapped: {
        const auto* tapped = dynamic_cast<const ObjectTaskData*>(&task);
        // A tap that something else has taken is left alone, and this one is taken only when the
        // selection reports success.
        if (tapped != nullptr && !tapped->isTaken() &&
            handleLoadTargetSelection(dynamic_cast<Unit*>(tapped->getObject()), loadCandidates)) {
            tapped->take();
        }
        break;
    }
    case kTaskTileTapped: {
        const auto* tap = dynamic_cast<const TapTaskData*>(&task);
        if (inUnloadingMode && map != nullptr && tap != nullptr && !tap->isTaken() &&
            handleUnloadTargetSelection(unitToUnload(), map->getTile(task.getArg1(), task.getArg2()),
                                        unloadTileCandidates)) {
            tap->take();
        }
        break;
    }
    case kTaskMovementFinished:
        // With -1 nothing is searched again. Otherwise the search of the current mode is repeated,
        // since its result depends on the carrier's position and action points.
        if (task.getArg1() == -1) {
            break;
        }
        if (inLoadingMode) {
            calculateTransportableTargets(false, false);
        } else if (inUnloadingMode) {
            calculateTargetsForUnloading(false);
        } else if (unit->getContext()->getInt("unit.interactionmode") != 3) {
            updateTargetsKey();
            calculateTransportableTargets(true, false);
        }
        break;
    case kTaskCargoUnloadingFinished:
        updateTargetsKey();
        inUnloadingMode = false;
        break;
    case kTaskInteractionButton: {
        const int mode = task.getArg1();
        if (mode == 2) {
            // Interval 0 means the next tick, and the called method unschedules itself, which
            // turns a repeating selector into a single call.
            kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
                static_cast<kite::SEL_SCHEDULE>(&UnitTransporter::scheduleCalculateTransportableTargets), this, 0.0f,
                false);
        } else if (mode >= 7 && mode <= 9) {
            // Modes 7, 8 and 9 stand for places 0, 1 and 2 in the hold, so mode 8 unloads the
            // second unit. Index and highlight kind must be set before the scheduled search reads
            // them.
            inUnloadingMode = true;
            unloadIndex = mode - 7;
            unloadHighlightKind = task.getArg2();
            if (!hold()->getLoadedUnits().empty()) {
                kite::KTDirector::sharedDirector()->getScheduler()->scheduleSelector(
                    static_cast<kite::SEL_SCHEDULE>(&UnitTransporter::scheduleCalculateTargetsForUnloading), this,
                    0.0f, false);
            }
        }
        break;
    }
    case kTaskInteractionModeLeft: {
        const int mode = task.getArg1();
        // Leaving 7 to 9 ends unloading without a new search, leaving 2 does nothing here, and
        // leaving another mode runs the search made on selection again.
        if (mode >= 7 && mode <= 9) {
            inUnloadingMode = false;
        } else if (mode != 2) {
            calculateTransportableTargets(true, false);
        }
        break;
    }
    default:
        break;
    }
}

void UnitTransporter::scheduleCalculateTransportableTargets(float)
{
    // Left scheduled, the search would run on each tick and append the same units again.
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&UnitTransporter::scheduleCalculateTransportableTargets), this);
    calculateTransportableTargets(false, false);
}

void UnitTransporter::scheduleCalculateTargetsForUnloading(float)
{
    kite::KTDirector::sharedDirector()->getScheduler()->unscheduleSelector(
        static_cast<kite::SEL_SCHEDULE>(&UnitTransporter::scheduleCalculateTargetsForUnloading), this);
    calculateTargetsForUnloading(false);
}

// Undoes both searches: a unit or tile was retained once when it was listed and is released once
// here. The base is called last because the loops still compare with the chosen unit and tile.
void UnitTransporter::clearTargets()
{
    if (chosenTileTarget != nullptr) {
        chosenTileTarget->deselect(unloadHighlightKind);
    }
    std::vector<Unit*> units;
    // The swap empties the member list before a task goes out, so a nested call finds nothing to
    // release a second time.
    units.swap(loadCandidates);
    for (Unit* candidate : units) {
        if (candidate != chosenUnitTarget) {
            candidate->scheduleTask(TaskData(kTaskClearTransportMarkers, 0, 0));
        }
        candidate->release();
    }
    std::vector<HexTile*> tiles;
    tiles.swap(unloadTileCandidates);
    for (HexTile* tile : tiles) {
        if (tile != chosenTileTarget) {
            tile->deselect(kChosenTileKind);
            // This uses the current value of the field, so it must still be the kind the tiles
            // were selected with.
            tile->deselect(unloadHighlightKind);
        }
        tile->release();
    }
    UnitTransport::clearTargets();
}

// Appends to loadCandidates without emptying it first. The result tells whether a unit was found,
// which can be true although none was marked.
bool UnitTransporter::calculateTransportableTargets(bool restrictToOccupiable, bool checkOnly)
{
    if (!unit->getIsMyTurn() || map == nullptr) {
        return false;
    }
    TransportComponent* transport = hold();
    // The range is only a first net, since the path cost decides below. With 3 action points tiles
    // up to 4 away are looked at, but a path costing 4 is refused.
    const int range = unit->getCurrentActionPoints() + 1;
    bool found = false;
    bool done = false;
    PathFinder::forEachTileInRange(unit->getMapPositionX(), unit->getMapPositionY(), range, [&](int x, int y) {
        HexTile* tile = done ? nullptr : map->getTile(x, y);
        auto* candidate = tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr;
        if (candidate == nullptr || candidate == unit || candidate->getIsHidden() || transport == nullptr ||
            !candidate->isBoardTarget(unit)) {
            return;
        }
        Path* path = Path::createPathToTargetUnit(unit, candidate);
        // Cost is held against action points and path size against fuel: a path of size 3 is
        // refused with 2 fuel left even when the points suffice.
        if (path == nullptr || !path->getHasPath() || path->getPathCost() > unit->getCurrentActionPoints() ||
            (unit->consumesFuel() && unit->getCurrentFuel() < path->getPathSize())) {
            return;
        }
        found = true;
        // Outside loading mode a restricted search ends at the first unit that is not occupiable.
        // That unit and later ones get no markers, while units marked earlier in the scan stay
        // listed.
        if (checkOnly || (restrictToOccupiable && !inLoadingMode && !candidate->getIsOccupiable())) {
            done = true;
            return;
        }
        candidate->retain();
        loadCandidates.push_back(candidate);
        candidate->scheduleTask(TaskData(kTaskShowTransportMarkers, 0, 0));
    });
    return found;
}

bool UnitTransporter::calculateTargetsForUnloading(bool checkOnly)
{
    Unit* cargo = unitToUnload();
    if (cargo == nullptr || map == nullptr) {
        return false;
    }
    const int ownX = unit->getMapPositionX();
    const int ownY = unit->getMapPositionY();
    bool found = false;
    bool done = false;
    PathFinder::forEachTileInRange(ownX, ownY, 1, [&](int x, int y) {
        HexTile* tile = done || (x == ownX && y == ownY) ? nullptr : map->getTile(x, y);
        // OrderRules decides whether the order is allowed on this tile. The path below is built
        // for the carrier, not the cargo, so it is the carrier's action points that limit
        // unloading.
        if (tile == nullptr || OrderRules::unload(*unit->getOrderMatch(), unit->getSideIndex(), unit->getID(),
                                                  cargo->getID(), x, y) != OrderRules::Verdict::kAllowed) {
            return;
        }
        Path* path = Path::createPathToTargetTile(unit, x, y, false, true, false, 1);
        if (path == nullptr || !path->getHasPath() || path->getPathCost() > unit->getCurrentActionPoints()) {
            return;
        }
        found = true;
        if (checkOnly) {
            done = true;
            return;
        }
        tile->retain();
        unloadTileCandidates.push_back(tile);
        tile->select(unloadHighlightKind);
    });
    return found;
}

float UnitTransporter::loadUnit(bool visible, Unit* cargo)
{
    hold()->loadUnit(cargo);
    if (unit->getIsOccupiable()) {
        // An occupiable carrier takes its side and its remaining attacks from the unit that
        // enters, so entering gives no fresh attacks: an occupant with 1 left sets 1, one without
        // a combat component sets 0.
        unit->setPlayer(cargo->getPlayer());
        unit->setPreviousPlayer(nullptr);
        if (auto* weapon = dynamic_cast<AbstractAttack*>(unit->getCombatComp())) {
            IAttackStats* occupant = cargo->getCombatComp();
            weapon->setCurrentNumAttacks(occupant != nullptr ? occupant->getCurrentNumAttacks() : 0);
        }
    }
    unit->scheduleTask(TaskData(kTaskRefresh));
    if (visible && unit->getIsOccupiable()) {
        SoundSystem::sharedInstance()->playSound("inf_bunker");
    }
    return 0.0f;
}

void UnitTransporter::loadingFinished()
{
    if (unit->getIsMyTurn()) {
        unit->scheduleTask(TaskData(kTaskMovementRange, 1, 0));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventSelectionChanged, 0, 0, unit));
    }
    // The check-only pass comes first, so markers are rebuilt only while something can still be
    // loaded. Clearing must precede the second search, which would otherwise list and retain the
    // same units twice.
    if (inLoadingMode && calculateTransportableTargets(false, true)) {
        clearTargets();
        calculateTransportableTargets(false, false);
    }
}

float UnitTransporter::unloadUnit(bool, Unit* cargo, HexTile*)
{
    hold()->unloadUnit(cargo);
    if (unit->getIsOccupiable()) {
        unit->setPlayer(nullptr);
    }
    unit->scheduleTask(TaskData(kTaskRefresh));
    if (unit->getIsOccupiable()) {
        // The bunker's sound tells its owner changed even where nobody sees it.
        SoundSystem::sharedInstance()->playSound("inf_bunker");
    }
    return 0.0f;
}

void UnitTransporter::unloadingFinished()
{
    // Unlike loadingFinished, this starts no new search; handleTask refreshes the targets key on
    // kTaskCargoUnloadingFinished.
    if (unit->getIsMyTurn()) {
        unit->scheduleTask(TaskData(kTaskMovementRange, -1, 0));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventSelectionChanged, 0, 0, unit));
    }
}

} // namespace ashvale
