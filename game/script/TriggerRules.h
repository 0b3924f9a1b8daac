#ifndef ASHVALE_SCRIPT_TRIGGERRULES_H
#define ASHVALE_SCRIPT_TRIGGERRULES_H

#include <initializer_list>
#include <string>

#include "game/model/LevelDataTrigger.h"

namespace ashvale {

class HexMap;
class Unit;

// The trigger kinds of the mission script: how the script adds each one to the match's trigger
// list, and whether the values of a game event match a record. Filters of -1 match any value;
// the unit filter is parameter 1 the owner's player index (the unit must have an owner then),
// parameter 2 the unit type and parameter 3 the unit id. Every check first needs a record that
// is not removed, of its kind, and made for replays exactly when the event comes from a replay
// (the last argument, `replaying`, which the caller knows). Game-start and game-resume records
// are run by the script manager without a check.
class TriggerRules {
public:
    // Each adding operation ends with the function to call, the identifier for removal and
    // whether the trigger applies only during replays.
    static void addOnEnterTileTrigger(int x, int y, int player, int templateId, int unitId, bool stopUnit,
                                      const std::string& function, const std::string& identifier, bool replay);
    static void addOnUnitDestroyedTrigger(int player, int templateId, int unitId, const std::string& function,
                                          const std::string& identifier, bool replay);
    static void addOnUnitCapturedTrigger(int player, int templateId, int unitId, const std::string& function,
                                         const std::string& identifier, bool replay);
    static void addOnUnitOccupiedTrigger(int player, int templateId, int unitId, const std::string& function,
                                         const std::string& identifier, bool replay);
    static void addOnTurnStartTrigger(int player, int turn, int round, const std::string& function,
                                      const std::string& identifier, bool replay);
    static void addOnTurnEndTrigger(int player, int turn, int round, const std::string& function,
                                    const std::string& identifier, bool replay);
    static void addOnGameStartTrigger(const std::string& function, const std::string& identifier, bool replay);
    static void addOnUnitSelectedTrigger(int player, int templateId, int unitId, const std::string& function,
                                         const std::string& identifier, bool replay);
    static void addOnUnitDeselectedTrigger(int player, int templateId, int unitId, const std::string& function,
                                           const std::string& identifier, bool replay);
    static void addOnUnitSuppliedTrigger(int player, int templateId, int unitId, const std::string& function,
                                         const std::string& identifier, bool replay);
    static void addOnUnitInstantSuppliedTrigger(int player, int templateId, int unitId, const std::string& function,
                                                const std::string& identifier, bool replay);
    static void addOnInteractionButtonSelectedTrigger(int player, int templateId, int unitId, int button,
                                                      const std::string& function, const std::string& identifier,
                                                      bool replay);
    static void addOnInteractionButtonDeselectedTrigger(int player, int templateId, int unitId, int button,
                                                        const std::string& function, const std::string& identifier,
                                                        bool replay);
    static void addOnTileSelectedTrigger(int x, int y, int player, const std::string& function,
                                         const std::string& identifier, bool replay);
    static void addOnTileDeselectedTrigger(int x, int y, int player, const std::string& function,
                                           const std::string& identifier, bool replay);
    static void addOnUnitHasAttackedTrigger(int player, int templateId, int unitId, const std::string& function,
                                            const std::string& identifier, bool replay);
    static void addOnUnitUnloadedTrigger(int player, int templateId, int unitId, const std::string& function,
                                         const std::string& identifier, bool replay);
    // One record for each position within the radius, all under the same identifier. Positions
    // beyond the map's far edges get records that never match; those with a negative column or
    // row get none.
    static void addOnMovedToTileTrigger(int x, int y, int player, int squadId, int radius, bool stopUnit,
                                        const std::string& function, const std::string& identifier, bool replay);
    static void addOnUnitSightedTrigger(int player, int templateId, int unitId, bool stopUnit,
                                        const std::string& function, const std::string& identifier, bool replay);
    static void addOnGameResumeTrigger(const std::string& function, const std::string& identifier, bool replay);
    static void addOnControllerConnectedTrigger(const std::string& function, const std::string& identifier,
                                                bool replay);
    static void addOnControllerDisconnectedTrigger(const std::string& function, const std::string& identifier,
                                                   bool replay);
    static void addOnControllerButtonPressed(int button, const std::string& function, const std::string& identifier,
                                             bool replay);
    static void addOnControllerButtonReleased(int button, const std::string& function,
                                              const std::string& identifier, bool replay);
    static void addOnControllerSelectedTileTrigger(int x, int y, const std::string& function,
                                                   const std::string& identifier, bool replay);
    static void addOnControllerDeselectedTileTrigger(int x, int y, const std::string& function,
                                                     const std::string& identifier, bool replay);
    static void addOnUnitPurchasedTrigger(int player, const std::string& function, const std::string& identifier,
                                          bool replay);

