#ifndef ASHVALE_MAP_PLAYERTOUCHINPUTCOMPONENT_H
#define ASHVALE_MAP_PLAYERTOUCHINPUTCOMPONENT_H

#include "engine/base/KTGeometry.h"
#include "game/core/IGameEventReceiver.h"
#include "game/map/BaseInputComponent.h"

namespace ashvale {

// The map's gesture recogniser: tap (6), long press (8, through the timer) and its release (10),
// one-finger drag (13, 16) with drag end and glide (14, 17), two-finger pan (16) and pinch (15),
// all sent as tasks to the owner. It also keeps the interface block count over the begin and
// end events of animations and popups.
class PlayerTouchInputComponent : public BaseInputComponent, public IGameEventReceiver {
public:
    PlayerTouchInputComponent();
    ~PlayerTouchInputComponent() override;

    bool initInputComponentforObject(GameObject* object, int priority, const char* identifier, int touchPriority,
                                     bool checkTouchForMe, bool multiTouch) override;
    void enableComponent() override;
    void disableComponent() override;
    void removeComponent() override;

    void ktTouchesBegan(kite::KTSet* touches, kite::KTEvent* event) override;
    void ktTouchesMoved(kite::KTSet* touches, kite::KTEvent* event) override;
    void ktTouchesEnded(kite::KTSet* touches, kite::KTEvent* event) override;
    void ktTouchesCancelled(kite::KTSet* touches, kite::KTEvent* event) override;
    void handleEvent(const Message& message) override;

    bool isTouchForMe(const kite::KTPoint& point);
    // Task 8 with the start point to the owner.
    void scheduleLongPress();

private:
    void touchesFinished(kite::KTSet* touches, bool cancelled);

    GameObject* owner;
    kite::KTPoint startPoint;
    kite::KTPoint lastPoint;
    bool dragging;
    int gestureMode;
    double previousDistance;
    kite::KTPoint midpoint;
};

} // namespace ashvale

#endif
