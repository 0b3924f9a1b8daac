/*
 * Builds sprites from a small four-colour texture, from files and from frames, draws each on a
 * cleared surface and compares single pixels with the colours expected there. Most tests go
 * through one helper that clears, visits the node and samples the result, so each draw stands
 * alone even when a test draws the same sprite several times. Where a rule concerns numbers rather
 * than pixels, such as frame offsets, texture coordinates, vertex colours or blend functions, the
 * tests read the sprite's quad, polygon vertices or getters instead. The fixture base supplies the
 * drawing surface, the quadrant texture and the pixel reader.
 */
#include "engine/render/KTSprite.h"

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/tests/SpriteTestSupport.h"

#include <functional>
#include <utility>
#include <vector>

namespace kite {
namespace test {
namespace {

// One point to read after a draw, in the same point coordinates that sprites are placed in, and
// the colour it must show.
struct Sample {
    float x;
    float y;
    Pixel colour;
};

class KTSpriteTest : public SpriteDrawingTest {
protected:
    // The clear comes before the visit so that pixels left by an earlier call cannot satisfy a
    // sample. A mismatch is reported with its point and the loop goes on, so one failing case
    // shows all its wrong samples.
    void drawAndExpect(KTNode* node, const std::vector<Sample>& samples)
    {
        clear();
        node->visit();
        for (const Sample& s : samples) {
            EXPECT_TRUE(colourNear(at(s.x, s.y), s.colour)) << "at (" << s.x << ", " << s.y << ")";
        }
    }
};

// The quadrant texture shown whole, 16x16 points, centred on (100, 100) unless a case moves it.
TEST_F(KTSpriteTest, WholeTextureDrawsWherePlacedWithEveryTransform)
{
    // Centred on (100, 100), the sprite covers 92 to 108 on both axes, so 96 and 104 are the
    // middles of the quadrants while 90 and 110 lie outside. With the anchor at the corner it
    // covers 100 to 116, which puts (104, 112) in the red quadrant. At scale 2 it covers 84 to
    // 116, so 80 is outside. The 8x8 texture rect becomes the sprite's whole size and covers 96 to
    // 104. Tinting multiplies channels: red times green leaves black, which is the background
    // colour, and red times yellow leaves red.
    const struct {
        const char* name;
        std::function<void(KTSprite*)> setUp;
        std::vector<Sample> samples;
    } cases[] = {
        {"plain", [](KTSprite*) {},
         {{96, 104, kRed}, {104, 104, kGreen}, {96, 96, kBlue}, {104, 96, kYellow}, {90, 100, kBackground},
          {110, 100, kBackground}}},
        {"anchor at the corner", [](KTSprite* s) { s->setAnchorPoint(KTPoint(0.0f, 0.0f)); },
         {{104, 112, kRed}, {112, 104, kYellow}, {98, 104, kBackground}}},
        {"flip x", [](KTSprite* s) { s->setFlipX(true); },
         {{96, 104, kGreen}, {104, 104, kRed}, {96, 96, kYellow}, {104, 96, kBlue}}},
        {"flip y", [](KTSprite* s) { s->setFlipY(true); },
         {{96, 104, kBlue}, {104, 104, kYellow}, {96, 96, kRed}, {104, 96, kGreen}}},
        {"both flips", [](KTSprite* s) { s->setFlipX(true); s->setFlipY(true); },
         {{96, 104, kYellow}, {104, 96, kRed}}},
        // Positive angles turn clockwise.
        {"rotation 90", [](KTSprite* s) { s->setRotation(90.0f); },
         {{96, 104, kBlue}, {104, 104, kRed}, {104, 96, kGreen}, {96, 96, kYellow}}},
        {"scale 2", [](KTSprite* s) { s->setScale(2.0f); },
         {{88, 112, kRed}, {112, 88, kYellow}, {106, 106, kGreen}, {80, 100, kBackground}}},
        {"scale x -1 mirrors", [](KTSprite* s) { s->setScaleX(-1.0f); }, {{96, 104, kGreen}}},
        {"texture rect", [](KTSprite* s) { s->setTextureRect(KTRect(8.0f, 0.0f, 8.0f, 8.0f)); },
         {{98, 98, kGreen}, {102, 102, kGreen}, {94, 100, kBackground}, {106, 100, kBackground}}},
        {"colour tints", [](KTSprite* s) { s->setColor(ktColor3B{255, 0, 0}); },
         {{96, 104, kRed}, {104, 104, kBackground}, {104, 96, kRed}}},
        {"half opacity", [](KTSprite* s) { s->setOpacity(128); },
         {{96, 104, {128, 0, 0, 255}}, {104, 96, {128, 128, 0, 255}}}},
        {"invisible", [](KTSprite* s) { s->setVisible(false); }, {{96, 104, kBackground}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each case keeps one case's flips, scale or colour from reaching the
        // next.
        KTSprite* sprite = KTSprite::createWithTexture(quadrantTexture());
        ASSERT_NE(nullptr, sprite);
        EXPECT_FLOAT_EQ(16.0f, sprite->getContentSize().width);
        sprite->setPosition(KTPoint(100.0f, 100.0f));
        // The case runs after the sprite is placed, so what it sets has the last word.
        c.setUp(sprite);
        drawAndExpect(sprite, c.samples);
    }
}

TEST_F(KTSpriteTest, ChildSpritesDrawInTheirParentsSpace)
{
    KTSprite* parent = KTSprite::createWithTexture(quadrantTexture());
    parent->setPosition(KTPoint(100.0f, 100.0f));
    KTSprite* child = KTSprite::createWithTexture(quadrantTexture(), KTRect(0.0f, 8.0f, 8.0f, 8.0f));
    child->setPosition(KTPoint(40.0f, 8.0f));
    parent->addChild(child);
    // A child's position counts from the parent's bottom-left corner, not from its anchor. The
    // parent covers 92 to 108, so the child's centre is at (92 + 40, 92 + 8) = (132, 100). It is 8
    // wide and begins at 128, which leaves 126 as background. Its rect starts 8 down from the top
    // of the texture, in the blue quadrant.
    drawAndExpect(parent, {{96, 104, kRed}, {132, 100, kBlue}, {126, 100, kBackground}});
}

TEST_F(KTSpriteTest, EmptySpriteUsesTheCachedWhiteTexture)
{
    KTSprite* first = KTSprite::create();
    ASSERT_NE(nullptr, first);
    // A sprite made without a texture has no size, so it shows nothing until it is given a texture
    // rect.
    EXPECT_FLOAT_EQ(0.0f, first->getContentSize().width);
    KTTexture2D* white = KTTextureCache::sharedTextureCache()->textureForKey("kt_2x2_white_image");
    ASSERT_NE(nullptr, white);
    EXPECT_EQ(white, first->getTexture());
    // A second empty sprite gets the same texture object from the cache, not a new one.
    EXPECT_EQ(white, KTSprite::create()->getTexture());

    // The 2x2 rect scaled by 5 is 10 points wide and covers 45 to 55, so (46, 54) is near a corner
    // and 40 is outside. The texture is white, so the sprite's colour shows unchanged.
    first->setTextureRect(KTRect(0.0f, 0.0f, 2.0f, 2.0f));
    first->setScale(5.0f);
    first->setPosition(KTPoint(50.0f, 50.0f));
    first->setColor(ktColor3B{0, 0, 255});
    drawAndExpect(first, {{50, 50, kBlue}, {46, 54, kBlue}, {40, 50, kBackground}});
}

TEST_F(KTSpriteTest, FilesMakeSpritesAndMissingOnesFail)
{
    KTSprite* sprite = KTSprite::create(dataFile("quadrants.png").c_str());
    ASSERT_NE(nullptr, sprite);
    sprite->setPosition(KTPoint(100.0f, 100.0f));
    drawAndExpect(sprite, {{96, 104, kRed}, {104, 96, kYellow}});

    KTSprite* part = KTSprite::create(dataFile("quadrants.png").c_str(), KTRect(0.0f, 8.0f, 8.0f, 8.0f));
    ASSERT_NE(nullptr, part);
    // Both sprites name the same file and must share one texture object; the second differs just
    // in the rect it shows.
    EXPECT_EQ(sprite->getTexture(), part->getTexture());
    part->setPosition(KTPoint(100.0f, 100.0f));
    drawAndExpect(part, {{100, 100, kBlue}});

    ::testing::internal::CaptureStdout();
    // Standard output is captured around this call so that whatever the failed load prints stays
    // out of the test's own output.
    EXPECT_EQ(nullptr, KTSprite::create(dataFile("missing.png").c_str()));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, KTSprite::createWithSpriteFrameName("no such frame"));
    EXPECT_EQ(nullptr, KTSprite::createWithSpriteFrame(nullptr));
    // Made with new, this sprite belongs to the test, and a failed init does not free it, so it
    // has to be released here.
    KTSprite* unset = new KTSprite();
    EXPECT_FALSE(unset->initWithSpriteFrameName("no such frame"));
    unset->release();
}

TEST_F(KTSpriteTest, TrimmedFrameSitsAtItsOffsetInsideTheUntrimmedBox)
{
    // The red quadrant trimmed out of a 16x16 picture whose top-left quarter it was.
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0.0f, 0.0f, 8.0f, 8.0f), false,
                                                            KTPoint(-4.0f, 4.0f), KTSize(16.0f, 16.0f));
    // The sprite takes the untrimmed 16x16 as its content size, so anchor and position work as if
    // nothing had been cut away.
    KTSprite* sprite = KTSprite::createWithSpriteFrame(frame);
    ASSERT_NE(nullptr, sprite);
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    EXPECT_FLOAT_EQ(16.0f, sprite->getContentSize().height);
    // The offset position is the frame's offset plus half of what was trimmed: -4 + (16 - 8) / 2 =
    // 0 across and 4 + (16 - 8) / 2 = 8 up, the top-left quarter of the box.
    EXPECT_FLOAT_EQ(0.0f, sprite->getOffsetPosition().x);
    EXPECT_FLOAT_EQ(8.0f, sprite->getOffsetPosition().y);
    sprite->setPosition(KTPoint(100.0f, 100.0f));
    drawAndExpect(sprite, {{96, 104, kRed}, {104, 104, kBackground}, {96, 96, kBackground}});

