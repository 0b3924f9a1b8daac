/*
 * Checks which orders a side may give in a small online match, and what becomes of orders when a
 * turn is replayed on plain values. Set-up fills the global unit and ground tables, loads a level
 * and builds a match record; the tests adjust these, make a RecordMatch from them, and ask
 * OrderRules or replay a turn. The tables, the loaded level and the purchase lists are shared by
 * the whole program, so cases that change a type put it back and tear-down lets go of the rest.
 * Small helpers build the orders and records the tests feed in.
 */
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/model/MatchState.h"
#include "game/model/Order.h"
#include "game/model/OrderKinds.h"
#include "game/model/OrderRules.h"
#include "game/model/PathFinder.h"
#include "game/model/RecordMatch.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitUtils.h"
#include "game/units/tests/UnitFixtureData.h"

namespace ashvale {
namespace {

using Verdict = OrderRules::Verdict;

// Ground of the fixture level: road (0) where units may dig in and hide, water (3) along the last
// column, an airfield (4).
const int kRoad = 0;
const int kWater = 3;
const int kAirfield = 4;
// SetUp turns this type of the fixture into an occupiable building with room for one unit.
const int kBunker = test::kNoSprite;

// Boris's turn of an online match on the fixture's 6 x 5 map, Anna's side 0 and Boris's side 1:
//
//   row 4:  Anna's base 7 (0,4)   Boris's infantry 9 (1,4)   ownerless bunker 8 (2,4)
//   row 3:  Boris's truck 4 (1,3) carrying infantry 5         Boris's base 3 (4,3)
//   row 2:  Boris's empty truck 6 (0,2)                        Boris's damaged tank 10 (4,2)
//   row 1:  Boris's tank 1 (2,1)  Anna's tank 2 (3,1)
//   row 0:  Boris's aircraft 11 (0,0)
class OrderRulesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // This comes first because it sets the global table that types then points into. The lines
        // below write to that table itself, so the rules see the changes at once, and units made
        // later copy their start values from it.
        test::installUnitTypes();
        types = sUnitData;
        types[test::kTank].canFortify = true;
        types[test::kTank].combat.maxAttacks = 1;
        types[test::kInfantry].canCapture = true;
        types[test::kInfantry].canOccupy = true;
        types[test::kInfantry].canCamouflage = true;
        types[test::kInfantry].cost = 100;
        types[test::kBase].isCapturable = true;
        types[test::kBase].canSupplyGroundUnits = true;
        types[test::kAircraft].maxFuel = 3;
        types[kBunker].category = UNIT_CATEGORY_BUILDING;
        types[kBunker].isOccupiable = true;
        types[kBunker].maxTransportLoad = 1;
        for (int category = 0; category < 5; ++category) {
            ground[category] = TileCategory();
        }
        ground[kRoad].cost = 1;
        ground[kRoad].canFortify = true;
        ground[kRoad].canCamouflage = true;
        // A cost of -1 marks ground that cannot be entered: a walk or an unloading onto it is
        // refused as blocked.
        ground[kWater].cost = -1;
        ground[kAirfield].isAirfield = true;
        // The global pointer refers to an array inside this test object, so it must be cleared
        // before the object goes, which TearDown does through releaseLevels.
        sTileCategoryData = ground;
        sTileCategoriesSize = 5;
        ASSERT_TRUE(loadLevel(true, ""));
        // In an online match a base sells the faction's list. Cutting it to infantry gives the
        // purchase cases one type on sale and one, the tank, that is not.
        UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_SOVIET, {test::kInfantry});

