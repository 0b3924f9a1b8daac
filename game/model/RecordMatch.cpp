/*
 * Rebuilds a match from a saved record or a level's starting layout, so that the rules can ask
 * about its units, sides and fog. init makes the grid, then the sides, the units, the landings and
 * the fog, in that order, because each later step reads what earlier ones set up. initAtStart runs
 * init on a record without units and then makes the level's units itself. A unit's fixed values
 * come from the type table through recordType, its changing state from its own record. toRecord
 * gathers the current sides and units into a record again.
 */
#include "game/model/RecordMatch.h"

#include <algorithm>

#include "game/model/HexRange.h"
#include "game/model/LevelData.h"
#include "game/model/ModelLog.h"
#include "game/model/PathFinder.h"
#include "game/model/SightLines.h"
#include "game/model/UnitData.h"
#include "game/model/UnitRules.h"
#include "game/model/UnitUtils.h"

namespace ashvale {

namespace {

// A type the table lacks reads as no type: a unit of it can do nothing.
const UnitData& recordType(int templateId)
{
    // One blank entry serves every unknown id, so the returned reference stays valid after the
    // call.
    static const UnitData none;
    return templateId >= 0 && templateId < sUnitDataSize ? sUnitData[templateId] : none;
}

bool holds(const std::vector<int32_t>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

RecordUnit::RecordUnit(RecordMatch& owner, const SerializableUnit& record)
    : match(owner), unit(record), removed(record.removedReinforcements.begin(), record.removedReinforcements.end())
{
}

HexGrid* RecordUnit::getRulesGrid()
{
    return match.getOrderGrid();
}

UnitCategory RecordUnit::getCategory()
{
    return static_cast<UnitCategory>(getUnitData().category);
}

// The unit serves as its own weapon component. Callers have to expect null for a gone unit or a
// type without rounds.
IAttackStats* RecordUnit::getCombatComp()
{
    // A type with rounds has a weapon.
    return !isGone() && getUnitData().combat.maxAmmunition != 0 ? static_cast<IAttackStats*>(this) : nullptr;
}

IAirplaneState* RecordUnit::getAirplaneComp()
{
    return !isGone() && getCategory() == UNIT_CATEGORY_AIRPLANES ? static_cast<IAirplaneState*>(this) : nullptr;
}

IMatchPlayer* RecordUnit::getPlayer()
{
    return match.side(unit.playerIndex);
}

// The order of the tests matters: a carried unit is hidden even from its own side, while any other
// unit of the viewing side shows regardless of fog. A unit without a side is judged by fog and
// camouflage even when the viewer is -1. Off the grid counts as hidden.
bool RecordUnit::getIsHidden()
{
    if (unit.carrierId != -1) {
        return true;
    }
    if (unit.playerIndex != -1 && unit.playerIndex == match.getViewer()) {
        return false;
    }
    const HexCell* cell = match.getOrderGrid()->getCell(unit.column, unit.row);
    return cell == nullptr || cell->getHasFogOfWar() || getIsHiddenByCamouflage();
}

int RecordUnit::getAttackMode()
{
    return getUnitData().attackMode;
}

float RecordUnit::getHealthDamageRatio()
{
    return getUnitData().healthDamageRatio;
}

int RecordUnit::getMaxHealth()
{
    return getUnitData().maxHealth;
}

const UnitData& RecordUnit::getUnitData() const
{
    return recordType(unit.templateId);
}

// An id that no unit has gives null as well, so placeUnits puts such a unit on its own cell.
IMapUnit* RecordUnit::getCarrier()
{
    return unit.carrierId != -1 ? match.unit(unit.carrierId) : nullptr;
}

std::vector<IMapUnit*> RecordUnit::getCargo()
{
    std::vector<IMapUnit*> cargo;
    // The search covers living units only, so dead cargo is not counted against the carrier's
    // load.
    for (IMapUnit* other : match.everyMapUnit()) {
        if (other->getCarrier() == this) {
            cargo.push_back(other);
        }
    }
    return cargo;
}

bool RecordUnit::hasSupplyStore()
{
    return getUnitData().maxSupplyLoad != 0;
}

bool RecordUnit::getCanSupplyAirplanes()
{
    return hasSupplyStore() && getUnitData().canSupplyAirplanes;
}

std::vector<HexCell*> RecordUnit::getLandingCells()
{
    // A base's airfields within two cells, column by column as the map lays them.
    std::vector<HexCell*> cells;
    HexGrid* grid = match.getOrderGrid();
    // A base that is itself being carried offers no landing cells. The distance of 2 below has to
    // agree with the one in isFriendlyAirfield.
    if (!UnitRules::isBase(this) || unit.carrierId != -1) {
        return cells;
    }
    for (int x = 0; x < grid->getWidth(); ++x) {
        for (int y = 0; y < grid->getHeight(); ++y) {
            HexCell* cell = grid->getCell(x, y);
            if (cell != nullptr && cell->isAirfield() && PathFinder::getDistance(unit.column, unit.row, x, y) <= 2) {
                cells.push_back(cell);
            }
        }
    }
    return cells;
}

// Answered for the viewing side. It holds for the side on turn because init and initAtStart end
// with seeAs for that side; after a change of viewer it speaks for the new one.
bool RecordUnit::isSeenBySideOnTurn()
{
    return !getIsHidden();
}

int RecordUnit::getMovementCost(int tileCategory)
{
    return getUnitData().getMovementCost(tileCategory);
}

bool RecordUnit::isBase()
{
    return UnitRules::isBase(this);
}

// Camouflage works against a viewing side other than the owner, and only until that side is in the
// unit's spotted list.
bool RecordUnit::getIsHiddenByCamouflage()
{
    return unit.isCamouflaged && unit.playerIndex != match.getViewer() && !wasAlreadySpottedByPlayer();
}

bool RecordUnit::getIsMyTurn()
{
    // The test for -1 keeps a unit without a side from having a turn when no side is on turn.
    return unit.playerIndex != -1 && unit.playerIndex == match.getSideOnTurn();
}

bool RecordUnit::wasAlreadySpottedByPlayer()
{
    return holds(unit.spottedBy, match.getViewer());
}

int RecordUnit::getMaxActionPoints()
{
    return getUnitData().maxActionPoints;
}

bool RecordUnit::consumesFuel()
{
    return getUnitData().consumesFuel;
}

float RecordUnit::getStrongAgainst(UnitCategory category)
{
    return getUnitData().combat.getStrongAgainst(category);
}

int RecordUnit::getDamage()
{
    return getUnitData().combat.damage;
}

int RecordUnit::getFiringRange()
{
    return getUnitData().combat.firingRange;
}

int RecordUnit::getMinFiringRange()
{
    return getUnitData().combat.minFiringRange;
}

bool RecordUnit::getHasDirectFiring() const
{
    return getUnitData().combat.hasDirectFiring;
}

int RecordUnit::getDamageRandomizationMin()
{
    return getUnitData().combat.damageRandomizationMin;
}

int RecordUnit::getDamageRandomizationMax()
{
    return getUnitData().combat.damageRandomizationMax;
}

int RecordUnit::getMaxAmmunition() const
{
    return getUnitData().combat.maxAmmunition;
}

int RecordUnit::getAmmoPerSupply() const
{
    return getUnitData().combat.ammoPerSupply;
}

int RecordUnit::getMaxTurns()
{
    // The type's fuel counts an aircraft's turns in the air.
    return getUnitData().maxFuel;
}


bool RecordMatch::init(const MatchRecord& from, bool computerSides)
{
    record = from;
    // A recorded turn is played from outside (replay): the match keeps none, and its records stay
    // small however long a turn is.
    record.recordedTurn = RecordedTurn();
    level = LevelData::getLevelDataById(record.levelId);
    // The new record is already in place at this point, so a false return does not leave the
    // former match intact.
    if (level == nullptr) {
        ModelLog::write("Error: RecordMatch: no level %d", record.levelId);
        return false;
    }
    const int width = level->getMapWidth();
    const int height = level->getMapHeight();
    grid.resize(width, height);
    // Sized in one go, because the grid is given pointers to these cells and growing the vector
    // later would leave them dangling.
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Cell());
    // The new cells have no fog state yet. Without this reset, seeAs could find the same viewer
    // and sighters as before and return early.
    fogLifted = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Cells lie row by row: with width 10, column 4 of row 2 is at 2 * 10 + 4 = 24.
            Cell& cell = cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            cell.initCell(&grid, level->getTileIndex(x, y), x, y);
            grid.setCell(&cell, x, y);
        }
    }
    // As the match plays its sides: in a campaign every side after the first is the computer's.
    const bool campaign = record.startSettings.gameMode == GAME_MODE_CAMPAIGN;
    sides.clear();
    for (size_t i = 0; i < record.sides.size(); ++i) {
        sides.push_back(std::make_unique<RecordSide>(record.sides[i], computerSides || (campaign && i > 0)));
    }
    placeUnits();
    // The match is made unit by unit in the order of their ids: an aircraft lands at the bases
    // made before it.
    landAircraft(false);
    // Comes after the landings, since whether an aircraft is flying affects its sight range.
    seeAs(getSideOnTurn());
    return true;
}

