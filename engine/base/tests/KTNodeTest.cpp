/*
 * Checks the scene graph node: its transforms and their caching, child order and drawing, life
 * cycle calls, script events, timers and actions, and the ownership of attached objects. Most
 * tests build a small tree of nodes that write their calls into the fixture's log, call visit,
 * onEnter, onExit or step, and compare the log with the expected sequence. In that log a dot marks
 * a method call on a node and a colon marks an event sent to the script engine. Timers and actions
 * move on only when step runs frames, so timing does not depend on the real clock.
 */
#include "engine/base/KTNode.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTCamera.h"
#include "engine/base/KTNodeRGBA.h"
#include "engine/scene/KTScene.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/tests/DirectorFixture.h"

namespace kite {
namespace test {
namespace {

using NodeTest = DirectorFixture;

// The cast turns a pointer to a RecordingNode method into one the scheduler accepts. It may be
// used only with targets that really are RecordingNode objects, as the call does not check the
// type.
const SEL_SCHEDULE kNodeTick = static_cast<SEL_SCHEDULE>(&RecordingNode::tick);

void expectTransform(const KTAffineTransform& t, const KTAffineTransform& expected)
{
    // Sines and cosines of 90 degrees come out as tiny values and not exact zeros, so the
    // comparison needs some slack.
    const float tolerance = 1e-4f;
    EXPECT_NEAR(t.a, expected.a, tolerance);
    EXPECT_NEAR(t.b, expected.b, tolerance);
    EXPECT_NEAR(t.c, expected.c, tolerance);
    EXPECT_NEAR(t.d, expected.d, tolerance);
    EXPECT_NEAR(t.tx, expected.tx, tolerance);
    EXPECT_NEAR(t.ty, expected.ty, tolerance);
}

void expectPoint(const KTPoint& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
}

// One row of the transform table. The rows are filled in by position, so the order of these fields
// must match them. The expected values a, b, c, d, tx, ty mean x' = a*x + c*y + tx and y' = b*x +
// d*y + ty.
struct TransformCase {
    const char* name;
    KTPoint position;
    KTSize size;
    KTPoint anchor;
    float scaleX, scaleY;
    float rotationX, rotationY;
    float skewX, skewY;
    bool ignoreAnchor;
    KTAffineTransform expected;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TransformCase. A
// failure then shows the row's name and not its raw bytes.
void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.name;
}

class NodeTransform : public DirectorFixture, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(NodeTransform, ComposesTheNodeToParentTransform)
{
    const TransformCase& c = GetParam();
    KTNode* node = KTNode::create();
    node->setPosition(c.position);
    node->setContentSize(c.size);
    node->setAnchorPoint(c.anchor);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotationX(c.rotationX);
    node->setRotationY(c.rotationY);
    node->setSkewX(c.skewX);
    node->setSkewY(c.skewY);
    node->ignoreAnchorPointForPosition(c.ignoreAnchor);
    expectTransform(node->nodeToParentTransform(), c.expected);

