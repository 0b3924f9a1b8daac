#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/KTScheduler.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/tests/DrawingFixture.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/UnitMessage.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/map/CachedTerrain.h"
#include "game/map/HexMap.h"
#include "game/map/MapBorder.h"
#include "game/map/FogOfWarLayer.h"
#include "game/map/HexTile.h"
#include "game/map/Path.h"
#include "game/model/PathFinder.h"
#include "game/map/tests/MapTestSupport.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;

// The largest difference of any channel of any pixel between two pictures of the window.
int largestDifference(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (auto [x, y] : {std::pair{a[i].r, b[i].r}, {a[i].g, b[i].g}, {a[i].b, b[i].b}, {a[i].a, b[i].a}}) {
            largest = std::max(largest, std::abs(static_cast<int>(x) - static_cast<int>(y)));
        }
    }
    return largest;
}

// How many pixels differ in any channel between two pictures of the window.
int differingPixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        count += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a ? 1 : 0;
    }
    return count;
}

// Big-endian bytes of a data file, written the way the level tools write them.
class Bytes {
public:
    Bytes& tag(const char* text)
    {
        data.insert(data.end(), text, text + 4);
        return *this;
    }
    Bytes& i32(int32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8) {
            data.push_back(static_cast<unsigned char>(static_cast<uint32_t>(value) >> shift));
        }
        return *this;
    }
    Bytes& i16(int value)
    {
        data.push_back(static_cast<unsigned char>(static_cast<uint16_t>(value) >> 8));
        data.push_back(static_cast<unsigned char>(value));
        return *this;
    }
    Bytes& str(const std::string& text)
    {
        i32(static_cast<int32_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    std::vector<unsigned char> data;
};

const int kLevel = 5;
const int kWidth = 5;
const int kHeight = 4;

// One campaign with one 5 x 4 level whose terrain is snow with a single grass tile at (2, 1).
std::vector<unsigned char> levelFile()
{
    Bytes file;
    file.tag("SPRT").i32(1).tag("SSHT").str("Terrain").i32(2).str("TileSnow1").i32(0).str("TileGrass1").i32(1);
    file.tag("CAMP").i32(1).i32(1).i32(0).i32(1).i32(0).str("T_CAMPAIGN").str("T_DESC").str("Image").i32(1);
    file.i32(kLevel).i32(kWidth).i32(kHeight).i32(2).i32(1).i32(0).i32(1).i32(2).i32(1).i32(1);
    file.i32(0).i32(0).str("T_NAME").str("T_FLAVOUR").str("Image").str("").i32(0);
    file.i32(2).str("Tiles").i32(1);
    for (int i = 0; i < kWidth * kHeight; ++i) {
        file.i16(0);
    }
    file.str("Terrain").i32(1);
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            file.i16(x == 2 && y == 1 ? 1 : 0);
        }
    }
    file.i32(0).i32(0).i32(100).i32(900).i32(500);
    return file.data;
}

// A 128 x 72 texture: a white tile on the left half, a green one on the right.
kite::KTTexture2D* tileTexture()
{
    std::vector<Pixel> pixels(128 * 72);
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 128; ++x) {
            pixels[static_cast<size_t>(y * 128 + x)] = x < 64 ? Pixel{255, 255, 255, 255} : Pixel{0, 255, 0, 255};
        }
    }
    auto* texture = new kite::KTTexture2D();
    texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 128, 72, kite::KTSize(128.0f, 72.0f));
    texture->autorelease();
    return texture;
}

class HexMapRenderTest : public kite::test::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        kite::KTTexture2D* texture = tileTexture();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, 64, 72)), "TileSnow1");
        cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(64, 0, 64, 72)), "TileGrass1");
        for (const char* marker : {"TileSelectionArea", "TileSelectionPath", "TileSelectionGoal"}) {
            cache->addSpriteFrame(kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(64, 0, 64, 72)), marker);
        }
        const std::vector<unsigned char> bytes = levelFile();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "render-test.dat"));
    }

    HexMap* makeMap()
    {
        HexMap* map = HexMap::createWithTileset("", kLevel, Utility::getApplicationContext());
        if (map != nullptr) {
            map->retain();
            maps.push_back(map);
        }
        return map;
    }

    // A map whose border is drawn from the tile sheet the game ships, read from the bundle beside the
    // test; with shippedTiles its tiles are the sheet's too instead of the plain test ones.
    HexMap* makeMapWithShippedSheet(bool shippedTiles)
    {
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        if (shippedTiles) {
            cache->removeSpriteFrameByName("TileSnow1");
            cache->removeSpriteFrameByName("TileGrass1");
        }
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        const std::vector<std::string> savedPaths = files->getSearchPaths();
        const std::filesystem::path resources =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
        std::vector<std::string> paths = savedPaths;
        paths.insert(paths.begin(), resources.string());
        files->setSearchPaths(paths);
        const bool loaded =
            qvutil::SpriteSheetParser::loadSpriteSheet("gfx/tileset", kite::kKTTexture2DPixelFormat_RGBA8888);
        files->setSearchPaths(savedPaths);
        EXPECT_TRUE(loaded);
        return loaded ? makeMap() : nullptr;
    }

    // The terrain and markers are checked where the fog is lifted.
    static void clearFog(HexMap* map)
    {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                map->getTile(x, y)->setHasFogOfWar(false, false);
            }
        }
    }

    std::vector<HexMap*> maps;
    void TearDown() override
    {
        // A map outside a scene is cleaned up by hand: its scheduled update holds it.
        for (HexMap* map : maps) {
            map->cleanup();
            map->release();
        }
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        Utility::purgeApplicationContext();
        DrawingTest::TearDown();
    }
};

