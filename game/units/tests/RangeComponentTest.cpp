/*
 * Checks which tiles a unit sees, the visibility counts those tiles keep for the side on turn, and
 * the outline drawn around a unit's fire range. The sight tests move units by hand, send the task
 * that goes with the change and compare the counts with a fresh tally of the seers. The fire range
 * tests read the list from the unit's context and the mesh from its outline component. Some tests
 * alter the global unit or tile tables before they place or move units.
 */
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "game/model/IAttackStats.h"
#include "game/core/TaskData.h"
#include "game/map/HexTile.h"
#include "game/map/HexTileMesh.h"
#include "game/map/InteractionRange.h"
#include "game/units/AirplaneComponent.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using RangeTiles = std::set<std::pair<int, int>>;

// Positions go into a set, so tests ask by coordinates and the list's order does not matter. A
// null list and an empty one both come back as an empty set.
RangeTiles seenBy(Unit* unit)
{
    RangeTiles tiles;
    kite::KTArray* list = unit->getSightRangeTiles();
    for (unsigned int i = 0; list != nullptr && i < list->count(); ++i) {
        auto* tile = static_cast<HexTile*>(list->objectAtIndex(i));
        tiles.insert({tile->getMapPositionX(), tile->getMapPositionY()});
    }
    return tiles;
}

// Every tile's count is the number of units of the side on turn that see it.
void expectCountsMatchTheActiveSidesSight(HexMap* map)
{
    Player* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    for (int x = 0; x < map->getMapWidth(); ++x) {
        for (int y = 0; y < map->getMapHeight(); ++y) {
            HexTile* tile = map->getTile(x, y);
            int seers = 0;
            for (IMapUnit* seer : tile->getUnitsSeeingTile()) {
                seers += seer->getPlayer() == active ? 1 : 0;
            }
            // A failed ASSERT leaves this helper but not the calling test, which goes on with its
            // next step.
            ASSERT_EQ(tile->getVisibilityCount(), seers) << x << "," << y;
        }
    }
}

// Moves the unit as movement would, tile by tile.
void moveTo(HexMap* map, Unit* unit, int x, int y)
{
    unit->getTile()->removeUnit(unit);
    unit->setMapPosition(x, y);
    unit->setPosition(map->getPixelCoordinates(static_cast<float>(x), static_cast<float>(y)));
    map->getTile(x, y)->addUnit(unit);
    // Sent last, so whoever handles it finds the unit already on its new tile.
    unit->scheduleTask(TaskData(kTaskEnteredTile));
}

// A wall of forest down column 1, a field at (0, 2) and water on the last column.
class SightTest : public test::UnitTest {
protected:
    // The conditions are tried in order: column 1 is category 2 in all its rows, (0, 2) is
    // category 1, the last column is category 3 and the rest is 0. Changing entry 1 of the
    // category table therefore touches the field at (0, 2) alone.
    std::vector<unsigned char> levelFile() const override
    {
        return test::fixtureLevelFile(test::kMapWidth, test::kMapHeight, [](int x, int y) {
            return x == 1 ? 2 : (x == 0 && y == 2) ? 1 : x == test::kMapWidth - 1 ? 3 : 0;
        });
    }
};

