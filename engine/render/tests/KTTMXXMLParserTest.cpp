/*
 * Feeds small TMX maps to the map reader and checks what comes back: layer tiles, tile sets,
 * objects, properties and log lines. Maps arrive either as text through formatWithXML or, when
 * paths and neighbouring files matter, as files that load writes into the fixture's temporary
 * folder. Three outcomes are told apart: a complete map, a map returned with a logged complaint
 * and some content left out, and a null result. Tests about messages run the parser inside
 * captureLog and search the captured text afterwards. The tile set rectangle tests fill in a tile
 * set by hand and involve no parsing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/render/KTTMXObjectGroup.h"
#include "engine/render/KTTMXXMLParser.h"
#include "engine/render/tests/RenderTestFiles.h"
#include "engine/render/tests/TileMapFixtures.h"

using namespace kite;
using namespace kite::test;

namespace {

// Six entries fill a 3 x 2 layer. They include an empty cell (0) and three ids carrying flag bits,
// so a decoder that dropped zeros or masked flags would fail the comparison.
const std::vector<uint32_t> kIds = {1, 2, 0, 3 | kKTTMXTileHorizontalFlag, 4 | kKTTMXTileVerticalFlag,
                                    2 | kKTTMXTileDiagonalFlag};

std::string stringValue(KTDictionary* dictionary, const char* key)
{
    auto* value = dynamic_cast<KTString*>(dictionary->objectForKey(std::string(key)));
    return value ? value->getCString() : "<none>";
}

// The cast is unchecked and so is the index, so the caller must know that the map is not null and
// holds that many layers.
KTTMXLayerInfo* layerAt(KTTMXMapInfo* info, unsigned index)
{
    return static_cast<KTTMXLayerInfo*>(info->getLayers()->objectAtIndex(index));
}

// Returns what the body printed to stdout, which is where the parser's messages are looked for.
// GoogleTest allows one stdout capture at a time, so calls must not be nested.
std::string captureLog(const std::function<void()>& body)
{
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}

// Tests hold the parsed objects as raw pointers and do not release them; the autorelease pool
// opened before each test is popped after it. Nothing taken from a map may be used past the test
// body. The folder member is destroyed after TearDown, so its files outlast the pool.
class KTTMXXMLParserTest : public ::testing::Test {
protected:
    void SetUp() override { KTPoolManager::sharedPoolManager()->push(); }
    void TearDown() override { KTPoolManager::sharedPoolManager()->pop(); }

    // Goes through a real file so that relative image and tile set names have a directory to
    // resolve against. Loading the same name again writes the file again.
    KTTMXMapInfo* load(const std::string& name, const std::string& xml)
    {
        return KTTMXMapInfo::formatWithTMXFile(folder.write(name, std::vector<unsigned char>(xml.begin(), xml.end())).c_str());
    }

    TemporaryFolder folder;
};

// One row of the decoding table: the orientation as spelled in the XML, the constant it must
// become, and the way the layer data is packed.
struct EncodingCase {
    const char* orientationName;
    int orientation;
    Encoding encoding;
};

TEST_F(KTTMXXMLParserTest, EveryOrientationAndEncodingDecodesTheLayer)
{
    const EncodingCase cases[] = {
        {"orthogonal", KTTMXOrientationOrtho, Encoding::Base64},
        {"isometric", KTTMXOrientationIso, Encoding::Zlib},
        {"hexagonal", KTTMXOrientationHex, Encoding::Gzip},
        {"orthogonal", KTTMXOrientationOrtho, Encoding::Csv},
    };
    for (const EncodingCase& c : cases) {
        // A failure inside the loop would otherwise not say which row it belongs to; the trace
        // adds the orientation and the encoding's number.
        SCOPED_TRACE(std::string(c.orientationName) + " " + std::to_string(static_cast<int>(c.encoding)));
        const std::string xml = mapHeader(c.orientationName, 3, 2, 32, 16) +
                                " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"32\" tileheight=\"16\">\n"
                                "  <image source=\"ground.png\" width=\"64\" height=\"32\"/>\n </tileset>\n" +
                                layerElement("floor", 3, 2, layerData(kIds, c.encoding)) + "</map>\n";
        KTTMXMapInfo* info = load("map.tmx", xml);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.orientation, info->getOrientation());
        EXPECT_TRUE(info->getMapSize().equals(KTSize(3, 2)));
        EXPECT_TRUE(info->getTileSize().equals(KTSize(32, 16)));
        ASSERT_EQ(1u, info->getLayers()->count());
        KTTMXLayerInfo* layer = layerAt(info, 0);
        EXPECT_EQ("floor", layer->name);
        // This has to stop the test on null, because the next check builds a vector from the raw
        // pointer.
        ASSERT_NE(nullptr, layer->tiles);
        // The length 6 is 3 x 2, since the tile array carries no count of its own. Flag bits must
        // survive decoding: entry 3 is still 3 with the horizontal flag set.
        EXPECT_EQ(kIds, std::vector<uint32_t>(layer->tiles, layer->tiles + 6));
        EXPECT_TRUE(layer->visible);
        EXPECT_EQ(255, layer->opacity);

        ASSERT_EQ(1u, info->getTilesets()->count());
        auto* tileset = static_cast<KTTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(0));
        EXPECT_EQ("ground", tileset->name);
        EXPECT_EQ(1u, tileset->firstGid);
        EXPECT_TRUE(tileset->tileSize.equals(KTSize(32, 16)));
        // The image name becomes a path beside the map. The test writes no ground.png, so a
        // missing image does not stop the map from loading.
        EXPECT_EQ(folder.file("ground.png"), tileset->sourceImage);
    }
}

// Guards against decoding settings leaking from one layer to the next. A compressed layer comes
// first, so a leftover gzip setting would spoil the plain base64 layer after it, and a leftover
// base64 setting would spoil the CSV one.
TEST_F(KTTMXXMLParserTest, LayersMixingEncodingsEachDecodeTheirOwn)
{
    const std::vector<uint32_t> ids = {5, 6, 7, 8};
    const std::string xml = mapHeader("orthogonal", 2, 2, 8, 8) +
                            "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"/>" +
                            layerElement("a", 2, 2, layerData(ids, Encoding::Gzip)) +
                            layerElement("b", 2, 2, layerData(ids, Encoding::Base64)) +
                            layerElement("c", 2, 2, layerData(ids, Encoding::Csv)) + "</map>";
    KTTMXMapInfo* info = load("mixed.tmx", xml);
    ASSERT_NE(nullptr, info);
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, layerAt(info, i)->tiles);
        EXPECT_EQ(ids, std::vector<uint32_t>(layerAt(info, i)->tiles, layerAt(info, i)->tiles + 4));
    }
}

TEST_F(KTTMXXMLParserTest, LayerAttributesAndObjects)
{
    const std::string xml =
        mapHeader("orthogonal", 10, 10, 32, 32) +
        " <properties><property name=\"music\" value=\"march.ogg\"/></properties>\n" +
        layerElement("hidden", 1, 1, layerData({1}, Encoding::Base64), " visible=\"0\" opacity=\"0.5\" x=\"2\" y=\"3\"") +
        layerElement("shown", 1, 1, layerData({1}, Encoding::Base64), " visible=\"false\"") +
        " <objectgroup name=\"spawns\" x=\"1\" y=\"2\">\n"
        "  <properties><property name=\"team\" value=\"red\"/></properties>\n"
        "  <object name=\"hq\" type=\"base\" x=\"10\" y=\"32\" width=\"24\" height=\"16\">\n"
        "   <properties><property name=\"hp\" value=\"50\"/></properties>\n"
        "  </object>\n"
        "  <object name=\"path\" x=\"0\" y=\"0\"><polygon points=\"0,0 5,-7 10,3\"/></object>\n"
        " </objectgroup>\n</map>\n";
    KTTMXMapInfo* info = load("objects.tmx", xml);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ("march.ogg", stringValue(info->getProperties(), "music"));

    KTTMXLayerInfo* hidden = layerAt(info, 0);
    EXPECT_FALSE(hidden->visible);
    // Opacity is scaled to 0..255 and truncated: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(127, hidden->opacity);
    EXPECT_TRUE(hidden->offset.equals(KTPoint(2, 3)));
    // This layer says visible="false" and still counts as visible, while "0" hid the layer before
    // it.
    EXPECT_TRUE(layerAt(info, 1)->visible);

    ASSERT_EQ(1u, info->getObjectGroups()->count());
    auto* group = static_cast<KTTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    EXPECT_STREQ("spawns", group->getGroupName());
    // The group's offset is written in tiles and kept in pixels: 1 * 32 = 32 and 2 * 32 = 64.
    EXPECT_TRUE(group->getPositionOffset().equals(KTPoint(32, 64)));
    EXPECT_STREQ("red", group->propertyNamed("team")->getCString());
    EXPECT_EQ(nullptr, group->propertyNamed("missing"));

    KTDictionary* hq = group->objectNamed("hq");
    ASSERT_NE(nullptr, hq);
    EXPECT_EQ("base", stringValue(hq, "type"));
    EXPECT_EQ("24", stringValue(hq, "width"));
    EXPECT_EQ("", stringValue(hq, "gid"));
    // The group's pixel offset is added to the object's own x: 10 + 32 = 42.
    EXPECT_EQ("42", stringValue(hq, "x"));
    // 320 - 16 - 32, less the group's 64-pixel offset.
    EXPECT_EQ("208", stringValue(hq, "y"));
    // An object's custom properties land in the same dictionary as its built-in attributes, so
    // both are read with the same lookup.
    EXPECT_EQ("50", stringValue(hq, "hp"));

    KTDictionary* path = group->objectNamed("path");
    ASSERT_NE(nullptr, path);
    auto* points = dynamic_cast<KTArray*>(path->objectForKey(std::string("points")));
    ASSERT_NE(nullptr, points);
    ASSERT_EQ(3u, points->count());
    // Polygon points get the group's offset added: x is 5 + 32 = 37 and y is -7 + 64 = 57. Unlike
    // the object's own y, a point's y is not subtracted from the map height.
    EXPECT_EQ("37", stringValue(static_cast<KTDictionary*>(points->objectAtIndex(1)), "x"));
    EXPECT_EQ("57", stringValue(static_cast<KTDictionary*>(points->objectAtIndex(1)), "y"));
    EXPECT_EQ(nullptr, group->objectNamed("nobody"));
}

// The flip in isolation, with no group offset. The map is 10 * 32 = 320 pixels high, so an object
// at y 32 with height 16 ends up at 320 - 32 - 16 = 272, while x stays as written.
TEST_F(KTTMXXMLParserTest, ObjectYIsFlippedToABottomUpAxis)
{
    KTTMXMapInfo* info = KTTMXMapInfo::formatWithXML(
        (mapHeader("orthogonal", 10, 10, 32, 32) +
         "<objectgroup name=\"g\"><object name=\"o\" x=\"4\" y=\"32\" height=\"16\"/></objectgroup></map>")
            .c_str(),
        "");
    ASSERT_NE(nullptr, info);
    KTDictionary* object = static_cast<KTTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0))->objectNamed("o");
    EXPECT_EQ("272", stringValue(object, "y"));
    EXPECT_EQ("4", stringValue(object, "x"));
}

// Covers tile properties declared inside the map and in a separate tile set file. Both end up in
// one dictionary for the whole map, keyed by global id rather than by the tile's id within its
// set.
TEST_F(KTTMXXMLParserTest, TilePropertiesAndExternalTilesets)
{
    const std::string tsx = "<?xml version=\"1.0\"?>\n<tileset name=\"units\" firstgid=\"99\" tilewidth=\"16\" "
                            "tileheight=\"16\" spacing=\"2\" margin=\"1\">\n"
                            " <image source=\"units.png\"/>\n"
                            " <tile id=\"3\"><properties><property name=\"kind\" value=\"tank\"/></properties></tile>\n"
                            "</tileset>\n";
    // The tile set file has to exist before the map is loaded, because the map refers to it by
    // name.
    folder.write("units.tsx", std::vector<unsigned char>(tsx.begin(), tsx.end()));
    const std::string xml = mapHeader("orthogonal", 2, 1, 16, 16) +
                            " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"16\" tileheight=\"16\">\n"
                            "  <tile id=\"0\"><properties><property name=\"walk\" value=\"yes\"/></properties></tile>\n"
                            " </tileset>\n"
                            " <tileset firstgid=\"10\" source=\"units.tsx\"/>\n" +
                            layerElement("l", 2, 1, layerData({1, 13}, Encoding::Csv)) + "</map>";
    KTTMXMapInfo* info = load("external.tmx", xml);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(2u, info->getTilesets()->count());
    auto* units = static_cast<KTTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(1));
    EXPECT_EQ("units", units->name);
    // The map's firstgid of 10 wins over the 99 written in the tile set file; global ids are
    // assigned by the map that uses the set.
    EXPECT_EQ(10u, units->firstGid);
    EXPECT_EQ(2u, units->spacing);
    EXPECT_EQ(1u, units->margin);
    EXPECT_EQ(folder.file("units.png"), units->sourceImage);

    KTDictionary* tiles = info->getTileProperties();
    // The key is the set's first id plus the tile's own: 1 + 0 = 1 here, and 10 + 3 = 13 for the
    // external set. The intptr_t conversion selects the integer lookup.
    EXPECT_EQ("yes", stringValue(static_cast<KTDictionary*>(tiles->objectForKey(intptr_t(1))), "walk"));
    EXPECT_EQ("tank", stringValue(static_cast<KTDictionary*>(tiles->objectForKey(intptr_t(13))), "kind"));
}

TEST_F(KTTMXXMLParserTest, RectForGIDSkipsMarginAndSpacing)
{
    KTTMXTilesetInfo tileset;
    tileset.firstGid = 5;
    tileset.margin = 1;
    tileset.spacing = 2;
    tileset.tileSize = KTSize(32, 32);
    tileset.imageSize = KTSize(200, 100);
    // Global id 12 is local tile 7. Tiles repeat every 32 + 2 = 34 pixels, so five fit across 200,
    // which puts tile 7 in column 2 of row 1: x = 1 + 2 * 34 = 69, y = 1 + 1 * 34 = 35.
    EXPECT_TRUE(tileset.rectForGID(5 + 7).equals(KTRect(69, 35, 32, 32)));
    // Flag bits must be masked off before the subtraction; left in, they would make the local id
    // enormous.
    EXPECT_TRUE(tileset.rectForGID((5 + 7) | kKTFlipedAll).equals(KTRect(69, 35, 32, 32)));
    EXPECT_TRUE(tileset.rectForGID(5).equals(KTRect(1, 1, 32, 32)));

    // An image narrower than a tile is one column.
    tileset.imageSize = KTSize(20, 100);
    // Local tile 1 drops to the second row: y = 1 + 34 = 35. Plain division would give zero
    // columns here, and then a division by zero.
    EXPECT_TRUE(tileset.rectForGID(6).equals(KTRect(1, 35, 32, 32)));
}

// An unknown version and an unknown orientation are each logged, yet the map is returned with its
// size filled in. The XML comment after the root element must not upset the reader either.
TEST_F(KTTMXXMLParserTest, WarningsKeepReading)
{
    KTTMXMapInfo* info = nullptr;
    // The assertions stay outside the captured body. GoogleTest prints failures to stdout, so one
    // raised inside would vanish into the log, and an ASSERT would leave just the lambda.
    const std::string log = captureLog([&]() {
        info = KTTMXMapInfo::formatWithXML(
            "<map version=\"0.9\" orientation=\"staggered\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
            "</map><!-- after -->",
            "res");
    });
    ASSERT_NE(nullptr, info);
    EXPECT_NE(std::string::npos, log.find("Warning: kite: TMXFormat: Unsupported TMX version: 0.9"));
    EXPECT_NE(std::string::npos, log.find("Warning: kite: TMXFomat: Unsupported orientation: 0"));
    EXPECT_TRUE(info->getMapSize().equals(KTSize(1, 1)));
}

// Properties with no enclosing map, layer, group, object or tile are dropped. The result is still
// a map object, with an empty property dictionary, so a missing map element is not by itself a
// failure.
TEST_F(KTTMXXMLParserTest, PropertyWithoutParentIsOnlyLogged)
{
    KTTMXMapInfo* info = nullptr;
    const std::string log = captureLog([&]() {
        info = KTTMXMapInfo::formatWithXML("<properties><property name=\"a\" value=\"b\"/></properties>", "");
    });
    ASSERT_NE(nullptr, info);
    EXPECT_NE(std::string::npos, log.find("Warning: TMX tile map: Parent element is unsupported. Cannot add property "
                                          "named 'a' with value 'b'"));
    EXPECT_EQ(0u, info->getProperties()->count());
}

// The data field holds the whole data element, attributes included, and message is a fragment the
// log must contain.
struct BrokenDataCase {
    const char* what;
    std::string data;
    const char* message;
};

// Bad layer data costs the layer its tiles but not the map its existence: the layer stays in the
// list with a null tile pointer. Code that walks the layers must therefore check tiles before
// reading them.
TEST_F(KTTMXXMLParserTest, UndecodableLayerDataLeavesTheLayerWithoutTiles)
{
    // These are raw, uncompressed ids. Labelled as zlib they pass the base64 step and fail at
    // inflating, which separates the two error messages.
    const std::vector<unsigned char> fourIds = littleEndianIds({1, 2, 3, 4});
    const BrokenDataCase cases[] = {
        {"bad base64", "<data encoding=\"base64\">@@@@</data>", "Error: kite: TiledMap: decode data error"},
        {"not zlib", "<data encoding=\"base64\" compression=\"zlib\">" + base64Encode(fourIds) + "</data>",
         "Error: kite: TiledMap: inflate data error"},
        {"too few ids", "<data encoding=\"base64\">" + base64Encode(littleEndianIds({1, 2, 3})) + "</data>",
         "Error: kite: TiledMap: layer data holds fewer tiles than the layer"},
        {"csv too short", "<data encoding=\"csv\">1,2,3</data>", "Error: kite: TiledMap: decode data error"},
        {"csv not numbers", "<data encoding=\"csv\">1,x,3,4</data>", "Error: kite: TiledMap: decode data error"},
    };
    for (const BrokenDataCase& c : cases) {
        SCOPED_TRACE(c.what);
        KTTMXMapInfo* info = nullptr;
        const std::string log = captureLog([&]() {
            info = KTTMXMapInfo::formatWithXML(
                (mapHeader("orthogonal", 2, 2, 8, 8) + layerElement("l", 2, 2, c.data) + "</map>").c_str(), "");
        });
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(nullptr, layerAt(info, 0)->tiles);
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    }
}

// Null is the answer for empty text, mismatched tags, a file that does not exist and a file cut
// off inside a tag.
TEST_F(KTTMXXMLParserTest, UnreadableInputFails)
{
    EXPECT_EQ(nullptr, KTTMXMapInfo::formatWithXML("", ""));
    EXPECT_EQ(nullptr, KTTMXMapInfo::formatWithXML("<map><layer></map>", ""));
    EXPECT_EQ(nullptr, KTTMXMapInfo::formatWithTMXFile(folder.file("missing.tmx").c_str()));
    EXPECT_EQ(nullptr, load("broken.tmx", "<map version=\"1.0\"><tileset"));
}

// Unlike the broken data rows, each row here is a complete map, and the expected result is no map
// at all.
struct RefusedMapCase {
    const char* what;
    std::string xml;
    const char* message;
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Maps that are broken or use what this reader cannot draw fail with one log line saying what.
TEST_F(KTTMXXMLParserTest, RefusesWhatItCannotReadWithOneLogLine)
{
    const std::string tileset = "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                                "<image source=\"t.png\"/></tileset>";
    const std::string csv = layerData({1, 2, 3, 4}, Encoding::Csv);
    auto map = [&](const std::string& body) { return mapHeader("orthogonal", 2, 2, 8, 8) + body + "</map>"; };
    // Leaves width and height to the caller, so each row can supply its own sizes. The data always
    // holds four ids, which suits a 2 x 2 layer.
    auto layer = [&](const std::string& attributes) {
        return "<layer name=\"l\"" + attributes + ">" + csv + "</layer>";
    };
    // The numbers sit at arithmetic limits. 1e39 is beyond a float's range, and 33333333 is odd
    // and above 2^24, so a float cannot hold it exactly. 65536 x 65537 is 2^32 + 65536, which
    // would wrap to 65536 in 32 bits. 65535 x 65535 still fits in 32 bits as a count, but not once
    // multiplied by four bytes per id. The oversized rows also carry too few ids, yet the size
    // message is expected, so the size must be judged before the data can be blamed.
    const RefusedMapCase cases[] = {
        {"zstd layer", map(tileset + "<layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"base64\" "
                                      "compression=\"zstd\">KLUv/QBYIQAAAQAAAA==</data></layer>"),
         "layer data compression 'zstd' is not supported"},
        {"layer data as XML tiles", map(tileset + "<layer name=\"l\" width=\"1\" height=\"1\"><data><tile gid=\"1\"/>"
                                                  "</data></layer>"),
         "layer data encoding '' is not supported"},
        {"image collection", map("<tileset firstgid=\"1\" name=\"c\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"0\">"
                                 "<image source=\"a.png\"/></tile></tileset>"),
         "image-collection tile sets"},
        {"hexagonal staggered along y",
         "<map version=\"1.0\" orientation=\"hexagonal\" staggeraxis=\"y\" width=\"2\" height=\"2\" "
         "tilewidth=\"8\" tileheight=\"8\"></map>",
         "hexagonal maps staggered along y are not supported"},
        {"object template", map("<objectgroup name=\"g\"><object template=\"unit.tx\" x=\"1\" y=\"1\"/></objectgroup>"),
         "object templates are not supported (unit.tx)"},
        {"tile set without tile width",
         map("<tileset firstgid=\"1\" name=\"t\" tileheight=\"8\"><image source=\"t.png\"/></tileset>"),
         "tile set 't' has no usable tile size"},
        {"negative spacing", map("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\" spacing=\"-5\"/>"),
         "tile set 't' has no usable tile size, spacing or margin"},
        {"layer width 1e39", map(tileset + layer(" width=\"1e39\" height=\"2\"")), "layer 'l' size out of range"},
        {"layer height -5", map(tileset + layer(" width=\"2\" height=\"-5\"")), "layer 'l' size out of range"},
        {"layer width 33333333", map(tileset + layer(" width=\"33333333\" height=\"1\"")), "layer 'l' size out of range"},
        {"layer of 65536 x 65537 tiles", map(tileset + layer(" width=\"65536\" height=\"65537\"")),
         "layer 'l' size out of range"},
        {"csv layer of 65535 x 65535 tiles", map(tileset + layer(" width=\"65535\" height=\"65535\"")),
         "layer 'l' size out of range"},
        {"opacity 1e39", map(tileset + layer(" width=\"2\" height=\"2\" opacity=\"1e39\"")),
         "layer 'l' opacity out of range"},
        {"opacity -5", map(tileset + layer(" width=\"2\" height=\"2\" opacity=\"-5\"")), "layer 'l' opacity out of range"},
        {"layer offset 1e39", map(tileset + layer(" width=\"2\" height=\"2\" x=\"1e39\"")), "layer 'l' offset out of range"},
        {"map width 1e39", "<map version=\"1.0\" orientation=\"orthogonal\" width=\"1e39\" height=\"1\" "
                           "tilewidth=\"8\" tileheight=\"8\"></map>",
         "map size or tile size out of range"},
        {"object group offset 1e39", map("<objectgroup name=\"g\" x=\"1e39\"/>"), "object group 'g' offset out of range"},
        {"second data in a layer",
         map(tileset + "<layer name=\"l\" width=\"2\" height=\"2\">" + csv + csv + "</layer>"),
         "layer 'l' has a second data element"},
    };
    for (const RefusedMapCase& c : cases) {
        SCOPED_TRACE(c.what);
        KTTMXMapInfo* info = nullptr;
        const std::string log = captureLog([&]() { info = KTTMXMapInfo::formatWithXML(c.xml.c_str(), ""); });
        EXPECT_EQ(nullptr, info);
        // Counting the common prefix proves that the reader stops at the first problem instead of
        // logging follow-up errors; the next check proves that the line names the right cause.
        EXPECT_EQ(1u, occurrences(log, "Error: kite: TMX: TMX text: ")) << log;
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    }
}

TEST_F(KTTMXXMLParserTest, FourthFlagBitIsReadAndMaskedOffTheId)
{
    const uint32_t rotated = 2 | kKTTMXTileRotatedHexagonal120Flag;
    KTTMXMapInfo* info = KTTMXMapInfo::formatWithXML(
        (mapHeader("hexagonal", 2, 1, 8, 8) + layerElement("l", 2, 1, layerData({1, rotated}, Encoding::Csv)) + "</map>")
            .c_str(),
        "");
    ASSERT_NE(nullptr, info);
    // The stored id keeps the rotation bit, as with the other three flags; removing it is left to
    // rectForGID.
    EXPECT_EQ(rotated, layerAt(info, 0)->tiles[1]);

    KTTMXTilesetInfo tileset;
    tileset.firstGid = 1;
    tileset.tileSize = KTSize(8, 8);
    tileset.imageSize = KTSize(16, 16);
    EXPECT_TRUE(tileset.rectForGID(rotated).equals(tileset.rectForGID(2)));
    // The previous check compares two results of the same function, so this one pins the value:
    // local tile 1 in a sheet 16 / 8 = 2 columns wide starts at x 8, y 0.
    EXPECT_TRUE(tileset.rectForGID(rotated).equals(KTRect(8, 0, 8, 8)));
}

// With zero tile width and no spacing the column step is zero, so it must not be used as a
// divisor. Local tile 2 lands in the third row at y = 2 * 8 = 16. The tile set is filled in by
// hand because the parser refuses one without a tile width.
TEST_F(KTTMXXMLParserTest, RectForGIDOfATileSetWithoutWidthStaysInOneColumn)
{
    KTTMXTilesetInfo tileset;
    tileset.firstGid = 1;
    tileset.imageSize = KTSize(64, 64);
    tileset.tileSize = KTSize(0, 8);
    EXPECT_TRUE(tileset.rectForGID(3).equals(KTRect(0, 16, 0, 8)));
}

// A tile set file may hold a tile set and nothing that leads further. Refusing references back to
// the map or on to another file keeps the reader from following a chain or a loop.
TEST_F(KTTMXXMLParserTest, TileSetFilesThatNameTheMapOrAnotherTileSetAreRefused)
{
    const std::string inner = "<?xml version=\"1.0\"?>\n<tileset name=\"inner\" tilewidth=\"8\" tileheight=\"8\"/>\n";
    // The inner file really exists, so the refusal comes from the nesting and not from a missing
    // file.
    folder.write("inner.tsx", std::vector<unsigned char>(inner.begin(), inner.end()));
    const std::string outer = "<?xml version=\"1.0\"?>\n<tileset firstgid=\"1\" source=\"inner.tsx\"/>\n";
    folder.write("outer.tsx", std::vector<unsigned char>(outer.begin(), outer.end()));
    const struct {
        const char* what;
        const char* file;
        std::string source;
        const char* message;
    } cases[] = {
        {"the map itself", "self.tmx", "self.tmx", "a tile set names the map itself as its file"},
        {"a tile set naming another", "nested.tmx", "outer.tsx", "names a further tile set file"},
        {"a map as tile set", "other.tmx", "self.tmx", "holds a map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KTTMXMapInfo* info = nullptr;
        const std::string log = captureLog([&]() {
            info = load(c.file, mapHeader("orthogonal", 1, 1, 8, 8) + "<tileset firstgid=\"1\" source=\"" + c.source +
                                    "\"/></map>");
        });
        EXPECT_EQ(nullptr, info);
        EXPECT_NE(std::string::npos, log.find(c.message)) << log;
    }
}

// Shows the lookup order for an image named by an external tile set: the map's folder first, then
// the folder of the tile set file.
TEST_F(KTTMXXMLParserTest, ExternalTileSetImageIsFoundBesideTheTileSetFile)
{
    const std::string tsx = "<?xml version=\"1.0\"?>\n<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\">"
                            "<image source=\"sheet.png\"/></tileset>\n";
    folder.write("sets/t.tsx", std::vector<unsigned char>(tsx.begin(), tsx.end()));
    // A single byte will do, since the image merely has to exist for its path to be chosen.
    folder.write("sets/sheet.png", {1});
    const std::string xml = mapHeader("orthogonal", 1, 1, 8, 8) + "<tileset firstgid=\"1\" source=\"sets/t.tsx\"/></map>";
    KTTMXMapInfo* info = load("map.tmx", xml);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(folder.file("sets/sheet.png"),
              static_cast<KTTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(0))->sourceImage);

    // An image beside the map comes first.
    folder.write("sheet.png", {1});
    // The path is settled during parsing, so the map has to be loaded again for the new file to
    // count.
    info = load("map.tmx", xml);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(folder.file("sheet.png"), static_cast<KTTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(0))->sourceImage);
}

// A 65535 x 65535 map of 65535-pixel tiles is 4294836225 pixels high, about twice what a 32-bit
// int can hold. Coordinates have to be computed and printed in something wider.
TEST_F(KTTMXXMLParserTest, ObjectCoordinatesBeyondIntAreKept)
{
    KTTMXMapInfo* info = KTTMXMapInfo::formatWithXML(
        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"65535\" height=\"65535\" tilewidth=\"65535\" "
        "tileheight=\"65535\"><objectgroup name=\"g\" x=\"1\"><object name=\"o\" x=\"1\" y=\"1\" width=\"1\" "
        "height=\"1\"><polygon points=\"0,0 2,3\"/></object></objectgroup></map>",
        "");
    ASSERT_NE(nullptr, info);
    auto* group = static_cast<KTTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    auto* object = static_cast<KTDictionary*>(group->getObjects()->objectAtIndex(0));
    EXPECT_EQ("65536", stringValue(object, "x"));
    // The flipped y works out at 4294836225 - 1 - 1 = 4294836223. The check is a lower bound,
    // which leaves room for rounding while still failing on a wrapped or clamped value.
    EXPECT_GT(std::stoll(stringValue(object, "y")), 4294000000LL);
    auto* points = static_cast<KTArray*>(object->objectForKey(std::string("points")));
    ASSERT_NE(nullptr, points);
    // The group's offset of one tile plus the point's own x: 65535 + 2 = 65537. The object's x of
    // 1 is not part of it.
    EXPECT_EQ("65537", stringValue(static_cast<KTDictionary*>(points->objectAtIndex(1)), "x"));
}

// Each stray element lacks the parent it would attach to: a tile and an image without a tile set,
// an object without a group, a polygon without an object, and data without a layer. Reaching for
// the most recent parent would find none, so they must leave no trace in the map.
TEST_F(KTTMXXMLParserTest, StrayElementsAreIgnoredWithoutCrashing)
{
    KTTMXMapInfo* info = KTTMXMapInfo::formatWithXML(
        "<map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<tile id=\"1\"/><image source=\"a.png\"/><object name=\"o\"/><polygon points=\"1,1\"/>"
        "<data encoding=\"base64\">AQAAAA==</data></map>",
        "");
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0u, info->getTileProperties()->count());
    EXPECT_EQ(0u, info->getObjectGroups()->count());
}

} // namespace
