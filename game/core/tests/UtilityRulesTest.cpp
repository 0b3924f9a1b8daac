#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"
#include "game/core/Context.h"
#include "game/core/IAirplaneState.h"
#include "game/core/IAttackStats.h"
#include "game/core/ICombatUnit.h"
#include "game/core/IMatchPlayer.h"
#include "game/core/IRulesMap.h"
#include "game/core/IRulesTile.h"
#include "game/core/Integer.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/map/PathFinder.h"
#include "game/match/Player.h"

namespace ashvale {
namespace {

using test::CoreTest;

const float kTileWidth = 64.0f;
const float kRowHeight = 54.0f;

class FakeTile : public kite::KTNode, public IRulesTile {
public:
    FakeTile(int column, int row) : column(column), row(row)
    {
        setPosition(kite::KTPoint(column * kTileWidth + (row % 2 == 1 ? kTileWidth / 2 : 0.0f), row * kRowHeight));
        setContentSize(kite::KTSize(kTileWidth, 72.0f));
    }
    int getMapPositionX() const override { return column; }
    int getMapPositionY() const override { return row; }
    float getDamageInMultiplier() const override { return damageIn; }
    float getDamageOutMultiplier() const override { return damageOut; }
    bool getHasFogOfWar() const override { return fogged; }
    bool getIsBlockingSight() const override { return blocksSight; }
    bool getIsBlockingFireRange() const override { return blocksFire; }
    bool getIgnoreSightBlocking() const override { return ignoresBlocking; }

    int column;
    int row;
    float damageIn = 1.0f;
    float damageOut = 1.0f;
    bool fogged = false;
    bool blocksSight = false;
    bool blocksFire = false;
    bool ignoresBlocking = false;
};

// A grid of tiles laid out like the match map: odd rows shifted right by half a tile.
class FakeMap : public IRulesMap {
public:
    FakeMap(int width, int height) : width(width), height(height)
    {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                tiles.push_back(new FakeTile(x, y));
            }
        }
        IRulesMap::currentMap = this;
    }
    ~FakeMap() override
    {
        IRulesMap::currentMap = nullptr;
        for (FakeTile* tile : tiles) {
            tile->release();
        }
    }
    FakeTile* tile(int x, int y) { return x >= 0 && y >= 0 && x < width && y < height ? tiles[y * width + x] : nullptr; }
    IRulesTile* getRulesTile(int x, int y) override { return tile(x, y); }
    kite::KTPoint getTileCoordinates(float px, float py) override
    {
        const int row = static_cast<int>(py / kRowHeight + 0.5f);
        const float shift = row % 2 == 1 ? kTileWidth / 2 : 0.0f;
        return kite::KTPoint(static_cast<float>(static_cast<int>((px - shift) / kTileWidth + 0.5f)),
                             static_cast<float>(row));
    }

    int width;
    int height;
    std::vector<FakeTile*> tiles;
};

class FakePlayer : public Player {
public:
    bool canSeeReplay() override { return true; }
    bool getIsAI() override { return ai; }
    std::string getTBMPParticipantId() override { return participant; }
    PlayerFraction getFraction() override { return PLAYER_FRACTION_GERMAN; }
    bool ai = false;
    std::string participant;
};

class FakeAttack : public IAttackStats {
public:
    float getStrongAgainst(UnitCategory) override { return strong; }
    int getDamage() override { return damage; }
    int getFiringRange() override { return range; }
    int getMinFiringRange() override { return minRange; }
    int getDamageRandomizationMin() override { return randomMin; }
    int getDamageRandomizationMax() override { return randomMax; }
    int getCurrentNumAttacks() override { return attacks; }
    int getCurrentAmmunition() override { return ammunition; }

    float strong = 1.5f;
    int damage = 40;
    int range = 1;
    int minRange = 0;
    int randomMin = 0;
    int randomMax = 0;
    int attacks = 1;
    int ammunition = 1;
};

class FakeAirplane : public IAirplaneState {
public:
    bool isLanded() override { return landed; }
    HexTile* recalculateNearestFriendlyAirfield() override { return nullptr; }
    int getTurnsLeft() override { return 0; }
    int getMaxTurns() override { return 0; }
    void fillTurnsLeft() override {}
    HexTile* getNearestFriendlyAirfield() override { return nullptr; }
    void warn() override {}
    bool alreadyWarned() override { return false; }
    void resetWarnings() override {}
    bool landed = false;
};

