/*
 * Checks the meshes behind grid effects as numbers and then the effects themselves as drawn
 * pixels. Each test runs at two content scales, because mesh positions are in points while
 * textures are in pixels, and only the latter may change with the scale. The drawing test puts one
 * effect after another on the same picture and stops its grid each time, so every case also
 * depends on the one before it having restored the picture.
 */
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/KTActionGrid.h"
#include "engine/actions/KTActionGrid3D.h"
#include "engine/actions/KTActionTiledGrid.h"
#include "engine/actions/KTGrid3D.h"
#include "engine/actions/KTTiledGrid3D.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/render/KTTexture2D.h"

namespace kite {
namespace test {
namespace {

class KTGridTest : public SceneFixture, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Set after the base class has made the director ready and before a test creates its grid,
        // since the texture's size depends on it.
        director->setContentScaleFactor(GetParam());
    }

    float scale() const { return GetParam(); }
};

void expectVertex(const ktVertex3F& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(x, v.x);
    EXPECT_FLOAT_EQ(y, v.y);
    EXPECT_FLOAT_EQ(z, v.z);
}

TEST_P(KTGridTest, MeshCoversTheWindowInPointsAndTheTextureInTexels)
{
    KTGrid3D* grid = KTGrid3D::create(KTSize(15, 10));
    ASSERT_NE(nullptr, grid);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(0, grid->getReuseGrid());
    // A 480 x 320 point window: 480 x 320 or 960 x 640 pixels in a power-of-two texture.
    EXPECT_EQ(512u * scale(), grid->getTexture()->getPixelsWide());
    EXPECT_EQ(512u * scale(), grid->getTexture()->getPixelsHigh());
    // 480 points over 15 columns and 320 over 10 rows both give 32, at either scale.
    EXPECT_FLOAT_EQ(32.0f, grid->getStep().x);
    EXPECT_FLOAT_EQ(32.0f, grid->getStep().y);
    expectVertex(grid->vertex(KTPoint(15, 10)), 480, 320, 0);
    expectVertex(grid->originalVertex(KTPoint(2, 3)), 64, 96, 0);
    // Vertex (15, 10) is element 15 * 11 + 10.
    const float* tex = grid->getTexCoordinates() + 175 * 2;
    // The window fills only part of its texture: 480 / 512 = 0.9375 across and 320 / 512 = 0.625
    // up.
    EXPECT_FLOAT_EQ(0.9375f, tex[0]);
    EXPECT_FLOAT_EQ(0.625f, tex[1]);

    grid->setTextureFlipped(true);
    // Vertex (0, 2) at y = 64 points: v = (320 - 64) / 512 in either scale.
    EXPECT_FLOAT_EQ(0.5f, grid->getTexCoordinates()[2 * 2 + 1]);
    // Flipping is relative to the used part and not to the whole texture, so the bottom row gets
    // 320 / 512 and not 1.
    EXPECT_FLOAT_EQ(0.625f, grid->getTexCoordinates()[0 * 2 + 1]);
}

TEST_P(KTGridTest, CellsIndexTheirCornerVertices)
{
    KTGrid3D* grid = KTGrid3D::create(KTSize(2, 2));
    // Cell (1, 0): a = 3, b = 6, c = 7, d = 4, stored at (0 * 2 + 1) * 6.
    const unsigned short* cell = grid->getIndices() + 6;
    // The two triangles are a, b, d and b, c, d. Neighbouring cells share vertices: 3 and 4 also
    // belong to cell (0, 0).
    EXPECT_EQ((std::vector<unsigned short>{3, 6, 4, 6, 7, 4}), std::vector<unsigned short>(cell, cell + 6));

    KTTiledGrid3D* tiled = KTTiledGrid3D::create(KTSize(2, 2));
    // Six indices per tile make this the third one. Tiles share nothing, so its corners are the
    // vertices 2 * 4 = 8 to 11.
    const unsigned short* tile = tiled->getIndices() + 12;
    EXPECT_EQ((std::vector<unsigned short>{8, 9, 10, 9, 10, 11}), std::vector<unsigned short>(tile, tile + 6));
}

TEST_P(KTGridTest, TilesOwnTheirCorners)
{
    KTTiledGrid3D* grid = KTTiledGrid3D::create(KTSize(15, 10));
    ASSERT_NE(nullptr, grid);
    // The bottom-left corner is (2 * 32, 3 * 32) = (64, 96), and the other corners lie one step of
    // 32 further on.
    const ktQuad3 q = grid->originalTile(KTPoint(2, 3));
    expectVertex(q.bl, 64, 96, 0);
    expectVertex(q.br, 96, 96, 0);
    expectVertex(q.tl, 64, 128, 0);
    expectVertex(q.tr, 96, 128, 0);

    ktQuad3 moved = q;
    moved.tr.z = 7;
    // Writes the current shape only; the original stays flat, so an effect can compute each frame
    // from the undeformed tile.
    grid->setTile(KTPoint(2, 3), moved);
    EXPECT_FLOAT_EQ(7, grid->tile(KTPoint(2, 3)).tr.z);
    EXPECT_FLOAT_EQ(0, grid->originalTile(KTPoint(2, 3)).tr.z);
    EXPECT_FLOAT_EQ(0, grid->tile(KTPoint(2, 4)).bl.z) << "neighbours keep their corners";
    // Tile (14, 9), the last one: its top-right corner is the window's.
    const ktQuad3 last = grid->tile(KTPoint(14, 9));
    expectVertex(last.tr, 480, 320, 0);
}

TEST_P(KTGridTest, ReuseCopiesTheShapeAsManyTimesAsAsked)
{
    KTGrid3D* grid = KTGrid3D::create(KTSize(4, 4));
    ktVertex3F v = grid->vertex(KTPoint(1, 1));
    v.z = 5;
    grid->setVertex(KTPoint(1, 1), v);
    // The reuse count is still 0, so this call must not copy anything.
    grid->reuse();
    EXPECT_FLOAT_EQ(0, grid->originalVertex(KTPoint(1, 1)).z) << "no reuse asked";

    // Each reuse copies the current vertices over the original ones and uses up one of the two.
    // The values 5 and 6 arrive, while the third call finds the count at 0 and leaves 6 in place
    // of 7.
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_FLOAT_EQ(5, grid->originalVertex(KTPoint(1, 1)).z);
    v.z = 6;
    grid->setVertex(KTPoint(1, 1), v);
    grid->reuse();
    EXPECT_FLOAT_EQ(6, grid->originalVertex(KTPoint(1, 1)).z);
    v.z = 7;
    grid->setVertex(KTPoint(1, 1), v);
    grid->reuse();
    EXPECT_FLOAT_EQ(6, grid->originalVertex(KTPoint(1, 1)).z);
    EXPECT_EQ(0, grid->getReuseGrid());
}

TEST_P(KTGridTest, FlippingRebuildsOnlyOnAChange)
{
    KTGrid3D* grid = KTGrid3D::create(KTSize(4, 4));
    ktVertex3F v = grid->vertex(KTPoint(1, 1));
    v.z = 5;
    grid->setVertex(KTPoint(1, 1), v);
    // The flag is already false, so the mesh must not be rebuilt, which would wipe out the
    // deformed vertex.
    grid->setTextureFlipped(false);
    EXPECT_FLOAT_EQ(5, grid->vertex(KTPoint(1, 1)).z);
    grid->setTextureFlipped(true);
    // A real change recomputes the mesh together with its texture coordinates and so flattens it;
    // deformations have to be applied again afterwards.
    EXPECT_FLOAT_EQ(0, grid->vertex(KTPoint(1, 1)).z);
}

// A scene whose picture has four coloured quarters: red bottom left, blue bottom right, green top
// left, white top right.
struct Quarters {
    // The director runs the scene, while the effects are started on the picture below it.
    KTScene* scene;
    KTNode* picture;
};

Quarters makeQuarters()
{
    KTScene* scene = KTScene::create();
    KTNode* picture = KTNode::create();
    const ktColor4B colours[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}};
    for (int i = 0; i < 4; ++i) {
        KTLayerColor* layer = KTLayerColor::create(colours[i], 240, 160);
        // The remainder picks the column and the quotient the row: i = 2 gives (0, 160), the top
        // left.
        layer->setPosition(KTPoint((i % 2) * 240.0f, (i / 2) * 160.0f));
        picture->addChild(layer);
    }
    scene->addChild(picture);
    return {scene, picture};
}

