/*
 * Holds a sprite frame and a user info dictionary by reference count, together with a delay in
 * units; the setters exchange the held references and the destructor releases what is left.
 */
#include "engine/actions/KTAnimationFrame.h"

#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSpriteFrame.h"

namespace kite {

KTAnimationFrame::KTAnimationFrame() : spriteFrame(nullptr), delayUnits(0.0f), userInfo(nullptr) {}

KTAnimationFrame::~KTAnimationFrame()
{
    if (spriteFrame != nullptr) {
        spriteFrame->release();
    }
    if (userInfo != nullptr) {
        userInfo->release();
    }
}

bool KTAnimationFrame::initWithSpriteFrame(KTSpriteFrame* frame, float units, KTDictionary* info)
{
    setSpriteFrame(frame);
    setDelayUnits(units);
    setUserInfo(info);
    return true;
}

void KTAnimationFrame::setSpriteFrame(KTSpriteFrame* frame)
{
    ktSetRetained(spriteFrame, frame);
}

void KTAnimationFrame::setUserInfo(KTDictionary* info)
{
    ktSetRetained(userInfo, info);
}

// The copy gets its own sprite frame and user info, not shared ones. Each is autoreleased, so once
// the setters retain it the copy is its lasting owner.
KTObject* KTAnimationFrame::copyWithZone(KTZone* zone)
{
    KTAnimationFrame* copy = ktCopyTarget<KTAnimationFrame>(zone);
    copy->initWithSpriteFrame(ktAutoreleasedCopy(spriteFrame), delayUnits, ktAutoreleasedCopy(userInfo));
    return copy;
}

} // namespace kite
