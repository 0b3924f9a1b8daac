#ifndef KITE_BASE_KTTOUCHDISPATCHER_H
#define KITE_BASE_KTTOUCHDISPATCHER_H

#include "engine/base/KTObject.h"
#include "engine/base/KTTouchDelegate.h"
#include "engine/base/ktCArray.h"

namespace kite {

class KTArray;
class KTTouchHandler;

// Touch phases, the index of a dispatch.
enum {
    KTTOUCHBEGAN = 0,
    KTTOUCHMOVED = 1,
    KTTOUCHENDED = 2,
    KTTOUCHCANCELLED = 3,
    ktTouchMax = 4,
};

// Delivers the GL view's touches: first one by one to the claiming handlers in ascending
// priority (a claim at the beginning binds the touch to that handler, and a swallowing handler
// hides it from the rest), then what is left as a set to the standard handlers. Registration
// changes made from inside a callback wait until the dispatch ends.
class KTTouchDispatcher : public KTObject, public EGLTouchDelegate {
public:
    KTTouchDispatcher();
    ~KTTouchDispatcher() override;

    bool init();

    bool isDispatchEvents() const { return dispatchEvents; }
    void setDispatchEvents(bool dispatch) { dispatchEvents = dispatch; }
    // Off: only the touch in slot 0 reaches any handler.
    bool isMultiTouchEnabled() const { return multiTouchEnabled; }
    void setIsMultiTouchEnabled(bool enabled) { multiTouchEnabled = enabled; }

    void addStandardDelegate(KTTouchDelegate* delegate, int priority);
    void addTargetedDelegate(KTTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(KTTouchDelegate* delegate);
    void removeAllDelegates();
    // Re-sorts the handlers; the delegate must be registered.
    void setPriority(int priority, KTTouchDelegate* delegate);

    void touches(KTSet* touches, KTEvent* event, unsigned int index);
    void touchesBegan(KTSet* touches, KTEvent* event) override;
    void touchesMoved(KTSet* touches, KTEvent* event) override;
    void touchesEnded(KTSet* touches, KTEvent* event) override;
    void touchesCancelled(KTSet* touches, KTEvent* event) override;

    KTTouchHandler* findHandler(KTTouchDelegate* delegate);
    KTTouchHandler* findHandler(KTArray* handlers, KTTouchDelegate* delegate);

    KTArray* getTargetedHandlers() const { return targetedHandlers; }
    KTArray* getStandardHandlers() const { return standardHandlers; }

protected:
    void forceAddHandler(KTTouchHandler* handler, KTArray* handlers);
    void forceRemoveDelegate(KTTouchDelegate* delegate);
    void forceRemoveAllDelegates();
    void rearrangeHandlers(KTArray* handlers);
    void addHandler(KTTouchHandler* handler, KTArray* handlers);

    KTArray* targetedHandlers;
    KTArray* standardHandlers;
    bool locked;
    bool toAdd;
    bool toRemove;
    KTArray* handlersToAdd;
    ktCArray* handlersToRemove;
    bool toQuit;
    bool dispatchEvents;
    bool multiTouchEnabled;
    int handlerHelperData[ktTouchMax];
};

} // namespace kite

#endif