TEST_F(HexMapRenderTest, TerrainDrawsUnderTheTilesTheyBelongTo)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(HexMap::currentMap, map);
    EXPECT_EQ(map->getMapWidth(), kWidth);
    EXPECT_EQ(map->getTileWidth(), 64.0f);
    EXPECT_EQ(map->getRowHeight(), 54.0f);
    ASSERT_NE(map->getTile(4, 3), nullptr);
    EXPECT_EQ(map->getTile(kWidth, 0), nullptr);
    EXPECT_EQ(map->getTile(0, kHeight), nullptr);
    EXPECT_EQ(map->getTile(-1, 0), nullptr);
    EXPECT_EQ(map->getTileCost(-1, 0, nullptr), 0);

    // Half size, shifted so the whole map is on screen.
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    // The haze that stays on the map's outer strip would tint the edge tiles.
    map->getFogOfWarLayer()->setVisible(false);
    map->visit();

    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            HexTile* tile = map->getTile(x, y);
            const kite::KTPoint centre = map->convertToWorldSpace(tile->getPosition());
            // The tile under its own centre, picked back through the map's space.
            const kite::KTPoint back = map->convertToNodeSpace(centre);
            const kite::KTPoint picked = map->getTileCoordinates(back.x, back.y);
            EXPECT_EQ(static_cast<int>(picked.x), x);
            EXPECT_EQ(static_cast<int>(picked.y), y);
            const Pixel pixel = pointPixel(centre.x, centre.y);
            const bool grass = x == 2 && y == 1;
            EXPECT_EQ(pixel.r, grass ? 0 : 255) << x << "," << y;
            EXPECT_EQ(pixel.g, 255) << x << "," << y;
        }
    }
    // Between the map and the window's edge nothing is drawn.
    EXPECT_EQ(pointPixel(2.0f, 300.0f).a, 0);
}

// The fog leaves out the triangles of cleared ground, so a software renderer does not fill them:
// where the ground is clear the picture is the bare map's, elsewhere the haze stays.
TEST_F(HexMapRenderTest, FogIsDrawnOnlyWhereItShows)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    FogOfWarLayer* fog = map->getFogOfWarLayer();
    const kite::KTPoint cleared = map->convertToWorldSpace(map->getTile(2, 2)->getPosition());
    const kite::KTPoint hazed = map->convertToWorldSpace(map->getTile(4, 0)->getPosition());
    auto draw = [&](bool withFog) {
        glClear(GL_COLOR_BUFFER_BIT);
        fog->setVisible(withFog);
        map->visit();
        return std::vector<Pixel>{pointPixel(cleared.x, cleared.y), pointPixel(hazed.x, hazed.y)};
    };
    auto same = [](const Pixel& a, const Pixel& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    const std::vector<Pixel> bare = draw(false);

    std::vector<Pixel> seen = draw(true);
    EXPECT_EQ(fog->getIndexCount(), fog->getShownIndexCount()) << "all is fogged";
    EXPECT_FALSE(same(bare[1], seen[1])) << seen[1];

    map->setAreaHasFogOfWar(2, 2, 1, false, false);
    seen = draw(true);
    EXPECT_LE(fog->getShownIndexCount(), fog->getIndexCount() - 12 * 3) << "the cleared tile's triangles are left out";
    EXPECT_GT(fog->getShownIndexCount(), 0);
    EXPECT_TRUE(same(bare[0], seen[0])) << bare[0] << " " << seen[0];
    EXPECT_FALSE(same(bare[1], seen[1])) << seen[1];

    map->setAreaHasFogOfWar(2, 2, 1, true, false);
    seen = draw(true);
    EXPECT_EQ(fog->getIndexCount(), fog->getShownIndexCount()) << "fogged again, all is drawn";
    EXPECT_FALSE(same(bare[0], seen[0])) << seen[0];
}

// A listed frame notes the fog block by block, each with what it shows, rather than the whole
// mesh: a tile cleared in one block changes the screen there and leaves the other blocks' part
// of it as it was.
TEST_F(HexMapRenderTest, FogIsListedByBlocksAndAChangeStaysInItsBlock)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    // The ground drawn tile by tile every frame: the same draws, frame after frame.
    map->getTerrain()->setCaching(false);
    FogOfWarLayer* fog = map->getFogOfWarLayer();
    ASSERT_EQ(2, fog->getBlockCount()) << "5 x 4 tiles: columns 0-3 and column 4";
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    const int viewport[4] = {0, 0, kite::testing::kTestFrameWidth, kite::testing::kTestFrameHeight};
    const float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<kite::KTScreenBox> boxes;
    size_t notes = 0;
    auto list = [&] {
        damage.beginListing(viewport, kite::testing::kTestFrameWidth, kite::testing::kTestFrameHeight, clearColour);
        map->visit();
        notes = damage.getNoteCount();
        const bool changed = damage.endListing(true, boxes);
        damage.commit();
        return changed;
    };
    auto covers = [&](const kite::KTPoint& point) {
        const int x = static_cast<int>(point.x * 2.0f);
        const int y = static_cast<int>(point.y * 2.0f);
        return std::any_of(boxes.begin(), boxes.end(),
                           [x, y](const kite::KTScreenBox& box) { return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1; });
    };
    damage.invalidate();
    list();
    EXPECT_FALSE(list()) << "nothing changed";
    const size_t notesWithFog = notes;
    fog->setVisible(false);
    list();
    EXPECT_EQ(notesWithFog, notes + 2) << "one note a block";
    fog->setVisible(true);
    list();

    auto area = [&] {
        long sum = 0;
        for (const kite::KTScreenBox& box : boxes) {
            sum += box.area();
        }
        return sum;
    };
    map->setAreaHasFogOfWar(1, 1, 1, false, false);
    ASSERT_TRUE(list());
    EXPECT_TRUE(covers(map->convertToWorldSpace(map->getTile(1, 1)->getPosition())));
    int rightColumn = 0;
    for (int y = 0; y < kHeight; ++y) {
        rightColumn += covers(map->convertToWorldSpace(map->getTile(4, y)->getPosition())) ? 1 : 0;
    }
    EXPECT_LT(rightColumn, kHeight) << "the last column's block kept its place on the screen";
    const long oneBlock = area();
    // Fogged again, then cleared in both blocks: the change reaches further.
    map->setAreaHasFogOfWar(1, 1, 1, true, false);
    list();
    map->setAreaHasFogOfWar(1, 1, 1, false, false);
    map->setAreaHasFogOfWar(4, 2, 1, false, false);
    ASSERT_TRUE(list());
    EXPECT_LT(oneBlock, area());
    damage.invalidate();
}

