#include "game/ui/BackdropCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/render/KTSpriteRun.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

using test::Pixel;

constexpr Pixel kBlue = {0, 0, 255, 255};
constexpr Pixel kWhite = {255, 255, 255, 255};
// Half green over the red sky; the surface keeps the alpha the blend leaves.
constexpr Pixel kHill = {127, 128, 0, 191};

struct Point {
    float x;
    float y;
};

// Inside the red sky, the half-covering green hill, the white sun at the top right, and a strip at
// the left that a backdrop moved to the right leaves to what lies below.
const std::vector<Point> kProbes = {{240.0f, 300.0f}, {100.0f, 60.0f}, {430.0f, 280.0f}, {20.0f, 10.0f},
                                    {300.0f, 100.0f}};

class BackdropCacheTest : public test::UiSceneTest {
protected:
    // An opaque sky, a half-transparent hill, a sun.
    static void addLayers(kite::KTNode* node)
    {
        node->addChild(solid(test::kRedPixel, 0.0f, 0.0f, 480.0f, 320.0f), 0);
        kite::KTLayerColor* hill = solid(test::kGreenPixel, 0.0f, 0.0f, 480.0f, 120.0f);
        hill->setOpacity(128);
        node->addChild(hill, 1);
        node->addChild(solid(kWhite, 400.0f, 260.0f, 60.0f, 40.0f), 2);
    }

    std::vector<Pixel> probe()
    {
        std::vector<Pixel> seen;
        for (const Point& p : kProbes) {
            seen.push_back(at(p.x, p.y));
        }
        return seen;
    }

    void expectPicture(const std::vector<Pixel>& expected, const char* when)
    {
        const std::vector<Pixel> seen = probe();
        for (size_t i = 0; i < kProbes.size(); ++i) {
            EXPECT_TRUE(pixelNear(seen[i], expected[i], 2))
                << when << " at (" << kProbes[i].x << ", " << kProbes[i].y << "): " << seen[i] << " not " << expected[i];
        }
    }

    BackdropCache* addCache(kite::KTNode* parent)
    {
        BackdropCache* cache = BackdropCache::create(kite::KTSize(480.0f, 320.0f));
        parent->addChild(cache, 1);
        return cache;
    }
};

// The texture shows what the layers drew, blended as they were, wherever its parent puts it; once
// it has held for a frame it reaches the screen by blits, its texels on the window's pixels or not.
TEST_F(BackdropCacheTest, ShowsTheSamePictureAsItsLayersDrawnDirectly)
{
    for (float scale : {1.0f, 2.0f}) {
        director->setContentScaleFactor(scale);
        for (float shift : {0.0f, 60.0f}) {
            scene->removeAllChildrenWithCleanup(true);
            scene->addChild(solid(kBlue, 0.0f, 0.0f, 480.0f, 320.0f), 0);
            kite::KTNode* holder = kite::KTNode::create();
            holder->setPosition(kite::KTPoint(shift, 0.0f));
            scene->addChild(holder, 1);
            kite::KTNode* plain = kite::KTNode::create();
            addLayers(plain);
            holder->addChild(plain);
            frame();
            const std::vector<Pixel> direct = probe();
            EXPECT_TRUE(pixelNear(direct[3], shift > 0.0f ? kBlue : kHill, 3)) << direct[3];

            holder->removeChild(plain, true);
            BackdropCache* cache = addCache(holder);
            addLayers(cache);
            frame();
            expectPicture(direct, shift > 0.0f ? "moved" : "in place");
            frame();
            frame();
            expectPicture(direct, "from the texture");
            EXPECT_EQ(1u, cache->getRedrawCount()) << "still layers are drawn once";
            EXPECT_EQ(2u, cache->getBlitFrames()) << "scale " << scale << " shift " << shift;
        }
    }
}