class FakeUnit : public GameObject, public ICombatUnit {
public:
    FakeUnit() { initWithContext(Utility::getApplicationContext()); }
    GameObject* getGameObject() override { return this; }
    UnitCategory getCategory() override { return category; }
    IAttackStats* getCombatComp() override { return attack.get(); }
    IAirplaneState* getAirplaneComp() override { return airplane.get(); }
    IMatchPlayer* getPlayer() override { return player; }
    bool getIsFortified() override { return fortified; }
    bool getIsHidden() override { return hidden; }
    bool IsAttackableByAI() override { return attackableByAI; }
    int getAttackMode() override { return attackMode; }
    float getHealthDamageRatio() override { return ratio; }
    int getMaxHealth() override { return maxHealth; }
    int getCurrentHealth() override { return health; }

    // Puts the unit on a tile: its node position and its map position.
    void placeOn(FakeTile* tile)
    {
        setPosition(tile->getPosition());
        setMapPosition(tile->column, tile->row);
    }

    UnitCategory category = UNIT_CATEGORY_TANK;
    std::unique_ptr<FakeAttack> attack;
    std::unique_ptr<FakeAirplane> airplane;
    IMatchPlayer* player = nullptr;
    bool fortified = false;
    bool hidden = false;
    bool attackableByAI = true;
    int attackMode = 0;
    float ratio = 0.5f;
    int maxHealth = 10;
    int health = 5;
};

class UtilityRulesTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        attacker = new FakeUnit();
        defender = new FakeUnit();
        attacker->attack = std::make_unique<FakeAttack>();
        attacker->placeOn(map.tile(2, 2));
        defender->placeOn(map.tile(3, 2));
        map.tile(3, 2)->damageIn = 0.8f;
        // The match keeps the last roll in the application context.
        Utility::getApplicationContext()->setInt("damage.modifier", 0);
    }
    void TearDown() override
    {
        attacker->release();
        defender->release();
        CoreTest::TearDown();
    }

    FakeMap map{12, 12};
    FakeUnit* attacker = nullptr;
    FakeUnit* defender = nullptr;
};

TEST_F(UtilityRulesTest, DamageFollowsTheWorkedExamples)
{
    struct Case {
        const char* name;
        bool fortified;
        bool halfDamage;
        int health;
        float ratio;
        int expected;
    };
    const Case cases[] = {
        {"half health, ratio 0.5", false, false, 5, 0.5f, 36},
        {"defender fortified", true, false, 5, 0.5f, 27},
        {"halved", false, true, 5, 0.5f, 18},
        {"full health leaves the base", false, false, 10, 0.5f, 48},
        {"ratio 0 leaves the base", false, false, 1, 0.0f, 48},
    };
    for (const Case& c : cases) {
        defender->fortified = c.fortified;
        attacker->health = c.health;
        attacker->ratio = c.ratio;
        EXPECT_EQ(Utility::calculateDamage(attacker, defender, false, c.halfDamage, false), c.expected) << c.name;
    }
}

TEST_F(UtilityRulesTest, AircraftIgnoreTheTileFactorsOnTheirSide)
{
    map.tile(2, 2)->damageOut = 0.5f;
    EXPECT_EQ(Utility::calculateDamage(attacker, defender, false, false, false), 18);
    attacker->category = UNIT_CATEGORY_AIRPLANES;
    EXPECT_EQ(Utility::calculateDamage(attacker, defender, false, false, false), 36);
    defender->category = UNIT_CATEGORY_AIRPLANES;
    EXPECT_EQ(Utility::calculateDamage(attacker, defender, false, false, false), 45);
}

TEST_F(UtilityRulesTest, ExpectedRollDependsOnTheDistanceWithinTheFiringRange)
{
    FakeAttack& attack = *attacker->attack;
    attack.range = 3;
    attack.minRange = 1;
    attack.randomMin = 10;
    attack.randomMax = 30;
    attacker->health = 10;
    struct Case {
        int column;
        int expectedRoll;
    };
    // Distance 2 (k = 1) gives H = 10, distance 3 (k = range - min) gives H = 30.
    for (const Case& c : {Case{4, 95}, Case{5, 85}}) {
        defender->placeOn(map.tile(c.column, 2));
        const int damage = Utility::calculateDamage(attacker, defender, false, false, false, 0, true);
        EXPECT_EQ(Utility::getApplicationContext()->getInt("damage.modifier"), c.expectedRoll) << c.column;
        EXPECT_EQ(damage, 60 * c.expectedRoll / 100) << c.column;
    }
    // Between the ends t = k / (range - min + 1), turned round when the maximum is the lower.
    defender->placeOn(map.tile(5, 2));
    struct Between {
        int range, randomMin, randomMax, expectedRoll;
    };
    for (const Between& c : {Between{4, 10, 40, 87}, Between{8, 0, 40, 95}, Between{8, 50, 10, 90}}) {
        attack.range = c.range;
        attack.randomMin = c.randomMin;
        attack.randomMax = c.randomMax;
        Utility::calculateDamage(attacker, defender, true, false, false, 0, true);
        EXPECT_EQ(Utility::getApplicationContext()->getInt("damage.modifier"), c.expectedRoll) << c.range;
    }
}

