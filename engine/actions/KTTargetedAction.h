#ifndef KITE_ACTIONS_KTTARGETEDACTION_H
#define KITE_ACTIONS_KTTARGETEDACTION_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Runs an action on a fixed node, whatever node the targeted action itself is run on.
class KTTargetedAction : public KTActionInterval {
public:
    KTTargetedAction();
    ~KTTargetedAction() override;

    static KTTargetedAction* create(KTNode* target, KTFiniteTimeAction* action);
    bool initWithTarget(KTNode* target, KTFiniteTimeAction* action);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    // Stops only the inner action; the targeted action keeps its own target.
    void stop() override;
    void update(float time) override;

    virtual KTNode* getForcedTarget();
    virtual void setForcedTarget(KTNode* target);

private:
    KTNode* forcedTarget;
    KTFiniteTimeAction* action;
};

} // namespace kite

#endif
