/*
 * Draws the frame of five sprites (top, bottom, two sides and a header) that slides shut over the
 * window and opens again. Initialisation places the pieces in the open position; the intro moves
 * them to the shut one, then starts a brief shake and calls the caller's selector if there is one.
 * Shaking moves the same sprites by a small offset every frame, and its end puts them back at the
 * shut coordinates. So the exit slide needs the shake to be over, or both would write the same
 * positions.
 */
#include "game/scenes/EndSceneBackgroundLayer.h"

#include <algorithm>
#include <cstdlib>

#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTDirector.h"
#include "engine/render/KTSprite.h"
#include "game/ui/SceneHelpers.h"
#include "game/scenes/SceneLinks.h"
#include "game/core/Utility.h"

namespace ashvale {

namespace {

// Shared by every slide, so the completion call hung on one piece also marks the end of the
// others.
constexpr float kSlideDuration = 0.4f;
constexpr float kShakeDuration = 0.15f;
constexpr int kZPanels = 8;
constexpr int kZHeader = 99;

// Falls back to an empty sprite when the frame is not found, so the members can be used without
// null checks after initialisation. Such a sprite may have zero width, which is why the scale sums
// guard their divisors. The reference taken here is given back in the destructor.
kite::KTSprite* retainedSprite(const char* frame)
{
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(frame);
    if (sprite == nullptr) {
        sprite = kite::KTSprite::create();
    }
    sprite->retain();
    return sprite;
}

// -1.5, -0.5 or 0.5.
float jitter()
{
    return static_cast<float>(Utility::visualDraw(3)) - 1.5f;
}

} // namespace

EndSceneBackgroundLayer::EndSceneBackgroundLayer()
    : topBackground(nullptr), leftBackground(nullptr), rightBackground(nullptr), bottomBackground(nullptr),
      header(nullptr), shakeOffset(0.0f, 0.0f), splitHeight(0.0f), shaking(false), verticalShake(false),
      horizontalShake(false)
{
}

// The null checks matter when creation fails before the sprites are made.
EndSceneBackgroundLayer::~EndSceneBackgroundLayer()
{
    for (kite::KTSprite* sprite : {topBackground, leftBackground, rightBackground, bottomBackground, header}) {
        if (sprite != nullptr) {
            sprite->release();
        }
    }
}

// On failure the release drops the only reference and destroys the layer. On success the layer is
// autoreleased, so a caller that wants to keep it must add it to a parent or retain it.
EndSceneBackgroundLayer* EndSceneBackgroundLayer::create(float splitHeight)
{
    auto* layer = new EndSceneBackgroundLayer();
    if (!layer->init() || !layer->initBackgroundLayer(splitHeight)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Places the frame open. The height is the y of the seam where top and bottom meet: with a window
// 768 high and a seam at 300, the top's lower edge starts at 1068 and later shuts at 299, while
// the bottom's upper edge starts at -470 and shuts at 298.
bool EndSceneBackgroundLayer::initBackgroundLayer(float height)
{
    const kite::KTSize w = winSize();
    splitHeight = height;
    setContentSize(w);

    topBackground = retainedSprite("menuBackgroundMiddleUpper");
    const float tw = topBackground->getContentSize().width;
    topBackground->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    topBackground->setPosition(kite::KTPoint(w.width / 2.0f, w.height + splitHeight));
    addChild(topBackground, kZPanels);

    leftBackground = retainedSprite("menuBackgroundright");
    rightBackground = retainedSprite("menuBackgroundright");
    const float sideWidth = leftBackground->getContentSize().width;
    // Widens a side to fill the space beside the middle, never shrinking it: window 1024, middle
    // 600 and side 100 give 212 / 100 = 2.12.
    const float sideScale = sideWidth > 0.0f ? std::max((w.width - tw) / 2.0f / sideWidth, 1.0f) : 1.0f;
    // Both sides use the same frame, so the left one is mirrored. Its anchor is on its right edge,
    // the edge that meets the middle.
    leftBackground->setFlipX(true);
    leftBackground->setAnchorPoint(kite::KTPoint(1.0f, 0.5f));
    leftBackground->setPosition(kite::KTPoint(-tw / 2.0f, w.height / 2.0f));
    leftBackground->setScale(sideScale);
    addChild(leftBackground, kZPanels);
    rightBackground->setAnchorPoint(kite::KTPoint(0.0f, 0.5f));
    rightBackground->setPosition(kite::KTPoint(w.width + tw / 2.0f, w.height / 2.0f));
    rightBackground->setScale(sideScale);
    addChild(rightBackground, kZPanels);

    bottomBackground = retainedSprite("menuBackgroundMiddleLower");
    bottomBackground->setAnchorPoint(kite::KTPoint(0.5f, 1.0f));
    bottomBackground->setPosition(kite::KTPoint(w.width / 2.0f, splitHeight - w.height - 2.0f));
    addChild(bottomBackground, kZPanels);

    header = retainedSprite("LSmenuHeader");
    header->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    // Anchored at its bottom edge, the header starts just above the window and slides down by its
    // own height.
    header->setPosition(kite::KTPoint(w.width / 2.0f, w.height));
    const float headerWidth = header->getContentSize().width;
    header->setScaleX(headerWidth > 0.0f ? std::max(w.width / headerWidth, 1.0f) : 1.0f);
    addChild(header, kZHeader);
    if (kite::KTSprite* texture = kite::KTSprite::createWithSpriteFrameName("LSmenuHeaderTexture")) {
        const float textureWidth = texture->getContentSize().width;
        texture->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
        texture->setPosition(kite::KTPoint(0.0f, 0.0f));
        texture->setScaleX(textureWidth > 0.0f ? std::max(w.width / textureWidth, 1.0f) : 1.0f);
        // As a child of the header, the texture follows its slides and shakes without being moved
        // itself.
        header->addChild(texture, 0);
    }
    return true;
}

// Null means there is nothing to call; the slides then run without a final step.
kite::KTFiniteTimeAction* EndSceneBackgroundLayer::completion(kite::KTObject* target, kite::SEL_CallFunc selector)
{
    if (target == nullptr || selector == nullptr) {
        return nullptr;
    }
    return kite::KTCallFunc::create(target, selector);
}

void EndSceneBackgroundLayer::startIntroAnimation(kite::KTObject* target, kite::SEL_CallFunc selector)
{
    const kite::KTSize w = winSize();
    const float tw = topBackground->getContentSize().width;
    topBackground->runAction(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f, splitHeight - 1.0f)));
    bottomBackground->runAction(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f, splitHeight - 2.0f)));
    kite::KTFiniteTimeAction* shut = kite::KTSequence::createWithTwoActions(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f - tw / 2.0f, w.height / 2.0f)),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndSceneBackgroundLayer::onShutAnimationFinished)));
    // Appended after the shut callback, so the shake has already begun when the caller's selector
    // runs.
    if (kite::KTFiniteTimeAction* call = completion(target, selector)) {
        shut = kite::KTSequence::createWithTwoActions(shut, call);
    }
    leftBackground->runAction(shut);
    rightBackground->runAction(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f + tw / 2.0f, w.height / 2.0f)));
    header->runAction(kite::KTMoveTo::create(
        kSlideDuration, kite::KTPoint(w.width / 2.0f, w.height - header->getContentSize().height)));
}

