#ifndef KITE_BASE_KTTOUCHHANDLER_H
#define KITE_BASE_KTTOUCHHANDLER_H

#include "engine/base/KTObject.h"

namespace kite {

class KTSet;
class KTTouchDelegate;

// A registration of a touch delegate with the dispatcher; it keeps the delegate alive.
class KTTouchHandler : public KTObject {
public:
    ~KTTouchHandler() override;

    static KTTouchHandler* handlerWithDelegate(KTTouchDelegate* delegate, int priority);
    virtual bool initWithDelegate(KTTouchDelegate* delegate, int priority);

    KTTouchDelegate* getDelegate() const { return delegate; }
    void setDelegate(KTTouchDelegate* delegate);
    int getPriority() const { return priority; }
    void setPriority(int value) { priority = value; }
    int getEnabledSelectors() const { return enabledSelectors; }
    void setEnalbedSelectors(int value) { enabledSelectors = value; }

protected:
    KTTouchHandler();

    KTTouchDelegate* delegate;
    int priority;
    int enabledSelectors;
};

// A handler that receives every touch left over by the claiming handlers, as a set.
class KTStandardTouchHandler : public KTTouchHandler {
public:
    static KTStandardTouchHandler* handlerWithDelegate(KTTouchDelegate* delegate, int priority);
};

// A handler that claims single touches as they begin and may hide them from the handlers after it.
class KTTargetedTouchHandler : public KTTouchHandler {
public:
    ~KTTargetedTouchHandler() override;

    static KTTargetedTouchHandler* handlerWithDelegate(KTTouchDelegate* delegate, int priority, bool swallows);
    bool initWithDelegate(KTTouchDelegate* delegate, int priority, bool swallows);

    bool isSwallowsTouches() const { return swallowsTouches; }
    void setSwallowsTouches(bool value) { swallowsTouches = value; }
    // The touches this handler claimed that have not ended yet.
    KTSet* getClaimedTouches() const { return claimedTouches; }

private:
    KTTargetedTouchHandler();

    bool swallowsTouches;
    KTSet* claimedTouches;
};

} // namespace kite

#endif
