#ifndef KITE_SCENE_KTLAYER_H
#define KITE_SCENE_KTLAYER_H

#include "engine/base/KTAccelerometerDelegate.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTMouseDelegate.h"
#include "engine/base/KTNode.h"
#include "engine/base/KTTouchDelegate.h"

namespace kite {

class KTScriptHandlerEntry;
class KTTouchScriptHandlerEntry;

// How a layer registers for touches.
enum ktTouchesMode {
    // As a standard handler: every touch left over by the claiming handlers, as sets.
    kKTTouchesAllAtOnce = 0,
    // As a claiming, swallowing handler: single touches.
    kKTTouchesOneByOne = 1,
};

// A node that takes input. Each kind of input has a switch; while the layer is in the running
// scene and a switch is on, the layer is registered with that input's dispatcher. A layer made
// while a script engine is installed passes its input on to its script handlers.
class KTLayer : public KTNode,
                public KTTouchDelegate,
                public KTAccelerometerDelegate,
                public KTKeypadDelegate,
                public KTMouseDelegate {
public:
    KTLayer();
    ~KTLayer() override;

    static KTLayer* create();
    bool init() override;

    bool ktTouchBegan(KTTouch* touch, KTEvent* event) override;
    void ktTouchMoved(KTTouch* touch, KTEvent* event) override;
    void ktTouchEnded(KTTouch* touch, KTEvent* event) override;
    void ktTouchCancelled(KTTouch* touch, KTEvent* event) override;
    void ktTouchesBegan(KTSet* touches, KTEvent* event) override;
    void ktTouchesMoved(KTSet* touches, KTEvent* event) override;
    void ktTouchesEnded(KTSet* touches, KTEvent* event) override;
    void ktTouchesCancelled(KTSet* touches, KTEvent* event) override;

    void didAccelerate(KTAcceleration* acceleration) override;

    virtual void registerWithTouchDispatcher();
    // Takes effect the next time touch input is switched on.
    virtual void registerScriptTouchHandler(int handler, bool isMultiTouches = false, int priority = 0,
                                            bool swallowsTouches = false);
    virtual void unregisterScriptTouchHandler();

    virtual bool isTouchEnabled();
    virtual void setTouchEnabled(bool enabled);
    virtual void setTouchMode(ktTouchesMode mode);
    virtual int getTouchMode();
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority();

    virtual bool isAccelerometerEnabled();
    virtual void setAccelerometerEnabled(bool enabled);
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeypadEnabled();
    virtual void setKeypadEnabled(bool enabled);
    void keyBackClicked() override;
    void keyMenuClicked() override;

    virtual bool isMouseEnabled();
    virtual void setMouseEnabled(bool enabled);
    virtual void registerWithMouseDispatcher();
    virtual void setMouseMode(ktMouseMode mode);
    virtual ktMouseMode getMouseMode();

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    void registerScriptKeypadHandler(int handler);
    void unregisterScriptKeypadHandler();
    void registerScriptAccelerateHandler(int handler);
    void unregisterScriptAccelerateHandler();

    KTTouchScriptHandlerEntry* getScriptTouchHandlerEntry() const { return scriptTouchHandlerEntry; }
    KTScriptHandlerEntry* getScriptKeypadHandlerEntry() const { return scriptKeypadHandlerEntry; }
    KTScriptHandlerEntry* getScriptAccelerateHandlerEntry() const { return scriptAccelerateHandlerEntry; }

protected:
    int excuteScriptTouchHandler(int eventType, KTTouch* touch);
    int excuteScriptTouchHandler(int eventType, KTSet* touches);

    bool touchEnabled;
    bool accelerometerEnabled;
    bool keypadEnabled;
    bool mouseEnabled;

private:
    KTTouchScriptHandlerEntry* scriptTouchHandlerEntry;
    KTScriptHandlerEntry* scriptKeypadHandlerEntry;
    KTScriptHandlerEntry* scriptAccelerateHandlerEntry;
    int touchPriority;
    ktTouchesMode touchMode;
    ktMouseMode mouseMode;
};

} // namespace kite

#endif
