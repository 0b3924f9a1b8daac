/*
 * Animates the change from the running scene to a new one by acting as the running scene itself
 * and drawing both. A subclass's onEnter first calls KTTransitionScene::onEnter, which starts the
 * incoming scene, then places the scenes and runs timed actions on them. The last action calls
 * finish, which undoes the placement and schedules setNewScene; that hands the incoming scene to
 * the director, and onExit completes the change. Both scenes are retained from initWithDuration
 * until the destructor. Subclasses differ mainly in drawing order, start positions and actions.
 */
#include "engine/scene/KTTransition.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTActionCamera.h"
#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTActionGrid.h"
#include "engine/actions/KTActionInstant.h"
#include "engine/actions/KTActionTiledGrid.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTJumpBy.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRotateTo.h"
#include "engine/actions/KTScaleTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/KTCamera.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/base/KTTouchDispatcher.h"

namespace kite {

namespace {

// The action may run on either scene, but finish belongs to the transition, so the transition is
// given as the target.
KTCallFunc* callFinish(KTTransitionScene* transition)
{
    return KTCallFunc::create(transition, static_cast<SEL_CallFunc>(&KTTransitionScene::finish));
}

KTCallFunc* callHideOutShowIn(KTTransitionScene* transition)
{
    return KTCallFunc::create(transition, static_cast<SEL_CallFunc>(&KTTransitionScene::hideOutShowIn));
}

// Undoes what the animations change on a scene: position, scale, rotation and camera. The anchor
// point is not among them.
void resetScene(KTScene* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(KTPointZero);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->getCamera()->restore();
}

void setTouchDispatch(bool on)
{
    // Without a dispatcher there is nothing to switch, and the transition runs all the same.
    if (KTTouchDispatcher* dispatcher = KTDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->setDispatchEvents(on);
    }
}

// The tile grid of the tile transitions: 12 rows, as many columns as the window's aspect gives.
KTSize tileGridSize()
{
    // A 960 x 640 window has aspect 1.5 and gets 18 columns. Fractions are cut off: 1136 x 640
    // gives 21.3, so 21 columns, and the tiles are not exactly square.
    const KTSize s = KTDirector::sharedDirector()->getWinSize();
    const float aspect = s.width / s.height;
    return KTSize(static_cast<float>(static_cast<int>(12.0f * aspect)), 12.0f);
}

// The angles of a flip: (in angle Z, delta Z) for the forward orientation, mirrored otherwise.
void flipAngles(bool forward, float* inAngleZ, float* deltaZ)
{
    *inAngleZ = forward ? 270.0f : 90.0f;
    *deltaZ = forward ? 90.0f : -90.0f;
}

// Starts the flip family's actions: the outgoing scene turns away in the first half, the incoming
// one turns in during the second; the zooming variants scale down and back up as they turn.
void runFlip(KTTransitionScene* transition, bool forward, float inAngleX, float outAngleX, bool zoom,
             bool extraShow)
{
    const float d = transition->getDuration();
    float inAngleZ = 0.0f;
    float deltaZ = 0.0f;
    flipAngles(forward, &inAngleZ, &deltaZ);
    KTScene* in = transition->getInScene();
    KTScene* out = transition->getOutScene();
    // The incoming scene stays hidden for the first half, while the outgoing one is still turning
    // away.
    in->setVisible(false);

    // Going forward, the outgoing scene turns from 0 to 90 degrees, edge-on, and the incoming one
    // then turns from 270 to 360, facing the player. Mirrored, the turns are 0 to -90 and 90 to 0.
    KTFiniteTimeAction* inCamera = KTOrbitCamera::create(d / 2, 1, 0, inAngleZ, deltaZ, inAngleX, 0);
    KTFiniteTimeAction* outCamera = KTOrbitCamera::create(d / 2, 1, 0, 0, deltaZ, outAngleX, 0);
    KTFiniteTimeAction* inAction = nullptr;
    KTFiniteTimeAction* outAction = nullptr;
    if (zoom) {
        // Show sits beside the turn and the scaling, so the scene appears as both begin, after the
        // delay of d / 2.
        KTFiniteTimeAction* turnIn = KTSpawn::create(inCamera, KTScaleTo::create(d / 2, 1), KTShow::create(), nullptr);
        inAction = extraShow ? KTSequence::create(KTDelayTime::create(d / 2), turnIn, KTShow::create(),
                                                  callFinish(transition), nullptr)
                             : KTSequence::create(KTDelayTime::create(d / 2), turnIn, callFinish(transition), nullptr);
        // The closing delay makes this sequence last d, as long as the incoming one. The incoming
        // sequence is the one that calls finish, because its motion ends last.
        outAction = KTSequence::create(KTSpawn::create(outCamera, KTScaleTo::create(d / 2, 0.5f), nullptr),
                                       KTHide::create(), KTDelayTime::create(d / 2), nullptr);
    } else {
        inAction = KTSequence::create(KTDelayTime::create(d / 2), KTShow::create(), inCamera, callFinish(transition),
                                      nullptr);
        outAction = KTSequence::create(outCamera, KTHide::create(), KTDelayTime::create(d / 2), nullptr);
    }
    if (zoom) {
        // The incoming scene starts at the size the outgoing one shrinks to, so the zoom seems to
        // continue through the swap.
        in->setScale(0.5f);
    }
    in->runAction(inAction);
    out->runAction(outAction);
}

} // namespace

KTTransitionScene::KTTransitionScene()
    : inScene(nullptr), outScene(nullptr), duration(0.0f), isInSceneOnTop_(false), isSendCleanupToScene_(false)
{
}

KTTransitionScene::~KTTransitionScene()
{
    // These releases match the retains in initWithDuration and onEnter.
    if (inScene) {
        inScene->release();
    }
    if (outScene) {
        outScene->release();
    }
}

KTTransitionScene* KTTransitionScene::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionScene>(t, scene);
}