    // Flipping mirrors the trimmed part inside the whole box, not just its pixels: the offset
    // across becomes 4 + 4 = 8, so red moves to the top right.
    sprite->setFlipX(true);
    drawAndExpect(sprite, {{104, 104, kRed}, {96, 104, kBackground}});
}

TEST_F(KTSpriteTest, OffsetPositionFollowsTheFrameAndFlips)
{
    // The rect is taller than the 16x16 texture, which does not matter here because the sprite is
    // never drawn and just its geometry is read.
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0.0f, 0.0f, 10.0f, 20.0f), false,
                                                            KTPoint(3.0f, -2.0f), KTSize(16.0f, 30.0f));
    KTSprite* sprite = KTSprite::createWithSpriteFrame(frame);
    EXPECT_FLOAT_EQ(16.0f, sprite->getContentSize().width);
    EXPECT_FLOAT_EQ(30.0f, sprite->getContentSize().height);
    // Across, 3 + (16 - 10) / 2 = 6; up, -2 + (30 - 20) / 2 = 3.
    EXPECT_FLOAT_EQ(6.0f, sprite->getOffsetPosition().x);
    EXPECT_FLOAT_EQ(3.0f, sprite->getOffsetPosition().y);
    sprite->setFlipX(true);
    // A horizontal flip negates the frame's offset across, -3 + 3 = 0, and leaves the height
    // alone.
    EXPECT_FLOAT_EQ(0.0f, sprite->getOffsetPosition().x);
    EXPECT_FLOAT_EQ(3.0f, sprite->getOffsetPosition().y);
    EXPECT_FLOAT_EQ(0.0f, sprite->getQuad().bl.vertices.x);
    // The quad's top is the offset plus the rect's height, 3 + 20 = 23.
    EXPECT_FLOAT_EQ(23.0f, sprite->getQuad().tr.vertices.y);
}

