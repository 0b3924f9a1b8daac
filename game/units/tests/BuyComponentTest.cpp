/*
 * Checks how a base sells units: a button task names a type, the base's buy component marks the
 * tiles where the new unit may stand, and a tap on one of them pays for the unit and places it.
 * The tests schedule such tasks on a placed base and then read the component, the tile marks, the
 * player's gold and the selection. The fixture points the global unit table at its own vector, so
 * a test sets prices and abilities by writing to that vector. The last two tests turn to the
 * price-ordered faction lists and to what a player can afford.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Integer.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/match/ReinforcementChoice.h"
#include "game/map/HexTile.h"
#include "game/units/BuyComponent.h"
#include "game/units/SupplyComponent.h"
#include "game/units/UnitFactory.h"
#include "game/model/UnitUtils.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using Tiles = std::vector<std::pair<int, int>>;

// Notes each purchase: price, second argument and the new unit's id and type.
class PurchaseLog : public IGameEventReceiver {
public:
    // The dispatcher is handed this object's address, so the destructor has to take it back: a log
    // is a local of its test and could otherwise be called after its end. Only purchases made
    // during its lifetime are noted.
    PurchaseLog() { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventUnitBought, 5); }
    ~PurchaseLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* bought = dynamic_cast<const UnitMessage*>(&message);
        ASSERT_NE(bought, nullptr);
        ASSERT_NE(bought->getUnit(), nullptr);
        lines.push_back(std::to_string(bought->getArg1()) + "," + std::to_string(bought->getArg2()) + ",unit " +
                        std::to_string(bought->getUnit()->getID()));
    }
    std::vector<std::string> lines;
};

// The fixture's unit types extended to id 71, so that both factions' lists exist; column 4 is
// airfield, column 5 water. Tanks cost 250.
class BuyComponentTest : public test::UnitTest {
protected:
    // The base fixture must run first, because the unit table it leaves is what gets copied here.
    // The globals then refer to the vector's own buffer, so a test may change entries of types but
    // must not resize it.
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        types.assign(sUnitData, sUnitData + sUnitDataSize);
        // Size 72 makes 71 the highest valid id; the added entries start value-initialised. The
        // pointer is taken only after this call, since growing may move the buffer.
        types.resize(72);
        sUnitData = types.data();
        sUnitDataSize = static_cast<int>(types.size());
        types[test::kTank].cost = 250;
        types[test::kTank].unboardIcon = "iconUnboardTankActive";
        types[test::kInfantry].cost = 100;
        types[test::kInfantry].unboardIcon = "iconUnboardInfantryActive";
        // The category table is global, so the whole entry is kept and TearDown writes it back.
        airfield = sTileCategoryData[4];
        sTileCategoryData[4].isAirfield = true;
        Context* context = Utility::getApplicationContext();
        context->set("animation.speed", Float::createWithValue(0.0f));
        context->set("active.selection", nullptr);
        context->set("game.mode", Integer::createWithValue(0));
    }

    void TearDown() override
    {
        if (sTileCategoryData != nullptr) {
            sTileCategoryData[4] = airfield;
        }
        UnitTest::TearDown();
    }

    std::vector<unsigned char> levelFile() const override
    {
        return test::fixtureLevelFile(test::kMapWidth, test::kMapHeight,
                                      [](int x, int) { return x == 4 ? 4 : (x == 5 ? 3 : 0); });
    }

    static Unit* place(int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(Unit::getNextUnitID(), type, owner, x, y,
                                                                               0, 0);
    }

    // Gives null when the unit has no buy component of this class. The callers dereference the
    // result unchecked, so pass only a base.
    static BuyComponent* buyer(Unit* base) { return dynamic_cast<BuyComponent*>(base->getComponent("buy")); }

    // Sorting by x, then y, frees the comparison from the order in which the tiles were found, so
    // expected lists must be written sorted too: {0, 1} before {1, 0}.
    static Tiles positions(const std::vector<HexTile*>& tiles)
    {
        Tiles out;
        for (HexTile* tile : tiles) {
            out.emplace_back(tile->getMapPositionX(), tile->getMapPositionY());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<UnitData> types;
    TileCategory airfield;
};

// Runs one purchase per case up to the choice of a tile and then breaks it off. For the base at
// (4, 1) the neighbours are (3, 1), (5, 1), (4, 0), (5, 0), (4, 2) and (5, 2); the blocker takes
// the first and water the three in column 5, which leaves (4, 0) and (4, 2).
TEST_F(BuyComponentTest, TheBaseOffersFreeNeighbourTilesTheTypeCanEnterOrOnlyItsFreeLandingTiles)
{
    struct Case {
        const char* name;
        int x;
        int y;
        bool airfieldBase;
        int type;
        std::pair<int, int> blocker;
        Tiles expected;
    };
    // Column 5 is water; a tank of the other side stands on the blocker tile. The base at (2, 2)
    // reaches only (4, 2) of the airfield column.
    const std::vector<Case> cases = {
        {"map corner", 0, 0, false, test::kTank, {3, 3}, {{0, 1}, {1, 0}}},
        {"water and a unit", 4, 1, false, test::kTank, {3, 1}, {{4, 0}, {4, 2}}},
        {"airfield base", 2, 2, true, test::kTank, {1, 1}, {{4, 2}}},
        {"airfield base, any type", 2, 2, true, test::kInfantry, {1, 1}, {{4, 2}}},
        {"airfield taken", 2, 2, true, test::kTank, {4, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The type entry outlives the case, so both abilities are written anew each time. With
        // canSupplyAirplanes set, the landing tiles replace the neighbours, even for infantry.
        types[test::kBase].canSupplyAirplanes = c.airfieldBase;
        types[test::kBase].canSupplyGroundUnits = true;
        Unit* base = place(test::kBase, 0, c.x, c.y);
        Unit* blocker = place(test::kTank, 1, c.blocker.first, c.blocker.second);
        // The answer about room has to agree with the targets. In the last case it is no, yet the
        // button task still enters buy mode, with an empty target list.
        EXPECT_EQ(ReinforcementChoice::hasRoomFor(base, c.type), !c.expected.empty());
        base->scheduleTask(TaskData(kTaskInteractionButton, 10, c.type));
        EXPECT_TRUE(buyer(base)->getBuyMode());
        EXPECT_EQ(buyer(base)->getChosenUnitType(), c.type);
        EXPECT_EQ(positions(buyer(base)->getTargets()), c.expected);
        // A copy, because leaving the mode empties the component's list and the same tiles are
        // checked for leftover marks afterwards.
        std::vector<HexTile*> marked = buyer(base)->getTargets();
        for (HexTile* tile : marked) {
            // Landing tiles are marked as an area, neighbour tiles with the type's icon.
            EXPECT_EQ(tile->getIsWithinCurrentPathArea(), c.airfieldBase);
            EXPECT_EQ(tile->getIsTransportUnloadable(), !c.airfieldBase);
        }
        base->scheduleTask(TaskData(kTaskInteractionModeLeft, 10, 0));
        EXPECT_FALSE(buyer(base)->getBuyMode());
        EXPECT_TRUE(buyer(base)->getTargets().empty());
        for (HexTile* tile : marked) {
            EXPECT_FALSE(tile->getIsWithinCurrentPathArea() || tile->getIsTransportUnloadable());
        }
        UnitFactory::sharedInstance()->removeUnit(base);
        UnitFactory::sharedInstance()->removeUnit(blocker);
        for (int i = 0; i < 4; ++i) {
            frame();
        }
    }
}

TEST_F(BuyComponentTest, EachUnboardIconHasItsMarkerAndAnUnknownIconTheFirst)
{
    const std::vector<std::pair<std::string, int>> cases = {
        {"iconUnboardInfantryActive", 16}, {"iconUnboardATInfantryActive", 17}, {"iconUnboardArtileryActive", 18},
        {"iconUnboardAntiAirActive", 19},  {"iconUnboardTankActive", 20},       {"iconUnboardTruckActive", 21},
        {"iconUnboardArtilleryActive", 16}, {"", 16},
    };
    // Names are matched by exact spelling: the one with Artilery gives 18, while the one with
    // Artillery is unknown and falls back to 16, the infantry marker.
    for (const auto& c : cases) {
        EXPECT_EQ(BuyComponent::getPlacementMarker(c.first), c.second) << c.first;
    }
}

TEST_F(BuyComponentTest, OnlyTheReinforcementTagsStartBuyingAndAnotherChoiceReplacesTheTargets)
{
    Unit* base = place(test::kBase, 0, 2, 2);
    // Tags 9 and 28 lie just outside the accepted range; its ends, 10 and 27, do start a purchase
    // in these tests.
    for (int tag : {0, 9, 28, -1}) {
        base->scheduleTask(TaskData(kTaskInteractionButton, tag, test::kTank));
        EXPECT_FALSE(buyer(base)->getBuyMode()) << tag;
        EXPECT_TRUE(buyer(base)->getTargets().empty()) << tag;
    }
    base->scheduleTask(TaskData(kTaskInteractionButton, 27, test::kTank));
    EXPECT_TRUE(buyer(base)->getBuyMode());
    // All six neighbours of (2, 2) are free land here. The tank placed next takes (3, 2), so the
    // second choice finds five.
    EXPECT_EQ(buyer(base)->getTargets().size(), 6u);
    // A second choice starts over with its own targets.
    place(test::kTank, 1, 3, 2);
    base->scheduleTask(TaskData(kTaskInteractionButton, 11, test::kInfantry));
    EXPECT_EQ(buyer(base)->getChosenUnitType(), test::kInfantry);
    EXPECT_EQ(buyer(base)->getTargets().size(), 5u);
    // Selecting the base again clears the markers but keeps the purchase pending.
    base->scheduleTask(TaskData(kTaskSelected));
    EXPECT_TRUE(buyer(base)->getTargets().empty());
    EXPECT_TRUE(buyer(base)->getBuyMode());
    base->scheduleTask(TaskData(kTaskMovementFinished));
    EXPECT_FALSE(buyer(base)->getBuyMode());
}

TEST_F(BuyComponentTest, ATapOnATargetPaysLocalGoldFirstAndPlacesTheSelectedUnit)
{
    Unit* base = place(test::kBase, 0, 2, 2);
    Player* buyerSide = player(0);
    buyerSide->setGold(1000);
    buyerSide->setLocalGold(100);
    LevelData::getLevelDataById(test::kFixtureLevel)->setReinforcementCount(2);
    const int list[] = {test::kInfantry, test::kTank};
    LevelData::getLevelDataById(test::kFixtureLevel)->setReinforcementData(list);
    EXPECT_EQ(ReinforcementChoice::getReinforcements(base), (std::vector<int>{test::kInfantry, test::kTank}));
    // The removal counts for this base; the level's list keeps both entries, which is why the
    // indexes used below do not shift.
    base->removeReinforcements(test::kInfantry);
    EXPECT_EQ(ReinforcementChoice::getReinforcements(base), std::vector<int>{test::kTank});

    base->scheduleTask(TaskData(kTaskTap));
    ASSERT_EQ(Utility::getApplicationContext()->get("active.selection"), base);
    // Entries keep their place in the level's list: the removed infantry is refused, the tank
    // comes with the tag of the bar's second button.
    EXPECT_FALSE(ReinforcementChoice::chooseReinforcement(base, 0));
    EXPECT_FALSE(buyer(base)->getBuyMode());
    ASSERT_TRUE(ReinforcementChoice::chooseReinforcement(base, 1));
    // Index 2 lies past the list's end. The refusal leaves the purchase begun with index 1
    // pending, as the next check shows.
    EXPECT_FALSE(ReinforcementChoice::chooseReinforcement(base, 2));
    ASSERT_TRUE(buyer(base)->getBuyMode());
    EXPECT_EQ(base->getContext()->getInt("unit.interactionmode"), 11);

    // A tap beside the targets unselects the base, which ends the purchase unpaid.
    PurchaseLog log;
    base->scheduleTask(TaskData(kTaskTileTappedWhileSelected, 0, 0));
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), nullptr);
    EXPECT_FALSE(buyer(base)->getBuyMode());
    EXPECT_TRUE(buyer(base)->getTargets().empty());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(buyerSide->getLocalGold(), 100);
    base->scheduleTask(TaskData(kTaskTap));
    ASSERT_TRUE(ReinforcementChoice::chooseReinforcement(base, 1));

    // Read before the tap, since the purchase itself takes the next id.
    const int newId = Unit::getCountUnitIDs() + 1;
    base->scheduleTask(TaskData(kTaskTileTappedWhileSelected, 3, 2));
    Unit* bought = Unit::getUnitByID(newId);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(bought->getTemplateID(), test::kTank);
    EXPECT_EQ(bought->getPlayer(), buyerSide);
    EXPECT_EQ(bought->getTile(), map->getTile(3, 2));
    EXPECT_EQ(Utility::getApplicationContext()->get("active.selection"), bought);
    // The price of 250 takes all 100 of the local gold and the other 150 from the 1000, leaving
    // 850; spent gold counts the full 250.
    EXPECT_EQ(buyerSide->getLocalGold(), 0);
    EXPECT_EQ(buyerSide->getGold(), 850);
    EXPECT_EQ(buyerSide->getSpentGold(), 250);
    EXPECT_EQ(buyerSide->getBoughtUnits(), 1);
    EXPECT_EQ(log.lines, std::vector<std::string>{"250,0,unit " + std::to_string(newId)});
    EXPECT_TRUE(buyer(base)->getTargets().empty());
    EXPECT_FALSE(map->getTile(1, 2)->getIsTransportUnloadable());

    // Too little gold: the bar starts nothing.
    buyerSide->setGold(200);
    base->scheduleTask(TaskData(kTaskTap));
    EXPECT_FALSE(ReinforcementChoice::chooseReinforcement(base, 0));

    // A type the unit table lacks is never charged for.
    base->scheduleTask(TaskData(kTaskInteractionButton, 10, test::kTank));
    // Sent straight to the base, the button task offers targets even though 200 gold does not
    // cover the tank's 250. The assertion guards front() against an empty list.
    ASSERT_FALSE(buyer(base)->getTargets().empty());
    buyer(base)->handleTargetSelection(400, buyer(base)->getTargets().front());
    EXPECT_EQ(buyerSide->getGold(), 200);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(BuyComponentTest, BothFactionListsHoldFourteenTypesByPriceInTableOrderAtEqualPrices)
{
    const std::vector<std::pair<int, int>> prices = {{54, 300}, {55, 100}, {2, 300}, {3, 100}, {4, 200},
                                                     {5, 200},  {6, 200},  {7, 200}, {50, 500}, {51, 50},
                                                     {11, 400}, {12, 400}, {71, 600}, {69, 50}};
    for (const auto& price : prices) {
        types[static_cast<size_t>(price.first)].cost = price.second;
    }
    // Equal prices keep the order of the pairs above, not that of the ids: 51 before 69 at 50, 55
    // before 3 at 100, 54 before 2 at 300.
    EXPECT_EQ(UnitUtils::getMultiplayerReinforcements(PLAYER_FRACTION_GERMAN),
              (std::vector<int>{51, 69, 55, 3, 4, 5, 6, 7, 54, 2, 11, 12, 50, 71}));
    const std::vector<int> soviet = UnitUtils::getMultiplayerReinforcements(PLAYER_FRACTION_SOVIET);
    EXPECT_EQ(soviet.size(), 14u);
    EXPECT_TRUE(std::is_sorted(soviet.begin(), soviet.end(), UnitUtils::compareMultiplayerReinforcements));
    EXPECT_EQ(UnitUtils::getMultiplayerReinforcementCount(PLAYER_FRACTION_SOVIET), 14);
    EXPECT_EQ(UnitUtils::getMultiplayerReinforcementCount(PLAYER_FRACTION_NEUTRAL), 0);
    // A type the table does not hold is never affordable.
    EXPECT_FALSE(UnitUtils::compareMultiplayerReinforcements(400, 2));
}

// Keeps two answers apart: being unable to buy and being stuck. With a base and 95 gold the player
// cannot afford the cheapest type at 120 but is not stuck; without the base, or with it and only
// 80 gold, the player is.
TEST_F(BuyComponentTest, APlayerCanBuyOnlyWithABaseAndGoldForTheFirstListEntryAndIsStuckWithout)
{
    // Both sides are people: the German list decides, cheapest first (type 51 at 120).
    for (int id : {54, 55, 2, 3, 4, 5, 6, 7, 50, 51, 11, 12, 71, 69}) {
        types[static_cast<size_t>(id)].cost = id == 51 ? 120 : 500;
    }
    Player* side = player(0);
    side->setGold(95);
    EXPECT_FALSE(side->canBuyAnyUnit()) << "no base";
    EXPECT_TRUE(side->isStuck()) << "no combat unit, no base, 95 gold";
    Unit* base = place(test::kBase, 0, 2, 2);
    EXPECT_FALSE(side->canBuyAnyUnit()) << "95 gold";
    EXPECT_FALSE(side->isStuck()) << "a base and 95 gold";
    side->setGold(120);
    EXPECT_TRUE(side->canBuyAnyUnit());
    // The cheapest entry, now type 69 at 125, decides.
    types[51].cost = 130;
    types[69].cost = 125;
    EXPECT_FALSE(side->canBuyAnyUnit());
    side->setGold(80);
    EXPECT_TRUE(side->isStuck());
    base->setCurrentHealth(0);
}

} // namespace
} // namespace ashvale
