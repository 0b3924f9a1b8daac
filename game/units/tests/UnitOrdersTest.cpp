#include <gtest/gtest.h>

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/Context.h"
#include "game/core/Float.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/PlayerMessage.h"
#include "game/map/HexTile.h"
#include "game/model/OrderPrices.h"
#include "game/model/TileCategory.h"
#include "game/units/UnitFactory.h"
#include "game/units/UnitOrders.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

class UnitOrdersTest : public test::UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        attachPlayersToMap();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTTexture2D* texture = cache->spriteFrameByName("RedUnit")->getTexture();
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 34, 10)),
                              "FortifyFront");
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 34, 16)),
                              "FortifyBelow");
        sUnitData[test::kTank].canFortify = true;
        for (int category = 0; category < sTileCategoriesSize; ++category) {
            sTileCategoryData[category].canFortify = true;
        }
        Utility::getApplicationContext()->set("animation.speed", Float::createWithValue(0.0f));
    }

    static Unit* place(int id, int type, int owner, int x, int y)
    {
        return UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(id, type, owner, x, y, 0, 0);
    }

    void settle()
    {
        for (int i = 0; i < 12; ++i) {
            frame();
        }
    }
};

// Every giver hands its orders to the one door: a person's and a computer's are asked of the rules
// there and paid there once, a script's go to any side's unit for nothing; a refused order leaves
// the unit and the purse as they were.
TEST_F(UnitOrdersTest, TheDoorAsksTheRulesOfPeopleAndPaysOnce)
{
    struct Case {
        const char* name;
        OrderGiver giver;
        int owner;
        int gold;
        bool given;
        int goldAfter;
    };
    const Case cases[] = {
        {"a person's own unit", OrderGiver::kPerson, 0, 1000, true, 900},
        {"a person short of gold", OrderGiver::kPerson, 0, 60, false, 60},
        {"a person and the other side's unit", OrderGiver::kPerson, 1, 1000, false, 1000},
        {"a script and the other side's unit", OrderGiver::kScript, 1, 1000, true, 1000},
    };
    int id = 1;
    for (const Case& c : cases) {
        Unit* tank = place(id, test::kTank, c.owner, 2, 1);
        ASSERT_NE(tank, nullptr) << c.name;
        player(c.owner)->setGoldSilent(c.gold);
        OrderGiving giving;
        giving.giver = c.giver;
        EXPECT_EQ(UnitOrders::give(UnitOrders::of(Order::kFortify, id), giving), c.given) << c.name;
        settle();
        EXPECT_EQ(tank->getIsFortified(), c.given) << c.name;
        EXPECT_EQ(player(c.owner)->getCombinedGold(), c.goldAfter) << c.name;
        UnitFactory::sharedInstance()->removeUnit(tank);
        settle();
        ++id;
    }
    // A purchase where no base of the side offers the type makes nothing and costs nothing.
    Order purchase = UnitOrders::of(Order::kBuy, 40, -1, 1, 1);
    purchase.unitType = test::kTank;
    purchase.side = 0;
    player(0)->setGoldSilent(5000);
    EXPECT_FALSE(UnitOrders::give(purchase));
    EXPECT_EQ(Unit::getUnitByID(40), nullptr);
    EXPECT_EQ(player(0)->getCombinedGold(), 5000);
}

// Notes the sides whose surrender is announced to the match.
class SurrenderLog : public IGameEventReceiver {
public:
    SurrenderLog() { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventSurrender, 5); }
    ~SurrenderLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* surrender = dynamic_cast<const PlayerMessage*>(&message);
        sides.push_back(surrender != nullptr && surrender->getPlayer() != nullptr
                            ? surrender->getPlayer()->getPlayerIndex()
                            : -1);
    }
    std::vector<int> sides;
};

// A surrender goes through the door too: a person gives up for the side on turn only and once, and
// it is announced to the match; the replay marks the side, after which it gives up no more.
TEST_F(UnitOrdersTest, ASideGivesUpForItselfOnceThroughTheDoor)
{
    SurrenderLog log;
    Order surrender = UnitOrders::surrender(1);
    // The person plays side 0.
    EXPECT_FALSE(UnitOrders::give(surrender));
    surrender.side = 7;
    EXPECT_FALSE(UnitOrders::give(surrender));
    EXPECT_TRUE(log.sides.empty());
    surrender.side = 0;
    EXPECT_TRUE(UnitOrders::give(surrender));
    EXPECT_EQ(log.sides, std::vector<int>{0});
    EXPECT_FALSE(player(0)->hasSurrendered());

    surrender.side = 1;
    EXPECT_TRUE(UnitOrders::give(surrender, OrderGiving::replay()));
    EXPECT_TRUE(player(1)->hasSurrendered());
    EXPECT_EQ(log.sides, std::vector<int>{0});
    EXPECT_FALSE(UnitOrders::give(surrender, OrderGiving::computer()));
    EXPECT_EQ(log.sides, std::vector<int>{0});
}

// Bought supply refills the unit at once and is paid once, at the door; the replay's refills
// again and leaves the purse as the recorded turn left it.
TEST_F(UnitOrdersTest, BoughtSupplyRefillsTheUnitAndIsPaidOnce)
{
    Unit* tank = place(1, test::kTank, 0, 2, 1);
    const int full = tank->getMaxHealth();
    const struct {
        OrderGiver giver;
        bool paid;
    } cases[] = {{OrderGiver::kPerson, true}, {OrderGiver::kReplay, false}};
    for (const auto& c : cases) {
        tank->setCurrentHealth(full / 2);
        player(0)->setGoldSilent(5000);
        const int price = OrderPrices::price(Order::kSupplyFill, tank, -1);
        ASSERT_GT(price, 0);
        OrderGiving giving;
        giving.giver = c.giver;
        EXPECT_TRUE(UnitOrders::give(UnitOrders::of(Order::kSupplyFill, 1), giving));
        EXPECT_EQ(tank->getCurrentHealth(), full);
        EXPECT_EQ(player(0)->getCombinedGold(), c.paid ? 5000 - price : 5000);
        settle();
    }
}

// A walk given as cells goes along them where the rules allow it; a person's walk through a unit
// does not start.
TEST_F(UnitOrdersTest, AWalkGoesAlongItsCellsWhenTheRulesAllowIt)
{
    Unit* tank = place(1, test::kTank, 0, 1, 1);
    place(2, test::kTank, 1, 3, 1);
    Order blocked;
    blocked.kind = Order::kWalk;
    blocked.unitId = 1;
    blocked.path = {{2, 1}, {3, 1}};
    EXPECT_FALSE(UnitOrders::give(blocked));
    settle();
    EXPECT_EQ(tank->getTile(), map->getTile(1, 1));

    Order walk;
    walk.kind = Order::kWalk;
    walk.unitId = 1;
    walk.path = {{2, 1}};
    ASSERT_TRUE(UnitOrders::give(walk));
    settle();
    EXPECT_EQ(tank->getTile(), map->getTile(2, 1));
}

} // namespace
} // namespace ashvale
