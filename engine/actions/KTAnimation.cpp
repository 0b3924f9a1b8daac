/*
 * Keeps an ordered list of animation frames along with the sum of their delay units. Both init
 * paths install a new array and zero the sum before adding frames one at a time, so list and sum
 * grow together. The array must be in place before a frame is added. Input arrays are read up to
 * their first null entry and are not kept themselves.
 */
#include "engine/actions/KTAnimation.h"

#include "engine/actions/KTAnimationFrame.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTArray.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"

namespace kite {

namespace {

// Holds the steps shared by the create methods. The result is autoreleased, so a caller that keeps
// it must retain it.
template <typename Init>
KTAnimation* createAnimation(Init init)
{
    KTAnimation* animation = new KTAnimation();
    init(animation);
    animation->autorelease();
    return animation;
}

// Calls `body` for each object of the array, stopping at the first null one.
template <typename T, typename Body>
void forEachUntilNull(KTArray* array, Body body)
{
    if (array == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < array->count(); ++i) {
        KTObject* object = array->objectAtIndex(i);
        if (object == nullptr) {
            return;
        }
        body(static_cast<T*>(object));
    }
}

} // namespace

KTAnimation::KTAnimation()
    : totalDelayUnits(0.0f), delayPerUnit(0.0f), frames(nullptr), restoreOriginalFrame(false), loops(0)
{
}

KTAnimation::~KTAnimation()
{
    if (frames != nullptr) {
        frames->release();
    }
}

KTAnimation* KTAnimation::create()
{
    return createAnimation([](KTAnimation* animation) { animation->init(); });
}

KTAnimation* KTAnimation::createWithSpriteFrames(KTArray* spriteFrames, float delay)
{
    return createAnimation([=](KTAnimation* animation) { animation->initWithSpriteFrames(spriteFrames, delay); });
}

KTAnimation* KTAnimation::create(KTArray* animationFrames, float delayPerUnit, unsigned int loops)
{
    return createAnimation([=](KTAnimation* animation) {
        animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops);
    });
}

bool KTAnimation::init()
{
    // A null array adds nothing, which leaves an empty list, one loop and a total of 0 units.
    return initWithSpriteFrames(nullptr, 0.0f);
}

bool KTAnimation::initWithSpriteFrames(KTArray* spriteFrames, float delay)
{
    loops = 1;
    delayPerUnit = delay;
    totalDelayUnits = 0.0f;
    setFrames(KTArray::create());
    forEachUntilNull<KTSpriteFrame>(spriteFrames, [this](KTSpriteFrame* frame) { addSpriteFrame(frame); });
    return true;
}

bool KTAnimation::initWithAnimationFrames(KTArray* animationFrames, float perUnit, unsigned int loopCount)
{
    delayPerUnit = perUnit;
    loops = loopCount;
    totalDelayUnits = 0.0f;
    setFrames(KTArray::create());
    forEachUntilNull<KTAnimationFrame>(animationFrames, [this](KTAnimationFrame* frame) {
        // The frame objects are shared with the input array, not copied. Units of 1, 2 and 1 bring
        // the total to 4.
        frames->addObject(frame);
        totalDelayUnits += frame->getDelayUnits();
    });
    return true;
}

void KTAnimation::setFrames(KTArray* animationFrames)
{
    // Swaps the array only; totalDelayUnits is not recounted from the new frames.
    ktSetRetained(frames, animationFrames);
}

void KTAnimation::addSpriteFrame(KTSpriteFrame* spriteFrame)
{
    KTAnimationFrame* frame = new KTAnimationFrame();
    // Each sprite frame weighs one unit, matching the 1 added to the total below.
    frame->initWithSpriteFrame(spriteFrame, 1.0f, nullptr);
    frames->addObject(frame);
    // Gives up the reference from `new`, leaving the array to own the frame.
    frame->release();
    totalDelayUnits += 1.0f;
}

void KTAnimation::addSpriteFrameWithFileName(const char* fileName)
{
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(fileName);
    if (texture == nullptr) {
        KTLog("Warning: KTAnimation: image '%s' could not be loaded; no frame added.", fileName);
        return;
    }
    // The rectangle starts at the origin and spans the content size, so the frame shows the whole
    // image.
    KTSize size = texture->getContentSize();
    addSpriteFrame(KTSpriteFrame::createWithTexture(texture, KTRect(0.0f, 0.0f, size.width, size.height)));
}

void KTAnimation::addSpriteFrameWithTexture(KTTexture2D* texture, const KTRect& rect)
{
    addSpriteFrame(KTSpriteFrame::createWithTexture(texture, rect));
}

KTObject* KTAnimation::copyWithZone(KTZone* zone)
{
    KTAnimation* copy = ktCopyTarget<KTAnimation>(zone);
    // The copy gets its own array but shares the frame objects. The restore flag is no init
    // argument, so it is carried over separately.
    copy->initWithAnimationFrames(frames, delayPerUnit, loops);
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    return copy;
}

} // namespace kite