// A frame drawn only in the rectangles a change of the fog reaches, block by block, shows what
// the frame drawn whole shows.
TEST_F(HexMapRenderTest, FogDrawnInTheChangedRectanglesShowsTheFogDrawnWhole)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    map->getTerrain()->setCaching(false);
    kite::KTScreenDamage& damage = kite::KTDirector::sharedDirector()->getScreenDamage();
    const int viewport[4] = {0, 0, kite::testing::kTestFrameWidth, kite::testing::kTestFrameHeight};
    const float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<kite::KTScreenBox> boxes;
    auto list = [&] {
        damage.beginListing(viewport, kite::testing::kTestFrameWidth, kite::testing::kTestFrameHeight, clearColour);
        map->visit();
        const bool changed = damage.endListing(true, boxes);
        damage.commit();
        return changed;
    };
    auto whole = [&] {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        return readPixels(0, 0, kite::testing::kTestFrameWidth, kite::testing::kTestFrameHeight);
    };
    struct Step {
        const char* what;
        int column, row, radius;
        bool fogged;
    };
    const std::vector<Step> steps = {{"a clearing in the first block", 1, 1, 1, false},
                                     {"one across both blocks", 4, 2, 1, false},
                                     {"the first fogged again", 1, 1, 1, true}};
    damage.invalidate();
    list();
    whole();
    int severalRectangles = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        map->setAreaHasFogOfWar(step.column, step.row, step.radius, step.fogged, false);
        ASSERT_TRUE(list());
        ASSERT_FALSE(boxes.empty());
        severalRectangles += boxes.size() > 1 ? 1 : 0;
        // Drawn as the director draws a frame by its changes: each rectangle cleared, then one
        // walk under the rectangles' scissors, over the picture of the frame before.
        glEnable(GL_SCISSOR_TEST);
        for (const kite::KTScreenBox& box : boxes) {
            glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        damage.setFrameRects(&boxes);
        const kite::KTScreenBox& frame = *damage.getFrameBox();
        glScissor(frame.x0, frame.y0, frame.x1 - frame.x0, frame.y1 - frame.y0);
        map->visit();
        damage.setFrameRects(nullptr);
        glDisable(GL_SCISSOR_TEST);
        const std::vector<Pixel> byChanges =
            readPixels(0, 0, kite::testing::kTestFrameWidth, kite::testing::kTestFrameHeight);
        const std::vector<Pixel> drawnWhole = whole();
        EXPECT_EQ(0, largestDifference(byChanges, drawnWhole));
    }
    EXPECT_GT(severalRectangles, 0) << "a change drawn in several rectangles";
    damage.invalidate();
}

TEST_F(HexMapRenderTest, BlackBeyondTheLeftSideIsTheDarkAroundTheMap)
{
    HexMap* map = makeMapWithShippedSheet(false);
    ASSERT_NE(map, nullptr);
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    map->getFogOfWarLayer()->setVisible(false);
    map->visit();

    // The fill reaches from one tile width left of the side column to the column's inner edge.
    kite::KTSpriteFrame* side = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("BorderEmpty");
    ASSERT_NE(side, nullptr);
    const kite::KTSize empty = side->getOriginalSize();
    const float left = MapBorder::framedArea(map->getGeometry(), kWidth, kHeight).getMinX();
    const float fillRight = left - empty.height + 1.0f;
    const float middleY = static_cast<float>(kHeight) * map->getRowHeight() / 2.0f;
    for (float x : {fillRight - map->getTileWidth() + 2.0f, fillRight - map->getTileWidth() / 2.0f, fillRight - 2.0f}) {
        const kite::KTPoint at = map->convertToWorldSpace(kite::KTPoint(x, middleY));
        const Pixel fill = pointPixel(at.x, at.y);
        // Drawn, and as black as the cleared window a match shows beyond it.
        EXPECT_EQ(fill.a, 255) << "map x " << x;
        EXPECT_LE(std::max({fill.r, fill.g, fill.b}), 1) << "map x " << x;
    }
    const kite::KTPoint beyond = map->convertToWorldSpace(kite::KTPoint(fillRight - map->getTileWidth() - 8.0f, middleY));
    EXPECT_EQ(pointPixel(beyond.x, beyond.y).a, 0);
    // Column 0 of an even row is drawn whole, right of the side column.
    const kite::KTPoint edge = map->convertToWorldSpace(kite::KTPoint(left + 3.0f, map->getPixelCoordinates(0, 2).y));
    EXPECT_GT(pointPixel(edge.x, edge.y).r, 100);
}

TEST_F(HexMapRenderTest, LowerLeftCornerJoinsTheBottomStripToTheEdgeTiles)
{
    HexMap* map = makeMapWithShippedSheet(true);
    ASSERT_NE(map, nullptr);
    map->setPosition(kite::KTPoint(100.0f, 60.0f));
    map->getFogOfWarLayer()->setVisible(false);
    map->visit();

    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    ASSERT_NE(frames->spriteFrameByName("BorderEmpty"), nullptr);
    ASSERT_NE(frames->spriteFrameByName("BorderDown"), nullptr);
    const float sideWidth = frames->spriteFrameByName("BorderEmpty")->getOriginalSize().height;
    const float stripHeight = frames->spriteFrameByName("BorderDown")->getOriginalSize().height;
    const kite::KTRect framed = MapBorder::framedArea(map->getGeometry(), kWidth, kHeight);
    const float left = framed.getMinX();
    const float bottom = framed.getMinY();
    // Where the black beyond the left side ends and the edge tiles begin.
    const float tilesLeft = left - sideWidth + 1.0f;
    auto shown = [&](float x, float y) {
        const kite::KTPoint at = map->convertToWorldSpace(kite::KTPoint(x, y));
        return pointPixel(at.x, at.y);
    };
    auto brightest = [](const Pixel& p) { return static_cast<int>(std::max({p.r, p.g, p.b})); };

    // The corner piece covers the black below the side column and looks like the strip it starts.
    const Pixel corner = shown(left - 9.0f, bottom - stripHeight / 2.0f);
    const Pixel strip = shown(left + 10.0f, bottom - stripHeight / 2.0f);
    EXPECT_GT(brightest(corner), 30);
    EXPECT_TRUE(pixelNear(corner, strip, 6));

    // From the tiles' left edge on, the strip runs on under the tiles without a black notch.
    for (float x = tilesLeft + 1.0f; x < left + 4.0f; x += 2.0f) {
        for (float y : {bottom - 1.5f, bottom - stripHeight + 1.5f}) {
            EXPECT_GT(brightest(shown(x, y)), 30) << "map point " << x << "," << y;
        }
    }

    // The tips of the bottom row stay under the strip, and left of the edge under the black.
    const float tipY = -map->getTileHeight() / 2.0f + 3.0f;
    const Pixel beside = shown(tilesLeft - 6.0f, tipY);
    EXPECT_EQ(beside.a, 255);
    EXPECT_LE(brightest(beside), 1);
    for (int x = 1; x < kWidth; ++x) {
        const Pixel tip = shown(map->getPixelCoordinates(static_cast<float>(x), 0.0f).x, tipY);
        EXPECT_LT(tip.r, 130) << "tile " << x << ", 0: " << tip;
        EXPECT_EQ(tip.a, 255) << "tile " << x << ", 0";
    }
}

