/*
 * Checks that a sprite batch keeps its flat list of descendants, their atlas indices and the atlas
 * quads in step while sprites are added, nested, reordered and removed, and that the picture drawn
 * from those quads is right. Some tests compare indices and quad data, others draw and read
 * colours back. The fixture supplies a four-colour texture, an empty batch made from it, and named
 * sprites whose name travels in the red channel. The tests call visit() after changing sprites and
 * before they judge the order or the picture.
 */
#include "engine/render/KTSpriteBatchNode.h"

#include "engine/base/KTArray.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/tests/SpriteTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kite {
namespace test {
namespace {

class KTSpriteBatchNodeTest : public SpriteDrawingTest {
protected:
    void SetUp() override
    {
        SpriteDrawingTest::SetUp();
        texture = quadrantTexture();
        batch = KTSpriteBatchNode::createWithTexture(texture);
    }

    // A sprite known by a one-letter name, which its red channel carries into its quad.
    KTSprite* sprite(char name)
    {
        // A reference into the map: an unknown name first inserts a null pointer, and the
        // assignment below then fills that same slot. Later calls with the name return the same
        // sprite, even after it has left the batch.
        KTSprite*& s = sprites[name];
        if (s == nullptr) {
            s = KTSprite::createWithTexture(texture, KTRect(0.0f, 0.0f, 8.0f, 8.0f));
            // 'A' is 65, so its sprite has red 65, and order() can turn the number back into the
            // letter.
            s->setColor(ktColor3B{static_cast<uint8_t>(name), 0, 0});
        }
        return s;
    }

    // The descendants by name, after checking that each owns the atlas quad at its position.
    std::string order()
    {
        // Names are read back from the sprites' colours and not from the map. Comparing that red
        // with the one in quad i shows that the quad was moved along with its sprite; an index
        // updated without its quad would fail here.
        std::string names;
        KTArray* descendants = batch->getDescendants();
        const ktV3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
        EXPECT_EQ(descendants->count(), batch->getTextureAtlas()->getTotalQuads());
        for (unsigned i = 0; i < descendants->count(); ++i) {
            auto* s = static_cast<KTSprite*>(descendants->objectAtIndex(i));
            const char name = static_cast<char>(s->getColor().r);
            EXPECT_EQ(i, s->getAtlasIndex()) << name;
            EXPECT_EQ(batch, s->getBatchNode()) << name;
            EXPECT_EQ(s->getColor().r, quads[i].bl.colors.r) << "quad " << i;
            names += name;
        }
        return names;
    }

