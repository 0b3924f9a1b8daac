#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeatForever.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScreenDamage.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/render/KTDrawNode.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTRenderTexture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTScene.h"

namespace kite {
namespace {

using Box = KTScreenDamage::Box;

bool covers(const std::vector<Box>& boxes, int x, int y)
{
    for (const Box& box : boxes) {
        if (x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) {
            return true;
        }
    }
    return false;
}

// Lists one frame of draws, each a box noted with a hash, in window pixels of a 960x640 surface.
struct Listed {
    uint64_t hash;
    Box box;
};

bool listFrame(KTScreenDamage& damage, const std::vector<Listed>& draws, std::vector<Box>& boxes,
               bool partial = true)
{
    const int viewport[4] = {0, 0, 960, 640};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    damage.beginListing(viewport, 960, 640, clear);
    for (const Listed& draw : draws) {
        damage.noteBox(draw.hash, draw.box);
    }
    const bool changed = damage.endListing(partial, boxes);
    damage.commit();
    return changed;
}

TEST(ScreenDamageTest, DrawsOnlyWhereTheListsDiffer)
{
    KTScreenDamage damage;
    const std::vector<Listed> first = {{1, {0, 0, 960, 640}}, {2, {100, 100, 140, 140}}, {3, {500, 300, 520, 330}}};
    std::vector<Box> boxes;
    ASSERT_TRUE(listFrame(damage, first, boxes));
    ASSERT_EQ(1u, boxes.size()) << "a screen of unknown content is drawn whole";
    EXPECT_EQ((Box{0, 0, 960, 640}), boxes[0]);

    EXPECT_FALSE(listFrame(damage, first, boxes)) << "the same draws change nothing";
    EXPECT_TRUE(boxes.empty());

    struct Case {
        const char* what;
        std::vector<Listed> next;
        std::vector<std::pair<int, int>> mustCover;
        std::pair<int, int> mustNotCover;
    };
    const std::vector<Case> cases = {
        {"a draw moves: its old and new places",
         {{1, {0, 0, 960, 640}}, {4, {200, 100, 240, 140}}, {3, {500, 300, 520, 330}}},
         {{100, 100}, {139, 139}, {200, 100}, {239, 139}},
         {510, 310}},
        {"a draw is added between others",
         {{1, {0, 0, 960, 640}}, {2, {100, 100, 140, 140}}, {9, {700, 500, 720, 520}}, {3, {500, 300, 520, 330}}},
         {{700, 500}, {719, 519}},
         {120, 120}},
        {"a draw goes",
         {{1, {0, 0, 960, 640}}, {3, {500, 300, 520, 330}}},
         {{100, 100}, {139, 139}},
         {510, 310}},
        {"a draw moves and another comes: a still draw between them keeps its pixels",
         {{1, {0, 0, 960, 640}}, {4, {200, 100, 240, 140}}, {3, {500, 300, 520, 330}}, {9, {700, 500, 720, 520}}},
         {{100, 100}, {239, 139}, {700, 500}, {719, 519}},
         {510, 310}},
        {"a draw goes and another moves",
         {{1, {0, 0, 960, 640}}, {3, {700, 500, 720, 530}}},
         {{100, 100}, {139, 139}, {500, 300}, {719, 529}},
         {300, 500}},
        {"two draws swap their order where they overlap",
         {{1, {0, 0, 960, 640}}, {3, {500, 300, 520, 330}}, {2, {100, 100, 140, 140}}},
         {{100, 100}, {519, 329}},
         {300, 500}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        damage.invalidate();
        listFrame(damage, first, boxes);
        ASSERT_TRUE(listFrame(damage, test.next, boxes));
        for (const auto& [x, y] : test.mustCover) {
            EXPECT_TRUE(covers(boxes, x, y)) << x << ", " << y;
        }
        EXPECT_FALSE(covers(boxes, test.mustNotCover.first, test.mustNotCover.second));
        EXPECT_LE(static_cast<int>(boxes.size()), KTScreenDamage::kMaxBoxes);
    }

    // Without a back buffer that keeps its pixels, any change draws everything.
    damage.invalidate();
    listFrame(damage, first, boxes);
    ASSERT_TRUE(listFrame(damage, cases[0].next, boxes, false));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ((Box{0, 0, 960, 640}), boxes[0]);
}

// A frame that changed most of the screen is drawn by its boxes; only one that changed nearly
// all of it is drawn whole.
TEST(ScreenDamageTest, OnlyAFrameChangedNearlyAllOverIsDrawnWhole)
{
    struct Case {
        const char* what;
        int changedRows;
        bool whole;
    };
    const std::vector<Case> cases = {
        {"a tenth of the rows", 64, false},
        {"85 % of the rows, as a flash over the sky", 544, false},
        {"95 % of the rows", 608, false},
        {"99 % of the rows", 634, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        KTScreenDamage damage;
        std::vector<Box> boxes;
        const std::vector<Listed> still = {{1, {0, 0, 960, 640}}, {2, {0, 640 - test.changedRows, 960, 640}}};
        listFrame(damage, still, boxes);
        const std::vector<Listed> lit = {{1, {0, 0, 960, 640}}, {3, {0, 640 - test.changedRows, 960, 640}}};
        ASSERT_TRUE(listFrame(damage, lit, boxes));
        long area = 0;
        for (const Box& box : boxes) {
            area += box.area();
        }
        if (test.whole) {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ((Box{0, 0, 960, 640}), boxes[0]);
        } else {
            EXPECT_EQ(960L * test.changedRows, area) << "the changed rows alone";
            EXPECT_FALSE(covers(boxes, 480, 0));
        }
    }
}

// A quad square to the window covers the pixels whose centres it holds, cut by the clip; any
// other quad covers nothing, and so the box under it is cleared as before.
TEST(ScreenDamageTest, AQuadCoversThePixelsWhoseCentresItHolds)
{
    // Points are window pixels of a 960x640 surface.
    kmMat4 modelView{};
    modelView.mat[0] = modelView.mat[5] = modelView.mat[10] = modelView.mat[15] = 1.0f;
    kmMat4 projection = modelView;
    projection.mat[0] = 2.0f / 960.0f;
    projection.mat[5] = 2.0f / 640.0f;
    projection.mat[12] = -1.0f;
    projection.mat[13] = -1.0f;
    const Box clip{0, 0, 50, 640};
    struct Case {
        const char* what;
        std::vector<float> corners;
        const Box* clip;
        Box covered;
        Box uncovered;
    };
    const std::vector<Case> cases = {
        {"a strip's quad", {10, 20, 110, 20, 10, 80, 110, 80}, nullptr, {10, 20, 110, 80}, {9, 20, 110, 80}},
        {"drawn from its top right", {110, 80, 10, 80, 110, 20, 10, 20}, nullptr, {10, 20, 110, 80}, {10, 20, 110, 81}},
        {"edges between centres", {10.5f, 20.2f, 110.5f, 20.2f, 10.5f, 80.7f, 110.5f, 80.7f}, nullptr,
         {11, 20, 110, 81}, {10, 20, 110, 81}},
        {"cut by the clip", {10, 20, 110, 20, 10, 80, 110, 80}, &clip, {10, 20, 50, 80}, {10, 20, 51, 80}},
        {"corners out of a strip's order", {10, 20, 110, 80, 10, 80, 110, 20}, nullptr, {}, {40, 40, 41, 41}},
        {"turned", {60, 0, 120, 60, 0, 60, 60, 120}, nullptr, {}, {50, 50, 70, 70}},
        {"flat", {10, 20, 110, 20, 10, 20, 110, 20}, nullptr, {}, {10, 20, 11, 21}},
    };
    const int viewport[4] = {0, 0, 960, 640};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (const Case& c : cases) {
        KTScreenDamage damage;
        damage.beginListing(viewport, 960, 640, clear);
        damage.setClip(c.clip);
        damage.noteCover(c.corners.data(), modelView, projection);
        std::vector<Box> boxes;
        damage.endListing(true, boxes);
        if (!c.covered.isEmpty()) {
            EXPECT_TRUE(damage.isCovered(c.covered)) << c.what;
        }
        EXPECT_FALSE(damage.isCovered(c.uncovered)) << c.what;
    }

    // A texture's quad covers nothing on the screen, nor does one outside a listing.
    KTScreenDamage damage;
    const float corners[8] = {10, 20, 110, 20, 10, 80, 110, 80};
    damage.noteCover(corners, modelView, projection);
    damage.beginListing(viewport, 960, 640, clear);
    damage.beginOffscreen();
    damage.noteCover(corners, modelView, projection);
    damage.endOffscreen();
    std::vector<Box> boxes;
    damage.endListing(true, boxes);
    EXPECT_FALSE(damage.isCovered(Box{20, 30, 40, 50}));
}

// A changed quad is drawn again in the cells of the grid its own shape reaches: a turned one
// costs less than the box around it, and the rectangles never overlap (a draw made in each
// rectangle it reaches would blend twice where two met).
TEST(ScreenDamageTest, ATurnedQuadRedrawsTheCellsItReachesNotItsBox)
{
    // Points are window pixels of a 960x640 surface.
    kmMat4 identity{};
    identity.mat[0] = identity.mat[5] = identity.mat[10] = identity.mat[15] = 1.0f;
    kmMat4 projection = identity;
    projection.mat[0] = 2.0f / 960.0f;
    projection.mat[5] = 2.0f / 640.0f;
    projection.mat[12] = -1.0f;
    projection.mat[13] = -1.0f;
    // A quad's four vertices (x, y, z) as a sprite's: top left, bottom left, top right, bottom right.
    struct Vertex {
        float x, y, z;
    };
    auto square = [](float cx, float cy, float half, float turn) {
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        auto at = [&](float dx, float dy) { return Vertex{cx + c * dx - s * dy, cy + s * dx + c * dy, 0.0f}; };
        return std::vector<Vertex>{at(-half, half), at(-half, -half), at(half, half), at(half, -half)};
    };
    const int viewport[4] = {0, 0, 960, 640};
    const float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    struct Case {
        const char* what;
        float turn;
        double mostOfBox;
    };
    const std::vector<Case> cases = {{"square to the window", 0.0f, 1.2}, {"turned by 45 degrees", 0.785398f, 0.8},
                                     {"turned by 30 degrees", 0.523599f, 0.9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTScreenDamage damage;
        std::vector<Box> boxes;
        for (float shift : {0.0f, 0.3f}) {
            const std::vector<Vertex> quad = square(480.0f + shift, 320.0f, 150.0f, c.turn);
            damage.beginListing(viewport, 960, 640, clear);
            damage.noteQuads(0x51, quad.data(), 1, 4 * sizeof(Vertex), sizeof(Vertex), identity, projection);
            damage.endListing(true, boxes);
            damage.commit();
        }
        ASSERT_FALSE(boxes.empty());
        long area = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            area += boxes[i].area();
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_TRUE(boxes[i].x1 <= boxes[j].x0 || boxes[j].x1 <= boxes[i].x0 || boxes[i].y1 <= boxes[j].y0 ||
                            boxes[j].y1 <= boxes[i].y0)
                    << "boxes " << i << " and " << j << " overlap";
            }
        }
        // Every pixel of the quad, inside its edges, is drawn again.
        const std::vector<Vertex> quad = square(480.0f, 320.0f, 149.0f, c.turn);
        for (const Vertex& corner : quad) {
            for (float along = 0.0f; along <= 1.0f; along += 0.125f) {
                const int x = static_cast<int>(480.0f + along * (corner.x - 480.0f));
                const int y = static_cast<int>(320.0f + along * (corner.y - 320.0f));
                EXPECT_TRUE(covers(boxes, x, y)) << x << ", " << y;
            }
        }
        const float extent = 150.0f * (std::fabs(std::cos(c.turn)) + std::fabs(std::sin(c.turn)));
        const double box = 4.0 * static_cast<double>(extent) * static_cast<double>(extent);
        EXPECT_LT(static_cast<double>(area), c.mostOfBox * box);
        EXPECT_LE(static_cast<int>(boxes.size()), KTScreenDamage::kMaxBoxes);
    }
}

TEST(ScreenDamageTest, MergedBoxesCoverEveryBoxAndAreFew)
{
    std::vector<Box> boxes;
    for (int i = 0; i < 300; ++i) {
        const int x = (i * 97) % 900;
        const int y = (i * 61) % 600;
        boxes.push_back({x, y, x + 3 + i % 40, y + 2 + i % 30});
    }
    boxes.push_back({5, 5, 5, 9});
    std::vector<Box> merged = boxes;
    KTScreenDamage::mergeBoxes(merged, KTScreenDamage::kMaxBoxes);
    ASSERT_FALSE(merged.empty());
    EXPECT_LE(static_cast<int>(merged.size()), KTScreenDamage::kMaxBoxes);
    for (const Box& box : boxes) {
        if (box.isEmpty()) {
            continue;
        }
        EXPECT_TRUE(covers(merged, box.x0, box.y0) && covers(merged, box.x1 - 1, box.y1 - 1))
            << box.x0 << "," << box.y0 << " " << box.x1 << "," << box.y1;
    }
    // Two small boxes far apart stay apart rather than drawing the screen between them.
    std::vector<Box> apart = {{10, 10, 40, 40}, {900, 600, 930, 630}};
    KTScreenDamage::mergeBoxes(apart, KTScreenDamage::kMaxBoxes);
    ASSERT_EQ(2u, apart.size());
    EXPECT_LT(apart[0].area() + apart[1].area(), 10000);
}

// Two bands of sky a few pixels apart in width, one above the other, and a thin column that
// reaches up into the box around them: joining the bands would swallow the column and the
// screen beside it. What a join adds is counted with what it swallows, so the three stay apart.
TEST(ScreenDamageTest, AJoinCountsThePixelsOfWhatItSwallows)
{
    const std::vector<Box> boxes = {{0, 304, 496, 320}, {0, 320, 528, 336}, {512, 0, 528, 320}};
    long area = 0;
    for (const Box& box : boxes) {
        area += box.area();
    }
    std::vector<Box> merged = boxes;
    KTScreenDamage::mergeBoxes(merged, KTScreenDamage::kMaxBoxes);
    long mergedArea = 0;
    for (const Box& box : merged) {
        mergedArea += box.area();
    }
    for (const Box& box : boxes) {
        EXPECT_TRUE(covers(merged, box.x0, box.y0) && covers(merged, box.x1 - 1, box.y1 - 1));
    }
    EXPECT_LE(mergedArea, area + KTScreenDamage::kJoinCostPixels) << merged.size() << " boxes";
}

// The bands of cells a drifting translucent layer changes: each column of 48 pixels holds a run of
// rows whose height and place wander, as under the ragged lower edge of a row of clouds. They are
// gathered into at most kMaxBoxes rectangles that hold every changed box and fill not much more
// than the bands themselves (joined into 16 rectangles, a quarter more was filled).
TEST(ScreenDamageTest, RaggedBandsOfChangeAreDrawnCloseToTheirOwnArea)
{
    std::vector<Box> bands;
    long bandArea = 0;
    for (int column = 0; column < 26; ++column) {
        const int x = column * 48;
        const int bottom = 420 + (column * 37) % 90;
        const int top = 720 - (column * 53) % 70;
        bands.push_back({x, bottom, x + 48, top});
        bandArea += bands.back().area();
        // A puff lower down every third column.
        if (column % 3 == 0) {
            bands.push_back({x + 8, 200 + (column * 29) % 60, x + 40, 232 + (column * 29) % 60});
            bandArea += bands.back().area();
        }
    }
    std::vector<Box> merged = bands;
    KTScreenDamage::mergeBoxes(merged, KTScreenDamage::kMaxBoxes);
    ASSERT_FALSE(merged.empty());
    EXPECT_LE(static_cast<int>(merged.size()), KTScreenDamage::kMaxBoxes);
    long mergedArea = 0;
    for (size_t i = 0; i < merged.size(); ++i) {
        mergedArea += merged[i].area();
        for (size_t j = i + 1; j < merged.size(); ++j) {
            const Box& a = merged[i];
            const Box& b = merged[j];
            EXPECT_TRUE(a.x1 <= b.x0 || b.x1 <= a.x0 || a.y1 <= b.y0 || b.y1 <= a.y0);
        }
    }
    for (const Box& band : bands) {
        EXPECT_TRUE(covers(merged, band.x0, band.y0) && covers(merged, band.x1 - 1, band.y1 - 1));
    }
    EXPECT_LT(static_cast<double>(mergedArea), 1.2 * static_cast<double>(bandArea));
}

// A view whose back buffer keeps its pixels over a swap (the offscreen surface presents nothing).
// Frames presented by their changed boxes are noted with the boxes.
class KeepingView : public test::RecordingView {
public:
    using RecordingView::RecordingView;
    bool keepsBackBuffer() const override { return true; }
    void presentChanges(const std::vector<KTScreenBox>& boxes) override
    {
        log->push_back("present");
        presented = boxes;
    }

    std::vector<KTScreenBox> presented;
};

// Clips its children to a box that it moves by itself, while the children stay where they are.
class MovingClip : public KTNode {
public:
    static MovingClip* create()
    {
        auto* clip = new MovingClip();
        clip->init();
        clip->autorelease();
        return clip;
    }

    void visit() override
    {
        ++visits;
        KTEGLViewProtocol* view = KTDirector::sharedDirector()->getOpenGLView();
        // Sprites queued before the clip draw unclipped.
        KTSpriteRun::flush();
        glEnable(GL_SCISSOR_TEST);
        view->setScissorInPoints(60.0f + static_cast<float>(step % 40), 40.0f, 50.0f, 50.0f);
        KTNode::visit();
        view->endScissor();
    }

    // Steps with the clock: a frame drawn again at the same time shows the same box.
    void update(float dt) override { step += dt > 0.0f ? 1 : 0; }

    int step = 0;
    int visits = 0;
};

// Draws straight to GL without asking ktSkipDraw, as a new node might.
class UnaskingNode : public KTNode {
public:
    static UnaskingNode* create()
    {
        auto* node = new UnaskingNode();
        node->init();
        node->autorelease();
        return node;
    }

    void draw() override
    {
        ++draws;
        glDrawArrays(GL_TRIANGLES, 0, 0);
    }

    int draws = 0;
};

// Copies a texture over a rectangle without blending, as a still backdrop does.
class PictureNode : public KTNode {
public:
    static PictureNode* create(KTTexture2D* texture, const KTRect& rect)
    {
        auto* node = new PictureNode();
        node->init();
        node->autorelease();
        node->texture = texture;
        texture->retain();
        node->rect = rect;
        return node;
    }

    ~PictureNode() override
    {
        if (texture != nullptr) {
            texture->release();
        }
    }

    void draw() override
    {
        KTSpriteRun::flush();
        ktGLBlendFunc(GL_ONE, GL_ZERO);
        texture->drawInRect(rect);
        ktGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    KTTexture2D* texture = nullptr;
    KTRect rect;
};

class ScreenDamageDrawingTest : public test::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        keepingView = new KeepingView(&log);
        director->setOpenGLView(keepingView);
        director->setProjection(kKTDirectorProjection2D);
        director->setDrawsChangesOnly(true);
    }

    void TearDown() override
    {
        director->setDrawsChangesOnly(false);
        SceneFixture::TearDown();
        director = nullptr;
        delete keepingView;
    }

    static KTTexture2D* patternTexture(int seed)
    {
        std::vector<unsigned char> pixels(32 * 32 * 4);
        for (int i = 0; i < 32 * 32; ++i) {
            pixels[i * 4 + 0] = static_cast<unsigned char>(i * 7 + seed * 40);
            pixels[i * 4 + 1] = static_cast<unsigned char>(i * 3 + seed * 90);
            pixels[i * 4 + 2] = static_cast<unsigned char>(i + seed);
            pixels[i * 4 + 3] = static_cast<unsigned char>(128 + (i % 5) * 30);
        }
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 32, 32, KTSize(32.0f, 32.0f));
        texture->autorelease();
        return texture;
    }