TEST_F(SightTest, ForestBlocksSightUnlessTheUnitFliesOrStandsAboveIt)
{
    UnitFactory* factory = UnitFactory::sharedInstance();
    Unit* tank = factory->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 0, 1, 0, 0);
    ASSERT_NE(tank, nullptr);
    // The forest is seen; what lies behind it is not.
    RangeTiles seen = seenBy(tank);
    EXPECT_EQ(seen.count({0, 1}), 1u);
    EXPECT_EQ(seen.count({1, 1}), 1u);
    EXPECT_EQ(seen.count({2, 1}), 0u);
    EXPECT_EQ(seen.count({3, 1}), 0u);
    EXPECT_TRUE(map->getTile(1, 1)->getFogOfWarState());
    EXPECT_FALSE(map->getTile(3, 1)->getFogOfWarState());

    Unit* plane = factory->createPlayerUnitWithUnitTemplate(2, test::kAircraft, 0, 0, 3, 0, 0);
    // Landed, so that it sees no farther than the tank; in the air it would see 2.5 times as far.
    static_cast<AirplaneComponent*>(plane->getAirplaneComp())->land();
    seen = seenBy(plane);
    EXPECT_EQ(seen.count({3, 3}), 1u);
    EXPECT_EQ(seen.count({2, 3}), 1u);

    // The field lets its units look over the forest and one tile farther, aircraft excepted.
    sTileCategoryData[1].ignoresSightBlocking = true;
    // The bonus is what brings (4, 2) into the tank's sight. The plane on the same field still
    // sees (3, 2) but not (4, 2), so it got none of the bonus.
    sTileCategoryData[1].sightRangeBonus = 1;
    moveTo(map, tank, 0, 2);
    seen = seenBy(tank);
    EXPECT_EQ(seen.count({3, 2}), 1u);
    EXPECT_EQ(seen.count({4, 2}), 1u);
    moveTo(map, plane, 0, 2);
    EXPECT_EQ(seenBy(plane).count({4, 2}), 0u);
    EXPECT_EQ(seenBy(plane).count({3, 2}), 1u);
    expectCountsMatchTheActiveSidesSight(map);
}

using RangeComponentTest = test::UnitTest;

TEST_F(RangeComponentTest, FogCountsFollowMovesDeathsTurnsAndRecalculations)
{
    UnitFactory* factory = UnitFactory::sharedInstance();
    for (int type = 0; type < test::kFixtureTypeCount; ++type) {
        sUnitData[type].sightRange = 1;
    }
    Unit* first = factory->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 1, 1, 0, 0);
    Unit* second = factory->createPlayerUnitWithUnitTemplate(2, test::kTank, 0, 2, 1, 0, 0);
    Unit* enemy = factory->createPlayerUnitWithUnitTemplate(3, test::kTank, 1, 4, 3, 0, 0);
    // The units at (1, 1) and (2, 1) are neighbours, so both count on (1, 1); (0, 1) is within
    // reach of the first alone.
    EXPECT_EQ(map->getTile(1, 1)->getVisibilityCount(), 2);
    EXPECT_EQ(map->getTile(0, 1)->getVisibilityCount(), 1);
    // The enemy is a seer of its tiles but lifts no fog off the turn.
    EXPECT_TRUE(map->getTile(4, 3)->isSeenByUnit(enemy));
    EXPECT_EQ(map->getTile(4, 3)->getVisibilityCount(), 0);
    expectCountsMatchTheActiveSidesSight(map);

    moveTo(map, first, 1, 3);
    // The first unit takes back its raises from the old place: (0, 1) falls from 1 to 0, while (1,
    // 1) falls from 2 to 1 because the second unit still sees it.
    EXPECT_EQ(map->getTile(0, 1)->getVisibilityCount(), 0);
    EXPECT_EQ(map->getTile(1, 1)->getVisibilityCount(), 1);
    expectCountsMatchTheActiveSidesSight(map);
    moveTo(map, first, 2, 3);
    expectCountsMatchTheActiveSidesSight(map);

    UnitFactory::sharedInstance()->destroyUnit(second);
    EXPECT_EQ(map->getTile(2, 1)->getVisibilityCount(), 0);
    EXPECT_FALSE(map->getTile(2, 1)->isSeenByUnit(second));
    expectCountsMatchTheActiveSidesSight(map);

    // Carried, a unit sees nothing and takes back its raises.
    first->setTransportingUnit(enemy);
    // The carrier is set before this task and cleared before the unloading task, so each task
    // meets the state it announces.
    first->scheduleTask(TaskData(kTaskCargoLoadingFinished));
    EXPECT_TRUE(seenBy(first).empty());
    expectCountsMatchTheActiveSidesSight(map);
    first->setTransportingUnit(nullptr);
    first->scheduleTask(TaskData(kTaskTransporterUnloadingFinished));
    EXPECT_EQ(seenBy(first).size(), 7u);

    // The other side's turn: each unit recounts at its owner's turn start.
    Utility::getApplicationContext()->set("active.player", player(1));
    // Both units get the task: the enemy has to add its tiles, so (4, 3) goes from 0 to 1, and the
    // first has to take its own back, so (2, 3) falls to 0.
    for (Unit* unit : {first, enemy}) {
        unit->scheduleTask(TaskData(kTaskNewTurn));
    }
    expectCountsMatchTheActiveSidesSight(map);
    EXPECT_EQ(map->getTile(4, 3)->getVisibilityCount(), 1);
    EXPECT_EQ(map->getTile(2, 3)->getVisibilityCount(), 0);

    // A recalculation resets the map and never drives a count below zero.
    map->recalculateFogOfWar();
    expectCountsMatchTheActiveSidesSight(map);
    // The second pass shows that counts are rebuilt rather than added to; otherwise (4, 3) would
    // end at 2.
    map->recalculateFogOfWar();
    expectCountsMatchTheActiveSidesSight(map);
    EXPECT_EQ(map->getTile(4, 3)->getVisibilityCount(), 1);
}