bool KTTransitionScene::initWithDuration(float t, KTScene* scene)
{
    if (!KTScene::init()) {
        return false;
    }
    duration = t;
    // The new scene is retained before the old one is released, so passing the same scene again
    // cannot destroy it in between. The scene must not be null.
    scene->retain();
    if (inScene) {
        inScene->release();
    }
    inScene = scene;
    KTScene* running = KTDirector::sharedDirector()->getRunningScene();
    if (!running) {
        // With no scene running yet, an empty one plays the outgoing part, so the rest of the
        // class can rely on outScene being set.
        running = KTScene::create();
        running->init();
    }
    running->retain();
    if (outScene) {
        outScene->release();
    }
    outScene = running;
    // sceneOrder is virtual and called from here, not from the constructor, where a subclass's
    // override would not be reached yet.
    sceneOrder();
    return true;
}

void KTTransitionScene::sceneOrder()
{
    isInSceneOnTop_ = true;
}

void KTTransitionScene::draw()
{
    // The two scenes are not children of the transition, so they have to be visited by hand. The
    // one visited last is painted over the other.
    KTScene::draw();
    if (isInSceneOnTop_) {
        outScene->visit();
        inScene->visit();
    } else {
        inScene->visit();
        outScene->visit();
    }
}

void KTTransitionScene::onEnter()
{
    // Made while another transition ran, this one was held back until that one handed over:
    // what goes out is the scene it handed over to, not the finished transition.
    while (auto* earlier = dynamic_cast<KTTransitionScene*>(outScene)) {
        // The inner scene is retained before its transition is released, since that release may
        // drop the last reference to it. The loop goes on while the result is itself a transition,
        // so a chain of them is followed to a plain scene.
        KTScene* handedOver = earlier->getInScene();
        handedOver->retain();
        outScene->release();
        outScene = handedOver;
    }
    KTScene::onEnter();
    // Touches stay off from here until onExit, so neither scene reacts to them while both are
    // moving.
    setTouchDispatch(false);
    outScene->onExitTransitionDidStart();
    // The incoming scene enters now, not at the end, so it is live while it is animated. That is
    // why subclasses call this method before they run actions on it.
    inScene->onEnter();
}

void KTTransitionScene::onExit()
{
    KTScene::onExit();
    setTouchDispatch(true);
    // The outgoing scene gets its exit here, at the very end, because it was still being drawn
    // until now. The incoming scene gets no exit: it stays entered and goes on as the running
    // scene.
    outScene->onExit();
    inScene->onEnterTransitionDidFinish();
}