    // 64 x 64 texels, empty but for two blobs in opposite corners (a cloud's puffs).
    static KTTexture2D* sparseTexture()
    {
        std::vector<unsigned char> pixels(64 * 64 * 4, 0);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool blob = (x >= 4 && x < 14 && y >= 6 && y < 15) || (x >= 50 && x < 60 && y >= 48 && y < 58);
                if (blob) {
                    unsigned char* p = &pixels[static_cast<size_t>(y * 64 + x) * 4];
                    p[0] = static_cast<unsigned char>(200 - x);
                    p[1] = static_cast<unsigned char>(60 + y);
                    p[2] = 90;
                    p[3] = static_cast<unsigned char>(120 + x + y);
                }
            }
        }
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 64, 64, KTSize(64.0f, 64.0f));
        texture->autorelease();
        return texture;
    }

    // 32 x 32 texels, opaque but for a transparent frame three texels wide (a title's plate).
    static KTTexture2D* plateTexture()
    {
        std::vector<unsigned char> pixels(32 * 32 * 4, 0);
        for (int y = 3; y < 29; ++y) {
            for (int x = 3; x < 29; ++x) {
                unsigned char* p = &pixels[static_cast<size_t>(y * 32 + x) * 4];
                p[0] = static_cast<unsigned char>(40 + 5 * x);
                p[1] = static_cast<unsigned char>(200 - 4 * y);
                p[2] = 70;
                p[3] = 255;
            }
        }
        auto* texture = new KTTexture2D();
        texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 32, 32, KTSize(32.0f, 32.0f));
        texture->autorelease();
        return texture;
    }

    static std::vector<testing::Pixel> wholeWindow()
    {
        return readPixels(0, 0, testing::kTestFrameWidth, testing::kTestFrameHeight);
    }

    // A plain sky with a patterned ground over all of it.
    static KTScene* groundScene()
    {
        KTScene* scene = KTScene::create();
        scene->addChild(KTLayerColor::create(ktColor4B{30, 60, 90, 255}));
        KTSprite* ground = KTSprite::createWithTexture(patternTexture(4));
        ground->setPosition(KTPoint(240.0f, 160.0f));
        ground->setScale(9.0f);
        scene->addChild(ground);
        return scene;
    }

    // The pixels of the window in which the frame on it differs from the same frame drawn whole,
    // which is drawn then.
    int pixelsDifferingFromTheFrameDrawnWhole()
    {
        const std::vector<testing::Pixel> drawnByChanges = wholeWindow();
        director->invalidateScreen();
        frame(0.0);
        const std::vector<testing::Pixel> drawnWhole = wholeWindow();
        EXPECT_EQ(drawnWhole.size(), drawnByChanges.size());
        int differing = 0;
        for (size_t p = 0; p < std::min(drawnWhole.size(), drawnByChanges.size()); ++p) {
            const testing::Pixel& a = drawnWhole[p];
            const testing::Pixel& b = drawnByChanges[p];
            differing += a.r != b.r || a.g != b.g || a.b != b.b ? 1 : 0;
        }
        return differing;
    }

    KeepingView* keepingView = nullptr;
};