TEST_F(UtilityRulesTest, RandomRollsStayInTheirBandAndReplayFromASavedState)
{
    FakeAttack& attack = *attacker->attack;
    attack.range = 3;
    attack.minRange = 1;
    attack.randomMin = 10;
    attack.randomMax = 30;
    attacker->health = 10;
    Utility::setRandomSeed(12345);
    struct Band {
        int column;
        int low;
    };
    for (const Band& band : {Band{4, 90}, Band{5, 70}}) {
        defender->placeOn(map.tile(band.column, 2));
        for (int i = 0; i < 200; ++i) {
            const int damage = Utility::calculateDamage(attacker, defender, false, false, true);
            const int roll = Utility::getApplicationContext()->getInt("damage.modifier");
            ASSERT_GE(roll, band.low);
            ASSERT_LE(roll, 100);
            ASSERT_EQ(damage, roll * 60 / 100);
        }
    }

    const unsigned long saved = Utility::getRandomSeed();
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(Utility::calculateDamage(attacker, defender, false, false, true));
    }
    Utility::setRandomSeed(saved);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Utility::calculateDamage(attacker, defender, false, false, true), first[i]) << i;
    }
}

TEST_F(UtilityRulesTest, AttackPermissionStopsAtTheFirstFailingRule)
{
    FakePlayer own;
    FakePlayer enemy;
    attacker->player = &own;
    defender->player = &enemy;
    defender->health = 10;
    // The fire range component answers task 24 by storing the tiles it reaches.
    test::RecordingComponent fireRange;
    fireRange.reaction = [&](const TaskData& task) {
        ASSERT_EQ(task.getArg1(), 2);
        kite::KTArray* tiles = kite::KTArray::create();
        tiles->addObject(map.tile(3, 2));
        attacker->getContext()->set("fire.range", tiles);
    };
    attacker->addTaskHandler(kTaskFireRange, &fireRange);

    EXPECT_TRUE(Utility::canAttack(attacker, defender));
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"dead target", [&] { defender->health = 0; }},
        {"computer may not attack it", [&] { own.ai = true; defender->attackableByAI = false; }},
        {"no player", [&] { attacker->player = nullptr; }},
        {"same player", [&] { defender->player = &own; }},
        {"hidden", [&] { defender->hidden = true; }},
        {"no attack left", [&] { attacker->attack->attacks = 0; }},
        {"no ammunition", [&] { attacker->attack->ammunition = 0; }},
        {"out of the fire range", [&] { defender->placeOn(map.tile(5, 5)); }},
        {"anti-aircraft at a ground unit", [&] { attacker->category = UNIT_CATEGORY_ANTI_AIRPLANES; }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(Utility::canAttack(attacker, defender)) << c.name;
        defender->health = 10;
        own.ai = false;
        defender->attackableByAI = true;
        attacker->player = &own;
        defender->player = &enemy;
        defender->hidden = false;
        attacker->attack->attacks = 1;
        attacker->attack->ammunition = 1;
        defender->placeOn(map.tile(3, 2));
        attacker->category = UNIT_CATEGORY_TANK;
    }
    EXPECT_TRUE(Utility::canAttack(attacker, defender));
    attacker->removeTaskHandler(&fireRange);
}

