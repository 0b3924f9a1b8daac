#ifndef ASHVALE_CORE_TESTS_RULESFIXTURE_H
#define ASHVALE_CORE_TESTS_RULESFIXTURE_H

#include <memory>

#include <gtest/gtest.h>

#include "engine/base/KTNode.h"
#include "game/core/Context.h"
#include "game/core/IAirplaneState.h"
#include "game/core/IAttackStats.h"
#include "game/core/ICombatUnit.h"
#include "game/core/IMatchPlayer.h"
#include "game/core/IRulesMap.h"
#include "game/core/IRulesTile.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/units/Player.h"

namespace ashvale {
namespace {

using test::CoreTest;

// Units, tiles and players as the rules see them, on a small map: an attacker beside its defender.
const float kTileWidth = 64.0f;
// Less than the tile height of 72, so neighbouring rows overlap by 18.
const float kRowHeight = 54.0f;

class FakeTile : public kite::KTNode, public IRulesTile {
public:
    FakeTile(int column, int row) : column(column), row(row)
    {
        // Odd rows move right by half a tile: column 2, row 3 lies at x = 2 * 64 + 32 = 160 and y
        // = 3 * 54 = 162.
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
                // Row by row, which the index in tile() relies on. The map keeps the reference
                // from new until its destructor releases it.
                tiles.push_back(new FakeTile(x, y));
            }
        }
        IRulesMap::currentMap = this;
    }
    ~FakeMap() override
    {
        // Cleared first, so the static pointer never leads to a map whose tiles are being
        // released.
        IRulesMap::currentMap = nullptr;
        for (FakeTile* tile : tiles) {
            tile->release();
        }
    }
    // Coordinates off the grid give null, so callers near an edge must check. On the 12 wide map,
    // column 3 of row 2 is index 2 * 12 + 3 = 27.
    FakeTile* tile(int x, int y) { return x >= 0 && y >= 0 && x < width && y < height ? tiles[y * width + x] : nullptr; }
    IRulesTile* getRulesTile(int x, int y) override { return tile(x, y); }
    kite::KTPoint getTileCoordinates(float px, float py) override
    {
        // Reverses the tile layout; adding 0.5 before the cast rounds non-negative values to the
        // nearest. The row must come first because it decides the shift: (160, 162) gives row 3,
        // then (160 - 32) / 64 = column 2. The result is not clamped to the grid.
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
    // The category is ignored, so one value applies against all targets.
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
    // Equal bounds leave 0 as the only value between them, which keeps expected results fixed
    // unless a test widens them.
    int randomMin = 0;
    int randomMax = 0;
    int attacks = 1;
    int ammunition = 1;
};

// Only the landed flag can be set; the airfield lookups give null and the turn counts stay 0.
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
    // Null until a test assigns an attack, which is how a unit without combat ability is shown.
    // The unit keeps ownership, and the same holds for the airplane state.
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
        // Pixel position and map position are stored separately, so both must change together or
        // distance and sight checks could disagree about where the unit is.
        setPosition(tile->getPosition());
        setMapPosition(tile->column, tile->row);
    }

    UnitCategory category = UNIT_CATEGORY_TANK;
    std::unique_ptr<FakeAttack> attack;
    std::unique_ptr<FakeAirplane> airplane;
    // Not owned: the test must keep the player alive while the unit refers to it.
    IMatchPlayer* player = nullptr;
    bool fortified = false;
    bool hidden = false;
    bool attackableByAI = true;
    int attackMode = 0;
    // Independent of the health fields. It matches 5 of 10 by default, but a test that changes
    // health must set this too.
    float ratio = 0.5f;
    int maxHealth = 10;
    int health = 5;
};

class RulesFixture : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        attacker = new FakeUnit();
        defender = new FakeUnit();
        // Only the attacker gets an attack; the defender's stays null, so a test that needs it to
        // strike back must add one.
        attacker->attack = std::make_unique<FakeAttack>();
        attacker->placeOn(map.tile(2, 2));
        defender->placeOn(map.tile(3, 2));
        // The defender's tile alone departs from the neutral multiplier of 1, so a rule that reads
        // the wrong tile gives a different result.
        map.tile(3, 2)->damageIn = 0.8f;
    }
    void TearDown() override
    {
        attacker->release();
        defender->release();
        CoreTest::TearDown();
    }

    // As a member, the map is built before SetUp and destroyed after TearDown, so its tiles
    // outlast both units.
    FakeMap map{12, 12};
    FakeUnit* attacker = nullptr;
    FakeUnit* defender = nullptr;
};

} // namespace
} // namespace ashvale

#endif