// The ground drawn once into a picture and copied while the camera stands still shows the very
// pixels the tiles draw themselves, over a cleared window and over a coloured one, blended or
// (drawn first on the screen) replacing the cleared pixels; a frame with a moved camera draws
// the tiles anew, and a changed piece shows once the picture is let go.
TEST_F(HexMapRenderTest, StillTerrainIsCopiedWithThePixelsItsTilesDraw)
{
    HexMap* map = makeMapWithShippedSheet(true);
    ASSERT_NE(map, nullptr);
    map->getFogOfWarLayer()->setVisible(false);
    CachedTerrain* terrain = map->getTerrain();
    ASSERT_NE(terrain, nullptr);
    ASSERT_GT(terrain->getChildrenCount(), 0u);
    const int wide = static_cast<int>(director->getWinSizeInPixels().width);
    const int high = static_cast<int>(director->getWinSizeInPixels().height);

    // The texture and the window round each blend apart, so where tiles overlap half seen a channel
    // may come out a step or two off; anything drawn wrong is off by far more.
    const int kRounding = 2;
    struct Case {
        const char* name;
        float background[4];
        kite::KTPoint position;
        float scale;
        float rotation;
        // The ground drawn first on the cleared window: over an opaque clear colour the picture
        // holds that colour too and replaces the window's pixels.
        bool overClearedScreen;
    };
    const Case cases[] = {
        {"cleared window", {0.0f, 0.0f, 0.0f, 0.0f}, kite::KTPoint(100.0f, 60.0f), 1.0f, 10.0f, false},
        {"coloured window", {0.2f, 0.4f, 0.6f, 1.0f}, kite::KTPoint(100.0f, 60.0f), 1.0f, 10.0f, false},
        {"zoomed and turned", {0.0f, 0.0f, 0.0f, 1.0f}, kite::KTPoint(143.5f, 21.25f), 0.73f, 27.0f, false},
        {"first on a coloured window", {0.2f, 0.4f, 0.6f, 1.0f}, kite::KTPoint(100.0f, 60.0f), 1.0f, 10.0f, true},
        {"first on black, zoomed", {0.0f, 0.0f, 0.0f, 1.0f}, kite::KTPoint(143.5f, 21.25f), 0.73f, 27.0f, true},
        {"first on a see-through window", {0.0f, 0.0f, 0.0f, 0.0f}, kite::KTPoint(100.0f, 60.0f), 1.0f, 10.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terrain->setOverClearedScreen(c.overClearedScreen);
        auto frame = [&]() {
            glClearColor(c.background[0], c.background[1], c.background[2], c.background[3]);
            glClear(GL_COLOR_BUFFER_BIT);
            map->visit();
            return readPixels(0, 0, wide, high);
        };
        auto place = [&](const kite::KTPoint& at) {
            map->setPosition(at);
            map->setScale(c.scale);
            map->setRotation(c.rotation);
        };
        const kite::KTPoint moved = c.position + kite::KTPoint(-37.0f, 23.0f);

        terrain->setCaching(false);
        place(c.position);
        const std::vector<Pixel> direct = frame();
        place(moved);
        const std::vector<Pixel> directMoved = frame();
        ASSERT_GT(largestDifference(direct, directMoved), 50) << "the move shows";

        terrain->setCaching(true);
        place(c.position);
        EXPECT_EQ(largestDifference(frame(), direct), 0) << "first frame of a view";
        EXPECT_FALSE(terrain->wasLastFrameCached());
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(largestDifference(frame(), direct), kRounding) << "still frame " << i;
            EXPECT_TRUE(terrain->wasLastFrameCached());
        }

        place(moved);
        EXPECT_EQ(largestDifference(frame(), directMoved), 0) << "the frame the camera moved";
        EXPECT_FALSE(terrain->wasLastFrameCached());
        EXPECT_LE(largestDifference(frame(), directMoved), kRounding) << "still after the move";
        EXPECT_TRUE(terrain->wasLastFrameCached());
    }

    // First on the screen, a still picture follows a change of the clear colour at once.
    terrain->setOverClearedScreen(true);
    auto stillFrame = [&](float red) {
        glClearColor(red, 0.3f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        return readPixels(0, 0, wide, high);
    };
    terrain->setCaching(false);
    const std::vector<Pixel> directRed = stillFrame(0.9f);
    terrain->setCaching(true);
    stillFrame(0.1f);
    stillFrame(0.1f);
    ASSERT_TRUE(terrain->wasLastFrameCached());
    EXPECT_LE(largestDifference(stillFrame(0.9f), directRed), kRounding);
    EXPECT_TRUE(terrain->wasLastFrameCached());
    terrain->setOverClearedScreen(false);

    // A piece hidden and the picture let go: the next frame shows the ground without it.
    auto* first = static_cast<kite::KTNode*>(terrain->getChildren()->objectAtIndex(0));
    first->setVisible(false);
    terrain->setCaching(false);
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    const std::vector<Pixel> without = readPixels(0, 0, wide, high);
    first->setVisible(true);
    terrain->setCaching(true);
    for (int i = 0; i < 2; ++i) {
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
    }
    ASSERT_TRUE(terrain->wasLastFrameCached());
    first->setVisible(false);
    terrain->invalidate();
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    EXPECT_TRUE(terrain->wasLastFrameCached());
    EXPECT_LE(largestDifference(readPixels(0, 0, wide, high), without), kRounding);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// A camera dragged frame after frame by whole pixels copies the ground from the picture filled
// while it stood still, also where the drag uncovers ground the window did not show then; the
// frame a move starts in and a move by part of a pixel draw the tiles themselves.
TEST_F(HexMapRenderTest, DraggedTerrainIsCopiedWithThePixelsItsTilesDraw)
{
    HexMap* map = makeMapWithShippedSheet(true);
    ASSERT_NE(map, nullptr);
    map->getFogOfWarLayer()->setVisible(false);
    CachedTerrain* terrain = map->getTerrain();
    ASSERT_NE(terrain, nullptr);
    const int wide = static_cast<int>(director->getWinSizeInPixels().width);
    const int high = static_cast<int>(director->getWinSizeInPixels().height);
    const float pointsPerPixel = director->getWinSize().width / director->getWinSizeInPixels().width;
    // As in the still copy: where tiles overlap half seen a channel may round a step or two off.
    const int kRounding = 2;
    terrain->setOverClearedScreen(true);
    auto frameAt = [&](float x, float y) {
        map->setPosition(kite::KTPoint(x * pointsPerPixel, y * pointsPerPixel));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        return readPixels(0, 0, wide, high);
    };
    map->setRotation(10.0f);
    struct Step {
        const char* name;
        float x;
        float y;
        bool copied;
    };
    // From a still view: the drag's first frame, two more whole-pixel steps (the last far enough
    // to show ground beyond the window's first picture), a step by part of a pixel, and back.
    const Step steps[] = {
        {"still", 100.0f, 60.0f, false},        {"still again", 100.0f, 60.0f, true},
        {"drag starts", 96.0f, 58.0f, false},   {"drag goes on", 92.0f, 56.0f, true},
        {"far", -180.0f, 190.0f, true},         {"part of a pixel", -183.5f, 191.25f, false},
        {"whole pixels again", -190.0f, 195.0f, true},
    };
    terrain->setCaching(false);
    std::vector<std::vector<Pixel>> direct;
    for (const Step& step : steps) {
        direct.push_back(frameAt(step.x, step.y));
    }
    ASSERT_GT(largestDifference(direct[1], direct[4]), 50) << "the drag shows";
    terrain->setCaching(true);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        const std::vector<Pixel> shown = frameAt(steps[i].x, steps[i].y);
        EXPECT_EQ(terrain->wasLastFrameCached(), steps[i].copied);
        EXPECT_LE(largestDifference(shown, direct[i]), steps[i].copied ? kRounding : 0);
    }
    terrain->setOverClearedScreen(false);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// While no fade runs the fog is drawn into the ground's still picture, and a frame shows what the
// ground's picture with the fog drawn over it shows: with nothing between the two and with
// buildings under the fog (drawn between them, in the picture's holes), the camera still or
// dragged by whole pixels, a building moved, the fog changed at once, the fog fading (drawn over
// the ground then) and the fog settled again, and drawn only in the rectangles a change reaches.
TEST_F(HexMapRenderTest, FogBakedIntoTheStillGroundShowsTheFogDrawnOverTheGround)
{
    HexMap* map = makeMapWithShippedSheet(true);
    ASSERT_NE(map, nullptr);
    CachedTerrain* terrain = map->getTerrain();
    FogOfWarLayer* fog = map->getFogOfWarLayer();
    ASSERT_NE(terrain, nullptr);
    ASSERT_NE(fog, nullptr);
    terrain->setOverClearedScreen(true);
    const int wide = kite::testing::kTestFrameWidth;
    const int high = kite::testing::kTestFrameHeight;
    const float pointsPerPixel = director->getWinSize().width / static_cast<float>(wide);
    kite::KTScreenDamage& damage = director->getScreenDamage();
    // The fog drawn into a texture and drawn on the window rounds an interpolated colour a step
    // apart at a rare pixel (llvmpipe); anything drawn in the wrong place or order is off by far
    // more, and at far more pixels.
    const int kRounding = 1;
    // Haze with edges: a clearing in the middle of the map.
    map->setAreaHasFogOfWar(2, 1, 1, false, false);
    // Buildings under the fog, between ground and fog: one whole, one half seen.
    kite::KTSprite* building = kite::KTSprite::createWithSpriteFrameName("TileGrass1");
    kite::KTSprite* faded = kite::KTSprite::createWithSpriteFrameName("TileGrass1");
    ASSERT_NE(building, nullptr);
    ASSERT_NE(faded, nullptr);
    building->setColor(kite::ktColor3B{255, 40, 40});
    faded->setOpacity(128);
    map->addOnTile(0, 3, building, 2);
    map->addOnTile(4, 0, faded, 2);
    building->setVisible(false);
    faded->setVisible(false);

    auto frameAt = [&](float x, float y) {
        map->setPosition(kite::KTPoint(x * pointsPerPixel, y * pointsPerPixel));
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        return readPixels(0, 0, wide, high);
    };
    // The same frame again the old way: the ground's picture, then everything over it as drawn
    // (walked again, the view counts as the same frame's).
    auto layered = [&] {
        terrain->setOverlay(nullptr);
        damage.setWalkingAgain(true);
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        damage.setWalkingAgain(false);
        EXPECT_FALSE(terrain->wasLastFrameBaked());
        terrain->setOverlay(fog);
        return readPixels(0, 0, wide, high);
    };
    struct Step {
        const char* name;
        float x;
        float y;
        // Changes before the frame.
        std::function<void()> change;
        // Whether the frame copies the ground with the fog in it, and fills that picture.
        bool baked;
        bool bakes;
    };
    // A picture that held its place since the frame before reaches the window by blits.
    unsigned blitFrames = 0;
    const std::vector<Step> steps = {
        {"first frame of the view", 100.0f, 60.0f, [] {}, false, false},
        {"still", 100.0f, 60.0f, [] {}, true, true},
        {"still again", 100.0f, 60.0f, [] {}, true, false},
        {"buildings under the fog", 100.0f, 60.0f, [&] { building->setVisible(true); faded->setVisible(true); }, true,
         false},
        {"drag starts", 96.0f, 58.0f, [] {}, false, false},
        {"drag goes on", 92.0f, 55.0f, [] {}, false, false},
        {"dragged far", 40.0f, 90.0f, [] {}, false, false},
        {"still after the drag", 40.0f, 90.0f, [] {}, true, true},
        {"a building moved", 40.0f, 90.0f,
         [&] { building->setPosition(building->getPosition() + kite::KTPoint(9.0f, -4.0f)); }, true, false},
        {"fog cleared at once", 40.0f, 90.0f, [&] { map->setAreaHasFogOfWar(0, 3, 1, false, false); }, true, true},
        {"fog fading", 40.0f, 90.0f, [&] { map->setAreaHasFogOfWar(2, 1, 1, true, true); fog->update(0.2f); }, false,
         false},
        {"fog fading on", 40.0f, 90.0f, [&] { fog->update(0.2f); }, false, false},
        {"fog settled", 40.0f, 90.0f, [&] { fog->update(1.0f); }, true, true},
    };
    std::vector<Pixel> before;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const unsigned bakes = terrain->getBakeCount();
        const unsigned blits = terrain->getBlitCount();
        const std::vector<Pixel> shown = frameAt(step.x, step.y);
        blitFrames += terrain->getBlitCount() != blits ? 1u : 0u;
        EXPECT_EQ(terrain->wasLastFrameBaked(), step.baked);
        EXPECT_EQ(terrain->getBakeCount() - bakes, step.bakes ? 1u : 0u);
        if (step.baked) {
            EXPECT_EQ(terrain->getHoles().empty(), !building->isVisible()) << "holes only for the buildings";
        }
        const std::vector<Pixel> ref = layered();
        EXPECT_LE(largestDifference(shown, ref), kRounding);
        EXPECT_LE(differingPixels(shown, ref), wide * high / 10000);
        if (std::string(step.name) == "buildings under the fog") {
            EXPECT_GT(largestDifference(before, shown), 50) << "the buildings show";
        }
        before = shown;
    }
    EXPECT_GE(blitFrames, 3u) << "the still frames after a still one copy by blits";

    // Drawn as the director draws by changes: a building moved back and the fog cleared elsewhere
    // redraw their rectangles over the frame before, which then shows what a frame drawn whole shows.
    const int viewport[4] = {0, 0, wide, high};
    const float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<kite::KTScreenBox> boxes;
    auto list = [&] {
        damage.beginListing(viewport, wide, high, clearColour);
        map->visit();
        const bool changed = damage.endListing(true, boxes);
        damage.commit();
        return changed;
    };
    damage.invalidate();
    list();
    frameAt(40.0f, 90.0f);
    const std::vector<std::function<void()>> changes = {
        [&] { building->setPosition(building->getPosition() - kite::KTPoint(9.0f, -4.0f)); },
        [&] { map->setAreaHasFogOfWar(3, 2, 1, false, false); },
        [&] { faded->setVisible(false); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        changes[i]();
        ASSERT_TRUE(list());
        glEnable(GL_SCISSOR_TEST);
        for (const kite::KTScreenBox& box : boxes) {
            glScissor(box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        damage.setFrameRects(&boxes);
        const kite::KTScreenBox& frame = *damage.getFrameBox();
        glScissor(frame.x0, frame.y0, frame.x1 - frame.x0, frame.y1 - frame.y0);
        const unsigned blits = terrain->getBlitCount();
        map->visit();
        damage.setFrameRects(nullptr);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_TRUE(terrain->wasLastFrameBaked());
        EXPECT_GT(terrain->getBlitCount(), blits);
        const std::vector<Pixel> byChanges = readPixels(0, 0, wide, high);
        terrain->setOverlay(nullptr);
        const std::vector<Pixel> drawnWhole = frameAt(40.0f, 90.0f);
        terrain->setOverlay(fog);
        EXPECT_LE(largestDifference(byChanges, drawnWhole), kRounding);
        EXPECT_LE(differingPixels(byChanges, drawnWhole), wide * high / 10000);
        // The picture filled again for the next frame, which the list then compares with.
        frameAt(40.0f, 90.0f);
    }
    damage.invalidate();
    terrain->setOverClearedScreen(false);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

// The ground is drawn before the path markers that share its depth, also once the map has sorted
// its children again (as it does when a unit moves to another row).
TEST_F(HexMapRenderTest, PathMarkersStayOverTheGroundWhenTheMapSortsAgain)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    map->getFogOfWarLayer()->setVisible(false);
    // The test's path marker shows the grass picture: on a snow tile it turns the red channel off.
    kite::KTSprite* marker = kite::KTSprite::createWithSpriteFrameName("TileSelectionPath");
    ASSERT_NE(marker, nullptr);
    map->addSelectionMarker(4, 3, marker, 0);
    const kite::KTPoint centre = map->convertToWorldSpace(map->getTile(4, 3)->getPosition());
    kite::KTNode* mover = kite::KTNode::create();
    map->addOnTile(0, 0, mover, 1);
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 2) {
            map->reorderChild(mover, mover->getZOrder() + 1);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        EXPECT_EQ(map->getChildren()->objectAtIndex(0), map->getTerrain());
        EXPECT_EQ(pointPixel(centre.x, centre.y).r, 0);
    }
}

TEST_F(HexMapRenderTest, TilesKeepFogCountsAndMarkerFlags)
{
    test::installTileTable();
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->calculateZOrderForTile(0, 0, 1), kWidth * kHeight);
    std::vector<HexTile*> around = map->getTilesInRadius(map->getTile(0, 0), 1, false);
    EXPECT_EQ(around.size(), 2u) << "a corner tile of an even row has two neighbours on the map";
    EXPECT_TRUE(map->getTilesInRadius(map->getTile(0, 0), 0, true).empty());

    HexTile* tile = map->getTile(1, 1);
    EXPECT_FALSE(tile->setHasFogOfWar(true, false));
    EXPECT_TRUE(tile->getHasFogOfWar());
    map->setAreaHasFogOfWar(1, 1, 1, false, false);
    EXPECT_TRUE(tile->getHasFogOfWar()) << "more clearing undone than done keeps it fogged";
    EXPECT_TRUE(map->getTile(2, 1)->getFogOfWarState());
    map->setAreaHasFogOfWar(1, 1, 1, false, false);
    EXPECT_TRUE(tile->getFogOfWarState());
    EXPECT_TRUE(map->getTile(3, 1)->getHasFogOfWar());
    tile->resetFogOfWar();
    EXPECT_TRUE(tile->getHasFogOfWar());
    EXPECT_EQ(tile->getVisibilityCount(), 0);

    tile->select(HexTile::kSelectMovementRange);
    tile->select(HexTile::kSelectRestockable);
    EXPECT_TRUE(tile->getIsWithinCurrentPathArea());
    tile->deselect(HexTile::kSelectRestockable);
    EXPECT_TRUE(tile->getIsRestockable()) << "deselecting kind 12 keeps the flag";
    map->resetMarkers(true, true);
    EXPECT_FALSE(tile->getIsWithinCurrentPathArea());
    EXPECT_FALSE(tile->getIsRestockable());
    test::removeTileTable();
}

// The resets reach every tile that took a mark, in whatever order and how often the tiles were
// marked, also a tile marked again after a reset or after its flag was taken back by hand.
TEST_F(HexMapRenderTest, ResetsClearEveryMarkTheTilesTook)
{
    test::installTileTable();
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    auto flagged = [map](bool (HexCell::*flag)() const) {
        std::vector<HexTile*> tiles;
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                if ((map->getTile(x, y)->*flag)()) {
                    tiles.push_back(map->getTile(x, y));
                }
            }
        }
        return tiles;
    };
    auto markScattered = [map](int kind, int every) {
        for (int i = kWidth * kHeight - 1; i >= 0; i -= every) {
            map->getTile((i * 7) % kWidth, (i * 5) % kHeight)->select(kind);
        }
    };
    const auto inRange = &HexCell::getIsWithinCurrentInteractionRange;
    const auto inArea = &HexCell::getIsWithinCurrentPathArea;

    markScattered(HexTile::kSelectFireRange, 2);
    markScattered(HexTile::kSelectFireRange, 3);
    markScattered(HexTile::kSelectMovementRange, 5);
    const std::vector<HexTile*> area = flagged(inArea);
    ASSERT_FALSE(area.empty());
    map->resetMarkers(HexTile::kSelectFireRange);
    EXPECT_TRUE(flagged(inRange).empty());
    EXPECT_EQ(flagged(inArea), area) << "a reset of one kind leaves the others";

    markScattered(HexTile::kSelectFireRange, 4);
    HexTile* byHand = flagged(inRange).front();
    byHand->deselect(HexTile::kSelectFireRange);
    byHand->select(HexTile::kSelectFireRange);
    map->resetMarkers(HexTile::kSelectFireRange);
    EXPECT_TRUE(flagged(inRange).empty()) << "marked again after a reset";

    markScattered(HexTile::kSelectFireRange, 3);
    map->resetMarkers(true, false);
    EXPECT_TRUE(flagged(inRange).empty());
    EXPECT_TRUE(flagged(inArea).empty());
    markScattered(HexTile::kSelectCapturable, 2);
    map->resetMarkers(true, true);
    EXPECT_TRUE(flagged(&HexCell::getIsCapturable).empty());
    test::removeTileTable();
}