    KTTexture2D* texture = nullptr;
    KTSpriteBatchNode* batch = nullptr;
    // Plain pointers: the map takes no reference to the sprites it lists.
    std::map<char, KTSprite*> sprites;
};

TEST_F(KTSpriteBatchNodeTest, AtlasIndicesFollowInsertionsRemovalsAndReorders)
{
    // The steps build on each other, so their order matters. Children with a negative z come
    // before their parent and the others after it: B -1, A 0, C 1 give "BAC", and D at -1 under A
    // lands just before A, "BDAC". Once D moves to z 2 it follows its sibling E at 1, "AED", and H
    // under E stays next to E, "AEHD". By the time B is removed the batch's own children are C, B,
    // F, G, which makes B index 1.
    const struct {
        const char* name;
        std::function<void()> operation;
        const char* expected;
    } steps[] = {
        {"add A 0, B -1, C 1",
         [&] {
             batch->addChild(sprite('A'), 0);
             batch->addChild(sprite('B'), -1);
             batch->addChild(sprite('C'), 1);
         },
         "BAC"},
        {"child D -1 of A", [&] { sprite('A')->addChild(sprite('D'), -1); }, "BDAC"},
        {"child E 1 of A", [&] { sprite('A')->addChild(sprite('E'), 1); }, "BDAEC"},
        {"C to -2", [&] { batch->reorderChild(sprite('C'), -2); }, "CBDAE"},
        {"D to 2 inside A", [&] { sprite('A')->reorderChild(sprite('D'), 2); }, "CBAED"},
        {"reorder to the same z", [&] { batch->reorderChild(sprite('B'), -1); }, "CBAED"},
        {"add G 5", [&] { batch->addChild(sprite('G'), 5); }, "CBAEDG"},
        {"child H 0 of E", [&] { sprite('E')->addChild(sprite('H'), 0); }, "CBAEHDG"},
        {"remove A with its three descendants", [&] { batch->removeChild(sprite('A'), true); }, "CBG"},
        {"add F 0", [&] { batch->addChild(sprite('F'), 0); }, "CBFG"},
        {"remove B", [&] { batch->removeChildAtIndex(1, true); }, "CFG"},
        {"insert I at 1", [&] { batch->insertChild(sprite('I'), 1); }, "CIFG"},
        {"remove I from the atlas", [&] { batch->removeSpriteFromAtlas(sprite('I')); }, "CFG"},
        {"remove all", [&] { batch->removeAllChildrenWithCleanup(true); }, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.operation();
        batch->visit();
        EXPECT_EQ(step.expected, order());
    }
    // A was taken out with its subtree and not added again, while C stayed until everything was
    // removed. Between them they show that leaving the batch clears both the batch pointer and the
    // atlas index.
    EXPECT_EQ(nullptr, sprite('A')->getBatchNode());
    EXPECT_EQ(kKTSpriteIndexNotInitialized, sprite('C')->getAtlasIndex());
}

TEST_F(KTSpriteBatchNodeTest, RebuildAndIndexQueries)
{
    batch->addChild(sprite('A'), 0);
    sprite('A')->addChild(sprite('B'), -1);
    sprite('A')->addChild(sprite('C'), 3);
    batch->addChild(sprite('D'), 1);
    batch->visit();
    ASSERT_EQ("BACD", order());
    // The order BACD gives B 0, A 1, C 2 and D 3. The subtree of A therefore spans 0 to 2, and the
    // lowest index belongs to its child B, not to A itself.
    EXPECT_EQ(2u, batch->highestAtlasIndexInChild(sprite('A')));
    EXPECT_EQ(0u, batch->lowestAtlasIndexInChild(sprite('A')));
    EXPECT_EQ(3u, batch->atlasIndexForChild(sprite('D'), 1));
    // The place a first child would take: before its parent's subtree, or right after the parent.
    EXPECT_EQ(0u, batch->atlasIndexForChild(sprite('A'), 0));
    EXPECT_EQ(1u, batch->atlasIndexForChild(sprite('B'), -1));
    EXPECT_EQ(2u, batch->atlasIndexForChild(sprite('C'), 3));
    // Numbering starts at 0 and the call returns the next free index, 4 after four sprites. The
    // order was already right, so A keeps index 1.
    EXPECT_EQ(4u, batch->rebuildIndexInOrder(batch, 0));
    EXPECT_EQ(1u, sprite('A')->getAtlasIndex());
}

TEST_F(KTSpriteBatchNodeTest, AtlasGrowsByAThird)
{
    EXPECT_EQ(29u, batch->getTextureAtlas()->getCapacity());
    // Each value follows from the one before as (n + 1) * 4 / 3, rounded down: 30 * 4 / 3 = 40, 41
    // * 4 / 3 = 54, 55 * 4 / 3 = 73 and 74 * 4 / 3 = 98.
    const unsigned expected[] = {29, 40, 54, 73};
    unsigned added = 0;
    for (unsigned capacity : expected) {
        // Fills the atlas exactly to the expected capacity. A full atlas must not have grown yet;
        // the first sprite of the next round, which no longer fits, causes that.
        while (added < capacity) {
            batch->addChild(KTSprite::createWithTexture(texture, KTRect(0.0f, 0.0f, 4.0f, 4.0f)));
            ++added;
        }
        EXPECT_EQ(capacity, batch->getTextureAtlas()->getCapacity());
    }
    batch->addChild(KTSprite::createWithTexture(texture, KTRect(0.0f, 0.0f, 4.0f, 4.0f)));
    EXPECT_EQ(98u, batch->getTextureAtlas()->getCapacity());
    EXPECT_EQ(74u, batch->getTextureAtlas()->getTotalQuads());
}

TEST_F(KTSpriteBatchNodeTest, DrawsEverySpriteInOneCallInPaintOrder)
{
    KTSprite* red = KTSprite::createWithTexture(texture, KTRect(0.0f, 0.0f, 8.0f, 8.0f));
    KTSprite* green = KTSprite::createWithTexture(texture, KTRect(8.0f, 0.0f, 8.0f, 8.0f));
    KTSprite* blue = KTSprite::createWithTexture(texture, KTRect(0.0f, 8.0f, 8.0f, 8.0f));
    red->setPosition(KTPoint(100.0f, 100.0f));
    green->setPosition(KTPoint(104.0f, 100.0f));
    blue->setPosition(KTPoint(140.0f, 100.0f));
    // The sprites are 8 points wide around their positions: red spans 96 to 104 and green 100 to
    // 108. They overlap at 102, where red wins through its higher z although it was added first;
    // 107 is green alone.
    batch->addChild(red, 1);
    batch->addChild(green, 0);
    batch->addChild(blue, 0);

    // The counter keeps running across draws, so only its difference is checked.
    unsigned long draws = g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(draws + 1, g_uNumberOfDraws);
    EXPECT_TRUE(colourNear(at(102, 100), kRed));
    EXPECT_TRUE(colourNear(at(107, 100), kGreen));
    EXPECT_TRUE(colourNear(at(140, 100), kBlue));

    // Red now lies below green, so 102 turns green and red shows only left of 100. The quarter
    // turn leaves the square's outline as it was. Blue at double size spans 132 to 148, which
    // takes in 146.
    batch->reorderChild(red, -1);
    red->setRotation(90.0f);
    blue->setScale(2.0f);
    clear();
    batch->visit();
    EXPECT_TRUE(colourNear(at(102, 100), kGreen));
    EXPECT_TRUE(colourNear(at(98, 100), kRed));
    EXPECT_TRUE(colourNear(at(146, 106), kBlue));

    // Moving the batch moves its sprites along: green now spans 110 to 118. Blue would cover 150
    // if it were still visible.
    batch->setPosition(KTPoint(10.0f, 0.0f));
    blue->setVisible(false);
    clear();
    batch->visit();
    EXPECT_TRUE(colourNear(at(112, 100), kGreen));
    EXPECT_TRUE(colourNear(at(150, 100), kBackground));
}

// 16-bit indices reach 16,384 quads; later quads must still be drawn with their own vertices.
TEST_F(KTSpriteBatchNodeTest, QuadsPastSixteenThousandDrawWhereTheyStand)
{
    // Four vertices a quad and 65,536 index values give 16,384 quads a draw. 20,000 sprites
    // therefore need two draws, the second with 3,616 quads, and sprite 18,000 falls into that
    // second part.
    constexpr unsigned kSprites = 20000;
    constexpr unsigned kLit = 18000;
    KTSpriteBatchNode* big = KTSpriteBatchNode::createWithTexture(texture, kSprites);
    for (unsigned i = 0; i < kSprites; ++i) {
        const bool lit = i == kLit;
        KTSprite* s = KTSprite::createWithTexture(texture, KTRect(lit ? 0.0f : 8.0f, 0.0f, 8.0f, 8.0f));
        // The lit sprite is the only red one and stands alone. If the second draw reused the
        // vertices of the first, nothing would appear at (300, 200), since the green sprites all
        // sit in a row at y 50.
        s->setPosition(lit ? KTPoint(300.0f, 200.0f) : KTPoint(50.0f + static_cast<float>(i % 50), 50.0f));
        big->addChild(s);
    }
    ASSERT_EQ(kSprites, big->getTextureAtlas()->getTotalQuads());

    unsigned long draws = g_uNumberOfDraws;
    big->visit();
    EXPECT_EQ(draws + 2, g_uNumberOfDraws);
    EXPECT_TRUE(colourNear(at(300, 200), kRed));
    EXPECT_TRUE(colourNear(at(60, 50), kGreen));
    EXPECT_TRUE(colourNear(at(200, 200), kBackground));
}

TEST_F(KTSpriteBatchNodeTest, ChildSpritesPaintAroundTheirParent)
{
    KTSprite* parent = KTSprite::createWithTexture(texture, KTRect(0.0f, 0.0f, 8.0f, 8.0f));
    parent->setPosition(KTPoint(100.0f, 100.0f));
    batch->addChild(parent);
    KTSprite* below = KTSprite::createWithTexture(texture, KTRect(8.0f, 0.0f, 8.0f, 8.0f));
    // Child positions count from the parent's bottom-left corner, here (96, 96). The child below
    // is thus centred on (100, 100), fully behind the parent, and the child above on (104, 104),
    // covering 100 to 108.
    below->setPosition(KTPoint(4.0f, 4.0f));
    KTSprite* above = KTSprite::createWithTexture(texture, KTRect(0.0f, 8.0f, 8.0f, 8.0f));
    above->setPosition(KTPoint(8.0f, 8.0f));
    parent->addChild(below, -1);
    parent->addChild(above, 1);
    batch->visit();
    // The parent covers the child below it; the child above covers the parent.
    EXPECT_TRUE(colourNear(at(98, 98), kRed));
    EXPECT_TRUE(colourNear(at(102, 102), kBlue));
    EXPECT_TRUE(colourNear(at(99, 103), kRed));

    parent->setVisible(false);
    clear();
    batch->visit();
    EXPECT_TRUE(colourNear(at(98, 98), kBackground));
    EXPECT_TRUE(colourNear(at(102, 102), kBackground));
    // The child itself is still set visible; hiding the parent is what collapses its quad. The
    // quad keeps its place in the atlas, with corners at 0 instead of 108.
    const ktV3F_C4B_T2F_Quad& hidden = batch->getTextureAtlas()->getQuads()[above->getAtlasIndex()];
    EXPECT_FLOAT_EQ(0.0f, hidden.tr.vertices.x);
}

TEST_F(KTSpriteBatchNodeTest, RemovedSpritesDrawThemselvesAgain)
{
    KTSprite* red = KTSprite::createWithTexture(texture, KTRect(0.0f, 0.0f, 8.0f, 8.0f));
    red->setPosition(KTPoint(100.0f, 100.0f));
    batch->addChild(red);
    batch->visit();
    // Keeps the sprite alive once the batch lets go of it, so that it can be drawn alone below.
    red->retain();
    batch->removeChild(red, true);
    EXPECT_EQ(0u, batch->getTextureAtlas()->getTotalQuads());
    clear();
    red->visit();
    EXPECT_TRUE(colourNear(at(100, 100), kRed));
    red->release();

    // An empty batch must not issue a draw call at all.
    const unsigned long draws = g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(draws, g_uNumberOfDraws);
}

TEST_F(KTSpriteBatchNodeTest, PolygonSpritesDrawAsRectanglesInABatch)
{
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(texture, KTRect(0.0f, 0.0f, 16.0f, 16.0f));
    // The triangle fills only the lower left half of the 16 by 16 frame. The point checked, (106,
    // 106), is (14, 14) inside the frame and beyond the slanted edge, so green there means that
    // the whole rectangle was drawn.
    frame->setPolygonData({{0.0f, 0.0f, 0.0f, 1.0f}, {16.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 16.0f, 0.0f, 0.0f}}, {0, 1, 2});
    KTSprite* mesh = KTSprite::createWithSpriteFrame(frame);
    mesh->setPosition(KTPoint(100.0f, 100.0f));
    batch->addChild(mesh);
    batch->visit();
    EXPECT_TRUE(colourNear(at(106, 106), kGreen));
}

TEST_F(KTSpriteBatchNodeTest, OnlySpritesOfTheBatchTextureAreTaken)
{
    ::testing::internal::CaptureStdout();
    batch->addChild(KTNode::create());
    batch->addChild(KTSprite::createWithTexture(quadrantTexture()));
    // The holder has the right texture but gets its plain child before it joins the batch, so
    // adding it must look at its children too.
    KTSprite* holder = KTSprite::createWithTexture(texture);
    holder->addChild(KTNode::create());
    batch->addChild(holder);
    batch->addChild(sprite('A'));
    sprite('A')->addChild(KTNode::create());
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, log.find("only takes sprites"));
    EXPECT_NE(std::string::npos, log.find("same texture"));
    EXPECT_NE(std::string::npos, log.find("only sprites can be children of a batched sprite"));
    // Only A got in; the plain node, the sprite with another texture and the holder were all
    // refused.
    EXPECT_EQ(1u, batch->getChildrenCount());
    EXPECT_EQ(0u, sprite('A')->getChildrenCount());
    // Removing null or a sprite that was never a child must leave the one quad alone.
    batch->removeChild(nullptr, true);
    batch->removeChild(KTSprite::createWithTexture(texture), true);
    EXPECT_EQ(1u, batch->getTextureAtlas()->getTotalQuads());
}

TEST_F(KTSpriteBatchNodeTest, BlendFunctionFollowsOnlyAStraightAlphaTexture)
{
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), batch->getBlendFunc().src);
    KTSpriteBatchNode* premultiplied = KTSpriteBatchNode::create(dataFile("quadrants.png").c_str());
    ASSERT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(static_cast<uint32_t>(GL_ONE), premultiplied->getBlendFunc().src);
    // Giving an existing straight-alpha batch a premultiplied texture leaves its blend function as
    // it was. Only the batch created from the file starts with GL_ONE.
    batch->setTexture(premultiplied->getTexture());
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), batch->getBlendFunc().src);

    ::testing::internal::CaptureStdout();
    // A file that can't be loaded still gives a batch, only without a texture, and visiting it has
    // to be harmless.
    KTSpriteBatchNode* missing = KTSpriteBatchNode::create(dataFile("missing.png").c_str());
    ::testing::internal::GetCapturedStdout();
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(nullptr, missing->getTexture());
    missing->visit();

    auto* empty = new KTSpriteBatchNode();
    EXPECT_TRUE(empty->init());
    EXPECT_EQ(29u, empty->getTextureAtlas()->getCapacity());
    empty->release();
}