TEST_F(KTSpriteTest, RotatedFrameTextureCoordinates)
{
    auto* texture = new KTTexture2D();
    // The pixels can stay zero because the test reads texture coordinates and draws nothing.
    std::vector<unsigned char> pixels(256 * 256 * 4, 0);
    texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 256, 256, KTSize(256.0f, 256.0f));
    texture->autorelease();
    KTSprite* sprite = KTSprite::createWithTexture(texture);
    sprite->setTextureRect(KTRect(100.0f, 50.0f, 10.0f, 20.0f), true, KTSize(10.0f, 20.0f));
    const ktV3F_C4B_T2F_Quad& quad = sprite->getQuad();
    // A rotated rect gives the picture's upright size, 10x20, so in the texture it takes 20 across
    // and 10 down: u from 100 to 120 and v from 50 to 60. Going right along the picture moves down
    // the texture, as from bl to br, and going up moves right, as from bl to tl.
    EXPECT_FLOAT_EQ(100.0f / 256, quad.bl.texCoords.u);
    EXPECT_FLOAT_EQ(50.0f / 256, quad.bl.texCoords.v);
    EXPECT_FLOAT_EQ(100.0f / 256, quad.br.texCoords.u);
    EXPECT_FLOAT_EQ(60.0f / 256, quad.br.texCoords.v);
    EXPECT_FLOAT_EQ(120.0f / 256, quad.tl.texCoords.u);
    EXPECT_FLOAT_EQ(50.0f / 256, quad.tl.texCoords.v);
}

