/*
 * Checks the readers for three sheet forms, text atlas, XML and property list, and the call that
 * chooses between them. Most tests write small sheets into a temporary folder, parse them and
 * compare the frames that land in a cache, or collect the sprites through callbacks. Handmade
 * sheets go into caches of the tests' own, so their names cannot meet those of other tests. The
 * last test loads the sheets from the resources folder beside the program into the shared cache.
 */
#include "framework/extensions/SpriteSheetParser.h"

#include "engine/base/KTDirector.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/render/tests/RenderTestFiles.h"
#include "engine/render/tests/SpriteTestSupport.h"
#include "framework/extensions/SpriteSheetParser_LibGDX.h"
#include "framework/extensions/SpriteSheetParser_SimpleXml.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace qvutil {
namespace {

using kite::KTPoint;
using kite::KTRect;
using kite::KTSize;
using kite::KTSpriteFrame;
using kite::KTSpriteFrameCache;

class SpriteSheetParserTest : public kite::test::SpriteDrawingTest {
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        // Made with new, so it needs init by hand and a release in TearDown.
        cache = new KTSpriteFrameCache();
        cache->init();
    }

    void TearDown() override
    {
        // The frames hold textures, so the cache goes first, while the drawing set-up still
        // stands.
        cache->release();
        SpriteDrawingTest::TearDown();
    }

    std::string writeText(const std::string& name, const std::string& text)
    {
        return folder.write(name, std::vector<unsigned char>(text.begin(), text.end()));
    }

    // A 64 x 32 opaque white image beside the fixtures.
    void writeImage(const std::string& name)
    {
        folder.write(name, kite::ktEncodePngRGBA(64, 32, std::vector<unsigned char>(64 * 32 * 4, 255)));
    }

    std::string sheet(const std::string& base) const { return folder.file(base); }

    static void expectFrame(KTSpriteFrame* frame, const KTRect& rect, bool rotated, const KTPoint& offset,
                            const KTSize& original)
    {
        // A missing frame ends this helper but not the test that called it.
        ASSERT_NE(nullptr, frame);
        const KTRect& r = frame->getRectInPixels();
        EXPECT_FLOAT_EQ(rect.origin.x, r.origin.x);
        EXPECT_FLOAT_EQ(rect.origin.y, r.origin.y);
        EXPECT_FLOAT_EQ(rect.size.width, r.size.width);
        EXPECT_FLOAT_EQ(rect.size.height, r.size.height);
        EXPECT_EQ(rotated, frame->isRotated());
        EXPECT_FLOAT_EQ(offset.x, frame->getOffsetInPixels().x);
        EXPECT_FLOAT_EQ(offset.y, frame->getOffsetInPixels().y);
        EXPECT_FLOAT_EQ(original.width, frame->getOriginalSizeInPixels().width);
        EXPECT_FLOAT_EQ(original.height, frame->getOriginalSizeInPixels().height);
    }

    kite::test::TemporaryFolder folder;
    KTSpriteFrameCache* cache = nullptr;
};

// Header quirks, property forms and line ends of the text atlas in one fixture.
const char* const kAtlas =
    "\n"
    "atlas.png\r\n"
    "size: 64,32\r"
    "format: RGBA4444\n"
    "filter: Linear,Linear\n"
    "repeat: none\n"
    "plain\n"
    "  rotate: false\n"
    "  xy: 2, 4\n"
    "  size: 10,12\n"
    "  orig: 14,20\n"
    "  offset: 1,3\n"
    "  index: -1\n"
    "turned\n"
    "\trotate:true\n"
    "\txy: 7\n"
    "\tsize: 6,8\n"
    "\toffset: 2,5\n"
    "ninety\n"
    "  rotate: 90\n"
    "  size: 4,4\n"
    "  xy: 20,0";

