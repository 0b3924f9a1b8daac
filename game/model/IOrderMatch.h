#ifndef ASHVALE_MODEL_IORDERMATCH_H
#define ASHVALE_MODEL_IORDERMATCH_H

#include <vector>

namespace ashvale {

class HexGrid;
class IMapUnit;
class IMatchPlayer;

// What the order rules read of a match: its units, its sides, its grid and its level. The running
// match implements it; a test or a tool may fill one without a screen.
class IOrderMatch {
public:
    virtual ~IOrderMatch() = default;
    // Null for an id no living unit has.
    virtual IMapUnit* unitWithId(int id) = 0;
    // Every living unit, in the order of their ids.
    virtual std::vector<IMapUnit*> everyMapUnit() = 0;
    // Null for an index no side has.
    virtual IMatchPlayer* sideAt(int index) = 0;
    virtual HexGrid* getOrderGrid() = 0;
    // The types the side may buy in this match (before a base's own removals), in list order.
    virtual std::vector<int> purchaseList(int side) = 0;
    // Whether the level runs a script, whose changes a turn carries as they were.
    virtual bool runsScript() = 0;
    // Whether the sides' purses follow the orders as they are given: in play and in a check of a
    // turn, not in a turn shown again to the next player, whose purses hold its end already.
    virtual bool pursesFollowOrders() = 0;
};

} // namespace ashvale

#endif