        record.version = MatchRecord::kSaveVersion;
        record.levelId = test::kFixtureLevel;
        record.startSettings.gameMode = GAME_MODE_ONLINE;
        for (int side = 0; side < 2; ++side) {
            SideRecord entry;
            entry.playerIndex = side;
            entry.fraction = side == 0 ? PLAYER_FRACTION_GERMAN : PLAYER_FRACTION_SOVIET;
            entry.gold = 1000;
            record.sides.push_back(entry);
        }
        record.currentIndex = 1;
        unit(1, test::kTank, 1, 2, 1);
        unit(2, test::kTank, 0, 3, 1);
        unit(3, test::kBase, 1, 4, 3);
        unit(4, test::kTruck, 1, 1, 3);
        // A carried unit has no cell of its own: its position is (-1, -1) and carrierId names the
        // truck. The helper makes every unit uncarried, so the carrier is filled in afterwards.
        unit(5, test::kInfantry, 1, -1, -1).carrierId = 4;
        unit(6, test::kTruck, 1, 0, 2);
        unit(7, test::kBase, 0, 0, 4);
        unit(8, kBunker, -1, 2, 4);
        unit(9, test::kInfantry, 1, 1, 4);
        unit(10, test::kTank, 1, 4, 2).health = 50;
        unit(11, test::kAircraft, 1, 0, 0);
        // The highest id handed out so far. The next unit gets 12, the id that purchases and the
        // script's new unit use below.
        record.unitCounter = 11;
    }

    void TearDown() override
    {
        // The lists live as long as the program, so without this the next test in the same run
        // would still find only infantry on sale.
        UnitUtils::setMultiplayerReinforcements(PLAYER_FRACTION_SOVIET, {});
        releaseLevels();
    }

    // The levels are freed; the unit and ground tables are the fixture's own and are let go.
    static void releaseLevels()
    {
        sUnitData = nullptr;
        sUnitDataSize = 0;
        sTileCategoryData = nullptr;
        sTileCategoriesSize = 0;
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
    }

    // The fixture's level, of a multiplayer campaign or not, running the named script (none when
    // empty), in place of any level loaded before; the fixture's tables stay.
    bool loadLevel(bool multiplayer, const std::string& script)
    {
        // At the first call, from SetUp, no level is loaded and the tables are already set. Later
        // calls release the old level first; as that also clears the table pointers, they are set
        // again before the new level is loaded.
        if (!LevelData::levelData.empty()) {
            releaseLevels();
            sUnitData = types;
            sUnitDataSize = test::kFixtureTypeCount;
            sTileCategoryData = ground;
            sTileCategoriesSize = 5;
        }
        // Column 5 becomes water along its whole length, (0, 0) the airfield and every other cell
        // road.
        const std::vector<unsigned char> level = test::fixtureLevelFile(
            test::kMapWidth, test::kMapHeight, [](int x, int y) { return x == 5 ? kWater : x == 0 && y == 0 ? kAirfield : kRoad; },
            multiplayer, script);
        return LevelData::loadData(level.data(), level.size(), "rules-fixture.dat");
    }

    // A unit as a match makes it: whole, its weapon and stores full, its moves ahead of it.
    SerializableUnit& unit(int id, int type, int side, int x, int y)
    {
        SerializableUnit entry;
        entry.unitId = id;
        entry.templateId = type;
        entry.playerIndex = side;
        // The start values are copied from the type as it stands now, so changing a type
        // afterwards leaves the units already made as they were.
        entry.health = types[type].maxHealth;
        entry.fuel = types[type].maxFuel;
        entry.ammunition = types[type].combat.maxAmmunition;
        entry.supplyLoad = types[type].maxSupplyLoad;
        entry.carrierId = -1;
        entry.column = x;
        entry.row = y;
        entry.actionPoints = types[type].maxActionPoints;
        entry.numAttacks = types[type].combat.maxAttacks;
        entry.turnsLeft = types[type].maxFuel;
        record.units.push_back(entry);
        // The reference points into the vector, so it must be used before the next unit is added:
        // growing the vector may move them all.
        return record.units.back();
    }

    SerializableUnit& unitOf(int id)
    {
        for (SerializableUnit& entry : record.units) {
            if (entry.unitId == id) {
                return entry;
            }
        }
        // An unknown id fails the test but lets it run on with the first unit, so the record must
        // hold at least one.
        ADD_FAILURE() << "no unit " << id;
        return record.units.front();
    }

    static Order walk(int id, std::vector<Coordinate> path)
    {
        Order order;
        order.kind = Order::kWalk;
        order.unitId = id;
        order.path = std::move(path);
        return order;
    }
    // Target -1 means none, for the orders that concern the unit alone.
    static Order on(Order::Kind kind, int id, int target = -1)
    {
        Order order;
        order.kind = kind;
        order.unitId = id;
        order.targetId = target;
        return order;
    }
    static Order at(Order::Kind kind, int id, int target, int x, int y)
    {
        Order order = on(kind, id, target);
        order.column = x;
        order.row = y;
        return order;
    }
    static Order buy(int side, int type, int x, int y)
    {
        // Id 12 is one above the record's counter of 11, the id the new unit will get. A purchase
        // under an id already in use is no valid order, as one case shows.
        Order order = at(Order::kBuy, 12, -1, x, y);
        order.side = side;
        order.unitType = type;
        return order;
    }
    // A record of a turn: the acting unit (or the id a unit made gets), the other unit (or the type
    // made), the side named, the cell.
    static RecordActionData recordOf(int type, int active, int passive, int side, int x, int y)
    {
        RecordActionData action;
        action.type = type;
        action.activeId = active;
        action.passiveId = passive;
        action.player = side;
        action.x = x;
        action.y = y;
        return action;
    }
    // The generator of a replay that draws the lowest of every range.
    struct NoDraws : MatchGenerator {
        // With a fixed answer for every range, a replay gives the same result each time it is run.
        int inRange(int low, int) override { return low; }
    };

    static Order surrender(int side)
    {
        Order order = on(Order::kSurrender, -1);
        order.side = side;
        return order;
    }

    // Points to the global unit table and is no copy: a row changed for one case has to be put
    // back before the next.
    UnitData* types = nullptr;
    // The five entries match the size set in sTileCategoriesSize; the two have to change together.
    TileCategory ground[5];
    MatchRecord record;
};

