#ifndef ASHVALE_MODEL_ORDER_H
#define ASHVALE_MODEL_ORDER_H

#include <cstddef>
#include <vector>

#include "game/model/Coordinate.h"
#include "game/model/RecordActionData.h"

namespace ashvale {

// One thing a side tells a unit (or its purse) to do in its turn, as a value: what the player
// chose, never what followed from it. A recorded turn is a list of orders; what an order brings
// (damage, a new unit, a refill, gold) the rules work out from it.
struct Order {
    enum Kind {
        kWalk,
        kAttack,
        kSupply,
        kCapture,
        kBoard,
        kUnload,
        kFortify,
        kLeaveFortification,
        kCamouflage,
        kLeaveCamouflage,
        kSelfDestruction,
        kBuy,
        kSupplyPackage,
        kSupplyFill,
        kSurrender,
    };

    Kind kind = kWalk;
    // The unit that acts; for a purchase the id the new unit gets.
    int unitId = -1;
    // The unit acted on: the target, the supplied, the captured, the transporter boarded, the
    // unit unloaded.
    int targetId = -1;
    // The type bought.
    int unitType = -1;
    // The side that gives it (a purchase and a surrender name it).
    int side = -1;
    // The cell: where a unit is bought or unloaded.
    int column = -1;
    int row = -1;
    // A walk's cells, the first step first.
    std::vector<Coordinate> path;
    // Read from a recorded turn. A walk given now stops where its side first sights an enemy it
    // did not see (OrderRules::walkStop); a recorded run of steps went as far as it was recorded,
    // the walk given again after such a stop among them.
    bool recorded = false;

    // The order that starts at `at` of a recorded turn, and how many records it takes (a walk
    // takes its run of steps). False for a record that is no order (a script's change, a unit
    // made or removed outside a purchase, a refill): `used` is 1 then.
    static bool fromRecording(const std::vector<RecordActionData>& actions, size_t at, Order& order, size_t& used);
};

} // namespace ashvale

#endif
