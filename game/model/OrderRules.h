#ifndef ASHVALE_MODEL_ORDERRULES_H
#define ASHVALE_MODEL_ORDERRULES_H

#include <vector>

#include "game/model/Coordinate.h"
#include "game/model/Order.h"

namespace ashvale {

class HexCell;
class HexGrid;
class IMapUnit;
class IOrderMatch;

// Whether an order is allowed now, in one place: the screens ask it what to offer, the computer
// players what they may do, and the replay of a recorded turn and the check of a received one ask
// it before they apply an order. It reads the match as it stands (the running match or a match of
// values); it changes nothing.
class OrderRules {
public:
    enum class Verdict {
        kAllowed,
        // No living unit has the id the order names.
        kNoSuchUnit,
        // The unit is not the side's, or the side is not the one on turn.
        kNotYours,
        // The unit cannot do this now (it is aboard, out of shots or ammunition, ...).
        kCannotAct,
        // The cells are not a path of neighbours from the unit, or leave the map.
        kNotAPath,
        // A cell of the path cannot be entered (terrain, enemies, a unit on the last cell).
        kBlocked,
        // More than its action points or fuel allow.
        kTooFar,
        // The target is out of reach: fire range, or not beside the unit.
        kOutOfReach,
        // The target is no target of this order (an own unit attacked, an enemy supplied, ...).
        kNotATarget,
        // A type the side may not buy in this match.
        kNotForSale,
        // No base of the side may place the type on that cell.
        kNoPlace,
        // The side's gold does not cover it.
        kTooDear,
        // The record is no order a side can give here.
        kNotAnOrder,
        // The side gave up: it gives no order after that.
        kSurrendered,
    };
    static const char* describe(Verdict verdict);

    // Whether the side `side` may give the order now.
    static Verdict check(IOrderMatch& match, int side, const Order& order);

    static Verdict walk(IOrderMatch& match, int side, int unitId, const std::vector<Coordinate>& path);
    // Where a walk given by a side stops on sighting: once a step shows the walker an enemy its
    // side did not see before that step (an aircraft only one that can reach it in the air), it
    // stops on the first cell from there that it has to itself. `steps` is how many cells of the
    // path it enters (all of them when nothing stops it); `sighted` the first enemy seen, or -1.
    struct WalkStop {
        size_t steps = 0;
        int sighted = -1;
    };
    static WalkStop walkStop(IOrderMatch& match, int side, int unitId, const std::vector<Coordinate>& path);
    static Verdict attack(IOrderMatch& match, int side, int unitId, int targetId);
    // A unit of another side than the one on turn (`side`) whose type fires by itself (auto-fire)
    // fires back at once, out of its own turn, at a unit of the side on turn: where it could
    // attack it as its own side.
    static Verdict counterFire(IOrderMatch& match, int side, int unitId, int targetId);
    // Whether `order` is such a counter-fire right after `previous`, a combat its target fought
    // in (as attacker or attacked; a counter-fire is a combat too): the turn's replays take it
    // from the other side's unit, which the side on turn does not command.
    static bool firesBack(IOrderMatch& match, int side, const Order& previous, const Order& order);
    // An order on a target beside the unit holds two questions: whether the target is one for
    // this unit at all (`...Target`, which the screens ask of every unit they might walk to), and
    // whether it stands within reach now.
    //
    // Supplies from a unit with packages left, to the side's own units that lack something: ground
    // units beside a store that supplies them, aircraft on the ground on a landing cell of a base.
    static Verdict supplyTarget(IOrderMatch& match, int side, int unitId, int targetId);
    static Verdict supply(IOrderMatch& match, int side, int unitId, int targetId);
    // By a unit that may capture, of a building of a capturable type not the side's and not
    // guarded by its own side's units, from beside it.
    static Verdict captureTarget(IOrderMatch& match, int side, int unitId, int buildingId);
    static Verdict capture(IOrderMatch& match, int side, int unitId, int buildingId);
    // Boarding a transporter of the side that has room (a unit boards once a turn), or occupying
    // an ownerless building that takes a garrison, from beside it.
    static Verdict boardTarget(IOrderMatch& match, int side, int unitId, int transporterId);
    static Verdict board(IOrderMatch& match, int side, int unitId, int transporterId);
    // Only by the transporter that carries the unit, onto a free cell beside it.
    static Verdict unload(IOrderMatch& match, int side, int transporterId, int carriedId, int column, int row);
    // Digging in or hiding by a unit that can, on ground that allows it (hiding with no enemy
    // beside), paid by a side that pays; their ends by any unit of the side.
    static Verdict fortify(IOrderMatch& match, int side, int unitId);
    static Verdict camouflage(IOrderMatch& match, int side, int unitId);
    static Verdict leave(IOrderMatch& match, int side, int unitId);
    // An aircraft of the side whose flying time ran out coming down (UnitRules::outOfFlyingTime).
    static Verdict destroySelf(IOrderMatch& match, int side, int unitId);
    static Verdict surrender(IOrderMatch& match, int side, int surrendering);
    static Verdict buySupply(IOrderMatch& match, int side, int unitId, bool fill);
    // Whether a person's unit may pass the cell: past its side's own units that make room for it
    // (and over or under aircraft), never into an enemy or through an ownerless building. With
    // `sideView` as its side sees the map (fogged cells and hidden units in the way are not
    // known): the reach the screens offer; without, as the map is: what a walk may enter.
    static bool mayPass(const HexCell* cell, IMapUnit* unit, bool sideView);
    // Whether a walk of the unit may enter the cell on its way to `last`, the cell it ends on.
    static bool mayEnter(const HexCell* cell, IMapUnit* unit, const HexCell* last);
    static Verdict buy(IOrderMatch& match, int side, int unitType, int unitId, int column, int row);

    // The types a base of the side offers: the match's list less what a script took off it, and
    // aircraft only at a base that supplies them (and only there).
    static std::vector<int> purchasesAt(IOrderMatch& match, IMapUnit* base);
    // The cells of the grid where a base places a unit of the type now: its landing cells for a
    // base that supplies aircraft, else the free cells around it that the type can stand on.
    static std::vector<HexCell*> placesToBuy(HexGrid* grid, IMapUnit* base, int unitType);

private:
    // The side's own living unit of the id, or null with the verdict why not (a side that gave
    // up has none). An aircraft out of flying time acts only in `comingDown`, which is for it alone.
    static IMapUnit* ownLiving(IOrderMatch& match, int side, int unitId, Verdict& verdict,
                               bool comingDown = false);
};

} // namespace ashvale

#endif
