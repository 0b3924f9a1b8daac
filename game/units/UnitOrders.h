#ifndef ASHVALE_UNITS_UNITORDERS_H
#define ASHVALE_UNITS_UNITORDERS_H

#include "game/model/Order.h"

namespace ashvale {

class Path;

// Who gives an order in the running match.
enum class OrderGiver {
    // A person at the screens of this device.
    kPerson,
    // A computer player, or the mission player's planner.
    kComputer,
    // A level's script: it may send any side's units, and its walks go their whole way.
    kScript,
    // The replay of a recorded turn, checked against the rules before it is given.
    kReplay,
    // The match itself, by a rule of its own: an aircraft whose flying time ran out at its side's
    // turn start comes down (UnitRules::outOfFlyingTime, applied before), a gun that fires by
    // itself fires back at the side on turn after a combat (asked of OrderRules::counterFire), and
    // a unit whose type hides by itself hides at the match's start, for nothing.
    kMatch,
};

// How an order is given.
struct OrderGiving {
    OrderGiver giver = OrderGiver::kPerson;
    // Finished at once (the computer's turns) rather than shown as it goes.
    bool atOnce = false;
    // A walk given now stops where its side first sights an enemy it did not see; a level's
    // script, a replay and a computer's unguarded walk go their whole way.
    bool guarded = true;
    // The walk's path as the screen marked it or the planner found it; made from the order's
    // cells when none is given.
    Path* path = nullptr;

    // The ways of giving besides a person's at the screens (the default), along the path if any.
    static OrderGiving computer(Path* along = nullptr);
    static OrderGiving script(Path* along = nullptr);
    static OrderGiving replay(Path* along = nullptr);
    // Finished at once for a computer's side.
    static OrderGiving match(bool atOnce);
};

// The one way an order reaches the units of the running match: the screens, the computer
// players, a level's script, the replay and the match's own rules hand their orders here, and the
// units' components carry them out. A person's or a computer's order is asked of the order rules
// first; one they refuse is not given.
class UnitOrders {
public:
    // Whether the order was handed to its unit: false when the rules refuse it, it names no unit
    // (or for a purchase or a surrender no side) in play or its walk has no cells. A purchase
    // makes the unit and bought supply refills it at once; a surrender is announced to the match
    // (a replayed one marks the side); the rest is carried out by the unit's components.
    static bool give(const Order& order, const OrderGiving& giving = OrderGiving());
    // The walk of the unit along the path's cells.
    static Order walk(int unitId, const Path& path);
    // An order of the kind by the unit, on the target unit and the cell where the kind names them.
    // The unit named first acts: a board order may name the carrier that fetches its passenger.
    static Order of(Order::Kind kind, int unitId, int targetId = -1, int column = -1, int row = -1);
    // The side giving up.
    static Order surrender(int side);

private:
    // A purchase and bought supply: paid after the unit stands or is refilled.
    static bool givePurse(const Order& order, const OrderGiving& giving);
    // A side giving up. The match ends it where it is given (the pause screen's game over, the
    // turn sent to the other side); a replay marks the side, whose copy then ends the match.
    static bool giveSurrender(const Order& order, const OrderGiving& giving);
};

} // namespace ashvale

#endif