// Attack figures that stay fixed apart from `range`, so the size of the fire range hangs on one
// number the test can change between presses: 1 covers 7 tiles, 2 covers 1 + 6 + 12 = 19.
class FixedAttack : public IAttackStats {
public:
    float getStrongAgainst(UnitCategory) override { return 1.0f; }
    int getDamage() override { return 10; }
    int getFiringRange() override { return range; }
    int getMinFiringRange() override { return 0; }
    bool getHasDirectFiring() const override { return false; }
    int getMaxAmmunition() const override { return 10; }
    int getAmmoPerSupply() const override { return 1; }
    int getDamageRandomizationMin() override { return 0; }
    int getDamageRandomizationMax() override { return 0; }
    int getCurrentNumAttacks() override { return 1; }
    int getCurrentAmmunition() override { return 1; }
    int range = 1;
};

TEST_F(RangeComponentTest, ALongPressShowsTheFireRangeOutlineAndReleaseHidesIt)
{
    FixedAttack attack;
    Unit* tank = UnitFactory::sharedInstance()->createPlayerUnitWithUnitTemplate(1, test::kTank, 0, 2, 2, 0, 0);
    tank->setCombatComp(&attack);
    auto* outline = dynamic_cast<InteractionRange*>(tank->getComponents().back());
    for (Component* component : tank->getComponents()) {
        if (auto* found = dynamic_cast<InteractionRange*>(component)) {
            outline = found;
        }
    }
    ASSERT_NE(outline, nullptr);

    // Computed only: the list and the flags, no outline.
    tank->scheduleTask(TaskData(kTaskFireRange, 2, 0));
    auto* range = dynamic_cast<kite::KTArray*>(tank->getContext()->get("fire.range"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->count(), 7u);
    EXPECT_TRUE(map->getTile(2, 2)->getIsWithinCurrentInteractionRange());
    EXPECT_TRUE(map->getTile(3, 2)->getIsWithinCurrentInteractionRange());
    EXPECT_FALSE(map->getTile(4, 2)->getIsWithinCurrentInteractionRange());
    EXPECT_EQ(outline->getMesh(), nullptr);

    tank->scheduleTask(TaskData(kTaskSelectedLongPress));
    HexTileMesh* mesh = outline->getMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getParent(), map);
    EXPECT_EQ(mesh->getZOrder(), map->calculateZOrderForTile(0, 0, 0));
    // Added fully transparent, then faded in to 175 within the thirty frames; after the release it
    // is off the map again within thirty more.
    EXPECT_EQ(mesh->getOpacity(), 0);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(mesh->getOpacity(), 175);

    tank->scheduleTask(TaskData(kTaskSelectedLongPressReleased));
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    EXPECT_EQ(mesh->getParent(), nullptr);
    // Without a move the same outline comes back; after one it is rebuilt.
    tank->scheduleTask(TaskData(kTaskSelectedLongPress));
    EXPECT_EQ(outline->getMesh(), mesh);
    // Starting to move drops the stored list. The range is changed after that, so the 19 tiles and
    // the new mesh can come from nothing but a rebuild.
    tank->scheduleTask(TaskData(kTaskMovementStarted));
    EXPECT_EQ(tank->getContext()->get("fire.range"), nullptr);
    attack.range = 2;
    tank->scheduleTask(TaskData(kTaskSelectedLongPress));
    EXPECT_NE(outline->getMesh(), mesh);
    EXPECT_EQ(dynamic_cast<kite::KTArray*>(tank->getContext()->get("fire.range"))->count(), 19u);
    tank->scheduleTask(TaskData(kTaskUnselected));
    // The attack figures live on this test's stack, so the tank has to let go of them before they
    // are gone.
    tank->setCombatComp(nullptr);
}

