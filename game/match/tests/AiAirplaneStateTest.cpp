/*
 * Tests how the aircraft AI refuels once landed and how it scores tiles against its remaining
 * fuel. Each test builds the map with startAirMatch, places units, calls matchStarted, and then
 * either triggers one decision and reads its effects or asks the state for tile values directly.
 * Fuel, landing and airfield data sit in one fixture-owned plane object, so a test changes the
 * flight situation by writing to that object.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/TileCategory.h"
#include "game/match/ActionRecorder.h"
#include "game/match/StateAirplane.h"
#include "game/match/tests/AiTestSupport.h"
#include "game/units/SupplyComponent.h"

namespace ashvale {
namespace {

using test::kAircraft;
using test::kBase;

// Column 4 is airfield (category 1); computer bases supply aircraft and never move.
class AiAirplaneStateTest : public test::AiTest {
protected:
    void startAirMatch(int width, int height)
    {
        startMatch(width, height, [](int x, int) { return x == 4 ? 1 : 0; });
        sTileCategoryData[1].isAirfield = true;
        UnitData& base = sUnitData[kBase];
        base.maxActionPoints = 0;
        base.canSupplyAirplanes = true;
    }

    Unit* placeAircraft(int x, int y)
    {
        Unit* aircraft = place(kAircraft, 1, x, y, 1, AiState::kAirplane);
        // The unit gets a pointer to the fixture's single plane, so a second aircraft in the same
        // test would share its fuel and airfield.
        aircraft->setAirplaneComp(&plane);
        return aircraft;
    }

    static void decide(Unit* unit) { unit->scheduleTask(TaskData(kTaskUnitAi, 1, 0)); }
    // Null when the unit is in another state, so callers assert the result before using it.
    static StateAirplane* stateOf(Unit* unit) { return dynamic_cast<StateAirplane*>(unit->getAiStateComp()); }
    static SupplyComponent* stock(Unit* unit) { return dynamic_cast<SupplyComponent*>(unit->getSupplyComp()); }

    // Outlives the units, which are disposed of in the fixture's tear-down.
    test::TestAirplane plane;
};

TEST_F(AiAirplaneStateTest, ALandedAircraftRefuelsOnItsBasesLandingTileOnlyWhenShortAndTheBaseHasLoad)
{
    startAirMatch(8, 5);
    struct Case {
        const char* name;
        int turnsLeft;
        int load;
        bool refuels;
    };
    // In the first row 1 of 3 turns and load 5 become 3 turns and load 4: one point of load fills
    // the whole tank. The other rows leave both numbers unchanged.
    const Case cases[] = {
        {"short of fuel", 1, 5, true},
        {"full turns", 3, 5, false},
        {"empty base", 1, 0, false},
    };
    for (const Case& c : cases) {
        ActionRecorder* recorder = ActionRecorder::sharedInstance();
        Unit* base = place(kBase, 1, 2, 2, 2, AiState::kPassive);
        Unit* aircraft = placeAircraft(4, 2);
        plane.landed = true;
        plane.maxTurns = 3;
        plane.turnsLeft = c.turnsLeft;
        plane.airfield = map->getTile(4, 2);
        stock(base)->setCurrentSupplyLoad(c.load);
        matchStarted();
        aircraft->setCurrentActionPoints(0);
        decide(aircraft);
        for (int i = 0; i < 4; ++i) {
            frame();
        }
        EXPECT_EQ(plane.turnsLeft, c.refuels ? 3 : c.turnsLeft) << c.name;
        EXPECT_EQ(stock(base)->getCurrentSupplyLoad(), c.refuels ? c.load - 1 : c.load) << c.name;
        // The finished supply is recorded, so the replay supplies again.
        std::vector<std::string> supplies;
        for (const RecordActionData& action : recorder->getActions()) {
            if (action.type == RecordActionData::kSupply) {
                supplies.push_back(std::to_string(action.activeId) + ">" + std::to_string(action.passiveId));
            }
        }
        EXPECT_EQ(supplies, c.refuels ? std::vector<std::string>{std::to_string(base->getID()) + ">" +
                                                                  std::to_string(aircraft->getID())}
                                      : std::vector<std::string>())
            << c.name;
        // Drops the recorded actions so the next case counts from none; the recorder pointer is
        // stale after this and is fetched again at the top of the loop.
        ActionRecorder::purgeInstance();
        removeAll();
    }
}

TEST_F(AiAirplaneStateTest, ATileBeyondTheFuelToAFriendlyAirfieldScoresZeroAndWithoutAirfieldNoneIs)
{
    startAirMatch(14, 3);
    Unit* aircraft = placeAircraft(2, 1);
    matchStarted();
    StateAirplane* state = stateOf(aircraft);
    ASSERT_NE(state, nullptr);
    plane.landed = false;
    plane.maxTurns = 3;
    plane.turnsLeft = 1;
    plane.airfield = map->getTile(4, 1);
    // 4 action points a turn: 4 x 1 turn + 4 points left reach 8; once warned only 4.
    struct Case {
        int column;
        bool warned;
        bool zero;
    };
    // Distance counts from the airfield in column 4: column 12 is 8 away and just in reach, 13 is
    // 9 away and scores zero. Once warned, column 8 at distance 4 passes and 9 fails.
    for (const Case& c : {Case{12, false, false}, Case{13, false, true}, Case{8, true, false}, Case{9, true, true}}) {
        plane.warned = c.warned;
        const int value = state->calculateTileValue(data, map->getTile(c.column, 1), nullptr);
        EXPECT_EQ(value == 0, c.zero) << c.column << " " << c.warned;
    }
    plane.warned = false;
    plane.airfield = nullptr;
    // With nowhere to land the fuel bounds nothing: the aircraft would otherwise stay where it is.
    EXPECT_EQ(state->calculateTileValue(data, map->getTile(13, 1), nullptr), 400) << "no airfield at all";
}

TEST_F(AiAirplaneStateTest, AnAirfieldOnTheWayIsValuedAsIfTheTargetWereOutOfReach)
{
    startAirMatch(10, 3);
    Unit* aircraft = placeAircraft(1, 1);
    matchStarted();
    StateAirplane* state = stateOf(aircraft);
    ASSERT_NE(state, nullptr);
    plane.landed = true;
    // The airfield column scores -100 although it lies between aircraft and target, while plain
    // column 5 just behind it stays positive, so stopping on the airfield is the worse choice.
    HexTile* target = map->getTile(8, 1);
    EXPECT_EQ(state->calculateTileValue(data, map->getTile(4, 1), target), 400 - 500);
    EXPECT_GT(state->calculateTileValue(data, map->getTile(5, 1), target), 0);
}

} // namespace
} // namespace ashvale