void KTTransitionScene::cleanup()
{
    KTScene::cleanup();
    // The flag was copied from the director in setNewScene; when it is false, the outgoing scene
    // keeps its actions and schedules.
    if (isSendCleanupToScene_) {
        outScene->cleanup();
    }
}

KTScene* KTTransitionScene::getShownScene()
{
    // The incoming scene counts as soon as it is visible. In a move or slide that is from the
    // start; in a fade or flip it is from the middle, when it is unhidden. The call recurses
    // because either scene may be a transition too.
    return inScene->isVisible() ? inScene->getShownScene() : outScene->getShownScene();
}

void KTTransitionScene::hideOutShowIn()
{
    inScene->setVisible(true);
    outScene->setVisible(false);
}

void KTTransitionScene::finish()
{
    resetScene(inScene, true);
    resetScene(outScene, false);
    // finish is called from inside a running action, so the replacement of the scene is left to a
    // scheduled call. Both scenes are already in their final state by then.
    schedule(static_cast<SEL_SCHEDULE>(&KTTransitionScene::setNewScene), 0);
}

void KTTransitionScene::setNewScene(float)
{
    // An interval of 0 would repeat the call on each frame, so it removes itself first and the
    // replacement happens once.
    unschedule(static_cast<SEL_SCHEDULE>(&KTTransitionScene::setNewScene));
    KTDirector* director = KTDirector::sharedDirector();
    // Taken before replaceScene starts another change of scene; cleanup reads the copy later.
    isSendCleanupToScene_ = director->isSendCleanupToScene();
    director->replaceScene(inScene);
    // finish hid the outgoing scene. It is made visible again so that it can be seen if it is
    // shown another time.
    outScene->setVisible(true);
}

KTTransitionSceneOriented* KTTransitionSceneOriented::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionSceneOriented>(t, scene, o);
}

bool KTTransitionSceneOriented::initWithDuration(float t, KTScene* scene, tOrientation o)
{
    if (KTTransitionScene::initWithDuration(t, scene)) {
        orientation = o;
    }
    return true;
}

KTTransitionRotoZoom* KTTransitionRotoZoom::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionRotoZoom>(t, scene);
}

void KTTransitionRotoZoom::onEnter()
{
    KTTransitionScene::onEnter();
    // The incoming scene runs the reverse of a scaling by 0.001, which multiplies by 1000. It has
    // to start at 0.001 to end at 1.
    inScene->setScale(0.001f);
    outScene->setScale(1.0f);
    inScene->setAnchorPoint(KTPoint(0.5f, 0.5f));
    outScene->setAnchorPoint(KTPoint(0.5f, 0.5f));
    // The outgoing scene spins twice while shrinking, then waits. Reversed, the wait comes first,
    // so with a duration of 2 the incoming scene grows from second 1 to 2, after the other has
    // gone.
    KTActionInterval* rotoZoom = KTSequence::create(
        KTSpawn::create(KTScaleBy::create(duration / 2, 0.001f), KTRotateBy::create(duration / 2, 720), nullptr),
        KTDelayTime::create(duration / 2), nullptr);
    outScene->runAction(rotoZoom);
    inScene->runAction(KTSequence::create(rotoZoom->reverse(), callFinish(this), nullptr));
}

KTTransitionJumpZoom* KTTransitionJumpZoom::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionJumpZoom>(t, scene);
}

void KTTransitionJumpZoom::onEnter()
{
    KTTransitionScene::onEnter();
    const KTSize s = KTDirector::sharedDirector()->getWinSize();
    inScene->setScale(0.5f);
    inScene->setPosition(KTPoint(s.width, 0));
    inScene->setAnchorPoint(KTPoint(0.5f, 0.5f));
    outScene->setAnchorPoint(KTPoint(0.5f, 0.5f));
    // The motion has four quarters: the outgoing scene shrinks, then hops out to the left; the
    // incoming one hops in, then grows. Each hop covers one window width in 2 jumps, which brings
    // the incoming scene from x = width to 0.
    KTFiniteTimeAction* jump = KTJumpBy::create(duration / 4, KTPoint(-s.width, 0), s.width / 4, 2);
    KTFiniteTimeAction* scaleIn = KTScaleTo::create(duration / 4, 1.0f);
    KTFiniteTimeAction* scaleOut = KTScaleTo::create(duration / 4, 0.5f);
    outScene->runAction(KTSequence::create(scaleOut, jump, nullptr));
    inScene->runAction(KTSequence::create(KTDelayTime::create(duration / 2), jump, scaleIn, callFinish(this), nullptr));
}

