/*
 * Checks the haze that hides unseen hex tiles: a grid of coloured vertices shared by neighbouring
 * tiles and held by a layer of the map. A tile switches its fog at once or as a fade, and a shared
 * point stays clear as long as one of its tiles is. The scheduler's update advances the fades, and
 * visiting the map draws the result unless the game is in the background. Most checks read vertex
 * counts and colours; the last test reads pixels back from the screen.
 */
#include <gtest/gtest.h>

#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/FogVertex.h"
#include "game/map/HexTile.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;
using FogOfWarTest = test::UnitTest;

// The two colours differ in grey as well as in alpha, so a fade moves all four channels.
const kite::ktColor4B kFogged = {132, 132, 132, 153};
const kite::ktColor4B kClear = {108, 108, 108, 0};

bool sameColour(const kite::ktColor4B& a, const kite::ktColor4B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

FogVertex* vertexOf(HexMap* map, int x, int y, FogVertices position)
{
    return map->getTile(x, y)->getFogVertex(position);
}

// The counts prove the sharing. A lone tile has 13 points, a centre and 12 around it; a column of
// ten has 130 minus three for each of the nine joins, which gives 103. The 0 for 6 by 5 means that
// the count is not checked.
TEST_F(FogOfWarTest, TheGridSharesOneVertexPerPointAndStartsFogged)
{
    struct Case {
        int width;
        int height;
        int vertices;
    };
    // Small and narrow maps grow the array past its reservation.
    const Case cases[] = {{1, 1, 13}, {2, 2, 39}, {10, 10, 679}, {1, 10, 103}, {6, 5, 0}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = test::fixtureLevelFile(c.width, c.height);
        // The fixture's tables are its own: they are taken out before the level data goes.
        sUnitData = nullptr;
        sUnitDataSize = 0;
        test::removeTileTable();
        LevelData::releaseLevelData();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "fog-grid.dat"));
        test::installTileTable();
        test::installUnitTypes();
        HexMap* sized = HexMap::createWithTileset("", test::kFixtureLevel, Utility::getApplicationContext());
        ASSERT_NE(sized, nullptr);
        sized->retain();
        FogOfWarLayer* layer = sized->getFogOfWarLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getParent(), sized);
        EXPECT_EQ(layer->getZOrder(), sized->calculateZOrderForTile(0, 0, 3));
        if (c.vertices != 0) {
            EXPECT_EQ(layer->getVertexCount(), c.vertices) << c.width << "x" << c.height;
        }
        EXPECT_EQ(layer->getIndexCount(), c.width * c.height * 36);
        for (int entry = 0; entry < layer->getVertexCount(); ++entry) {
            ASSERT_TRUE(sameColour(layer->getVertexRecord(entry).colors, kFogged)) << entry;
        }
        if (c.width >= 2 && c.height >= 2) {
            // The right corner of (0, 0) is the left corner of (1, 0) and the bottom of (0, 1).
            FogVertex* corner = vertexOf(sized, 0, 0, FOG_VERTEX_UPPER_RIGHT);
            EXPECT_EQ(corner, vertexOf(sized, 1, 0, FOG_VERTEX_UPPER_LEFT));
            EXPECT_EQ(corner, vertexOf(sized, 0, 1, FOG_VERTEX_BOTTOM));
            // A corner between three tiles lists all three, the middle of a shared edge two, and a
            // centre or a point on the map's rim only its own tile.
            EXPECT_EQ(corner->getHexTiles().size(), 3u);
            EXPECT_EQ(vertexOf(sized, 0, 0, FOG_VERTEX_RIGHT)->getHexTiles().size(), 2u);
            EXPECT_EQ(vertexOf(sized, 0, 0, FOG_VERTEX_BOTTOM)->getHexTiles().size(), 1u);
            EXPECT_EQ(vertexOf(sized, 0, 0, FOG_VERTEX_CENTRE)->getHexTiles().size(), 1u);
            const kite::KTPoint point = layer->calculatePosition(1, 1, FOG_VERTEX_TOP);
            const kite::KTPoint centre = sized->getPixelCoordinates(1.0f, 1.0f);
            EXPECT_FLOAT_EQ(point.x, centre.x);
            EXPECT_FLOAT_EQ(point.y, centre.y + sized->getTileHeight() / 2.0f);
        }
        sized->cleanup();
        sized->release();
    }
    // The sized maps have been released, so the statics must refer to the fixture's map again.
    HexMap::currentMap = map;
    HexGrid::currentGrid = map->getGrid();
}

