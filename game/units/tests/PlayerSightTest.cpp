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

// Gives the unit the tiles within the distance as its sight and clears their fog, as the sight
// range component does.
void seeAround(HexMap* map, Unit* unit, int distance)
{
    kite::KTArray* tiles = kite::KTArray::create();
    for (HexTile* tile : map->getTilesInRadius(unit->getTile(), distance, true)) {
        tiles->addObject(tile);
        tile->setHasFogOfWar(false, false);
    }
    unit->getContext()->set("unit.sightrange", tiles);
}

TEST_F(PlayerSightTest, OwnUnitsSightEnemiesOnTheirTilesUnlessTheyAreHidden)
{
    SightingLog log;
    UnitFactory* factory = UnitFactory::sharedInstance();
    Unit* scout = factory->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 1, 1, 0, 0);
    Unit* near = factory->createPlayerUnitWithUnitTemplate(2, test::kTank, 1, 2, 1, 0, 0);
    Unit* hidden = factory->createPlayerUnitWithUnitTemplate(3, test::kTank, 1, 1, 2, 0, 0);
    Unit* far = factory->createPlayerUnitWithUnitTemplate(4, test::kTank, 1, 4, 4, 0, 0);
    hidden->setIsHiddenByScript(true, 0.0f);
    seeAround(map, scout, 1);

    Player* own = player(0);
    EXPECT_EQ(own->addVisibleTilesOfUnit(scout), 7);
    EXPECT_EQ(own->addVisibleTilesOfUnit(scout), 0);
    EXPECT_TRUE(own->canSeeTileAt(2, 1));
    EXPECT_FALSE(own->canSeeTileAt(4, 4));
    const std::vector<Unit*> sighted = own->detectNewEnemyUnitsByUnit(scout, true);
    EXPECT_EQ(sighted, std::vector<Unit*>{near});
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