KTTransitionMoveInL* KTTransitionMoveInL::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionMoveInL>(t, scene);
}

void KTTransitionMoveInL::onEnter()
{
    KTTransitionScene::onEnter();
    // Subclasses for the other sides replace initScenes alone: the action moves to the origin from
    // wherever the scene was placed. The outgoing scene stays still underneath.
    initScenes();
    inScene->runAction(KTSequence::create(easeActionWithAction(action()), callFinish(this), nullptr));
}

void KTTransitionMoveInL::initScenes()
{
    inScene->setPosition(KTPoint(-KTDirector::sharedDirector()->getWinSize().width, 0));
}

KTActionInterval* KTTransitionMoveInL::action()
{
    return KTMoveTo::create(duration, KTPointZero);
}

KTActionInterval* KTTransitionMoveInL::easeActionWithAction(KTActionInterval* a)
{
    // With a rate of 2 the movement starts fast and slows down towards its end.
    return KTEaseOut::create(a, 2.0f);
}

KTTransitionMoveInR* KTTransitionMoveInR::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionMoveInR>(t, scene);
}

void KTTransitionMoveInR::initScenes()
{
    // One window width to the right, just outside the visible area.
    inScene->setPosition(KTPoint(KTDirector::sharedDirector()->getWinSize().width, 0));
}

KTTransitionMoveInT* KTTransitionMoveInT::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionMoveInT>(t, scene);
}

void KTTransitionMoveInT::initScenes()
{
    // The y axis points up, so plus one height is above the window.
    inScene->setPosition(KTPoint(0, KTDirector::sharedDirector()->getWinSize().height));
}

KTTransitionMoveInB* KTTransitionMoveInB::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionMoveInB>(t, scene);
}

void KTTransitionMoveInB::initScenes()
{
    inScene->setPosition(KTPoint(0, -KTDirector::sharedDirector()->getWinSize().height));
}

KTTransitionSlideInL* KTTransitionSlideInL::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionSlideInL>(t, scene);
}

void KTTransitionSlideInL::sceneOrder()
{
    // The outgoing scene is drawn over the incoming one where they overlap by half a point.
    isInSceneOnTop_ = false;
}

void KTTransitionSlideInL::onEnter()
{
    KTTransitionScene::onEnter();
    initScenes();
    // Both scenes travel the same way, but a running action keeps the state of one target, so each
    // scene needs an object of its own.
    KTActionInterval* in = action();
    KTActionInterval* out = action();
    inScene->runAction(easeActionWithAction(in));
    outScene->runAction(KTSequence::create(easeActionWithAction(out), callFinish(this), nullptr));
}

// The half-point overlap keeps a seam from showing between the two scenes.
void KTTransitionSlideInL::initScenes()
{
    // At a width of 480 the scene starts at x = -479.5 and moves by 479.5, so it ends at exactly
    // 0. The offset here and the distance in action must stay opposite, in this class and in the
    // other slides.
    inScene->setPosition(KTPoint(-(KTDirector::sharedDirector()->getWinSize().width - 0.5f), 0));
}

KTActionInterval* KTTransitionSlideInL::action()
{
    return KTMoveBy::create(duration, KTPoint(KTDirector::sharedDirector()->getWinSize().width - 0.5f, 0));
}

KTActionInterval* KTTransitionSlideInL::easeActionWithAction(KTActionInterval* a)
{
    return KTEaseOut::create(a, 2.0f);
}

KTTransitionSlideInR* KTTransitionSlideInR::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionSlideInR>(t, scene);
}

void KTTransitionSlideInR::sceneOrder()
{
    isInSceneOnTop_ = true;
}

void KTTransitionSlideInR::initScenes()
{
    inScene->setPosition(KTPoint(KTDirector::sharedDirector()->getWinSize().width - 0.5f, 0));
}

