#ifndef KITE_BASE_KTMOUSEHANDLER_H
#define KITE_BASE_KTMOUSEHANDLER_H

#include "engine/base/KTObject.h"

namespace kite {

class KTMouseDelegate;

// A registration of a mouse delegate. Priority and swallowing are stored only: the
// dispatcher's order does not depend on them.
class KTMouseHandler : public KTObject {
public:
    ~KTMouseHandler() override;

    static KTMouseHandler* handlerWithDelegate(KTMouseDelegate* delegate, int priority, bool swallows);
    virtual bool initWithDelegate(KTMouseDelegate* delegate, int priority, bool swallows);

    KTMouseDelegate* getDelegate() const { return delegate; }
    void setDelegate(KTMouseDelegate* delegate);
    int getPriority() const { return priority; }
    void setPriority(int value) { priority = value; }
    bool isSwallowsTouches() const { return swallows; }

    bool operator<(const KTMouseHandler& other) const { return priority < other.priority; }

private:
    KTMouseHandler() = default;

    KTMouseDelegate* delegate = nullptr;
    bool swallows = false;
    int priority = 0;
};

} // namespace kite

#endif