// A mission clearing holds the fog count up beside the units' sight: a recalculation keeps it, and
// fogging an area takes back only the clearings made there, never what a unit sees.
TEST_F(HexMapRenderTest, ScriptClearingsOutliveARecalculationAndFoggingTakesBackOnlyThem)
{
    test::installTileTable();
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    HexTile* centre = map->getTile(2, 2);
    const std::vector<HexTile*> area = map->getTilesInRadius(centre, 1, true);
    ASSERT_EQ(area.size(), 7u);
    HexTile* outside = map->getTile(0, 0);

    map->setAreaHasFogOfWar(2, 2, 1, false, false);
    for (HexTile* tile : area) {
        EXPECT_FALSE(tile->getHasFogOfWar()) << tile->getMapPositionX() << "," << tile->getMapPositionY();
        EXPECT_EQ(map->getRevealCount(tile), 1);
    }
    EXPECT_EQ(map->getRevealCount(outside), 0);

    // A unit's sight on the centre and on the outside tile; the recalculation forgets it (no
    // unit is left to lift it again) but not the clearing.
    centre->setHasFogOfWar(false, false);
    outside->setHasFogOfWar(false, false);
    EXPECT_EQ(centre->getVisibilityCount(), 2);
    map->recalculateFogOfWar();
    EXPECT_EQ(centre->getVisibilityCount(), 1);
    EXPECT_FALSE(centre->getHasFogOfWar());
    EXPECT_TRUE(outside->getHasFogOfWar());

    outside->setHasFogOfWar(false, false);
    map->setAreaHasFogOfWar(0, 0, 1, true, false);
    EXPECT_EQ(outside->getVisibilityCount(), 1) << "fogging where nothing was cleared keeps the unit's sight";
    EXPECT_FALSE(outside->getHasFogOfWar());

    map->setAreaHasFogOfWar(2, 2, 1, true, false);
    for (HexTile* tile : area) {
        EXPECT_TRUE(tile->getHasFogOfWar()) << tile->getMapPositionX() << "," << tile->getMapPositionY();
        EXPECT_EQ(tile->getVisibilityCount(), 0);
        EXPECT_EQ(map->getRevealCount(tile), 0);
    }
    test::removeTileTable();
}