KTActionInterval* KTTransitionSlideInR::action()
{
    // Both scenes move left: the incoming one from width - 0.5 to 0, the outgoing one from 0 out
    // of the window.
    return KTMoveBy::create(duration, KTPoint(-(KTDirector::sharedDirector()->getWinSize().width - 0.5f), 0));
}

KTTransitionSlideInT* KTTransitionSlideInT::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionSlideInT>(t, scene);
}

void KTTransitionSlideInT::sceneOrder()
{
    isInSceneOnTop_ = false;
}

void KTTransitionSlideInT::initScenes()
{
    // It starts above the window, overlapping by half a point, and action brings it down by the
    // same distance.
    inScene->setPosition(KTPoint(0, KTDirector::sharedDirector()->getWinSize().height - 0.5f));
}

KTActionInterval* KTTransitionSlideInT::action()
{
    return KTMoveBy::create(duration, KTPoint(0, -(KTDirector::sharedDirector()->getWinSize().height - 0.5f)));
}

KTTransitionSlideInB* KTTransitionSlideInB::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionSlideInB>(t, scene);
}

void KTTransitionSlideInB::sceneOrder()
{
    isInSceneOnTop_ = true;
}

void KTTransitionSlideInB::initScenes()
{
    inScene->setPosition(KTPoint(0, -(KTDirector::sharedDirector()->getWinSize().height - 0.5f)));
}

KTActionInterval* KTTransitionSlideInB::action()
{
    // Both scenes move up, which takes the incoming one from below the window to y = 0.
    return KTMoveBy::create(duration, KTPoint(0, KTDirector::sharedDirector()->getWinSize().height - 0.5f));
}

KTTransitionShrinkGrow* KTTransitionShrinkGrow::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionShrinkGrow>(t, scene);
}

void KTTransitionShrinkGrow::onEnter()
{
    KTTransitionScene::onEnter();
    inScene->setScale(0.001f);
    outScene->setScale(1.0f);
    // The scenes scale around different points: at a width of 480 the incoming one grows around x
    // = 320 while the outgoing one shrinks around x = 160. The float divisors matter, as 2 / 3 in
    // integers would be 0.
    inScene->setAnchorPoint(KTPoint(2 / 3.0f, 0.5f));
    outScene->setAnchorPoint(KTPoint(1 / 3.0f, 0.5f));
    inScene->runAction(easeActionWithAction(KTScaleTo::create(duration, 1.0f)));
    outScene->runAction(
        KTSequence::create(easeActionWithAction(KTScaleTo::create(duration, 0.01f)), callFinish(this), nullptr));
}

KTActionInterval* KTTransitionShrinkGrow::easeActionWithAction(KTActionInterval* a)
{
    return KTEaseOut::create(a, 2.0f);
}

KTTransitionFlipX* KTTransitionFlipX::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionFlipX>(t, scene, o);
}

KTTransitionFlipX* KTTransitionFlipX::create(float t, KTScene* scene)
{
    return create(t, scene, kKTTransitionOrientationRightOver);
}

void KTTransitionFlipX::onEnter()
{
    KTTransitionScene::onEnter();
    // The forward orientation of this flip is right-over; another value mirrors the turn. Both X
    // angles are 0, so the orbit is not tilted.
    runFlip(this, orientation == kKTTransitionOrientationRightOver, 0, 0, false, false);
}

KTTransitionFlipY* KTTransitionFlipY::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionFlipY>(t, scene, o);
}

KTTransitionFlipY* KTTransitionFlipY::create(float t, KTScene* scene)
{
    return create(t, scene, kKTTransitionOrientationUpOver);
}

void KTTransitionFlipY::onEnter()
{
    KTTransitionScene::onEnter();
    // X angles of 90 tilt the orbit of both scenes, and up-over takes the place of right-over as
    // the forward orientation.
    runFlip(this, orientation == kKTTransitionOrientationUpOver, 90, 90, false, false);
}

KTTransitionFlipAngular* KTTransitionFlipAngular::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionFlipAngular>(t, scene, o);
}

KTTransitionFlipAngular* KTTransitionFlipAngular::create(float t, KTScene* scene)
{
    return create(t, scene, kKTTransitionOrientationRightOver);
}

