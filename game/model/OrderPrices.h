#ifndef ASHVALE_MODEL_ORDERPRICES_H
#define ASHVALE_MODEL_ORDERPRICES_H

#include "game/model/Order.h"

namespace ashvale {

class IMapUnit;
class IMatchPlayer;
class LevelData;

// What each paid order costs and where the money goes. The side that gives the order pays from
// its gold; in a match between two people most of it goes into the pot the winner takes. Play, the
// screens that offer an order and the check of a received turn all price an order here, so that a
// turn played and the same turn replayed cost the same.
class OrderPrices {
public:
    // Fortifying or camouflaging a unit beside an enemy (one price for both).
    static constexpr int kFortify = 100;
    // One supply package bought for a unit: for a unit without a supply store of its own, a
    // building with one, any other unit with one.
    static constexpr int kSupplyPackageWithoutStore = 150;
    static constexpr int kSupplyPackageOfBuilding = 90;
    static constexpr int kSupplyPackageWithStore = 100;
    // The part of a paid order that goes into the pot.
    static constexpr float kPotShare = 0.9f;

    // Who pays, the one rule of it for play, the computer, the screens and the check of a turn:
    // every side pays for the units it buys; digging in, hiding and supply bought with gold are
    // paid by every side but one the computer plays with its allowances.
    static bool pays(IMatchPlayer* side, Order::Kind kind);

    // The price of a unit type; a type the unit table does not hold has no price and is never
    // affordable (INT_MAX).
    static int purchase(int unitType);
    // One supply package for a unit of this kind.
    static int supplyPackage(bool hasStore, bool building);
    // Filling a unit up: its missing packages at the package price.
    static int supplyFill(int packagesMissing, bool hasStore, bool building);
    // What a paid order adds to the pot: most of a digging in, hiding or supply, a little over
    // half of a unit bought.
    static constexpr float kPurchasePotShare = 0.5625f;
    static float potShare(Order::Kind kind, int price);
    // What the order of the kind costs, read from the table of order kinds: `unit` is the unit
    // that acts (for supply), `unitType` the type bought.
    static int price(Order::Kind kind, IMapUnit* unit, int unitType);
    // Each player's stake in an online match of the level; 0 for none.
    static int stake(const LevelData& level);
    static int stake(int levelId);
};

} // namespace ashvale

#endif
