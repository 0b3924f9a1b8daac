#ifndef KITE_SCENE_KTTRANSITION_H
#define KITE_SCENE_KTTRANSITION_H

#include "engine/scene/KTScene.h"
#include "engine/base/KTTypes.h"

namespace kite {

class KTActionInterval;

// Which way a flip turns; the horizontal and the vertical pair share their values.
enum tOrientation {
    kKTTransitionOrientationLeftOver = 0,
    kKTTransitionOrientationRightOver = 1,
    kKTTransitionOrientationUpOver = 0,
    kKTTransitionOrientationDownOver = 1,
};

// Tag of the colour layer of the fade and the cross-fade.
constexpr int kSceneFade = static_cast<int>(0xFADEFADEu);

// The easing a transition family puts on its main action.
class KTTransitionEaseScene {
public:
    virtual ~KTTransitionEaseScene() = default;
    virtual KTActionInterval* easeActionWithAction(KTActionInterval* action) = 0;
};

// A scene that runs in place of the incoming scene for a while: it draws the outgoing and the
// incoming scene itself, animates them, keeps touches off, and when its animation calls finish
// hands the incoming scene to the director.
class KTTransitionScene : public KTScene {
public:
    KTTransitionScene();
    ~KTTransitionScene() override;

    static KTTransitionScene* create(float t, KTScene* scene);

    bool isTransitionScene() const override { return true; }
    // The incoming scene once it shows, the outgoing one before.
    KTScene* getShownScene() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw() override;

    // The outgoing scene is the director's running scene, or a new empty one.
    virtual bool initWithDuration(float t, KTScene* scene);
    // Which scene draws on top: the incoming one unless a class says otherwise.
    virtual void sceneOrder();

    // Resets both scenes and hands the incoming one to the director at the next scheduler step.
    void finish();
    void hideOutShowIn();
    void setNewScene(float dt);

    KTScene* getInScene() const { return inScene; }
    KTScene* getOutScene() const { return outScene; }
    float getDuration() const { return duration; }
    bool isInSceneOnTop() const { return isInSceneOnTop_; }
    bool isSendCleanupToScene() const { return isSendCleanupToScene_; }

protected:
    KTScene* inScene;
    KTScene* outScene;
    float duration;
    bool isInSceneOnTop_;
    bool isSendCleanupToScene_;
};

// Creation of the common form: the base init, autoreleased, or null.
template <typename T>
T* ktCreateTransition(float t, KTScene* scene)
{
    T* transition = new T();
    if (!transition->KTTransitionScene::initWithDuration(t, scene)) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

// A transition with a direction.
class KTTransitionSceneOriented : public KTTransitionScene {
public:
    KTTransitionSceneOriented() : orientation(kKTTransitionOrientationLeftOver) {}

    static KTTransitionSceneOriented* create(float t, KTScene* scene, tOrientation orientation);
    using KTTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, KTScene* scene, tOrientation orientation);

    tOrientation getOrientation() const { return orientation; }

protected:
    template <typename T>
    static T* createOriented(float t, KTScene* scene, tOrientation orientation)
    {
        T* transition = new T();
        transition->initWithDuration(t, scene, orientation);
        transition->autorelease();
        return transition;
    }

    tOrientation orientation;
};

// The outgoing scene spins and shrinks away, then the incoming one spins and grows in.
class KTTransitionRotoZoom : public KTTransitionScene {
public:
    static KTTransitionRotoZoom* create(float t, KTScene* scene);
    void onEnter() override;
};

// The outgoing scene shrinks and jumps away, the incoming one jumps in and grows.
class KTTransitionJumpZoom : public KTTransitionScene {
public:
    static KTTransitionJumpZoom* create(float t, KTScene* scene);
    void onEnter() override;
};

// The incoming scene moves in from the left over the outgoing one.
class KTTransitionMoveInL : public KTTransitionScene, public KTTransitionEaseScene {
public:
    static KTTransitionMoveInL* create(float t, KTScene* scene);
    void onEnter() override;
    virtual void initScenes();
    virtual KTActionInterval* action();
    KTActionInterval* easeActionWithAction(KTActionInterval* action) override;
};

// From the right.
class KTTransitionMoveInR : public KTTransitionMoveInL {
public:
    static KTTransitionMoveInR* create(float t, KTScene* scene);
    void initScenes() override;
};

// From the top.
class KTTransitionMoveInT : public KTTransitionMoveInL {
public:
    static KTTransitionMoveInT* create(float t, KTScene* scene);
    void initScenes() override;
};

// From the bottom.
class KTTransitionMoveInB : public KTTransitionMoveInL {
public:
    static KTTransitionMoveInB* create(float t, KTScene* scene);
    void initScenes() override;
};

// The incoming scene slides in from the left, pushing the outgoing one out.
class KTTransitionSlideInL : public KTTransitionScene, public KTTransitionEaseScene {
public:
    static KTTransitionSlideInL* create(float t, KTScene* scene);
    void sceneOrder() override;
    void onEnter() override;
    virtual void initScenes();
    virtual KTActionInterval* action();
    KTActionInterval* easeActionWithAction(KTActionInterval* action) override;
};

// From the right.
class KTTransitionSlideInR : public KTTransitionSlideInL {
public:
    static KTTransitionSlideInR* create(float t, KTScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    KTActionInterval* action() override;
};

// From the top.
class KTTransitionSlideInT : public KTTransitionSlideInL {
public:
    static KTTransitionSlideInT* create(float t, KTScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    KTActionInterval* action() override;
};

// From the bottom.
class KTTransitionSlideInB : public KTTransitionSlideInL {
public:
    static KTTransitionSlideInB* create(float t, KTScene* scene);
    void sceneOrder() override;
    void initScenes() override;
    KTActionInterval* action() override;
};

// The outgoing scene shrinks while the incoming one grows.
class KTTransitionShrinkGrow : public KTTransitionScene, public KTTransitionEaseScene {
public:
    static KTTransitionShrinkGrow* create(float t, KTScene* scene);
    void onEnter() override;
    KTActionInterval* easeActionWithAction(KTActionInterval* action) override;
};

// The picture turns over around the vertical axis, showing the incoming scene on its back.
class KTTransitionFlipX : public KTTransitionSceneOriented {
public:
    static KTTransitionFlipX* create(float t, KTScene* scene, tOrientation orientation);
    // Right over.
    static KTTransitionFlipX* create(float t, KTScene* scene);
    void onEnter() override;
};

// Around the horizontal axis.
class KTTransitionFlipY : public KTTransitionSceneOriented {
public:
    static KTTransitionFlipY* create(float t, KTScene* scene, tOrientation orientation);
    // Up over.
    static KTTransitionFlipY* create(float t, KTScene* scene);
    void onEnter() override;
};

// Around a slanted axis.
class KTTransitionFlipAngular : public KTTransitionSceneOriented {
public:
    static KTTransitionFlipAngular* create(float t, KTScene* scene, tOrientation orientation);
    // Right over.
    static KTTransitionFlipAngular* create(float t, KTScene* scene);
    void onEnter() override;
};

// Flip X that also zooms out and back in.
class KTTransitionZoomFlipX : public KTTransitionSceneOriented {
public:
    static KTTransitionZoomFlipX* create(float t, KTScene* scene, tOrientation orientation);
    // Right over.
    static KTTransitionZoomFlipX* create(float t, KTScene* scene);
    void onEnter() override;
};

// Flip Y that also zooms.
class KTTransitionZoomFlipY : public KTTransitionSceneOriented {
public:
    static KTTransitionZoomFlipY* create(float t, KTScene* scene, tOrientation orientation);
    // Up over.
    static KTTransitionZoomFlipY* create(float t, KTScene* scene);
    void onEnter() override;
};

// Angular flip that also zooms.
class KTTransitionZoomFlipAngular : public KTTransitionSceneOriented {
public:
    static KTTransitionZoomFlipAngular* create(float t, KTScene* scene, tOrientation orientation);
    // Right over.
    static KTTransitionZoomFlipAngular* create(float t, KTScene* scene);
    void onEnter() override;
};

// Fades to a colour, swaps the scenes when fully covered, and fades back.
class KTTransitionFade : public KTTransitionScene {
public:
    KTTransitionFade() : color() {}