TEST_F(ScreenDamageDrawingTest, FramesDrawnByTheirChangesShowTheFramesDrawnWhole)
{
    KTScene* scene = KTScene::create();
    scene->addChild(KTLayerColor::create(ktColor4B{30, 60, 90, 255}));
    KTTexture2D* first = patternTexture(1);
    KTTexture2D* second = patternTexture(2);

    KTSprite* still = KTSprite::createWithTexture(first);
    still->setPosition(KTPoint(300.0f, 200.0f));
    scene->addChild(still);
    KTSprite* walker = KTSprite::createWithTexture(first);
    walker->setPosition(KTPoint(40.0f, 60.0f));
    walker->runAction(KTRepeatForever::create(KTSequence::createWithTwoActions(
        KTMoveBy::create(0.5f, KTPoint(37.0f, 11.0f)), KTMoveBy::create(0.5f, KTPoint(-37.0f, -11.0f)))));
    scene->addChild(walker, 2);
    KTSprite* spinner = KTSprite::createWithTexture(second);
    spinner->setPosition(KTPoint(400.0f, 120.0f));
    spinner->runAction(KTRepeatForever::create(KTRotateBy::create(1.0f, 360.0f)));
    spinner->runAction(KTRepeatForever::create(
        KTSequence::createWithTwoActions(KTFadeTo::create(0.3f, 40), KTFadeTo::create(0.3f, 255))));
    scene->addChild(spinner, 1);
    KTSprite* blinker = KTSprite::createWithTexture(second);
    blinker->setPosition(KTPoint(200.0f, 250.0f));
    scene->addChild(blinker);
    KTSpriteBatchNode* batch = KTSpriteBatchNode::createWithTexture(first, 4);
    KTSprite* batched = nullptr;
    for (int i = 0; i < 4; ++i) {
        batched = KTSprite::createWithTexture(first);
        batched->setPosition(KTPoint(100.0f + 40.0f * static_cast<float>(i), 280.0f));
        batch->addChild(batched);
    }
    scene->addChild(batch);
    KTDrawNode* dot = KTDrawNode::create();
    dot->drawDot(KTPoint(440.0f, 280.0f), 12.0f, ktColor4F{1.0f, 0.5f, 0.0f, 0.6f});
    scene->addChild(dot);
    MovingClip* clip = MovingClip::create();
    KTSprite* clipped = KTSprite::createWithTexture(second);
    clipped->setPosition(KTPoint(90.0f, 60.0f));
    clipped->setScale(3.0f);
    clip->addChild(clipped);
    scene->addChild(clip, 3);
    director->runWithScene(scene);
    director->getScheduler()->scheduleUpdateForTarget(clip, 0, false);

    const unsigned int partialBefore = director->getPartialFrames();
    for (int i = 0; i < 45; ++i) {
        if (i % 7 == 3) {
            blinker->setVisible(!blinker->isVisible());
        }
        if (i % 11 == 5) {
            batched->setColor(ktColor3B{static_cast<uint8_t>(i * 20), 255, 100});
        }
        if (i == 20) {
            // Another texture's content under the same sprite.
            still->setTexture(patternTexture(3));
        }
        frame();
        ASSERT_EQ(0, pixelsDifferingFromTheFrameDrawnWhole()) << "frame " << i;
    }
    EXPECT_GT(director->getPartialFrames() - partialBefore, 30u) << "most frames draw only their changes";

    // Nothing moving: frames draw nothing, and the picture stays.
    director->getActionManager()->removeAllActions();
    director->getScheduler()->unscheduleUpdateForTarget(clip);
    frame();
    const std::vector<testing::Pixel> still1 = wholeWindow();
    const unsigned int unchangedBefore = director->getUnchangedFrames();
    const int visitsBefore = clip->visits;
    frame();
    frame();
    EXPECT_EQ(unchangedBefore + 2, director->getUnchangedFrames());
    EXPECT_EQ(visitsBefore + 2, clip->visits) << "an unchanged frame is listed once, not drawn";
    const std::vector<testing::Pixel> still2 = wholeWindow();
    EXPECT_TRUE(still1.size() == still2.size() &&
                std::equal(still1.begin(), still1.end(), still2.begin(), [](const auto& a, const auto& b) {
                    return a.r == b.r && a.g == b.g && a.b == b.b;
                }));
}

