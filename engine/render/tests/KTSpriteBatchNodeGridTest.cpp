/*
 * Puts a sprite batch under a 2 by 2 grid, moves the grid's vertices and reads pixels back, so
 * that a batch which bypassed its grid would be caught. The scene runs first, then the grid is
 * attached; one frame is drawn with the grid at rest and one with it shifted, and only the second
 * is checked.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/KTGrid3D.h"
#include "engine/scene/KTScene.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTTexture2D.h"

namespace kite {
namespace {

class SpriteBatchGridTest : public test::SceneFixture {};

// The batch draws through its grid: shifting every grid vertex moves the whole picture.
TEST_F(SpriteBatchGridTest, ABatchWithAnActiveGridDrawsThroughIt)
{
    const std::vector<unsigned char> pixels(4 * 4 * 4, 255);
    auto* texture = new KTTexture2D();
    texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 4, 4, KTSize(4.0f, 4.0f));
    KTSpriteBatchNode* batch = KTSpriteBatchNode::createWithTexture(texture, 4);
    KTSprite* sprite = KTSprite::createWithTexture(texture);
    // The creating reference is given up only after the batch and the sprite have both been made
    // from the texture.
    texture->release();
    sprite->setScale(5.0f);
    sprite->setPosition(KTPoint(240.0f, 160.0f));
    batch->addChild(sprite);
    KTScene* scene = KTScene::create();
    scene->addChild(batch);
    director->runWithScene(scene);

    KTGrid3D* grid = KTGrid3D::create(KTSize(2.0f, 2.0f));
    ASSERT_NE(nullptr, grid);
    grid->setActive(true);
    batch->setGrid(grid);
    frame();
    // Two cells a side have three vertices a side, so both loops include 2 and nine vertices move.
    for (int x = 0; x <= 2; ++x) {
        for (int y = 0; y <= 2; ++y) {
            const KTPoint pos(static_cast<float>(x), static_cast<float>(y));
            ktVertex3F vertex = grid->originalVertex(pos);
            // At content scale 2 this is 200 pixels, from 480 to 680 across.
            vertex.x += 100.0f;
            grid->setVertex(pos, vertex);
        }
    }
    frame();
    glFinish();
    // Content scale 2: the 20-point square now stands 100 points to the right of its place.
    EXPECT_TRUE(pixelNear(readPixel(680, 320), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(readPixel(480, 320), {0, 0, 0, 255}));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace
} // namespace kite
