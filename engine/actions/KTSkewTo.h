#ifndef KITE_ACTIONS_KTSKEWTO_H
#define KITE_ACTIONS_KTSKEWTO_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Skews the node to angles (degrees) the shorter way round. The start skew x is reduced by 180
// and the start skew y by 360.
class KTSkewTo : public KTActionInterval {
public:
    KTSkewTo();

    static KTSkewTo* create(float duration, float skewX, float skewY);
    virtual bool initWithDuration(float duration, float skewX, float skewY);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

protected:
    // The amounts of a skew by.
    float skewX;
    float skewY;
    float startSkewX;
    float startSkewY;
    float endSkewX;
    float endSkewY;
    float deltaX;
    float deltaY;
};

// Skews the node by angles, starting from the reduced skew like a skew to.
class KTSkewBy : public KTSkewTo {
public:
    static KTSkewBy* create(float duration, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float duration, float deltaSkewX, float deltaSkewY) override;

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    KTActionInterval* reverse() override;
};

} // namespace kite

#endif
