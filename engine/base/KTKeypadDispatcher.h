#ifndef KITE_BASE_KTKEYPADDISPATCHER_H
#define KITE_BASE_KTKEYPADDISPATCHER_H

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTKeypadDelegate.h"
#include "engine/base/KTObject.h"
#include "engine/base/ktCArray.h"

namespace kite {

class KTArray;

// The state of one game controller as last reported. Id 0 marks a free record.
struct KTControllerInformation {
    int32_t controllerId;
    KTPoint firstPoint;
    KTPoint secondPoint;
    uint8_t state[8];
};

// Delivers the back and menu keys and key presses to every delegate, oldest first, and keeps
// the controllers' state records. Registration changes made from a callback wait until the
// dispatch ends; removals are applied before additions.
class KTKeypadDispatcher : public KTObject {
public:
    KTKeypadDispatcher();
    ~KTKeypadDispatcher() override;

    void addDelegate(KTKeypadDelegate* delegate);
    void removeDelegate(KTKeypadDelegate* delegate);
    void forceAddDelegate(KTKeypadDelegate* delegate);
    void forceRemoveDelegate(KTKeypadDelegate* delegate);
    // Whether the delegate is registered now (changes waiting for a dispatch to end not counted).
    bool hasDelegate(KTKeypadDelegate* delegate) const;

    // While set, messages and keys reach only the delegates it lets through: a modal dialog
    // keeps them from the screen beneath it. Who hears a message or key is settled before it is
    // handed out, so a dialog one delegate opens with it takes the next one, not the rest of it;
    // asked meanwhile, the answer is for the message or key being handed out.
    void setDelegateFilter(std::function<bool(KTKeypadDelegate*)> filter) { delegateFilter = std::move(filter); }
    bool letsThrough(KTKeypadDelegate* delegate) const;

    void setDispatchEvents(bool dispatch) { dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return dispatchEvents; }

    // Sends back or menu clicked, whether dispatch events is on or not.
    bool dispatchKeypadMSG(ktKeypadMSGType type);
    // Key presses and releases reach the delegates only while dispatch events is on.
    bool dispatchKeypadDown(ktKeypadCode code);
    bool dispatchKeypadUp(ktKeypadCode code);

    // Overwrites the first free record or the one of the same controller, else appends.
    void updateControllerInformation(const KTControllerInformation& info);
    const KTControllerInformation& getFirstControllerInfo() const { return controllerInfo.front(); }
    std::vector<KTControllerInformation>& getAllControllerInfo() { return controllerInfo; }

    KTArray* getDelegates() const { return delegates; }

private:
    template <typename Fn>
    void dispatch(Fn fn);

    KTArray* delegates;
    bool locked;
    bool toAdd;
    bool toRemove;
    bool dispatchEvents;
    ktCArray* handlersToAdd;
    ktCArray* handlersToRemove;
    std::vector<KTControllerInformation> controllerInfo;
    std::function<bool(KTKeypadDelegate*)> delegateFilter;
    // The delegates hearing the message or key being handed out.
    std::vector<KTKeypadDelegate*> hearing;
};

} // namespace kite

#endif