    static KTTransitionFade* create(float t, KTScene* scene, const ktColor3B& color);
    // Through black.
    static KTTransitionFade* create(float t, KTScene* scene);
    bool initWithDuration(float t, KTScene* scene) override;
    virtual bool initWithDuration(float t, KTScene* scene, const ktColor3B& color);
    void onEnter() override;
    void onExit() override;

    const ktColor4B& getColor() const { return color; }

protected:
    ktColor4B color;
};

// The outgoing scene's tiles go out one by one in a fixed shuffled order.
class KTTransitionTurnOffTiles : public KTTransitionScene, public KTTransitionEaseScene {
public:
    static KTTransitionTurnOffTiles* create(float t, KTScene* scene);
    void sceneOrder() override;
    void onEnter() override;
    KTActionInterval* easeActionWithAction(KTActionInterval* action) override;
};

// The picture splits into three columns that slide out and back with the incoming scene.
class KTTransitionSplitCols : public KTTransitionScene, public KTTransitionEaseScene {
public:
    static KTTransitionSplitCols* create(float t, KTScene* scene);
    void onEnter() override;
    virtual KTActionInterval* action();
    KTActionInterval* easeActionWithAction(KTActionInterval* action) override;
};

// The same with three rows.
class KTTransitionSplitRows : public KTTransitionSplitCols {
public:
    static KTTransitionSplitRows* create(float t, KTScene* scene);
    KTActionInterval* action() override;
};

// The outgoing scene's tiles fade out from the bottom left toward the top right.
class KTTransitionFadeTR : public KTTransitionScene, public KTTransitionEaseScene {
public:
    static KTTransitionFadeTR* create(float t, KTScene* scene);
    void sceneOrder() override;
    void onEnter() override;
    virtual KTActionInterval* actionWithSize(const KTSize& size);
    KTActionInterval* easeActionWithAction(KTActionInterval* action) override;
};

// From the top right toward the bottom left.
class KTTransitionFadeBL : public KTTransitionFadeTR {
public:
    static KTTransitionFadeBL* create(float t, KTScene* scene);
    KTActionInterval* actionWithSize(const KTSize& size) override;
};

// Row by row from the bottom up.
class KTTransitionFadeUp : public KTTransitionFadeTR {
public:
    static KTTransitionFadeUp* create(float t, KTScene* scene);
    KTActionInterval* actionWithSize(const KTSize& size) override;
};

// Row by row from the top down.
class KTTransitionFadeDown : public KTTransitionFadeTR {
public:
    static KTTransitionFadeDown* create(float t, KTScene* scene);
    KTActionInterval* actionWithSize(const KTSize& size) override;
};

} // namespace kite

#endif