// A box under an opaque picture is not cleared before the picture replaces it; one that reaches
// past the picture is. A sprite moving over the picture and across its edge leaves no trail.
TEST_F(ScreenDamageDrawingTest, ABoxUnderAnOpaquePictureShowsWhatAClearedOneShows)
{
    // Nothing else covers the window: outside the picture the clear shows.
    KTScene* scene = KTScene::create();
    scene->addChild(PictureNode::create(patternTexture(4), KTRect(100.5f, 80.0f, 250.0f, 160.0f)));
    KTSprite* walker = KTSprite::createWithTexture(patternTexture(1));
    walker->setPosition(KTPoint(200.0f, 150.0f));
    walker->runAction(KTRepeatForever::create(KTSequence::createWithTwoActions(
        KTMoveBy::create(0.5f, KTPoint(190.0f, 23.0f)), KTMoveBy::create(0.5f, KTPoint(-190.0f, -23.0f)))));
    scene->addChild(walker);
    director->runWithScene(scene);

    const unsigned int partialBefore = director->getPartialFrames();
    for (int i = 0; i < 24; ++i) {
        frame();
        // Drawn whole, the frame is cleared all over: the picture covers only part of it.
        ASSERT_EQ(0, pixelsDifferingFromTheFrameDrawnWhole()) << "frame " << i;
    }
    EXPECT_GT(director->getPartialFrames() - partialBefore, 20u) << "the frames draw only their changes";
}

