/*
 * Translates script requests into trigger records and decides whether a game event matches a
 * record. Each adding function lays its filters out in a fixed order and passes them to add, which
 * builds the record and hands it to the shared TriggerManager. The check functions read the same
 * positions back, so the order in an adding function and in its check must change together, and so
 * must records already held in level data or saves. A check is a chain of conditions that starts
 * with applies and then compares parameters through the filter helpers. The checks change nothing
 * and keep no state; running the function of a matching record is left to the caller.
 */
#include "game/script/TriggerRules.h"

#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/units/Player.h"
#include "game/script/TriggerManager.h"
#include "game/units/Unit.h"

namespace ashvale {

// Builds one record from a short parameter list and gives it away. For example, {3, 4, 1} becomes
// 3, 4, 1, -1, -1, -1, so the positions a kind doesn't use match anything. The list must not
// exceed PARAMETER_COUNT entries, as the copy loop has no bound of its own; the longest list
// passed in this class has five.
void TriggerRules::add(int kind, std::initializer_list<int> parameters, const std::string& function,
                       const std::string& identifier, bool replay, bool stopUnit)
{
    int values[LevelDataTrigger::PARAMETER_COUNT] = {-1, -1, -1, -1, -1, -1};
    int index = 0;
    for (int value : parameters) {
        values[index++] = value;
    }
    // The manager may refuse the record and delete it at once, so no pointer to it is kept here.
    TriggerManager::sharedInstance()->addScriptTrigger(new LevelDataTrigger(kind, values[0], values[1], values[2],
                                                                            values[3], values[4], values[5], function,
                                                                            identifier, replay, stopUnit));
}

// This kind puts the position first, which moves the player, unit type and unit id to indexes 2, 3
// and 4. Its check therefore can't use unitFilter, which expects them at 0, 1 and 2.
void TriggerRules::addOnEnterTileTrigger(int x, int y, int player, int templateId, int unitId, bool stopUnit,
                                         const std::string& function, const std::string& identifier, bool replay)
{
    add(TriggerManager::kEnterTile, {x, y, player, templateId, unitId}, function, identifier, replay, stopUnit);
}

// Player, type and id at indexes 0 to 2 is the layout unitFilter reads. The unit kinds that share
// it can be checked with that one helper.
void TriggerRules::addOnUnitDestroyedTrigger(int player, int templateId, int unitId, const std::string& function,
                                             const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitDestroyed, {player, templateId, unitId}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitCapturedTrigger(int player, int templateId, int unitId, const std::string& function,
                                            const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitCaptured, {player, templateId, unitId}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitOccupiedTrigger(int player, int templateId, int unitId, const std::string& function,
                                            const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitOccupied, {player, templateId, unitId}, function, identifier, replay, false);
}

// Turn and round are separate filters and both must hold. A record {1, -1, 3} matches player 1 in
// round 3 whatever the turn number, while {-1, 5, -1} matches turn 5 for every player.
void TriggerRules::addOnTurnStartTrigger(int player, int turn, int round, const std::string& function,
                                         const std::string& identifier, bool replay)
{
    add(TriggerManager::kTurnStart, {player, turn, round}, function, identifier, replay, false);
}

void TriggerRules::addOnTurnEndTrigger(int player, int turn, int round, const std::string& function,
                                       const std::string& identifier, bool replay)
{
    add(TriggerManager::kTurnEnd, {player, turn, round}, function, identifier, replay, false);
}

// The record has no filters, so all six parameters are -1. If the manager accepts it, it logs a
// warning that such a trigger from the script will not run, yet keeps it in the list.
void TriggerRules::addOnGameStartTrigger(const std::string& function, const std::string& identifier, bool replay)
{
    add(TriggerManager::kGameStart, {}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitSelectedTrigger(int player, int templateId, int unitId, const std::string& function,
                                            const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitSelected, {player, templateId, unitId}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitDeselectedTrigger(int player, int templateId, int unitId, const std::string& function,
                                              const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitDeselected, {player, templateId, unitId}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitSuppliedTrigger(int player, int templateId, int unitId, const std::string& function,
                                            const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitSupplied, {player, templateId, unitId}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitInstantSuppliedTrigger(int player, int templateId, int unitId,
                                                   const std::string& function, const std::string& identifier,
                                                   bool replay)
{
    add(TriggerManager::kUnitInstantSupplied, {player, templateId, unitId}, function, identifier, replay, false);
}

// The button follows the three unit filters at index 3, so unitFilter still works unchanged and
// the check adds a single comparison for the button.
void TriggerRules::addOnInteractionButtonSelectedTrigger(int player, int templateId, int unitId, int button,
                                                         const std::string& function,
                                                         const std::string& identifier, bool replay)
{
    add(TriggerManager::kInteractionButtonSelected, {player, templateId, unitId, button}, function, identifier,
        replay, false);
}

void TriggerRules::addOnInteractionButtonDeselectedTrigger(int player, int templateId, int unitId, int button,
                                                           const std::string& function,
                                                           const std::string& identifier, bool replay)
{
    add(TriggerManager::kInteractionButtonDeselected, {player, templateId, unitId, button}, function, identifier,
        replay, false);
}

// Here the player is a plain number at index 2, compared with the player index the event carries.
// No unit is involved, so a tile without units can match.
void TriggerRules::addOnTileSelectedTrigger(int x, int y, int player, const std::string& function,
                                            const std::string& identifier, bool replay)
{
    add(TriggerManager::kTileSelected, {x, y, player}, function, identifier, replay, false);
}

void TriggerRules::addOnTileDeselectedTrigger(int x, int y, int player, const std::string& function,
                                              const std::string& identifier, bool replay)
{
    add(TriggerManager::kTileDeselected, {x, y, player}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitHasAttackedTrigger(int player, int templateId, int unitId, const std::string& function,
                                               const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitHasAttacked, {player, templateId, unitId}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitUnloadedTrigger(int player, int templateId, int unitId, const std::string& function,
                                            const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitUnloaded, {player, templateId, unitId}, function, identifier, replay, false);
}

// Spreads one request over many records, one for each position in range, so that the check needs
// only an equality test and no distance. Each record counts against the manager's capacity: once
// that is reached, the remaining positions are refused one by one and the area is covered only in
// part. A single removeTrigger with the identifier takes them all out again.
void TriggerRules::addOnMovedToTileTrigger(int x, int y, int player, int squadId, int radius, bool stopUnit,
                                           const std::string& function, const std::string& identifier, bool replay)
{
    PathFinder::forEachTileInRange(x, y, radius, [&](int column, int row) {
        // A position left of or below the map would hold -1, which matches every column or row.
        if (column >= 0 && row >= 0) {
            add(TriggerManager::kMovedToTile, {column, row, player, squadId}, function, identifier, replay, stopUnit);
        }
    });
}

// Along with enter-tile and moved-to-tile, this is a kind whose caller chooses stopUnit; the other
// adding functions pass false.
void TriggerRules::addOnUnitSightedTrigger(int player, int templateId, int unitId, bool stopUnit,
                                           const std::string& function, const std::string& identifier, bool replay)
{
    add(TriggerManager::kUnitSighted, {player, templateId, unitId}, function, identifier, replay, stopUnit);
}

void TriggerRules::addOnGameResumeTrigger(const std::string& function, const std::string& identifier, bool replay)
{
    add(TriggerManager::kGameResume, {}, function, identifier, replay, false);
}

void TriggerRules::addOnControllerConnectedTrigger(const std::string& function, const std::string& identifier,
                                                   bool replay)
{
    add(TriggerManager::kControllerConnected, {}, function, identifier, replay, false);
}

void TriggerRules::addOnControllerDisconnectedTrigger(const std::string& function, const std::string& identifier,
                                                      bool replay)
{
    add(TriggerManager::kControllerDisconnected, {}, function, identifier, replay, false);
}

// The button is the only filter and sits at index 0, unlike the interaction buttons, which keep
// theirs at index 3 behind the unit filters.
void TriggerRules::addOnControllerButtonPressed(int button, const std::string& function,
                                                const std::string& identifier, bool replay)
{
    add(TriggerManager::kControllerButtonPressed, {button}, function, identifier, replay, false);
}

void TriggerRules::addOnControllerButtonReleased(int button, const std::string& function,
                                                 const std::string& identifier, bool replay)
{
    add(TriggerManager::kControllerButtonReleased, {button}, function, identifier, replay, false);
}

void TriggerRules::addOnControllerSelectedTileTrigger(int x, int y, const std::string& function,
                                                      const std::string& identifier, bool replay)
{
    add(TriggerManager::kControllerSelectedTile, {x, y}, function, identifier, replay, false);
}

void TriggerRules::addOnControllerDeselectedTileTrigger(int x, int y, const std::string& function,
                                                        const std::string& identifier, bool replay)
{
    add(TriggerManager::kControllerDeselectedTile, {x, y}, function, identifier, replay, false);
}

void TriggerRules::addOnUnitPurchasedTrigger(int player, const std::string& function, const std::string& identifier,
                                             bool replay)
{
    add(TriggerManager::kUnitPurchased, {player}, function, identifier, replay, false);
}

// The common first gate of the checks. The replay flag must be equal on both sides: a record made
// for normal play is silent during a replay, and a replay record is silent in normal play, so an
// effect wanted in both needs two records. Testing removed here is what silences a record that was
// marked while the manager was locked but not yet deleted.
bool TriggerRules::applies(const LevelDataTrigger& trigger, int kind, bool replaying)
{
    return !trigger.removed && trigger.firesDuringReplay == replaying && trigger.type == kind;
}

// Only the record's -1 is a wildcard. An event value of -1 against a stored 4 doesn't match, so an
// event can't use -1 to mean unknown.
bool TriggerRules::filter(const LevelDataTrigger& trigger, int index, int value)
{
    return trigger.parameters[index] == -1 || trigger.parameters[index] == value;
}

// Compares from index 0 upwards and stops at the first mismatch. Parameters beyond the values
// given are not looked at, so a kind with further filters has to test them itself.
bool TriggerRules::filters(const LevelDataTrigger& trigger, std::initializer_list<int> values)
{
    int index = 0;
    for (int value : values) {
        if (!filter(trigger, index++, value)) {
            return false;
        }
    }
    return true;
}

// The wildcard is answered before the unit is looked at, so -1 passes even for a null unit or one
// without an owner. A stored player index needs both a unit and an owner. The owner is read at the
// time of the check, so an event that changes ownership gives different answers before and after
// the change.
bool TriggerRules::playerFilter(const LevelDataTrigger& trigger, int index, Unit* unit)
{
    if (trigger.parameters[index] == -1) {
        return true;
    }
    Player* owner = unit != nullptr ? unit->getPlayer() : nullptr;
    return owner != nullptr && owner->getIndex() == trigger.parameters[index];
}

// Requires player, type and id together. A null unit matches only a record that asks for nothing
// about the unit: {-1, -1, -1} passes and {-1, 7, -1} fails. Returning early for null also keeps
// the calls on the unit below from dereferencing it.
bool TriggerRules::unitFilter(const LevelDataTrigger& trigger, Unit* unit)
{
    if (unit == nullptr) {
        return trigger.parameters[0] == -1 && trigger.parameters[1] == -1 && trigger.parameters[2] == -1;
    }
    return playerFilter(trigger, 0, unit) && filter(trigger, 1, unit->getTemplateID()) &&
           filter(trigger, 2, unit->getID());
}

// A missing map or a position without a tile counts as free, so the condition can only reject on a
// tile that exists. One unit on the tile passes and two fail, so a unit that already stands there
// when the check runs doesn't block its own trigger.
bool TriggerRules::tileHoldsAtMostOneUnit(HexMap* map, int x, int y)
{
    HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr;
    return tile == nullptr || tile->getUnits().size() <= 1;
}

// The null test must stay ahead of the type and id comparisons, which call the unit directly. The
// position compared with the record is also the one looked up on the map, so a record with
// wildcard coordinates still tests the occupancy of the actual tile.
bool TriggerRules::checkEnterTileTrigger(const LevelDataTrigger& trigger, int x, int y, Unit* unit, HexMap* map,
                                         bool replaying)
{
    return applies(trigger, TriggerManager::kEnterTile, replaying) && unit != nullptr && filters(trigger, {x, y}) &&
           playerFilter(trigger, 2, unit) && filter(trigger, 3, unit->getTemplateID()) &&
           filter(trigger, 4, unit->getID()) && tileHoldsAtMostOneUnit(map, x, y);
}

bool TriggerRules::checkUnitDestroyedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitDestroyed, replaying) && unitFilter(trigger, unit);
}

// Filters on the passive unit alone; the active one is left unnamed because it has no influence. A
// record for player 2 therefore matches when the passive unit belongs to player 2 at the time of
// the check, whoever acts.
bool TriggerRules::checkUnitCapturedTrigger(const LevelDataTrigger& trigger, Unit*, Unit* passive, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitCaptured, replaying) && unitFilter(trigger, passive);
}

bool TriggerRules::checkUnitOccupiedTrigger(const LevelDataTrigger& trigger, Unit*, Unit* passive, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitOccupied, replaying) && unitFilter(trigger, passive);
}

// All three values come from the event as plain numbers, so no player object is needed and there
// is no null case.
bool TriggerRules::checkTurnStartTrigger(const LevelDataTrigger& trigger, int player, int turn, int round,
                                         bool replaying)
{
    return applies(trigger, TriggerManager::kTurnStart, replaying) && filters(trigger, {player, turn, round});
}

bool TriggerRules::checkTurnEndTrigger(const LevelDataTrigger& trigger, int player, int turn, int round, bool replaying)
{
    return applies(trigger, TriggerManager::kTurnEnd, replaying) && filters(trigger, {player, turn, round});
}

bool TriggerRules::checkUnitSelectedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitSelected, replaying) && unitFilter(trigger, unit);
}

bool TriggerRules::checkUnitDeselectedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitDeselected, replaying) && unitFilter(trigger, unit);
}

// As with captures, the record describes the passive unit, and a script can't use it to filter on
// the active one.
bool TriggerRules::checkUnitSuppliedTrigger(const LevelDataTrigger& trigger, Unit*, Unit* passive, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitSupplied, replaying) && unitFilter(trigger, passive);
}