// Every kind of order, allowed and refused, as the check of a received turn, the screens and the
// computer ask it of a match: the holes a forged turn went through and the rows of the online
// tests among them.
TEST_F(OrderRulesTest, EveryOrderKindIsAllowedOrRefusedByWhatTheUnitAndTheMatchAre)
{
    // One question to the rules: the order, the verdict expected, and a change made to the fixture
    // before the match is built, or null when it stays as drawn above. Unless a case says
    // otherwise, Boris's side asks.
    struct Case {
        const char* name;
        Order order;
        Verdict expected;
        std::function<void(OrderRulesTest&)> change;
        int side = 1;
    };
    // Where a refusal could have two reasons, the change clears the other one away: the tank that
    // wants to board is first moved to (1, 2), beside the truck at (0, 2), so that its type and
    // not its distance refuses it. For flying time, turnsLeft -1 means it has run out, while 0 is
    // the last turn of flight, when the aircraft may not come down yet.
    const Case cases[] = {
        {"a walk along the road", walk(1, {{2, 2}, {2, 3}}), Verdict::kAllowed, nullptr},
        {"a walk through Anna's tank", walk(1, {{3, 1}, {4, 1}}), Verdict::kBlocked, nullptr},
        {"a walk onto water", walk(1, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}), Verdict::kBlocked,
         [](OrderRulesTest& t) { t.unitOf(10).column = 3; }},
        {"a walk ending on the side's base", walk(10, {{4, 3}}), Verdict::kBlocked, nullptr},
        {"a walk ending on the side's truck", walk(1, {{2, 2}, {1, 3}}), Verdict::kBlocked, nullptr},
        {"a walk stopped on the side's infantry, which makes room", walk(4, {{1, 4}}), Verdict::kAllowed, nullptr},
        {"a walk through an ownerless bunker", walk(9, {{2, 4}, {3, 4}}), Verdict::kBlocked, nullptr},
        {"a jump over a cell", walk(1, {{2, 3}}), Verdict::kNotAPath, nullptr},
        {"a walk off the map", walk(11, {{0, -1}}), Verdict::kNotAPath, nullptr},
        {"steps beyond the action points", walk(1, {{2, 2}, {2, 3}, {3, 3}, {3, 2}, {2, 2}}), Verdict::kTooFar, nullptr},
        {"Anna's tank walks in Boris's turn", walk(2, {{3, 2}}), Verdict::kNotYours, nullptr},
        {"a carried unit walks", walk(5, {{0, 3}}), Verdict::kCannotAct, nullptr},

        {"an attack on Anna's tank", on(Order::kAttack, 1, 2), Verdict::kAllowed, nullptr},
        {"an attack on the side's own tank", on(Order::kAttack, 1, 10), Verdict::kNotATarget, nullptr},
        {"an attack out of range", on(Order::kAttack, 1, 7), Verdict::kOutOfReach, nullptr},
        {"an attack after the one the tank has", on(Order::kAttack, 1, 2), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(1).numAttacks = 0; }},
        {"an attack without rounds", on(Order::kAttack, 1, 2), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(1).ammunition = 0; }},
        {"an attack by an unarmed truck", on(Order::kAttack, 6, 2), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(2).column = 1; }},

        {"the infantry captures Anna's base", on(Order::kCapture, 9, 7), Verdict::kAllowed, nullptr},
        {"a capture of a bunker, whose type is not capturable", on(Order::kCapture, 9, 8), Verdict::kNotATarget, nullptr},
        {"a capture by a tank, which may not capture", on(Order::kCapture, 10, 3), Verdict::kCannotAct, nullptr},
        {"a capture of a base Anna's infantry guards", on(Order::kCapture, 9, 7), Verdict::kNotATarget,
         [](OrderRulesTest& t) { t.unit(12, test::kInfantry, 0, 0, 3); }},
        {"a capture from afar", on(Order::kCapture, 9, 7), Verdict::kOutOfReach,
         [](OrderRulesTest& t) { t.unitOf(9).column = 3; }},
        {"a capture of the side's own base", on(Order::kCapture, 9, 3), Verdict::kNotATarget, nullptr},

        {"the infantry boards the empty truck", on(Order::kBoard, 9, 6), Verdict::kAllowed,
         [](OrderRulesTest& t) { t.unitOf(9).column = 0; t.unitOf(9).row = 3; }},
        {"boarding a truck without room", on(Order::kBoard, 9, 4), Verdict::kBlocked, nullptr},
        {"a tank boards, which no truck takes", on(Order::kBoard, 1, 6), Verdict::kNotATarget,
         [](OrderRulesTest& t) { t.unitOf(1).column = 1; t.unitOf(1).row = 2; }},
        {"boarding a second time in a turn", on(Order::kBoard, 9, 6), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(9).column = 0; t.unitOf(9).row = 3; t.unitOf(9).numTransports = 1; }},
        {"boarding Anna's truck", on(Order::kBoard, 9, 6), Verdict::kNotATarget,
         [](OrderRulesTest& t) { t.unitOf(9).column = 0; t.unitOf(9).row = 3; t.unitOf(6).playerIndex = 0; }},
        {"the infantry occupies the ownerless bunker", on(Order::kBoard, 9, 8), Verdict::kAllowed, nullptr},
        {"boarding from afar", on(Order::kBoard, 9, 6), Verdict::kOutOfReach, nullptr},

        {"the truck unloads its infantry", at(Order::kUnload, 4, 5, 0, 3), Verdict::kAllowed, nullptr},
        {"a truck unloads an infantry another truck carries", at(Order::kUnload, 6, 5, 0, 3), Verdict::kNotATarget, nullptr},
        {"unloading onto a held cell", at(Order::kUnload, 4, 5, 1, 4), Verdict::kBlocked, nullptr},
        {"unloading two cells away", at(Order::kUnload, 4, 5, 3, 3), Verdict::kOutOfReach, nullptr},
        {"unloading onto water", at(Order::kUnload, 3, 5, 5, 3), Verdict::kBlocked,
         [](OrderRulesTest& t) { t.unitOf(5).carrierId = 3; t.types[test::kBase].maxTransportLoad = 1; }},

        {"the base supplies the damaged tank beside it", on(Order::kSupply, 3, 10), Verdict::kAllowed, nullptr},
        {"supplying a whole unit", on(Order::kSupply, 3, 10), Verdict::kNotATarget,
         [](OrderRulesTest& t) { t.unitOf(10).health = 100; }},
        {"supplies from a tank, which has no store", on(Order::kSupply, 1, 10), Verdict::kCannotAct, nullptr},
        {"supplies from an empty store", on(Order::kSupply, 3, 10), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(3).supplyLoad = 0; }},
        {"supplying Anna's tank", on(Order::kSupply, 3, 2), Verdict::kNotATarget,
         [](OrderRulesTest& t) { t.unitOf(2).health = 50; }},
        {"supplying from afar", on(Order::kSupply, 3, 10), Verdict::kOutOfReach,
         [](OrderRulesTest& t) { t.unitOf(10).row = 0; }},

        {"the tank digs in on the road", on(Order::kFortify, 1), Verdict::kAllowed, nullptr},
        {"an infantry digs in, which its type cannot", on(Order::kFortify, 9), Verdict::kCannotAct, nullptr},
        {"digging in without the gold for it", on(Order::kFortify, 1), Verdict::kTooDear,
         [](OrderRulesTest& t) { t.record.sides[1].gold = 50; }},
        {"digging in again", on(Order::kFortify, 1), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(1).isFortified = true; }},
        {"the infantry hides with no enemy beside", on(Order::kCamouflage, 9), Verdict::kAllowed,
         [](OrderRulesTest& t) { t.unitOf(9).column = 0; t.unitOf(9).row = 1; }},
        {"hiding beside Anna's base", on(Order::kCamouflage, 9), Verdict::kCannotAct, nullptr},
        {"a tank hides, which its type cannot", on(Order::kCamouflage, 10), Verdict::kCannotAct, nullptr},
        {"leaving a hole", on(Order::kLeaveFortification, 1), Verdict::kAllowed, nullptr},

        {"the aircraft out of flying time comes down", on(Order::kSelfDestruction, 11), Verdict::kAllowed,
         [](OrderRulesTest& t) { t.unitOf(11).turnsLeft = -1; }},
        {"the aircraft out of flying time flies on", walk(11, {{1, 0}}), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(11).turnsLeft = -1; }},
        {"Anna's aircraft out of flying time is brought down by Boris", on(Order::kSelfDestruction, 11),
         Verdict::kNotYours, [](OrderRulesTest& t) {
             // The flying time has run out here as well, so the refusal rests on the owner: the
             // same aircraft in Boris's hands may come down.
             t.unitOf(11).turnsLeft = -1;
             t.unitOf(11).playerIndex = 0;
         }},
        {"an aircraft with flying time left comes down", on(Order::kSelfDestruction, 11), Verdict::kCannotAct,
         nullptr},
        {"an aircraft on its last turn of flight comes down", on(Order::kSelfDestruction, 11), Verdict::kCannotAct,
         [](OrderRulesTest& t) { t.unitOf(11).turnsLeft = 0; }},
        {"a tank destroys itself", on(Order::kSelfDestruction, 1), Verdict::kCannotAct, nullptr},

        {"infantry bought beside the base", buy(1, test::kInfantry, 3, 3), Verdict::kAllowed, nullptr},
        {"a tank bought, which the base does not sell", buy(1, test::kTank, 3, 3), Verdict::kNotForSale, nullptr},
        {"infantry bought far from the base", buy(1, test::kInfantry, 0, 1), Verdict::kNoPlace, nullptr},
        {"infantry bought onto a held cell", buy(1, test::kInfantry, 4, 2), Verdict::kNoPlace, nullptr},
        {"infantry bought for Anna", buy(0, test::kInfantry, 3, 3), Verdict::kNotYours, nullptr},
        {"infantry bought without the gold for it", buy(1, test::kInfantry, 3, 3), Verdict::kTooDear,
         [](OrderRulesTest& t) { t.record.sides[1].gold = 99; }},
        {"a unit bought under the id of a living one", buy(1, test::kInfantry, 3, 3), Verdict::kNotAnOrder,
         [](OrderRulesTest& t) { t.unit(12, test::kInfantry, 1, 2, 3); }},

        {"a package for the damaged tank", on(Order::kSupplyPackage, 10), Verdict::kAllowed, nullptr},
        {"a filling for a whole tank", on(Order::kSupplyFill, 1), Verdict::kCannotAct, nullptr},
        {"a package without the gold for it", on(Order::kSupplyPackage, 10), Verdict::kTooDear,
         [](OrderRulesTest& t) { t.record.sides[1].gold = 10; }},

        {"Boris gives up", surrender(1), Verdict::kAllowed, nullptr},
        {"a surrender for Anna", surrender(0), Verdict::kNotYours, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A change writes to the fixture's record or to the global type table, so both are kept
        // before it and put back after the check. Only the rows of the tank and the base are kept;
        // a case that changes another type needs its row saved here too.
        const MatchRecord kept = record;
        UnitData tank = types[test::kTank];
        UnitData base = types[test::kBase];
        if (c.change) {
            c.change(*this);
        }
        // Built after the change, so that the rules are asked about the changed record.
        RecordMatch match;
        ASSERT_TRUE(match.init(record));
        // Comparing the descriptions and not the enum values makes a failure name both verdicts in
        // words.
        EXPECT_STREQ(OrderRules::describe(OrderRules::check(match, c.side, c.order)),
                     OrderRules::describe(c.expected));
        record = kept;
        types[test::kTank] = tank;
        types[test::kBase] = base;
    }
}

