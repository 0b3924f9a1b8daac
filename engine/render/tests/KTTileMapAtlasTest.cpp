/*
 * Loads tile maps from TGA grids built in memory and checks the quads, texture coordinates and
 * drawn pixels that KTTileMapAtlas makes from them. A cell's red value selects its tile, and red 0
 * means an empty cell without a quad. gridTga() builds the grid and tilesPng() the tile image; the
 * fixture writes both to a temporary folder and passes their paths to KTTileMapAtlas::create().
 * Later tests change cells, release the map or supply files that must be refused.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTDictionary.h"
#include "engine/base/KTInteger.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTileMapAtlas.h"
#include "engine/render/ktImageTGA.h"
#include "engine/render/tests/ImageFixtures.h"
#include "engine/render/tests/RenderTestFiles.h"
#include "engine/render/tests/SpriteTestSupport.h"

namespace kite {
namespace test {
namespace {

using testing::Pixel;

// Widens the channels to int, giving a type that EXPECT_EQ can compare and print as numbers.
std::vector<int> rgb(const ktColor3B& colour)
{
    return {colour.r, colour.g, colour.b};
}

struct Cell {
    int x, y;
    ktColor3B value;
};

// An uncompressed TGA of width x height cells, stored bottom-up so that cell row y is image row y.
std::vector<unsigned char> gridTga(int width, int height, const std::vector<Cell>& cells, int depth = 24)
{
    // The first 12 of the 18 TGA header bytes; the 2 at index 2 means uncompressed true colour.
    std::vector<unsigned char> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.push_back(static_cast<unsigned char>(width));
    bytes.push_back(static_cast<unsigned char>(width >> 8));
    bytes.push_back(static_cast<unsigned char>(height));
    bytes.push_back(static_cast<unsigned char>(height >> 8));
    bytes.push_back(static_cast<unsigned char>(depth));
    // A zero descriptor puts the origin at the bottom left, which is what makes the rows run
    // upwards.
    bytes.push_back(0);
    const int bytesPerCell = depth / 8;
    // Cells that are not listed stay zero and so are empty. A 0 x 0 grid leaves just the header.
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * bytesPerCell), 0);
    for (const Cell& cell : cells) {
        // In a 24-bit grid four cells wide, cell (1, 2) starts at byte (2 * 4 + 1) * 3 = 27. TGA
        // stores blue, green, red; at 32 bits the fourth byte stays zero.
        unsigned char* p = &pixels[static_cast<size_t>((cell.y * width + cell.x) * bytesPerCell)];
        p[0] = cell.value.b;
        p[1] = cell.value.g;
        p[2] = cell.value.r;
    }
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// Eight 8x8 tiles, four per row: tile n is plain, coloured by this table (row 0 at the top).
const Pixel kTileColours[8] = {{0, 0, 0, 255},     {255, 0, 0, 255},   {0, 255, 0, 255},     {0, 0, 255, 255},
                               {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}, {255, 255, 255, 255}};

std::vector<unsigned char> tilesPng()
{
    PngFixture png;
    png.width = 32;
    png.height = 16;
    png.pixels.resize(32 * 16 * 4);
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            // Rows run downwards here, unlike in the map: pixel (8, 8) gives 1 * 4 + 1, the top
            // left corner of tile 5.
            const Pixel& p = kTileColours[(y / 8) * 4 + x / 8];
            unsigned char* out = &png.pixels[(y * 32 + x) * 4];
            out[0] = p.r;
            out[1] = p.g;
            out[2] = p.b;
            out[3] = 255;
        }
    }
    return encodePng(png);
}

class KTTileMapAtlasTest : public SpriteDrawingTest {
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        KTPoolManager::sharedPoolManager()->push();
        tiles = folder.write("tiles.png", tilesPng());
    }

    // Returns null when the map is refused. Tiles are 8x8 pixels, and the same map file name is
    // used on each call.
    KTTileMapAtlas* load(const std::vector<unsigned char>& tga)
    {
        return KTTileMapAtlas::create(tiles.c_str(), folder.write("map.tga", tga).c_str(), 8, 8);
    }

    // Sixteen cells with two filled: red 5 at (1, 2) and red 1 at (3, 0). Green and blue are there
    // to show that whole cell values survive.
    KTTileMapAtlas* sample()
    {
        return load(gridTga(4, 4, {{1, 2, ktColor3B{5, 7, 9}}, {3, 0, ktColor3B{1, 0, 0}}}));
    }

    TemporaryFolder folder;
    std::string tiles;
};

TEST_F(KTTileMapAtlasTest, NonEmptyCellsBecomeQuadsColumnByColumn)
{
    KTTileMapAtlas* map = sample();
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(2, map->getItemsToRender());
    EXPECT_TRUE(map->getContentSize().equals(KTSize(32, 32)));
    EXPECT_EQ(2u, map->getTextureAtlas()->getTotalQuads());

    KTDictionary* indexes = map->getPosToAtlasIndex();
    // Column 1 comes before column 3, so (1, 2) gets index 0. Going row by row would have put (3,
    // 0) first.
    EXPECT_EQ(0, static_cast<KTInteger*>(indexes->objectForKey(std::string("1,2")))->getValue());
    EXPECT_EQ(1, static_cast<KTInteger*>(indexes->objectForKey(std::string("3,0")))->getValue());

    const ktColor3B cell = map->tileAt(KTPoint(1, 2));
    EXPECT_EQ((std::vector<int>{5, 7, 9}), rgb(cell));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(map->tileAt(KTPoint(0, 0))));

    // Red 5 is the second tile of the second row: u 8..16 of 32, v 8..16 of 16.
    const ktV3F_C4B_T2F_Quad& quad = map->getTextureAtlas()->getQuads()[0];
    EXPECT_FLOAT_EQ(0.25f, quad.tl.texCoords.u);
    EXPECT_FLOAT_EQ(0.5f, quad.br.texCoords.u);
    EXPECT_FLOAT_EQ(0.5f, quad.tl.texCoords.v);
    EXPECT_FLOAT_EQ(1.0f, quad.br.texCoords.v);
    // Cell (1, 2) times the tile size of 8 puts the lower left corner at (8, 16) and the upper
    // right at (16, 24).
    EXPECT_FLOAT_EQ(8.0f, quad.bl.vertices.x);
    EXPECT_FLOAT_EQ(16.0f, quad.bl.vertices.y);
    EXPECT_FLOAT_EQ(16.0f, quad.tr.vertices.x);
    EXPECT_FLOAT_EQ(24.0f, quad.tr.vertices.y);
}

TEST_F(KTTileMapAtlasTest, DrawsEachCellWithItsTile)
{
    KTTileMapAtlas* map = sample();
    ASSERT_NE(nullptr, map);
    map->setPosition(KTPoint(100, 100));
    clear();
    map->visit();
    // The samples are cell centres: (1, 2) lies at 100 + 8 + 4 = 112 across and 100 + 16 + 4 = 120
    // up. The third sample is in the empty cell (0, 0), where the background must show.
    EXPECT_TRUE(colourNear(at(112, 120), kTileColours[5]));
    EXPECT_TRUE(colourNear(at(128, 104), kTileColours[1]));
    EXPECT_TRUE(colourNear(at(104, 104), kBackground));

    // Changing a filled cell rewrites its quad in place, so the total stays at two and the next
    // draw shows tile 4.
    map->setTile(ktColor3B{4, 0, 0}, KTPoint(1, 2));
    EXPECT_EQ((std::vector<int>{4, 0, 0}), rgb(map->tileAt(KTPoint(1, 2))));
    EXPECT_EQ(2u, map->getTextureAtlas()->getTotalQuads());
    clear();
    map->visit();
    EXPECT_TRUE(colourNear(at(112, 120), kTileColours[4]));
}

TEST_F(KTTileMapAtlasTest, EmptyCellsCannotBeFilled)
{
    KTTileMapAtlas* map = sample();
    ASSERT_NE(nullptr, map);
    ::testing::internal::CaptureStdout();
    // The new value has red 3, so the warning concerns the value already in the cell. Quads are
    // made for filled cells at load time, and an empty cell has none to update.
    map->setTile(ktColor3B{3, 0, 0}, KTPoint(0, 0));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("Warning: kite: Value.r must be non 0."));
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(map->tileAt(KTPoint(0, 0))));
    EXPECT_EQ(2u, map->getTextureAtlas()->getTotalQuads());
}

TEST_F(KTTileMapAtlasTest, ThirtyTwoBitMapsReadTheirCells)
{
    // The filled cell starts at byte 4. Stepping by three bytes would read zeros there and find no
    // cell to render.
    KTTileMapAtlas* map = load(gridTga(2, 1, {{1, 0, ktColor3B{2, 0, 0}}}, 32));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1, map->getItemsToRender());
    EXPECT_EQ((std::vector<int>{2, 0, 0}), rgb(map->tileAt(KTPoint(1, 0))));
}

// Grids whose header claims more than the file holds, or more than any map needs, are refused
// before their cells are allocated or walked.
TEST_F(KTTileMapAtlasTest, GridsLargerThanTheirDataAreRefused)
{
    // Starts from the bare header of an empty grid and overwrites type and size, so the claimed
    // size has no link to the body that follows.
    auto header = [](unsigned char type, int width, int height, int depth, std::vector<unsigned char> body) {
        std::vector<unsigned char> bytes = gridTga(0, 0, {}, depth);
        bytes[2] = type;
        bytes[12] = static_cast<unsigned char>(width);
        bytes[13] = static_cast<unsigned char>(width >> 8);
        bytes[14] = static_cast<unsigned char>(height);
        bytes[15] = static_cast<unsigned char>(height >> 8);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    };
    // The first grid would need over 4 GB. Packet 0x85 repeats one pixel 6 times, far short of 64
    // * 64 = 4096. Packet 0xFF covers 128 pixels, the most a packet can, so 1024 * 1024 pixels
    // would take 8192 packets.
    const struct {
        const char* what;
        std::vector<unsigned char> file;
    } cases[] = {
        {"32-bit grid of 32767 x 32767 from a bare header", header(2, 32767, 32767, 32, {})},
        {"run-length grid cut after one packet", header(10, 64, 64, 24, {0x85, 1, 0, 0})},
        {"run-length grid claiming more pixels than its bytes can hold", header(10, 1024, 1024, 32, {0xFF, 1, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nullptr, load(c.file));
    }
}

TEST_F(KTTileMapAtlasTest, ReleasedOrMissingMapsHaveNoCells)
{
    KTTileMapAtlas* map = sample();
    ASSERT_NE(nullptr, map);
    map->releaseMap();
    EXPECT_EQ(nullptr, map->getTGAInfo());
    EXPECT_EQ(nullptr, map->getPosToAtlasIndex());
    // With the grid gone, reading a cell that was filled gives zeros, and setTile() below has to
    // return without a map to change.
    EXPECT_EQ((std::vector<int>{0, 0, 0}), rgb(map->tileAt(KTPoint(1, 2))));
    map->setTile(ktColor3B{1, 0, 0}, KTPoint(1, 2));

    EXPECT_EQ(nullptr, KTTileMapAtlas::create(tiles.c_str(), folder.file("absent.tga").c_str(), 8, 8));
    // Three bytes are fewer than the 18 of a TGA header.
    EXPECT_EQ(nullptr, load({1, 2, 3}));
    // The map itself is readable here; the absent tile image alone makes creation fail.
    EXPECT_EQ(nullptr, KTTileMapAtlas::create(folder.file("absent.png").c_str(),
                                              folder.write("map.tga", gridTga(1, 1, {})).c_str(), 8, 8));
}

} // namespace
} // namespace test
} // namespace kite