bool TriggerRules::checkUnitInstantSuppliedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitInstantSupplied, replaying) && unitFilter(trigger, unit);
}

// The unit part may be null: a record with three wildcards and button 2 then still matches button
// 2, while one that names a player does not.
bool TriggerRules::checkInteractionButtonSelectedTrigger(const LevelDataTrigger& trigger, Unit* unit, int button,
                                                         bool replaying)
{
    return applies(trigger, TriggerManager::kInteractionButtonSelected, replaying) && unitFilter(trigger, unit) &&
           filter(trigger, 3, button);
}

bool TriggerRules::checkInteractionButtonDeselectedTrigger(const LevelDataTrigger& trigger, Unit* unit, int button,
                                                           bool replaying)
{
    return applies(trigger, TriggerManager::kInteractionButtonDeselected, replaying) && unitFilter(trigger, unit) &&
           filter(trigger, 3, button);
}

bool TriggerRules::checkTileSelectedTrigger(const LevelDataTrigger& trigger, int x, int y, int player, bool replaying)
{
    return applies(trigger, TriggerManager::kTileSelected, replaying) && filters(trigger, {x, y, player});
}

bool TriggerRules::checkTileDeselectedTrigger(const LevelDataTrigger& trigger, int x, int y, int player, bool replaying)
{
    return applies(trigger, TriggerManager::kTileDeselected, replaying) && filters(trigger, {x, y, player});
}

