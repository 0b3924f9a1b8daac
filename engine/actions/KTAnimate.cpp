/*
 * Turns an action's progress into the sprite frame to show. Init derives one start fraction per
 * frame from the delay units; update scales progress by the loop count, keeps the fraction and
 * shows the frames whose start has been reached. nextFrame and executedLoops carry the position
 * from step to step and are reset at init and at start. Stopping puts the earlier frame back if
 * the animation asks for it.
 */
#include "engine/actions/KTAnimate.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTNode.h"
#include "engine/base/ktRetained.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteProtocol.h"

namespace kite {

namespace {

KTSpriteProtocol* spriteOf(KTNode* node)
{
    return dynamic_cast<KTSpriteProtocol*>(node);
}

// The frames of the animation up to the first null entry.
unsigned int frameCount(KTArray* frames)
{
    unsigned int count = 0;
    while (frames != nullptr && count < frames->count() && frames->objectAtIndex(count) != nullptr) {
        ++count;
    }
    return count;
}

} // namespace

KTAnimate::KTAnimate() : animation(nullptr), nextFrame(0), originalFrame(nullptr), executedLoops(0) {}

KTAnimate::~KTAnimate()
{
    if (animation != nullptr) {
        animation->release();
    }
    if (originalFrame != nullptr) {
        originalFrame->release();
    }
}

KTAnimate* KTAnimate::create(KTAnimation* animation)
{
    KTAnimate* action = new KTAnimate();
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

bool KTAnimate::initWithAnimation(KTAnimation* value)
{
    float singleDuration = value->getDuration();
    // The action spans all loops: a 2 second animation with 3 loops lasts 6 seconds.
    initWithDuration(singleDuration * value->getLoops());
    nextFrame = 0;
    setAnimation(value);
    ktSetRetained<KTSpriteFrame>(originalFrame, nullptr);
    executedLoops = 0;

    KTArray* frames = value->getFrames();
    unsigned int count = frameCount(frames);
    float totalUnits = value->getTotalDelayUnits();
    splitTimes.clear();
    splitTimes.reserve(count);
    float accumulatedUnits = 0.0f;
    for (unsigned int i = 0; i < count; ++i) {
        // A loop of no length (delay 0 or no delay units) would divide by zero: its frames then
        // start where their units place them, or all at 0.
        float split = 0.0f;
        if (singleDuration != 0.0f) {
            float unit = singleDuration / totalUnits;
            // Delay units 1, 2 and 1 in a loop of 2 seconds give a unit of 0.5 and splits of 0,
            // 0.25 and 0.75.
            split = (unit * accumulatedUnits) / singleDuration;
        } else if (totalUnits != 0.0f) {
            split = accumulatedUnits / totalUnits;
        }
        splitTimes.push_back(split);
        // Added after the push, because a split marks where its frame starts, not where it ends.
        accumulatedUnits += static_cast<KTAnimationFrame*>(frames->objectAtIndex(i))->getDelayUnits();
    }
    return true;
}

void KTAnimate::setAnimation(KTAnimation* value)
{
    ktSetRetained(animation, value);
}

KTObject* KTAnimate::copyWithZone(KTZone* zone)
{
    KTAnimate* copy = ktCopyTarget<KTAnimate>(zone);
    KTZone copyZone(copy);
    KTActionInterval::copyWithZone(&copyZone);
    // The copy plays its own copy of the animation; going through init also rebuilds the split
    // times and clears the playback state.
    copy->initWithAnimation(ktAutoreleasedCopy(animation));
    return copy;
}

void KTAnimate::startWithTarget(KTNode* node)
{
    KTActionInterval::startWithTarget(node);
    ktSetRetained<KTSpriteFrame>(originalFrame, nullptr);
    KTSpriteProtocol* sprite = spriteOf(node);
    if (animation->getRestoreOriginalFrame() && sprite != nullptr) {
        // Held with a reference of its own, so the frame stays alive while the sprite shows
        // others.
        ktSetRetained(originalFrame, sprite->displayFrame());
    }
    nextFrame = 0;
    executedLoops = 0;
}

void KTAnimate::stop()
{
    KTSpriteProtocol* sprite = spriteOf(target);
    if (animation->getRestoreOriginalFrame() && sprite != nullptr) {
        sprite->setDisplayFrame(originalFrame);
    }
    KTActionInterval::stop();
}

void KTAnimate::update(float t)
{
    // With 3 loops, t = 0.5 becomes 1.5: loop number 1, fraction 0.5. Entering a new loop rewinds
    // nextFrame so its frames are shown again. t = 1 skips the scaling, since wrapping it would
    // give 0 and lose the last frames.
    if (t < 1.0f) {
        t *= animation->getLoops();
        unsigned int loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > executedLoops) {
            nextFrame = 0;
            ++executedLoops;
        }
        t = fmodf(t, 1.0f);
    }
    KTArray* frames = animation->getFrames();
    KTSpriteProtocol* sprite = spriteOf(target);
    // The animation's frames may have been replaced since the split times were made.
    int count = static_cast<int>(std::min<size_t>(splitTimes.size(), frames->count()));
    for (int i = nextFrame; i < count; ++i) {
        // A long step can pass several starts; each frame due is set in turn, so the latest one
        // stays visible.
        if (splitTimes[i] > t) {
            break;
        }
        if (sprite != nullptr) {
            sprite->setDisplayFrame(static_cast<KTAnimationFrame*>(frames->objectAtIndex(i))->getSpriteFrame());
        }
        nextFrame = i + 1;
    }
}

KTActionInterval* KTAnimate::reverse()
{
    KTArray* frames = animation->getFrames();
    // The frames are copied into a new array, so the reversed action leaves this animation's list
    // as it is.
    KTArray* reversed = KTArray::createWithCapacity(frames->count());
    for (int i = static_cast<int>(frames->count()) - 1; i >= 0; --i) {
        KTObject* frame = frames->objectAtIndex(i);
        if (frame == nullptr) {
            break;
        }
        reversed->addObject(ktAutoreleasedCopy(frame));
    }
    KTAnimation* backwards = KTAnimation::create(reversed, animation->getDelayPerUnit(), animation->getLoops());
    backwards->setRestoreOriginalFrame(animation->getRestoreOriginalFrame());
    return KTAnimate::create(backwards);
}

} // namespace kite
