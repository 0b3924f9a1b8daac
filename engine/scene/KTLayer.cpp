/*
 * Provides a scene node that can receive touch, mouse, keypad and accelerometer input and pass
 * touch, keypad and accelerometer events on to a script engine. An enable flag for each input
 * records what the layer wants, while registration with the director's dispatchers happens only as
 * the layer enters the scene or when a flag changes on a running layer. Leaving the scene removes
 * the registrations but keeps the flags, so entering again restores them. Script handler entries
 * are reference counted and held by the layer, and the touch entry also decides how the layer
 * registers for touches.
 */
#include "engine/scene/KTLayer.h"

#include "engine/platform/KTAccelerometer.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/base/KTMouseDispatcher.h"
#include "engine/base/KTScriptSupport.h"
#include "engine/base/KTTouchDispatcher.h"

namespace kite {

namespace {

// Script touch event codes.
enum {
    // The single-touch and touch-set callbacks share these codes; the overload that gets called
    // tells the engine which form the event has.
    kScriptTouchBegan = 0,
    kScriptTouchMoved = 1,
    kScriptTouchEnded = 2,
    kScriptTouchCancelled = 3,
};

// May yield null when no engine is set, so callers test the result before using it.
KTScriptEngineProtocol* scriptEngine()
{
    return KTScriptEngineManager::sharedManager()->getScriptEngine();
}

KTDirector* director()
{
    return KTDirector::sharedDirector();
}

// Gives back the layer's reference and clears the caller's pointer, which is taken by reference.
// Because of that reset, a second call does nothing, so the destructor can follow an earlier
// unregister without releasing twice.
template <typename Entry>
void releaseEntry(Entry*& entry)
{
    if (entry) {
        entry->release();
        entry = nullptr;
    }
}

} // namespace

KTLayer::KTLayer()
    : touchEnabled(false), accelerometerEnabled(false), keypadEnabled(false), mouseEnabled(false),
      scriptTouchHandlerEntry(nullptr), scriptKeypadHandlerEntry(nullptr), scriptAccelerateHandlerEntry(nullptr),
      touchPriority(0), touchMode(kKTTouchesAllAtOnce), mouseMode(0)
{
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(KTPoint(0.5f, 0.5f));
}

KTLayer::~KTLayer()
{
    releaseEntry(scriptTouchHandlerEntry);
    releaseEntry(scriptKeypadHandlerEntry);
    releaseEntry(scriptAccelerateHandlerEntry);
}

// Returns an autoreleased layer, so a caller that keeps it must retain it or add it to a parent.
// If init fails, the half-built layer is deleted and the result is null.
KTLayer* KTLayer::create()
{
    auto* layer = new KTLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool KTLayer::init()
{
    setContentSize(director()->getWinSize());
    touchEnabled = false;
    accelerometerEnabled = false;
    return true;
}

// A script entry takes precedence over touchMode and touchPriority. For example, an entry with
// isMultiTouches false and priority 5 registers as a targeted delegate at 5, even if the layer is
// in all-at-once mode. Standard registration passes 0, so touchPriority matters only in one-by-one
// mode without an entry.
void KTLayer::registerWithTouchDispatcher()
{
    KTTouchDispatcher* dispatcher = director()->getTouchDispatcher();
    if (scriptTouchHandlerEntry) {
        if (scriptTouchHandlerEntry->isMultiTouches()) {
            dispatcher->addStandardDelegate(this, 0);
        } else {
            dispatcher->addTargetedDelegate(this, scriptTouchHandlerEntry->getPriority(),
                                            scriptTouchHandlerEntry->getSwallowsTouches());
        }
    } else if (touchMode == kKTTouchesOneByOne) {
        dispatcher->addTargetedDelegate(this, touchPriority, true);
    } else {
        dispatcher->addStandardDelegate(this, 0);
    }
}

// Only stores the entry; the dispatcher sees its settings the next time
// registerWithTouchDispatcher runs. Call it before the layer enters the scene or before touch is
// enabled.
void KTLayer::registerScriptTouchHandler(int handler, bool isMultiTouches, int priority, bool swallowsTouches)
{
    // Drops the previous entry first, since overwriting the pointer would leak its reference.
    unregisterScriptTouchHandler();
    scriptTouchHandlerEntry = KTTouchScriptHandlerEntry::create(handler, isMultiTouches, priority, swallowsTouches);
    scriptTouchHandlerEntry->retain();
}

void KTLayer::unregisterScriptTouchHandler()
{
    releaseEntry(scriptTouchHandlerEntry);
}

int KTLayer::excuteScriptTouchHandler(int eventType, KTTouch* touch)
{
    KTScriptEngineProtocol* engine = scriptEngine();
    // Without an engine the result is 0, which ktTouchBegan turns into false, so the touch is not
    // claimed.
    return engine ? engine->executeLayerTouchEvent(this, eventType, touch) : 0;
}

int KTLayer::excuteScriptTouchHandler(int eventType, KTSet* touches)
{
    KTScriptEngineProtocol* engine = scriptEngine();
    return engine ? engine->executeLayerTouchesEvent(this, eventType, touches) : 0;
}

bool KTLayer::isTouchEnabled()
{
    return touchEnabled;
}

void KTLayer::setTouchEnabled(bool enabled)
{
    if (touchEnabled == enabled) {
        return;
    }
    touchEnabled = enabled;
    // Off stage only the flag changes, and onEnter registers later.
    if (running) {
        if (enabled) {
            registerWithTouchDispatcher();
        } else {
            director()->getTouchDispatcher()->removeDelegate(this);
        }
    }
}

void KTLayer::setTouchMode(ktTouchesMode mode)
{
    if (touchMode == mode) {
        return;
    }
    touchMode = mode;
    // The dispatcher learns the mode only at registration, so the layer is removed and added
    // again. Both calls are needed because setTouchEnabled ignores a value equal to the current
    // one.
    if (touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int KTLayer::getTouchMode()
{
    return touchMode;
}

void KTLayer::setTouchPriority(int priority)
{
    if (touchPriority == priority) {
        return;
    }
    touchPriority = priority;
    // Same off-and-on cycle as in setTouchMode, to register again with the new priority.
    if (touchEnabled) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

int KTLayer::getTouchPriority()
{
    return touchPriority;
}

bool KTLayer::isAccelerometerEnabled()
{
    return accelerometerEnabled;
}

void KTLayer::setAccelerometerEnabled(bool enabled)
{
    if (accelerometerEnabled == enabled) {
        return;
    }
    accelerometerEnabled = enabled;
    if (running) {
        director()->getAccelerometer()->setDelegate(enabled ? this : nullptr);
    }
}

void KTLayer::setAccelerometerInterval(double interval)
{
    // The interval is not stored: a call made while disabled or not running has no effect, so set
    // it after both conditions hold.
    if (accelerometerEnabled && running) {
        director()->getAccelerometer()->setAccelerometerInterval(static_cast<float>(interval));
    }
}

void KTLayer::didAccelerate(KTAcceleration* acceleration)
{
    // Depends on the script type, not on whether an accelerate handler entry is registered.
    if (scriptType == kScriptTypeNone) {
        return;
    }
    if (KTScriptEngineProtocol* engine = scriptEngine()) {
        engine->executeAccelerometerEvent(this, acceleration);
    }
}

void KTLayer::registerScriptAccelerateHandler(int handler)
{
    unregisterScriptAccelerateHandler();
    scriptAccelerateHandlerEntry = KTScriptHandlerEntry::create(handler);
    scriptAccelerateHandlerEntry->retain();
}

void KTLayer::unregisterScriptAccelerateHandler()
{
    releaseEntry(scriptAccelerateHandlerEntry);
}

bool KTLayer::isKeypadEnabled()
{
    return keypadEnabled;
}

void KTLayer::setKeypadEnabled(bool enabled)
{
    if (keypadEnabled == enabled) {
        return;
    }
    keypadEnabled = enabled;
    if (running) {
        KTKeypadDispatcher* dispatcher = director()->getKeypadDispatcher();
        if (enabled) {
            dispatcher->addDelegate(this);
        } else {
            dispatcher->removeDelegate(this);
        }
    }
}

void KTLayer::registerScriptKeypadHandler(int handler)
{
    unregisterScriptKeypadHandler();
    scriptKeypadHandlerEntry = KTScriptHandlerEntry::create(handler);
    scriptKeypadHandlerEntry->retain();
}

void KTLayer::unregisterScriptKeypadHandler()
{
    releaseEntry(scriptKeypadHandlerEntry);
}

void KTLayer::keyBackClicked()
{
    // A tracking script type receives the back key even without a keypad entry, whereas
    // keyMenuClicked requires an entry.
    if (!scriptKeypadHandlerEntry && scriptType != kScriptTypeTracking) {
        return;
    }
    if (KTScriptEngineProtocol* engine = scriptEngine()) {
        engine->executeLayerKeypadEvent(this, kTypeBackClicked);
    }
}

void KTLayer::keyMenuClicked()
{
    if (!scriptKeypadHandlerEntry) {
        return;
    }
    if (KTScriptEngineProtocol* engine = scriptEngine()) {
        engine->executeLayerKeypadEvent(this, kTypeMenuClicked);
    }
}

bool KTLayer::isMouseEnabled()
{
    return mouseEnabled;
}

void KTLayer::setMouseEnabled(bool enabled)
{
    if (mouseEnabled == enabled) {
        return;
    }
    mouseEnabled = enabled;
    if (running) {
        if (enabled) {
            registerWithMouseDispatcher();
        } else {
            director()->getMouseDispatcher()->removeDelegate(this);
        }
    }
}

void KTLayer::registerWithMouseDispatcher()
{
    KTMouseDispatcher* dispatcher = director()->getMouseDispatcher();
    // Any nonzero mode registers as a targeted delegate; mode 0, the initial value, registers as a
    // standard one.
    if (mouseMode != 0) {
        dispatcher->addTargetedDelegate(this, 0, true);
    } else {
        dispatcher->addStandardDelegate(this, 0);
    }
}

void KTLayer::setMouseMode(ktMouseMode mode)
{
    if (mouseMode == mode) {
        return;
    }
    mouseMode = mode;
    // Toggles the flag so that a running layer is registered again under the new mode.
    if (mouseEnabled) {
        setMouseEnabled(false);
        setMouseEnabled(true);
    }
}

ktMouseMode KTLayer::getMouseMode()
{
    return mouseMode;
}

void KTLayer::onEnter()
{
    // Registers directly instead of through the setters, which would return early because the
    // flags are already true.
    if (touchEnabled) {
        registerWithTouchDispatcher();
    }
    if (mouseEnabled) {
        registerWithMouseDispatcher();
    }
    // Registered before the children, so that children added later register after this layer.
    KTNode::onEnter();
    if (accelerometerEnabled) {
        director()->getAccelerometer()->setDelegate(this);
    }
    if (keypadEnabled) {
        director()->getKeypadDispatcher()->addDelegate(this);
    }
}

void KTLayer::onExit()
{
    KTDirector* shared = director();
    // The flags are read but left unchanged, so each removal matches a registration and the next
    // onEnter can repeat it.
    if (touchEnabled) {
        shared->getTouchDispatcher()->removeDelegate(this);
    }
    if (mouseEnabled) {
        shared->getMouseDispatcher()->removeDelegate(this);
    }
    if (accelerometerEnabled) {
        shared->getAccelerometer()->setDelegate(nullptr);
    }
    if (keypadEnabled) {
        shared->getKeypadDispatcher()->removeDelegate(this);
    }
    KTNode::onExit();
}

void KTLayer::onEnterTransitionDidFinish()
{
    // Claims the accelerometer again once the transition ends, since another layer may have set
    // itself as delegate or cleared it in the meantime.
    if (accelerometerEnabled) {
        director()->getAccelerometer()->setDelegate(this);
    }
    KTNode::onEnterTransitionDidFinish();
}

// Without a script type the layer claims the touch by default. With one, the script decides: a
// return of 0 gives false and any other value gives true.
bool KTLayer::ktTouchBegan(KTTouch* touch, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        return excuteScriptTouchHandler(kScriptTouchBegan, touch) != 0;
    }
    return true;
}

void KTLayer::ktTouchMoved(KTTouch* touch, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchMoved, touch);
    }
}

void KTLayer::ktTouchEnded(KTTouch* touch, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchEnded, touch);
    }
}

void KTLayer::ktTouchCancelled(KTTouch* touch, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchCancelled, touch);
    }
}

// Unlike ktTouchBegan, the set form has no result to report, so the script's return value is
// dropped.
void KTLayer::ktTouchesBegan(KTSet* touches, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchBegan, touches);
    }
}

void KTLayer::ktTouchesMoved(KTSet* touches, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchMoved, touches);
    }
}

void KTLayer::ktTouchesEnded(KTSet* touches, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchEnded, touches);
    }
}

void KTLayer::ktTouchesCancelled(KTSet* touches, KTEvent*)
{
    if (scriptType != kScriptTypeNone) {
        excuteScriptTouchHandler(kScriptTouchCancelled, touches);
    }
}

} // namespace kite