    // The anchor point (in points) always lands on the position, unless the anchor is ignored.
    const KTPoint anchored = __KTPointApplyAffineTransform(node->getAnchorPointInPoints(), node->nodeToParentTransform());
    if (!c.ignoreAnchor) {
        expectPoint(anchored, c.position.x, c.position.y);
    }
    // The inverse undoes it.
    const KTAffineTransform roundTrip =
        KTAffineTransformConcat(node->nodeToParentTransform(), node->parentToNodeTransform());
    expectTransform(roundTrip, KTAffineTransformIdentity);
}

// The translation is the position minus the transformed anchor. ScaledAroundCentre has its anchor
// at (50, 25), so tx = 10 - 2*50 = -90 and ty = 20 - 3*25 = -55. Positive rotation is clockwise:
// at 90 degrees (1, 0) goes to (0, -1). Skew is applied before scale, so in SkewY the point (1, 0)
// becomes (1, 1) and then (2, 1). The last argument names the test after its row, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, NodeTransform,
    ::testing::Values(
        TransformCase{"Identity", {0, 0}, {0, 0}, {0, 0}, 1, 1, 0, 0, 0, 0, false, {1, 0, 0, 1, 0, 0}},
        TransformCase{"Position", {10, 20}, {0, 0}, {0, 0}, 1, 1, 0, 0, 0, 0, false, {1, 0, 0, 1, 10, 20}},
        TransformCase{"ScaledAroundCentre", {10, 20}, {100, 50}, {0.5f, 0.5f}, 2, 3, 0, 0, 0, 0, false,
                      {2, 0, 0, 3, -90, -55}},
        TransformCase{"IgnoredAnchor", {0, 0}, {100, 50}, {0.5f, 0.5f}, 1, 1, 0, 0, 0, 0, true, {1, 0, 0, 1, 0, 0}},
        TransformCase{"RotatedClockwise", {5, 5}, {0, 0}, {0, 0}, 1, 1, 90, 90, 0, 0, false, {0, -1, 1, 0, 5, 5}},
        TransformCase{"RotatedAroundCentre", {0, 0}, {10, 20}, {0.5f, 0.5f}, 1, 1, 90, 90, 0, 0, false,
                      {0, -1, 1, 0, -10, 5}},
        TransformCase{"RotationalSkew", {0, 0}, {0, 0}, {0, 0}, 1, 1, 90, 0, 0, 0, false, {1, 0, 1, 0, 0, 0}},
        TransformCase{"SkewX", {0, 0}, {0, 0}, {0, 0}, 1, 1, 0, 0, 45, 0, false, {1, 0, 1, 1, 0, 0}},
        TransformCase{"SkewXAroundCentre", {0, 0}, {10, 10}, {0.5f, 0.5f}, 1, 1, 0, 0, 45, 0, false,
                      {1, 0, 1, 1, -10, -5}},
        TransformCase{"SkewY", {3, 4}, {0, 0}, {0, 0}, 2, 1, 0, 0, 0, 45, false, {2, 1, 0, 1, 3, 4}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST_F(NodeTest, TransformIsCachedAndDirtiedOnlyByChanges)
{
    RecordingNode* node = RecordingNode::create("n", &log);
    node->setContentSize(KTSize(10, 10));
    node->setAnchorPoint(KTPoint(0.5f, 0.5f));
    // The transform and its inverse have separate dirty flags, so both are computed here to start
    // from a fully cached state.
    node->nodeToParentTransform();
    node->parentToNodeTransform();
    EXPECT_FALSE(node->isTransformDirty());
    EXPECT_FALSE(node->isInverseDirty());

    // The first three calls set values the node already has; the other three change properties
    // that play no part in the 2D transform. None of them may throw away the cached result.
    node->setAnchorPoint(KTPoint(0.5f, 0.5f));
    node->setContentSize(KTSize(10, 10));
    node->ignoreAnchorPointForPosition(false);
    node->setVertexZ(3);
    node->setVisible(false);
    node->setTag(4);
    EXPECT_FALSE(node->isTransformDirty());

    node->setPositionX(1);
    EXPECT_TRUE(node->isTransformDirty());
    EXPECT_TRUE(node->isInverseDirty());
    // Computing the forward transform clears its own flag alone; the inverse stays dirty until it
    // is asked for.
    node->nodeToParentTransform();
    EXPECT_FALSE(node->isTransformDirty());
    EXPECT_TRUE(node->isInverseDirty());
    expectPoint(node->getAnchorPointInPoints(), 5, 5);
}

TEST_F(NodeTest, AdditionalTransformIsFoldedInAtTheNextRecomputation)
{
    KTNode* node = KTNode::create();
    node->setPosition(KTPoint(10, 0));
    node->setAdditionalTransform(__KTAffineTransformMake(2, 0, 0, 2, 1, 1));
    // The additional transform is applied after the node's own: x = 10*2 + 1 = 21 and y = 0*2 + 1
    // = 1. In the opposite order x would be 11.
    expectTransform(node->nodeToParentTransform(), {2, 0, 0, 2, 21, 1});
    node->setPosition(KTPoint(5, 0));
    // It is used for one recomputation and then dropped, so a caller must set it again after a
    // later change.
    expectTransform(node->nodeToParentTransform(), {1, 0, 0, 1, 5, 0});
}

TEST_F(NodeTest, ConvertsBetweenWorldAndNodeSpace)
{
    KTNode* parent = KTNode::create();
    parent->setPosition(KTPoint(100, 100));
    parent->setScale(2);
    KTNode* child = KTNode::create();
    child->setPosition(KTPoint(10, 10));
    child->setRotation(90);
    child->setContentSize(KTSize(4, 6));
    parent->addChild(child);

    // Worked for (1, 0): the clockwise quarter turn gives (0, -1), the child's position makes it
    // (10, 9), and the parent's scale and position give (2*10 + 100, 2*9 + 100) = (120, 118). Each
    // pair is also checked in the opposite direction.
    const struct {
        KTPoint node;
        KTPoint world;
    } cases[] = {{{0, 0}, {120, 120}}, {{1, 0}, {120, 118}}, {{0, 1}, {122, 120}}, {{-3, 2.5f}, {125, 126}}};
    for (const auto& c : cases) {
        expectPoint(child->convertToWorldSpace(c.node), c.world.x, c.world.y);
        expectPoint(child->convertToNodeSpace(c.world), c.node.x, c.node.y);
    }

    child->setAnchorPoint(KTPoint(0.5f, 0.5f));
    // With the anchor at the centre, its node point (2, 3) sits on the position.
    expectPoint(child->convertToWorldSpaceAR(KTPoint(0, 0)), 120, 120);
    expectPoint(child->convertToNodeSpaceAR(KTPoint(120, 120)), 0, 0);
    expectPoint(child->convertToNodeSpace(KTPoint(120, 120)), 2, 3);
}

TEST_F(NodeTest, BoundingBoxIsTheAxisAlignedBoundsInTheParent)
{
    KTNode* node = KTNode::create();
    node->setContentSize(KTSize(10, 20));
    node->setAnchorPoint(KTPoint(0.5f, 0.5f));
    node->setPosition(KTPoint(100, 100));
    node->setRotation(90);
    // A quarter turn swaps the sides, so the box is 20 wide and 10 high around (100, 100). Its
    // corner is therefore (100 - 10, 100 - 5) = (90, 95).
    const KTRect box = node->boundingBox();
    EXPECT_NEAR(box.origin.x, 90, 1e-3f);
    EXPECT_NEAR(box.origin.y, 95, 1e-3f);
    EXPECT_NEAR(box.size.width, 20, 1e-3f);
    EXPECT_NEAR(box.size.height, 10, 1e-3f);
}

// The names of the children in array order, "a b c".
std::string childOrder(KTNode* parent)
{
    std::string names;
    // The array may be null for a node without children, which the loop condition allows for.
    KTArray* children = parent->getChildren();
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        // The cast is unchecked, so this helper fits only parents whose children are all
        // RecordingNode objects.
        names += (names.empty() ? "" : " ") + static_cast<RecordingNode*>(children->objectAtIndex(i))->name;
    }
    return names;
}

TEST_F(NodeTest, VisitDrawsNegativeZBeforeTheParentAndTiesInArrivalOrder)
{
    RecordingNode* parent = RecordingNode::create("parent", &log);
    parent->addChild(RecordingNode::create("z1", &log), 1);
    parent->addChild(RecordingNode::create("a0", &log), 0);
    parent->addChild(RecordingNode::create("neg", &log), -1);
    parent->addChild(RecordingNode::create("b0", &log), 0);
    parent->visit();
    EXPECT_EQ(log, (EventLog{"neg.draw", "parent.draw", "a0.draw", "b0.draw", "z1.draw"}));
    // Visiting sorts the child array itself, by z first and by arrival among equals.
    EXPECT_EQ(childOrder(parent), "neg a0 b0 z1");
    // A visit sets the arrival number of the visited node back to 0; the next two tests build on
    // this.
    EXPECT_EQ(parent->getOrderOfArrival(), 0u);
}

TEST_F(NodeTest, ReorderingAfterAVisitMovesAChildBehindItsEqualSiblings)
{
    RecordingNode* parent = RecordingNode::create("parent", &log);
    RecordingNode* first = RecordingNode::create("first", &log);
    parent->addChild(first);
    parent->addChild(RecordingNode::create("second", &log));
    parent->visit();
    // After the visit both children have arrival number 0 and keep their places in the array.
    // Reordering gives this one a new, higher number even though its z stays 0, so the next sort
    // puts it last.
    parent->reorderChild(first, 0);
    parent->visit();
    EXPECT_EQ(childOrder(parent), "second first");

    first->setZOrder(-2);
    // A new z does not move the child in the array at once; a sort, here or in visit, does that.
    parent->sortAllChildren();
    EXPECT_EQ(childOrder(parent), "first second");
}

TEST_F(NodeTest, InvisibleNodeIsNotDrawnAndKeepsItsArrivalNumber)
{
    RecordingNode* parent = RecordingNode::create("parent", &log);
    RecordingNode* a = RecordingNode::create("A", &log);
    RecordingNode* b = RecordingNode::create("B", &log);
    RecordingNode* c = RecordingNode::create("C", &log);
    parent->addChild(a);
    parent->addChild(b);
    parent->addChild(c);
    b->addChild(RecordingNode::create("B1", &log));
    b->setVisible(false);
    parent->visit();
    // Hiding B skips its whole subtree, so B1 is missing as well.
    EXPECT_EQ(log, (EventLog{"parent.draw", "A.draw", "C.draw"}));
    EXPECT_EQ(a->getOrderOfArrival(), 0u);
    EXPECT_NE(b->getOrderOfArrival(), 0u);

    parent->addChild(RecordingNode::create("D", &log));
    parent->sortAllChildren();
    // A and C were visited and went back to 0, while B kept its older nonzero number and D got a
    // later one. Sorting by these numbers moves B behind C although it was added before it.
    EXPECT_EQ(childOrder(parent), "A C B D");
}

TEST_F(NodeTest, VisitLeavesTheMatrixStackBalancedAndAppliesTheTransform)
{
    KTNode* parent = KTNode::create();
    parent->setPosition(KTPoint(7, 8));
    parent->setVertexZ(2);
    parent->addChild(KTNode::create());
    kmMat4 before;
    kmGLGetMatrix(KM_GL_MODELVIEW, &before);
    parent->visit();
    kmMat4 after;
    kmGLGetMatrix(KM_GL_MODELVIEW, &after);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(after.mat[i], before.mat[i]);
    }

    // Working on an identity matrix in a pushed level shows the node's transform alone, and the
    // pop gives the stack back unchanged.
    kmGLPushMatrix();
    kmGLLoadIdentity();
    parent->transform();
    kmMat4 applied;
    kmGLGetMatrix(KM_GL_MODELVIEW, &applied);
    kmGLPopMatrix();
    // The matrix is stored by columns, so elements 12 to 14 are the translation; z comes from the
    // vertex z.
    EXPECT_FLOAT_EQ(applied.mat[12], 7);
    EXPECT_FLOAT_EQ(applied.mat[13], 8);
    EXPECT_FLOAT_EQ(applied.mat[14], 2);
}

TEST_F(NodeTest, CameraLooksAtItsCentreAroundTheAnchor)
{
    KTNode* node = KTNode::create();
    node->setContentSize(KTSize(10, 20));
    node->setAnchorPoint(KTPoint(0.5f, 0.5f));
    // The position equals the anchor in points, (5, 10), so the node's own translation is zero and
    // what remains comes from the camera.
    node->setPosition(KTPoint(5, 10));
    KTCamera* camera = node->getCamera();
    camera->setEyeXYZ(0, 0, 1);
    EXPECT_TRUE(camera->isDirty());

    kmGLPushMatrix();
    kmGLLoadIdentity();
    node->transform();
    kmMat4 applied;
    kmGLGetMatrix(KM_GL_MODELVIEW, &applied);
    kmGLPopMatrix();
    // Looking down from one unit above moves everything one unit away; x and y stay.
    EXPECT_FALSE(camera->isDirty());
    EXPECT_NEAR(applied.mat[12], 0, 1e-5f);
    EXPECT_NEAR(applied.mat[13], 0, 1e-5f);
    EXPECT_NEAR(applied.mat[14], -1, 1e-5f);

    camera->restore();
    float x, y, z;
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_EQ(z, KTCamera::getZEye());
    EXPECT_STREQ(camera->description(), "<KTCamera | center = (0.00,0.00,0.00)>");
}

TEST_F(NodeTest, TagsFindTheFirstChildAndRemoveOnlyIt)
{
    RecordingNode* parent = RecordingNode::create("parent", &log);
    parent->addChild(RecordingNode::create("x", &log), 0, 5);
    parent->addChild(RecordingNode::create("y", &log), 0, 5);
    // Both children carry tag 5, and lookup and removal stop at the first match in array order. An
    // unknown tag gives null, and removing it changes nothing.
    EXPECT_EQ(static_cast<RecordingNode*>(parent->getChildByTag(5))->name, "x");
    EXPECT_EQ(parent->getChildByTag(6), nullptr);
    parent->removeChildByTag(5);
    EXPECT_EQ(childOrder(parent), "y");
    parent->removeChildByTag(6);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, LifeCycleCallsAndScriptEventsComeInTreeOrder)
{
    RecordingScriptEngine* engine = installScriptEngine();
    RecordingNode* root = RecordingNode::create("root", &log);
    RecordingNode* a = RecordingNode::create("A", &log);
    RecordingNode* a1 = RecordingNode::create("A1", &log);
    RecordingNode* b = RecordingNode::create("B", &log);
    // The script engine knows nodes by pointer, so their names must be registered before the first
    // event for the log to be readable. The engine itself is installed before the nodes are
    // created, as nodes made earlier send it no events.
    for (RecordingNode* node : {root, a, a1, b}) {
        engine->nodeNames[node] = node->name;
    }
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);