void KTTransitionFlipAngular::onEnter()
{
    KTTransitionScene::onEnter();
    // Opposite X angles, -45 coming in and 45 going out, make the turn run diagonally.
    runFlip(this, orientation == kKTTransitionOrientationRightOver, -45, 45, false, false);
}

KTTransitionZoomFlipX* KTTransitionZoomFlipX::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionZoomFlipX>(t, scene, o);
}

KTTransitionZoomFlipX* KTTransitionZoomFlipX::create(float t, KTScene* scene)
{
    return create(t, scene, kKTTransitionOrientationRightOver);
}

void KTTransitionZoomFlipX::onEnter()
{
    KTTransitionScene::onEnter();
    runFlip(this, orientation == kKTTransitionOrientationRightOver, 0, 0, true, false);
}

KTTransitionZoomFlipY* KTTransitionZoomFlipY::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionZoomFlipY>(t, scene, o);
}

KTTransitionZoomFlipY* KTTransitionZoomFlipY::create(float t, KTScene* scene)
{
    return create(t, scene, kKTTransitionOrientationUpOver);
}

void KTTransitionZoomFlipY::onEnter()
{
    KTTransitionScene::onEnter();
    runFlip(this, orientation == kKTTransitionOrientationUpOver, 90, 90, true, false);
}

KTTransitionZoomFlipAngular* KTTransitionZoomFlipAngular::create(float t, KTScene* scene, tOrientation o)
{
    return createOriented<KTTransitionZoomFlipAngular>(t, scene, o);
}

KTTransitionZoomFlipAngular* KTTransitionZoomFlipAngular::create(float t, KTScene* scene)
{
    return create(t, scene, kKTTransitionOrientationRightOver);
}

void KTTransitionZoomFlipAngular::onEnter()
{
    KTTransitionScene::onEnter();
    // The same angles as the plain angular flip, with zoom; the last flag adds one more show just
    // before finish.
    runFlip(this, orientation == kKTTransitionOrientationRightOver, -45, 45, true, true);
}

KTTransitionFade* KTTransitionFade::create(float t, KTScene* scene, const ktColor3B& color)
{
    auto* transition = new KTTransitionFade();
    transition->initWithDuration(t, scene, color);
    transition->autorelease();
    return transition;
}

KTTransitionFade* KTTransitionFade::create(float t, KTScene* scene)
{
    return create(t, scene, ktBLACK);
}

bool KTTransitionFade::initWithDuration(float t, KTScene* scene)
{
    initWithDuration(t, scene, ktBLACK);
    return true;
}

bool KTTransitionFade::initWithDuration(float t, KTScene* scene, const ktColor3B& c)
{
    if (KTTransitionScene::initWithDuration(t, scene)) {
        // Alpha starts at 0, so the layer made from this colour is invisible until the fade-in
        // raises it.
        color = ktColor4B{c.r, c.g, c.b, 0};
    }
    return true;
}

void KTTransitionFade::onEnter()
{
    KTTransitionScene::onEnter();
    KTLayerColor* layer = KTLayerColor::create(color);
    // The two scenes may show in design areas of different shapes (KTScene::setFillsWindow): the
    // colour covers the larger one.
    if (KTEGLViewProtocol* view = KTDirector::sharedDirector()->getOpenGLView()) {
        // A layer of 960 x 640 and a filling size of 1136 x 640 give 1136 x 640: width and height
        // are compared separately.
        const KTSize filling = view->getFrameFillingSize();
        const KTSize& size = layer->getContentSize();
        layer->setContentSize(KTSize(std::max(size.width, filling.width), std::max(size.height, filling.height)));
    }
    inScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    KTNode* fade = getChildByTag(kSceneFade);
    // The colour covers both scenes halfway through, and that is when they are swapped, so the cut
    // is not seen. Fading the colour out then uncovers the incoming scene.
    fade->runAction(KTSequence::create(KTFadeIn::create(duration / 2), callHideOutShowIn(this),
                                       KTFadeOut::create(duration / 2), callFinish(this), nullptr));
}

void KTTransitionFade::onExit()
{
    KTTransitionScene::onExit();
    // The layer was added in onEnter and is taken out again under the same tag.
    removeChildByTag(kSceneFade, false);
}