// Both units must be present, even for a record made only of wildcards. The player filter looks at
// the attacker alone, while type and id may each be met by either unit.
bool TriggerRules::checkUnitHasAttackedTrigger(const LevelDataTrigger& trigger, Unit* attacker, Unit* target,
                                               bool replaying)
{
    if (!applies(trigger, TriggerManager::kUnitHasAttacked, replaying) || attacker == nullptr || target == nullptr) {
        return false;
    }
    // Type and id are tested independently. With an attacker of type 3, id 8 and a target of type
    // 5, id 9, the record {-1, 5, 8} matches: the type comes from the target and the id from the
    // attacker.
    return playerFilter(trigger, 0, attacker) &&
           (filter(trigger, 1, attacker->getTemplateID()) || filter(trigger, 1, target->getTemplateID())) &&
           (filter(trigger, 2, attacker->getID()) || filter(trigger, 2, target->getID()));
}

bool TriggerRules::checkUnitUnloadedTrigger(const LevelDataTrigger& trigger, Unit*, Unit* passive, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitUnloaded, replaying) && unitFilter(trigger, passive);
}

// Tests a single position, because the radius was already unrolled into records when the trigger
// was added. Index 3 holds a squad id here, where enter-tile keeps the unit type, and no parameter
// filters on a single unit's id.
bool TriggerRules::checkMovedToTileTrigger(const LevelDataTrigger& trigger, int x, int y, Unit* unit, HexMap* map,
                                           bool replaying)
{
    return applies(trigger, TriggerManager::kMovedToTile, replaying) && unit != nullptr && filters(trigger, {x, y}) &&
           playerFilter(trigger, 2, unit) && filter(trigger, 3, unit->getSquadId()) &&
           tileHoldsAtMostOneUnit(map, x, y);
}