// A draw that does not ask is an error in a debug build while the director lists a frame, and
// only then: it would miss the frame's comparison and land outside the boxes the frame draws.
TEST_F(ScreenDamageDrawingTest, ADrawThatDoesNotAskStopsADebugBuildWhileTheFrameIsListed)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the check is a debug build's";
#endif
    KTScene* scene = KTScene::create();
    scene->addChild(KTLayerColor::create(ktColor4B{30, 60, 90, 255}));
    UnaskingNode* node = UnaskingNode::create();
    scene->addChild(node);
    director->runWithScene(scene);
    director->setDrawsChangesOnly(false);
    frame();
    EXPECT_EQ(1, node->draws) << "drawn whole, a frame lists nothing";

    director->setDrawsChangesOnly(true);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(frame(), "glDrawArrays bound for the screen while the director lists a frame");
}

// A frame drawn in part is handed to the view as the boxes it drew, so that a window system that
// can copy rectangles sends only them; a frame drawn whole is swapped, an unchanged one not sent.
TEST_F(ScreenDamageDrawingTest, AFrameDrawnInPartIsPresentedAsTheBoxesItDrew)
{
    KTScene* scene = KTScene::create();
    scene->addChild(KTLayerColor::create(ktColor4B{30, 60, 90, 255}));
    KTSprite* walker = KTSprite::createWithTexture(patternTexture(1));
    walker->setPosition(KTPoint(100.0f, 80.0f));
    scene->addChild(walker);
    director->runWithScene(scene);
    log.clear();
    frame();
    EXPECT_EQ(std::vector<std::string>{"swap"}, log) << "the first frame is whole";
    log.clear();
    frame();
    EXPECT_TRUE(log.empty()) << "an unchanged frame is not sent";

    const float scale = static_cast<float>(testing::kTestFrameHeight) / static_cast<float>(testing::kTestDesignHeight);
    // The sprite's corners in window pixels at a position in points (anchored at its middle).
    auto corners = [&](float x, float y) {
        const float half = 16.0f * scale;
        return std::vector<std::pair<int, int>>{
            {static_cast<int>(x * scale - half) + 1, static_cast<int>(y * scale - half) + 1},
            {static_cast<int>(x * scale + half) - 1, static_cast<int>(y * scale + half) - 1}};
    };
    for (int i = 0; i < 3; ++i) {
        const KTPoint from = walker->getPosition();
        const KTPoint to(from.x + 7.0f, from.y + 3.0f);
        walker->setPosition(to);
        log.clear();
        const unsigned long long drawnBefore = director->getDrawnPixels();
        frame();
        ASSERT_EQ(std::vector<std::string>{"present"}, log) << "frame " << i;
        const std::vector<Box>& boxes = keepingView->presented;
        long area = 0;
        for (const Box& box : boxes) {
            EXPECT_TRUE(box.x0 >= 0 && box.y0 >= 0 && box.x1 <= testing::kTestFrameWidth &&
                        box.y1 <= testing::kTestFrameHeight);
            area += box.area();
        }
        EXPECT_EQ(director->getDrawnPixels() - drawnBefore, static_cast<unsigned long long>(area))
            << "what was drawn is what is sent";
        EXPECT_LT(area, testing::kTestFrameWidth * testing::kTestFrameHeight / 8);
        for (const auto& place : {corners(from.x, from.y), corners(to.x, to.y)}) {
            for (const auto& [x, y] : place) {
                EXPECT_TRUE(covers(boxes, x, y)) << "frame " << i << " pixel " << x << "," << y;
            }
        }
    }
}