// A save's clearings of a tile are taken at once: the fog count and the fog end as the clearings
// one by one leave them, from a tile fogged deeper than the clearings lift, just lifted, or clear.
TEST_F(HexMapRenderTest, ASavesClearingsTakenAtOnceLeaveTheTileAsOneByOne)
{
    test::installTileTable();
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    struct Case {
        int start;
        int clearings;
    };
    for (const Case c : {Case{-5, 3}, Case{-3, 4}, Case{0, 1}, Case{2, 6}, Case{-1, 1}}) {
        HexTile* oneByOne = map->getTile(1, 1);
        HexTile* atOnce = map->getTile(3, 3);
        for (HexTile* tile : {oneByOne, atOnce}) {
            tile->resetFogOfWar();
            for (int i = 0; i < std::abs(c.start); ++i) {
                tile->setHasFogOfWar(c.start < 0, false);
            }
        }
        for (int i = 0; i < c.clearings; ++i) {
            oneByOne->setHasFogOfWar(false, false);
        }
        map->takeReveals({TileReveal{3, 3, c.clearings}});
        EXPECT_EQ(atOnce->getVisibilityCount(), oneByOne->getVisibilityCount()) << c.start << " " << c.clearings;
        EXPECT_EQ(atOnce->getHasFogOfWar(), oneByOne->getHasFogOfWar()) << c.start << " " << c.clearings;
        // Its neighbours hold no clearing to take back.
        for (int i = 0; i < c.clearings; ++i) {
            map->setAreaHasFogOfWar(3, 3, 1, true, false);
        }
        EXPECT_EQ(map->getRevealCount(atOnce), 0) << "each clearing taken back";
    }
    test::removeTileTable();
}