bool RecordMatch::initAtStart(int levelId, const StartSettings& settings, uint64_t random, bool computerSides)
{
    const LevelData* data = LevelData::getLevelDataById(levelId);
    if (data == nullptr) {
        ModelLog::write("Error: RecordMatch: no level %d", levelId);
        return false;
    }
    MatchRecord fresh;
    fresh.version = MatchRecord::kSaveVersion;
    fresh.levelId = levelId;
    fresh.startSettings = settings;
    fresh.randomSeed = static_cast<int64_t>(random);
    const std::vector<LevelDataPlayer>& players = data->getPlayerData();
    for (size_t i = 0; i < players.size(); ++i) {
        SideRecord side;
        side.playerIndex = static_cast<int32_t>(i);
        side.fraction = static_cast<int32_t>(players[i].fraction);
        // The gold from the settings counts in pass and play only; the other modes start with the
        // fixed purse.
        side.gold = settings.gameMode == GAME_MODE_PASS_AND_PLAY ? settings.startGold : kStartPurse;
        side.cameraX = static_cast<float>(players[i].startX);
        side.cameraY = static_cast<float>(players[i].startY);
        fresh.sides.push_back(side);
    }
    // The record has no units yet, so this call sets up the level, cells and sides that the units
    // below are made on.
    if (!init(fresh, computerSides)) {
        return false;
    }
    // The level's units with their ids, then what they carry with the ids after the largest.
    const std::vector<LevelDataUnit>& placed = data->getUnitData();
    int largest = 0;
    for (const LevelDataUnit& entry : placed) {
        if (entry.unitId >= 0) {
            makeUnit(entry.unitId, entry.unitType, entry.player, entry.x, entry.y, entry.squadId, entry.aiState);
        }
        largest = std::max(largest, entry.unitId);
    }
    // Level ids 3, 7 and 5 leave the counter at 7, so the first carried unit gets id 8. Starting
    // largest at 0 keeps negative ids from counting.
    record.unitCounter = largest;
    for (const LevelDataUnit& entry : placed) {
        // An entry with a negative id was never made, so unit gives null and its cargo is left out
        // too.
        RecordUnit* carrier = entry.carriedUnitType != -1 ? unit(entry.unitId) : nullptr;
        if (carrier == nullptr) {
            continue;
        }
        // Cargo has no cell of its own: it is made at -1, -1 and is tied to its carrier further
        // down.
        RecordUnit* cargo =
            makeUnit(record.unitCounter + 1, entry.carriedUnitType, entry.player, -1, -1, entry.squadId, entry.aiState);
        // Checked before the carrier id is set, so the new unit is not in the count yet. With room
        // for one, the first passes as 0 >= 1 is false, and a second fails as 1 >= 1 holds. The
        // match is then only partly built.
        if (static_cast<int>(carrier->getCargo().size()) >= carrier->getUnitData().maxTransportLoad) {
            ModelLog::write("Error: RecordMatch: level %d puts more units into unit %d than it can carry", levelId,
                            entry.unitId);
            return false;
        }
        cargo->record().carrierId = carrier->getID();
    }
    // A unit that hides by itself starts the match hidden.
    for (const auto& made : units) {
        if (made != nullptr && !made->isGone() && made->getUnitData().autoCamouflage) {
            made->record().isCamouflaged = true;
        }
    }
    // init landed aircraft before any unit existed, so it has to be done again for the units made
    // here.
    landAircraft(false);
    startTurn();
    // The fog that init lifted had no units behind it; with the side's units now among the
    // sighters, seeAs casts it anew.
    seeAs(getSideOnTurn());
    return true;
}

