/*
 * Holds the touch state shared by the input components and the setup of each one. A component
 * starts with neutral settings, gets its real ones from initInputComponentforObject, and gives up
 * its claims when destroyed.
 */
#include "game/map/BaseInputComponent.h"

#include "game/core/Utility.h"
#include "game/map/TouchTimer.h"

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
        if (claim.second == this) {
            // The entry stays with a null owner, since erasing it here would invalidate the loop's
            // iterator; code reading claimedTouches must expect null.
            claim.second = nullptr;
        }
    }
}

bool BaseInputComponent::initInputComponentforObject(GameObject* object, int priority, const char* identifier,
                                                     int touchPriorityValue, bool checkTouch, bool multiTouchValue)
{
    // On failure the constructor's defaults stay, and createInputComponentForObject releases the
    // component.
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
    // With no check installed, only a blocked interface refuses input.
    return Utility::isUIBlocked() || (notificationCheck != nullptr && notificationCheck());
}

void BaseInputComponent::disposeActiveTouches()
{
    activeTouchesArray.clear();
    claimedTouches.clear();
    // Reset together with the map, so the count matches its emptied entries.
    activeTouches = 0;
    TouchTimer::sharedInstance()->unregisterTouchReceivers();
}

} // namespace ashvale
