#include <gtest/gtest.h>

#include "game/core/TaskData.h"
#include "game/core/TaskIdentifier.h"
#include "game/units/UnitFactory.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;
using UnitRenderTest = test::UnitTest;

// The window point halfway between two units.
kite::KTPoint between(HexMap* map, Unit* a, Unit* b)
{
    return (map->convertToWorldSpace(a->getPosition()) + map->convertToWorldSpace(b->getPosition())) * 0.5f;
}

TEST_F(UnitRenderTest, UnitsOnLowerRowsDrawOverTheirNeighboursAbove)
{
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 60.0f));
    UnitFactory* factory = UnitFactory::sharedInstance();
    // The lower unit first, so that the order of adding would draw the upper one over it.
    Unit* lower = factory->createPlayerUnitWithUnitTemplate(1, test::kInfantry, 0, 2, 1, 0, 0);
    Unit* upper = factory->createPlayerUnitWithUnitTemplate(2, test::kTank, 0, 2, 2, 0, 0);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    // A map of 6 x 5 on layer 5: 29 x 4 - 2 - 6 x (row - 5).
    EXPECT_EQ(lower->getZOrder(), 138);
    EXPECT_EQ(upper->getZOrder(), 132);

    map->visit();
    kite::KTPoint middle = between(map, lower, upper);
    Pixel pixel = pointPixel(middle.x, middle.y);
    EXPECT_EQ(pixel.b, 255);
    EXPECT_EQ(pixel.r, 0);

    // Moved down to row 0, the tank comes to the front after a re-sort.
    upper->setPosition(map->getPixelCoordinates(2.0f, 0.0f));
    upper->scheduleTask(TaskData(kTaskReorder, 0, 0));
    EXPECT_EQ(upper->getZOrder(), map->calculateZOrderForTile(2, 0, 5));
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    middle = between(map, lower, upper);
    pixel = pointPixel(middle.x, middle.y);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.b, 0);

    // A given z order wins over the tile rule.
    lower->scheduleTask(TaskData(kTaskReorder, 1, 400));
    EXPECT_EQ(lower->getZOrder(), 400);
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    pixel = pointPixel(middle.x, middle.y);
    EXPECT_EQ(pixel.b, 255);

    // Off the map node nothing is re-sorted.
    upper->removeFromParentAndCleanup(false);
    upper->scheduleTask(TaskData(kTaskReorder, 1, 7));
    EXPECT_NE(upper->getZOrder(), 7);
}

} // namespace
} // namespace ashvale
