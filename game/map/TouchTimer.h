#ifndef ASHVALE_MAP_TOUCHTIMER_H
#define ASHVALE_MAP_TOUCHTIMER_H

#include <functional>

#include "engine/base/KTNode.h"

namespace ashvale {

class GameObject;
class PlayerTouchInputComponent;

// Times the finger of the map's touch input and fires the long press after 0.3 s. One per run;
// the game scene adds it to itself and schedules its update.
class TouchTimer : public kite::KTNode {
public:
    static TouchTimer* sharedInstance();

    void registerTouchReceiver(PlayerTouchInputComponent* receiver);
    // The object that took over the current long press; it gets the release (task 10).
    void registerDelegatedTouchReceiver(GameObject* receiver);
    void unregisterTouchReceivers();

    bool isLongPressEventHandled() const { return longPressHandled; }
    float getDelay() const { return delay; }
    GameObject* getDelegatedTouchReceiver() const { return delegatedTouchReceiver; }
    void scheduleLongReleased(float x, float y);

    void update(float dt) override;
    // The clock, in seconds, that tells when a touch began; none restores the steady clock.
    void setClock(std::function<double()> clock);

private:
    TouchTimer();

    PlayerTouchInputComponent* touchReceiver;
    GameObject* delegatedTouchReceiver;
    float delay;
    bool longPressHandled;
    std::function<double()> clock;
    double touchTime;
    // The first frame after the touch began, whose time step also spans the wait before it.
    bool firstFrame;
};

} // namespace ashvale

#endif
