#ifndef KITE_ACTIONS_KTREPEATFOREVER_H
#define KITE_ACTIONS_KTREPEATFOREVER_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Restarts an interval action whenever it ends; never done, it ends only by removal.
class KTRepeatForever : public KTActionInterval {
public:
    KTRepeatForever();
    ~KTRepeatForever() override;

    static KTRepeatForever* create(KTActionInterval* action);
    bool initWithAction(KTActionInterval* action);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void step(float dt) override;
    bool isDone() override;
    KTRepeatForever* reverse() override;

    KTActionInterval* getInnerAction() const { return innerAction; }
    void setInnerAction(KTActionInterval* action);

private:
    KTActionInterval* innerAction;
};

} // namespace kite

#endif