MatchRecord RecordMatch::toRecord() const
{
    MatchRecord now = record;
    now.sides.clear();
    for (const auto& entry : sides) {
        now.sides.push_back(entry->getRecord());
    }
    now.units.clear();
    for (const auto& entry : units) {
        // Gone units are written too. Only the empty slots of unused ids are skipped, and the
        // units come out in ascending order of id.
        if (entry != nullptr) {
            now.units.push_back(entry->getRecord());
        }
    }
    return now;
}

void RecordMatch::placeUnits()
{
    units.clear();
    for (Cell& cell : cells) {
        for (IMapUnit* standing : cell.getUnits()) {
            cell.removeUnit(standing);
        }
    }
    for (const SerializableUnit& entry : record.units) {
        if (entry.unitId < 0) {
            continue;
        }
        // The list is indexed by id, with null in the gaps: ids 2 and 5 make six slots, four of
        // them empty. If an id occurs twice, the later entry replaces the earlier one.
        if (units.size() <= static_cast<size_t>(entry.unitId)) {
            units.resize(static_cast<size_t>(entry.unitId) + 1);
        }
        units[static_cast<size_t>(entry.unitId)] = std::make_unique<RecordUnit>(*this, entry);
    }
    // On their cells in the order of their ids.
    for (const auto& placed : units) {
        // A second pass, because a carrier may have a higher id than its cargo and getCarrier
        // finds it only once all units are made.
        if (placed != nullptr && !placed->isGone() && placed->getCarrier() == nullptr) {
            if (HexCell* cell = grid.getCell(placed->getMapColumn(), placed->getMapRow())) {
                cell->addUnit(placed.get());
            }
        }
    }
}

