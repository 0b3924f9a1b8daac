/*
 * Checks labels that cut their characters from an image of equal cells. The fixture writes an
 * image of four coloured cells, and the tests follow a string from its bytes to texture
 * coordinates and vertex positions in the atlas quads, then to drawn pixels. As each digit has its
 * own colour, a wrong cell or a neighbour showing through can be seen in the result. Character
 * maps in property lists are covered too, including those that must be refused.
 */
#include "engine/text/KTLabelAtlas.h"

#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"
#include "engine/text/tests/TextDrawingFixture.h"
#include "engine/text/tests/TextTestFiles.h"

#include <string>

namespace kite {
namespace {

// Digits "0" to "3" in one row of 10 x 10 pixel cells: red, green, blue, white.
uint32_t digitCell(int x, int)
{
    const uint32_t colours[] = {0xFF0000FFu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFFFFFFu};
    // Whole division gives the cell: x from 10 to 19 is cell 1, green. The values are red, green,
    // blue and alpha from the highest byte down. The table covers x from 0 to 39, the width of the
    // image.
    return colours[x / 10];
}

class LabelAtlas : public test::TextDrawingTest {
protected:
    void SetUp() override
    {
        // This override replaces the drawing fixture's own set-up, so that has to be called here.
        test::TextDrawingTest::SetUp();
        image = kitetest::writePng("atlas/digits.png", 40, 10, digitCell);
    }

    static const ktV3F_C4B_T2F_Quad& quad(KTLabelAtlas* label, unsigned i)
    {
        // The index is not checked, and the reference leads into the atlas's array, so read it
        // anew after the string changes.
        return label->getTextureAtlas()->getQuads()[i];
    }

    std::string image;
};

TEST_F(LabelAtlas, CutsOneCellPerByte)
{
    KTLabelAtlas* label = KTLabelAtlas::create("10", image.c_str(), 10, 10, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize().width, 20);
    EXPECT_EQ(label->getContentSize().height, 10);
    EXPECT_EQ(label->getQuadsToDraw(), 2u);
    // Cells are cut half a texel inside their edges.
    EXPECT_FLOAT_EQ(quad(label, 0).tl.texCoords.u, 10.5f / 40);
    // The digit "1" is cell 1, pixels 10 to 20 of 40. Half a texel less on either side leaves 10.5
    // to 19.5.
    EXPECT_FLOAT_EQ(quad(label, 0).br.texCoords.u, 19.5f / 40);
    EXPECT_FLOAT_EQ(quad(label, 0).tl.texCoords.v, 0.5f / 10);
    EXPECT_FLOAT_EQ(quad(label, 0).br.texCoords.v, 9.5f / 10);
    EXPECT_FLOAT_EQ(quad(label, 1).tl.texCoords.u, 0.5f / 40);
    // The second character is "0", cell 0 in the image, but it stands second in the label, from x
    // 10 to 20. Texture place and label place are independent.
    EXPECT_FLOAT_EQ(quad(label, 1).bl.vertices.x, 10);
    EXPECT_FLOAT_EQ(quad(label, 1).tr.vertices.x, 20);
    EXPECT_FLOAT_EQ(quad(label, 1).tr.vertices.y, 10);
}

TEST_F(LabelAtlas, CharactersOutsideTheMapDrawNothing)
{
    // A blank wraps to cell 240, far past the four cells of the map.
    KTLabelAtlas* label = KTLabelAtlas::create("1 2", image.c_str(), 10, 10, '0');
    ASSERT_NE(label, nullptr);
    // The blank still takes up a full cell of 10, so the label is 30 wide and the "2" begins at
    // 20.
    EXPECT_EQ(label->getContentSize().width, 30);
    const ktV3F_C4B_T2F_Quad& blank = quad(label, 1);
    // The quad of the blank has no width and no opacity, so it keeps its place in the array
    // without showing anything.
    EXPECT_EQ(blank.tl.vertices.x, blank.br.vertices.x);
    EXPECT_EQ(blank.tl.colors.a, 0);
    EXPECT_FLOAT_EQ(quad(label, 2).bl.vertices.x, 20);
}

TEST_F(LabelAtlas, GrowsForLongerStringsAndEmptiesForEmptyOnes)
{
    KTLabelAtlas* label = KTLabelAtlas::create("1", image.c_str(), 10, 10, '0');
    label->setString("0123012301");
    // The label was made for one character, so the atlas has to grow to hold ten quads.
    EXPECT_GE(label->getTextureAtlas()->getCapacity(), 10u);
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 10u);
    EXPECT_STREQ(label->getString(), "0123012301");
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0);
    EXPECT_EQ(label->getQuadsToDraw(), 0u);
    // Emptying the string lowers the number of quads to draw, not the number held by the atlas.
    // getQuadsToDraw is the one that tells what is visible.
    EXPECT_EQ(label->getTextureAtlas()->getTotalQuads(), 10u);
}