TEST_F(RangeComponentTest, OutlinesNeedOneClosedBorder)
{
    // Marks and list have to agree, so the marks of the previous shape are cleared first; a
    // leftover mark could join the next shape.
    auto range = [this](std::initializer_list<std::pair<int, int>> tiles) {
        map->resetMarkers(HexTile::kSelectFireRange);
        kite::KTArray* list = kite::KTArray::create();
        for (const auto& at : tiles) {
            list->addObject(map->getTile(at.first, at.second));
            map->getTile(at.first, at.second)->select(HexTile::kSelectFireRange);
        }
        return list;
    };
    const kite::ktColor4B line = {186, 133, 133, 175};
    const kite::ktColor4B band = {186, 133, 133, 0};
    EXPECT_EQ(HexTileMesh::createWithRange(range({{2, 2}}), line, band, 20.0f, false), nullptr);
    EXPECT_EQ(HexTileMesh::createWithRange(nullptr, line, band, 20.0f, false), nullptr);
    HexTileMesh* pair = HexTileMesh::createWithRange(range({{2, 2}, {3, 2}}), line, band, 20.0f, false);
    ASSERT_NE(pair, nullptr);
    // Two hexagons have 12 edges; the shared one drops out on both sides and leaves 10. One vertex
    // pair per border corner plus the closing pair gives 2 * (10 + 1) = 22.
    EXPECT_EQ(pair->getVertexCount(), 22);
    // The strip closes on its first pair; outline vertices carry the line colour premultiplied.
    const kite::ktV2F_C4B* vertices = pair->getVertices();
    EXPECT_EQ(vertices[0].vertices.x, vertices[20].vertices.x);
    EXPECT_EQ(vertices[1].vertices.y, vertices[21].vertices.y);
    EXPECT_EQ(vertices[0].colors.a, 175);
    // 186 * 175 / 255 is 127.6, cut to 127.
    EXPECT_EQ(vertices[0].colors.r, 127);
    EXPECT_EQ(vertices[1].colors.a, 0);
    pair->setOpacity(0);
    for (int i = 0; i < pair->getVertexCount(); ++i) {
        // Neither term can be negative, so a sum of 0 means both are 0; with premultiplied colours
        // red has to fade along with alpha.
        EXPECT_EQ(vertices[i].colors.r + vertices[i].colors.a, 0) << i;
    }
    // A ring around (2, 2) has a hole; two pieces have two borders; the map edge counts as outside.
    EXPECT_EQ(HexTileMesh::createWithRange(range({{1, 2}, {1, 3}, {2, 3}, {3, 2}, {2, 1}, {1, 1}}), line, band,
                                           20.0f, false),
              nullptr);
    EXPECT_EQ(HexTileMesh::createWithRange(range({{0, 0}, {4, 4}}), line, band, 20.0f, false), nullptr);
    HexTileMesh* edge = HexTileMesh::createWithRange(range({{0, 0}, {1, 0}, {0, 1}}), line, band, 20.0f, true);
    ASSERT_NE(edge, nullptr);
    // Three tiles that all touch have 18 edges; the three shared ones count twice, so 18 - 6 = 12
    // are left on the border.
    EXPECT_EQ(edge->getVertexCount(), 2 * (12 + 1));
    map->resetMarkers(HexTile::kSelectFireRange);
}

} // namespace
} // namespace ashvale