    // Enter-tile and moved-to-tile also need the tile at (x, y) of the map, when it exists, to
    // hold at most one unit.
    static bool checkEnterTileTrigger(const LevelDataTrigger& trigger, int x, int y, Unit* unit, HexMap* map,
                                      bool replaying);
    static bool checkUnitDestroyedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying);
    static bool checkUnitCapturedTrigger(const LevelDataTrigger& trigger, Unit* active, Unit* passive, bool replaying);
    static bool checkUnitOccupiedTrigger(const LevelDataTrigger& trigger, Unit* active, Unit* passive, bool replaying);
    static bool checkTurnStartTrigger(const LevelDataTrigger& trigger, int player, int turn, int round, bool replaying);
    static bool checkTurnEndTrigger(const LevelDataTrigger& trigger, int player, int turn, int round, bool replaying);
    static bool checkUnitSelectedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying);
    static bool checkUnitDeselectedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying);
    static bool checkUnitSuppliedTrigger(const LevelDataTrigger& trigger, Unit* active, Unit* passive, bool replaying);
    static bool checkUnitInstantSuppliedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying);
    static bool checkInteractionButtonSelectedTrigger(const LevelDataTrigger& trigger, Unit* unit, int button,
                                                      bool replaying);
    static bool checkInteractionButtonDeselectedTrigger(const LevelDataTrigger& trigger, Unit* unit, int button,
                                                        bool replaying);
    static bool checkTileSelectedTrigger(const LevelDataTrigger& trigger, int x, int y, int player, bool replaying);
    static bool checkTileDeselectedTrigger(const LevelDataTrigger& trigger, int x, int y, int player, bool replaying);
    static bool checkUnitHasAttackedTrigger(const LevelDataTrigger& trigger, Unit* attacker, Unit* target,
                                            bool replaying);
    static bool checkUnitUnloadedTrigger(const LevelDataTrigger& trigger, Unit* active, Unit* passive, bool replaying);
    static bool checkMovedToTileTrigger(const LevelDataTrigger& trigger, int x, int y, Unit* unit, HexMap* map,
                                        bool replaying);
    static bool checkUnitSightedTrigger(const LevelDataTrigger& trigger, Unit* sighting, Unit* sighted, bool replaying);
    static bool checkControllerConnectedTrigger(const LevelDataTrigger& trigger, bool replaying);
    static bool checkControllerDisconnectedTrigger(const LevelDataTrigger& trigger, bool replaying);
    static bool checkControllerButtonPressedTrigger(const LevelDataTrigger& trigger, int button, bool replaying);
    static bool checkControllerButtonReleasedTrigger(const LevelDataTrigger& trigger, int button, bool replaying);
    static bool checkControllerSelectedTile(const LevelDataTrigger& trigger, int x, int y, bool replaying);
    static bool checkControllerDeselectedTile(const LevelDataTrigger& trigger, int x, int y, bool replaying);
    // Also matches a purchase that names no unit.
    static bool checkUnitPurchasedTrigger(const LevelDataTrigger& trigger, Unit* unit, bool replaying);

private:
    // The parameters given, then -1 up to the sixth.
    static void add(int kind, std::initializer_list<int> parameters, const std::string& function,
                    const std::string& identifier, bool replay, bool stopUnit);
    static bool applies(const LevelDataTrigger& trigger, int kind, bool replaying);
    // Whether parameter `index` (0 to 5) is -1 or the value.
    static bool filter(const LevelDataTrigger& trigger, int index, int value);
    // The values against parameters 1, 2, ... in order.
    static bool filters(const LevelDataTrigger& trigger, std::initializer_list<int> values);
    static bool unitFilter(const LevelDataTrigger& trigger, Unit* unit);
    static bool playerFilter(const LevelDataTrigger& trigger, int index, Unit* unit);
    static bool tileHoldsAtMostOneUnit(HexMap* map, int x, int y);
};

} // namespace ashvale

#endif
