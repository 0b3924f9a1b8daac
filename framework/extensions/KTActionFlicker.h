#ifndef QVUTIL_KTACTIONFLICKER_H
#define QVUTIL_KTACTIONFLICKER_H

#include "engine/actions/KTActionInterval.h"

namespace qvutil {

// Toggles its target's visibility on every step: visible after the first, hidden after the second.
class KTActionFlicker : public kite::KTActionInterval
{
public:
    KTActionFlicker();

    // Not autoreleased: the caller holds the one reference. Null when initialisation fails.
    static KTActionFlicker* createWithDuration(float seconds);
    static KTActionFlicker* actionWithDuration(float seconds);

    void update(float time) override;

private:
    bool visible;
};

} // namespace qvutil

#endif
