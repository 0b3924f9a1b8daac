#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/PlayerMessage.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/map/HexTile.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

// Counts the enemy sightings announced.
class SightingLog : public IGameEventReceiver {
public:
    SightingLog() { GameEventDispatcher::sharedInstance()->registerEventReceiver(this, kGameEventEnemySighted, 0); }
    ~SightingLog() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }
    void handleEvent(const Message& message) override
    {
        const auto* sighting = dynamic_cast<const UnitInteractionMessage*>(&message);
        seen.push_back(sighting->getPassiveUnit());
    }
    std::vector<Unit*> seen;
};

using PlayerSightTest = test::UnitTest;

TEST_F(PlayerSightTest, OwnUnitsSightEnemiesOnTheirTilesUnlessTheyAreHidden)
{
    SightingLog log;
    // Every unit of the fixture sees its neighbours only.
    for (int type = 0; type < test::kFixtureTypeCount; ++type) {
        sUnitData[type].sightRange = 1;
    }
    UnitFactory* factory = UnitFactory::sharedInstance();
    Unit* near = factory->createPlayerUnitWithUnitTemplate(2, test::kTank, 1, 2, 1, 0, 0);
    Unit* hidden = factory->createPlayerUnitWithUnitTemplate(3, test::kTank, 1, 1, 2, 0, 0);
    Unit* far = factory->createPlayerUnitWithUnitTemplate(4, test::kTank, 1, 4, 4, 0, 0);
    hidden->setIsHiddenByScript(true, 0.0f);
    // The scout's sight lists its tile and the six around it; its owner adds them and sights
    // the enemies there as the scout joins.
    Unit* scout = factory->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 1, 1, 0, 0);

    Player* own = player(0);
    EXPECT_EQ(own->getVisibleTiles().size(), 7u);
    EXPECT_EQ(own->addVisibleTilesOfUnit(scout), 0);
    EXPECT_TRUE(own->canSeeTileAt(2, 1));
    EXPECT_FALSE(own->canSeeTileAt(4, 4));
    EXPECT_TRUE(own->canSeeEnemyUnit(near));
    EXPECT_FALSE(own->canSeeEnemyUnit(hidden));
    EXPECT_EQ(log.seen, std::vector<Unit*>{near});
    // Once listed, an enemy is not announced again.
    EXPECT_TRUE(own->detectNewEnemyUnitsByUnit(scout, true).empty());

    // A turn start rebuilds both lists from the units' sight.
    hidden->setIsHiddenByScript(false, 0.0f);
    GameEventDispatcher::sharedInstance()->sendMessage(PlayerMessage(kGameEventTurnStarted, 0, 1, player(1)));
    EXPECT_EQ(own->getVisibleTiles().size(), 7u);
    EXPECT_TRUE(own->canSeeEnemyUnit(near));
    EXPECT_TRUE(own->canSeeEnemyUnit(hidden));
    EXPECT_FALSE(own->canSeeEnemyUnit(far));

    // A sighted enemy that is destroyed leaves the list and counts as a kill.
    UnitFactory::sharedInstance()->destroyUnit(near);
    EXPECT_FALSE(own->canSeeEnemyUnit(near));
    EXPECT_EQ(own->getKills(), 1);
    EXPECT_EQ(player(1)->getKills(), 0);
}

} // namespace
} // namespace ashvale
