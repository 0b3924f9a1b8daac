#ifndef ASHVALE_UI_KTENABLETOUCHES_H
#define ASHVALE_UI_KTENABLETOUCHES_H

#include "engine/actions/KTActionInstant.h"

namespace ashvale {

// An instant action that switches the engine's touch dispatching on or off when it runs, so that
// a sequence can block touches during an animation and release them at its end.
class KTEnableTouches : public kite::KTActionInstant
{
public:
    static KTEnableTouches* action(bool enable);
    bool init(bool enable);

    void startWithTarget(kite::KTNode* target) override;
    kite::KTFiniteTimeAction* reverse() override;
    kite::KTObject* copyWithZone(kite::KTZone* zone) override;

    bool isEnabling() const { return enable; }

private:
    bool enable = true;
};

} // namespace ashvale

#endif
