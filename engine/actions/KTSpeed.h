#ifndef KITE_ACTIONS_KTSPEED_H
#define KITE_ACTIONS_KTSPEED_H

#include "engine/actions/KTAction.h"

namespace kite {

class KTActionInterval;

// Runs an inner interval action with its time scaled by a speed factor; done when the inner
// action is.
class KTSpeed : public KTAction {
public:
    KTSpeed() : speed(0.0f), innerAction(nullptr) {}
    ~KTSpeed() override;

    static KTSpeed* create(KTActionInterval* action, float speed);
    bool initWithAction(KTActionInterval* action, float speed);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() override;
    virtual KTSpeed* reverse();

    float getSpeed() const { return speed; }
    // Applies from the next step on.
    void setSpeed(float value) { speed = value; }
    KTActionInterval* getInnerAction() const { return innerAction; }
    void setInnerAction(KTActionInterval* action);

protected:
    float speed;
    KTActionInterval* innerAction;
};

} // namespace kite

#endif