// A layer that fades is drawn again each frame until its fade has ended; then the texture is kept.
// A layer taken away leaves the picture at once.
TEST_F(BackdropCacheTest, ALayerThatRunsAnActionOrLeavesIsDrawnAgain)
{
    // As a quad, and by blits with each texel on a window pixel: a picture drawn again is copied anew.
    for (float scale : {1.0f, 2.0f}) {
        director->setContentScaleFactor(scale);
        scene->removeAllChildrenWithCleanup(true);
        BackdropCache* cache = addCache(scene);
        addLayers(cache);
        kite::KTLayerColor* flash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
        flash->setOpacity(0);
        cache->addChild(flash, 5);
        frame();
        const unsigned int still = cache->getRedrawCount();
        frame();
        EXPECT_EQ(still, cache->getRedrawCount());

        flash->runAction(kite::KTSequence::create(kite::KTFadeTo::create(0.1f, 255), kite::KTFadeTo::create(0.1f, 0),
                                                  kite::KTRemoveSelf::create(true), nullptr));
        frame();
        frame(0.1);
        EXPECT_TRUE(pixelNear(at(240.0f, 300.0f), kWhite, 3)) << at(240.0f, 300.0f);
        frame(0.05);
        const Pixel half = at(240.0f, 300.0f);
        EXPECT_GT(half.g, 60) << half;
        EXPECT_LT(half.g, 200) << half;
        for (int i = 0; i < 4; ++i) {
            frame(0.05);
        }
        EXPECT_EQ(1u, cache->getChildrenCount() - 2u) << "the flash took itself away";
        expectPicture({test::kRedPixel, kHill, kWhite, kHill, kHill},
                      "after the flash");
        const unsigned int after = cache->getRedrawCount();
        frame();
        frame();
        EXPECT_EQ(after, cache->getRedrawCount()) << "still again";
    }
}

// A light over the sky, behind the hill, shows as it would drawn among the layers, alone or with a
// second light at once, without drawing the layers again; one that takes itself away leaves the
// still picture.
TEST_F(BackdropCacheTest, ALightShowsAsDrawnAmongTheLayersWithoutRedrawing)
{
    struct Case {
        GLubyte first;
        GLubyte second;
    };
    const Case cases[] = {{0, 0}, {150, 0}, {75, 0}, {255, 0}, {100, 120}};
    // Drawn at the design's size, and with each texel of the pictures on a window pixel (where
    // the still and the lit picture are mixed in one pass).
    for (float scale : {1.0f, 2.0f}) {
        director->setContentScaleFactor(scale);
        for (const Case& c : cases) {
            scene->removeAllChildrenWithCleanup(true);
            kite::KTNode* plain = kite::KTNode::create();
            addLayers(plain);
            for (GLubyte opacity : {c.first, c.second}) {
                kite::KTLayerColor* flash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
                flash->setOpacity(opacity);
                plain->addChild(flash, 0);
            }
            scene->addChild(plain);
            frame();
            const std::vector<Pixel> direct = probe();
            scene->removeChild(plain, true);

            BackdropCache* cache = addCache(scene);
            addLayers(cache);
            kite::KTLayerColor* lights[2] = {solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f),
                                             solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f)};
            lights[0]->setOpacity(0);
            lights[1]->setOpacity(0);
            cache->addLight(lights[0], 0);
            cache->addLight(lights[1], 0);
            frame();
            frame();
            const unsigned int drawn = cache->getRedrawCount();
            lights[0]->setOpacity(c.first);
            lights[1]->setOpacity(c.second);
            frame();
            frame();
            const std::string when = "scale " + std::to_string(scale) + ", lights at " + std::to_string(c.first) +
                                     " and " + std::to_string(c.second);
            // The colours a window shows; the surface's alpha is not shown, and a light drawn
            // directly lowers it where the texture keeps the still picture's.
            const std::vector<Pixel> seen = probe();
            for (size_t i = 0; i < kProbes.size(); ++i) {
                Pixel colour = direct[i];
                colour.a = seen[i].a;
                EXPECT_TRUE(pixelNear(seen[i], colour, 2)) << when << " at (" << kProbes[i].x << ", " << kProbes[i].y
                                                           << "): " << seen[i] << " not " << direct[i];
            }
            EXPECT_LE(cache->getRedrawCount(), drawn + 1) << when << ": the layers are drawn at most once more, lit";
        }
    }
    director->setContentScaleFactor(1.0f);

    BackdropCache* cache = addCache(scene);
    addLayers(cache);
    kite::KTLayerColor* flash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
    flash->setOpacity(150);
    cache->addLight(flash, 0);
    flash->runAction(kite::KTSequence::create(kite::KTFadeTo::create(0.1f, 0), kite::KTRemoveSelf::create(true), nullptr));
    for (int i = 0; i < 4; ++i) {
        frame(0.05);
    }
    EXPECT_EQ(3u, cache->getChildrenCount()) << "the light took itself away";
    expectPicture({test::kRedPixel, kHill, kWhite, kHill, kHill}, "after the light");
}