TEST_F(HexMapRenderTest, PathsFollowTheSearchAndAreWalkedFromTheFront)
{
    test::installTileTable();
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    test::TestSide side;
    Utility::getApplicationContext()->set("active.player", &side);
    test::TestUnit* unit = new test::TestUnit();
    unit->player = &side;
    unit->setMapPosition(0, 0);

    Path* path = Path::createPathToTargetTile(unit, 3, 2, true, true, false, 1);
    ASSERT_TRUE(path->getHasPath());
    EXPECT_EQ(path->getPathCost(), PathFinder::getDistance(0, 0, 3, 2));
    EXPECT_EQ(path->getPathSize(), 4);
    EXPECT_EQ(path->getTargetTile(), map->getTile(3, 2));
    path->markPath();
    EXPECT_EQ(map->getTile(3, 2)->getPathCost(), 4) << "the goal shows the cost";
    path->popFront();
    EXPECT_EQ(path->getPathSize(), 3);
    EXPECT_EQ(path->getTileAt(2), map->getTile(3, 2));
    EXPECT_EQ(path->getTileAt(3), nullptr);
    path->unmarkPath();

    test::TestUnit* target = new test::TestUnit();
    target->player = &side;
    target->setMapPosition(4, 3);
    map->getTile(4, 3)->addUnit(target);
    Path* near = Path::createPathToTargetUnit(unit, target);
    ASSERT_TRUE(near->getHasPath());
    EXPECT_TRUE(near->getEndsNextToTarget());
    EXPECT_EQ(PathFinder::getDistance(near->getTargetTile()->getMapPositionX(),
                                      near->getTargetTile()->getMapPositionY(), 4, 3),
              1);

    Path* step = Path::createPathToTargetTile(unit, 1, 0, true, true, false, 1);
    ASSERT_EQ(step->getPathSize(), 1) << "one step lists only the target";
    step->popBack();
    EXPECT_FALSE(step->getHasPath());
    EXPECT_EQ(step->getPathCost(), 0);
    step->popBack();
    Path* empty = Path::createEmptyPath(unit);
    EXPECT_EQ(empty->getPathData(), nullptr);
    EXPECT_EQ(empty->front(), nullptr);
    empty->addTile(2, 2);
    EXPECT_TRUE(empty->getHasPath());
    EXPECT_EQ(empty->getPathCost(), 1);

    // An aircraft with three action points and no turns left: from the second step on, its
    // airfield at the start is out of reach.
    unit->airplane = std::make_unique<test::TestAirplane>();
    unit->airplane->airfield = map->getTile(0, 0);
    unit->actionPoints = 3;
    Path* flight = Path::createPathToTargetTile(unit, 4, 0, true, true, false, 1);
    ASSERT_EQ(flight->getPathSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(flight->getTileAt(i)->getWarnPlane(), i == 1) << i;
    }

    map->getTile(4, 3)->removeUnit(target);
    target->release();
    unit->release();
    Utility::getApplicationContext()->set("active.player", nullptr);
    kite::KTPoolManager::sharedPoolManager()->pop();
    test::removeTileTable();
}