TEST_F(KTSpriteTest, RotatedFramesDrawUpright)
{
    // Stored rotated: the 16x8 picture occupies the texture's left column, 8 wide and 16 tall,
    // its left half in the red quadrant and its right half in the blue one.
    KTSpriteFrame* strip = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0.0f, 0.0f, 16.0f, 8.0f), true,
                                                            KTPointZero, KTSize(16.0f, 8.0f));
    KTSprite* sprite = KTSprite::createWithSpriteFrame(strip);
    EXPECT_TRUE(sprite->isTextureRectRotated());
    sprite->setPosition(KTPoint(100.0f, 100.0f));
    // The upright picture is 16 wide and 8 high, covering 92 to 108 across and 96 to 104 up. A
    // point at 106 high would be covered if the frame were drawn as it is stored.
    drawAndExpect(sprite, {{96, 102, kRed}, {96, 98, kRed}, {104, 102, kBlue}, {104, 98, kBlue},
                           {100, 106, kBackground}});

    KTSpriteFrame* square = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0.0f, 0.0f, 16.0f, 16.0f), true,
                                                             KTPointZero, KTSize(16.0f, 16.0f));
    // Changing the frame on a living sprite must replace its rect, size and texture coordinates
    // together. The whole texture read as rotated shows a quarter turn: red at the bottom left,
    // green above it.
    sprite->setDisplayFrame(square);
    drawAndExpect(sprite, {{96, 96, kRed}, {96, 104, kGreen}, {104, 104, kYellow}, {104, 96, kBlue}});
    // The flip acts on the upright picture, so top and bottom change places on the screen even
    // though the stored pixels lie sideways.
    sprite->setFlipY(true);
    drawAndExpect(sprite, {{96, 104, kRed}, {96, 96, kGreen}});
}

TEST_F(KTSpriteTest, ColourIsPremultipliedByOpacityWhenAsked)
{
    KTSprite* sprite = KTSprite::createWithTexture(quadrantTexture());
    sprite->setOpacityModifyRGB(true);
    sprite->setColor(ktColor3B{255, 100, 0});
    sprite->setOpacity(128);
    const ktColor4B& c = sprite->getQuad().tl.colors;
    // Each channel is multiplied by 128 / 255: 255 gives 128, and 100 gives 50.2, stored as 50.
    EXPECT_EQ(128, c.r);
    EXPECT_EQ(50, c.g);
    EXPECT_EQ(0, c.b);
    EXPECT_EQ(128, c.a);
    // The colour set by the caller is kept apart from the premultiplied one. If it were recovered
    // from the quad, 50 could not return to exactly 100.
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(255, sprite->getQuad().br.colors.r);
    EXPECT_EQ(100, sprite->getQuad().br.colors.g);
}

