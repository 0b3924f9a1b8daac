/*
 * Slides a row of icons between x = 0, its start, and the layer's width minus contentWidth, its
 * end. Touches feed a velocity that update turns into movement while the finger is down, and into
 * at most one item step once it is lifted. Those steps and the bar's arrow buttons share
 * moveByPitch, which ends in runContentMove. While the row is shown, update also tells the bar
 * which arrows to show. The bar pointer is a plain one, set through setBar, and the code here
 * checks it for null before use.
 */
#include "game/hud/IconScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTRGBAImpl.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchHandler.h"
#include "game/hud/IconSelectionBar.h"

namespace ashvale {

IconScrollLayer* IconScrollLayer::createWithItems(kite::KTSize size, KTScrollDirection axis, bool clipped, int gap,
                                                  int count, kite::KTNode** items, kite::KTPoint origin,
                                                  kite::KTSize margin)
{
    // The caller gets an autoreleased row and must retain it to keep it beyond the current pool,
    // as IconSelectionBar does.
    auto* layer = new IconScrollLayer();
    if (!layer->initWithItems(size, axis, clipped, gap, count, items, origin, margin)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool IconScrollLayer::initWithItems(kite::KTSize size, KTScrollDirection, bool clipped, int gap, int count,
                                    kite::KTNode** items, kite::KTPoint origin, kite::KTSize margin)
{
    setContentSize(size);
    itemCount = count;
    // The bar is always a row, whatever direction it was asked for.
    if (!KTScrollLayer::initWithItems(size, KTScrollDirectionHorizontal, clipped, gap, count, items, origin,
                                      margin)) {
        return false;
    }
    // moveByPitch divides this widened total by itemCount, so the added gap becomes part of the
    // pitch it steps by.
    contentWidth += float(gap);
    applyContentSize();
    // The first item's width stands for all of them. With a view of 300, a first item of 50 and a
    // gap of 10, the pitch is 60 and 5 items fit: a row of 8 needs arrows, a row of 5 does not. A
    // pitch of zero or less counts as everything fitting, which also avoids the division by zero.
    const float firstWidth = count > 0 ? items[0]->getContentSize().width : 0.0f;
    const float pitch = firstWidth + float(gap);
    const int fits = pitch > 0.0f ? int(size.width / pitch) : count;
    visibleCount = std::min(count, fits);
    showArrows = fits < count;
    return true;
}

void IconScrollLayer::update(float)
{
    // Half the velocity is added per call, whatever the elapsed time, and the result is held
    // within the ends. With a view of 300 and contentWidth 480, x stays between -180 and 0.
    if (velocity.x != 0.0f) {
        const float width = getContentSize().width;
        float x = contentNode->getPositionX() + velocity.x * 0.5f;
        if (x > 0.0f) {
            x = 0.0f;
        } else if (contentWidth + x - width < 0.0f) {
            x = width - contentWidth;
        }
        contentNode->setPositionX(x);
        callMovedCallback();
        if (!touching) {
            // A flick moves the row by exactly one item; a slow release leaves it where it is.
            if (std::fabs(velocity.x) > kSnapVelocity) {
                // Positive velocity carries the content right, towards the start of the row, hence
                // moveLeft.
                if (velocity.x > 0.0f) {
                    moveLeft(0.3f);
                } else {
                    moveRight(0.3f);
                }
            }
            velocity.x = 0.0f;
        } else {
            // The velocity fades while the finger rests; a later touch move can raise it again.
            velocity = velocity * 0.5f;
        }
    }
    if (shown) {
        updateArrows(false);
    }
}

void IconScrollLayer::onEnter()
{
    kite::KTLayer::onEnter();
}

void IconScrollLayer::onExit()
{
    kite::KTLayer::onExit();
}

bool IconScrollLayer::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event)
{
    return KTScrollLayer::ktTouchBegan(touch, event);
}

void IconScrollLayer::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event)
{
    // The base class goes first, as the velocity tested next is the one it keeps for this touch.
    KTScrollLayer::ktTouchMoved(touch, event);
    if (std::fabs(velocity.x) <= kSnapVelocity) {
        return;
    }
    // A swipe must not click the button under the finger: the others lose the touch, the row keeps it.
    kite::KTTouchDispatcher* dispatcher = kite::KTDirector::sharedDirector()->getTouchDispatcher();
    auto* handler = static_cast<kite::KTTargetedTouchHandler*>(dispatcher->findHandler(this));
    // The row has already taken this swipe over, so the other handlers are not cancelled a second
    // time.
    if (handler != nullptr && handler->getClaimedTouches()->containsObject(touch) && dragging != 0) {
        return;
    }
    kite::KTSet* single = kite::KTSet::create();
    single->addObject(touch);
    // The cancel can reach this layer as well, so touching, dragging and the claim on the touch
    // are put back after it, not before.
    dispatcher->touchesCancelled(single, nullptr);
    touching = true;
    dragging = 1;
    if (handler != nullptr && !handler->getClaimedTouches()->containsObject(touch)) {
        handler->getClaimedTouches()->addObject(touch);
    }
}

void IconScrollLayer::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    touching = false;
}

