#ifndef KITE_ACTIONS_KTFADETO_H
#define KITE_ACTIONS_KTFADETO_H

#include <cstdint>

#include "engine/actions/KTActionInterval.h"

namespace kite {

// The fades act only on nodes with colour and opacity (KTRGBAProtocol); on others they change
// nothing and only take their time. Opacities outside 0..255 (from overshooting easing) clamp.

// Fades the node in from 0 to 255, whatever its opacity.
class KTFadeIn : public KTActionInterval {
public:
    static KTFadeIn* create(float duration);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Fades the node out from 255 to 0, whatever its opacity.
class KTFadeOut : public KTActionInterval {
public:
    static KTFadeOut* create(float duration);

    KTObject* copyWithZone(KTZone* zone) override;
    void update(float time) override;
    KTActionInterval* reverse() override;
};

// Fades the node from its opacity at the start to an opacity.
class KTFadeTo : public KTActionInterval {
public:
    KTFadeTo() : toOpacity(0), fromOpacity(0) {}

    static KTFadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

private:
    uint8_t toOpacity;
    uint8_t fromOpacity;
};

} // namespace kite

#endif
