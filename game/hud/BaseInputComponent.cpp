/*
 * Common base of components that take touch input: it stores their touch settings and keeps static
 * books, shared by all instances, of active touches and of the component that claimed each one.
 */
#include "game/hud/BaseInputComponent.h"

#include "game/core/Utility.h"
#include "game/hud/TouchTimer.h"
#include "game/scenes/NotificationManager.h"

namespace ashvale {

std::map<int, bool> BaseInputComponent::activeTouchesArray;
int BaseInputComponent::activeTouches = 0;
std::map<int, BaseInputComponent*> BaseInputComponent::claimedTouches;
bool BaseInputComponent::firstInit = false;

BaseInputComponent::BaseInputComponent() : touchPriority(0), checkTouchForMe(false), multiTouch(false) {}

BaseInputComponent::~BaseInputComponent()
{
    // A claim must not outlive its owner.
    for (auto& claim : claimedTouches) {
        // The entry stays in the map with a null owner, so readers of claimedTouches have to
        // expect null.
        if (claim.second == this) {
            claim.second = nullptr;
        }
    }
}

bool BaseInputComponent::initInputComponentforObject(GameObject* object, int priority, const char* identifier,
                                                     int touchPriorityValue, bool checkTouch, bool multiTouchValue)
{
    // The touch settings are stored only after the base accepts the object; on failure they keep
    // their constructor values.
    if (!initForObject(object, priority, identifier)) {
        return false;
    }
    touchPriority = touchPriorityValue;
    checkTouchForMe = checkTouch;
    multiTouch = multiTouchValue;
    return true;
}

bool BaseInputComponent::isInputRefused()
{
    return Utility::isUIBlocked() || NotificationManager::sharedInstance()->isActive();
}

// Clears the maps and the counter together, since they describe the same touches, and drops the
// timer's receivers too.
void BaseInputComponent::disposeActiveTouches()
{
    activeTouchesArray.clear();
    claimedTouches.clear();
    activeTouches = 0;
    TouchTimer::sharedInstance()->unregisterTouchReceivers();
}

} // namespace ashvale
