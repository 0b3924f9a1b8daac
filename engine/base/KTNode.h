#ifndef KITE_BASE_KTNODE_H
#define KITE_BASE_KTNODE_H

#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "engine/base/KTTimer.h"
#include "engine/base/KTTypes.h"

namespace kite {

class KTAction;
class KTGridBase;
class KTActionManager;
class KTArray;
class KTCamera;
class KTComponent;
class KTComponentContainer;
class KTGLProgram;
class KTScheduler;
class KTTouch;

constexpr int kKTNodeTagInvalid = -1;

// Node events handed to the script engine.
enum {
    kKTNodeOnEnter = 0,
    kKTNodeOnExit = 1,
    kKTNodeOnEnterTransitionDidFinish = 2,
    kKTNodeOnExitTransitionDidStart = 3,
    kKTNodeOnCleanup = 4,
};

// An element of the scene graph: a transform to its parent, children in drawing order
// (z-order, then order of arrival), a tag, user data, and actions and timers run through the
// director's action manager and scheduler. Children with negative z-order draw before their
// parent, the others after it.
class KTNode : public KTObject {
public:
    KTNode();
    ~KTNode() override;

    static KTNode* create();
    const char* description();

    void update(float dt) override;

    virtual bool init();

    virtual void setZOrder(int zOrder);
    // Stores the z-order without reordering the parent's children.
    virtual void _setZOrder(int zOrder);
    virtual int getZOrder() const;
    virtual void setVertexZ(float vertexZ);
    virtual float getVertexZ() const;
    virtual void setScaleX(float scale);
    virtual float getScaleX() const;
    virtual void setScaleY(float scale);
    virtual float getScaleY() const;
    virtual void setScale(float scale);
    virtual float getScale() const;
    virtual void setScale(float scaleX, float scaleY);
    virtual void setPosition(const KTPoint& position);
    virtual const KTPoint& getPosition() const;
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const;
    virtual void setPositionY(float y);
    virtual float getPositionY() const;
    virtual void setSkewX(float skew);
    virtual float getSkewX() const;
    virtual void setSkewY(float skew);
    virtual float getSkewY() const;
    virtual void setAnchorPoint(const KTPoint& anchorPoint);
    virtual const KTPoint& getAnchorPoint() const;
    virtual const KTPoint& getAnchorPointInPoints() const;
    virtual void setContentSize(const KTSize& size);
    virtual const KTSize& getContentSize() const;
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;
    virtual void setRotation(float rotation);
    virtual float getRotation() const;
    virtual void setRotationX(float rotation);
    virtual float getRotationX() const;
    virtual void setRotationY(float rotation);
    virtual float getRotationY() const;
    virtual void setOrderOfArrival(unsigned int orderOfArrival);
    virtual unsigned int getOrderOfArrival() const;
    virtual void setGLServerState(ktGLServerState state);
    virtual ktGLServerState getGLServerState() const;
    virtual void ignoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const;

    virtual void addChild(KTNode* child);
    virtual void addChild(KTNode* child, int zOrder);
    virtual void addChild(KTNode* child, int zOrder, int tag);
    virtual KTNode* getChildByTag(int tag);
    virtual KTArray* getChildren() const;
    virtual unsigned int getChildrenCount() const;
    virtual void setParent(KTNode* parent);
    virtual KTNode* getParent() const;
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(KTNode* child);
    virtual void removeChild(KTNode* child, bool cleanup);
    virtual void removeChildByTag(int tag);
    virtual void removeChildByTag(int tag, bool cleanup);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Marks the child for re-sorting with a fresh arrival number; it moves at the next sort.
    virtual void reorderChild(KTNode* child, int zOrder);
    virtual void sortAllChildren();

    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual void* getUserData() const;
    virtual void setUserData(void* userData);
    virtual KTObject* getUserObject() const;
    virtual void setUserObject(KTObject* userObject);
    virtual KTGLProgram* getShaderProgram() const;
    virtual void setShaderProgram(KTGLProgram* program);
    virtual KTCamera* getCamera();
    virtual bool isRunning() const;
    virtual void registerScriptHandler(int handler);
    virtual void unregisterScriptHandler();
    // The grid full-screen effects render the node through while it is active; retained.
    virtual KTGridBase* getGrid() const;
    virtual void setGrid(KTGridBase* grid);

    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    virtual void cleanup();
    virtual void draw();
    virtual void visit();
    virtual KTRect boundingBox();

