#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTDirector.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/tests/DrawingFixture.h"
#include "game/core/CampaignData.h"
#include "game/core/LevelData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/map/PathFinder.h"
#include "game/map/tests/MapTestSupport.h"

namespace ashvale {
namespace {

using kite::testing::Pixel;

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
        const std::vector<unsigned char> bytes = levelFile();
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "render-test.dat"));
    }
    void TearDown() override
    {
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        Utility::purgeApplicationContext();
        DrawingTest::TearDown();
    }
};

TEST_F(HexMapRenderTest, TerrainDrawsUnderTheTilesTheyBelongTo)
{
    HexMap* map = HexMap::createWithTileset("", kLevel, Utility::getApplicationContext());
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

TEST_F(HexMapRenderTest, TilesKeepFogCountsAndMarkerFlags)
{
    test::installTileTable();
    HexMap* map = HexMap::createWithTileset("", kLevel, Utility::getApplicationContext());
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

} // namespace
} // namespace ashvale