// Large translucent layers that drift by parts of a pixel, turned and straight, batched and
// alone, under a moving clip and beside a draw that spans them: a frame draws only the cells of
// the screen their quads reach, in several rectangles of one walk, and shows what a frame drawn
// whole shows, pixel for pixel.
TEST_F(ScreenDamageDrawingTest, AFrameDrawnByTheCellsItChangedShowsTheFrameDrawnWhole)
{
    KTScene* scene = groundScene();
    // Drifting layers, far apart, each turned a different way.
    std::vector<KTSprite*> drifting;
    const struct {
        float x, y, turn, scale;
    } layers[] = {{70.0f, 250.0f, 30.0f, 3.0f}, {400.0f, 70.0f, -50.0f, 2.5f}, {380.0f, 260.0f, 0.0f, 2.0f}};
    for (const auto& layer : layers) {
        KTSprite* sprite = KTSprite::createWithTexture(patternTexture(2));
        sprite->setPosition(KTPoint(layer.x, layer.y));
        sprite->setRotation(layer.turn);
        sprite->setScale(layer.scale);
        sprite->setOpacity(170);
        scene->addChild(sprite, 1);
        drifting.push_back(sprite);
    }
    // A batch whose quads drift in two places, drawn in one call.
    KTSpriteBatchNode* batch = KTSpriteBatchNode::createWithTexture(patternTexture(1), 2);
    for (float x : {60.0f, 430.0f}) {
        KTSprite* puff = KTSprite::createWithTexture(batch->getTexture());
        puff->setPosition(KTPoint(x, 150.0f));
        puff->setRotation(20.0f);
        puff->setScale(1.5f);
        batch->addChild(puff);
        drifting.push_back(puff);
    }
    scene->addChild(batch, 2);
    // A still translucent draw across the whole middle, over the drifting layers: it reaches
    // several rectangles and is made in each.
    KTDrawNode* band = KTDrawNode::create();
    band->drawSegment(KTPoint(20.0f, 160.0f), KTPoint(460.0f, 160.0f), 40.0f, ktColor4F{1.0f, 0.8f, 0.2f, 0.35f});
    scene->addChild(band, 3);
    MovingClip* clip = MovingClip::create();
    KTSprite* clipped = KTSprite::createWithTexture(patternTexture(3));
    clipped->setPosition(KTPoint(90.0f, 60.0f));
    clipped->setScale(3.0f);
    clipped->setOpacity(200);
    clip->addChild(clipped);
    scene->addChild(clip, 4);
    director->runWithScene(scene);
    director->getScheduler()->scheduleUpdateForTarget(clip, 0, false);
    frame();

    int framesOfSeveralBoxes = 0;
    for (int i = 0; i < 24; ++i) {
        for (size_t k = 0; k < drifting.size(); ++k) {
            KTSprite* sprite = drifting[k];
            sprite->setPosition(KTPoint(sprite->getPositionX() + 0.3f + 0.1f * static_cast<float>(k),
                                        sprite->getPositionY() + (k % 2 == 0 ? 0.2f : -0.15f)));
        }
        frame();
        const std::vector<Box> presented = keepingView->presented;
        ASSERT_EQ(0, pixelsDifferingFromTheFrameDrawnWhole()) << "frame " << i;
        if (presented.size() > 1) {
            ++framesOfSeveralBoxes;
            long area = 0;
            Box around = presented.front();
            for (const Box& box : presented) {
                area += box.area();
                around = Box{std::min(around.x0, box.x0), std::min(around.y0, box.y0), std::max(around.x1, box.x1),
                             std::max(around.y1, box.y1)};
            }
            EXPECT_LT(area, around.area() / 2) << "frame " << i << ": the cells, not the box around them";
        }
        keepingView->presented.clear();
    }
    EXPECT_GT(framesOfSeveralBoxes, 20) << "the frames draw their changes in several rectangles";
}

// A layer whose texture is mostly empty (a cloud's puffs with sky between them) drifts, turned,
// by parts of a pixel: a frame draws only the cells under the texels that show, and shows what a
// frame drawn whole shows.
TEST_F(ScreenDamageDrawingTest, ADriftingLayerRedrawsOnlyTheCellsUnderTheTexelsThatShow)
{
    KTScene* scene = groundScene();
    KTSprite* cloud = KTSprite::createWithTexture(sparseTexture());
    cloud->setPosition(KTPoint(240.0f, 160.0f));
    cloud->setScale(3.0f);
    cloud->setRotation(15.0f);
    scene->addChild(cloud, 1);
    // The same cloud in a batch, drawn in one call with the batch's other quads.
    KTSpriteBatchNode* batch = KTSpriteBatchNode::createWithTexture(sparseTexture(), 1);
    KTSprite* batched = KTSprite::createWithTexture(batch->getTexture());
    batched->setPosition(KTPoint(360.0f, 100.0f));
    batched->setScale(2.0f);
    batch->addChild(batched);
    scene->addChild(batch, 1);
    director->runWithScene(scene);
    frame();

    const float scale = static_cast<float>(testing::kTestFrameHeight) / static_cast<float>(testing::kTestDesignHeight);
    // The box around the turned cloud in window pixels, and the batched cloud's.
    const float turnedSide = 64.0f * 3.0f * scale * (std::cos(0.2618f) + std::sin(0.2618f));
    const double boxes = static_cast<double>(turnedSide) * turnedSide + std::pow(64.0 * 2.0 * scale, 2.0);
    for (int i = 0; i < 12; ++i) {
        cloud->setPosition(KTPoint(cloud->getPositionX() + 0.35f, cloud->getPositionY() + 0.1f));
        batched->setPosition(KTPoint(batched->getPositionX() - 0.3f, batched->getPositionY()));
        const unsigned long long drawnBefore = director->getDrawnPixels();
        frame();
        const unsigned long long drawn = director->getDrawnPixels() - drawnBefore;
        EXPECT_LT(static_cast<double>(drawn), 0.4 * boxes) << "frame " << i;
        EXPECT_GT(drawn, 0u) << "frame " << i;
        const std::vector<testing::Pixel> drawnByChanges = wholeWindow();
        director->invalidateScreen();
        frame(0.0);
        const std::vector<testing::Pixel> drawnWhole = wholeWindow();
        ASSERT_TRUE(std::equal(drawnWhole.begin(), drawnWhole.end(), drawnByChanges.begin(), drawnByChanges.end(),
                               [](const auto& a, const auto& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }))
            << "frame " << i;
    }
}