TEST_F(SpriteSheetParserTest, TextAtlasReadsEverySpriteAndTheLastLineWithoutLineEnd)
{
    // The fixture mixes all three line ends, starts with a blank line and indents with blanks or a
    // tab. The order of properties does not matter either: ninety gives its size before its
    // position.
    writeText("atlas.atlas", kAtlas);
    writeImage("atlas.png");
    // The default pixel format is global. The sheet's RGBA4444 must show in its own texture and
    // must not stay behind as the default for later ones.
    const auto before = kite::KTTexture2D::defaultAlphaPixelFormat();
    ASSERT_TRUE(SpriteSheetParser::loadSpriteSheet_LibGDX(sheet("atlas").c_str(), nullptr, cache, 0));
    EXPECT_EQ(before, kite::KTTexture2D::defaultAlphaPixelFormat());

    // The sums below take the offset, add half the trimmed size and subtract half the untrimmed
    // one, which gives the distance between the two centres. For y that is 3 + 6 - 10 = -1, turned
    // to 1 because the axis points the other way.
    KTSpriteFrame* plain = cache->spriteFrameByName("plain");
    // offset x = 1 + 5 - 7, y = -(3 + 6 - 10)
    expectFrame(plain, {2, 4, 10, 12}, false, {-1, 1}, {14, 20});
    ASSERT_NE(nullptr, plain->getTexture());
    EXPECT_EQ(kite::kKTTexture2DPixelFormat_RGBA4444, plain->getTexture()->getPixelFormat());
    // No orig: untrimmed size = size and offset (offset.x, -offset.y); "xy: 7" reads as 0,0.
    expectFrame(cache->spriteFrameByName("turned"), {0, 0, 6, 8}, true, {2, -5}, {6, 8});
    // The word true marks a sprite as rotated; the value 90 does not.
    expectFrame(cache->spriteFrameByName("ninety"), {20, 0, 4, 4}, false, {0, 0}, {4, 4});
}

TEST_F(SpriteSheetParserTest, TextAtlasHeaderEdgeCases)
{
    // Without a page name there is nothing to read and the result is false, while a header without
    // sprites is a valid sheet with no frames. The frames number is just compared with zero.
    const struct {
        const char* text;
        bool result;
        int frames;
    } cases[] = {
        {"", false, 0},
        {"\n\r\n\n", false, 0},
        {"only.png\nsize: 1,1\n", true, 0},
        // "format :" is not the format entry: the texture keeps the default format.
        {"none.png\nformat : RGB565\na\n  xy: 1,1\n  size: 2,2\n", true, 1},
    };
    for (const auto& c : cases) {
        writeText("edge.atlas", c.text);
        // A new cache for each case, so that a frame named a from one case cannot answer for
        // another.
        KTSpriteFrameCache* own = new KTSpriteFrameCache();
        own->init();
        // The pictures named in these texts do not exist; the texture passed in takes their place.
        EXPECT_EQ(c.result, SpriteSheetParser_LibGDX::parse(sheet("edge").c_str(), quadrantTexture(), own, 0))
            << c.text;
        EXPECT_EQ(c.frames != 0, own->spriteFrameByName("a") != nullptr) << c.text;
        own->release();
    }
}