// A side that gave up gives no order after it, of any kind.
TEST_F(OrderRulesTest, NoOrderOfASideFollowsItsSurrender)
{
    RecordMatch match;
    ASSERT_TRUE(match.init(record));
    // The mark is set on the finished match. The orders below are ones Boris may otherwise give on
    // this board, so the surrender alone refuses them, a second surrender included.
    match.side(1)->setSurrendered(true);
    for (const Order& order : {walk(1, {{2, 2}}), on(Order::kAttack, 1, 2), on(Order::kFortify, 1),
                               on(Order::kCapture, 9, 7), buy(1, test::kInfantry, 3, 3), surrender(1)}) {
        EXPECT_EQ(OrderRules::check(match, 1, order), Verdict::kSurrendered) << order.kind;
    }
    // The rules answer for the side passed in, not for the side whose turn the record names: Anna
    // is allowed her attack here although the record stands at Boris's turn.
    EXPECT_EQ(OrderRules::check(match, 0, on(Order::kAttack, 2, 1)), Verdict::kAllowed) << "Anna goes on";
}

// What the screens ask of every unit they might walk to: a target of the order at all, wherever
// it stands.
TEST_F(OrderRulesTest, ATargetQuestionLeavesTheReachToTheWalk)
{
    RecordMatch match;
    ASSERT_TRUE(match.init(record));
    // The base at (4, 3) is also far from the infantry at (1, 4), but it is Boris's own: what the
    // target is gets judged before how far away it stands.
    EXPECT_EQ(OrderRules::capture(match, 1, 9, 3), Verdict::kNotATarget);
    // The infantry at (1, 4) and the truck at (0, 2) are refused by the full rule for their
    // distance and accepted by the target question on the next line, which leaves distance out.
    EXPECT_EQ(OrderRules::board(match, 1, 9, 6), Verdict::kOutOfReach);
    EXPECT_EQ(OrderRules::boardTarget(match, 1, 9, 6), Verdict::kAllowed);
    EXPECT_EQ(OrderRules::supplyTarget(match, 1, 3, 10), Verdict::kAllowed);
    EXPECT_EQ(OrderRules::supplyTarget(match, 1, 3, 1), Verdict::kNotATarget) << "a whole tank";
    EXPECT_EQ(OrderRules::captureTarget(match, 1, 9, 7), Verdict::kAllowed);
    EXPECT_EQ(OrderRules::captureTarget(match, 1, 9, 8), Verdict::kNotATarget);
    // The base offers what the faction's list holds, which SetUp has cut down to infantry.
    EXPECT_EQ(OrderRules::purchasesAt(match, match.unitWithId(3)), std::vector<int>{test::kInfantry});
}