KTTransitionTurnOffTiles* KTTransitionTurnOffTiles::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionTurnOffTiles>(t, scene);
}

void KTTransitionTurnOffTiles::sceneOrder()
{
    // The outgoing scene has to be on top: its tiles disappear and uncover the incoming scene
    // below.
    isInSceneOnTop_ = false;
}

void KTTransitionTurnOffTiles::onEnter()
{
    KTTransitionScene::onEnter();
    KTActionInterval* turnOff = easeActionWithAction(KTTurnOffTiles::create(duration, tileGridSize()));
    // finish hides the outgoing scene before the grid is stopped; the other way round, the whole
    // scene could show again without its tiles switched off.
    outScene->runAction(KTSequence::create(turnOff, callFinish(this), KTStopGrid::create(), nullptr));
}

KTActionInterval* KTTransitionTurnOffTiles::easeActionWithAction(KTActionInterval* a)
{
    // No easing here; the method is the place where a subclass can add some.
    return a;
}

KTTransitionSplitCols* KTTransitionSplitCols::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionSplitCols>(t, scene);
}

void KTTransitionSplitCols::onEnter()
{
    KTTransitionScene::onEnter();
    inScene->setVisible(false);
    KTActionInterval* split = action();
    // The swap happens while the columns are split apart, and the reversed split brings the
    // incoming scene together. Each half lasts duration / 2.
    KTActionInterval* seq =
        KTSequence::create(split, callHideOutShowIn(this), split->reverse(), nullptr);
    // The action runs on the transition itself, so the grid takes in whichever scene is visible.
    // The easing is symmetrical and maps 0.5 to 0.5, so the swap stays in the middle.
    runAction(KTSequence::create(easeActionWithAction(seq), callFinish(this), KTStopGrid::create(), nullptr));
}

KTActionInterval* KTTransitionSplitCols::action()
{
    return KTSplitCols::create(duration / 2, 3);
}

KTActionInterval* KTTransitionSplitCols::easeActionWithAction(KTActionInterval* a)
{
    return KTEaseInOut::create(a, 3.0f);
}

KTTransitionSplitRows* KTTransitionSplitRows::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionSplitRows>(t, scene);
}

KTActionInterval* KTTransitionSplitRows::action()
{
    // Rows in place of columns; the swap and the easing come from the onEnter shared with
    // KTTransitionSplitCols.
    return KTSplitRows::create(duration / 2, 3);
}

KTTransitionFadeTR* KTTransitionFadeTR::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionFadeTR>(t, scene);
}

void KTTransitionFadeTR::sceneOrder()
{
    isInSceneOnTop_ = false;
}

void KTTransitionFadeTR::onEnter()
{
    KTTransitionScene::onEnter();
    // Variants for other directions override actionWithSize and keep this sequence, in which
    // finish again comes before the grid is stopped.
    KTActionInterval* fade = easeActionWithAction(actionWithSize(tileGridSize()));
    outScene->runAction(KTSequence::create(fade, callFinish(this), KTStopGrid::create(), nullptr));
}

KTActionInterval* KTTransitionFadeTR::actionWithSize(const KTSize& size)
{
    return KTFadeOutTRTiles::create(duration, size);
}

KTActionInterval* KTTransitionFadeTR::easeActionWithAction(KTActionInterval* a)
{
    return a;
}

KTTransitionFadeBL* KTTransitionFadeBL::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionFadeBL>(t, scene);
}

KTActionInterval* KTTransitionFadeBL::actionWithSize(const KTSize& size)
{
    // The action must last the full duration, since finish follows directly after it.
    return KTFadeOutBLTiles::create(duration, size);
}

KTTransitionFadeUp* KTTransitionFadeUp::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionFadeUp>(t, scene);
}

KTActionInterval* KTTransitionFadeUp::actionWithSize(const KTSize& size)
{
    return KTFadeOutUpTiles::create(duration, size);
}

KTTransitionFadeDown* KTTransitionFadeDown::create(float t, KTScene* scene)
{
    return ktCreateTransition<KTTransitionFadeDown>(t, scene);
}

KTActionInterval* KTTransitionFadeDown::actionWithSize(const KTSize& size)
{
    return KTFadeOutDownTiles::create(duration, size);
}

} // namespace kite
