/*
 * Builds stretched boxes from sprite frames and picture files and checks their geometry, sheet
 * coordinates and drawn pixels. The box's mesh is read back through mTextureCoordinates, which
 * gives each strip vertex a column and a row from 0 to 3, so a test states just four columns and
 * four rows instead of every vertex. The expected grids cut the picture into thirds: the outer
 * thirds keep their size and the middle takes up the rest. The drawing test goes further and reads
 * the screen after a visit.
 */
#include "game/ui/StretchBox.h"

#include <string>

#include "engine/base/KTDirector.h"
#include "engine/render/KTSpriteFrame.h"
#include "game/ui/Mesh.h"
#include "game/ui/tests/BitmapWidgetTestSupport.h"

namespace ostrevia {
namespace {

using kite::test::colourNear;

const test::Pixel kWhite = {255, 255, 255, 255};

class StretchBoxTest : public test::BitmapWidgetTest
{
protected:
    // Every strip vertex of the box lies on the given columns and rows (rows from the top).
    static void expectGrid(StretchBox* box, const float columns[4], const float rows[4], const std::string& what)
    {
        const std::vector<float>& positions = box->getMesh()->getPositions();
        // The size is checked before the loop indexes the array at three floats a vertex. The
        // assertion leaves only this helper, so the calling test goes on.
        ASSERT_EQ(size_t(kStretchBoxVertexCount * 3), positions.size());
        for (int i = 0; i < kStretchBoxVertexCount; ++i) {
            EXPECT_FLOAT_EQ(columns[mTextureCoordinates[i][0]], positions[i * 3]) << what << " vertex " << i;
            EXPECT_FLOAT_EQ(rows[mTextureCoordinates[i][1]], positions[i * 3 + 1]) << what << " vertex " << i;
        }
    }

    // The texture coordinate of grid point (c, r).
    static std::pair<float, float> texCoordAt(StretchBox* box, int c, int r)
    {
        const std::vector<float>& coords = box->getMesh()->getTexCoords();
        for (int i = 0; i < kStretchBoxVertexCount; ++i) {
            if (mTextureCoordinates[i][0] == c && mTextureCoordinates[i][1] == r) {
                return {coords[i * 2], coords[i * 2 + 1]};
            }
        }
        // Lies outside the 0 to 1 range the tests expect, so a grid point absent from the table
        // fails the comparison.
        return {-1.0f, -1.0f};
    }