    root->onEnter();
    root->onEnterTransitionDidFinish();
    // On entry a node's script event comes before its children enter.
    EXPECT_EQ(log, (EventLog{"root.onEnter", "root:enter", "A.onEnter", "A:enter", "A1.onEnter", "A1:enter",
                             "B.onEnter", "B:enter", "root.onEnterTransitionDidFinish", "root:enterTransitionFinish",
                             "A.onEnterTransitionDidFinish", "A:enterTransitionFinish",
                             "A1.onEnterTransitionDidFinish", "A1:enterTransitionFinish",
                             "B.onEnterTransitionDidFinish", "B:enterTransitionFinish"}));
    EXPECT_TRUE(a1->isRunning());

    log.clear();
    root->onExitTransitionDidStart();
    root->onExit();
    root->cleanup();
    // Both exit steps tell the script about a node after its children are done, so a handler still
    // finds them handled first. Cleanup goes back to the entry order: the parent's event, then the
    // children's.
    EXPECT_EQ(log, (EventLog{"root.onExitTransitionDidStart", "A.onExitTransitionDidStart",
                             "A1.onExitTransitionDidStart", "A1:exitTransitionStart", "A:exitTransitionStart",
                             "B.onExitTransitionDidStart", "B:exitTransitionStart", "root:exitTransitionStart",
                             "root.onExit", "A.onExit", "A1.onExit", "A1:exit", "A:exit", "B.onExit", "B:exit",
                             "root:exit", "root.cleanup", "root:cleanup", "A.cleanup", "A:cleanup", "A1.cleanup",
                             "A1:cleanup", "B.cleanup", "B:cleanup"}));
    EXPECT_FALSE(a1->isRunning());
}

TEST_F(NodeTest, AddingAndRemovingChildrenOfARunningNode)
{
    RecordingNode* root = RecordingNode::create("root", &log);
    RecordingNode* child = RecordingNode::create("child", &log);
    child->addChild(RecordingNode::create("grandchild", &log));
    root->addChild(child);
    EXPECT_TRUE(log.empty());

    root->onEnter();
    log.clear();
    RecordingNode* late = RecordingNode::create("late", &log);
    root->addChild(late);
    // A child added to a running node gets both entry calls at once.
    EXPECT_EQ(log, (EventLog{"late.onEnter", "late.onEnterTransitionDidFinish"}));

    log.clear();
    // Entering a node that already runs does not enter its children a second time.
    root->onEnter();
    EXPECT_EQ(log, (EventLog{"root.onEnter"}));

    log.clear();
    // Removal drops the parent's reference. This one keeps the child usable for the checks below,
    // where the count of 2 is the reference from create plus this one.
    child->retain();
    root->removeChild(child);
    EXPECT_EQ(log, (EventLog{"child.onExitTransitionDidStart", "grandchild.onExitTransitionDidStart", "child.onExit",
                             "grandchild.onExit", "child.cleanup", "grandchild.cleanup"}));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->retainCount(), 2u);
    child->release();