// Records of a turn that are no order a side can give: what a script or the rules did.
TEST_F(OrderRulesTest, RecordsOfEffectsAreNoOrders)
{
    for (int type : {RecordActionData::kFullRefill, RecordActionData::kUnitRemoved, RecordActionData::kScriptState,
                     RecordActionData::kScriptUnitCreated, RecordActionData::kScriptGold}) {
        RecordActionData action;
        action.type = type;
        action.activeId = 9;
        Order order;
        size_t used = 0;
        EXPECT_FALSE(Order::fromRecording({action}, 0, order, used)) << type;
        // Although no order comes of it, the record counts as used, so a reader of the turn can
        // step past it.
        EXPECT_EQ(used, 1u) << type;
    }
}

// What a level's script did in a turn is played on values in its place: a unit it made stands
// where it was made at no side's cost, and the gold it gave or took is in the purses when the turn
// is settled. A level without a script refuses such a turn at its first deed, and so does a deed
// naming a living unit's id, an unknown type, side or cell.
TEST_F(OrderRulesTest, AScriptsDeedsArePlayedOnValuesInTheirPlace)
{
    const auto deed = recordOf;
    NoDraws generator;
    record.startSettings.gameMode = GAME_MODE_CAMPAIGN;
    RecordedTurn turn;
    turn.playerIndex = 1;
    // An ordinary step of Boris's tank to (2, 2), placed after the deeds to show that the replay
    // goes on once they are applied.
    RecordActionData step = deed(RecordActionData::kMoveStep, 1, -1, 1, 2, 2);
    // For a unit made, the second number is its type and the third its owner's side. For gold, the
    // amount sits in the field that otherwise holds the column, and is negative when gold is
    // taken.
    turn.actions = {deed(RecordActionData::kScriptUnitCreated, 12, test::kTank, 0, 3, 3),
                    deed(RecordActionData::kScriptGold, -1, -1, 1, 150, -1),
                    deed(RecordActionData::kScriptGold, -1, -1, 0, -300, -1), step};

    ASSERT_TRUE(loadLevel(false, "mission.lua"));
    // Both ways of replaying make the unit and play the step; they differ in the purses, which
    // change only when the turn is settled.
    for (bool settling : {true, false}) {
        SCOPED_TRACE(settling ? "settled" : "shown again");
        RecordMatch match;
        ASSERT_TRUE(match.init(record));
        std::string refusal;
        // The replay returns how many actions were left unplayed, the refused one included, so 0
        // means the whole turn went through.
        ASSERT_EQ(match.replay(turn, generator, settling, &refusal), 0u) << refusal;
        const RecordUnit* wave = match.unit(12);
        ASSERT_NE(wave, nullptr);
        EXPECT_EQ(std::make_tuple(wave->getRecord().playerIndex, wave->getMapColumn(), wave->getMapRow(),
                                  wave->getRecord().health),
                  std::make_tuple(0, 3, 3, types[test::kTank].maxHealth));
        EXPECT_EQ(match.unit(1)->getMapRow(), 2) << "the order after the deeds is played";
        const SideRecord& anna = match.side(0)->getRecord();
        const SideRecord& boris = match.side(1)->getRecord();
        // Anna had no match gold: the script took the rest from her purse, as spent.
        EXPECT_EQ(std::make_tuple(anna.gold, anna.localGold, anna.spentGold),
                  settling ? std::make_tuple(700, 0, 300) : std::make_tuple(1000, 0, 0));
        // Gold given is booked apart, as 150 of match gold beside an untouched purse of 1000,
        // while the 300 taken from Anna lowers her purse to 700. When the turn is only shown
        // again, both sides keep what they had.
        EXPECT_EQ(std::make_tuple(boris.gold, boris.localGold, boris.spentGold),
                  settling ? std::make_tuple(1000, 150, 0) : std::make_tuple(1000, 0, 0));
    }

    struct Case {
        const char* name;
        RecordActionData deed;
    };
    // Each deed breaks one rule: id 2 belongs to Anna's tank, 999 is no type of the fixture, (9,
    // 9) lies beyond the 6 x 5 map, and side 4 is not one of the two in the match.
    const Case refused[] = {
        {"a unit made under a living unit's id", deed(RecordActionData::kScriptUnitCreated, 2, test::kTank, 0, 3, 3)},
        {"a unit of no known type", deed(RecordActionData::kScriptUnitCreated, 12, 999, 0, 3, 3)},
        {"a unit made off the map", deed(RecordActionData::kScriptUnitCreated, 12, test::kTank, 0, 9, 9)},
        {"a unit of no side of the match", deed(RecordActionData::kScriptUnitCreated, 12, test::kTank, 4, 3, 3)},
        {"gold for no side of the match", deed(RecordActionData::kScriptGold, -1, -1, 4, 150, -1)},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        RecordMatch match;
        ASSERT_TRUE(match.init(record));
        RecordedTurn bad = turn;
        bad.actions = {c.deed, step};
        std::string refusal;
        // Both actions are left over: a deed that cannot be applied ends the replay, so the valid
        // step after it is not played either.
        EXPECT_EQ(match.replay(bad, generator, true, &refusal), 2u);
        EXPECT_NE(refusal.find("a script's deed that cannot be applied"), std::string::npos) << refusal;
    }

    ASSERT_TRUE(loadLevel(false, ""));
    RecordMatch unscripted;
    ASSERT_TRUE(unscripted.init(record));
    std::string refusal;
    // All four actions remain, since the very first deed is refused. That unit 12 does not exist
    // afterwards shows that nothing of the deed was applied.
    EXPECT_EQ(unscripted.replay(turn, generator, true, &refusal), turn.actions.size());
    EXPECT_NE(refusal.find("on a level without a script"), std::string::npos) << refusal;
    EXPECT_EQ(unscripted.unit(12), nullptr);
}

