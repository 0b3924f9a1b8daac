#ifndef KITE_ACTIONS_EXTRAACTION_H
#define KITE_ACTIONS_EXTRAACTION_H

#include "engine/actions/KTFiniteTimeAction.h"

namespace kite {

// An empty filler of duration 0 that pairs a lone action in a sequence or spawn.
class ExtraAction : public KTFiniteTimeAction {
public:
    static ExtraAction* create();

    // A new filler; the zone and the tag are not used.
    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    void step(float dt) override;
    ExtraAction* reverse() override;
};

} // namespace kite

#endif
