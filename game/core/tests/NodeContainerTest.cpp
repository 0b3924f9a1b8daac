/*
 * Checks that a container draws its children in the space of a parent object that is only its
 * sibling in the scene. The layer holds the unit and the container, and the container holds a
 * probe that records the matrix current when it is drawn. Visiting the layer therefore shows which
 * transform reached the probe.
 */
#include "engine/base/KTNode.h"
#include "engine/base/kmGLMatrixStack.h"
#include "game/core/NodeContainer.h"
#include "game/core/tests/CoreTestSupport.h"

namespace ashvale {
namespace test {
namespace {

// Remembers the model-view matrix it was drawn with.
class MatrixProbe : public kite::KTNode {
public:
    void draw() override { kmGLGetMatrix(KM_GL_MODELVIEW, &drawnWith); }

    kmMat4 drawnWith{};
};

class NodeContainerTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The matrix stack is global, so it is cleared before and after a test to keep transforms
        // from leaking between tests.
        kmGLFreeAll();
        layer = kite::KTNode::create();
        unit = makeObject();
        // The layer's reference keeps the unit alive after this.
        unit->autorelease();
        layer->addChild(unit);
        container = NodeContainer::createWithParentObject(unit, 9);
        layer->addChild(container);
        probe = new MatrixProbe();
        probe->init();
        probe->autorelease();
        probe->setPosition(5.0f, 0.0f);
        container->addChild(probe);
    }
    void TearDown() override
    {
        kmGLFreeAll();
        CoreTest::TearDown();
    }

    kite::KTNode* layer = nullptr;
    GameObject* unit = nullptr;
    NodeContainer* container = nullptr;
    MatrixProbe* probe = nullptr;
};

TEST_F(NodeContainerTest, ChildrenDrawAsIfTheyWereChildrenOfTheObject)
{
    unit->setPosition(100.0f, 50.0f);
    unit->setScale(2.0f);

    layer->visit();

    EXPECT_FLOAT_EQ(probe->drawnWith.mat[0], 2.0f);
    EXPECT_FLOAT_EQ(probe->drawnWith.mat[5], 2.0f);
    // The probe's offset of 5 is scaled before the unit's position is added: 100 + 2 * 5 = 110.
    EXPECT_FLOAT_EQ(probe->drawnWith.mat[12], 110.0f);
    EXPECT_FLOAT_EQ(probe->drawnWith.mat[13], 50.0f);

    unit->setPosition(10.0f, 20.0f);
    unit->setScale(1.0f);
    // A second visit must pick up the moved unit: 10 + 1 * 5 = 15.
    layer->visit();
    EXPECT_FLOAT_EQ(probe->drawnWith.mat[0], 1.0f);
    EXPECT_FLOAT_EQ(probe->drawnWith.mat[12], 15.0f);
    EXPECT_FLOAT_EQ(probe->drawnWith.mat[13], 20.0f);
}

TEST_F(NodeContainerTest, TheMatrixStackIsLeftAsItWas)
{
    unit->setPosition(100.0f, 50.0f);
    kmMat4 before;
    kmGLGetMatrix(KM_GL_MODELVIEW, &before);
    // Visited directly, so only the container's own pushes and pops can alter the stack.
    container->visit();
    kmMat4 after;
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(after.mat[i], before.mat[i]) << i;
    }
}

TEST_F(NodeContainerTest, AContainerNeedsAParentObject)
{
    EXPECT_EQ(container->getLayer(), 9);
    EXPECT_EQ(NodeContainer::createWithParentObject(nullptr, 9), nullptr);
}

} // namespace
} // namespace test
} // namespace ashvale