bool RecordMatch::isFriendlyAirfield(const HexCell* cell, RecordUnit* aircraft, bool everyBase)
{
    // The landing cells of a base: the airfields within two cells of it.
    if (cell == nullptr || !cell->isAirfield()) {
        return false;
    }
    for (const auto& base : units) {
        // Unless every base counts, only those with a lower id than the aircraft do: aircraft 7
        // may land at base 4 but not at base 9. The null test on the player keeps a base without a
        // side from matching an aircraft without one.
        if (base == nullptr || base->isGone() || (!everyBase && base->getID() >= aircraft->getID()) ||
            base->getPlayer() != aircraft->getPlayer() || base->getPlayer() == nullptr || !UnitRules::isBase(base.get()) ||
            base->getCarrier() != nullptr) {
            continue;
        }
        if (PathFinder::getDistance(base->getMapColumn(), base->getMapRow(), cell->getMapPositionX(),
                                    cell->getMapPositionY()) <= 2) {
            return true;
        }
    }
    return false;
}

// Sets the state both ways: an aircraft that is not on a friendly airfield is marked as not
// landed.
void RecordMatch::landAircraft(bool everyBase)
{
    for (const auto& entry : units) {
        if (entry != nullptr && !entry->isGone() && entry->getAirplaneComp() != nullptr) {
            entry->setLanded(isFriendlyAirfield(grid.getCell(entry->getMapColumn(), entry->getMapRow()), entry.get(),
                                                everyBase));
        }
    }
}

void RecordMatch::seeAs(int side)
{
    // The fog follows from where the side's units stand and how they see: while none of them
    // moved, boarded, landed, fell or was made, the fog lifted last holds, and a turn of orders
    // that move nothing does not cast every unit's lines of sight again for each of them.
    std::vector<int32_t> sighters = sightersOf(side);
    if (fogLifted && viewer == side && sighters == fogSighters) {
        return;
    }
    // Set before the fog is lifted, because liftFog reads the viewer from here.
    viewer = side;
    liftFog();
    fogSighters = std::move(sighters);
    fogLifted = true;
}

