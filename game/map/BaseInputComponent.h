#ifndef ASHVALE_MAP_BASEINPUTCOMPONENT_H
#define ASHVALE_MAP_BASEINPUTCOMPONENT_H

#include <map>

#include "engine/base/KTTouchDelegate.h"
#include "game/core/Component.h"

namespace ashvale {

// A component that takes touches from the engine's standard touch dispatch. The touch
// bookkeeping is shared by every input component: which touch ids are down and counted, and
// which component owns each one.
class BaseInputComponent : public Component, public kite::KTStandardTouchDelegate {
public:
    BaseInputComponent();
    ~BaseInputComponent() override;

    template <class T>
    static T* createInputComponentForObject(GameObject* object, int priority, const char* identifier,
                                            int touchPriority, bool checkTouchForMe, bool multiTouch)
    {
        T* component = new T();
        if (!component->initInputComponentforObject(object, priority, identifier, touchPriority, checkTouchForMe,
                                                    multiTouch)) {
            component->release();
            return nullptr;
        }
        component->autorelease();
        return component;
    }

    virtual bool initInputComponentforObject(GameObject* object, int priority, const char* identifier,
                                             int touchPriority, bool checkTouchForMe, bool multiTouch);

    // Forgets every touch and claim and clears the long-press timer.
    static void disposeActiveTouches();
    static int getActiveTouches() { return activeTouches; }
    // Map input waits while the interface is blocked or the notification layer shows something.
    static bool isInputRefused();
    // Whether a notification over the match holds the input; the notification manager installs it.
    static void setNotificationCheck(bool (*check)()) { notificationCheck = check; }

protected:
    static std::map<int, bool> activeTouchesArray;
    static int activeTouches;
    static std::map<int, BaseInputComponent*> claimedTouches;
    static bool firstInit;
    static inline bool (*notificationCheck)() = nullptr;

    int touchPriority;
    bool checkTouchForMe;
    bool multiTouch;
};

} // namespace ashvale

#endif
