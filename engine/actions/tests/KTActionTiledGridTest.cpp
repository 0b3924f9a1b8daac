/*
 * Checks where the tiled grid effects put the corners of single tiles at chosen points of their
 * progress. The fixture's run() starts an effect on one node, which gives the node its grid, and
 * sets the progress by calling update() directly, so neither frames nor the action manager take
 * part. The helpers then read tiles back from that grid: all corners at zero means hidden, corners
 * at their original place mean whole. Tests go on calling update() on the returned effect to move
 * it further.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/actions/KTActionTiledGrid.h"
#include "engine/base/tests/SceneFixture.h"

namespace kite {
namespace test {
namespace {

constexpr float kTiledGridPi = static_cast<float>(M_PI);

class KTActionTiledGridTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        node = KTNode::create();
        // Held for the whole test, since create() leaves the node to the pool; TearDown() gives
        // the reference back before the base fixture shuts down.
        node->retain();
    }
    void TearDown() override
    {
        node->release();
        SceneFixture::TearDown();
    }

    // The cast is unchecked, so call this only after run() has put a tiled grid on the node.
    KTTiledGrid3D* grid() { return static_cast<KTTiledGrid3D*>(node->getGrid()); }

    template <typename T>
    T* run(T* effect, float t)
    {
        effect->startWithTarget(node);
        effect->update(t);
        return effect;
    }

    bool hidden(int i, int j)
    {
        const ktQuad3 q = grid()->tile(KTPoint(i, j));
        // Reads the four corners as 12 floats in a row, which relies on bl being the first corner
        // and on the corners having no gaps between them.
        const float* f = &q.bl.x;
        for (int k = 0; k < 12; ++k) {
            if (f[k] != 0) {
                return false;
            }
        }
        return true;
    }

    bool whole(int i, int j)
    {
        const ktQuad3 q = grid()->tile(KTPoint(i, j));
        const ktQuad3 o = grid()->originalTile(KTPoint(i, j));
        // Two opposite corners are enough to notice a shift or a shrink; depth is not compared.
        // Exact equality works because an untouched tile keeps the very same values.
        return q.bl.x == o.bl.x && q.bl.y == o.bl.y && q.tr.x == o.tr.x && q.tr.y == o.tr.y;
    }

    int hiddenCount(int columns, int rows)
    {
        int count = 0;
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j) {
                count += hidden(i, j) ? 1 : 0;
            }
        }
        return count;
    }

    KTNode* node = nullptr;
};

TEST_F(KTActionTiledGridTest, TurnOffTilesHidesEveryTileByTheEndInARepeatableOrder)
{
    KTTurnOffTiles* first = run(KTTurnOffTiles::create(1, KTSize(6, 4)), 0);
    EXPECT_EQ(0, hiddenCount(6, 4));
    first->update(0.5f);
    // Half of the 6 * 4 = 24 tiles at half the progress.
    EXPECT_EQ(12, hiddenCount(6, 4));
    first->update(1);
    EXPECT_EQ(24, hiddenCount(6, 4));

    // Copied by value, so the comparison does not depend on what the first effect does later.
    const std::vector<unsigned int> order = first->getTilesOrder();
    KTTurnOffTiles* second = run(KTTurnOffTiles::create(1, KTSize(6, 4)), 0);
    EXPECT_EQ(order, second->getTilesOrder()) << "seed 0 every time";
    std::vector<unsigned int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the order must read 0 to 23: each tile appears exactly once, so none is left on and
    // none is switched off twice.
    for (unsigned int i = 0; i < sorted.size(); ++i) {
        EXPECT_EQ(i, sorted[i]);
    }
}

TEST_F(KTActionTiledGridTest, ShuffleMovesEveryTileByWholeCellsOntoItsShuffledCell)
{
    KTShuffleTiles* shuffle = run(KTShuffleTiles::create(1, KTSize(5, 4), 7), 0);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_TRUE(whole(i, j));
        }
    }
    shuffle->update(1);
    const KTPoint step = grid()->getStep();
    const std::vector<unsigned int>& order = shuffle->getTilesOrder();
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Tiles are numbered column by column, i * rows + j. With 4 rows a target of 13 means
            // column 13 / 4 = 3 and row 13 % 4 = 1; the integer division has to happen before
            // multiplying by the step.
            const unsigned int target = order[static_cast<unsigned int>(i * 4 + j)];
            const ktQuad3 q = grid()->tile(KTPoint(i, j));
            EXPECT_FLOAT_EQ((target / 4) * step.x, q.bl.x) << i << "," << j;
            EXPECT_FLOAT_EQ((target % 4) * step.y, q.bl.y) << i << "," << j;
        }
    }
}

// Each variant starts hiding at the end it moves away from. The first begins at tile (0, 0) and
// reaches (5, 3) last, so at 0.9 that tile is partly shrunk, neither hidden nor whole. The BL
// variant runs the other way and leaves (0, 0) whole even at progress 1.
TEST_F(KTActionTiledGridTest, FadeOutTilesShowAllAtTheStartAndHideFromTheirCorner)
{
    KTFadeOutTRTiles* fade = run(KTFadeOutTRTiles::create(1, KTSize(6, 4)), 0);
    EXPECT_EQ(0, hiddenCount(6, 4));
    fade->update(0.1f);
    EXPECT_TRUE(hidden(0, 0));
    EXPECT_TRUE(whole(5, 3));
    fade->update(0.9f);
    EXPECT_FALSE(hidden(5, 3));
    EXPECT_FALSE(whole(5, 3)) << "shrunk toward its centre";

    KTFadeOutDownTiles* down = run(KTFadeOutDownTiles::create(1, KTSize(6, 4)), 0.9f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(whole(i, 0)) << "row 0 stays";
    }
    EXPECT_FALSE(whole(0, 3));
    down->update(1);
    EXPECT_TRUE(hidden(0, 3));

    run(KTFadeOutBLTiles::create(1, KTSize(6, 4)), 1);
    EXPECT_TRUE(whole(0, 0));
    EXPECT_TRUE(hidden(5, 3));
    run(KTFadeOutUpTiles::create(1, KTSize(6, 4)), 1);
    EXPECT_TRUE(hidden(2, 0));
}

TEST_F(KTActionTiledGridTest, SplitRowsMovesNeighbouringRowsApartByTheWindowWidth)
{
    run(KTSplitRows::create(1, 3), 1);
    // Even rows go left and odd rows right by the full width of 480 at progress 1. Row 2 therefore
    // has its right edge at 480 - 480 = 0.
    EXPECT_FLOAT_EQ(-480, grid()->tile(KTPoint(0, 0)).bl.x);
    EXPECT_FLOAT_EQ(480, grid()->tile(KTPoint(0, 1)).bl.x);
    EXPECT_FLOAT_EQ(-480 + 480, grid()->tile(KTPoint(0, 2)).tr.x);

    run(KTSplitCols::create(1, 2), 0.5f);
    // Columns split along the height instead: half of 320 at progress 0.5 is 160, down for column
    // 0 and up for column 1.
    EXPECT_FLOAT_EQ(-160, grid()->tile(KTPoint(0, 0)).bl.y);
    EXPECT_FLOAT_EQ(160, grid()->tile(KTPoint(1, 0)).bl.y);
}

TEST_F(KTActionTiledGridTest, JumpTilesMoveNeighboursInOppositePhaseAndWavesSetDepth)
{
    run(KTJumpTiles3D::create(1, KTSize(4, 4), 2, 30), 0.1f);
    // Two jumps at progress 0.1 give sin(0.4 pi) * 30, about 28.5. Tile (0, 0) rises by that much
    // while its neighbour (1, 0) sinks by the same.
    const float s1 = sinf(kTiledGridPi * 0.1f * 2 * 2) * 30;
    EXPECT_NEAR(s1, grid()->tile(KTPoint(0, 0)).tr.z, 1e-3);
    EXPECT_NEAR(-s1, grid()->tile(KTPoint(1, 0)).bl.z, 1e-3);

    run(KTWavesTiles3D::create(1, KTSize(4, 4), 1, 10), 0.25f);
    const ktQuad3 q = grid()->tile(KTPoint(1, 1));
    // The phase comes from the bottom left corner alone and is used for the whole tile, so
    // opposite corners share one depth and the tile stays flat.
    const float z = sinf(kTiledGridPi * 0.25f * 2 + (q.bl.x + q.bl.y) * 0.01f) * 10;
    EXPECT_NEAR(z, q.bl.z, 1e-4);
    EXPECT_NEAR(z, q.tr.z, 1e-4);
}

TEST_F(KTActionTiledGridTest, ShatteredTilesShatterOnceAndShakyTilesEveryStep)
{
    KTShatteredTiles3D* shatter = run(KTShatteredTiles3D::create(1, KTSize(4, 4), 5, false), 0.1f);
    const ktQuad3 shattered = grid()->tile(KTPoint(2, 2));
    // A second update must leave the tile as the first one broke it; new random offsets here would
    // move the corners again.
    shatter->update(0.5f);
    EXPECT_FLOAT_EQ(shattered.bl.x, grid()->tile(KTPoint(2, 2)).bl.x);
    EXPECT_FLOAT_EQ(shattered.tr.y, grid()->tile(KTPoint(2, 2)).tr.y);

    // Fixes the random sequence so that the shaky offsets repeat from run to run.
    srand(3);
    KTShakyTiles3D* shaky = run(KTShakyTiles3D::create(1, KTSize(4, 4), 3, true), 0.1f);
    const ktQuad3 q = grid()->tile(KTPoint(1, 1));
    const ktQuad3 o = grid()->originalTile(KTPoint(1, 1));
    // A range of 3 gives whole offsets from -3 up to 2; the upper bound itself is not reached.
    for (const float d : {q.bl.x - o.bl.x, q.tr.y - o.tr.y, q.tl.z - o.tl.z}) {
        EXPECT_GE(d, -3);
        EXPECT_LT(d, 3);
        EXPECT_EQ(d, std::floor(d));
    }
    EXPECT_NE(nullptr, shaky);
    // A range below 1 is refused with null, for zero as well as for negative values.
    EXPECT_EQ(nullptr, KTShakyTiles3D::create(1, KTSize(4, 4), 0, false));
    EXPECT_EQ(nullptr, KTShatteredTiles3D::create(1, KTSize(4, 4), -1, false));
}

TEST_F(KTActionTiledGridTest, CopiesKeepTheirKindAndParameters)
{
    KTFadeOutDownTiles* down = KTFadeOutDownTiles::create(2, KTSize(3, 5));
    KTObject* copy = down->copy()->autorelease();
    // The dynamic cast fails if copy() builds an object of a parent class, which a static cast
    // would hide.
    ASSERT_NE(nullptr, dynamic_cast<KTFadeOutDownTiles*>(copy));
    EXPECT_FLOAT_EQ(5, static_cast<KTFadeOutDownTiles*>(copy)->getGridSize().height);

    KTSplitRows* rows = KTSplitRows::create(1, 4);
    auto* rowsCopy = static_cast<KTSplitRows*>(rows->copy()->autorelease());
    // Four rows make a grid one column wide, so the copy has to keep 1 by 4.
    EXPECT_FLOAT_EQ(1, rowsCopy->getGridSize().width);
    EXPECT_FLOAT_EQ(4, rowsCopy->getGridSize().height);
}

} // namespace
} // namespace test
} // namespace kite