// Each record of an order becomes the order its kind's row names, with the fields the row says it
// takes and no others; every kind has its row at its place and its own record.
TEST_F(OrderRulesTest, ARecordBecomesTheOrderOfItsKindsRow)
{
    // A row is looked up by the number of its kind, so the table must follow the order of the enum
    // without gaps, and the row's record type must lead back to the same row. The count after the
    // loop catches a row too many or too few.
    for (int kind = Order::kWalk; kind <= Order::kSurrender; ++kind) {
        const OrderKind& row = OrderKinds::of(static_cast<Order::Kind>(kind));
        EXPECT_EQ(row.kind, kind);
        ASSERT_NE(OrderKinds::ofRecord(row.record), nullptr) << row.name;
        EXPECT_EQ(OrderKinds::ofRecord(row.record)->kind, kind) << row.name;
    }
    EXPECT_EQ(OrderKinds::end() - OrderKinds::begin(), Order::kSurrender + 1);

    // Every field gets its own value, 4, 5, 1, 2 and 3, so that one copied to the wrong place
    // shows. Within this test the name hides the fixture's record.
    auto record = [](int type) {
        RecordActionData action;
        action.type = type;
        action.activeId = 4;
        action.passiveId = 5;
        action.player = 1;
        action.x = 2;
        action.y = 3;
        return action;
    };
    struct Case {
        int type;
        Order::Kind kind;
        int unitId, targetId, unitType, side, column, row;
    };
    // Here -1 stands for a field the kind does not take, although the record holds a value there.
    // In a purchase the second id, 5, becomes the unit type and not a target; a surrender keeps
    // the side alone.
    const Case cases[] = {
        {RecordActionData::kAttack, Order::kAttack, 4, 5, -1, -1, -1, -1},
        {RecordActionData::kLoad, Order::kBoard, 4, 5, -1, -1, -1, -1},
        {RecordActionData::kUnload, Order::kUnload, 4, 5, -1, -1, 2, 3},
        {RecordActionData::kCamouflage, Order::kCamouflage, 4, -1, -1, -1, -1, -1},
        {RecordActionData::kInstantSupplyFill, Order::kSupplyFill, 4, -1, -1, -1, -1, -1},
        {RecordActionData::kUnitCreated, Order::kBuy, 4, -1, 5, 1, 2, 3},
        {RecordActionData::kSurrender, Order::kSurrender, -1, -1, -1, 1, -1, -1},
    };
    for (const Case& c : cases) {
        Order order;
        size_t used = 0;
        // The same record is given twice, yet only the first is used: unlike the steps of a walk,
        // records of these kinds are not joined into one order.
        ASSERT_TRUE(Order::fromRecording({record(c.type), record(c.type)}, 0, order, used)) << c.type;
        EXPECT_EQ(used, 1u) << c.type;
        EXPECT_EQ(order.kind, c.kind) << c.type;
        EXPECT_EQ(std::vector<int>({order.unitId, order.targetId, order.unitType, order.side, order.column, order.row}),
                  std::vector<int>({c.unitId, c.targetId, c.unitType, c.side, c.column, c.row}))
            << c.type;
    }
    // A walk takes the run of its unit's steps, and stops at another unit's.
    RecordActionData step = record(RecordActionData::kMoveStep);
    // Only the acting unit differs from the steps before, so it must be the change of unit that
    // ends the walk, with two records used and two cells in the path.
    RecordActionData other = step;
    other.activeId = 6;
    Order walk;
    size_t used = 0;
    ASSERT_TRUE(Order::fromRecording({step, step, other}, 0, walk, used));
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(walk.path.size(), 2u);
    EXPECT_EQ(walk.targetId, -1);
}

// A turn of a scripted level may hold another side's unit sent by the script, with the orders a
// script gives; never a purchase, a surrender or a supply bought for another side.
TEST_F(OrderRulesTest, AScriptGivesOnlyTheOrdersOfItsKinds)
{
    struct Case {
        bool scripted;
        Verdict verdict;
        Order::Kind kind;
        bool given;
    };
    // A script is excused one refusal, that the unit belongs to another side, and only for the
    // kinds it may give. The same walk refused as too far stays refused, and on a level without a
    // script nothing is excused.
    const Case cases[] = {
        {true, Verdict::kNotYours, Order::kWalk, true},
        {true, Verdict::kNotYours, Order::kAttack, true},
        {true, Verdict::kNotYours, Order::kFortify, true},
        {true, Verdict::kNotYours, Order::kBuy, false},
        {true, Verdict::kNotYours, Order::kSupplyFill, false},
        {true, Verdict::kNotYours, Order::kSelfDestruction, false},
        {true, Verdict::kTooFar, Order::kWalk, false},
        {false, Verdict::kNotYours, Order::kWalk, false},
    };
    for (const Case& c : cases) {
        Order order = on(c.kind, 9, 2);
        EXPECT_EQ(OrderKinds::givenByScript(c.scripted, c.verdict, order), c.given)
            << OrderKinds::of(c.kind).name << " scripted " << c.scripted;
    }
}