TEST_F(KTSpriteBatchNodeTest, TileQuadsWithoutChildren)
{
    KTSprite* tile = sprite('T');
    // Gives the sprite a quad and a batch node without adding it as a child. The quad is written
    // at once, which leaves the sprite clean.
    batch->insertQuadFromSprite(tile, 0);
    EXPECT_EQ(1u, batch->getTextureAtlas()->getTotalQuads());
    EXPECT_EQ(batch, tile->getBatchNode());
    EXPECT_FALSE(tile->isDirty());
    tile->setPosition(KTPoint(5.0f, 0.0f));
    batch->updateQuadFromSprite(tile, 0);
    // The sprite is 8 wide and placed by its centre, so its left edge is at 5 - 4 = 1.
    EXPECT_FLOAT_EQ(5.0f - 4.0f, batch->getTextureAtlas()->getQuads()[0].bl.vertices.x);

    KTSprite* second = sprite('U');
    second->setBatchNode(batch);
    // The arguments 3 and 7 come back as the atlas index and the tag.
    EXPECT_EQ(batch, batch->addSpriteWithoutQuad(second, 3, 7));
    EXPECT_EQ(3u, second->getAtlasIndex());
    EXPECT_EQ(second, batch->getChildByTag(7));
    // Two sprites were handed to the batch, but only one counts as a descendant.
    EXPECT_EQ(1u, batch->getDescendants()->count());
}

} // namespace
} // namespace test
} // namespace kite
