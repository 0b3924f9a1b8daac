#include "engine/render/KTSpriteRun.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/tests/SpriteTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace kite {
namespace test {
namespace {

constexpr ktBlendFunc kNormal{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
constexpr ktBlendFunc kAdditive{GL_ONE, GL_ONE};

class KTSpriteRunTest : public SpriteDrawingTest {
protected:
    // A texture of one premultiplied colour. Autoreleased.
    static KTTexture2D* solidTexture(int side, const Pixel& colour)
    {
        std::vector<Pixel> pixels(static_cast<size_t>(side) * side, colour);
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, side, side,
                              KTSize(static_cast<float>(side), static_cast<float>(side)));
        texture->setAliasTexParameters();
        texture->autorelease();
        return texture;
    }

    static KTSprite* spriteAt(KTNode* parent, KTTexture2D* texture, const KTPoint& position,
                              const ktColor3B& colour = {255, 255, 255}, ktBlendFunc blend = kNormal)
    {
        KTSprite* sprite = KTSprite::createWithTexture(texture);
        sprite->setAnchorPoint(KTPoint(0.0f, 0.0f));
        sprite->setPosition(position);
        sprite->setColor(colour);
        sprite->setBlendFunc(blend);
        parent->addChild(sprite);
        return sprite;
    }

    // Draw calls made to draw `node` (queued sprites included).
    static unsigned long drawsFor(KTNode* node)
    {
        KTSpriteRun::flush();
        const unsigned long before = g_uNumberOfDraws;
        node->visit();
        KTSpriteRun::flush();
        return g_uNumberOfDraws - before;
    }

    // The pixels of a 40x40 point square around (x, y), drawn from `node` on a cleared surface.
    static std::vector<Pixel> drawnSquare(KTNode* node, float x, float y)
    {
        clear();
        node->visit();
        return readPixels(static_cast<int>((x - 20.0f) * 2.0f), static_cast<int>((y - 20.0f) * 2.0f), 80, 80);
    }

    static int differingPixels(const std::vector<Pixel>& a, const std::vector<Pixel>& b, int tolerance)
    {
        int count = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            if (std::abs(a[i].r - b[i].r) > tolerance || std::abs(a[i].g - b[i].g) > tolerance ||
                std::abs(a[i].b - b[i].b) > tolerance || std::abs(a[i].a - b[i].a) > tolerance) {
                ++count;
            }
        }
        return count;
    }
};

// Sprites 20 points wide every 10 points along a row: each overlap shows which came last and
// under which blend function.
TEST_F(KTSpriteRunTest, TextureBlendAndOtherNodesBreakARunInVisitOrder)
{
    KTTexture2D* white = solidTexture(20, {255, 255, 255, 255});
    KTTexture2D* otherWhite = solidTexture(20, {255, 255, 255, 255});
    KTNode* row = KTNode::create();
    spriteAt(row, otherWhite, KTPoint(100.0f, 100.0f), {255, 0, 0});
    spriteAt(row, white, KTPoint(110.0f, 100.0f), {0, 128, 0});
    spriteAt(row, white, KTPoint(120.0f, 100.0f), {0, 128, 0}, kAdditive);
    KTLayerColor* layer = KTLayerColor::create(ktColor4B{0, 0, 255, 255}, 20.0f, 20.0f);
    layer->setPosition(KTPoint(130.0f, 100.0f));
    row->addChild(layer);
    spriteAt(row, white, KTPoint(140.0f, 100.0f), {0, 128, 0}, kAdditive);
    spriteAt(row, white, KTPoint(150.0f, 100.0f), {128, 0, 0});

    clear();
    row->visit();
    const struct {
        float x;
        Pixel colour;
    } samples[] = {
        {105.0f, {255, 0, 0, 255}},   // the first sprite alone
        {115.0f, {0, 128, 0, 255}},   // another texture over it
        {125.0f, {0, 255, 0, 255}},   // added onto the sprite before
        {135.0f, {0, 0, 255, 255}},   // the colour layer over the added sprite
        {145.0f, {0, 128, 255, 255}}, // added onto the layer
        {155.0f, {128, 0, 0, 255}},   // back to the plain blend over it
        {165.0f, {128, 0, 0, 255}},
    };
    for (const auto& s : samples) {
        EXPECT_TRUE(colourNear(at(s.x, 110.0f), s.colour)) << "at x " << s.x;
    }
}

// Measured, sprites of a run and a colour layer draw nothing and give the boxes of window pixels
// they would draw, a sprite's each on its own and cut to a clip; drawn under a clipped box they
// change no pixel outside it, and the clip and scissor before come back.
TEST_F(KTSpriteRunTest, MeasuredDrawsGiveTheirBoxesAndClippedDrawsStayInTheirBox)
{
    // The surface is cleared to opaque black.
    constexpr Pixel kBlack{0, 0, 0, 255};
    KTTexture2D* white = solidTexture(20, {255, 255, 255, 255});
    KTNode* row = KTNode::create();
    spriteAt(row, white, KTPoint(100.0f, 100.0f), {255, 0, 0});
    spriteAt(row, white, KTPoint(200.0f, 100.0f), {0, 255, 0});
    KTLayerColor* layer = KTLayerColor::create(ktColor4B{0, 0, 255, 255}, 10.0f, 10.0f);
    layer->setPosition(KTPoint(150.0f, 150.0f));
    row->addChild(layer);
    KTScreenDamage& damage = KTDirector::sharedDirector()->getScreenDamage();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int window[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    auto contains = [](const KTScreenBox& box, int x0, int y0, int x1, int y1) {
        return box.x0 <= x0 && box.y0 <= y0 && box.x1 >= x1 && box.y1 >= y1;
    };
    auto measure = [&] {
        std::vector<KTScreenBox> boxes;
        KTSpriteRun::flush();
        damage.beginMeasuring(window);
        row->visit();
        KTSpriteRun::flush();
        damage.endMeasuring(boxes);
        return boxes;
    };

    clear();
    std::vector<KTScreenBox> boxes = measure();
    EXPECT_FALSE(damage.isMeasuring());
    EXPECT_TRUE(colourNear(at(110.0f, 110.0f), kBlack)) << "nothing drawn";
    EXPECT_TRUE(colourNear(at(155.0f, 155.0f), kBlack));
    ASSERT_EQ(boxes.size(), 3u);
    // Points are two pixels; a box may reach a pixel further for rounding.
    EXPECT_TRUE(contains(boxes[0], 200, 200, 240, 240));
    EXPECT_TRUE(contains(boxes[1], 400, 200, 440, 240));
    EXPECT_TRUE(contains(boxes[2], 300, 300, 320, 320));
    for (const KTScreenBox& box : boxes) {
        EXPECT_LE(box.area(), 44L * 44L);
    }

    // Under a clip over the first sprite's left half.
    const KTScreenBox half{190, 190, 220, 250};
    KTClippedDrawing clipped;
    clipped.begin(half);
    boxes = measure();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(contains(half, boxes[0].x0, boxes[0].y0, boxes[0].x1, boxes[0].y1));
    row->visit();
    KTSpriteRun::flush();
    clipped.end();
    EXPECT_EQ(damage.getClip(), nullptr);
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_TRUE(colourNear(at(105.0f, 110.0f), {255, 0, 0, 255}));
    EXPECT_TRUE(colourNear(at(115.0f, 110.0f), kBlack)) << "right of the clip";
    EXPECT_TRUE(colourNear(at(210.0f, 110.0f), kBlack));
    EXPECT_TRUE(colourNear(at(155.0f, 155.0f), kBlack));
}

TEST_F(KTSpriteRunTest, SpritesOfOneStateShareADrawCallAndStateChangesSplitThem)
{
    KTTexture2D* white = solidTexture(4, {255, 255, 255, 255});
    KTTexture2D* other = solidTexture(4, {255, 255, 255, 255});
    const struct {
        const char* name;
        std::function<void(KTNode*)> fill;
        unsigned long draws;
    } cases[] = {
        {"one state", [&](KTNode* n) { for (int i = 0; i < 100; ++i) spriteAt(n, white, KTPoint(i, 10.0f)); }, 1},
        {"alternating textures",
         [&](KTNode* n) { for (int i = 0; i < 100; ++i) spriteAt(n, i % 2 ? white : other, KTPoint(i, 10.0f)); }, 100},
        {"blend change",
         [&](KTNode* n) {
             for (int i = 0; i < 100; ++i) {
                 spriteAt(n, white, KTPoint(i, 10.0f), {255, 255, 255}, i < 50 ? kNormal : kAdditive);
             }
         },
         2},
        {"colours and transforms do not split",
         [&](KTNode* n) {
             for (int i = 0; i < 100; ++i) {
                 KTSprite* s = spriteAt(n, white, KTPoint(i, 10.0f), {static_cast<uint8_t>(i), 0, 255});
                 s->setRotation(static_cast<float>(i));
                 s->setScale(1.0f + i / 100.0f);
                 s->setOpacity(static_cast<uint8_t>(255 - i));
             }
         },
         1},
        {"another node between",
         [&](KTNode* n) {
             for (int i = 0; i < 30; ++i) spriteAt(n, white, KTPoint(i, 10.0f));
             n->addChild(KTLayerColor::create(ktColor4B{0, 0, 255, 255}, 4.0f, 4.0f));
             for (int i = 0; i < 30; ++i) spriteAt(n, white, KTPoint(i, 20.0f));
         },
         3},
        {"more quads than 16-bit indices reach",
         [&](KTNode* n) { for (int i = 0; i < 16385; ++i) spriteAt(n, white, KTPoint(i % 400, 10.0f)); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KTNode* node = KTNode::create();
        c.fill(node);
        EXPECT_EQ(c.draws, drawsFor(node));
    }
}

// Past the first 16,384 quads a run goes on in a second call with its own vertices.
TEST_F(KTSpriteRunTest, ALitSpritePastTheIndexLimitIsDrawnWhereItIs)
{
    KTTexture2D* white = solidTexture(4, {255, 255, 255, 255});
    KTNode* node = KTNode::create();
    for (int i = 0; i < 20000; ++i) {
        const bool lit = i == 18000;
        spriteAt(node, white, lit ? KTPoint(300.0f, 200.0f) : KTPoint(static_cast<float>(i % 100), 10.0f),
                 lit ? ktColor3B{255, 255, 255} : ktColor3B{0, 0, 0});
    }
    clear();
    node->visit();
    EXPECT_TRUE(colourNear(at(302.0f, 202.0f), {255, 255, 255, 255}));
    EXPECT_TRUE(colourNear(at(298.0f, 202.0f), kBackground));
}

// A sprite among others of its state reads back as it does alone and as in a batch node, whose
// quads are placed by another path.
TEST_F(KTSpriteRunTest, ASpriteInARunDrawsTheSamePixelsAsAlone)
{
    KTTexture2D* texture = quadrantTexture();
    KTTexture2D* halfTransparent = solidTexture(16, {64, 0, 64, 128});
    const struct {
        const char* name;
        KTTexture2D* texture;
        std::function<void(KTSprite*)> setUp;
    } cases[] = {
        {"rotated", texture, [](KTSprite* s) { s->setRotation(30.0f); }},
        {"scaled and skewed", texture, [](KTSprite* s) { s->setScale(1.5f, 0.75f); s->setSkewX(20.0f); }},
        {"flipped", texture, [](KTSprite* s) { s->setFlipX(true); s->setFlipY(true); }},
        {"texture rect rotated", texture,
         [](KTSprite* s) { s->setTextureRect(KTRect(0.0f, 0.0f, 8.0f, 16.0f), true, KTSize(16.0f, 8.0f)); }},
        {"coloured", texture, [](KTSprite* s) { s->setColor(ktColor3B{200, 100, 50}); }},
        {"half transparent", halfTransparent, [](KTSprite* s) { s->setOpacity(128); }},
        {"between pixels", texture, [](KTSprite* s) { s->setPosition(KTPoint(200.3f, 150.7f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KTSprite* alone = KTSprite::createWithTexture(c.texture);
        alone->setPosition(KTPoint(200.0f, 150.0f));
        c.setUp(alone);
        const std::vector<Pixel> expected = drawnSquare(alone, 200.0f, 150.0f);

        KTNode* run = KTNode::create();
        for (int i = 0; i < 10; ++i) {
            KTSprite* before = KTSprite::createWithTexture(c.texture);
            before->setPosition(KTPoint(20.0f + 10.0f * i, 40.0f));
            run->addChild(before);
        }
        KTSprite* inRun = KTSprite::createWithTexture(c.texture);
        inRun->setPosition(KTPoint(200.0f, 150.0f));
        c.setUp(inRun);
        run->addChild(inRun);
        KTSprite* after = KTSprite::createWithTexture(c.texture);
        after->setPosition(KTPoint(400.0f, 40.0f));
        run->addChild(after);
        EXPECT_EQ(0, differingPixels(expected, drawnSquare(run, 200.0f, 150.0f), 0));

        KTSpriteBatchNode* batch = KTSpriteBatchNode::createWithTexture(c.texture, 4);
        KTSprite* batched = KTSprite::createWithTexture(c.texture);
        batched->setPosition(KTPoint(200.0f, 150.0f));
        c.setUp(batched);
        batch->addChild(batched);
        EXPECT_EQ(0, differingPixels(expected, drawnSquare(batch, 200.0f, 150.0f), 1));
    }
}

// A white column from 20 to 180 points high across the shade's middle at 100 (in the space of the
// model-view at `setShade`, here moved up by `lift`): each height shows 255 darkened by the shade
// there, also at the middle, where a quad shaded only at its corners would be dark. A sprite drawn
// after the shade is cleared keeps its colour.
TEST_F(KTSpriteRunTest, AShadeDarkensQuadsByTheirHeightInTheSpaceItWasSetIn)
{
    for (float lift : {0.0f, 60.0f}) {
        KTTexture2D* white = solidTexture(8, {255, 255, 255, 255});
        KTNode* column = KTNode::create();
        KTSprite* shaded = spriteAt(column, white, KTPoint(100.0f, 20.0f));
        shaded->setScaleX(40.0f / 8.0f);
        shaded->setScaleY(160.0f / 8.0f);
        KTNode* after = KTNode::create();
        spriteAt(after, white, KTPoint(200.0f, 20.0f))->setScaleY(160.0f / 8.0f);

        clear();
        kmGLPushMatrix();
        kmGLTranslatef(0.0f, lift, 0.0f);
        KTVerticalShade shade;
        shade.middle = 100.0f;
        shade.reach = 100.0f;
        shade.edge = 0.6f;
        KTSpriteRun::setShade(shade);
        EXPECT_TRUE(KTSpriteRun::isShading());
        column->visit();
        KTSpriteRun::clearShade();
        after->visit();
        KTSpriteRun::flush();
        kmGLPopMatrix();

        for (float y : {30.0f, 60.0f, 99.0f, 101.0f, 140.0f, 170.0f}) {
            const auto expected = static_cast<uint8_t>(255.0f * (1.0f - 0.6f * std::abs(y - 100.0f) / 100.0f) + 0.5f);
            const Pixel pixel = at(120.0f, y + lift);
            EXPECT_NEAR(expected, pixel.r, 3) << "height " << y << ", lifted " << lift;
            EXPECT_NEAR(expected, pixel.b, 3) << "height " << y << ", lifted " << lift;
            EXPECT_EQ(255, pixel.a);
            EXPECT_TRUE(colourNear(at(202.0f, y + lift), {255, 255, 255, 255})) << "height " << y;
        }
    }
}

} // namespace
} // namespace test
} // namespace kite