TEST_F(LabelAtlas, CellsArePixelsTimesTheContentScaleUnlessIgnored)
{
    KTDirector::sharedDirector()->setContentScaleFactor(2.0f);
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(image.c_str());
    KTLabelAtlas* scaled = new KTLabelAtlas();
    ASSERT_TRUE(scaled->initWithString("1", texture, 10, 5, '0'));
    // A cell 10 points wide is 20 pixels at a scale of 2, so cell 1 starts at pixel 20 and is read
    // from 20.5.
    EXPECT_FLOAT_EQ(scaled->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 20.5f / 40);
    scaled->release();

    KTLabelAtlas* unscaled = new KTLabelAtlas();
    // Set before initWithString, which already computes the quads checked below. The cell is then
    // 10 pixels wide and starts at 10.5.
    unscaled->setIgnoreContentScaleFactor(true);
    ASSERT_TRUE(unscaled->initWithString("1", texture, 10, 5, '0'));
    EXPECT_FLOAT_EQ(unscaled->getTextureAtlas()->getQuads()[0].tl.texCoords.u, 10.5f / 40);
    unscaled->release();
}

TEST_F(LabelAtlas, ReadsCharacterMapPropertyLists)
{
    kitetest::writeTextFile("atlas/digits.plist",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<plist version=\"1.0\"><dict>"
                            "<key>version</key><integer>1</integer>"
                            "<key>textureFilename</key><string>digits.png</string>"
                            "<key>itemWidth</key><integer>10</integer>"
                            "<key>itemHeight</key><integer>10</integer>"
                            "<key>firstChar</key><integer>48</integer>"
                            "</dict></plist>\n");
    std::string plist = (kitetest::TextTestFolder::path() / "atlas/digits.plist").string();
    KTLabelAtlas* label = KTLabelAtlas::create("32", plist.c_str());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(quad(label, 0).tl.texCoords.u, 30.5f / 40);

    // A well-formed property list without any of the keys: create must give null and report an
    // error.
    kitetest::writeTextFile("atlas/broken.plist", "<plist version=\"1.0\"><dict></dict></plist>\n");
    std::string broken = (kitetest::TextTestFolder::path() / "atlas/broken.plist").string();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(KTLabelAtlas::create("1", broken.c_str()), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Error: "), std::string::npos);
}

TEST_F(LabelAtlas, CharacterMapsWithSizesOutOfRangeAreRefused)
{
    // Every case spoils one value and leaves the other two valid, so the refusal can be put down
    // to that value. They are strings because they are pasted into the XML text.
    const struct {
        const char* what;
        const char* width;
        const char* height;
        const char* first;
    } cases[] = {
        {"negative width", "-5", "10", "48"},
        {"zero height", "10", "0", "48"},
        {"negative first character", "10", "10", "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kitetest::writeTextFile("atlas/range.plist", std::string("<plist version=\"1.0\"><dict>"
                                                                 "<key>version</key><integer>1</integer>"
                                                                 "<key>textureFilename</key><string>digits.png</string>"
                                                                 "<key>itemWidth</key><integer>") +
                                                         c.width + "</integer><key>itemHeight</key><integer>" +
                                                         c.height + "</integer><key>firstChar</key><integer>" +
                                                         c.first + "</integer></dict></plist>\n");
        std::string plist = (kitetest::TextTestFolder::path() / "atlas/range.plist").string();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(KTLabelAtlas::create("1", plist.c_str()), nullptr);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("item size or first character out of range"),
                  std::string::npos);
    }
}

TEST_F(LabelAtlas, DrawsTheCellsOfItsString)
{
    KTLabelAtlas* label = KTLabelAtlas::create("31", image.c_str(), 10, 10, '0');
    label->setPosition(KTPoint(100, 100));
    label->visit();
    // The label's lower left corner is at (100, 100), so the white "3" covers 100 to 110 and the
    // green "1" 110 to 120. The samples start 3 points inside each cell, away from the edges.
    EXPECT_TRUE(pixelNear(brightest(103, 103, 4, 4), {255, 255, 255, 255}, 3));
    Pixel green = brightest(113, 103, 4, 4);
    EXPECT_GT(green.g, 250);
    EXPECT_LT(green.r, 5);
}

// Drawn at two pixels a point, the outermost pixels of a cell show that cell only.
TEST_F(LabelAtlas, MagnifiedCellsKeepTheirNeighboursOut)
{
    KTLabelAtlas* label = KTLabelAtlas::create("1", image.c_str(), 10, 10, '0');
    label->setPosition(KTPoint(100, 100));
    label->visit();
    // The first and the last column of the cell, each half a point wide, which is one pixel at
    // this scale. Smoothed sampling right at the cell's border would mix in the neighbouring
    // colour; the inset of half a texel prevents that.
    for (float column : {100.0f, 109.5f}) {
        SCOPED_TRACE(column);
        Pixel edge = brightest(column, 101, 0.5f, 8);
        EXPECT_GT(edge.g, 250);
        EXPECT_LT(edge.r, 5) << "the red cell on the left";
        EXPECT_LT(edge.b, 5) << "the blue cell on the right";
    }
}

} // namespace
} // namespace kite