// Asking the rules changes nothing of the match: every question of every kind, and the match's
// state, its units' cells and the fog of the side on turn are as before.
// Where a walk stops on sighting, asked by the running match before a walk and by a match of
// values alike: on the first cell from the sighting that the walker has to itself, for an enemy its
// side did not see before, an aircraft only for what reaches it in the air.
TEST_F(OrderRulesTest, AWalkStopsOnItsOwnCellAfterTheFirstEnemyItSights)
{
    // Along row 2 from (0, 2); the enemy stands at (2, 3): within 1 of (2, 2) and no cell before it,
    // within 2 of (1, 2) and not of the start.
    const std::vector<Coordinate> path = {{1, 2}, {2, 2}, {3, 2}, {4, 2}};
    // The cases below rest on these three distances, so they are checked first: a different
    // geometry of the map would show here and not as puzzling stops further down.
    ASSERT_EQ(PathFinder::getDistance(0, 2, 2, 3), 3);
    ASSERT_EQ(PathFinder::getDistance(1, 2, 2, 3), 2);
    ASSERT_EQ(PathFinder::getDistance(2, 2, 2, 3), 1);
    struct Case {
        const char* what;
        int walker;
        int sight;
        int enemy;
        std::function<void(OrderRulesTest&)> arrange;
        // The number of cells walked, so 2 means the walk ends on path[1]. The full 4 goes with a
        // sighted id of -1, when nothing stops the walker.
        size_t steps;
        int sighted;
    };
    const auto none = [](OrderRulesTest&) {};
    // The friendly aircraft holds (2, 2), where the enemy is sighted, so the tank goes on to (3,
    // 2), its third step. The infantry at (3, 3) has the enemy in view before the walk begins, so
    // the walk runs its full length. With sight 2 the enemy is met from (1, 2), after one step; in
    // cover it is uncovered only from (2, 2), right beside it.
    const std::vector<Case> cases = {
        {"an enemy in plain sight", test::kTank, 1, test::kTank, none, 2, 2},
        {"a friend on the cell of the sighting (an aircraft above it, which sees nothing)", test::kTank, 1,
         test::kTank,
         [](OrderRulesTest& t) {
             t.types[test::kAircraft].sightRange = 0;
             t.unit(3, test::kAircraft, 1, 2, 2);
         },
         3, 2},
        {"an enemy the side saw already", test::kTank, 1, test::kTank,
         [](OrderRulesTest& t) { t.unit(3, test::kInfantry, 1, 3, 3); }, 4, -1},
        {"an enemy seen from further", test::kTank, 2, test::kInfantry, none, 1, 2},
        {"an enemy in cover, uncovered when the walk comes beside it", test::kTank, 2, test::kInfantry,
         [](OrderRulesTest& t) { t.unitOf(2).isCamouflaged = true; }, 2, 2},
        {"an aircraft passing a tank", test::kAircraft, 1, test::kTank, none, 4, -1},
        {"an aircraft meeting an aircraft, seen further in the air", test::kAircraft, 1, test::kAircraft, none, 1,
         2},
    };
    for (const Case& c : cases) {
        // One case changes the aircraft's range in the shared table, so the ranges are set anew
        // each time. The walker's own range comes last, because the walker may be an aircraft and
        // would otherwise lose it.
        types[test::kInfantry].sightRange = 1;
        types[test::kAircraft].sightRange = 1;
        types[c.walker].sightRange = c.sight;
        // The usual units are removed, since their sight and their cells would change what the
        // walk meets. This also frees the low ids for the units of the case.
        record.units.clear();
        unit(1, c.walker, 1, 0, 2);
        unit(2, c.enemy, 0, 2, 3);
        c.arrange(*this);
        RecordMatch match;
        ASSERT_TRUE(match.init(record)) << c.what;
        const OrderRules::WalkStop stop = OrderRules::walkStop(match, 1, 1, path);
        EXPECT_EQ(stop.steps, c.steps) << c.what;
        EXPECT_EQ(stop.sighted, c.sighted) << c.what;

        // The match of values walks a walk given now as far, and names the sighting; a walk read
        // from a record (the walk given again after a stop among its steps) goes as recorded.
        NoDraws generator;
        // The same path is walked twice from the same start, once as an order given now, which the
        // sighting may cut short, and once as read from a record, where it may not.
        for (bool recorded : {false, true}) {
            RecordMatch walked;
            ASSERT_TRUE(walked.init(record)) << c.what;
            Order order = walk(1, path);
            order.recorded = recorded;
            const OrderOutcome outcome = walked.apply(1, order, generator);
            ASSERT_TRUE(outcome.allowed()) << c.what << " " << OrderRules::describe(outcome.verdict);
            // For a stop after 2 steps, the walk given now ends on path[1], the cell (2, 2), and
            // the recorded one on path[3], the cell (4, 2). The index needs at least one step,
            // which every case has.
            const Coordinate end = path[(recorded ? path.size() : c.steps) - 1];
            EXPECT_EQ(walked.unit(1)->getMapColumn(), end.x) << c.what << " recorded " << recorded;
            const bool stoppedShort = !recorded && c.steps < path.size();
            // A stop is told by the last event of the walk, which carries the id of the unit
            // sighted. A walk that reaches the end of its path must not tell of one.
            const bool toldStop = !outcome.events.empty() &&
                                  outcome.events.back().kind == OrderOutcome::Event::kStoppedOnSighting &&
                                  outcome.events.back().other == c.sighted;
            EXPECT_EQ(toldStop, stoppedShort) << c.what << " recorded " << recorded;
        }
    }
}

