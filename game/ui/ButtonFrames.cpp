/*
 * Looks up sprite frames in the shared cache and puts them on sprites, with null standing for a
 * missing frame all the way through. The logged and the retained lookup both rest on the optional
 * one, so null names are caught in one place.
 */
#include "game/ui/ButtonFrames.h"

#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"

namespace ashvale {

kite::KTSpriteFrame* ButtonFrames::frameByName(const char* name)
{
    kite::KTSpriteFrame* frame = optionalFrameByName(name);
    if (frame == nullptr && name != nullptr) {
        kite::KTLog("Error: button frame %s is not in the sprite-frame cache", name);
    }
    return frame;
}

kite::KTSpriteFrame* ButtonFrames::optionalFrameByName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    return kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
}

// Takes a reference just when a frame was found, so a caller owes one release for a non-null
// result and none for null.
kite::KTSpriteFrame* ButtonFrames::retainedFrameByName(const char* name, bool optional)
{
    kite::KTSpriteFrame* frame = optional ? optionalFrameByName(name) : frameByName(name);
    if (frame != nullptr) {
        frame->retain();
    }
    return frame;
}

kite::KTSprite* ButtonFrames::spriteWithFrame(kite::KTSpriteFrame* frame)
{
    return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : kite::KTSprite::create();
}

void ButtonFrames::show(kite::KTSprite* sprite, kite::KTSpriteFrame* frame)
{
    if (sprite != nullptr && frame != nullptr) {
        sprite->setDisplayFrame(frame);
    }
}

} // namespace ashvale