TEST_F(SpriteSheetParserTest, TextAtlasRefusesASecondPage)
{
    // The blank line ends the first page. Parsing still succeeds and keeps the frames of that
    // page, drops what follows and logs it. Looking up two.png makes sure the second page name was
    // not taken for a sprite.
    writeText("pages.atlas", "one.png\nsize: 4,4\na\n  xy: 0,0\n  size: 2,2\n\ntwo.png\nsize: 4,4\nb\n  size: 2,2\n");
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(SpriteSheetParser_LibGDX::parse(sheet("pages").c_str(), quadrantTexture(), cache, 0));
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(nullptr, cache->spriteFrameByName("a"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("b"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("two.png"));
    EXPECT_NE(std::string::npos, log.find("second page")) << log;
}

// Plain, Turned and Outline are valid. Broken has three vertices but an index of 7. The last three
// have an empty name, a negative position and a width of zero, and must not give a frame.
const char* const kXmlSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<TextureAtlas imagePath="sheet.png" width="64" height="32">
  <sprite n="Plain.PNG" x="1" y="2" w="10" h="12" oX="3" oY="4" oW="20" oH="16"/>
  <sprite n="Turned" x="5" y="6" w="30" h="40" r="y"/>
  <sprite n="Outline" x="8" y="0" w="16" h="16" oW="16" oH="16">
    <vertices>0 0 16 16 8 8</vertices>
    <verticesUV>8 0 24 16</verticesUV>
    <triangles>0 1 1</triangles>
  </sprite>
  <sprite n="Broken" x="0" y="0" w="4" h="4">
    <vertices>0 0 4 0 4 4</vertices>
    <verticesUV>0 0 4 0 4 4</verticesUV>
    <triangles>0 1 7</triangles>
  </sprite>
  <sprite n="" x="0" y="0" w="4" h="4"/>
  <sprite n="Negative" x="-1" y="0" w="4" h="4"/>
  <sprite n="Empty" x="0" y="0" w="0" h="4"/>
</TextureAtlas>
)";

TEST_F(SpriteSheetParserTest, XmlSheetFramesAndPolygonCoordinates)
{
    writeText("sheet.xml", kXmlSheet);
    // The texture's 64 by 32 size matters: the polygon's texture coordinates are divided by it. It
    // is not autoreleased, hence the release at the end.
    kite::KTTexture2D* texture = new kite::KTTexture2D();
    std::vector<unsigned char> pixels(64 * 32 * 4, 255);
    texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 32, KTSize(64, 32));
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(SpriteSheetParser::loadSpriteSheet_SimpleXml(sheet("sheet").c_str(), texture, cache, 0));
    const std::string log = ::testing::internal::GetCapturedStdout();

    // The ".PNG" ending goes; offset x = 3 + 5 - 10, y = -(4 + 6 - 8).
    expectFrame(cache->spriteFrameByName("Plain"), {1, 2, 10, 12}, false, {-2, -2}, {20, 16});
    EXPECT_EQ(nullptr, cache->spriteFrameByName("Plain.PNG"));
    // Rotated: the region's sides swap, and so does the untrimmed size.
    expectFrame(cache->spriteFrameByName("Turned"), {5, 6, 40, 30}, true, {0, 0}, {40, 30});
    EXPECT_EQ(nullptr, cache->spriteFrameByName("Turned")->getPolygonData());

    KTSpriteFrame* outline = cache->spriteFrameByName("Outline");
    ASSERT_NE(nullptr, outline);
    const kite::PolygonData* polygon = outline->getPolygonData();
    ASSERT_NE(nullptr, polygon);
    // The shorter coordinate list decides: two vertices; y turned upwards from the bottom edge.
    ASSERT_EQ(2u, polygon->vertices.size());
    // Vertex positions are in points, so pixels are divided by the content scale. Texture
    // coordinates are fractions of the texture and do not depend on it.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    EXPECT_FLOAT_EQ(0.0f, polygon->vertices[0].x);
    // A y of 0 is the top edge of the 16 pixel high sprite and becomes 16 - 0 = 16; the second
    // vertex has 16 and becomes 0.
    EXPECT_FLOAT_EQ(16.0f / scale, polygon->vertices[0].y);
    EXPECT_FLOAT_EQ(8.0f / 64.0f, polygon->vertices[0].u);
    EXPECT_FLOAT_EQ(0.0f, polygon->vertices[0].v);
    EXPECT_FLOAT_EQ(16.0f / scale, polygon->vertices[1].x);
    EXPECT_FLOAT_EQ(0.0f, polygon->vertices[1].y);
    EXPECT_FLOAT_EQ(24.0f / 64.0f, polygon->vertices[1].u);
    EXPECT_FLOAT_EQ(16.0f / 32.0f, polygon->vertices[1].v);
    // The highest index, 1, is within the two vertices that remain, so the outline is accepted.
    EXPECT_EQ((std::vector<int16_t>{0, 1, 1}), polygon->indices);

    // An index past the vertices keeps the frame but refuses its outline.
    ASSERT_NE(nullptr, cache->spriteFrameByName("Broken"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("Broken")->getPolygonData());
    EXPECT_NE(std::string::npos, log.find("Broken")) << log;
    for (const char* invalid : {"", "Negative", "Empty"}) {
        EXPECT_EQ(nullptr, cache->spriteFrameByName(invalid)) << invalid;
    }
    texture->release();
}

TEST_F(SpriteSheetParserTest, XmlSheetKeepsTheFirstFrameOfAName)
{
    writeText("first.xml", R"(<TextureAtlas><sprite n="a" x="1" y="1" w="2" h="2"/></TextureAtlas>)");
    writeText("second.xml", R"(<TextureAtlas><sprite n="a" x="5" y="5" w="2" h="2"/></TextureAtlas>)");
    SpriteSheetParser_SimpleXml::parse(sheet("first").c_str(), quadrantTexture(), cache, 0);
    KTSpriteFrame* first = cache->spriteFrameByName("a");
    // The path carries its ending here and not in the call above; the reader takes both.
    SpriteSheetParser_SimpleXml::parse(sheet("second.xml").c_str(), quadrantTexture(), cache, 0);
    // The same pointer shows that the frame was not replaced, and the x of 1 below that it was not
    // overwritten with the second sheet's 5.
    EXPECT_EQ(first, cache->spriteFrameByName("a"));
    EXPECT_FLOAT_EQ(1.0f, first->getRectInPixels().origin.x);
}

TEST_F(SpriteSheetParserTest, XmlFrameNamesFollowFlagBitZero)
{
    writeText("names.xml", R"(<TextureAtlas>
      <sprite n="a.PNG" x="0" y="0" w="1" h="1"/><sprite n="b" x="0" y="0" w="1" h="1"/></TextureAtlas>)");
    std::vector<std::string> names;
    ParserCallbacks callbacks;
    // With callbacks the sprites are handed to this function, and neither a cache nor a texture is
    // needed.
    callbacks.onSprite = [&names](const SpriteData& sprite) { names.push_back(sprite.name); };
    EXPECT_TRUE(SpriteSheetParser_SimpleXml::parse(sheet("names").c_str(), callbacks, 1));
    // With the bit set, a name keeps its ending as written and a bare one gets .png added. With
    // the bit clear, the ending is cut whatever its case, and a bare name stays bare.
    EXPECT_EQ((std::vector<std::string>{"a.PNG", "b.png"}), names);
    names.clear();
    EXPECT_TRUE(SpriteSheetParser_SimpleXml::parse(sheet("names").c_str(), callbacks, 0));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);
    // A sheet that does not exist is reported through the result.
    EXPECT_FALSE(SpriteSheetParser_SimpleXml::parse(sheet("missing").c_str(), callbacks, 0));
}