    virtual void setActionManager(KTActionManager* actionManager);
    virtual KTActionManager* getActionManager() const;
    virtual void setScheduler(KTScheduler* scheduler);
    virtual KTScheduler* getScheduler() const;

    virtual void updateTransform();
    virtual KTAffineTransform nodeToParentTransform();
    virtual KTAffineTransform parentToNodeTransform();
    virtual KTAffineTransform nodeToWorldTransform();
    virtual KTAffineTransform worldToNodeTransform();

    virtual bool addComponent(KTComponent* component);
    virtual bool removeComponent(const char* name);
    virtual bool removeComponent(KTComponent* component);
    virtual void removeAllComponents();
    KTComponent* getComponent(const char* name) const;

    // For subclasses that manage their children array themselves: appends without entering.
    void insertChild(KTNode* child, int zOrder);

    KTAction* runAction(KTAction* action);
    void stopAllActions();
    void stopAction(KTAction* action);
    void stopActionByTag(int tag);
    KTAction* getActionByTag(int tag);
    unsigned int numberOfRunningActions();

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void scheduleUpdateWithPriorityLua(int handler, int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    int getScriptHandler() const { return scriptHandler; }
    int getUpdateScriptHandler() const { return updateScriptHandler; }
    int getScriptType() const { return scriptType; }

    KTPoint convertToNodeSpace(const KTPoint& worldPoint);
    KTPoint convertToWorldSpace(const KTPoint& nodePoint);
    KTPoint convertToNodeSpaceAR(const KTPoint& worldPoint);
    KTPoint convertToWorldSpaceAR(const KTPoint& nodePoint);
    KTPoint convertToWindowSpace(const KTPoint& nodePoint);
    KTPoint convertTouchToNodeSpace(KTTouch* touch);
    KTPoint convertTouchToNodeSpaceAR(KTTouch* touch);

    // Concatenated after the node's own transform at the next recomputation.
    void setAdditionalTransform(const KTAffineTransform& additionalTransform);
    // Multiplies the current model-view matrix by this node's transform (and camera).
    void transform();
    // Applies the ancestors' transforms from the root down.
    void transformAncestors();

protected:
    void detachChild(KTNode* child, bool cleanup);
    // The node's reach into the action manager, the grid and the GL program, which this folder
    // does not see: defined in engine/actions/KTNodeActions.cpp and engine/render/KTNodeProgram.cpp
    // (with the members that run actions, set the grid and set the program).
    void retainActionManager();
    void releaseActionManager();
    bool isGridActive() const;
    void gridBeforeDraw(KTGridBase* activeGrid);
    void gridAfterDraw(KTGridBase* activeGrid);
    void sendNodeEvent(int event);
    void markTransformDirty();

    float rotationX;
    float rotationY;
    float scaleX;
    float scaleY;
    float vertexZ;
    KTPoint position;
    float skewX;
    float skewY;
    KTPoint anchorPointInPoints;
    KTPoint anchorPoint;
    KTSize contentSize;
    KTAffineTransform additionalTransform;
    KTAffineTransform cachedTransform;
    KTAffineTransform cachedInverse;
    KTCamera* camera;
    KTGLProgram* shaderProgram;
    int zOrder;
    KTArray* children;
    KTNode* parent;
    int tag;
    void* userData;
    KTObject* userObject;
    ktGLServerState glServerState;
    unsigned int orderOfArrival;
    KTScheduler* scheduler;
    KTActionManager* actionManager;
    bool running;
    bool transformDirty;
    bool inverseDirty;
    bool additionalTransformDirty;
    bool visible;
    bool ignoreAnchorPoint;
    bool reorderChildDirty;
    int scriptHandler;
    int updateScriptHandler;
    int scriptType;
    KTComponentContainer* componentContainer;
    KTGridBase* grid;

    static unsigned int s_globalOrderOfArrival;
};

} // namespace kite

#endif
