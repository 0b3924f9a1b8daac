#ifndef QVUTIL_EXTENSIONS_KTACTIONSUICIDE_H
#define QVUTIL_EXTENSIONS_KTACTIONSUICIDE_H

#include "engine/actions/KTActionInstant.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNode.h"

namespace qvutil {

// An instant action that takes its target (a node of type T) off its parent, with clean-up,
// when it starts: the last step of a one-shot effect.
template <class T>
class KTActionSuicide : public kite::KTActionInstant {
public:
    static KTActionSuicide* create()
    {
        KTActionSuicide* action = new KTActionSuicide();
        action->autorelease();
        return action;
    }

    void startWithTarget(kite::KTNode* node) override
    {
        kite::KTActionInstant::startWithTarget(node);
        if (T* own = dynamic_cast<T*>(node)) {
            own->removeFromParentAndCleanup(true);
        }
    }

    kite::KTObject* copyWithZone(kite::KTZone* zone) override
    {
        KTActionSuicide* copy = kite::ktCopyTarget<KTActionSuicide>(zone);
        kite::KTZone copyZone(copy);
        kite::KTActionInstant::copyWithZone(&copyZone);
        return copy;
    }

    kite::KTFiniteTimeAction* reverse() override { return create(); }
};

} // namespace qvutil

#endif
