#ifndef KITE_BASE_KTKEYPADHANDLER_H
#define KITE_BASE_KTKEYPADHANDLER_H

#include "engine/base/KTObject.h"

namespace kite {

class KTKeypadDelegate;

// A registration of a keypad delegate; it keeps the delegate alive.
class KTKeypadHandler : public KTObject {
public:
    ~KTKeypadHandler() override;

    static KTKeypadHandler* handlerWithDelegate(KTKeypadDelegate* delegate);
    virtual bool initWithDelegate(KTKeypadDelegate* delegate);

    KTKeypadDelegate* getDelegate() const { return delegate; }
    void setDelegate(KTKeypadDelegate* delegate);

private:
    KTKeypadHandler() = default;

    KTKeypadDelegate* delegate = nullptr;
};

} // namespace kite

#endif
