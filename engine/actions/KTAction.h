#ifndef KITE_ACTIONS_KTACTION_H
#define KITE_ACTIONS_KTACTION_H

#include "engine/base/KTObject.h"

namespace kite {

class KTNode;

constexpr int kKTActionTagInvalid = -1;

// Root of every action: started on a node, stepped once per frame by the action manager and
// asked whether it is done. The plain action does nothing and is done at once.
class KTAction : public KTObject {
public:
    KTAction();
    ~KTAction() override;

    static KTAction* create();

    KTObject* copyWithZone(KTZone* zone) override;

    // Progress in [0, 1] for timed actions.
    void update(float time) override;
    virtual bool isDone();
    virtual void startWithTarget(KTNode* target);
    virtual void stop();
    virtual void step(float dt);

    const char* description();

    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }
    KTNode* getTarget() const { return target; }
    void setTarget(KTNode* node) { target = node; }
    KTNode* getOriginalTarget() const { return originalTarget; }
    void setOriginalTarget(KTNode* node) { originalTarget = node; }

protected:
    KTNode* originalTarget;
    KTNode* target;
    int tag;
};

} // namespace kite

#endif