TEST_F(FogOfWarTest, ClearTilesKeepTheirSharedPointsClearAndTheOuterStripHazy)
{
    HexTile* tile = map->getTile(2, 2);
    HexTile* right = map->getTile(3, 2);
    // The second argument asks for a fade; with false the new colours hold at once and no
    // scheduler update is needed.
    ASSERT_TRUE(tile->setHasFogOfWar(false, false));
    for (int k = 0; k < FOG_VERTEX_COUNT; ++k) {
        EXPECT_TRUE(sameColour(tile->getFogVertex(k)->getColor(), kClear)) << k;
    }
    ASSERT_TRUE(right->setHasFogOfWar(false, false));
    ASSERT_TRUE(tile->setHasFogOfWar(true, false));
    EXPECT_TRUE(sameColour(tile->getFogVertex(FOG_VERTEX_CENTRE)->getColor(), kFogged));
    // The points shared with the clear tile on the right stay clear.
    for (FogVertices k : {FOG_VERTEX_UPPER_RIGHT, FOG_VERTEX_RIGHT, FOG_VERTEX_LOWER_RIGHT}) {
        EXPECT_TRUE(sameColour(tile->getFogVertex(k)->getColor(), kClear)) << k;
    }
    for (FogVertices k : {FOG_VERTEX_LOWER_LEFT, FOG_VERTEX_LEFT, FOG_VERTEX_TOP, FOG_VERTEX_BOTTOM}) {
        EXPECT_TRUE(sameColour(tile->getFogVertex(k)->getColor(), kFogged)) << k;
    }
    // The last clear neighbour gone, the shared points fog with it.
    ASSERT_TRUE(right->setHasFogOfWar(true, false));
    EXPECT_TRUE(sameColour(tile->getFogVertex(FOG_VERTEX_RIGHT)->getColor(), kFogged));

    // A corner tile's outer points belong to it alone and stay hazy.
    HexTile* corner = map->getTile(0, 0);
    ASSERT_TRUE(corner->setHasFogOfWar(false, false));
    EXPECT_TRUE(sameColour(corner->getFogVertex(FOG_VERTEX_BOTTOM)->getColor(), kFogged));
    EXPECT_TRUE(sameColour(corner->getFogVertex(FOG_VERTEX_LEFT)->getColor(), kFogged));
    EXPECT_TRUE(sameColour(corner->getFogVertex(FOG_VERTEX_CENTRE)->getColor(), kClear));
    EXPECT_TRUE(sameColour(corner->getFogVertex(FOG_VERTEX_RIGHT)->getColor(), kClear));
}