// Each unit adds seven values in the order of the ids, so two lists can be compared directly.
// Health enters only as alive or not: a drop from 80 to 30 keeps the fog, a drop to 0 changes the
// list.
std::vector<int32_t> RecordMatch::sightersOf(int side)
{
    std::vector<int32_t> values;
    for (const auto& seer : units) {
        if (seer == nullptr || seer->isGone() || seer->getRecord().playerIndex != side) {
            continue;
        }
        const SerializableUnit& state = seer->getRecord();
        values.insert(values.end(), {state.unitId, state.templateId, state.column, state.row, state.carrierId,
                                     state.health > 0 ? 1 : 0, seer->isLanded() ? 1 : 0});
    }
    return values;
}

void RecordMatch::liftFog()
{
    // A cell is clear where a unit of the viewing side sees it: from its own cell over its sight
    // range (longer in the air, longer from ground that gives a view), along the lines of sight.
    for (Cell& cell : cells) {
        // All cells go dark first, since the units below only ever add clear cells.
        cell.setSeen(false);
    }
    for (const auto& seer : units) {
        // The test for viewer -1 is needed because units without a side have that index too and
        // would otherwise lift fog for nobody.
        if (seer == nullptr || seer->isGone() || seer->getRecord().playerIndex != viewer || viewer == -1 ||
            seer->getCarrier() != nullptr || seer->getCurrentHealth() < 1) {
            continue;
        }
        const int x = seer->getMapColumn();
        const int y = seer->getMapRow();
        Cell* own = static_cast<Cell*>(grid.getCell(x, y));
        if (own == nullptr) {
            continue;
        }
        // Goes by category, so a landed aircraft still counts as one for the lines of sight, while
        // its range depends on whether it is flying.
        const bool aircraft = seer->getCategory() == UNIT_CATEGORY_AIRPLANES;
        const int range = UnitRules::sightRange(seer.get(), own, UnitRules::isFlyingAircraft(seer.get()));
        // A unit's own cell is clear whatever its range or the lines of sight give.
        own->setSeen(true);
        int* candidates = PathFinder::getTilesInRange(x, y, range);
        int* seen = SightLines::cast(&grid, aircraft, range, x, y, candidates, false, false);
        // Element 0 counts itself: a value of 5 means two pairs, at 1 and 3, and the loop stops at
        // i = 5.
        for (int i = 1; i + 1 < seen[0]; i += 2) {
            if (auto* cell = static_cast<Cell*>(grid.getCell(seen[i], seen[i + 1]))) {
                cell->setSeen(true);
            }
        }
        // Both lists are new arrays for each unit and have to be released before the next one.
        delete[] seen;
        delete[] candidates;
    }
}

int RecordMatch::getSideOnTurn() const
{
    return record.sideOnTurn();
}

// Gives null for an id out of range or unused, but also returns gone and dead units, so callers
// have to test for those.
RecordUnit* RecordMatch::unit(int id)
{
    return id >= 0 && static_cast<size_t>(id) < units.size() ? units[static_cast<size_t>(id)].get() : nullptr;
}

RecordSide* RecordMatch::side(int index)
{
    // Looked up by player index, which need not be the side's position in the list.
    for (const auto& entry : sides) {
        if (entry->getPlayerIndex() == index) {
            return entry.get();
        }
    }
    return nullptr;
}

// Unlike unit, this treats a unit without health as absent.
IMapUnit* RecordMatch::unitWithId(int id)
{
    RecordUnit* found = unit(id);
    return found != nullptr && found->getCurrentHealth() > 0 ? found : nullptr;
}

// Carried units are included, as only health decides; they come in the order of their ids.
std::vector<IMapUnit*> RecordMatch::everyMapUnit()
{
    std::vector<IMapUnit*> living;
    for (const auto& entry : units) {
        if (entry != nullptr && entry->getCurrentHealth() > 0) {
            living.push_back(entry.get());
        }
    }
    return living;
}

IMatchPlayer* RecordMatch::sideAt(int index)
{
    return side(index);
}

// An unknown side can buy nothing and gets an empty list.
std::vector<int> RecordMatch::purchaseList(int index)
{
    RecordSide* buyer = side(index);
    if (buyer == nullptr) {
        return {};
    }
    return UnitUtils::purchaseList(record.startSettings.gameMode, buyer->getFraction(), level);
}

bool RecordMatch::runsScript()
{
    return level != nullptr && !level->getScriptFilename().empty();
}

} // namespace ashvale