const testing::Pixel kRed{255, 0, 0, 255};
const testing::Pixel kBlue{0, 0, 255, 255};
const testing::Pixel kGreen{0, 255, 0, 255};
const testing::Pixel kWhite{255, 255, 255, 255};
const testing::Pixel kBlack{0, 0, 0, 255};

struct EffectCase {
    const char* name;
    // A function and not a finished action, so that each effect is created when its turn comes.
    std::function<KTGridAction*()> create;
    // Progress from 0 to 1 as passed to update, not seconds.
    float time;
    // Bottom left, bottom right, top left, top right.
    std::vector<testing::Pixel> expected;
};

TEST_P(KTGridTest, EffectsDeformThePictureAndStoppingTheGridRestoresIt)
{
    // At rest an effect must look like the picture without a grid, so those cases catch errors in
    // the mesh, the texture coordinates or the indices. At time 1 a flip swaps the quarters in
    // pairs. The last case has 160 * 160 = 25,600 tiles with 102,400 corners, more than the 65,536
    // that 16-bit indices can tell apart, and its right-hand probes fall around column 120, past
    // that limit.
    const std::vector<EffectCase> cases = {
        {"plain mesh", [] { return KTWaves3D::create(1, KTSize(15, 10), 2, 0); }, 0.3f, {kRed, kBlue, kGreen, kWhite}},
        {"page at rest", [] { return KTPageTurn3D::create(1, KTSize(16, 12)); }, 0.0f, {kRed, kBlue, kGreen, kWhite}},
        {"flip x", [] { return KTFlipX3D::create(1); }, 1.0f, {kBlue, kRed, kWhite, kGreen}},
        {"flip y", [] { return KTFlipY3D::create(1); }, 1.0f, {kGreen, kWhite, kRed, kBlue}},
        {"tiles off", [] { return KTTurnOffTiles::create(1, KTSize(16, 12)); }, 1.0f, {kBlack, kBlack, kBlack, kBlack}},
        {"rows apart", [] { return KTSplitRows::create(1, 2); }, 1.0f, {kBlack, kBlack, kBlack, kBlack}},
        {"tiles in place", [] { return KTShuffleTiles::create(1, KTSize(16, 12), 5); }, 0.0f,
         {kRed, kBlue, kGreen, kWhite}},
        // Past 16,384 tiles the right-hand tiles lie beyond the reach of 16-bit indices.
        {"many tiles in place", [] { return KTShuffleTiles::create(1, KTSize(160, 160), 5); }, 0.0f,
         {kRed, kBlue, kGreen, kWhite}},
    };
    // The centres of the four quarters in points, far from the edges where neighbouring colours
    // could blend.
    const int probes[4][2] = {{120, 80}, {360, 80}, {120, 240}, {360, 240}};
    auto expectPicture = [&](const std::vector<testing::Pixel>& expected, const char* name) {
        for (int i = 0; i < 4; ++i) {
            // Points to the window's pixels, two per point in the test window.
            EXPECT_TRUE(pixelNear(readPixel(probes[i][0] * 2, probes[i][1] * 2), expected[i], 8))
                << name << ", probe " << i;
        }
    };

    Quarters quarters = makeQuarters();
    director->runWithScene(quarters.scene);
    // A first frame without a grid makes sure that a later mismatch comes from an effect and not
    // from the scene.
    frame();
    expectPicture({kRed, kBlue, kGreen, kWhite}, "without a grid");

    for (const EffectCase& c : cases) {
        KTGridAction* effect = c.create();
        ASSERT_NE(nullptr, effect) << c.name;
        // Starting the effect gives the picture its grid. The action is driven by hand here, so
        // the frame shows exactly the chosen time.
        effect->startWithTarget(quarters.picture);
        ASSERT_NE(nullptr, quarters.picture->getGrid());
        EXPECT_TRUE(quarters.picture->getGrid()->isActive());
        effect->update(c.time);
        frame();
        expectPicture(c.expected, c.name);

        KTStopGrid* stop = KTStopGrid::create();
        stop->startWithTarget(quarters.picture);
        // The grid stays attached and is only switched off, so the next frame draws the picture
        // directly again.
        EXPECT_FALSE(quarters.picture->getGrid()->isActive());
        frame();
        expectPicture({kRed, kBlue, kGreen, kWhite}, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(ContentScales, KTGridTest, ::testing::Values(1.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // scale is cut to an int: "Scale1" and "Scale2" instead of a name
                             // with a decimal point.
                             return "Scale" + std::to_string(static_cast<int>(info.param));
                         });

} // namespace
} // namespace test
} // namespace kite