TEST_F(KTSpriteTest, BlendFunctionFollowsTheTexturesAlpha)
{
    KTSprite* straight = KTSprite::createWithTexture(quadrantTexture());
    // The source factor must fit the texture's pixels. Straight alpha is multiplied in while
    // blending, whereas colours already multiplied by alpha need GL_ONE or they would be darkened
    // twice. The same choice decides whether the sprite's opacity is multiplied into its colour.
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), straight->getBlendFunc().src);
    EXPECT_FALSE(straight->isOpacityModifyRGB());
    KTSprite* premultiplied = KTSprite::create(dataFile("quadrants.png").c_str());
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE), premultiplied->getBlendFunc().src);
    EXPECT_TRUE(premultiplied->isOpacityModifyRGB());
}

// A right triangle over the lower-left half of a 16x16 box, its texture coordinates the same
// half of the quadrant texture.
KTSpriteFrame* triangleFrame(KTTexture2D* texture)
{
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(texture, KTRect(0.0f, 0.0f, 16.0f, 16.0f), false,
                                                            KTPointZero, KTSize(16.0f, 16.0f));
    // Each vertex is x, y, u, v. Positions count up from the bottom while v counts down from the
    // top, so the vertices at height 0 have v = 1.
    frame->setPolygonData({{0.0f, 0.0f, 0.0f, 1.0f}, {16.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 16.0f, 0.0f, 0.0f}}, {0, 1, 2});
    return frame;
}

TEST_F(KTSpriteTest, PolygonFramesDrawTheirMesh)
{
    KTSpriteFrame* mesh = triangleFrame(quadrantTexture());
    KTSprite* sprite = KTSprite::createWithSpriteFrame(mesh);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(KTSprite::kPolygonMode, sprite->getSpriteMode());
    ASSERT_EQ(3u, sprite->getPolygonVertices().size());
    sprite->setPosition(KTPoint(100.0f, 100.0f));
    // The box starts at (92, 92), so the slanted edge is where x + y = 200. The points (94, 104)
    // and (104, 94) add up to 198 and fall just inside; (106, 106) adds up to 212 and falls
    // outside, though a quad would cover it.
    drawAndExpect(sprite, {{94, 94, kBlue}, {94, 104, kRed}, {104, 94, kYellow}, {106, 106, kBackground}});

    sprite->setFlipX(true);
    // Mirrored about x = 100, the blue corner moves from (94, 94) to (106, 94), and the upper left
    // becomes empty.
    drawAndExpect(sprite, {{106, 94, kBlue}, {94, 106, kBackground}, {94, 94, kYellow}});

    sprite->setColor(ktColor3B{0, 0, 0});
    // A colour change has to reach the mesh's vertices as well as the quad, since these are what
    // polygon mode draws.
    EXPECT_EQ(0, sprite->getPolygonVertices()[0].colors.r);

    KTSpriteFrame* plain = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0.0f, 0.0f, 16.0f, 16.0f));
    sprite->setDisplayFrame(plain);
    // A frame without a mesh takes the sprite back to quad mode, so no mesh of the former frame is
    // left in use.
    EXPECT_EQ(KTSprite::kQuadMode, sprite->getSpriteMode());
}

TEST_F(KTSpriteTest, PolygonFlipsMirrorPositionsOnly)
{
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(quadrantTexture(), KTRect(0.0f, 0.0f, 16.0f, 40.0f), false,
                                                            KTPointZero, KTSize(16.0f, 40.0f));
    // A single vertex named three times is enough, as the mesh is read here and not drawn.
    frame->setPolygonData({{3.0f, 5.0f, 0.25f, 0.75f}}, {0, 0, 0});
    KTSprite* sprite = KTSprite::createWithSpriteFrame(frame);
    sprite->setFlipY(true);
    const ktV3F_C4B_T2F& v = sprite->getPolygonVertices()[0];
    EXPECT_FLOAT_EQ(3.0f, v.vertices.x);
    // The mirror is taken within the content height, 40 - 5 = 35. The texture coordinates stay,
    // which is what turns the picture over; changing both would cancel out.
    EXPECT_FLOAT_EQ(35.0f, v.vertices.y);
    EXPECT_FLOAT_EQ(0.25f, v.texCoords.u);
    EXPECT_FLOAT_EQ(0.75f, v.texCoords.v);
}