    log.clear();
    root->removeAllChildrenWithCleanup(false);
    // With cleanup turned off the child still exits, but no cleanup call follows.
    EXPECT_EQ(log, (EventLog{"late.onExitTransitionDidStart", "late.onExit"}));
    EXPECT_EQ(late->getParent(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->onExit();
}

TEST_F(NodeTest, NodesMadeBeforeTheScriptEngineSendNoEvents)
{
    RecordingNode* early = RecordingNode::create("early", &log);
    RecordingScriptEngine* engine = installScriptEngine();
    engine->nodeNames[early] = "early";
    early->onEnter();
    early->onExit();
    EXPECT_EQ(log, (EventLog{"early.onEnter", "early.onExit"}));
}

TEST_F(NodeTest, ScriptHandlersAreGivenBackToTheEngine)
{
    RecordingScriptEngine* engine = installScriptEngine();
    RecordingNode* node = RecordingNode::create("n", &log);
    engine->nodeNames[node] = "n";
    node->registerScriptHandler(11);
    node->registerScriptHandler(12);
    node->scheduleUpdateWithPriorityLua(21, 0);
    node->onEnter();
    // Drops what registering and entering logged, so the check after step sees the update alone.
    log.clear();
    step(0.5f);
    EXPECT_EQ(log, (EventLog{"script21(0.5,n)"}));
    log.clear();
    node->unscheduleUpdate();
    node->unregisterScriptHandler();
    // Handler 12 replaced 11, so 12 is the one given back here, after the update handler 21.
    EXPECT_EQ(log, (EventLog{"removeScriptHandler(21)", "removeScriptHandler(12)"}));
    node->onExit();
}

TEST_F(NodeTest, TimersAndActionsWaitUntilTheNodeEnters)
{
    RecordingNode* node = RecordingNode::create("n", &log);
    node->schedule(kNodeTick);
    KTAction* action = node->runAction(KTActionInterval::create(1.0f));
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    // Three frames pass without effect, because a node that has not entered is paused in the
    // scheduler and its actions are held back too.
    step(0.5f, 3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(static_cast<KTActionInterval*>(action)->getElapsed(), 0.0f);

    node->onEnter();
    log.clear();
    step(0.5f, 2);
    // Two frames give one tick: the first frame only starts the timer, and the second reports 0.5.
    // The action counts its elapsed time in the same way.
    EXPECT_EQ(log, (EventLog{"n.tick(0.5)"}));
    EXPECT_FLOAT_EQ(static_cast<KTActionInterval*>(action)->getElapsed(), 0.5f);
    node->onExit();
    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(NodeTest, RemovingWithoutCleanupKeepsActionsAndTimersForTheNextEntry)
{
    RecordingNode* parent = RecordingNode::create("parent", &log);
    RecordingNode* child = RecordingNode::create("child", &log);
    parent->onEnter();
    parent->addChild(child);
    child->schedule(kNodeTick, 0.0f);
    child->runAction(KTActionInterval::create(10.0f));
    // Between the removal and the second addChild the parent holds no reference, so this one keeps
    // the child alive. It can be released once the parent owns the child again.
    child->retain();
    parent->removeChild(child, false);
    EXPECT_TRUE(scheduler->isTargetPaused(child));
    EXPECT_EQ(child->numberOfRunningActions(), 1u);

    parent->addChild(child);
    child->release();
    log.clear();
    step(0.1f, 2);
    // The timer was kept and resumed by the new entry without another schedule call.
    EXPECT_EQ(log, (EventLog{"child.tick(0.1)"}));
    parent->onExit();
    parent->cleanup();
}

TEST_F(NodeTest, ScheduleOnceFiresOnceAfterItsDelay)
{
    RecordingNode* node = RecordingNode::create("n", &log);
    node->onEnter();
    node->scheduleOnce(kNodeTick, 0.25f);
    log.clear();
    step(0.1f, 6);
    // The first frame starts the timer, and the next ones reach 0.1, 0.2 and 0.3. The third passes
    // the delay of 0.25, so the tick reports 0.3 and not 0.25, and the last two frames stay
    // silent.
    EXPECT_EQ(log, (EventLog{"n.tick(0.3)"}));
    // Once the timer has fired, the scheduler no longer holds a reference to the node.
    EXPECT_EQ(node->retainCount(), 1u);
    node->onExit();
}

TEST_F(NodeTest, UserObjectAndCameraAreOwned)
{
    KTNode* node = KTNode::create();
    KTNode* object = KTNode::create();
    node->setUserObject(object);
    // The node takes its own reference to the user object, and setting null gives it back.
    EXPECT_EQ(object->retainCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->retainCount(), 1u);
    KTCamera* camera = node->getCamera();
    EXPECT_EQ(node->getCamera(), camera);
    EXPECT_FALSE(camera->isDirty());
    EXPECT_STREQ(node->description(), "<KTNode | Tag = -1>");
}

TEST_F(NodeTest, SceneCoversTheWindowFromItsBottomLeftCorner)
{
    KTScene* scene = KTScene::create();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->getContentSize().equals(director->getWinSize()));
    EXPECT_TRUE(scene->getAnchorPoint().equals(KTPoint(0.5f, 0.5f)));
    EXPECT_TRUE(scene->isIgnoreAnchorPointForPosition());
    scene->setContentSize(KTSize(480, 320));
    // The anchor is ignored for the position. If it counted, the centre anchor of a 480 x 320
    // scene would shift it by (-240, -160).
    expectTransform(scene->nodeToParentTransform(), {1, 0, 0, 1, 0, 0});
}

TEST_F(NodeTest, OpacityAndColourCascadeWithTruncation)
{
    KTNodeRGBA* parent = KTNodeRGBA::create();
    KTNodeRGBA* child = KTNodeRGBA::create();
    KTNodeRGBA* grandchild = KTNodeRGBA::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    grandchild->setCascadeOpacityEnabled(true);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // The displayed value is the own value times the parent's displayed value over 255, cut to an
    // integer: 128 * 128 / 255 = 64.25 gives 64. The grandchild has full opacity of its own, so it
    // shows the same 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
    parent->setOpacity(255);
    // The child's own 128 was kept apart from the displayed value, so it comes back when the
    // parent is opaque again.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    child->setCascadeColorEnabled(true);
    parent->setColor(ktColor3B{100, 200, 255});
    child->setColor(ktColor3B{128, 128, 10});
    const ktColor3B shown = child->getDisplayedColor();
    // Each channel is scaled separately: 128 * 100 / 255 = 50.2 gives 50, 128 * 200 / 255 = 100.4
    // gives 100, and 10 * 255 / 255 stays 10.
    EXPECT_EQ(shown.r, 50);
    EXPECT_EQ(shown.g, 100);
    EXPECT_EQ(shown.b, 10);
    EXPECT_EQ(child->getColor().r, 128);

    // A parent that does not cascade leaves its children at their own values.
    parent->setCascadeOpacityEnabled(false);
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    EXPECT_FALSE(child->isOpacityModifyRGB());
}

} // namespace
} // namespace test
} // namespace kite
