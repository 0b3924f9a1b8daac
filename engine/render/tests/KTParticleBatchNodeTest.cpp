/*
 * Checks particle systems that share one texture and are drawn together by a batch node. Each
 * child owns an unbroken run of quads in the batch's atlas, laid out in z order, so adding,
 * removing or reordering a child can shift the runs of others. While in the batch a system has no
 * quads or GL buffers of its own and writes its particles straight into its run; on leaving it
 * gets its own storage back. The last test needs a running scene to draw a batch through a grid,
 * and so uses a different fixture.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/KTGrid3D.h"
#include "engine/base/KTArray.h"
#include "engine/scene/KTScene.h"
#include "engine/base/tests/SceneFixture.h"
#include "engine/render/KTParticleBatchNode.h"
#include "engine/render/KTParticleSystemQuad.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/tests/ParticleGLSupport.h"

namespace kite {
namespace particletest {
namespace {

class ParticleBatchNodeTest : public ParticleGLTest {
protected:
    // Builds a system whose quads are easy to predict. Size 10 puts the corners 5 units from the
    // particle, white at both ends keeps the colour constant, and a life of 10 outlasts the short
    // steps used here. The batch requires its children to use its own texture, so the same one is
    // passed to both.
    KTParticleSystemQuad* makeSystem(unsigned int total, KTTexture2D* texture)
    {
        KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(total);
        system->setTexture(texture);
        system->setLife(10.0f);
        system->setStartColor({1.0f, 1.0f, 1.0f, 1.0f});
        system->setEndColor({1.0f, 1.0f, 1.0f, 1.0f});
        system->setStartSize(10.0f);
        system->setEndSize(kKTParticleStartSizeEqualToEndSize);
        return system;
    }

    // The cast relies on the batch accepting particle systems only, which the first test checks
    // with a plain node.
    static std::vector<KTParticleSystem*> order(KTParticleBatchNode* batch)
    {
        std::vector<KTParticleSystem*> systems;
        for (KTObject* child : *batch->getChildren()) {
            systems.push_back(static_cast<KTParticleSystem*>(child));
        }
        return systems;
    }
};

TEST_F(ParticleBatchNodeTest, ChildrenTakeRunsOfQuadsInZOrder)
{
    KTTexture2D* texture = whiteTexture();
    // Room for 10 quads is less than the 5 + 3 + 4 = 12 added below, so the atlas has to grow
    // while children are already in it.
    KTParticleBatchNode* batch = KTParticleBatchNode::createWithTexture(texture, 10);
    KTParticleSystemQuad* a = makeSystem(5, texture);
    KTParticleSystemQuad* b = makeSystem(3, texture);
    KTParticleSystemQuad* c = makeSystem(4, texture);
    // Set before joining, since the batch takes its blending from the first child at the moment it
    // is added.
    a->setBlendAdditive(true);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    batch->addChild(c, 0);

    // Equal z keeps the order of adding, so c lands between a and b. The runs become a at 0 to 4,
    // c at 5 to 8 and b at 9 to 11, which pushes b up from 5.
    EXPECT_EQ((std::vector<KTParticleSystem*>{a, c, b}), order(batch));
    EXPECT_EQ(0u, a->getAtlasIndex());
    EXPECT_EQ(5u, c->getAtlasIndex());
    EXPECT_EQ(9u, b->getAtlasIndex());
    EXPECT_EQ(12u, batch->getTextureAtlas()->getTotalQuads());
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 12u);
    // The first child's blending became the batch's.
    EXPECT_EQ(a->getBlendFunc().dst, batch->getBlendFunc().dst);
    EXPECT_EQ(batch, c->getBatchNode());
    EXPECT_EQ(batch, c->getParent());
    // A particle's index counts from the start of its system's run, so it stays 3 rather than 5 +
    // 3 and needs no change when the run moves.
    EXPECT_EQ(3u, c->getParticles()[3].atlasIndex);

    batch->addChild(KTNode::create());
    EXPECT_EQ(3u, batch->getChildrenCount());
}

TEST_F(ParticleBatchNodeTest, JoiningKeepsTheQuadsAndLeavingRestoresTheBuffers)
{
    KTTexture2D* texture = whiteTexture();
    KTParticleBatchNode* batch = KTParticleBatchNode::createWithTexture(texture, 10);
    KTParticleSystemQuad* first = makeSystem(2, texture);
    KTParticleSystemQuad* second = makeSystem(3, texture);
    batch->addChild(first);
    // The rectangle spans texels 1 to 3 on both axes, expected as 0.25 to 0.75. These differ from
    // the full 0 to 1 of first, so the checks can tell whose quads they see.
    second->setTextureWithRect(texture, KTRect(1.0f, 1.0f, 2.0f, 2.0f));
    batch->addChild(second);

    EXPECT_EQ(nullptr, second->getQuads());
    EXPECT_EQ(0u, second->getBuffersVBO()[0]);
    EXPECT_EQ(0u, second->getBuffersVBO()[1]);
    // The first system holds quads 0 and 1, so 2 to 4 are the second's and must carry over the
    // coordinates it had before joining.
    const ktV3F_C4B_T2F_Quad* atlasQuads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(0.25f, atlasQuads[2].tl.texCoords.u);
    EXPECT_FLOAT_EQ(0.75f, atlasQuads[4].br.texCoords.v);

    batch->removeChild(first, true);
    EXPECT_EQ(nullptr, first->getBatchNode());
    EXPECT_EQ(nullptr, first->getParent());
    ASSERT_NE(nullptr, first->getQuads());
    EXPECT_NE(0u, first->getBuffersVBO()[0]);
    EXPECT_EQ(texture, first->getTexture());
    EXPECT_FLOAT_EQ(1.0f, first->getQuads()[1].br.texCoords.u);
    // The gap left by first is closed: the remaining run slides from 2 to 0 and takes its texture
    // coordinates along.
    EXPECT_EQ(0u, second->getAtlasIndex());
    EXPECT_EQ(3u, batch->getTextureAtlas()->getTotalQuads());
    EXPECT_FLOAT_EQ(0.25f, batch->getTextureAtlas()->getQuads()[0].tl.texCoords.u);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(0u, batch->getChildrenCount());
    EXPECT_EQ(0u, batch->getTextureAtlas()->getTotalQuads());
    EXPECT_NE(nullptr, second->getQuads());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(ParticleBatchNodeTest, ReorderingMovesTheRunOfQuads)
{
    KTTexture2D* texture = whiteTexture();
    KTParticleBatchNode* batch = KTParticleBatchNode::createWithTexture(texture, 10);
    KTParticleSystemQuad* only = makeSystem(2, texture);
    batch->addChild(only, 0);
    // With a single child there are no quads to exchange, but the new z must still be stored.
    batch->reorderChild(only, 5);
    EXPECT_EQ(5, only->getZOrder());
    EXPECT_EQ(0u, only->getAtlasIndex());

    KTParticleSystemQuad* a = makeSystem(2, texture);
    KTParticleSystemQuad* b = makeSystem(3, texture);
    batch->addChild(a, 1);
    batch->addChild(b, 2);
    EXPECT_EQ((std::vector<KTParticleSystem*>{a, b, only}), order(batch));
    a->setPosition(KTPoint(30.0f, 40.0f));
    // Gives a one live particle, so that the move has something visible to carry.
    a->addParticle();

    // Going from first to last slides the others down: b takes 0 to 2, only takes 3 and 4, and a
    // takes 5 and 6.
    batch->reorderChild(a, 9);
    EXPECT_EQ((std::vector<KTParticleSystem*>{b, only, a}), order(batch));
    EXPECT_EQ(9, a->getZOrder());
    EXPECT_EQ(0u, b->getAtlasIndex());
    EXPECT_EQ(3u, only->getAtlasIndex());
    EXPECT_EQ(5u, a->getAtlasIndex());
    // The moved system wrote its particle again at its new place.
    const ktV3F_C4B_T2F_Quad& quad = batch->getTextureAtlas()->getQuads()[5];
    // 30 - 5 = 25 on the left and 40 + 5 = 45 at the top.
    EXPECT_FLOAT_EQ(25.0f, quad.bl.vertices.x);
    EXPECT_FLOAT_EQ(45.0f, quad.tr.vertices.y);
}

TEST_F(ParticleBatchNodeTest, ParticlesWriteIntoTheAtlasAndDeadOnesVanish)
{
    KTTexture2D* texture = whiteTexture();
    KTParticleBatchNode* batch = KTParticleBatchNode::createWithTexture(texture, 10);
    // Takes quads 0 to 2, so the system under test starts at 3 and a write that ignored its atlas
    // index would show.
    KTParticleSystemQuad* before = makeSystem(3, texture);
    KTParticleSystemQuad* system = makeSystem(4, texture);
    batch->addChild(before);
    batch->addChild(system);
    system->setPosition(KTPoint(100.0f, 50.0f));
    system->setLife(0.5f);
    system->addParticle();
    system->update(0.1f);

    ktV3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(95.0f, quads[3].bl.vertices.x);
    EXPECT_FLOAT_EQ(55.0f, quads[3].tr.vertices.y);
    EXPECT_EQ(255, quads[3].tl.colors.a);

    // The step is longer than the life of 0.5, so the particle dies. Its quad stays within the run
    // the batch draws, and must shrink to a single point or the dead particle would remain on
    // screen.
    system->update(1.0f);
    EXPECT_EQ(0u, system->getParticleCount());
    for (const ktV3F_C4B_T2F* vertex : {&quads[3].tl, &quads[3].bl, &quads[3].tr, &quads[3].br}) {
        EXPECT_FLOAT_EQ(0.0f, vertex->vertices.x);
        EXPECT_FLOAT_EQ(0.0f, vertex->vertices.y);
    }
}

TEST_F(ParticleBatchNodeTest, TheBatchDrawsEveryChildInOneCall)
{
    KTTexture2D* texture = whiteTexture();
    KTParticleBatchNode* batch = KTParticleBatchNode::createWithTexture(texture);
    EXPECT_EQ(500u, batch->getTextureAtlas()->getCapacity());
    KTParticleSystemQuad* left = makeSystem(2, texture);
    KTParticleSystemQuad* right = makeSystem(2, texture);
    left->setPosition(KTPoint(100.0f, 160.0f));
    right->setPosition(KTPoint(380.0f, 160.0f));
    batch->addChild(left);
    batch->addChild(right);
    EXPECT_EQ(static_cast<uint32_t>(GL_SRC_ALPHA), batch->getBlendFunc().src);
    left->addParticle();
    right->addParticle();
    // A zero step brings the quads up to date without ageing the particles.
    left->update(0.0f);
    right->update(0.0f);

    beginFrame();
    const unsigned long drawsBefore = g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(drawsBefore + 1, g_uNumberOfDraws);
    EXPECT_TRUE(pixelNear(pixelAt(100.0f, 160.0f), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(pixelAt(380.0f, 160.0f), {255, 255, 255, 255}));
    // Dark between the two systems shows that their quads are drawn as separate shapes within the
    // single call.
    EXPECT_TRUE(pixelNear(pixelAt(240.0f, 160.0f), {0, 0, 0, 255}));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

class ParticleBatchGridTest : public test::SceneFixture {};

TEST_F(ParticleBatchGridTest, ABatchWithAnActiveGridDrawsThroughIt)
{
    const std::vector<unsigned char> pixels(4 * 4 * 4, 255);
    auto* texture = new KTTexture2D();
    texture->initWithData(pixels.data(), kKTTexture2DPixelFormat_RGBA8888, 4, 4, KTSize(4.0f, 4.0f));
    KTParticleBatchNode* batch = KTParticleBatchNode::createWithTexture(texture, 4);
    KTParticleSystemQuad* system = KTParticleSystemQuad::createWithTotalParticles(1);
    system->setTexture(texture);
    // Drops the reference from new, only after the batch and the system have been given the
    // texture.
    texture->release();
    // Long enough for the particle to survive whatever time the frames below take.
    system->setLife(100.0f);
    system->setStartColor({1.0f, 1.0f, 1.0f, 1.0f});
    system->setEndColor({1.0f, 1.0f, 1.0f, 1.0f});
    system->setStartSize(20.0f);
    system->setEndSize(kKTParticleStartSizeEqualToEndSize);
    system->setPosition(KTPoint(240.0f, 160.0f));
    batch->addChild(system);
    system->addParticle();
    KTScene* scene = KTScene::create();
    scene->addChild(batch);
    director->runWithScene(scene);

    KTGrid3D* grid = KTGrid3D::create(KTSize(2.0f, 2.0f));
    ASSERT_NE(nullptr, grid);
    grid->setActive(true);
    batch->setGrid(grid);
    frame();
    frame();
    glFinish();
    // The system at (240, 160) is found at pixel (480, 320), two pixels per unit. The second
    // sample is 80 pixels, or 40 units, away, well past the particle's half size of 10.
    EXPECT_TRUE(pixelNear(readPixel(480, 320), {255, 255, 255, 255}));
    EXPECT_TRUE(pixelNear(readPixel(480, 400), {0, 0, 0, 255}));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace
} // namespace particletest
} // namespace kite