TEST_F(UtilityRulesTest, TechnicalAttackDependsOnAircraftInFlight)
{
    struct Case {
        const char* name;
        int attackerCategory;
        int attackMode;
        bool attackerFlies;
        bool attackerLanded;
        bool defenderFlies;
        bool defenderLanded;
        bool expected;
    };
    const Case cases[] = {
        {"tank at tank", 5, 0, false, false, false, false, true},
        {"anti-aircraft at tank", 2, 0, false, false, false, false, false},
        {"anti-aircraft at flying plane", 2, 0, false, false, true, false, true},
        {"anti-aircraft at landed plane", 2, 0, false, false, true, true, false},
        {"tank at flying plane", 5, 0, false, false, true, false, false},
        {"air-attack mode at flying plane", 5, 1, false, false, true, false, true},
        {"tank at landed plane", 5, 0, false, false, true, true, true},
        {"flying plane at tank", 1, 0, true, false, false, false, true},
        {"landed plane at tank", 1, 0, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        attacker->category = static_cast<UnitCategory>(c.attackerCategory);
        attacker->attackMode = c.attackMode;
        attacker->airplane.reset(c.attackerFlies ? new FakeAirplane() : nullptr);
        if (c.attackerFlies) {
            attacker->airplane->landed = c.attackerLanded;
        }
        defender->airplane.reset(c.defenderFlies ? new FakeAirplane() : nullptr);
        if (c.defenderFlies) {
            defender->airplane->landed = c.defenderLanded;
        }
        EXPECT_EQ(Utility::canTechnicallyAttack(attacker, defender), c.expected) << c.name;
    }
    attacker->attack.reset();
    EXPECT_FALSE(Utility::canTechnicallyAttack(attacker, defender));
}

TEST_F(UtilityRulesTest, HiddenUnitsAreVisibleOnlyToTheirOwnSideOnClearTiles)
{
    FakePlayer own;
    FakePlayer enemy;
    defender->player = &own;
    Utility::getApplicationContext()->set("active.player", &enemy);
    EXPECT_TRUE(Utility::isUnitVisisble(defender));
    defender->hidden = true;
    EXPECT_FALSE(Utility::isUnitVisisble(defender));
    Utility::getApplicationContext()->set("active.player", &own);
    EXPECT_TRUE(Utility::isUnitVisisble(defender));
    map.tile(3, 2)->fogged = true;
    EXPECT_FALSE(Utility::isUnitVisisble(defender));
    defender->setMapPosition(-1, 0);
    EXPECT_FALSE(Utility::isUnitVisisble(defender));
    Utility::getApplicationContext()->set("active.player", nullptr);
}

std::vector<std::pair<int, int>> walk(int ox, int oy, int tx, int ty)
{
    std::vector<std::pair<int, int>> steps;
    Utility::walkRay(ox, oy, tx, ty, [&steps](int c, int r) {
        steps.emplace_back(c, r);
        return true;
    });
    return steps;
}

TEST(UtilityRayTest, RaysStepTileByTileInOffsetCoordinates)
{
    using Steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(walk(5, 5, 8, 5), (Steps{{6, 5}, {7, 5}, {8, 5}}));
    EXPECT_EQ(walk(5, 6, 8, 5), (Steps{{6, 6}, {6, 5}, {7, 6}, {7, 5}, {8, 5}}));
    EXPECT_EQ(walk(5, 5, 2, 5), (Steps{{4, 5}, {3, 5}, {2, 5}}));
    EXPECT_TRUE(walk(3, 3, 3, 3).empty());
    // Every ray ends at its target, one neighbouring tile at a time.
    for (int ty = 0; ty < 11; ++ty) {
        for (int tx = 0; tx < 11; ++tx) {
            const Steps steps = walk(5, 5, tx, ty);
            if (tx == 5 && ty == 5) {
                continue;
            }
            ASSERT_FALSE(steps.empty());
            EXPECT_EQ(steps.back(), std::make_pair(tx, ty));
            std::pair<int, int> previous(5, 5);
            for (const auto& step : steps) {
                EXPECT_EQ(PathFinder::getDistance(previous.first, previous.second, step.first, step.second), 1)
                    << tx << "," << ty;
                previous = step;
            }
        }
    }
}

TEST(UtilityRayTest, NextTileStepsDiagonallyOrAlongTheRow)
{
    struct Case {
        int column, row, dirX, dirY, expectedColumn, expectedRow;
    };
    const Case cases[] = {
        {4, 4, 1, 1, 4, 5},  {4, 5, 1, 1, 5, 6},   {4, 4, -1, -1, 3, 3}, {4, 5, -1, 1, 4, 6},
        {4, 4, 1, 7, 4, 5},  {4, 4, 0, 1, 5, 4},   {4, 4, 0, -1, 3, 4},  {4, 4, 2, 1, 4, 4},
    };
    for (const Case& c : cases) {
        int column = c.column;
        int row = c.row;
        Utility::getNextTile(column, row, c.dirX, c.dirY);
        EXPECT_EQ(column, c.expectedColumn);
        EXPECT_EQ(row, c.expectedRow);
    }
}

bool listHas(const int* list, int column, int row)
{
    for (int i = 1; i + 1 < list[0]; i += 2) {
        if (list[i] == column && list[i + 1] == row) {
            return true;
        }
    }
    return false;
}

TEST_F(UtilityRulesTest, SightRaysStopAfterABlockingTileUnlessAircraftOrFromAHill)
{
    int* candidates = PathFinder::getTilesInRange(5, 5, 4);
    map.tile(7, 5)->blocksSight = true;
    attacker->category = UNIT_CATEGORY_INFANTRY;
    struct Case {
        const char* name;
        int category;
        bool hill;
        bool fire;
        bool seesBehind;
    };
    const Case cases[] = {
        {"infantry", 6, false, false, false},
        {"aircraft", 1, false, false, true},
        {"from a hill", 6, true, false, true},
        {"fire ignores a sight block", 6, false, true, true},
    };
    for (const Case& c : cases) {
        attacker->category = static_cast<UnitCategory>(c.category);
        map.tile(5, 5)->ignoresBlocking = c.hill;
        int* seen = c.fire ? Utility::calculateFireTiles(attacker, 4, kite::KTPoint(5, 5), candidates, true)
                           : Utility::calculateSightTiles(attacker, 4, kite::KTPoint(5, 5), candidates, true);
        EXPECT_EQ(seen[1], 5) << c.name;
        EXPECT_EQ(seen[2], 5) << c.name;
        EXPECT_TRUE(listHas(seen, 6, 5)) << c.name;
        EXPECT_TRUE(listHas(seen, 7, 5)) << c.name;
        EXPECT_EQ(listHas(seen, 8, 5), c.seesBehind) << c.name;
        EXPECT_EQ(listHas(seen, 9, 5), c.seesBehind) << c.name;
        EXPECT_TRUE(listHas(seen, 5, 8)) << c.name;
        EXPECT_FALSE(listHas(seen, 5, 10)) << c.name;
        EXPECT_LE(seen[0], candidates[0]);
        delete[] seen;
    }

    // Without blocks every candidate is seen exactly once.
    map.tile(7, 5)->blocksSight = false;
    map.tile(5, 5)->ignoresBlocking = false;
    int* open = Utility::calculateSightTiles(attacker, 4, kite::KTPoint(5, 5), candidates, false);
    EXPECT_EQ(open[0], candidates[0] - 2);
    EXPECT_FALSE(listHas(open, 5, 5));
    delete[] open;
    delete[] candidates;
}

TEST(UtilityProgressionTest, RanksStarsAndGoldFollowTheTables)
{
    struct RankCase {
        int xp, rank;
    };
    for (const RankCase& c : {RankCase{0, 0}, RankCase{999, 0}, RankCase{1000, 1}, RankCase{62999, 5},
                              RankCase{63000, 6}, RankCase{200000, 6}}) {
        EXPECT_EQ(Utility::getRank(c.xp), c.rank) << c.xp;
    }
    const int xpForRank[] = {0, 1000, 3000, 7000, 15000, 31000, 63000, 127000};
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(Utility::getXpForRank(r), xpForRank[r]) << r;
    }
    EXPECT_EQ(Utility::getXpForRank(-3), 0);

    struct StarCase {
        int xp, stars;
    };
    for (const StarCase& c : {StarCase{99, 0}, StarCase{100, 1}, StarCase{249, 1}, StarCase{250, 2},
                              StarCase{450, 3}, StarCase{700, 4}, StarCase{999, 4}, StarCase{1199, 0},
                              StarCase{1200, 1}, StarCase{1500, 2}, StarCase{1900, 3}, StarCase{2400, 4}}) {
        EXPECT_EQ(Utility::getStars(c.xp), c.stars) << c.xp;
    }
    const int rankOneThresholds[] = {1000, 1200, 1500, 1900, 2400};
    for (int s = 0; s <= 4; ++s) {
        EXPECT_EQ(Utility::getXpForStars(s, 1), rankOneThresholds[s]) << s;
    }

    struct GoldCase {
        int rank;
        int gold[5];
    };
    const GoldCase goldCases[] = {
        {0, {350, 400, 475, 575, 700}},
        {1, {850, 950, 1000, 1050, 1100}},
        {4, {2037, 2837, 3237, 3637, 4037}},
    };
    for (const GoldCase& c : goldCases) {
        for (int s = 0; s <= 4; ++s) {
            EXPECT_EQ(Utility::getGoldForStars(s, c.rank), c.gold[s]) << c.rank << "/" << s;
        }
    }
    EXPECT_EQ(Utility::getStarSpriteNameForRank(5), "RanksStar2");
    EXPECT_EQ(Utility::getStarSpriteNameForRank(4), "RanksStar1");
}

TEST(UtilityProgressionTest, EuclideanModuloIsNeverNegative)
{
    EXPECT_EQ(Utility::eucMod(-7, 3), 2);
    EXPECT_EQ(Utility::eucMod(7, -3), 1);
    EXPECT_EQ(Utility::eucMod(5, 0), 5);
    EXPECT_EQ(Utility::eucMod(-6, 3), 0);
}

} // namespace
} // namespace ashvale
