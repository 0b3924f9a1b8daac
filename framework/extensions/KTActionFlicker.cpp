/*
 * Flips a flag at each update and passes it to the target, ignoring the time given, so the flicker
 * rate follows the update rate.
 */
#include "framework/extensions/KTActionFlicker.h"

#include "engine/base/KTNode.h"

namespace qvutil {

KTActionFlicker::KTActionFlicker() : visible(false) {}

KTActionFlicker* KTActionFlicker::createWithDuration(float seconds)
{
    KTActionFlicker* action = new KTActionFlicker();
    if (!action->initWithDuration(seconds)) {
        delete action;
        return nullptr;
    }
    return action;
}

KTActionFlicker* KTActionFlicker::actionWithDuration(float seconds)
{
    return createWithDuration(seconds);
}

void KTActionFlicker::update(float)
{
    // Flips even without a target.
    visible = !visible;
    if (target != nullptr) {
        target->setVisible(visible);
    }
}

} // namespace qvutil