TEST_F(HexMapRenderTest, MarkersShowOnlyOnAHumanTurn)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    map->setScale(0.5f);
    map->setPosition(kite::KTPoint(120.0f, 40.0f));
    test::TestSide side;
    side.ai = true;
    Utility::getApplicationContext()->set("active.player", &side);
    HexTile* tile = map->getTile(3, 2);
    clearFog(map);
    map->onEnter();

    tile->select(HexTile::kSelectMovementRange);
    EXPECT_TRUE(tile->getIsWithinCurrentPathArea());
    EXPECT_EQ(map->getSelectionMarkerBatchNode(0)->getChildrenCount(), 0u) << "no marker on a computer turn";

    side.ai = false;
    tile->select(HexTile::kSelectMovementRange);
    ASSERT_EQ(map->getSelectionMarkerBatchNode(0)->getChildrenCount(), 1u);
    // The fade runs its 0.3 s; the area is drawn green over the white snow at half opacity.
    for (int i = 0; i < 30; ++i) {
        director->getScheduler()->update(1.0f / 60.0f);
    }
    const kite::KTPoint centre = map->convertToWorldSpace(tile->getPosition());
    glClear(GL_COLOR_BUFFER_BIT);
    map->visit();
    const Pixel pixel = pointPixel(centre.x, centre.y);
    EXPECT_NEAR(pixel.r, 128, 12);
    EXPECT_EQ(pixel.g, 255);

    map->onExit();
    Utility::getApplicationContext()->set("active.player", nullptr);
}

TEST_F(HexMapRenderTest, CreatedUnitsArePlacedOnTheirTilesAndRefreshed)
{
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    test::EventLog log;
    struct Case {
        int x, y;
        bool onMap;
    };
    for (const Case& c : {Case{2, 1, true}, Case{9, 9, false}}) {
        test::TestUnit* unit = new test::TestUnit();
        unit->setLayer(5);
        test::RecordingComponent refresh;
        refresh.log = &log;
        unit->addTaskHandler(kTaskRefresh, &refresh);
        log.clear();
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventUnitCreated, c.x, c.y, unit));
        EXPECT_EQ(test::joined(log), ".task21") << c.x;
        if (c.onMap) {
            EXPECT_EQ(unit->getParent(), map);
            EXPECT_EQ(unit->getZOrder(), map->calculateZOrderForTile(c.x, c.y, 5));
            EXPECT_EQ(unit->getPosition().x, map->getPixelCoordinates(2, 1).x);
            EXPECT_TRUE(map->getTile(c.x, c.y)->hasUnit(unit));
            map->getTile(c.x, c.y)->removeUnit(unit);
            unit->removeFromParentAndCleanup(true);
        } else {
            EXPECT_EQ(unit->getParent(), nullptr);
        }
        unit->removeTaskHandler(&refresh);
        unit->release();
    }
}

TEST_F(HexMapRenderTest, SightRaysRunOverTheMapsTiles)
{
    test::installTileTable();
    HexMap* map = makeMap();
    ASSERT_NE(map, nullptr);
    test::TestUnit* unit = new test::TestUnit();
    unit->rulesGrid = map->getGrid();
    int* candidates = PathFinder::getTilesInRange(2, 1, 2);
    int* seen = Utility::calculateSightTiles(unit, 2, kite::KTPoint(2, 1), candidates, true);
    // Every candidate on the map is seen once; those off the map are not.
    int onMap = 0;
    for (int i = 1; i + 1 < candidates[0]; i += 2) {
        onMap += map->getTile(candidates[i], candidates[i + 1]) != nullptr;
    }
    EXPECT_EQ(seen[0], 2 * onMap + 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_EQ(seen[2], 1);
    delete[] seen;
    delete[] candidates;
    unit->release();
    test::removeTileTable();
}

} // namespace
} // namespace ashvale