// Anna's tank fires by itself at aircraft (auto-fire) and shoots back out of her turn at Boris's
// aircraft right after a combat the aircraft fought; the turn's replay takes that from her unit.
// Anywhere else an order of her unit in Boris's turn is refused.
TEST_F(OrderRulesTest, AGunThatFiresByItselfFiresBackOnlyRightAfterACombatOfItsTarget)
{
    types[test::kTank].attackMode = 1;
    types[test::kTank].combat.hasAutoFire = true;
    types[test::kTank].combat.damage = 30;
    types[test::kAircraft].combat.maxAttacks = 1;
    types[test::kAircraft].combat.maxAmmunition = 4;
    types[test::kAircraft].combat.firingRange = 1;
    SerializableUnit& aircraft = unitOf(11);
    // At (3, 0) the aircraft has Anna's tank beside it at (3, 1), and her infantry is added on the
    // next cell, (4, 0), so its firing range of 1 reaches both.
    aircraft.column = 3;
    aircraft.row = 0;
    // The aircraft was made in SetUp, before its type was given these values, and a unit copies
    // them only when it is made; its rounds and attacks are therefore filled in by hand.
    aircraft.ammunition = 4;
    aircraft.numAttacks = 1;
    unit(12, test::kInfantry, 0, 4, 0);
    record.unitCounter = 12;
    // The side in these records is that of the unit attacked: 0 when the target is Anna's, 1 when
    // it is Boris's.
    auto attack = [](int attacker, int defender, int side) {
        return recordOf(RecordActionData::kAttack, attacker, defender, side, -1, -1);
    };
    NoDraws generator;
    struct Case {
        const char* name;
        std::vector<RecordActionData> actions;
        // How many actions the replay leaves unplayed, the refused one included: 1 when the last
        // action is refused, 0 when all are played.
        size_t refused;
        std::function<void(OrderRulesTest&)> change;
    };
    // The shot is accepted only when the action before it was a combat of the aircraft itself and
    // Anna's tank still has its single attack. When the aircraft attacks that very tank, striking
    // back already spends the attack, so a further shot is refused; so is a second shot after a
    // first one.
    const Case cases[] = {
        {"after the aircraft's attack on Anna's infantry", {attack(11, 12, 0), attack(2, 11, 1)}, 0, nullptr},
        {"after a combat of Boris's tank", {attack(1, 2, 0), attack(2, 11, 1)}, 1, nullptr},
        {"with no combat before", {attack(2, 11, 1)}, 1, nullptr},
        {"twice, with one attack", {attack(11, 12, 0), attack(2, 11, 1), attack(2, 11, 1)}, 1, nullptr},
        {"after striking back at the aircraft, its one attack spent", {attack(11, 2, 0), attack(2, 11, 1)}, 1,
         nullptr},
        {"by a tank that does not fire by itself", {attack(11, 12, 0), attack(2, 11, 1)}, 1,
         [](OrderRulesTest& t) { t.types[test::kTank].combat.hasAutoFire = false; }},
        {"at Boris's tank after its combat", {attack(1, 2, 0), attack(2, 1, 1)}, 1,
         [](OrderRulesTest& t) { t.types[test::kTank].combat.firingRange = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MatchRecord kept = record;
        // The tank's row is shared by all cases, and two of them change it, so it is kept here and
        // put back with the record at the end of the round.
        const UnitData tank = types[test::kTank];
        if (c.change) {
            c.change(*this);
        }
        RecordMatch match;
        ASSERT_TRUE(match.init(record));
        RecordedTurn turn;
        turn.playerIndex = 1;
        turn.actions = c.actions;
        std::string refusal;
        EXPECT_EQ(match.replay(turn, generator, true, &refusal), c.refused) << refusal;
        // An accepted shot leaves its mark on both units: the tank has spent its one attack and
        // the aircraft has lost health.
        if (c.refused == 0) {
            EXPECT_EQ(match.unit(2)->getRecord().numAttacks, 0) << "Anna's tank fired";
            EXPECT_LT(match.unit(11)->getRecord().health, types[test::kAircraft].maxHealth);
        }
        record = kept;
        types[test::kTank] = tank;
    }
}

// Puts a large number of questions to one match and then compares it with how it was: the hash of
// its state, the units and the fog on each cell, and the stored values of each unit. The verdicts
// themselves are not looked at, since the other tests cover them.
TEST_F(OrderRulesTest, AQuestionOfTheRulesChangesNothing)
{
    RecordMatch match;
    ASSERT_TRUE(match.init(record));
    const MatchState before = match.state();
    // Lists for each cell the ids of its units, followed by a mark for the fog: -1 with it, -2
    // without. The ids here start at 1, so a mark cannot be mistaken for a unit.
    auto cells = [&match] {
        std::map<std::pair<int, int>, std::vector<int>> held;
        HexGrid* grid = match.getOrderGrid();
        for (int x = 0; x < grid->getWidth(); ++x) {
            for (int y = 0; y < grid->getHeight(); ++y) {
                std::vector<int>& ids = held[{x, y}];
                for (IMapUnit* unit : grid->getCell(x, y)->getUnits()) {
                    ids.push_back(unit->getID());
                }
                ids.push_back(grid->getCell(x, y)->getHasFogOfWar() ? -1 : -2);
            }
        }
        return held;
    };
    const auto placed = cells();
    for (int id = 1; id <= 11; ++id) {
        // Every unit is paired with every other and with itself, the carried infantry, the
        // ownerless bunker and Anna's units included, so that questions refused early are asked as
        // well as those that run through all the rules.
        for (int other = 1; other <= 11; ++other) {
            for (Order::Kind kind : {Order::kAttack, Order::kSupply, Order::kCapture, Order::kBoard}) {
                OrderRules::check(match, 1, on(kind, id, other));
            }
        }
        for (Order::Kind kind : {Order::kFortify, Order::kCamouflage, Order::kSupplyFill, Order::kSelfDestruction}) {
            OrderRules::check(match, 1, on(kind, id));
        }
        OrderRules::check(match, 1, walk(id, {{2, 2}, {2, 3}}));
    }
    EXPECT_EQ(match.state().hash(), before.hash());
    EXPECT_EQ(cells(), placed);
    for (int id = 1; id <= 11; ++id) {
        const SerializableUnit& now = match.unit(id)->getRecord();
        // This test does not touch the fixture's record, so it still holds the values each unit
        // had when the match was made.
        EXPECT_EQ(MatchState::valuesOf(now), MatchState::valuesOf(unitOf(id))) << id;
    }
}

} // namespace
} // namespace ashvale