// Turned layers with mostly empty textures drift for many frames in a row, each drawn by its
// changes alone: where a layer was is marked from what the frame before worked out, and no trail
// is left behind - the last frame shows what a frame drawn whole shows.
TEST_F(ScreenDamageDrawingTest, LayersDriftingFrameAfterFrameLeaveNoTrail)
{
    KTScene* scene = groundScene();
    std::vector<KTSprite*> clouds;
    for (const KTPoint& at : {KTPoint(120.0f, 200.0f), KTPoint(300.0f, 110.0f)}) {
        KTSprite* cloud = KTSprite::createWithTexture(sparseTexture());
        cloud->setPosition(at);
        cloud->setScale(2.5f);
        cloud->setRotation(at.x > 200.0f ? -25.0f : 15.0f);
        scene->addChild(cloud, 1);
        clouds.push_back(cloud);
    }
    KTSpriteBatchNode* batch = KTSpriteBatchNode::createWithTexture(sparseTexture(), 2);
    for (float x : {80.0f, 400.0f}) {
        KTSprite* puff = KTSprite::createWithTexture(batch->getTexture());
        puff->setPosition(KTPoint(x, 60.0f));
        puff->setRotation(40.0f);
        puff->setScale(1.5f);
        batch->addChild(puff);
        clouds.push_back(puff);
    }
    scene->addChild(batch, 2);
    director->runWithScene(scene);
    frame();
    frame();

    const unsigned long long window =
        static_cast<unsigned long long>(testing::kTestFrameWidth) * static_cast<unsigned long long>(testing::kTestFrameHeight);
    for (int i = 0; i < 20; ++i) {
        for (size_t k = 0; k < clouds.size(); ++k) {
            KTSprite* cloud = clouds[k];
            // Every third frame several cells on, so that cells are left as well as entered.
            const float step = i % 3 == 0 ? 7.0f : 0.4f;
            cloud->setPosition(KTPoint(cloud->getPositionX() + (k % 2 == 0 ? step : -step),
                                       cloud->getPositionY() + 0.3f * step));
            cloud->setRotation(cloud->getRotation() + (i % 4 == 0 ? 3.0f : 0.0f));
        }
        const unsigned long long drawnBefore = director->getDrawnPixels();
        frame();
        EXPECT_LT(director->getDrawnPixels() - drawnBefore, window / 2) << "frame " << i << " is drawn in part";
    }
    EXPECT_EQ(0, pixelsDifferingFromTheFrameDrawnWhole());
}

// A draw under a clip changes only the pixels the clip lets through: a large sprite moving under a
// small still clip costs the clip's pixels, and the frame shows what a whole one shows.
TEST_F(ScreenDamageDrawingTest, ASpriteMovingUnderAStillClipRedrawsOnlyTheClip)
{
    KTScene* scene = KTScene::create();
    scene->addChild(KTLayerColor::create(ktColor4B{30, 60, 90, 255}));
    MovingClip* clip = MovingClip::create();
    KTSprite* large = KTSprite::createWithTexture(patternTexture(2));
    large->setPosition(KTPoint(90.0f, 60.0f));
    large->setScale(4.0f);
    clip->addChild(large);
    scene->addChild(clip);
    director->runWithScene(scene);
    frame();
    frame();

    // The clip's box of 50 x 50 points in window pixels.
    const float scale = static_cast<float>(testing::kTestFrameHeight) / static_cast<float>(testing::kTestDesignHeight);
    const auto clipPixels = static_cast<unsigned long long>(50.0f * scale * 50.0f * scale);
    for (int i = 0; i < 5; ++i) {
        large->setPosition(KTPoint(91.0f + static_cast<float>(i), 61.0f));
        const unsigned long long drawnBefore = director->getDrawnPixels();
        frame();
        EXPECT_LE(director->getDrawnPixels() - drawnBefore, clipPixels) << "frame " << i;
        const std::vector<testing::Pixel> drawnByChanges = wholeWindow();
        director->invalidateScreen();
        frame(0.0);
        const std::vector<testing::Pixel> drawnWhole = wholeWindow();
        ASSERT_TRUE(std::equal(drawnWhole.begin(), drawnWhole.end(), drawnByChanges.begin(), drawnByChanges.end(),
                               [](const auto& a, const auto& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }))
            << "frame " << i;
    }
}

// A translucent layer drifting under an opaque plate that stays as it was changes no pixel under
// the plate's opaque texels: a frame leaves them as they are. Only a plate drawn after the layer,
// unchanged and of full alpha hides it; every frame shows what a frame drawn whole shows.
TEST_F(ScreenDamageDrawingTest, AChangeUnderAStillOpaquePlateLeavesThePixelsThePlateHides)
{
    struct Case {
        const char* what;
        int plateZ;
        uint8_t plateOpacity;
        bool plateMoves;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"a plate over the layer", 2, 255, false, true},
        {"a plate of less than full alpha", 2, 254, false, false},
        {"a plate under the layer", 0, 255, false, false},
        {"a plate that moves too", 2, 255, true, false},
    };
    const float scale = static_cast<float>(testing::kTestFrameHeight) / static_cast<float>(testing::kTestDesignHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTScene* scene = KTScene::create();
        scene->addChild(KTLayerColor::create(ktColor4B{30, 60, 90, 255}), -1);
        KTSprite* plate = KTSprite::createWithTexture(plateTexture());
        plate->setPosition(KTPoint(240.0f, 160.0f));
        plate->setScale(3.0f);
        plate->setOpacity(c.plateOpacity);
        scene->addChild(plate, c.plateZ);
        KTSprite* layer = KTSprite::createWithTexture(patternTexture(2));
        layer->setPosition(KTPoint(230.0f, 150.0f));
        layer->setScale(4.0f);
        layer->setRotation(10.0f);
        layer->setOpacity(170);
        scene->addChild(layer, 1);
        director->runWithScene(scene);
        frame();
        frame();

        // The plate's middle, in window pixels (rows from the bottom), well inside its opaque texels.
        const int middleX = static_cast<int>(240.0f * scale);
        const int middleY = static_cast<int>(160.0f * scale);
        for (int i = 0; i < 6; ++i) {
            layer->setPosition(KTPoint(layer->getPositionX() + 1.5f, layer->getPositionY() + 0.5f));
            if (c.plateMoves) {
                plate->setPositionX(plate->getPositionX() + (i % 2 == 0 ? 0.5f : -0.5f));
            }
            keepingView->presented.clear();
            frame();
            const std::vector<Box> presented = keepingView->presented;
            ASSERT_FALSE(presented.empty()) << "frame " << i;
            EXPECT_EQ(!c.hidden, covers(presented, middleX, middleY)) << "frame " << i;
            // The layer's corner outside the plate is drawn again either way.
            EXPECT_TRUE(covers(presented, static_cast<int>((layer->getPositionX() - 55.0f) * scale), middleY))
                << "frame " << i;
            const std::vector<testing::Pixel> drawnByChanges = wholeWindow();
            director->invalidateScreen();
            frame(0.0);
            const std::vector<testing::Pixel> drawnWhole = wholeWindow();
            ASSERT_TRUE(std::equal(drawnWhole.begin(), drawnWhole.end(), drawnByChanges.begin(),
                                   drawnByChanges.end(),
                                   [](const auto& a, const auto& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }))
                << "frame " << i;
        }
    }
}