TEST_F(KTSpriteTest, BrokenMeshesDrawNothingInsteadOfReadingPastTheVertices)
{
    KTSpriteFrame* frame = triangleFrame(quadrantTexture());
    KTSprite* sprite = KTSprite::createWithSpriteFrame(frame);
    // The mesh is replaced after the sprite was made from three valid vertices. Index 7 lies past
    // the three old vertices as well as the single new one.
    frame->setPolygonData({{0.0f, 0.0f, 0.0f, 1.0f}}, {0, 1, 7});
    sprite->setPosition(KTPoint(100.0f, 100.0f));
    const unsigned long draws = g_uNumberOfDraws;
    drawAndExpect(sprite, {{94, 94, kBackground}});
    // One draw call is still counted although the sample stays background.
    EXPECT_EQ(draws + 1, g_uNumberOfDraws);

    KTSprite* forced = KTSprite::createWithTexture(quadrantTexture());
    // Polygon mode forced on a sprite that has no mesh must leave the surface empty, not fall back
    // to its quad.
    forced->setSpriteMode(KTSprite::kPolygonMode);
    forced->setPosition(KTPoint(100.0f, 100.0f));
    drawAndExpect(forced, {{96, 104, kBackground}});
}

TEST_F(KTSpriteTest, DisplayFrameIsKeptByIdentity)
{
    KTSpriteFrame* frame = triangleFrame(quadrantTexture());
    KTSprite* sprite = KTSprite::createWithSpriteFrame(frame);
    auto* copy = static_cast<KTSpriteFrame*>(frame->copy()->autorelease());
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
    // The copy holds the same data but is another object, so it does not count as displayed.
    EXPECT_FALSE(sprite->isFrameDisplayed(copy));
    EXPECT_EQ(frame, sprite->displayFrame());

    sprite->setTextureRect(KTRect(0.0f, 0.0f, 4.0f, 4.0f));
    // Setting a rect by hand does not drop the frame the sprite was given.
    EXPECT_EQ(frame, sprite->displayFrame());

    KTSprite* plain = KTSprite::createWithTexture(quadrantTexture(), KTRect(8.0f, 0.0f, 8.0f, 4.0f));
    // A sprite that never had a frame makes one from its current texture and rect, so callers get
    // a usable frame either way.
    KTSpriteFrame* made = plain->displayFrame();
    ASSERT_NE(nullptr, made);
    EXPECT_FLOAT_EQ(8.0f, made->getRectInPixels().origin.x);
    EXPECT_FLOAT_EQ(4.0f, made->getOriginalSizeInPixels().height);
}

TEST_F(KTSpriteTest, SheetFramesByName)
{
    // The frame cache is shared, and the sheet has to be in it before a sprite can be made by
    // frame name.
    KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(dataFile("sheet-format3.plist").c_str());
    KTSprite* sprite = KTSprite::createWithSpriteFrameName("azure");
    ASSERT_NE(nullptr, sprite);
    sprite->setPosition(KTPoint(100.0f, 100.0f));
    drawAndExpect(sprite, {{98, 98, kBlue}, {102, 102, kBlue}, {106, 100, kBackground}});

    KTSprite* other = new KTSprite();
    EXPECT_TRUE(other->initWithSpriteFrameName("blue"));
    // Both names lead to the same frame object, so a lookup by the second name must not build a
    // frame of its own.
    EXPECT_EQ(sprite->displayFrame(), other->displayFrame());
    other->release();
}

} // namespace
} // namespace test
} // namespace kite