// Behind opaque hills over the lower half a light changes only the sky above them: a frame drawn
// by its changes while the light flickers redraws no more than the sky, and shows what the layers
// drawn with the light show.
TEST_F(BackdropCacheTest, ALightBehindOpaqueHillsRedrawsOnlyTheSkyAboveThem)
{
    auto addHills = [](kite::KTNode* node) {
        node->addChild(solid(test::kRedPixel, 0.0f, 0.0f, 480.0f, 320.0f), 0);
        node->addChild(solid(test::kGreenPixel, 0.0f, 0.0f, 480.0f, 160.0f), 1);
    };
    const std::vector<Point> probes = {{240.0f, 300.0f}, {240.0f, 170.0f}, {240.0f, 150.0f}, {20.0f, 10.0f}};
    auto seen = [&] {
        std::vector<Pixel> pixels;
        for (const Point& p : probes) {
            pixels.push_back(at(p.x, p.y));
        }
        return pixels;
    };
    kite::KTNode* plain = kite::KTNode::create();
    addHills(plain);
    kite::KTLayerColor* directFlash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
    directFlash->setOpacity(150);
    plain->addChild(directFlash, 0);
    scene->addChild(plain);
    frame();
    const std::vector<Pixel> direct = seen();
    scene->removeChild(plain, true);

    BackdropCache* cache = addCache(scene);
    addHills(cache);
    kite::KTLayerColor* flash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
    flash->setOpacity(0);
    cache->addLight(flash, 0);
    kite::KTScreenDamage& damage = director->getScreenDamage();
    const int viewport[4] = {0, 0, 960, 640};
    const float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<kite::KTScreenBox> boxes;
    // A frame listed as the director lists it, drawn whole.
    auto frameListed = [&] {
        damage.beginListing(viewport, 960, 640, clearColour);
        cache->visit();
        kite::KTSpriteRun::flush();
        const bool changed = damage.endListing(true, boxes);
        damage.commit();
        frame();
        return changed;
    };
    damage.invalidate();
    frameListed();
    frameListed();
    flash->setOpacity(100);
    frameListed();
    frameListed();
    const kite::KTRect box = cache->getLitBox();
    EXPECT_GE(box.getMinY(), 159.0f) << "the hills hide the light";
    EXPECT_GE(box.getMaxY(), 319.0f);
    EXPECT_LE(box.getMinX(), 1.0f);
    EXPECT_GE(box.getMaxX(), 479.0f);
    for (GLubyte opacity : {150, 60, 0, 150}) {
        flash->setOpacity(opacity);
        ASSERT_TRUE(frameListed()) << "the light's change is seen";
        long area = 0;
        for (const kite::KTScreenBox& changed : boxes) {
            area += changed.area();
            // The sky's half of the 960 x 640 window, give or take the grid's cells at its edge.
            EXPECT_GE(changed.y0, 318 - kite::KTScreenDamage::kCell) << opacity;
        }
        EXPECT_GT(area, 0L);
    }
    damage.invalidate();
    const std::vector<Pixel> lit = seen();
    for (size_t i = 0; i < probes.size(); ++i) {
        Pixel colour = direct[i];
        colour.a = lit[i].a;
        EXPECT_TRUE(pixelNear(lit[i], colour, 2)) << "at (" << probes[i].x << ", " << probes[i].y << "): " << lit[i]
                                                  << " not " << direct[i];
    }
}