TEST_F(SpriteSheetParserTest, NumberLists)
{
    // Runs of blanks separate numbers. A part that does not start like a number reads as 0, as x6
    // does, and 7y gives the digits before the letter. A lone number without a blank gives an
    // empty list.
    const struct {
        const char* text;
        std::vector<int32_t> numbers;
    } cases[] = {
        {"1 2 3", {1, 2, 3}},
        {"  4  -5 x6 7y", {4, -5, 0, 7}},
        {"42", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.numbers, SpriteSheetParser_SimpleXml::parseNumberList(c.text, static_cast<int>(strlen(c.text))))
            << c.text;
    }
}

TEST_F(SpriteSheetParserTest, DispatchPrefersTheTextAtlasThenXmlThenPropertyList)
{
    // The name both exists as text atlas and as XML with different frames, so the cache shows
    // which was read; list exists as a property list alone.
    writeText("both.atlas", "both.png\nfrom-atlas\n  xy: 0,0\n  size: 2,2\n");
    writeText("both.xml", R"(<TextureAtlas><sprite n="from-xml" x="0" y="0" w="2" h="2"/></TextureAtlas>)");
    writeText("list.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>from-plist</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{4,4}}</string><key>sourceSize</key><string>{4,4}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)");
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    // Set to true first, so that a load that turned the notice off while looking for files and did
    // not turn it back on would show below.
    files->setPopupNotify(true);
    EXPECT_TRUE(SpriteSheetParser::loadSpriteSheet(sheet("both").c_str(), quadrantTexture(), cache, 0));
    EXPECT_TRUE(SpriteSheetParser::loadSpriteSheet(sheet("list").c_str(), quadrantTexture(), cache, 0));
    EXPECT_TRUE(files->isPopupNotify());
    EXPECT_NE(nullptr, cache->spriteFrameByName("from-atlas"));
    EXPECT_EQ(nullptr, cache->spriteFrameByName("from-xml"));
    EXPECT_NE(nullptr, cache->spriteFrameByName("from-plist"));
    // No sheet of this name exists in any of the forms, so the load fails.
    EXPECT_FALSE(SpriteSheetParser::loadSpriteSheet(sheet("no-image").c_str(), 0));
}

