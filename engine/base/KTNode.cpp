/*
 * Implements the base node of the scene tree: placement in parent space, children, stage state,
 * scheduling and drawing. Geometry setters store values and mark the cached matrix stale;
 * nodeToParentTransform rebuilds it when drawing or a coordinate conversion asks. Likewise, adding
 * or reordering children only sets a flag, and visit sorts them before drawing. Entering, leaving
 * and cleanup run down the tree, and the running flag decides whether an added child is entered at
 * once and whether new schedules start paused. Scheduler, camera and user object are held by
 * reference, while the parent is a plain back pointer.
 */
#include "engine/base/KTNode.h"

#include <cmath>

#include "engine/base/KTArray.h"
#include "engine/base/KTCamera.h"
#include "engine/base/KTComponentContainer.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTScriptSupport.h"
#include "engine/base/KTString.h"
#include "engine/base/kmGLMatrixStack.h"

namespace kite {

namespace {

// Negative, so that a positive angle turns clockwise while y points up.
constexpr float kMinusRadiansPerDegree = -0.017453292f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr unsigned int kChildrenInitialCapacity = 4;

KTScriptEngineProtocol* scriptEngine()
{
    return KTScriptEngineManager::sharedManager()->getScriptEngine();
}

// Drawing order: z-order first, then the order in which siblings arrived.
bool drawsBefore(const KTNode* a, const KTNode* b)
{
    // Equal z and equal arrival give false both ways, which lets sortAllChildren stop and leave
    // such siblings in place.
    return a->getZOrder() < b->getZOrder() ||
           (a->getZOrder() == b->getZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

} // namespace

// One counter serves all parents. It starts at 1, so a fresh number ranks after the 0 that visit
// leaves on a drawn node.
unsigned int KTNode::s_globalOrderOfArrival = 1;

KTNode::KTNode()
    : rotationX(0.0f), rotationY(0.0f), scaleX(1.0f), scaleY(1.0f), vertexZ(0.0f), position(), skewX(0.0f),
      skewY(0.0f), anchorPointInPoints(), anchorPoint(), contentSize(),
      additionalTransform(KTAffineTransformMakeIdentity()), cachedTransform(KTAffineTransformMakeIdentity()),
      cachedInverse(KTAffineTransformMakeIdentity()), camera(nullptr), shaderProgram(nullptr), zOrder(0), children(nullptr),
      parent(nullptr), tag(kKTNodeTagInvalid), userData(nullptr), userObject(nullptr), glServerState(KT_GL_ALL),
      orderOfArrival(0), scheduler(nullptr), actionManager(nullptr), running(false), transformDirty(true),
      inverseDirty(true), additionalTransformDirty(false), visible(true), ignoreAnchorPoint(false),
      reorderChildDirty(false), scriptHandler(0), updateScriptHandler(0), scriptType(0),
      componentContainer(nullptr), grid(nullptr)
{
    // Scheduler and action manager are shared with the director; the node takes a reference to
    // each and gives it back in the destructor.
    KTDirector* director = KTDirector::sharedDirector();
    actionManager = director->getActionManager();
    retainActionManager();
    scheduler = director->getScheduler();
    scheduler->retain();
    // Without an engine the type keeps 0, and sendNodeEvent then does nothing for this node.
    if (KTScriptEngineProtocol* engine = scriptEngine()) {
        scriptType = engine->getScriptType();
    }
    componentContainer = new KTComponentContainer(this);
}

KTNode::~KTNode()
{
    unregisterScriptHandler();
    if (updateScriptHandler) {
        if (KTScriptEngineProtocol* engine = scriptEngine()) {
            engine->removeScriptHandler(updateScriptHandler);
        }
        updateScriptHandler = 0;
    }
    // Components go first: removing them unschedules this node's update, which needs the
    // scheduler still alive.
    componentContainer->removeAll();
    delete componentContainer;
    componentContainer = nullptr;

    releaseActionManager();
    scheduler->release();
    if (camera) {
        camera->release();
    }
    KTNode::setShaderProgram(nullptr);
    if (userObject) {
        userObject->release();
    }
    KTNode::setGrid(nullptr);
    if (children) {
        // Children may outlive this node through other references, so each loses its parent
        // pointer before the array is released.
        for (unsigned int i = 0; i < children->count(); ++i) {
            auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
            if (!child) {
                break;
            }
            child->setParent(nullptr);
        }
        children->release();
    }
}

KTNode* KTNode::create()
{
    KTNode* node = new KTNode();
    if (node->init()) {
        node->autorelease();
        return node;
    }
    // A node that failed to initialise has not been handed to the autorelease pool, so it is
    // deleted directly.
    delete node;
    return nullptr;
}

bool KTNode::init()
{
    return true;
}

const char* KTNode::description()
{
    return KTString::createWithFormat("<KTNode | Tag = %d>", tag)->getCString();
}

void KTNode::markTransformDirty()
{
    // Two flags, because the matrix and its inverse are rebuilt separately: refreshing one must
    // not make the other look fresh.
    transformDirty = inverseDirty = true;
}

void KTNode::setZOrder(int value)
{
    _setZOrder(value);
    // reorderChild also hands out a new arrival number, so setting even the same z again places
    // the node last among its equals.
    if (parent) {
        parent->reorderChild(this, value);
    }
}

void KTNode::_setZOrder(int value)
{
    zOrder = value;
}

int KTNode::getZOrder() const
{
    return zOrder;
}

void KTNode::setVertexZ(float value)
{
    // No stale mark is needed: the cached matrix is two-dimensional, and transform() reads this
    // depth afresh each time.
    vertexZ = value;
}

float KTNode::getVertexZ() const
{
    return vertexZ;
}

void KTNode::setScaleX(float value)
{
    scaleX = value;
    markTransformDirty();
}

float KTNode::getScaleX() const
{
    return scaleX;
}

void KTNode::setScaleY(float value)
{
    scaleY = value;
    markTransformDirty();
}

float KTNode::getScaleY() const
{
    return scaleY;
}

void KTNode::setScale(float value)
{
    scaleX = scaleY = value;
    markTransformDirty();
}

float KTNode::getScale() const
{
    // Stands for both axes only while they are equal: after setScale(2, 3) the answer is 2.
    return scaleX;
}

void KTNode::setScale(float x, float y)
{
    scaleX = x;
    scaleY = y;
    markTransformDirty();
}

void KTNode::setPosition(const KTPoint& value)
{
    position = value;
    markTransformDirty();
}

const KTPoint& KTNode::getPosition() const
{
    return position;
}

void KTNode::setPosition(float x, float y)
{
    // This overload and the single-axis setters go through the KTPoint setter, which marks the
    // transform stale.
    setPosition(KTPoint(x, y));
}

void KTNode::getPosition(float* x, float* y) const
{
    *x = position.x;
    *y = position.y;
}

void KTNode::setPositionX(float x)
{
    setPosition(KTPoint(x, position.y));
}

float KTNode::getPositionX() const
{
    return position.x;
}

void KTNode::setPositionY(float y)
{
    setPosition(KTPoint(position.x, y));
}

float KTNode::getPositionY() const
{
    return position.y;
}

void KTNode::setSkewX(float value)
{
    skewX = value;
    markTransformDirty();
}

float KTNode::getSkewX() const
{
    return skewX;
}

void KTNode::setSkewY(float value)
{
    skewY = value;
    markTransformDirty();
}

float KTNode::getSkewY() const
{
    return skewY;
}

void KTNode::setAnchorPoint(const KTPoint& value)
{
    if (value.equals(anchorPoint)) {
        return;
    }
    anchorPoint = value;
    // The anchor is a fraction of the content size: (0.5, 0.5) on 100 x 50 gives (50, 25).
    // setContentSize repeats this product so that both stay in step.
    anchorPointInPoints = KTPoint(contentSize.width * anchorPoint.x, contentSize.height * anchorPoint.y);
    markTransformDirty();
}

const KTPoint& KTNode::getAnchorPoint() const
{
    return anchorPoint;
}

const KTPoint& KTNode::getAnchorPointInPoints() const
{
    return anchorPointInPoints;
}

void KTNode::setContentSize(const KTSize& value)
{
    if (value.equals(contentSize)) {
        return;
    }
    contentSize = value;
    anchorPointInPoints = KTPoint(contentSize.width * anchorPoint.x, contentSize.height * anchorPoint.y);
    markTransformDirty();
}

const KTSize& KTNode::getContentSize() const
{
    return contentSize;
}

void KTNode::setVisible(bool value)
{
    visible = value;
}

bool KTNode::isVisible() const
{
    return visible;
}

void KTNode::setRotation(float value)
{
    rotationX = rotationY = value;
    markTransformDirty();
}

float KTNode::getRotation() const
{
    // Answers the X angle alone, which is the whole rotation only while both angles match.
    return rotationX;
}

void KTNode::setRotationX(float value)
{
    rotationX = value;
    markTransformDirty();
}

float KTNode::getRotationX() const
{
    return rotationX;
}

void KTNode::setRotationY(float value)
{
    rotationY = value;
    markTransformDirty();
}

float KTNode::getRotationY() const
{
    return rotationY;
}

void KTNode::setOrderOfArrival(unsigned int value)
{
    orderOfArrival = value;
}

unsigned int KTNode::getOrderOfArrival() const
{
    return orderOfArrival;
}

void KTNode::setGLServerState(ktGLServerState state)
{
    glServerState = state;
}

ktGLServerState KTNode::getGLServerState() const
{
    return glServerState;
}

void KTNode::ignoreAnchorPointForPosition(bool ignore)
{
    if (ignore != ignoreAnchorPoint) {
        ignoreAnchorPoint = ignore;
        markTransformDirty();
    }
}

bool KTNode::isIgnoreAnchorPointForPosition() const
{
    return ignoreAnchorPoint;
}

void KTNode::addChild(KTNode* child)
{
    // The child's own z and tag serve as defaults, so it must not be null: it is read right here.
    addChild(child, child->zOrder, child->tag);
}

void KTNode::addChild(KTNode* child, int z)
{
    addChild(child, z, child->tag);
}

void KTNode::addChild(KTNode* child, int z, int childTag)
{
    if (!children) {
        children = KTArray::createWithCapacity(kChildrenInitialCapacity);
        children->retain();
    }
    // Only flags the order; the sort waits for the next visit, so adding many children costs one
    // sort.
    reorderChildDirty = true;
    children->addObject(child);
    child->_setZOrder(z);
    child->tag = childTag;
    child->setParent(this);
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    // A running parent has already been through its own onEnter, so the child gets both calls
    // here. Under a parent that is off stage it waits for that parent to enter.
    if (running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void KTNode::insertChild(KTNode* child, int z)
{
    reorderChildDirty = true;
    children->addObject(child);
    child->_setZOrder(z);
}

KTNode* KTNode::getChildByTag(int childTag)
{
    if (!children) {
        return nullptr;
    }
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        // Looks at direct children only and answers the first match. With duplicate tags the
        // result depends on the current order, which a sort can change.
        if (child->tag == childTag) {
            return child;
        }
    }
    return nullptr;
}

KTArray* KTNode::getChildren() const
{
    return children;
}

unsigned int KTNode::getChildrenCount() const
{
    return children ? children->count() : 0;
}

void KTNode::setParent(KTNode* value)
{
    parent = value;
}

KTNode* KTNode::getParent() const
{
    return parent;
}

void KTNode::removeFromParent()
{
    removeFromParentAndCleanup(true);
}

void KTNode::removeFromParentAndCleanup(bool doCleanup)
{
    // The parent may hold the last reference, so the node may be gone when this returns. Without a
    // parent nothing happens.
    if (parent) {
        parent->removeChild(this, doCleanup);
    }
}

void KTNode::removeChild(KTNode* child)
{
    removeChild(child, true);
}

void KTNode::removeChild(KTNode* child, bool doCleanup)
{
    // A node that is not a direct child is ignored, so detachChild can rely on membership.
    if (!children || !children->containsObject(child)) {
        return;
    }
    detachChild(child, doCleanup);
}

void KTNode::detachChild(KTNode* child, bool doCleanup)
{
    // Leaving comes before cleanup, and the array lets go of the child last, since that may
    // destroy it. Without cleanup, this method leaves the child's actions and schedules in place
    // for when it is added again.
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    children->removeObject(child);
}

void KTNode::removeChildByTag(int childTag)
{
    removeChildByTag(childTag, true);
}

void KTNode::removeChildByTag(int childTag, bool doCleanup)
{
    if (KTNode* child = getChildByTag(childTag)) {
        removeChild(child, doCleanup);
    }
}

void KTNode::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void KTNode::removeAllChildrenWithCleanup(bool doCleanup)
{
    if (!children || children->count() == 0) {
        return;
    }
    // Each child goes through the same steps as in detachChild, but the array is emptied once at
    // the end, so this loop does not shift its own indexes.
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        if (running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (doCleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    children->removeAllObjects();
}

void KTNode::reorderChild(KTNode* child, int z)
{
    reorderChildDirty = true;
    // The new number puts the child last among equal z: with A and B at z 0, reordering A to 0
    // gives B, A at the next sort.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->_setZOrder(z);
}

void KTNode::sortAllChildren()
{
    if (!reorderChildDirty) {
        return;
    }
    const unsigned int count = children ? children->count() : 0;
    // Insertion sort: children are nearly sorted after an add or a reorder, and ties keep
    // their relative order.
    for (unsigned int i = 1; i < count; ++i) {
        // Each child walks towards the front one swap at a time: z values 0, 2, -1 become 0, -1, 2
        // and then -1, 0, 2.
        for (unsigned int j = i; j > 0; --j) {
            auto* current = static_cast<KTNode*>(children->objectAtIndex(j));
            auto* previous = static_cast<KTNode*>(children->objectAtIndex(j - 1));
            if (!drawsBefore(current, previous)) {
                break;
            }
            children->exchangeObjectAtIndex(j, j - 1);
        }
    }
    reorderChildDirty = false;
}

int KTNode::getTag() const
{
    return tag;
}

void KTNode::setTag(int value)
{
    tag = value;
}

void* KTNode::getUserData() const
{
    return userData;
}

void KTNode::setUserData(void* value)
{
    // A bare pointer for the caller's use: unlike the user object it is not retained, so the
    // caller must manage its lifetime.
    userData = value;
}

KTObject* KTNode::getUserObject() const
{
    return userObject;
}

void KTNode::setUserObject(KTObject* value)
{
    // Retaining before releasing lets the same object be set again without its count reaching zero
    // in between.
    if (value) {
        value->retain();
    }
    if (userObject) {
        userObject->release();
    }
    userObject = value;
}

KTCamera* KTNode::getCamera()
{
    // Made on first request and released in the destructor. From then on transform() applies it,
    // so even a mere look through this getter adds the camera step.
    if (!camera) {
        camera = new KTCamera();
    }
    return camera;
}

bool KTNode::isRunning() const
{
    return running;
}

void KTNode::registerScriptHandler(int handler)
{
    // The handler in place is given back to the engine first; 0 stands for none.
    unregisterScriptHandler();
    scriptHandler = handler;
}

void KTNode::unregisterScriptHandler()
{
    if (scriptHandler) {
        if (KTScriptEngineProtocol* engine = scriptEngine()) {
            engine->removeScriptHandler(scriptHandler);
        }
        scriptHandler = 0;
    }
}

void KTNode::sendNodeEvent(int event)
{
    if (scriptType == 0) {
        return;
    }
    if (KTScriptEngineProtocol* engine = scriptEngine()) {
        engine->executeNodeEvent(this, event);
    }
}

void KTNode::onEnter()
{
    // Set before scripts and children run: a child added from the event is then entered by
    // addChild, and the isRunning test below keeps it from being entered twice.
    running = true;
    sendNodeEvent(kKTNodeOnEnter);
    // The array and its count are read on each pass, since a callback may create or extend the
    // list.
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        if (!child->isRunning()) {
            child->onEnter();
        }
    }
    resumeSchedulerAndActions();
}

void KTNode::onEnterTransitionDidFinish()
{
    sendNodeEvent(kKTNodeOnEnterTransitionDidFinish);
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        child->onEnterTransitionDidFinish();
    }
}

void KTNode::onExitTransitionDidStart()
{
    // The reverse of entering: the children are told first, then the node's own script event goes
    // out.
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        child->onExitTransitionDidStart();
    }
    sendNodeEvent(kKTNodeOnExitTransitionDidStart);
}

void KTNode::onExit()
{
    pauseSchedulerAndActions();
    // Cleared before the children are told, so a child added during the exit is not entered.
    running = false;
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        child->onExit();
    }
    sendNodeEvent(kKTNodeOnExit);
}

void KTNode::cleanup()
{
    // Ends actions and schedules for the whole subtree, but leaves parent links, child lists and
    // running flags alone.
    stopAllActions();
    scheduler->unscheduleAllForTarget(this);
    sendNodeEvent(kKTNodeOnCleanup);
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        child->cleanup();
    }
}

void KTNode::draw()
{
}

void KTNode::visit()
{
    // An invisible node skips its whole subtree, and it returns before the push so that the matrix
    // stack stays balanced.
    if (!visible) {
        return;
    }
    kmGLPushMatrix();
    KTGridBase* activeGrid = isGridActive() ? grid : nullptr;
    if (activeGrid) {
        gridBeforeDraw(activeGrid);
    }
    // Applied inside the push, so the children inherit this matrix and the siblings do not.
    transform();
    if (children && children->count() > 0) {
        sortAllChildren();
        unsigned int i = 0;
        // The sort has put negative z first: for -1, 0 and 2 this loop visits -1, then the node
        // draws itself, and the second loop goes on from the same index with 0 and 2.
        for (; i < children->count(); ++i) {
            auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
            if (!child || child->zOrder >= 0) {
                break;
            }
            child->visit();
        }
        draw();
        // The count is read again: children added while drawing are visited too.
        for (; i < children->count(); ++i) {
            if (auto* child = static_cast<KTNode*>(children->objectAtIndex(i))) {
                child->visit();
            }
        }
    } else {
        draw();
    }
    // The array now holds the order, so the number can drop to 0. A sibling added or reordered
    // later has a higher one and lands after this node at the same z.
    orderOfArrival = 0;
    // The grid tested at the start: a grid switched on while drawing has rendered nothing yet.
    if (activeGrid) {
        gridAfterDraw(activeGrid);
    }
    kmGLPopMatrix();
}

void KTNode::transform()
{
    const KTAffineTransform t = nodeToParentTransform();
    // Column-major, with the vertex Z as the translation's depth.
    kmMat4 transform4x4;
    kmMat4Identity(&transform4x4);
    transform4x4.mat[0] = t.a;
    transform4x4.mat[1] = t.b;
    transform4x4.mat[4] = t.c;
    transform4x4.mat[5] = t.d;
    transform4x4.mat[12] = t.tx;
    transform4x4.mat[13] = t.ty;
    transform4x4.mat[14] = vertexZ;
    kmGLMultMatrix(&transform4x4);

    // A grid's camera is applied when the grid draws its texture.
    if (camera && !isGridActive()) {
        // The camera works around the anchor point: shift there, locate, shift back. A zero offset
        // needs neither shift.
        const bool translate = !(anchorPointInPoints.x == 0.0f && anchorPointInPoints.y == 0.0f);
        if (translate) {
            kmGLTranslatef(anchorPointInPoints.x, anchorPointInPoints.y, 0.0f);
        }
        camera->locate();
        if (translate) {
            kmGLTranslatef(-anchorPointInPoints.x, -anchorPointInPoints.y, 0.0f);
        }
    }
}

void KTNode::transformAncestors()
{
    if (parent) {
        // The recursion reaches the root first, so the matrices multiply from the outside in. This
        // node's own transform is left out.
        parent->transformAncestors();
        parent->transform();
    }
}

KTRect KTNode::boundingBox()
{
    // The content rectangle in parent space; children do not count. Size 100 x 50 with scale 2,
    // anchor (0, 0) and position (10, 20) gives origin (10, 20) and size 200 x 100.
    const KTRect rect(0.0f, 0.0f, contentSize.width, contentSize.height);
    return KTRectApplyAffineTransform(rect, nodeToParentTransform());
}

void KTNode::setScheduler(KTScheduler* value)
{
    if (value == scheduler) {
        return;
    }
    // Must run while the field still holds the old scheduler, whose entries would otherwise go on
    // targeting this node. They are not carried over to the new scheduler, which must not be null.
    unscheduleAllSelectors();
    value->retain();
    scheduler->release();
    scheduler = value;
}

KTScheduler* KTNode::getScheduler() const
{
    return scheduler;
}

void KTNode::updateTransform()
{
    for (unsigned int i = 0; children && i < children->count(); ++i) {
        auto* child = static_cast<KTNode*>(children->objectAtIndex(i));
        if (!child) {
            break;
        }
        child->updateTransform();
    }
}

KTAffineTransform KTNode::nodeToParentTransform()
{
    if (!transformDirty) {
        return cachedTransform;
    }
    float x = position.x;
    float y = position.y;
    // With scale 1 and no rotation or skew this cancels the offset taken off below, so the
    // position names the node's origin. The anchor remains the pivot for scale and rotation.
    if (ignoreAnchorPoint) {
        x += anchorPointInPoints.x;
        y += anchorPointInPoints.y;
    }

    float cx = 1.0f;
    float sx = 0.0f;
    float cy = 1.0f;
    float sy = 0.0f;
    // Without rotation the preset cosines and sines stand, which saves the trigonometry. An angle
    // of 90 becomes minus a quarter turn, sending the point (1, 0) to (0, -1).
    if (rotationX != 0.0f || rotationY != 0.0f) {
        const float radiansX = rotationX * kMinusRadiansPerDegree;
        const float radiansY = rotationY * kMinusRadiansPerDegree;
        cx = cosf(radiansX);
        sx = sinf(radiansX);
        cy = cosf(radiansY);
        sy = sinf(radiansY);
    }

    const bool needsSkewMatrix = skewX != 0.0f || skewY != 0.0f;
    const bool hasAnchorOffset = !anchorPointInPoints.equals(KTPoint());
    // Without skew the anchor offset folds into the translation, saving a matrix product.
    if (!needsSkewMatrix && hasAnchorOffset) {
        // Position (200, 100), offset (50, 25), scale 2 and no rotation give the translation (100,
        // 50). The anchor then lands at 100 + 2 * 50 = 200 and 50 + 2 * 25 = 100, exactly on the
        // position.
        x += cy * -anchorPointInPoints.x * scaleX + sx * anchorPointInPoints.y * scaleY;
        y += sy * -anchorPointInPoints.x * scaleX + cx * -anchorPointInPoints.y * scaleY;
    }

    // The Y angle shapes the image of the x axis and the X angle that of the y axis, so equal
    // angles give a plain rotation and different ones a slant.
    cachedTransform = __KTAffineTransformMake(cy * scaleX, sy * scaleX, -sx * scaleY, cx * scaleY, x, y);

    if (needsSkewMatrix) {
        // Skew acts before rotation and scale. A skewX of 45 has the tangent 1, so a point at
        // height 10 slides 10 along x.
        const KTAffineTransform skew = __KTAffineTransformMake(1.0f, tanf(skewY * kRadiansPerDegree),
                                                               tanf(skewX * kRadiansPerDegree), 1.0f, 0.0f, 0.0f);
        cachedTransform = KTAffineTransformConcat(skew, cachedTransform);
        // The offset must pass through the skew as well, so it is applied to the combined matrix
        // rather than folded into x and y.
        if (hasAnchorOffset) {
            cachedTransform =
                KTAffineTransformTranslate(cachedTransform, -anchorPointInPoints.x, -anchorPointInPoints.y);
        }
    }

    // Goes into this rebuild alone: the cached matrix keeps the result until the next change
    // builds it anew without the extra transform.
    if (additionalTransformDirty) {
        cachedTransform = KTAffineTransformConcat(cachedTransform, additionalTransform);
        additionalTransformDirty = false;
    }
    transformDirty = false;
    return cachedTransform;
}

KTAffineTransform KTNode::parentToNodeTransform()
{
    if (inverseDirty) {
        // Rebuilds the forward matrix first if that is stale, then keeps the inverse until the
        // next change.
        cachedInverse = KTAffineTransformInvert(nodeToParentTransform());
        inverseDirty = false;
    }
    return cachedInverse;
}

KTAffineTransform KTNode::nodeToWorldTransform()
{
    KTAffineTransform result = nodeToParentTransform();
    // Works outwards, local matrix first: the origin of a node at (10, 0) under a parent at (100,
    // 50) ends at (110, 50) when neither is scaled, turned or anchored.
    for (KTNode* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
        result = KTAffineTransformConcat(result, ancestor->nodeToParentTransform());
    }
    return result;
}

KTAffineTransform KTNode::worldToNodeTransform()
{
    // Computed on each call, because an ancestor can move without marking this node stale.
    return KTAffineTransformInvert(nodeToWorldTransform());
}

void KTNode::setAdditionalTransform(const KTAffineTransform& value)
{
    additionalTransform = value;
    // Needed besides the stale mark: nodeToParentTransform takes the extra matrix in only while
    // this flag is set.
    additionalTransformDirty = true;
    markTransformDirty();
}

KTPoint KTNode::convertToNodeSpace(const KTPoint& worldPoint)
{
    return __KTPointApplyAffineTransform(worldPoint, worldToNodeTransform());
}

KTPoint KTNode::convertToWorldSpace(const KTPoint& nodePoint)
{
    return __KTPointApplyAffineTransform(nodePoint, nodeToWorldTransform());
}

KTPoint KTNode::convertToNodeSpaceAR(const KTPoint& worldPoint)
{
    // Measured from the anchor: with an offset of (50, 25) the node point (60, 30) becomes (10,
    // 5).
    return convertToNodeSpace(worldPoint) - anchorPointInPoints;
}

KTPoint KTNode::convertToWorldSpaceAR(const KTPoint& nodePoint)
{
    // The offset is in node units, so it is added before the conversion, not after.
    return convertToWorldSpace(nodePoint + anchorPointInPoints);
}

KTPoint KTNode::convertToWindowSpace(const KTPoint& nodePoint)
{
    return KTDirector::sharedDirector()->convertToUI(convertToWorldSpace(nodePoint));
}

KTPoint KTNode::convertTouchToNodeSpace(KTTouch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

KTPoint KTNode::convertTouchToNodeSpaceAR(KTTouch* touch)
{
    return convertToNodeSpaceAR(touch->getLocation());
}

bool KTNode::addComponent(KTComponent* component)
{
    return componentContainer->add(component);
}

bool KTNode::removeComponent(const char* name)
{
    return componentContainer->remove(name);
}

bool KTNode::removeComponent(KTComponent* component)
{
    return componentContainer->remove(component);
}

void KTNode::removeAllComponents()
{
    componentContainer->removeAll();
}

KTComponent* KTNode::getComponent(const char* name) const
{
    return componentContainer->get(name);
}

void KTNode::update(float dt)
{
    // The script handler runs first, then the components. An override that does not call this
    // version cuts both off.
    if (updateScriptHandler) {
        if (KTScriptEngineProtocol* engine = scriptEngine()) {
            engine->executeSchedule(updateScriptHandler, dt, this);
        }
    }
    if (!componentContainer->isEmpty()) {
        componentContainer->visit(dt);
    }
}

void KTNode::scheduleUpdate()
{
    scheduleUpdateWithPriority(0);
}

void KTNode::scheduleUpdateWithPriority(int priority)
{
    // The last argument is the paused state: a node off stage registers paused and waits for
    // onEnter to resume it.
    scheduler->scheduleUpdateForTarget(this, priority, !running);
}

void KTNode::scheduleUpdateWithPriorityLua(int handler, int priority)
{
    // Comes before the new handler is stored, because unscheduleUpdate gives back whatever handler
    // the field holds.
    unscheduleUpdate();
    updateScriptHandler = handler;
    scheduler->scheduleUpdateForTarget(this, priority, !running);
}

void KTNode::unscheduleUpdate()
{
    scheduler->unscheduleUpdateForTarget(this);
    if (updateScriptHandler) {
        if (KTScriptEngineProtocol* engine = scriptEngine()) {
            engine->removeScriptHandler(updateScriptHandler);
        }
        updateScriptHandler = 0;
    }
}

void KTNode::schedule(SEL_SCHEDULE selector)
{
    schedule(selector, 0.0f, kKTRepeatForever, 0.0f);
}

void KTNode::schedule(SEL_SCHEDULE selector, float interval)
{
    schedule(selector, interval, kKTRepeatForever, 0.0f);
}

void KTNode::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay)
{
    scheduler->scheduleSelector(selector, this, interval, repeat, delay, !running);
}

void KTNode::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // A repeat of 0 asks for a single call, which leaves the delay as its only timing.
    schedule(selector, 0.0f, 0, delay);
}

void KTNode::unschedule(SEL_SCHEDULE selector)
{
    if (!selector) {
        return;
    }
    scheduler->unscheduleSelector(selector, this);
}

void KTNode::unscheduleAllSelectors()
{
    // Covers this node alone and keeps its actions; cleanup() stops those too and descends to the
    // children.
    scheduler->unscheduleAllForTarget(this);
}

} // namespace kite
