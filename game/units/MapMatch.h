#ifndef ASHVALE_UNITS_MAPMATCH_H
#define ASHVALE_UNITS_MAPMATCH_H

#include <vector>

#include "game/model/IOrderMatch.h"

namespace ashvale {

class HexMap;
class Player;

// A played match as the order rules read it: the living units of the unit list, the sides of
// the context's "player.list", the map's grid, the sides' purchase lists and whether the map
// replays a turn. The match scene puts its sides in level order and adds its script (GameScene);
// a map of no match, in a tool or a test, runs none.
class MapMatch : public IOrderMatch {
public:
    explicit MapMatch(HexMap* map = nullptr) : matchMap(map) {}
    void setMatchMap(HexMap* map) { matchMap = map; }
    // The match of a unit's map: the match scene that plays it, or the map alone.
    static IOrderMatch* of(HexMap* map);
    // The unit types a side may buy in a match of the level: the list of its faction between two
    // people, the level's own in a campaign. The screens offer it; the computer buys from it.
    static std::vector<int> purchaseListOf(Player* side, int levelId);
    // The running match's side of the index, or null.
    static Player* playerAt(int index);

    IMapUnit* unitWithId(int id) override;
    std::vector<IMapUnit*> everyMapUnit() override;
    IMatchPlayer* sideAt(int index) override;
    HexGrid* getOrderGrid() override;
    std::vector<int> purchaseList(int side) override;
    bool runsScript() override;
    bool pursesFollowOrders() override;

private:
    HexMap* matchMap;
};

} // namespace ashvale

#endif