// Draws its children only inside a box of window pixels that it moves by itself.
class ClippedBox : public KTNode {
public:
    static ClippedBox* create()
    {
        auto* node = new ClippedBox();
        node->init();
        node->autorelease();
        return node;
    }

    void visit() override
    {
        KTClippedDrawing clip;
        clip.begin(KTScreenBox{300 + step % 30, 200, 420 + step % 30, 300});
        KTNode::visit();
        clip.end();
    }

    void update(float dt) override { step += dt > 0.0f ? 1 : 0; }

    int step = 0;
};

// Frames drawn by their changes, with sprites in runs, clips of both kinds, an opaque picture and
// a texture drawn into each frame, ask GL nothing: the state they read is what the engine set.
TEST_F(ScreenDamageDrawingTest, FramesDrawnByTheirChangesAskGLNoState)
{
    KTScene* scene = groundScene();
    KTSprite* walker = KTSprite::createWithTexture(patternTexture(1));
    walker->setPosition(KTPoint(40.0f, 60.0f));
    walker->runAction(KTRepeatForever::create(KTSequence::createWithTwoActions(
        KTMoveBy::create(0.5f, KTPoint(37.0f, 11.0f)), KTMoveBy::create(0.5f, KTPoint(-37.0f, -11.0f)))));
    scene->addChild(walker, 1);
    scene->addChild(PictureNode::create(plateTexture(), KTRect(300.0f, 40.0f, 80.0f, 60.0f)), 2);
    MovingClip* clip = MovingClip::create();
    KTSprite* inClip = KTSprite::createWithTexture(patternTexture(3));
    inClip->setPosition(KTPoint(90.0f, 60.0f));
    inClip->setScale(3.0f);
    clip->addChild(inClip);
    scene->addChild(clip, 3);
    ClippedBox* box = ClippedBox::create();
    KTSprite* boxed = KTSprite::createWithTexture(patternTexture(2));
    boxed->setPosition(KTPoint(180.0f, 130.0f));
    boxed->setScale(2.0f);
    box->addChild(boxed);
    scene->addChild(box, 4);
    KTRenderTexture* drawnInto = KTRenderTexture::create(64, 64);
    drawnInto->setPosition(KTPoint(400.0f, 250.0f));
    KTSprite* onTexture = KTSprite::createWithTexture(patternTexture(4));
    onTexture->setPosition(KTPoint(32.0f, 32.0f));
    onTexture->runAction(KTRepeatForever::create(KTRotateBy::create(1.0f, 360.0f)));
    drawnInto->addChild(onTexture);
    drawnInto->setAutoDraw(true);
    drawnInto->setClearFlags(GL_COLOR_BUFFER_BIT);
    scene->addChild(drawnInto, 5);
    director->runWithScene(scene);
    director->getScheduler()->scheduleUpdateForTarget(clip, 0, false);
    director->getScheduler()->scheduleUpdateForTarget(box, 0, false);
    frame();
    frame();

    const unsigned int partialBefore = director->getPartialFrames();
    const unsigned long queriesBefore = ktGLStateQueries();
    for (int i = 0; i < 12; ++i) {
        frame();
    }
    EXPECT_EQ(queriesBefore, ktGLStateQueries());
    EXPECT_EQ(12u, director->getPartialFrames() - partialBefore) << "each frame is drawn by its changes";
}

// After a few frames that changed all over, a scene in motion has its next frames drawn whole
// without listing them; a resting scene (a menu whose flash lit it all for a moment) goes on
// listing them and draws only what still moves.
TEST_F(ScreenDamageDrawingTest, ARestingSceneDrawsOnlyItsChangesRightAfterAFlash)
{
    KTScene* scene = KTScene::create();
    scene->setRestful(true);
    KTLayerColor* sky = KTLayerColor::create(ktColor4B{30, 60, 90, 255});
    scene->addChild(sky);
    KTSprite* walker = KTSprite::createWithTexture(patternTexture(1));
    walker->setPosition(KTPoint(40.0f, 60.0f));
    scene->addChild(walker, 1);
    // The fixture's frame driver runs on its manual clock; the scene's start counts as activity.
    KTDirectorCaller* caller = caller_;
    caller->setMainLoopDelegate(director);
    director->runWithScene(scene);
    frame();
    clock_ += KTDirectorCaller::kRestDelay + 1.0;

    for (const bool resting : {true, false}) {
        SCOPED_TRACE(resting ? "resting" : "in motion");
        if (!resting) {
            caller->noteActivity();
        }
        ASSERT_EQ(resting, caller->isResting());
        frame();
        for (int i = 0; i < 4; ++i) {
            sky->setColor(ktColor3B{static_cast<uint8_t>(60 + 40 * i), 60, 90});
            frame();
        }
        const unsigned int partialBefore = director->getPartialFrames();
        for (int i = 0; i < 4; ++i) {
            walker->setPositionX(100.0f + 3.0f * static_cast<float>(i));
            frame();
        }
        const unsigned int partial = director->getPartialFrames() - partialBefore;
        if (resting) {
            EXPECT_EQ(4u, partial);
        } else {
            EXPECT_EQ(0u, partial);
        }
    }
}

} // namespace
} // namespace kite
