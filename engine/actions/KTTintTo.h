#ifndef KITE_ACTIONS_KTTINTTO_H
#define KITE_ACTIONS_KTTINTTO_H

#include <cstdint>

#include "engine/actions/KTActionInterval.h"
#include "engine/base/KTTypes.h"

namespace kite {

// The tints act only on nodes with colour and opacity (KTRGBAProtocol); on others they change
// nothing and only take their time. Channels outside 0..255 clamp.

// Tints the node from its colour at the start to a colour.
class KTTintTo : public KTActionInterval {
public:
    KTTintTo() : to{0, 0, 0}, from{0, 0, 0} {}

    static KTTintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;

private:
    ktColor3B to;
    ktColor3B from;
};

// Tints the node by signed amounts per channel.
class KTTintBy : public KTActionInterval {
public:
    KTTintBy() : deltaR(0), deltaG(0), deltaB(0), fromR(0), fromG(0), fromB(0) {}

    static KTTintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen,
                            int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    KTObject* copyWithZone(KTZone* zone) override;
    void startWithTarget(KTNode* target) override;
    void update(float time) override;
    KTActionInterval* reverse() override;

private:
    int16_t deltaR;
    int16_t deltaG;
    int16_t deltaB;
    int16_t fromR;
    int16_t fromG;
    int16_t fromB;
};

} // namespace kite

#endif
