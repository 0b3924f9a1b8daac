#ifndef KITE_BASE_KTMOUSEDISPATCHER_H
#define KITE_BASE_KTMOUSEDISPATCHER_H

#include <set>
#include <vector>

#include "engine/base/KTMouseDelegate.h"
#include "engine/base/KTObject.h"

namespace kite {

class KTMouseHandler;

// Delivers the GL view's mouse events. Standard handlers see every event; among the claiming
// handlers the first to accept a button press captures the mouse until every button is up.
// Within one kind the order of handlers is that of their identity, not their priority.
// Registration changes made from a callback wait until the dispatch ends.
class KTMouseDispatcher : public KTObject, public KTMouseDelegate {
public:
    KTMouseDispatcher() = default;
    ~KTMouseDispatcher() override;

    bool init();

    void addStandardDelegate(KTMouseDelegate* delegate, int priority);
    void addTargetedDelegate(KTMouseDelegate* delegate, int priority, bool swallows);
    void removeDelegate(KTMouseDelegate* delegate);
    void removeAllDelegates();

    void setDispatchEvents(bool dispatch) { dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return dispatchEvents; }

    bool ktMouseButtonPressed(int button, float x, float y) override;
    void ktMouseButtonReleased(int button, float x, float y) override;
    void ktMouseWheelMoved(int delta) override;
    void ktMouseMoved(float x, float y) override;

    KTMouseHandler* getCapturedHandler() const { return capturedHandler; }
    int getPressedButtons() const { return pressedButtons; }

private:
    using HandlerSet = std::set<KTMouseHandler*>;

    void doRemoveHandler(KTMouseDelegate* delegate);
    void syncHandlerList();
    // Calls fn on the captured handler's delegate, or on every claiming one when none is
    // captured, then on every standard one.
    template <typename Fn>
    void deliver(Fn fn);

    bool dispatchEvents = true;
    bool locked = false;
    int pressedButtons = 0;
    KTMouseHandler* capturedHandler = nullptr;
    HandlerSet targetedHandlers;
    HandlerSet standardHandlers;
    HandlerSet targetedHandlersToAdd;
    HandlerSet standardHandlersToAdd;
    std::vector<KTMouseDelegate*> delegatesToRemove;
};

} // namespace kite

#endif
