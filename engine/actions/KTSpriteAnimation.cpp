// KTSprite's side of the animation cache: showing a frame of a named animation, defined beside
// the animations so that the sprite's own folder stays below them.
#include "engine/render/KTSprite.h"

#include <string>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteFrame.h"

namespace kite {

void KTSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex)
{
    KTAnimation* animation = KTAnimationCache::sharedAnimationCache()->animationByName(animationName);
    KTArray* frames = animation != nullptr ? animation->getFrames() : nullptr;
    if (frames == nullptr || frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= frames->count()) {
        KTLog("Error: %s", (std::string("KTSprite: no frame ") + std::to_string(frameIndex) + " in animation '" +
                            (animationName != nullptr ? animationName : "") + "'")
                               .c_str());
        return;
    }
    setDisplayFrame(static_cast<KTAnimationFrame*>(frames->objectAtIndex(frameIndex))->getSpriteFrame());
}

} // namespace kite
