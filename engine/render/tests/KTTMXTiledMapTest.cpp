/*
 * Writes small TMX maps and a tile-set image into a temporary folder, loads them as tiled maps and
 * checks the layers built from them, both through getters and by reading drawn pixels. Each map's
 * text is put together from a header, a tile set and encoded layer data, and the map finds its
 * image beside it in the folder. The later tests change tiles on a loaded layer and follow three
 * things that must stay in step: the stored tile ids, the sorted list of tiles that own a quad,
 * and the quads in the texture atlas. Tile coordinates are column and row with row 0 at the top,
 * while drawing positions count up from the bottom.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTMXLayer.h"
#include "engine/render/KTTMXObjectGroup.h"
#include "engine/render/KTTMXTiledMap.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/tests/ImageFixtures.h"
#include "engine/render/tests/RenderTestFiles.h"
#include "engine/render/tests/SpriteTestSupport.h"
#include "engine/render/tests/TileMapFixtures.h"

namespace kite {
namespace test {
namespace {

using testing::Pixel;

const Pixel kWhite = {255, 255, 255, 255};

// The tile-set image: four 8x8 tiles in a row. Tile 1 has four quadrants (red top left, green
// top right, blue bottom left, yellow bottom right); tiles 2, 3 and 4 are plain white, green
// and blue.
std::vector<unsigned char> tilesetPng()
{
    // The pixel rows run from the top of the image down, so y below 4 is the upper half of tile 1.
    PngFixture png;
    png.width = 32;
    png.height = 8;
    png.pixels.resize(32 * 8 * 4);
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            Pixel p;
            if (x < 8) {
                p = y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kYellow);
            } else {
                // Tile ids follow the columns in steps of 8: x 8 to 15 is tile 2, 16 to 23 tile 3
                // and 24 to 31 tile 4.
                p = x < 16 ? kWhite : (x < 24 ? kGreen : kBlue);
            }
            // Four bytes a pixel, row after row: x 8 in row 1 starts at byte (32 + 8) * 4 = 160.
            unsigned char* out = &png.pixels[(y * 32 + x) * 4];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = 255;
        }
    }
    return encodePng(png);
}

// Runs the body and returns what it printed to standard output. GoogleTest allows one such capture
// at a time, so the body must not start another.
std::string captureLog(const std::function<void()>& body)
{
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

// Tile ids inside a tile set count from 0 and ids in a layer from firstgid, so the property on
// tile 2 belongs to layer id 2 + 1 = 3. The image is named without a folder and is looked for next
// to the map.
const char kTileset[] = " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"8\" tileheight=\"8\">\n"
                        "  <image source=\"tiles.png\" width=\"32\" height=\"8\"/>\n"
                        "  <tile id=\"2\"><properties><property name=\"kind\" value=\"grass\"/></properties></tile>\n"
                        " </tileset>\n";

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and its
// own image file.
class KTTMXTiledMapTest : public SpriteDrawingTest {
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        // Autoreleased objects made from here on, such as the maps, gather in this new pool.
        KTPoolManager::sharedPoolManager()->push();
        // The image has to be there before the first load, because a layer whose tile-set image
        // cannot be loaded is not built.
        folder.write("tiles.png", tilesetPng());
    }

    // Writes the text as map.tmx and loads that file; a later call in the same test overwrites it.
    // The result is null when the text cannot be parsed.
    KTTMXTiledMap* load(const std::string& xml)
    {
        const std::string path = folder.write("map.tmx", std::vector<unsigned char>(xml.begin(), xml.end()));
        return KTTMXTiledMap::create(path.c_str());
    }

    // A map of one layer with the given size, orientation, map tile size and ids.
    KTTMXTiledMap* singleLayer(const std::string& orientation, int width, int height, int tileWidth, int tileHeight,
                               const std::vector<uint32_t>& ids, const std::string& layerExtras = std::string())
    {
        // The ids are listed row by row from the top, width times height of them, with any flip
        // flags in their high bits. The extras go into the layer's opening tag as attributes, so
        // they need a leading space.
        return load(mapHeader(orientation, width, height, tileWidth, tileHeight) + kTileset +
                    layerElement("ground", width, height, layerData(ids, Encoding::Base64), layerExtras) + "</map>");
    }

    void draw(KTNode* node)
    {
        // Without the clear, a tile removed since the last draw would still be seen on the
        // surface.
        clear();
        node->visit();
    }

    TemporaryFolder folder;
};

TEST_F(KTTMXTiledMapTest, BuildsVisibleLayersWithTheirPropertiesAndGroups)
{
    const std::vector<uint32_t> ids = {1, 2, 3, 4};
    std::string log;
    KTTMXTiledMap* map = nullptr;
    // The load is expected to warn about the layers it cannot build, and those messages are part
    // of what is checked.
    log = captureLog([&]() {
        map = load(mapHeader("orthogonal", 2, 2, 8, 8) +
                   " <properties><property name=\"title\" value=\"Kursk\"/></properties>\n" + kTileset +
                   layerElement("hidden", 2, 2, layerData(ids, Encoding::Base64), " visible=\"0\"") +
                   layerElement("empty", 2, 2, layerData({0, 0, 0, 0}, Encoding::Csv)) +
                   layerElement("broken", 2, 2, "<data encoding=\"base64\">@@</data>") +
                   layerElement("ground", 2, 2, layerData(ids, Encoding::Zlib), " opacity=\"0.5\"") +
                   " <layer name=\"roads\" width=\"2\" height=\"2\">\n"
                   "  <properties><property name=\"speed\" value=\"2\"/></properties>\n  " +
                   layerData({0, 3, 0, 0}, Encoding::Gzip) + "\n </layer>\n" +
                   " <objectgroup name=\"units\"><object name=\"tank\" x=\"1\" y=\"2\"/></objectgroup>\n</map>");
    });
    ASSERT_NE(nullptr, map);
    EXPECT_NE(std::string::npos, log.find("Warning: kite: Warning: TMX Layer 'empty' has no tiles")) << log;
    EXPECT_NE(std::string::npos, log.find("Parse layer failed no tmx layer for 'empty'")) << log;
    EXPECT_NE(std::string::npos, log.find("Parse layer failed no tmx layer for 'broken'")) << log;

    // Of five layers two are built: the hidden one is skipped, the empty one has no tiles and the
    // broken one has data that does not decode. A bad layer must not stop the ones after it.
    ASSERT_EQ(2u, map->getChildrenCount());
    KTTMXLayer* ground = map->layerNamed("ground");
    KTTMXLayer* roads = map->layerNamed("roads");
    ASSERT_NE(nullptr, ground);
    ASSERT_NE(nullptr, roads);
    // Tags and z orders count the layers that were built, so the first one after three that were
    // not still gets 0.
    EXPECT_EQ(0, ground->getTag());
    EXPECT_EQ(0, ground->getZOrder());
    EXPECT_EQ(1, roads->getTag());
    EXPECT_EQ(nullptr, map->layerNamed("hidden"));
    EXPECT_EQ(nullptr, map->layerNamed("nowhere"));

    // Two tiles of 8 points on each side make 16.
    EXPECT_TRUE(map->getContentSize().equals(KTSize(16, 16)));
    EXPECT_TRUE(map->getMapSize().equals(KTSize(2, 2)));
    EXPECT_TRUE(map->getTileSize().equals(KTSize(8, 8)));
    EXPECT_EQ(KTTMXOrientationOrtho, map->getMapOrientation());
    EXPECT_STREQ("Kursk", map->propertyNamed("title")->getCString());
    EXPECT_EQ(nullptr, map->propertyNamed("missing"));
    EXPECT_STREQ("2", roads->propertyNamed("speed")->getCString());
    // Properties are looked up by layer id, so the tile set's tile 2 is found under 3; an id
    // without properties gives null.
    EXPECT_STREQ("grass", static_cast<KTString*>(map->propertiesForGID(3)->objectForKey(std::string("kind")))->getCString());
    EXPECT_EQ(nullptr, map->propertiesForGID(2));
    ASSERT_NE(nullptr, map->objectGroupNamed("units"));
    EXPECT_NE(nullptr, map->objectGroupNamed("units")->objectNamed("tank"));
    EXPECT_EQ(nullptr, map->objectGroupNamed("none"));

    // Empty tiles take no quad: ground has four filled tiles, and roads has one among three zeros.
    EXPECT_EQ(4u, ground->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(1u, roads->getTextureAtlas()->getTotalQuads());
    EXPECT_TRUE(ground->getTileSet()->imageSize.equals(KTSize(32, 8)));
    // An opacity of 0.5 is 127.5 out of 255, cut down to 127. The sprite made for a tile takes
    // over its layer's opacity.
    EXPECT_EQ(127, ground->tileAt(KTPoint(0, 0))->getOpacity());
}

TEST_F(KTTMXTiledMapTest, DrawsEveryTileAtItsPlace)
{
    // The same ids are written in each encoding, so every pass must give the same picture.
    const Encoding encodings[] = {Encoding::Base64, Encoding::Zlib, Encoding::Gzip, Encoding::Csv};
    for (Encoding encoding : encodings) {
        SCOPED_TRACE(static_cast<int>(encoding));
        KTTMXTiledMap* map = load(mapHeader("orthogonal", 3, 2, 8, 8) + kTileset +
                                  layerElement("ground", 3, 2, layerData({2, 3, 0, 4, 0, 2}, encoding)) + "</map>");
        ASSERT_NE(nullptr, map);
        map->setPosition(KTPoint(100, 100));
        draw(map);
        // Row 0 is the top row: it lies at y 108..116.
        EXPECT_TRUE(colourNear(at(104, 112), kWhite));
        // The ids by rows are white, green, empty and below them blue, empty, white. Cells are 8
        // wide from x 100, so their centres lie at 104, 112 and 120.
        EXPECT_TRUE(colourNear(at(112, 112), kGreen));
        EXPECT_TRUE(colourNear(at(120, 112), kBackground));
        EXPECT_TRUE(colourNear(at(104, 104), kBlue));
        EXPECT_TRUE(colourNear(at(112, 104), kBackground));
        EXPECT_TRUE(colourNear(at(120, 104), kWhite));
    }
}

// Flags to set on the quadrant tile and the colour each corner must then show on the screen.
struct FlagCase {
    const char* name;
    uint32_t flags;
    Pixel topLeft, topRight, bottomLeft, bottomRight;
};

TEST_F(KTTMXTiledMapTest, TileFlagsFlipAndTurnTiles)
{
    // The diagonal flag swaps the top-right and bottom-left corners, and it works before the other
    // two. Red, green over blue, yellow becomes red, blue over green, yellow; the horizontal flag
    // then mirrors that to blue, red over yellow, green. Applied the other way round, the combined
    // cases would come out differently.
    const FlagCase cases[] = {
        {"none", 0, kRed, kGreen, kBlue, kYellow},
        {"horizontal", kKTTMXTileHorizontalFlag, kGreen, kRed, kYellow, kBlue},
        {"vertical", kKTTMXTileVerticalFlag, kBlue, kYellow, kRed, kGreen},
        {"diagonal", kKTTMXTileDiagonalFlag, kRed, kBlue, kGreen, kYellow},
        {"diagonal and horizontal", kKTTMXTileDiagonalFlag | kKTTMXTileHorizontalFlag, kBlue, kRed, kYellow, kGreen},
        {"diagonal and vertical", kKTTMXTileDiagonalFlag | kKTTMXTileVerticalFlag, kGreen, kYellow, kRed, kBlue},
        {"all", kKTFlipedAll, kYellow, kGreen, kBlue, kRed},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags share the 32-bit value with the tile id, so they are simply combined with id
        // 1.
        KTTMXTiledMap* map = singleLayer("orthogonal", 1, 1, 8, 8, {1u | c.flags});
        ASSERT_NE(nullptr, map);
        KTTMXLayer* layer = map->layerNamed("ground");
        ktTMXTileFlags flags;
        // Reading a tile takes the value apart again: the bare id is returned and the flags go to
        // the second argument.
        EXPECT_EQ(1u, layer->tileGIDAt(KTPoint(0, 0), &flags));
        EXPECT_EQ(c.flags, static_cast<uint32_t>(flags));

        map->setPosition(KTPoint(200, 200));
        draw(map);
        // The tile covers 200 to 208, so 202 and 206 are the centres of its quadrants.
        EXPECT_TRUE(colourNear(at(202, 206), c.topLeft));
        EXPECT_TRUE(colourNear(at(206, 206), c.topRight));
        EXPECT_TRUE(colourNear(at(202, 202), c.bottomLeft));
        EXPECT_TRUE(colourNear(at(206, 202), c.bottomRight));
    }
}

TEST_F(KTTMXTiledMapTest, ADiagonallyFlippedWideTileCoversItsOwnCell)
{
    // Tiles of 16 x 8: tile 1 is the quadrant tile followed by the white one.
    const std::string tileset = " <tileset firstgid=\"1\" name=\"wide\" tilewidth=\"16\" tileheight=\"8\">\n"
                                "  <image source=\"tiles.png\" width=\"32\" height=\"8\"/>\n </tileset>\n";
    // The diagonal flag with each combination of the other two. It exchanges width and height, so
    // a 16x8 tile turned about the wrong point would leave part of its cell bare and stick out
    // elsewhere.
    const uint32_t flagCases[] = {kKTTMXTileDiagonalFlag, kKTTMXTileDiagonalFlag | kKTTMXTileHorizontalFlag,
                                  kKTTMXTileDiagonalFlag | kKTTMXTileVerticalFlag, kKTFlipedAll};
    for (uint32_t flags : flagCases) {
        SCOPED_TRACE(flags);
        KTTMXTiledMap* map = load(mapHeader("orthogonal", 2, 1, 16, 8) + tileset +
                                  layerElement("ground", 2, 1, layerData({1u | flags, 0}, Encoding::Base64)) +
                                  "</map>");
        ASSERT_NE(nullptr, map);
        map->setPosition(KTPoint(200, 200));
        draw(map);
        // Samples the middle of every point in the cell, 16 by 8, and stops at the first hole so
        // that one misplaced tile does not report them all.
        for (float x = 200.5f; x < 216.0f; x += 1.0f) {
            for (float y = 200.5f; y < 208.0f; y += 1.0f) {
                ASSERT_FALSE(colourNear(at(x, y), kBackground)) << "hole at " << x << "," << y;
            }
        }
        // The turned tile must not reach above its row or into the empty cell to its right.
        EXPECT_TRUE(colourNear(at(204, 210), kBackground));
        EXPECT_TRUE(colourNear(at(220, 204), kBackground));
    }
}

// A tile's column and row on a 10x10 map with the position and depth expected for it. The vertexZ
// field is compared when automatic is set; otherwise the layer has a fixed depth of 3.
struct PositionCase {
    const char* orientation;
    float tileWidth, tileHeight;
    KTPoint tile;
    KTPoint position;
    bool automatic;
    int vertexZ;
};

TEST_F(KTTMXTiledMapTest, TilePositionsAndDepthFollowTheOrientation)
{
    // Orthogonal: tile (2, 3) lies at 2 * 32 across and (10 - 3 - 1) * 32 = 192 up, with depth
    // -(10 - 3) = -7. Isometric: 32 * (10 + 2 - 3 - 1) = 256 across and 16 * (20 - 2 - 3 - 2) =
    // 208 up, with depth -(20 - 5) = -15, so tiles nearer the bottom come in front. Hexagonal:
    // columns are three quarters of a tile apart, 24, and odd ones sit half a tile lower, 288 - 16
    // = 272; automatic depth gives 0 there.
    const PositionCase cases[] = {
        {"orthogonal", 32, 32, KTPoint(0, 0), KTPoint(0, 288), false, 0},
        {"orthogonal", 32, 32, KTPoint(2, 3), KTPoint(64, 192), true, -7},
        {"isometric", 64, 32, KTPoint(0, 0), KTPoint(288, 288), true, -20},
        {"isometric", 64, 32, KTPoint(2, 3), KTPoint(288 + 32 * -1, 16 * 13), true, -15},
        {"hexagonal", 32, 32, KTPoint(1, 0), KTPoint(24, 272), true, 0},
        {"hexagonal", 32, 32, KTPoint(2, 0), KTPoint(48, 288), false, 0},
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.tile.x) + "," + std::to_string(c.tile.y));
        // All 100 tiles are filled, so whichever tile a case asks for has a sprite.
        std::vector<uint32_t> ids(100, 2);
        const std::string vertexZ =
            std::string("<properties><property name=\"kt_vertexz\" value=\"") + (c.automatic ? "automatic" : "3") +
            "\"/></properties>";
        // The tile set's tiles are 8x8 while the map's are larger; the expected positions follow
        // from the map's tile size.
        KTTMXTiledMap* map =
            load(mapHeader(c.orientation, 10, 10, static_cast<int>(c.tileWidth), static_cast<int>(c.tileHeight)) +
                 kTileset + " <layer name=\"ground\" width=\"10\" height=\"10\">" + vertexZ +
                 layerData(ids, Encoding::Base64) + "</layer></map>");
        ASSERT_NE(nullptr, map);
        KTTMXLayer* layer = map->layerNamed("ground");
        ASSERT_NE(nullptr, layer);
        EXPECT_TRUE(layer->positionAt(c.tile).equals(c.position));
        KTSprite* tile = layer->tileAt(c.tile);
        ASSERT_NE(nullptr, tile);
        EXPECT_TRUE(tile->getPosition().equals(c.position));
        EXPECT_EQ(static_cast<float>(c.automatic ? c.vertexZ : 3), tile->getVertexZ());
    }
}

TEST_F(KTTMXTiledMapTest, LayerOffsetsMoveTheLayer)
{
    KTTMXTiledMap* ortho = singleLayer("orthogonal", 2, 2, 8, 8, {1, 1, 1, 1}, " x=\"2\" y=\"1\"");
    // The offset counts in tiles with y downwards: 2 * 8 across and -1 * 8 up.
    EXPECT_TRUE(ortho->layerNamed("ground")->getPosition().equals(KTPoint(16, -8)));
    KTTMXTiledMap* iso = singleLayer("isometric", 2, 2, 16, 8, {1, 1, 1, 1}, " x=\"2\" y=\"1\"");
    // Isometric offsets run along the slanted axes: 8 * (2 - 1) = 8 across and 4 * (-2 - 1) = -12
    // up.
    EXPECT_TRUE(iso->layerNamed("ground")->getPosition().equals(KTPoint(8, -12)));
    KTTMXTiledMap* hex = singleLayer("hexagonal", 2, 2, 8, 8, {1, 1, 1, 1}, " x=\"2\" y=\"1\"");
    // Hexagonal layers ignore the offset.
    EXPECT_TRUE(hex->layerNamed("ground")->getPosition().equals(KTPointZero));
}

// Lists the tiles that own a quad, as row * width + column in ascending order. An entry's place in
// the list is the index of its quad in the atlas.
std::vector<int> atlasIndexes(KTTMXLayer* layer)
{
    std::vector<int> indexes;
    ktCArray* array = layer->getAtlasIndexArray();
    for (unsigned i = 0; i < array->count; ++i) {
        // The items hold small numbers stored in pointer-sized slots, so they are converted back
        // and never followed as pointers.
        indexes.push_back(static_cast<int>(reinterpret_cast<intptr_t>(array->items[i])));
    }
    return indexes;
}

TEST_F(KTTMXTiledMapTest, TilesChangeAndDisappearAtRunTime)
{
    KTTMXTiledMap* map = singleLayer("orthogonal", 3, 1, 8, 8, {2, 0, 3});
    KTTMXLayer* layer = map->layerNamed("ground");
    map->setPosition(KTPoint(100, 100));
    EXPECT_EQ((std::vector<int>{0, 2}), atlasIndexes(layer));

    // An empty tile gets its quad between its neighbours.
    layer->setTileGID(4, KTPoint(1, 0));
    // The new entry has to go in at its sorted place, with the quads behind it moved up by one;
    // appended at the end, it would break the match between list and quads.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), atlasIndexes(layer));
    EXPECT_EQ(3u, layer->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(4u, layer->tileGIDAt(KTPoint(1, 0)));

    // A tile without a sprite is rewritten in place, flags included.
    layer->setTileGID(4, KTPoint(0, 0), kKTTMXTileHorizontalFlag);
    EXPECT_EQ(3u, layer->getTextureAtlas()->getTotalQuads());
    ktTMXTileFlags flags;
    // The flags are checked by reading them back because tile 4 is one plain colour and looks the
    // same flipped.
    EXPECT_EQ(4u, layer->tileGIDAt(KTPoint(0, 0), &flags));
    EXPECT_EQ(kKTTMXTileHorizontalFlag, flags);
    draw(map);
    EXPECT_TRUE(colourNear(at(104, 104), kBlue));
    EXPECT_TRUE(colourNear(at(112, 104), kBlue));
    EXPECT_TRUE(colourNear(at(120, 104), kGreen));

    layer->removeTileAt(KTPoint(1, 0));
    EXPECT_EQ(0u, layer->tileGIDAt(KTPoint(1, 0)));
    // Removing a tile takes out its id, its list entry and its quad together.
    EXPECT_EQ((std::vector<int>{0, 2}), atlasIndexes(layer));
    EXPECT_EQ(2u, layer->getTextureAtlas()->getTotalQuads());
    draw(map);
    EXPECT_TRUE(colourNear(at(112, 104), kBackground));
    // The third tile's quad moved from index 2 to 1 but must still be drawn in its old place.
    EXPECT_TRUE(colourNear(at(120, 104), kGreen));

    // Setting id 0 is the same as removing the tile.
    layer->setTileGID(0, KTPoint(2, 0));
    EXPECT_EQ((std::vector<int>{0}), atlasIndexes(layer));
    layer->removeTileAt(KTPoint(2, 0));
    // Removing a tile that is already empty changes nothing, so the one remaining quad stays.
    EXPECT_EQ(1u, layer->getTextureAtlas()->getTotalQuads());
}

TEST_F(KTTMXTiledMapTest, TileSpritesAreMadeOnceAndEmptyTheirTileWhenRemoved)
{
    KTTMXTiledMap* map = singleLayer("orthogonal", 3, 1, 8, 8, {2, 3, 4});
    KTTMXLayer* layer = map->layerNamed("ground");
    map->setPosition(KTPoint(100, 100));

    // The map has a single row, so row 1 is outside and gives null.
    EXPECT_EQ(nullptr, layer->tileAt(KTPoint(1, 1)));
    KTSprite* middle = layer->tileAt(KTPoint(1, 0));
    ASSERT_NE(nullptr, middle);
    // Asking again returns the same sprite. Its tag is the tile's number, row * width + column,
    // which is how it is found again.
    EXPECT_EQ(middle, layer->tileAt(KTPoint(1, 0)));
    EXPECT_EQ(1, middle->getTag());
    EXPECT_EQ(3u, layer->getTextureAtlas()->getTotalQuads());

    // The sprite took over the tile's quad: moving it moves the tile.
    middle->setPosition(KTPoint(8, 8));
    draw(map);
    // The sprite moved from (8, 0) to (8, 8) in the layer, so its old cell is bare and it now
    // covers 108 to 116 up.
    EXPECT_TRUE(colourNear(at(112, 104), kBackground));
    EXPECT_TRUE(colourNear(at(112, 112), kGreen));

    // Children other than tiles are refused.
    layer->addChild(KTSprite::create(), 0, 99);
    // The count of one is the sprite made for the middle tile.
    EXPECT_EQ(1u, layer->getChildrenCount());

    // Changing a tile that has a sprite changes the sprite.
    layer->setTileGID(4, KTPoint(1, 0));
    draw(map);
    // The new picture appears where the sprite was moved to, not in the tile's own cell.
    EXPECT_TRUE(colourNear(at(112, 112), kBlue));

    // Removing the first tile's quad moves the sprite's quad down with it.
    layer->removeTileAt(KTPoint(0, 0));
    // The sprite's quad went from index 1 to 0. A stale index would make its next change write
    // into the third tile's quad.
    EXPECT_EQ(0u, middle->getAtlasIndex());
    draw(map);
    EXPECT_TRUE(colourNear(at(112, 112), kBlue));

    // Removing a tile's sprite as a child also empties the tile, so its id, list entry and quad go
    // just as with removeTileAt. The third tile, which never had a sprite, stays.
    layer->removeChild(middle, true);
    EXPECT_EQ(0u, layer->tileGIDAt(KTPoint(1, 0)));
    EXPECT_EQ((std::vector<int>{2}), atlasIndexes(layer));
    EXPECT_EQ(1u, layer->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(0u, layer->getChildrenCount());
    draw(map);
    EXPECT_TRUE(colourNear(at(112, 112), kBackground));
    EXPECT_TRUE(colourNear(at(120, 104), kBlue));
}

TEST_F(KTTMXTiledMapTest, OutOfRangeAndReleasedTilesAreEmpty)
{
    KTTMXTiledMap* map = singleLayer("orthogonal", 2, 1, 8, 8, {2, 3});
    KTTMXLayer* layer = map->layerNamed("ground");
    // Columns run from 0 to 1 on this map, so 2 is just past the end and -1 just before the start;
    // both read as empty.
    EXPECT_EQ(0u, layer->tileGIDAt(KTPoint(2, 0)));
    EXPECT_EQ(0u, layer->tileGIDAt(KTPoint(-1, 0)));
    // Setting a tile outside the map is ignored and must not write beyond the stored ids.
    layer->setTileGID(2, KTPoint(5, 5));
    EXPECT_EQ(nullptr, layer->tileAt(KTPoint(0, 3)));
    // This gives up the stored tile ids, after which even a tile that was filled reads as empty
    // and no sprite can be made for it.
    layer->releaseMap();
    EXPECT_EQ(0u, layer->tileGIDAt(KTPoint(0, 0)));
    EXPECT_EQ(nullptr, layer->tileAt(KTPoint(0, 0)));
}

TEST_F(KTTMXTiledMapTest, MalformedMapsFail)
{
    EXPECT_EQ(nullptr, KTTMXTiledMap::create(folder.file("missing.tmx").c_str()));
    EXPECT_EQ(nullptr, load("<map version=\"1.0\"><layer"));

    // Unlike loading from a file, creating from text returns a map even when the text is broken,
    // one without layers.
    KTTMXTiledMap* fromText = KTTMXTiledMap::createWithXML("<map", folder.file("").c_str());
    ASSERT_NE(nullptr, fromText);
    EXPECT_EQ(0u, fromText->getChildrenCount());

    const std::string xml = mapHeader("orthogonal", 1, 1, 8, 8) + kTileset +
                            layerElement("ground", 1, 1, layerData({2}, Encoding::Csv)) + "</map>";
    // The second argument is the folder in which the tile-set image is looked for, since text has
    // no place of its own.
    KTTMXTiledMap* fromXML = KTTMXTiledMap::createWithXML(xml.c_str(), folder.file("").c_str());
    ASSERT_NE(nullptr, fromXML);
    EXPECT_NE(nullptr, fromXML->layerNamed("ground"));

    // A tile set whose image cannot be loaded builds no layer.
    std::string log = captureLog([&]() {
        KTTMXTiledMap* noImage = load(mapHeader("orthogonal", 1, 1, 8, 8) +
                                      "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                                      "<image source=\"absent.png\"/></tileset>" +
                                      layerElement("ground", 1, 1, layerData({1}, Encoding::Csv)) + "</map>");
        // Inside the lambda a failed ASSERT leaves just the lambda, so the log is still collected
        // and the check after it still runs.
        ASSERT_NE(nullptr, noImage);
        EXPECT_EQ(0u, noImage->getChildrenCount());
    });
    EXPECT_NE(std::string::npos, log.find("Parse layer failed no tmx layer for 'ground'")) << log;
}

} // namespace
} // namespace test
} // namespace kite