void EndSceneBackgroundLayer::startExitAnimation(kite::KTObject* target, kite::SEL_CallFunc selector)
{
    // The backdrop shows through as the frame opens.
    if (SceneLinks::menuBackground) {
        SceneLinks::menuBackground(this, true, 0, false, false);
    }
    const kite::KTSize w = winSize();
    topBackground->runAction(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f, splitHeight + w.height)));
    // The bottom piece carries the caller's selector here, where the intro uses the left side.
    kite::KTFiniteTimeAction* open =
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f, splitHeight - w.height - 2.0f));
    if (kite::KTFiniteTimeAction* call = completion(target, selector)) {
        open = kite::KTSequence::createWithTwoActions(open, call);
    }
    bottomBackground->runAction(open);
    // The sides stop with their inner edges on the window's borders, which already hides them, so
    // they travel less far than in the intro.
    leftBackground->runAction(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(0.0f, leftBackground->getPositionY())));
    rightBackground->runAction(
        kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width, rightBackground->getPositionY())));
    header->runAction(kite::KTMoveTo::create(kSlideDuration, kite::KTPoint(w.width / 2.0f, w.height)));
}

void EndSceneBackgroundLayer::onShutAnimationFinished()
{
    verticalShake = true;
    horizontalShake = false;
    startShaking();
}

// A call during a shake neither schedules again nor extends it, but the axis flags its caller has
// just set take effect from the next frame.
void EndSceneBackgroundLayer::startShaking()
{
    if (shaking) {
        return;
    }
    shaking = true;
    schedule(static_cast<kite::SEL_SCHEDULE>(&EndSceneBackgroundLayer::shake));
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(kShakeDuration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&EndSceneBackgroundLayer::stopShake))));
}

void EndSceneBackgroundLayer::shake(float)
{
    if (!shaking) {
        return;
    }
    const float dx = horizontalShake ? jitter() : 0.0f;
    const float dy = verticalShake ? jitter() : 0.0f;
    for (kite::KTSprite* piece : {header, topBackground, leftBackground, rightBackground, bottomBackground}) {
        // Takes off the last offset before adding the new one, so the jitter never accumulates: a
        // y of 300 goes to 300.5 with 0.5, then to 298.5 with -1.5.
        piece->setPosition(kite::KTPoint(piece->getPositionX() - shakeOffset.x + dx,
                                         piece->getPositionY() - shakeOffset.y + dy));
    }
    shakeOffset = kite::KTPoint(dx, dy);
}

// These must match the intro's targets, or the frame would jump when a shake ends.
void EndSceneBackgroundLayer::placeShut()
{
    const kite::KTSize w = winSize();
    const float tw = topBackground->getContentSize().width;
    topBackground->setPosition(kite::KTPoint(w.width / 2.0f, splitHeight - 1.0f));
    bottomBackground->setPosition(kite::KTPoint(w.width / 2.0f, splitHeight - 2.0f));
    header->setPosition(kite::KTPoint(w.width / 2.0f, w.height - header->getContentSize().height));
    leftBackground->setPosition(kite::KTPoint(w.width / 2.0f - tw / 2.0f, w.height / 2.0f));
    rightBackground->setPosition(kite::KTPoint(w.width / 2.0f + tw / 2.0f, w.height / 2.0f));
}

void EndSceneBackgroundLayer::stopShake()
{
    unschedule(static_cast<kite::SEL_SCHEDULE>(&EndSceneBackgroundLayer::shake));
    placeShut();
    // The pieces are back in place without an offset, so the next shake must have none to
    // subtract.
    shakeOffset = kite::KTPoint(0.0f, 0.0f);
    shaking = false;
    // Each way of starting a shake sets both flags first, so these values do not carry over into
    // the next one.
    verticalShake = true;
    horizontalShake = true;
}

void EndSceneBackgroundLayer::shakeVertical()
{
    verticalShake = true;
    horizontalShake = false;
    startShaking();
}

void EndSceneBackgroundLayer::shakeHorizontal()
{
    verticalShake = false;
    horizontalShake = true;
    startShaking();
}

} // namespace ashvale
