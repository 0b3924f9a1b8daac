#ifndef KITE_ACTIONS_KTSCALETO_H
#define KITE_ACTIONS_KTSCALETO_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Scales the node to a scale (x and y apart), from its scale at each start.
class KTScaleTo : public KTActionInterval {
public:
    KTScaleTo();

    static KTScaleTo* create(float duration, float scale);
    static KTScaleTo* create(float duration, float scaleX, float scaleY);
    bool initWithDuration(float duration, float scale);
    bool initWithDuration(float duration, float scaleX, float scaleY);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

protected:
    float startScaleX;
    float startScaleY;
    float endScaleX;
    float endScaleY;
    float deltaX;
    float deltaY;
};

// Multiplies the node's scale by factors (kept as the end scale).
class KTScaleBy : public KTScaleTo {
public:
    static KTScaleBy* create(float duration, float scale);
    static KTScaleBy* create(float duration, float scaleX, float scaleY);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    KTActionInterval* reverse() override;
};

} // namespace kite

#endif