// Follows the Linux link to the running program and swaps the file name for resources, so
// /opt/build/test gives /opt/build/resources/. readlink does not end the text with a zero, which
// is why the length is passed on. If it fails, the path is empty and the result is /resources/.
std::string resourcesFolder()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string executable(path, length > 0 ? static_cast<size_t>(length) : 0);
    return executable.substr(0, executable.rfind('/')) + "/resources/";
}

// The bundle's generated sheets load through the readers, outlines included.
TEST_F(SpriteSheetParserTest, GeneratedSheetsFillTheFrameCache)
{
    const std::string root = resourcesFolder();
    // The flag tells whether the named frame must come with an outline; a frame without one must
    // report null and not an empty polygon.
    const struct {
        const char* sheet;
        const char* frame;
        bool polygon;
    } cases[] = {
        {"gfx/tileset", "TileSnow1", true},
        {"gfx/units-german", "Fighter-German", true},
        {"gfx/units-soviet", "Tank-Soviet", false},
        {"gfx/tileSelection", "TileSelectionPath", false},
        {"gfx/hudMenu", "IconPlayPressed", false},
        {"gfx/hudGame", "hud_console_button_A.png", false},
        {"gfx/explosions", "Explosion414", false},
    };
    for (const auto& c : cases) {
        // This overload is given no cache and fills the shared one, where the lookups below expect
        // the frames.
        ASSERT_TRUE(SpriteSheetParser::loadSpriteSheet((root + c.sheet).c_str(), 0)) << c.sheet;
        KTSpriteFrame* frame = KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(c.frame);
        ASSERT_NE(nullptr, frame) << c.frame;
        EXPECT_EQ(c.polygon, frame->getPolygonData() != nullptr) << c.frame;
    }
    // Every sheet the scenes load, read by the framework's readers, provides every referenced frame.
    std::ifstream list(std::string(ASHVALE_SOURCE_DIR) + "/content/art/referenced.frames");
    std::vector<std::string> frames;
    // A line that starts with the six characters of "sheet " names a sheet to load. Empty lines
    // and those starting with # are skipped, and the rest are frame names. They are collected
    // first and looked up later, so a frame may be listed before its sheet.
    for (std::string line; std::getline(list, line);) {
        if (line.rfind("sheet ", 0) == 0) {
            EXPECT_TRUE(SpriteSheetParser::loadSpriteSheet((root + line.substr(6)).c_str(), 0)) << line;
        } else if (!line.empty() && line[0] != '#') {
            frames.push_back(line);
        }
    }
    // A list that cannot be opened yields no lines, and the loop below would then pass without
    // checking a thing; this minimum catches that.
    EXPECT_GT(frames.size(), 500u);
    for (const std::string& name : frames) {
        EXPECT_NE(nullptr, KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str())) << name;
    }
    // The hex tile fixes the map geometry: 34 x 40 points.
    KTSpriteFrame* tile = KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("TileSnow1");
    // This is the untrimmed size in points, unlike the pixel sizes compared in expectFrame, so it
    // does not shrink when a sheet stores the tile trimmed.
    EXPECT_FLOAT_EQ(34.0f, tile->getOriginalSize().width);
    EXPECT_FLOAT_EQ(40.0f, tile->getOriginalSize().height);
}

} // namespace
} // namespace qvutil