TEST_F(FogOfWarTest, FadesRunHalfASecondFromTheLayersOneUpdate)
{
    kite::KTScheduler* scheduler = kite::KTDirector::sharedDirector()->getScheduler();
    FogOfWarLayer* layer = map->getFogOfWarLayer();
    HexTile* tile = map->getTile(2, 2);
    FogVertex* centre = tile->getFogVertex(FOG_VERTEX_CENTRE);
    ASSERT_TRUE(tile->setHasFogOfWar(false, true));
    // The centre and the 12 shared points of an inner tile fade, each once.
    EXPECT_EQ(layer->getRunningTransitionCount(), 13);
    EXPECT_TRUE(sameColour(centre->getColor(), kFogged));

    scheduler->update(0.25f);
    const kite::ktColor4B half = centre->getColor();
    // Half of the 0.5 seconds has passed: alpha on its way from 153 to 0 is at 76.5, kept as 76,
    // and grey from 132 to 108 is at 120.
    EXPECT_EQ(half.a, 76);
    EXPECT_EQ(half.r, 120);
    // Restarted halfway, the fade runs its full time again from the colour shown.
    centre->setTargetOpacity(153);
    scheduler->update(0.25f);
    // Back towards 153 from about 76, half the time covers half the distance: 76 + 38 = 114.
    EXPECT_EQ(centre->getColor().a, 114);
    scheduler->update(0.3f);
    // The last step overshoots the half second by 0.05 and must stop exactly at the target. Only
    // the opacity was given a new goal, so the grey ends at 108 and not at the fogged 132.
    EXPECT_TRUE(sameColour(centre->getColor(), {108, 108, 108, 153}));
    EXPECT_FALSE(centre->isTransitionRunning());
    EXPECT_EQ(layer->getRunningTransitionCount(), 0);

    // Setting a colour at once does not stop a running fade.
    centre->setTargetOpacity(0);
    centre->setColor(1, 2, 3);
    scheduler->update(0.6f);
    // The fade still carries alpha from 153 to 0, but the colour set by hand stays instead of
    // being led back to 108.
    EXPECT_TRUE(sameColour(centre->getColor(), {1, 2, 3, 0}));
}

TEST_F(FogOfWarTest, BackgroundStopsTheDrawingUntilTheGameResumes)
{
    FogOfWarLayer* layer = map->getFogOfWarLayer();
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    dispatcher->sendMessage(Message(kGameEventEnteredBackground, 0, 0));
    EXPECT_TRUE(layer->isDrawingPaused());
    // The second foreground event must not lift the pause; that takes the plain foreground event.
    dispatcher->sendMessage(Message(kGameEventEnteredForegroundSecond, 0, 0));
    EXPECT_TRUE(layer->isDrawingPaused());
    dispatcher->sendMessage(Message(kGameEventEnteredForeground, 0, 0));
    EXPECT_FALSE(layer->isDrawingPaused());
}

TEST_F(FogOfWarTest, AFoggedTileReadsBackDarkerThanASeenOne)
{
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 60.0f));
    FogOfWarLayer* layer = map->getFogOfWarLayer();
    map->getTile(2, 2)->setHasFogOfWar(false, false);
    // The fixture's terrain is not drawn: white ground shows the haze.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    EXPECT_FALSE(layer->isDirty());
    const kite::KTPoint seenAt = map->convertToWorldSpace(map->getTile(2, 2)->getPosition());
    const kite::KTPoint foggedAt = map->convertToWorldSpace(map->getTile(2, 0)->getPosition());
    const Pixel seen = pointPixel(seenAt.x, seenAt.y);
    const Pixel fogged = pointPixel(foggedAt.x, foggedAt.y);
    // Over a clear tile the white ground shows through nearly unchanged; a fogged one keeps 40 %
    // of 255 and adds 60 % of 132, that is 102 + 79.2.
    EXPECT_GE(seen.r, 250);
    // White snow under grey 132 at 60 %: about 181.
    EXPECT_NEAR(fogged.r, 181, 6);
    EXPECT_LT(fogged.r + 40, seen.r);

    // Only the change is uploaded again, and the tile turns grey.
    map->getTile(2, 2)->setHasFogOfWar(true, false);
    EXPECT_TRUE(layer->isDirty());
    // The haze is blended over what is already there, so without this clear a second draw would
    // darken the old picture again.
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    EXPECT_FALSE(layer->isDirty());
    EXPECT_NEAR(pointPixel(seenAt.x, seenAt.y).r, 181, 6);

    // Paused, the haze is not drawn.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventEnteredBackground, 0, 0));
    // Cleared first, or the grey of the frame before would remain and pass for drawn haze.
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    EXPECT_GE(pointPixel(seenAt.x, seenAt.y).r, 250);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventEnteredForeground, 0, 0));
    // The clear colour belongs to the GL context and outlasts this test, so it is set back to GL's
    // default.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace
} // namespace ashvale
