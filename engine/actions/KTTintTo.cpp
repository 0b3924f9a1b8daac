/*
 * Tints a node by linear interpolation per colour channel. startWithTarget stores the node's
 * colour, and each update computes from that stored colour rather than from the last one shown, so
 * rounding and clamping do not build up over frames. Both tints write through setColor, which
 * narrows the float channels to bytes.
 */
#include "engine/actions/KTTintTo.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNodeRGBA.h"

namespace kite {

namespace {

// Sets the node's colour from three channels computed in floats; nodes without colour are
// left alone.
void setColor(KTNode* node, float red, float green, float blue)
{
    // The cast also gives null for a null node, so an update without a target passes quietly.
    KTRGBAProtocol* rgba = dynamic_cast<KTRGBAProtocol*>(node);
    if (rgba != nullptr) {
        rgba->setColor({ktClampToByte(red), ktClampToByte(green), ktClampToByte(blue)});
    }
}

} // namespace

KTTintTo* KTTintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    KTTintTo* action = new KTTintTo();
    action->initWithDuration(duration, red, green, blue);
    action->autorelease();
    return action;
}

bool KTTintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    KTActionInterval::initWithDuration(duration);
    to = {red, green, blue};
    return true;
}

KTObject* KTTintTo::copyWithZone(KTZone* zone)
{
    KTTintTo* copy = ktCopyTarget<KTTintTo>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The start colour is not copied; the copy reads it from its own node when started.
    copy->initWithDuration(duration, to.r, to.g, to.b);
    return copy;
}

void KTTintTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    KTRGBAProtocol* rgba = dynamic_cast<KTRGBAProtocol*>(node);
    if (rgba != nullptr) {
        from = rgba->getColor();
    }
}

void KTTintTo::update(float t)
{
    // The difference may be negative: going from 200 to 100, t = 0.25 gives 175.
    setColor(target, from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
             from.b + (to.b - from.b) * t);
}

KTTintBy* KTTintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen,
                           int16_t deltaBlue)
{
    KTTintBy* action = new KTTintBy();
    action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    action->autorelease();
    return action;
}

bool KTTintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen,
                                int16_t deltaBlue)
{
    KTActionInterval::initWithDuration(duration);
    deltaR = deltaRed;
    deltaG = deltaGreen;
    deltaB = deltaBlue;
    return true;
}

KTObject* KTTintBy::copyWithZone(KTZone* zone)
{
    KTTintBy* copy = ktCopyTarget<KTTintBy>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    copy->initWithDuration(duration, deltaR, deltaG, deltaB);
    return copy;
}

void KTTintBy::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    KTRGBAProtocol* rgba = dynamic_cast<KTRGBAProtocol*>(node);
    if (rgba != nullptr) {
        const ktColor3B& color = rgba->getColor();
        // Held in signed 16 bits, like the amounts.
        fromR = color.r;
        fromG = color.g;
        fromB = color.b;
    }
}

void KTTintBy::update(float t)
{
    // The sum may leave the byte range on the way: 200 plus 100 at t = 0.8 is 280, shown as 255.
    setColor(target, fromR + deltaR * t, fromG + deltaG * t, fromB + deltaB * t);
}

KTActionInterval* KTTintBy::reverse()
{
    // The negated amounts apply to the colour found when the reverse starts. If 200 plus 100 was
    // clamped to 255, reversing it ends at 155, not 200.
    return KTTintBy::create(duration, static_cast<int16_t>(-deltaR), static_cast<int16_t>(-deltaG),
                            static_cast<int16_t>(-deltaB));
}

} // namespace kite
