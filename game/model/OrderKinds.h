#ifndef ASHVALE_MODEL_ORDERKINDS_H
#define ASHVALE_MODEL_ORDERKINDS_H

#include <cstddef>
#include <cstdint>

#include "game/model/Order.h"
#include "game/model/OrderEnds.h"
#include "game/model/OrderRules.h"

namespace ashvale {

class IOrderMatch;
class RecordMatch;
struct OrderApplying;

// One kind of order, as every part of the game knows it: the record a turn keeps of it, the
// fields of that record it reads, the rule that allows it, its effect on a match of values, what
// it costs and where the money goes, the event that ends its showing in the running match, and
// whether a level's script gives it.
struct OrderKind {
    // The fields of a record the order takes; a walk takes the run of steps of its unit.
    enum Field : unsigned {
        kActor = 1,      // activeId: the unit that acts (the new unit's id of a purchase)
        kTarget = 2,     // passiveId: the unit acted on
        kUnitType = 4,   // passiveId: the type bought
        kCell = 8,       // x, y
        kSide = 16,      // player: the side that buys or gives up
        kSteps = 32,     // the run of step records of the unit
    };
    // What the order costs.
    enum Price {
        kFree,
        // Digging in or hiding.
        kDiggingIn,
        // One supply package, or all the unit lacks, at the unit's package price.
        kSupplyPackage,
        kSupplyFill,
        // The price of the type bought.
        kUnitOfType,
    };

    Order::Kind kind;
    RecordActionData::ActionType record;
    const char* name;
    unsigned fields;
    Price price;
    // Paid by every side that gives it; the rest of the paid orders a computer side playing
    // with its allowances gives for free.
    bool paidByEverySide;
    // The part of the price that goes into a match's pot.
    float potShare;
    // The game event that ends its showing in the running match; kOrderEndNone for an order
    // shown at once.
    int32_t end;
    // Whether a level's script gives it (to a unit of any side).
    bool scriptGives;
    OrderRules::Verdict (*check)(IOrderMatch& match, int side, const Order& order);
    void (*apply)(RecordMatch& match, const Order& order, OrderApplying& applying);
};

// The table of the order kinds, in the order of `Order::Kind`.
class OrderKinds {
public:
    static const OrderKind& of(Order::Kind kind);
    // The kind a record of the type is, or null for a record that is no order (a script's
    // change, a refill, a unit removed).
    static const OrderKind* ofRecord(int32_t recordType);
    static const OrderKind* begin();
    static const OrderKind* end();
    // Whether an order refused as not the side's is one a level's script gave to another side's
    // unit, which a turn of a scripted level may hold.
    static bool givenByScript(bool scripted, OrderRules::Verdict verdict, const Order& order);
    // Whether an order of a recorded turn, refused to the side on turn as not its own (`verdict`),
    // is one the turn holds for the unit's own side: the other side's gun firing back right after
    // `previous` (OrderRules::firesBack), or a level's script's order. Its replays then ask it of
    // that side.
    static bool givenForItsSide(IOrderMatch& match, int side, bool scripted, OrderRules::Verdict verdict,
                                const Order& previous, const Order& order);

private:
    static constexpr size_t kCount = Order::kSurrender + 1;
    // The rows; their effects reach into the match of values, which lets this table in.
    static const OrderKind* rows();
};

} // namespace ashvale

#endif
