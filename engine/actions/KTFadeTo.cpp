/*
 * Fades a node's opacity by turning the progress of an interval action into a value from 0 to 255.
 * The updates go through setOpacity, which clamps the value and skips nodes without opacity.
 * Fading in and fading out reverse into each other, while KTFadeTo must be started before it is
 * updated, as it reads its first opacity then.
 */
#include "engine/actions/KTFadeTo.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTNodeRGBA.h"

namespace kite {

namespace {

template <typename T>
T* createFade(float duration)
{
    T* action = new T();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

template <typename T>
T* copyFade(KTActionInterval* original, KTZone* zone)
{
    T* copy = ktCopyTarget<T>(zone);
    KTZone copyZone(copy);
    // The qualified call bypasses virtual dispatch; a plain call would reach the fade's own
    // copyWithZone, which calls this function again without end.
    original->KTActionInterval::copyWithZone(&copyZone);
    return copy;
}

void setOpacity(KTNode* node, float opacity)
{
    // The cast also gives null for a null node, so a fade without a target does nothing.
    KTRGBAProtocol* rgba = dynamic_cast<KTRGBAProtocol*>(node);
    if (rgba != nullptr) {
        rgba->setOpacity(ktClampToByte(opacity));
    }
}

} // namespace

KTFadeIn* KTFadeIn::create(float duration)
{
    return createFade<KTFadeIn>(duration);
}

KTObject* KTFadeIn::copyWithZone(KTZone* zone)
{
    return copyFade<KTFadeIn>(this, zone);
}

void KTFadeIn::update(float t)
{
    setOpacity(target, 255.0f * t);
}

KTActionInterval* KTFadeIn::reverse()
{
    return KTFadeOut::create(duration);
}

KTFadeOut* KTFadeOut::create(float duration)
{
    return createFade<KTFadeOut>(duration);
}

KTObject* KTFadeOut::copyWithZone(KTZone* zone)
{
    return copyFade<KTFadeOut>(this, zone);
}

void KTFadeOut::update(float t)
{
    setOpacity(target, 255.0f * (1.0f - t));
}

KTActionInterval* KTFadeOut::reverse()
{
    return KTFadeIn::create(duration);
}

KTFadeTo* KTFadeTo::create(float duration, uint8_t opacity)
{
    KTFadeTo* action = new KTFadeTo();
    action->initWithDuration(duration, opacity);
    action->autorelease();
    return action;
}

bool KTFadeTo::initWithDuration(float duration, uint8_t opacity)
{
    KTActionInterval::initWithDuration(duration);
    toOpacity = opacity;
    return true;
}

KTObject* KTFadeTo::copyWithZone(KTZone* zone)
{
    KTFadeTo* copy = copyFade<KTFadeTo>(this, zone);
    // fromOpacity is left out, since the copy reads it from its own node when started.
    copy->initWithDuration(duration, toOpacity);
    return copy;
}

void KTFadeTo::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    KTRGBAProtocol* rgba = dynamic_cast<KTRGBAProtocol*>(node);
    if (rgba != nullptr) {
        fromOpacity = rgba->getOpacity();
    }
}

void KTFadeTo::update(float t)
{
    // The bytes are promoted to int, so the difference may be negative: from 200 to 50 at t = 0.5
    // gives 200 - 75 = 125.
    setOpacity(target, fromOpacity + (toOpacity - fromOpacity) * t);
}

} // namespace kite