    static std::vector<unsigned char> white(int width, int height)
    {
        // White sources take on exactly the tint they are multiplied with, which the drawing test
        // relies on.
        return image(width, height, [](int, int) { return kWhite; });
    }
};

TEST_F(StretchBoxTest, GridOfAThirtyPointPictureAtContentScalesOneAndTwo)
{
    // A third of 30 points is 10, so the inner cuts fall at 10 and 200 - 10 = 190, and for the
    // rows at 60 - 10 = 50 and 10. Row 0 is the top, hence the largest y.
    const float columns[4] = {0.0f, 10.0f, 190.0f, 200.0f};
    const float rows[4] = {60.0f, 50.0f, 10.0f, 0.0f};
    for (int scale : {1, 2}) {
        kite::KTDirector::sharedDirector()->setContentScaleFactor(float(scale));
        // The pixels grow with the scale while the frame's rectangle stays 30 points, so both
        // scales must give the same grid.
        const int pixels = 30 * scale;
        kite::KTSpriteFrame* frame = kite::KTSpriteFrame::createWithTexture(
            texture(pixels, pixels, white(pixels, pixels)), kite::KTRect(0.0f, 0.0f, 30.0f, 30.0f));
        StretchBox* fromFrame = StretchBox::createWithSpriteFrame(frame, kite::KTSize(200.0f, 60.0f));
        expectGrid(fromFrame, columns, rows, "frame at scale " + std::to_string(scale));

        // The file form measures in points too: a 60-pixel picture at scale 2 is 30 points.
        const std::string file = writePng("box" + std::to_string(scale) + ".png", pixels, pixels, white(pixels, pixels));
        StretchBox* fromFile = StretchBox::createWithFile(file.c_str(), 200.0f, 60.0f);
        ASSERT_NE(nullptr, fromFile);
        expectGrid(fromFile, columns, rows, "file at scale " + std::to_string(scale));
        // Point (1, 2) is one cut in from the left and two down: 10 / 30 and 20 / 30 of the
        // picture, whatever the scale.
        EXPECT_FLOAT_EQ(1.0f / 3.0f, texCoordAt(fromFile, 1, 2).first);
        EXPECT_FLOAT_EQ(2.0f / 3.0f, texCoordAt(fromFile, 1, 2).second);
    }
}

TEST_F(StretchBoxTest, TrimmedFrameKeepsItsTransparentMargin)
{
    // 26 of 30 columns kept, centred: two transparent columns on each side.
    kite::KTSpriteFrame* frame = kite::KTSpriteFrame::createWithTexture(
        texture(64, 64, white(64, 64)), kite::KTRect(12.0f, 4.0f, 26.0f, 30.0f), false, kite::KTPoint(0.0f, 0.0f),
        kite::KTSize(30.0f, 30.0f));
    StretchBox* box = StretchBox::createWithSpriteFrame(frame, kite::KTSize(200.0f, 60.0f));
    // The left margin is (30 - 26) / 2 = 2, so the outer columns move in to 2 and 198. The inner
    // cuts stay at 10 and 190 because they are measured on the untrimmed picture.
    const float columns[4] = {2.0f, 10.0f, 190.0f, 198.0f};
    const float rows[4] = {60.0f, 50.0f, 10.0f, 0.0f};
    expectGrid(box, columns, rows, "trimmed");
    EXPECT_FLOAT_EQ(12.0f / 64.0f, texCoordAt(box, 0, 0).first);
    // The cut at picture column 10 is 8 columns into the kept part, as 2 were trimmed: 12 + 8 =
    // 20. The right edge is 12 + 26 = 38.
    EXPECT_FLOAT_EQ(20.0f / 64.0f, texCoordAt(box, 1, 0).first);
    EXPECT_FLOAT_EQ(38.0f / 64.0f, texCoordAt(box, 3, 0).first);
    EXPECT_FLOAT_EQ(4.0f / 64.0f, texCoordAt(box, 0, 0).second);
}

TEST_F(StretchBoxTest, RotatedFrameReadsTheSheetTurned)
{
    // A 30 x 15 picture stored turned in a 15 x 30 area at (10, 20): the picture's rows run along
    // the sheet's x from right to left, its columns along the sheet's y.
    kite::KTSpriteFrame* frame = kite::KTSpriteFrame::createWithTexture(
        texture(64, 64, white(64, 64)), kite::KTRect(10.0f, 20.0f, 30.0f, 15.0f), true, kite::KTPoint(0.0f, 0.0f),
        kite::KTSize(30.0f, 15.0f));
    StretchBox* box = StretchBox::createWithSpriteFrame(frame, kite::KTSize(90.0f, 45.0f));
    // Expected sheet positions in pixels. Point (1, 2) is 10 columns and 10 rows into the picture:
    // the rows count back from the right edge, 25 - 10 = 15, and the columns count on from 20 to
    // 30.
    const struct {
        int c;
        int r;
        float u;
        float v;
    } cases[] = {
        {0, 0, 25.0f, 20.0f}, {3, 0, 25.0f, 50.0f}, {0, 3, 10.0f, 20.0f}, {3, 3, 10.0f, 50.0f}, {1, 2, 15.0f, 30.0f},
    };
    for (const auto& c : cases) {
        const auto coord = texCoordAt(box, c.c, c.r);
        EXPECT_FLOAT_EQ(c.u / 64.0f, coord.first) << c.c << "," << c.r;
        EXPECT_FLOAT_EQ(c.v / 64.0f, coord.second) << c.c << "," << c.r;
    }
}

TEST_F(StretchBoxTest, DrawsTintedInOneCallAndRecoloursAtTheNextDraw)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrame::createWithTexture(texture(30, 30, white(30, 30)),
                                                                        kite::KTRect(0.0f, 0.0f, 30.0f, 30.0f));
    StretchBox* box = StretchBox::createWithSpriteFrame(frame, kite::KTSize(200.0f, 60.0f));
    box->setPosition(kite::KTPoint(100.0f, 100.0f));
    box->setColor({255, 0, 0});
    // The counter keeps running across draws, so only its difference over one visit means
    // anything.
    const unsigned long draws = kite::g_uNumberOfDraws;
    box->visit();
    EXPECT_EQ(draws + 1, kite::g_uNumberOfDraws);
    // The box covers x 100 to 300 and y 100 to 160. The probes take its middle, two opposite
    // corners 2 points in, and then spots 5 points outside the left, right and top edges.
    EXPECT_TRUE(colourNear(at(200.0f, 130.0f), kite::test::kRed));
    EXPECT_TRUE(colourNear(at(102.0f, 158.0f), kite::test::kRed));
    EXPECT_TRUE(colourNear(at(298.0f, 102.0f), kite::test::kRed));
    EXPECT_TRUE(colourNear(at(95.0f, 130.0f), kite::test::kBackground));
    EXPECT_TRUE(colourNear(at(305.0f, 130.0f), kite::test::kBackground));
    EXPECT_TRUE(colourNear(at(200.0f, 165.0f), kite::test::kBackground));

    box->setColor({0, 255, 0});
    // Wipes the red box, so green can only come from the second visit.
    clear();
    box->visit();
    EXPECT_TRUE(colourNear(at(200.0f, 130.0f), kite::test::kGreen));
}

TEST_F(StretchBoxTest, MissingPictureOrFrameGivesNoBox)
{
    EXPECT_EQ(nullptr, StretchBox::createWithFile(folder.file("missing.png").c_str(), 200.0f, 60.0f));
    EXPECT_EQ(nullptr, StretchBox::createWithSpriteFrame(nullptr, kite::KTSize(200.0f, 60.0f)));
}

} // namespace
} // namespace ostrevia
