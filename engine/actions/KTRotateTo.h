#ifndef KITE_ACTIONS_KTROTATETO_H
#define KITE_ACTIONS_KTROTATETO_H

#include "engine/actions/KTActionInterval.h"

namespace kite {

// Rotates the node to an angle (degrees, x and y axes apart) the shorter way round.
class KTRotateTo : public KTActionInterval {
public:
    KTRotateTo();

    static KTRotateTo* create(float duration, float angle);
    static KTRotateTo* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angle);
    virtual bool initWithDuration(float duration, float angleX, float angleY);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

private:
    float dstAngleX;
    float startAngleX;
    float diffAngleX;
    float dstAngleY;
    float startAngleY;
    float diffAngleY;
};

// Rotates the node by an angle (degrees, x and y axes apart).
class KTRotateBy : public KTActionInterval {
public:
    KTRotateBy();

    static KTRotateBy* create(float duration, float angle);
    static KTRotateBy* create(float duration, float angleX, float angleY);
    bool initWithDuration(float duration, float angle);
    bool initWithDuration(float duration, float angleX, float angleY);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    KTActionInterval* reverse() override;

private:
    float angleX;
    float startAngleX;
    float angleY;
    float startAngleY;
};

} // namespace kite

#endif