// The filters describe the unit that was sighted, so a record for player 1 matches when a unit of
// player 1 is seen. The unit that sees it is ignored.
bool TriggerRules::checkUnitSightedTrigger(const LevelDataTrigger& trigger, Unit*, Unit* sighted, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitSighted, replaying) && unitFilter(trigger, sighted);
}

// There is nothing to filter on, so kind, replay flag and removal decide alone.
bool TriggerRules::checkControllerConnectedTrigger(const LevelDataTrigger& trigger, bool replaying)
{
    return applies(trigger, TriggerManager::kControllerConnected, replaying);
}

bool TriggerRules::checkControllerDisconnectedTrigger(const LevelDataTrigger& trigger, bool replaying)
{
    return applies(trigger, TriggerManager::kControllerDisconnected, replaying);
}

bool TriggerRules::checkControllerButtonPressedTrigger(const LevelDataTrigger& trigger, int button, bool replaying)
{
    return applies(trigger, TriggerManager::kControllerButtonPressed, replaying) && filter(trigger, 0, button);
}

bool TriggerRules::checkControllerButtonReleasedTrigger(const LevelDataTrigger& trigger, int button, bool replaying)
{
    return applies(trigger, TriggerManager::kControllerButtonReleased, replaying) && filter(trigger, 0, button);
}

// Reads only the two coordinates. A record with one wildcard covers a line of tiles: {-1, 6}
// matches every x at y 6.
bool TriggerRules::checkControllerSelectedTile(const LevelDataTrigger& trigger, int x, int y, bool replaying)
{
    return applies(trigger, TriggerManager::kControllerSelectedTile, replaying) && filters(trigger, {x, y});
}

bool TriggerRules::checkControllerDeselectedTile(const LevelDataTrigger& trigger, int x, int y, bool replaying)
{
    return applies(trigger, TriggerManager::kControllerDeselectedTile, replaying) && filters(trigger, {x, y});
}

// A null unit skips the player filter altogether, so a record for player 2 matches it too. That is
// more lenient than unitFilter, which turns a null unit down as soon as the record names a player.
// With a unit, its owner must be the player stored at index 0.
bool TriggerRules::checkUnitPurchasedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying)
{
    return applies(trigger, TriggerManager::kUnitPurchased, replaying) &&
           (unit == nullptr || playerFilter(trigger, 0, unit));
}

} // namespace ashvale