// Opaque hills of two heights with a valley between: a flickering light changes the cells of sky
// above each hill and in the valley, not the box around them. Frames drawn by those cells show
// what frames drawn whole show, pixel for pixel, and what the layers drawn with the light show.
TEST_F(BackdropCacheTest, ALightOverAValleyRedrawsTheSkyCellsAndDrawsAsAWholeFrame)
{
    // In points: a hill 200 high at the left, a valley floor 40 high, a hill 120 high at the right.
    auto addHills = [](kite::KTNode* node) {
        node->addChild(solid(test::kRedPixel, 0.0f, 0.0f, 480.0f, 320.0f), 0);
        node->addChild(solid(test::kGreenPixel, 0.0f, 0.0f, 200.0f, 200.0f), 1);
        node->addChild(solid(test::kGreenPixel, 200.0f, 0.0f, 60.0f, 40.0f), 1);
        node->addChild(solid(test::kGreenPixel, 260.0f, 0.0f, 220.0f, 120.0f), 1);
    };
    // The sky's window pixels: above the left hill, over the valley, above the right hill.
    const long sky = 400L * 240L + 120L * 560L + 440L * 400L;
    const std::vector<Point> probes = {{100.0f, 250.0f}, {100.0f, 150.0f}, {230.0f, 60.0f},
                                       {230.0f, 20.0f},  {400.0f, 200.0f}, {400.0f, 100.0f}};
    auto seen = [&] {
        std::vector<Pixel> pixels;
        for (const Point& p : probes) {
            pixels.push_back(at(p.x, p.y));
        }
        return pixels;
    };
    auto wholeWindow = [] { return test::UiSceneTest::readPixels(0, 0, 960, 640); };
    // A window whose back buffer keeps its pixels, drawn by its changes.
    kite::test::KeepingView keeping(&log);
    director->setOpenGLView(&keeping);
    director->setProjection(kite::kKTDirectorProjection2D);
    director->setDrawsChangesOnly(true);

    BackdropCache* cache = addCache(scene);
    addHills(cache);
    kite::KTLayerColor* flash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
    flash->setOpacity(0);
    cache->addLight(flash, 0);
    kite::KTScreenDamage& damage = director->getScreenDamage();
    const int viewport[4] = {0, 0, 960, 640};
    const float clearColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<kite::KTScreenBox> boxes;
    frame();
    frame();
    for (GLubyte opacity : {150, 60, 255, 0, 100}) {
        const std::string when = "light at " + std::to_string(opacity);
        flash->setOpacity(opacity);
        // Listed as the director lists it, to see what the frame draws again.
        damage.beginListing(viewport, 960, 640, clearColour);
        cache->visit();
        kite::KTSpriteRun::flush();
        const bool changed = damage.endListing(true, boxes);
        damage.commit();
        ASSERT_TRUE(changed) << when;
        long area = 0;
        for (const kite::KTScreenBox& box : boxes) {
            area += box.area();
        }
        // The sky's cells and a row of them along its edges, not the box around them.
        EXPECT_LE(area, sky + 40000L) << when;
        EXPECT_LT(area, 960L * 560L * 3L / 4L) << when;
        EXPECT_GE(area, sky) << when;

        damage.invalidate();
        frame();
        frame(0.0);
        frame(0.0);
        flash->setOpacity(static_cast<GLubyte>(opacity / 2 + 40));
        frame(0.0);
        flash->setOpacity(opacity);
        const unsigned int partialBefore = director->getPartialFrames();
        frame(0.0);
        EXPECT_EQ(partialBefore + 1, director->getPartialFrames()) << when << ": drawn by its changes";
        const std::vector<Pixel> drawnByChanges = wholeWindow();
        const std::vector<Pixel> litSeen = seen();
        director->invalidateScreen();
        frame(0.0);
        const std::vector<Pixel> drawnWhole = wholeWindow();
        ASSERT_EQ(drawnWhole.size(), drawnByChanges.size());
        int differing = 0;
        for (size_t i = 0; i < drawnWhole.size(); ++i) {
            const Pixel& a = drawnWhole[i];
            const Pixel& b = drawnByChanges[i];
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
        EXPECT_EQ(0, differing) << when;

        // The layers drawn with the light at this opacity.
        kite::KTNode* plain = kite::KTNode::create();
        addHills(plain);
        kite::KTLayerColor* directFlash = solid(kWhite, 0.0f, 0.0f, 480.0f, 320.0f);
        directFlash->setOpacity(opacity);
        plain->addChild(directFlash, 0);
        cache->setVisible(false);
        scene->addChild(plain, 5);
        frame(0.0);
        const std::vector<Pixel> direct = seen();
        scene->removeChild(plain, true);
        cache->setVisible(true);
        for (size_t i = 0; i < probes.size(); ++i) {
            Pixel colour = direct[i];
            colour.a = litSeen[i].a;
            EXPECT_TRUE(pixelNear(litSeen[i], colour, 2)) << when << " at (" << probes[i].x << ", " << probes[i].y
                                                          << "): " << litSeen[i] << " not " << direct[i];
        }
        frame(0.0);
    }
    director->setDrawsChangesOnly(false);
    director->setOpenGLView(view);
    // The picture's texels are the design's points (drawn at twice their size): no rectangle
    // reaches more than a cell (8 texels) into a hill.
    for (const kite::KTScreenBox& rect : cache->getLitRectsNear()) {
        const bool overLeft = rect.x0 < 192 && rect.y0 < 192;
        const bool overValley = rect.x0 < 252 && rect.x1 > 208 && rect.y0 < 32;
        const bool overRight = rect.x1 > 268 && rect.y0 < 112;
        EXPECT_FALSE(overLeft || overValley || overRight)
            << rect.x0 << ", " << rect.y0 << " - " << rect.x1 << ", " << rect.y1;
    }
}

// With the picture's texels on the window's pixels, a frame drawn by its changed rectangles
// copies the picture's part under each of them, by blits or as quads, and blends the lit
// picture's, and shows what the frame drawn whole as one quad shows, for a picture that differs
// from one pixel to the next.
TEST_F(BackdropCacheTest, AFrameDrawnByItsRectanglesShowsThePictureAsTheWholeFrame)
{
    director->setContentScaleFactor(2.0f);
    kite::test::KeepingView keeping(&log);
    director->setOpenGLView(&keeping);
    director->setProjection(kite::kKTDirectorProjection2D);
    director->setDrawsChangesOnly(true);
    BackdropCache* cache = addCache(scene);
    cache->addChild(solid(test::kRedPixel, 0.0f, 0.0f, 480.0f, 320.0f), 0);
    // Stripes a window pixel wide across both axes, a few pixels apart.
    for (int i = 0; i < 60; ++i) {
        kite::KTLayerColor* across = solid(kBlue, 0.5f + 3.5f * static_cast<float>(i), 0.0f, 0.5f, 320.0f);
        across->setOpacity(static_cast<GLubyte>(60 + 3 * i));
        cache->addChild(across, 1);
        kite::KTLayerColor* down = solid(test::kGreenPixel, 0.0f, 1.5f + 2.5f * static_cast<float>(i), 480.0f, 0.5f);
        down->setOpacity(static_cast<GLubyte>(200 - 2 * i));
        cache->addChild(down, 2);
    }
    // A light over the sky above an opaque hill with stripes of its own.
    cache->addChild(solid(test::kGreenPixel, 0.0f, 0.0f, 480.0f, 180.0f), 3);
    for (int i = 0; i < 30; ++i) {
        kite::KTLayerColor* stripe = solid(kBlue, 1.5f + 6.5f * static_cast<float>(i), 0.0f, 1.0f, 180.0f);
        stripe->setOpacity(static_cast<GLubyte>(50 + 5 * i));
        cache->addChild(stripe, 4);
    }
    kite::KTLayerColor* flash = kite::KTLayerColor::create(kite::ktColor4B{230, 240, 255, 0}, 480.0f, 320.0f);
    cache->addLight(flash, 0);
    // Two markers far apart: each frame draws again where they were and are.
    kite::KTLayerColor* left = solid(kWhite, 20.0f, 30.0f, 24.0f, 18.0f);
    kite::KTLayerColor* right = solid(kWhite, 380.0f, 240.0f, 30.0f, 22.0f);
    scene->addChild(left, 5);
    scene->addChild(right, 5);
    frame();
    frame();
    const unsigned int partialBefore = director->getPartialFrames();
    const GLubyte opacities[] = {0, 150, 60, 255, 100, 0};
    for (int step = 1; step <= 12; ++step) {
        const bool blits = step <= 6;
        cache->setCopiesByBlit(blits);
        const unsigned int blitFrames = cache->getBlitFrames();
        flash->setOpacity(opacities[(step - 1) % 6]);
        left->setPosition(kite::KTPoint(20.0f + 7.5f * static_cast<float>(step), 30.0f + 3.0f * static_cast<float>(step)));
        right->setPosition(kite::KTPoint(380.0f - 5.5f * static_cast<float>(step), 240.0f - 4.5f * static_cast<float>(step)));
        frame(0.0);
        const std::vector<Pixel> drawnByChanges = readPixels(0, 0, 960, 640);
        EXPECT_EQ(blitFrames + (blits ? 1 : 0), cache->getBlitFrames()) << "step " << step;
        cache->setCopiesByBlit(false);
        director->invalidateScreen();
        frame(0.0);
        const std::vector<Pixel> drawnWhole = readPixels(0, 0, 960, 640);
        ASSERT_EQ(drawnWhole.size(), drawnByChanges.size());
        int differing = 0;
        for (size_t i = 0; i < drawnWhole.size(); ++i) {
            const Pixel& a = drawnWhole[i];
            const Pixel& b = drawnByChanges[i];
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
        EXPECT_EQ(0, differing) << "step " << step;
    }
    EXPECT_EQ(partialBefore + 12, director->getPartialFrames()) << "the frames drew only their changes";
    director->setDrawsChangesOnly(false);
    director->setOpenGLView(view);
}

// At each of the window shapes the game offers, with the picture's texels on the window's pixels
// (960 x 640) or between them (1200 x 700, 1024 x 768), the still picture reaches the screen by
// blits once it has held for a frame, and a frame drawn by its changed rectangles shows what the
// picture drawn whole as its quad shows, pixel for pixel (the surface shows a window's first
// 960 x 640 pixels).
TEST_F(BackdropCacheTest, BlitsShowWhatTheQuadShowsAtEveryWindowShape)
{
    const struct {
        int width;
        int height;
    } shapes[] = {{960, 640}, {1200, 700}, {1024, 768}};
    director->setContentScaleFactor(2.0f);
    kite::test::KeepingView keeping(&log);
    for (const auto& shape : shapes) {
        const std::string name = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        keeping.setFrameSize(static_cast<float>(shape.width), static_cast<float>(shape.height));
        keeping.setDesignResolutionSize(kite::testing::kTestDesignWidth, kite::testing::kTestDesignHeight,
                                        kite::kResolutionFixedHeight);
        director->setOpenGLView(&keeping);
        director->setProjection(kite::kKTDirectorProjection2D);
        director->setDrawsChangesOnly(true);
        scene->removeAllChildrenWithCleanup(true);
        const kite::KTSize size = director->getWinSize();
        BackdropCache* cache = BackdropCache::create(size);
        scene->addChild(cache, 1);
        cache->addChild(solid(test::kRedPixel, 0.0f, 0.0f, size.width, size.height), 0);
        // Stripes a fraction of a point wide across both axes: a texel differs from the next.
        for (int i = 0; i < 60; ++i) {
            kite::KTLayerColor* across = solid(kBlue, 0.5f + 3.5f * static_cast<float>(i), 0.0f, 0.5f, size.height);
            across->setOpacity(static_cast<GLubyte>(60 + 3 * i));
            cache->addChild(across, 1);
            kite::KTLayerColor* down = solid(test::kGreenPixel, 0.0f, 1.5f + 2.5f * static_cast<float>(i), size.width, 0.5f);
            down->setOpacity(static_cast<GLubyte>(200 - 2 * i));
            cache->addChild(down, 2);
        }
        kite::KTLayerColor* left = solid(kWhite, 20.0f, 30.0f, 24.0f, 18.0f);
        kite::KTLayerColor* right = solid(kWhite, 380.0f, 240.0f, 30.0f, 22.0f);
        scene->addChild(left, 5);
        scene->addChild(right, 5);
        frame();
        frame();
        const unsigned int partialBefore = director->getPartialFrames();
        for (int step = 1; step <= 3; ++step) {
            cache->setCopiesByBlit(true);
            const unsigned int blitFrames = cache->getBlitFrames();
            left->setPosition(kite::KTPoint(20.0f + 7.5f * static_cast<float>(step), 30.0f + 3.0f * static_cast<float>(step)));
            right->setPosition(kite::KTPoint(380.0f - 5.5f * static_cast<float>(step), 240.0f - 4.5f * static_cast<float>(step)));
            frame(0.0);
            const std::vector<Pixel> byBlits = readPixels(0, 0, 960, 640);
            EXPECT_EQ(blitFrames + 1, cache->getBlitFrames()) << name << " step " << step;
            cache->setCopiesByBlit(false);
            director->invalidateScreen();
            frame(0.0);
            const std::vector<Pixel> asQuad = readPixels(0, 0, 960, 640);
            ASSERT_EQ(asQuad.size(), byBlits.size());
            int differing = 0;
            for (size_t i = 0; i < asQuad.size(); ++i) {
                const Pixel& a = asQuad[i];
                const Pixel& b = byBlits[i];
                differing += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a ? 1 : 0;
            }
            EXPECT_EQ(0, differing) << name << " step " << step;
        }
        EXPECT_EQ(partialBefore + 3, director->getPartialFrames()) << name << ": the blits' frames drew their changes";
    }
    scene->removeAllChildrenWithCleanup(true);
    director->setDrawsChangesOnly(false);
    director->setOpenGLView(view);
}

} // namespace
} // namespace ashvale
