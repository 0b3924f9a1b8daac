/*
 * Tests the matching rules: each case registers a trigger through an addOn function and then asks
 * the check function whether given units, tiles, turns or buttons would fire it. Records go to the
 * end of the shared manager's list, so a test reads its newest one back through last(). In the
 * filters a value of -1 matches anything. The units come from the fixture map and stay the same in
 * every test, which lets the cases name them by id, type and owner.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/LevelData.h"
#include "game/map/HexTile.h"
#include "game/script/TriggerManager.h"
#include "game/script/TriggerRules.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Player 0's tank 1 and player 1's infantry 2 on the fixture map, and an ownerless tank 3.
class TriggerRulesTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, and the players are attached to the map before the
        // units that belong to them are placed.
        UnitTest::SetUp();
        attachPlayersToMap();
        tank = place(1, test::kTank, 0, 1, 1);
        infantry = place(2, test::kInfantry, 1, 2, 1);
        neutral = place(3, test::kTank, -1, 3, 3);
    }

    void TearDown() override
    {
        TriggerManager::purgeInstance();
        UnitTest::TearDown();
    }

    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    // Relies on new triggers being appended. At least one must have been added, since back() on an
    // empty list is undefined.
    static LevelDataTrigger& last()
    {
        return *TriggerManager::sharedInstance()->getAllTriggers().back();
    }

    Unit* tank = nullptr;
    Unit* infantry = nullptr;
    Unit* neutral = nullptr;
};

TEST_F(TriggerRulesTest, TheUnitFilterNeedsAnOwnerForAPlayerAndMatchesTypeAndId)
{
    struct Case {
        int player;
        int templateId;
        int unitId;
        Unit* unit;
        bool matches;
    };
    // With no filter set, even a missing unit matches. A player filter needs a unit with that
    // owner, so it rejects both the null unit and the ownerless tank. In the last row type and
    // player fit, but the infantry's id is 2, not 3.
    const Case cases[] = {
        {-1, -1, -1, nullptr, true},  {0, -1, -1, nullptr, false},  {-1, -1, -1, neutral, true},
        {0, -1, -1, neutral, false},  {0, -1, -1, tank, true},       {1, -1, -1, tank, false},
        {-1, test::kTank, -1, tank, true}, {-1, test::kInfantry, -1, tank, false},
        {1, test::kInfantry, 2, infantry, true}, {1, test::kInfantry, 3, infantry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.templateId) + " " + std::to_string(c.unitId));
        TriggerRules::addOnUnitDestroyedTrigger(c.player, c.templateId, c.unitId, "f", "", false);
        EXPECT_EQ(TriggerRules::checkUnitDestroyedTrigger(last(), c.unit, false), c.matches);
        // The same record is of no other kind.
        EXPECT_FALSE(TriggerRules::checkUnitSelectedTrigger(last(), c.unit, false));
    }
    // Removed under the lock, a record stops matching at once.
    TriggerManager::sharedInstance()->lock();
    TriggerRules::addOnUnitDestroyedTrigger(-1, -1, -1, "g", "gone", false);
    TriggerManager::sharedInstance()->removeTrigger("gone");
    EXPECT_FALSE(TriggerRules::checkUnitDestroyedTrigger(last(), tank, false));
    TriggerManager::sharedInstance()->unlock();
    // Replay-only triggers wait for a replay, and the others do not fire in one.
    TriggerRules::addOnUnitDestroyedTrigger(-1, -1, -1, "h", "", true);
    EXPECT_FALSE(TriggerRules::checkUnitDestroyedTrigger(last(), tank, false));
    EXPECT_TRUE(TriggerRules::checkUnitDestroyedTrigger(last(), tank, true));
    TriggerRules::addOnUnitDestroyedTrigger(-1, -1, -1, "i", "", false);
    EXPECT_FALSE(TriggerRules::checkUnitDestroyedTrigger(last(), tank, true));
}

TEST_F(TriggerRulesTest, APurchaseWithoutAUnitMatchesAnyPlayerFilter)
{
    TriggerRules::addOnUnitPurchasedTrigger(1, "bought", "", false);
    // A missing unit passes the filter for player 1 here, whereas the same filter on a destroyed
    // unit would reject it. A unit that is given must still belong to the player, which rules out
    // player 0's tank.
    EXPECT_TRUE(TriggerRules::checkUnitPurchasedTrigger(last(), nullptr, false));
    EXPECT_TRUE(TriggerRules::checkUnitPurchasedTrigger(last(), infantry, false));
    EXPECT_FALSE(TriggerRules::checkUnitPurchasedTrigger(last(), tank, false));
    EXPECT_FALSE(last().stopsUnit);
}

TEST_F(TriggerRulesTest, EnteringATileMatchesOnlyWhileItHoldsOneUnit)
{
    TriggerRules::addOnEnterTileTrigger(1, 1, 0, -1, -1, true, "enter", "", false);
    EXPECT_TRUE(last().stopsUnit);
    // The tank stands alone on 1,1, so the map allows the match. Without a map the number of units
    // on the tile is not checked at all.
    EXPECT_TRUE(TriggerRules::checkEnterTileTrigger(last(), 1, 1, tank, map, false));
    EXPECT_TRUE(TriggerRules::checkEnterTileTrigger(last(), 1, 1, tank, nullptr, false));
    EXPECT_FALSE(TriggerRules::checkEnterTileTrigger(last(), 1, 2, tank, map, false));
    EXPECT_FALSE(TriggerRules::checkEnterTileTrigger(last(), 1, 1, infantry, map, false));
    HexTile* tile = map->getTile(1, 1);
    // A second unit on the tile blocks the match although the tank itself still fits. It is taken
    // off again so that the map is left as the fixture set it up.
    tile->addUnit(neutral);
    EXPECT_FALSE(TriggerRules::checkEnterTileTrigger(last(), 1, 1, tank, map, false));
    tile->removeUnit(neutral);
}

TEST_F(TriggerRulesTest, AMovedToTileTriggerIsOneRecordPerPositionUnderOneIdentifier)
{
    TriggerManager* manager = TriggerManager::sharedInstance();
    // One record for the tile itself, which comes first, and one for each of its six hex
    // neighbours make 7.
    TriggerRules::addOnMovedToTileTrigger(2, 2, 0, 4, 1, false, "near", "middle", false);
    ASSERT_EQ(manager->getAllTriggers().size(), 7u);
    EXPECT_EQ(manager->getAllTriggers()[0]->parameters[0], 2);
    EXPECT_EQ(manager->getAllTriggers()[0]->parameters[1], 2);
    // At the corner, positions left of and below the map would match any column or row.
    TriggerRules::addOnMovedToTileTrigger(0, 0, 0, 4, 1, true, "corner", "corner", false);
    const std::vector<LevelDataTrigger*> records = manager->getAllTriggers();
    // The corner adds just three to the seven: its own tile and the two neighbours that lie on the
    // map.
    ASSERT_EQ(records.size(), 10u);
    // The filter asks for squad 4, so the tank has to join it before any position can match.
    tank->setSquadId(4);
    struct Case {
        int x;
        int y;
        int matching;
    };
    // The first two tiles match through the records around 2,2, while 0,1 and 1,0 match through
    // the corner's. The zeros guard against wildcards: a neighbour stored as 0,-1 would match 0,3
    // as well.
    const Case cases[] = {{2, 2, 1}, {2, 3, 1}, {3, 3, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {0, 3, 0}, {4, 4, 0}};
    for (const Case& c : cases) {
        int matching = 0;
        for (const LevelDataTrigger* record : records) {
            matching += TriggerRules::checkMovedToTileTrigger(*record, c.x, c.y, tank, nullptr, false) ? 1 : 0;
        }
        EXPECT_EQ(matching, c.matching) << c.x << "," << c.y;
    }
    EXPECT_TRUE(records.back()->stopsUnit);
    tank->setSquadId(5);
    // Position, player and unit id still fit, so the changed squad alone makes this fail.
    EXPECT_FALSE(TriggerRules::checkMovedToTileTrigger(*records[0], 2, 2, tank, nullptr, false));
    // One identifier covers the whole group, so a single call takes all three corner records and
    // leaves the seven around the middle.
    manager->removeTrigger("corner");
    EXPECT_EQ(manager->getAllTriggers().size(), 7u);
    manager->removeTrigger("middle");
    EXPECT_TRUE(manager->getAllTriggers().empty());
}

TEST_F(TriggerRulesTest, TheLevelsTriggersComeFirstAndGoOnlyWithAllTriggers)
{
    std::vector<LevelDataTrigger>& level = LevelData::getLevelDataById(test::kFixtureLevel)->getTriggerData();
    level.emplace_back(TriggerManager::kGameStart, -1, -1, -1, -1, -1, -1, "start", "", false, false);
    level.emplace_back(TriggerManager::kTurnStart, 0, 2, -1, -1, -1, -1, "second", "", false, false);
    TriggerManager* manager = TriggerManager::sharedInstance();
    // Added before the level is loaded, so initWithLevelId has to throw it away.
    TriggerRules::addOnTurnEndTrigger(-1, -1, -1, "dropped", "script", false);
    ASSERT_TRUE(manager->initWithLevelId(test::kFixtureLevel));
    EXPECT_EQ(manager->getLevelId(), test::kFixtureLevel);
    // A game-start trigger from the script is kept, though it never runs.
    TriggerRules::addOnGameStartTrigger("late", "script", false);
    const std::vector<LevelDataTrigger*> records = manager->getAllTriggers();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->functionName, "start");
    EXPECT_EQ(records[1]->functionName, "second");
    EXPECT_EQ(records[2]->functionName, "late");
    // The record asks for player 0 and turn 2; its third parameter is -1 and accepts the 1 passed
    // here.
    EXPECT_TRUE(TriggerRules::checkTurnStartTrigger(*records[1], 0, 2, 1, false));
    // Level triggers have no identifier to remove them by.
    manager->removeTrigger("");
    // Takes only the script's late trigger, which leaves the two from the level.
    manager->removeTrigger("script");
    EXPECT_EQ(manager->getAllTriggers().size(), 2u);
    manager->removeAllTriggers();
    EXPECT_TRUE(manager->getAllTriggers().empty());
    // The level's own list is untouched.
    EXPECT_EQ(level.size(), 2u);
}

TEST_F(TriggerRulesTest, AnAttackMatchesTheAttackersPlayerAndEitherUnitsTypeOrId)
{
    TriggerRules::addOnUnitHasAttackedTrigger(0, test::kInfantry, -1, "hit", "", false);
    // The player filter looks at the attacker alone, while the type filter accepts either side:
    // player 0's tank attacks and the infantry is the target. With the roles swapped, the attacker
    // is player 1's and the match fails.
    EXPECT_TRUE(TriggerRules::checkUnitHasAttackedTrigger(last(), tank, infantry, false));
    EXPECT_FALSE(TriggerRules::checkUnitHasAttackedTrigger(last(), infantry, tank, false));
    TriggerRules::addOnUnitHasAttackedTrigger(-1, -1, 1, "hit", "", false);
    // Id 1 is the tank, which matches as the target. The second check pairs ids 2 and 3, so
    // neither side fits.
    EXPECT_TRUE(TriggerRules::checkUnitHasAttackedTrigger(last(), infantry, tank, false));
    EXPECT_FALSE(TriggerRules::checkUnitHasAttackedTrigger(last(), infantry, neutral, false));
    TriggerRules::addOnUnitSightedTrigger(-1, -1, 2, true, "seen", "", false);
    EXPECT_TRUE(last().stopsUnit);
    // A sighting tests only the second unit against the id, so swapping the two breaks the match.
    EXPECT_TRUE(TriggerRules::checkUnitSightedTrigger(last(), tank, infantry, false));
    EXPECT_FALSE(TriggerRules::checkUnitSightedTrigger(last(), infantry, tank, false));
    TriggerRules::addOnInteractionButtonSelectedTrigger(-1, -1, 1, 3, "button", "", false);
    EXPECT_TRUE(TriggerRules::checkInteractionButtonSelectedTrigger(last(), tank, 3, false));
    EXPECT_FALSE(TriggerRules::checkInteractionButtonSelectedTrigger(last(), tank, 4, false));
    TriggerRules::addOnTurnStartTrigger(1, -1, 3, "turn", "", false);
    // The turn is left open, so 9 passes; the third value has to be 3.
    EXPECT_TRUE(TriggerRules::checkTurnStartTrigger(last(), 1, 9, 3, false));
    EXPECT_FALSE(TriggerRules::checkTurnStartTrigger(last(), 1, 9, 2, false));
    // The same values fail as a turn end, because the record's kind is compared as well. The
    // pressed and released checks below differ in the same way.
    EXPECT_FALSE(TriggerRules::checkTurnEndTrigger(last(), 1, 9, 3, false));
    TriggerRules::addOnControllerButtonPressed(6, "a", "", false);
    EXPECT_TRUE(TriggerRules::checkControllerButtonPressedTrigger(last(), 6, false));
    EXPECT_FALSE(TriggerRules::checkControllerButtonReleasedTrigger(last(), 6, false));
}

} // namespace
} // namespace ashvale