// A tagged move replaces just the earlier move with the same tag, while tag 0 stops whatever runs
// on the content node. An arrow step therefore interrupts a running moveToItem instead of
// competing with it for the position.
void IconScrollLayer::runContentMove(float x, float duration, int tag)
{
    kite::KTAction* action =
        kite::KTEaseSineOut::create(kite::KTMoveTo::create(duration, kite::KTPoint(x, contentNode->getPositionY())));
    if (tag != 0) {
        contentNode->stopActionByTag(tag);
        action->setTag(tag);
    } else {
        contentNode->stopAllActions();
    }
    contentNode->runAction(action);
}

void IconScrollLayer::moveByPitch(float sign, float duration)
{
    // With contentWidth 480 and 8 items the pitch is 60, and a negative duration becomes 60 / 300
    // = 0.2 seconds. The target counts from where the content stands now, even in the middle of a
    // slide, and is clamped to the ends. An empty row has pitch 0 and does not move.
    const float pitch = itemCount > 0 ? contentWidth / float(itemCount) : 0.0f;
    if (pitch == 0.0f) {
        return;
    }
    if (duration < 0.0f) {
        duration = std::fabs(pitch) / 300.0f;
    }
    const float lower = getContentSize().width - contentWidth;
    const float x = std::min(contentNode->getPositionX() + sign * pitch, 0.0f);
    if (x < lower && sign > 0.0f) {
        setArrowLeftIsVisible(false);
    }
    runContentMove(std::max(x, lower), duration, 0);
}

void IconScrollLayer::moveLeft(float duration)
{
    moveByPitch(1.0f, duration);
}

void IconScrollLayer::moveRight(float duration)
{
    moveByPitch(-1.0f, duration);
}

void IconScrollLayer::moveToItem(kite::KTNode* item)
{
    const float contentX = contentNode->getPositionX();
    // The item's left edge in view coordinates, with the spacing included and its position taken
    // as its centre. For an item at 90, 50 wide, spacing 10 and content at -120, it is 90 - 35 -
    // 120 = -65; the content then moves to -55, which brings that edge to 0.
    const float left = item->getPositionX() - (item->getContentSize().width * 0.5f + float(spacing)) + contentX;
    if (left < 0.0f && contentX <= 0.0f) {
        runContentMove(contentX - left, 0.2f, kMoveToItemTag);
    }
    if (bar != nullptr && left > bar->getViewSize().width) {
        runContentMove(contentX + bar->getViewSize().width - left, 0.2f, kMoveToItemTag);
    }
}

void IconScrollLayer::updateArrows(bool)
{
    if (bar == nullptr) {
        return;
    }
    bar->updateArrows(showArrows);
    // At x = 0 nothing is hidden on the left, and at the lower end nothing on the right. A row
    // narrower than the view has a positive lower end, so at x = 0 neither arrow shows.
    const float x = contentNode->getPositionX();
    setArrowRightIsVisible(x > getContentSize().width - contentWidth);
    setArrowLeftIsVisible(x != 0.0f);
}

void IconScrollLayer::show(float duration)
{
    fadeTo(255.0f, duration);
    // The row counts as shown only once the fade is over; after a hide, update leaves the arrows
    // alone until then.
    runAction(kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(duration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&IconScrollLayer::markShown))));
}

void IconScrollLayer::hide(float duration)
{
    // Cleared so that the next update does not switch the arrows back on.
    shown = false;
    fadeTo(0.0f, duration);
    setArrowLeftIsVisible(false);
    setArrowRightIsVisible(false);
}

void IconScrollLayer::fadeTo(float alpha, float duration)
{
    fadeToRecursive(contentNode, alpha, duration);
}

// Fades the descendants of the node but not the node itself. Children without an opacity are
// passed over, yet their own children are still visited. A duration of 0 sets the opacity at once,
// and a negative one changes nothing.
void IconScrollLayer::fadeToRecursive(kite::KTNode* node, float alpha, float duration)
{
    kite::KTArray* children = node->getChildren();
    if (children == nullptr) {
        return;
    }
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(child)) {
            if (duration == 0.0f) {
                rgba->setOpacity(static_cast<uint8_t>(alpha));
            } else if (duration > 0.0f) {
                child->runAction(kite::KTFadeTo::create(duration, static_cast<uint8_t>(alpha)));
            }
        }
        fadeToRecursive(child, alpha, duration);
    }
}

void IconScrollLayer::setArrowLeftIsVisible(bool visible)
{
    if (bar != nullptr) {
        bar->setArrowLeftIsVisible(visible);
    }
}

void IconScrollLayer::setArrowRightIsVisible(bool visible)
{
    if (bar != nullptr) {
        bar->setArrowRightIsVisible(visible);
    }
}

} // namespace ashvale
