/*
 * Checks how an atlas node divides its texture into cells, how its opacity acts on its colour, and
 * what a missing image leads to. The fixture starts GL through its base class and fixes the
 * content scale at 1, so that cell sizes in points and texture sizes in pixels are the same
 * numbers. The helpers hand out autoreleased textures and nodes, which the tests use without
 * releasing them.
 */
#include "engine/render/KTAtlasNode.h"

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/testing/KTGLTestFixture.h"

#include <GLES2/gl2.h>

#include <vector>

namespace kite {
namespace {

class AtlasNode : public testing::GLTestFixture {
protected:
    void SetUp() override
    {
        testing::GLTestFixture::SetUp();
        KTDirector::sharedDirector()->setContentScaleFactor(1.0f);
    }

    void TearDown() override
    {
        // The pool goes first, so the nodes and textures waiting in it are let go before the
        // shader cache and the base fixture's teardown.
        KTPoolManager::sharedPoolManager()->getCurReleasePool()->clear();
        KTShaderCache::purgeSharedShaderCache();
        testing::GLTestFixture::TearDown();
    }

    // An autoreleased texture of `width` x `height` transparent pixels.
    static KTTexture2D* texture(unsigned width, unsigned height)
    {
        std::vector<unsigned char> pixels(width * height * 4, 0);
        KTTexture2D* result = new KTTexture2D();
        result->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, width, height,
                             KTSize(static_cast<float>(width), static_cast<float>(height)));
        result->autorelease();
        return result;
    }

    template <class Node = KTAtlasNode>
    static Node* node(KTTexture2D* texture, unsigned width, unsigned height)
    {
        Node* result = new Node();
        // EXPECT_TRUE and not ASSERT_TRUE, because the latter compiles only in functions that
        // return void.
        EXPECT_TRUE(result->initWithTexture(texture, width, height, 4));
        result->autorelease();
        return result;
    }
};

// Shows the cell counts the node worked out.
class CellCounts : public KTAtlasNode {
public:
    using KTAtlasNode::itemsPerColumn;
    using KTAtlasNode::itemsPerRow;
};

TEST_F(AtlasNode, CutsTheTextureIntoWholeCells)
{
    struct Case {
        unsigned width;
        unsigned height;
        unsigned perRow;
        unsigned perColumn;
    };
    // The texture is 256 x 64 and partial cells are dropped: 256 / 20 gives 12 and 64 / 30 gives
    // 2. A cell 300 wide does not fit even once, so its row count is 0, while 64 / 10 still gives
    // 6 rows.
    const Case cases[] = {{16, 32, 16, 2}, {20, 30, 12, 2}, {300, 10, 0, 6}};
    for (const Case& c : cases) {
        CellCounts* atlas = node<CellCounts>(texture(256, 64), c.width, c.height);
        EXPECT_EQ(atlas->itemsPerRow, c.perRow) << c.width;
        EXPECT_EQ(atlas->itemsPerColumn, c.perColumn) << c.height;
    }
    // A cell size of zero is accepted, and the quads to draw are the 4 that the helper passes in,
    // not a number worked out from the cells.
    EXPECT_EQ(node(texture(8, 8), 0, 0)->getQuadsToDraw(), 4u);
}

TEST_F(AtlasNode, ColourFollowsOpacityWhenItModifiesRGB)
{
    KTAtlasNode* atlas = node(texture(16, 16), 8, 8);
    // A straight-alpha texture: blended by its alpha, colour untouched by opacity.
    EXPECT_FALSE(atlas->isOpacityModifyRGB());
    EXPECT_EQ(atlas->getBlendFunc().src, static_cast<unsigned>(GL_SRC_ALPHA));

    // With the flag on, the base class holds the colour scaled by opacity, 200 x 128 / 255 = 100
    // after truncation, while the atlas node's own getColor still answers the 200 that was set.
    atlas->setOpacityModifyRGB(true);
    atlas->setOpacity(128);
    atlas->setColor({200, 100, 50});
    EXPECT_EQ(atlas->getColor().r, 200);
    EXPECT_EQ(atlas->KTNodeRGBA::getColor().r, 100);
    EXPECT_EQ(atlas->KTNodeRGBA::getColor().g, 50);
    EXPECT_EQ(atlas->KTNodeRGBA::getColor().b, 25);
    // Switching the flag off must put the unscaled colour back into the base class, which works
    // only because the node keeps it apart from the scaled one.
    atlas->setOpacityModifyRGB(false);
    EXPECT_EQ(atlas->KTNodeRGBA::getColor().r, 200);
    EXPECT_EQ(atlas->getColor().g, 100);
}

TEST_F(AtlasNode, MissingImageFailsToInitialise)
{
    ::testing::internal::CaptureStdout();
    // A failed load makes create return nullptr and not a half-built node. What it prints on the
    // way is captured and dropped.
    EXPECT_EQ(KTAtlasNode::create("no/such/tiles.png", 8, 8, 1), nullptr);
    ::testing::internal::GetCapturedStdout();
}

} // namespace
} // namespace kite
