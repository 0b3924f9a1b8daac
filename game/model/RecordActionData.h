#ifndef ASHVALE_MODEL_RECORDACTIONDATA_H
#define ASHVALE_MODEL_RECORDACTIONDATA_H

#include <cstdint>

namespace ashvale {

// One recorded action of a turn; saved as its eight int32 fields in this order.
struct RecordActionData {
    // What the record is: an order of a side, or what a script or the rules did.
    enum ActionType {
        kMoveStep = 0,
        kAttack = 1,
        kSupply = 2,
        kCapture = 3,
        kLoad = 4,
        kUnload = 5,
        kFortify = 6,
        kLeaveFortification = 7,
        kCamouflage = 8,
        kLeaveCamouflage = 9,
        kSelfDestruction = 10,
        kFullRefill = 11,
        kInstantSupplySingle = 12,
        kInstantSupplyFill = 13,
        kUnitCreated = 14,
        kUnitRemoved = 15,
        kSurrender = 16,
        // One value of a unit's record as a script left it: the passive field names the record
        // field, player holds the value, x its place in the field and y the field's length.
        kScriptState = 17,
        // A unit a level's script made: the fields of kUnitCreated, made by no order of a side.
        kScriptUnitCreated = 18,
        // Gold a level's script gave a side: player the side, x the amount (less than nothing takes).
        kScriptGold = 19,
    };

    // Whether a record of the type makes a unit: a purchase or a script's.
    static bool makesUnit(int32_t type) { return type == kUnitCreated || type == kScriptUnitCreated; }
    // What a level's script did outside the orders: a unit's values, a unit made, gold given.
    static bool isScriptDeed(int32_t type)
    {
        return type == kScriptState || type == kScriptUnitCreated || type == kScriptGold;
    }

    int32_t type = 0;
    // Unit ids; -1 none. For a created unit the passive field holds its template id.
    int32_t activeId = -1;
    int32_t passiveId = -1;
    // A player index as the type defines it; -1 none.
    int32_t player = -1;
    int32_t x = -1;
    int32_t y = -1;
    int32_t squadId = 0;
    int32_t aiState = 0;
};

} // namespace ashvale

#endif
