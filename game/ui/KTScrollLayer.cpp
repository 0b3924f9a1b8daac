/*
 * Lays out a row or column of items on a content node and moves that node behind a fixed,
 * optionally clipped view. Touch handlers turn finger movement into a velocity once a drag is
 * recognised, and the scheduled update applies it, keeps the content within its bounds and lets it
 * run out after the finger lifts. Removing an item shrinks the content extent at once, while later
 * updates close the gap step by step. The extent and the layer's size together fix the scroll
 * range that the position queries use.
 */
#include "game/ui/KTScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTAction.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFiniteTimeAction.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/base/KTTouchHandler.h"
#include "engine/base/kmGLMatrixStack.h"
#include "game/ui/ScreenClip.h"

namespace ashvale {

namespace {

// Distance along the axis a finger travels before the content follows it.
constexpr float kDragThreshold = 30.0f;

// Touches arrive in view coordinates, which grow downward; the layer compares and subtracts them
// in the engine's upward-growing ones.
kite::KTPoint glLocation(kite::KTTouch* touch)
{
    return kite::KTDirector::sharedDirector()->convertToGL(touch->getLocationInView());
}

} // namespace

KTScrollLayer::KTScrollLayer() = default;

KTScrollLayer::~KTScrollLayer()
{
    if (contentNode != nullptr) {
        contentNode->release();
    }
}

KTScrollLayer* KTScrollLayer::createWithItems(kite::KTSize viewSize, KTScrollDirection direction, bool clip,
                                              int spacing, int count, kite::KTNode** items, kite::KTPoint origin,
                                              kite::KTSize endMargin)
{
    auto* layer = new KTScrollLayer();
    layer->initWithItems(viewSize, direction, clip, spacing, count, items, origin, endMargin);
    layer->autorelease();
    return layer;
}

bool KTScrollLayer::initWithItems(kite::KTSize size, KTScrollDirection axis, bool clipped, int gap, int count,
                                  kite::KTNode** items, kite::KTPoint origin, kite::KTSize margin)
{
    kite::KTLayer::init();
    // Layers normally ignore their anchor when placed; switching that off lets the owner position
    // this one by its anchor.
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    viewSize = size;
    direction = axis;
    clip = clipped;
    spacing = gap;
    endMargin = margin;
    contentNode = kite::KTNode::create();
    // Held in addition to the parent's reference, and released in the destructor.
    contentNode->retain();
    itemOrigin = origin;

    // One gap is taken off in advance, because the loops add a gap after every item, the last
    // included. With origin 10, margin 20, gap 5 and items of 100 and 50 this is 25 + 105 + 55 =
    // 185, which equals 10 + 100 + 5 + 50 + 20.
    contentWidth = origin.x + margin.width;
    contentHeight = origin.y + margin.height;
    if (direction == KTScrollDirectionHorizontal) {
        contentWidth -= float(spacing);
    } else {
        contentHeight -= float(spacing);
    }
    if (direction == KTScrollDirectionHorizontal) {
        float x = origin.x;
        for (int i = 0; i < count; ++i) {
            kite::KTNode* item = items[i];
            const kite::KTSize itemSize = item->getContentSize();
            const kite::KTPoint anchor = item->getAnchorPoint();
            // Here x is the item's left edge; adding the anchor's share of its size places items
            // with any anchor edge to edge.
            item->setPosition(kite::KTPoint(x + itemSize.width * anchor.x, origin.y + itemSize.height * anchor.y));
            contentWidth += itemSize.width + float(spacing);
            contentHeight = std::max(contentHeight, itemSize.height);
            contentNode->addChild(item);
            x += itemSize.width + float(spacing);
        }
    } else if (direction == KTScrollDirectionVertical) {
        // A column needs two passes: items are placed from the top down, and the top is known only
        // once the heights are summed.
        for (int i = 0; i < count; ++i) {
            contentHeight += items[i]->getContentSize().height + float(spacing);
            contentWidth = std::max(contentWidth, items[i]->getContentSize().width);
        }
        float offset = origin.y;
        for (int i = 0; i < count; ++i) {
            kite::KTNode* item = items[i];
            const kite::KTSize itemSize = item->getContentSize();
            const kite::KTPoint anchor = item->getAnchorPoint();
            // In a content height of 200, a first item 50 tall with its anchor at 0.5 goes to 200
            // - 0 - 25 = 175 and fills 150 to 200.
            item->setPosition(kite::KTPoint(origin.x + itemSize.width * anchor.x,
                                            contentHeight - offset - itemSize.height * (1.0f - anchor.y)));
            contentNode->addChild(item);
            offset += itemSize.height + float(spacing);
        }
    }
    // Has to come before the vertical start position, which reads the layer's size.
    applyContentSize();
    addChild(contentNode);
    if (direction == KTScrollDirectionVertical) {
        // Shows the top of the column first: a layer 100 tall with 300 of content starts at -200,
        // and reaches its bottom end at 0.
        contentNode->setPositionY(getContentSize().height - contentHeight);
    }
    scheduleUpdate();
    return true;
}

void KTScrollLayer::applyContentSize()
{
    // A view size of 0 on an axis means as large as the content, which leaves nothing to scroll on
    // that axis.
    setContentSize(kite::KTSize(viewSize.width == 0.0f ? contentWidth : viewSize.width,
                                viewSize.height == 0.0f ? contentHeight : viewSize.height));
    contentNode->setContentSize(kite::KTSize(contentWidth, contentHeight));
}

void KTScrollLayer::callMovedCallback()
{
    if (movedTarget != nullptr && movedCallback != nullptr) {
        (movedTarget->*movedCallback)(this);
    }
}

void KTScrollLayer::registerOnMovedCallback(kite::KTObject* target, kite::SEL_CallFuncO callback)
{
    // The target is not retained, so whoever registers it must clear it by registering null before
    // the target goes.
    movedTarget = target;
    movedCallback = callback;
}

void KTScrollLayer::update(float dt)
{
    if (velocity.x != 0.0f || velocity.y != 0.0f) {
        const kite::KTSize size = getContentSize();
        kite::KTPoint position = contentNode->getPosition();
        if (direction == KTScrollDirectionHorizontal) {
            // Half of the velocity is applied per update, without regard to dt. While a finger is
            // down the velocity is halved as well, so a finger step of 10 moves the content by 5,
            // 2.5, 1.25 and so on, which adds up to the same 10.
            float x = position.x + velocity.x * 0.5f;
            if (x > 0.0f) {
                // The node may stand between size.width - contentWidth and 0; for a layer of 100
                // and content of 300 that is -200 to 0.
                x = 0.0f;
            } else if (contentWidth + x - size.width < 0.0f) {
                x = size.width - contentWidth;
            }
            contentNode->setPosition(kite::KTPoint(x, position.y));
        } else if (direction == KTScrollDirectionVertical) {
            float y = position.y + velocity.y * 0.5f;
            if (y > 0.0f) {
                y = 0.0f;
            } else if (contentHeight + y - size.height < 0.0f) {
                y = size.height - contentHeight;
            }
            contentNode->setPosition(kite::KTPoint(position.x, y));
        }
        // Reports scrolling by velocity, even when a bound held the content in place. Direct moves
        // and the sliding after a removal do not pass through here.
        callMovedCallback();
        if (touching) {
            velocity = velocity * 0.5f;
        } else {
            // Friction that depends on the frame time: at 60 updates a second the factor is 1000 /
            // 1050, about 0.95. It stays between 0 and 1 for any positive dt, so the content
            // cannot reverse.
            velocity = velocity * (1000.0f / (1000.0f + 3000.0f * dt));
            // The decay alone would approach zero without reaching it, and the callback would go
            // on being called.
            if (std::fabs(velocity.x) <= 2.0f) {
                velocity.x = 0.0f;
            }
            if (std::fabs(velocity.y) <= 2.0f) {
                velocity.y = 0.0f;
            }
        }
    }
    // Runs at rest too, since a gap has to close without any scrolling.
    slideRemovals(dt);
}

void KTScrollLayer::slideRemovals(float dt)
{
    for (size_t r = 0; r < removedIndices.size(); ++r) {
        // Finished entries and those of invalid indices stay in the lists and are skipped, which
        // keeps both vectors paired by position.
        if (removalDistances[r] <= 0.0f) {
            continue;
        }
        const bool vertical = direction == KTScrollDirectionVertical;
        // The pace is one item plus its gap per second: for 50 and 10 that is 60 points a second,
        // or 6 in an update of 0.1 seconds.
        const float step = vertical ? (removedItemSize.height + float(spacing)) * dt
                                    : (removedItemSize.width + float(spacing)) * dt;
        kite::KTArray* children = contentNode->getChildren();
        // The removed node has already left the array, so the items before the gap are those below
        // its old index. The index is limited to 0 and the current count.
        const unsigned before =
            children == nullptr ? 0u : std::min(unsigned(std::max(removedIndices[r], 0)), children->count());
        for (unsigned i = 0; i < before; ++i) {
            auto* item = static_cast<kite::KTNode*>(children->objectAtIndex(i));
            // Vertically the items above the gap come down; horizontally those left of it move right.
            if (vertical) {
                item->setPositionY(item->getPositionY() - step);
            } else {
                item->setPositionX(item->getPositionX() + step);
            }
        }
        // The shorter content has a higher lower bound: losing 60 of 300 in a layer of 100 raises
        // it from -200 to -140. At the top of the list the node rises as the upper items sink, so
        // those stand still on screen and the lower ones move up.
        if (vertical && contentNode->getPositionY() < getContentSize().height - contentHeight) {
            contentNode->setPositionY(contentNode->getPositionY() + step);
        }
        removalDistances[r] -= step;
    }
}

void KTScrollLayer::visit()
{
    visitClipped(0.0f);
}

void KTScrollLayer::visitClipped(float repeatOffset)
{
    kite::KTRect rect;
    if (clip) {
        // Returns before a clip is begun, so begin and end stay paired.
        if (!screenClipRect(this, false, rect)) {
            return;
        }
        beginScreenClip(rect);
    }
    kite::KTLayer::visit();
    // Draws the whole layer a second time, shifted sideways within the same clip: an offset of 300
    // puts the copy 300 points to the right. Pushing and popping the matrix confines the shift to
    // that copy.
    if (repeatOffset != 0.0f) {
        kmGLPushMatrix();
        kmGLTranslatef(repeatOffset, 0.0f, 0.0f);
        kite::KTLayer::visit();
        kmGLPopMatrix();
    }
    if (clip) {
        endScreenClip();
    }
}

bool KTScrollLayer::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent*)
{
    if (!isVisible()) {
        return false;
    }
    const kite::KTPoint location = glLocation(touch);
    const kite::KTPoint local = convertToNodeSpace(location);
    // The extra margins widen the view on each side: a width of 200 with 10 left and 20 right
    // accepts x from -10 to 220.
    const kite::KTRect area(-float(clickLeft), -float(clickBottom), viewSize.width + float(clickLeft + clickRight),
                            viewSize.height + float(clickBottom + clickTop));
    if (!area.containsPoint(local)) {
        return false;
    }
    dragStart = direction == KTScrollDirectionHorizontal ? location.x : location.y;
    // The velocity is left as it is, but with a finger down update halves it each time, so
    // touching moving content brakes it quickly.
    dragging = 0;
    lastTouchPoint = location;
    touching = true;
    return true;
}

void KTScrollLayer::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent*)
{
    const kite::KTSize size = getContentSize();
    // Content smaller than the layer is not dragged, so no velocity builds up and other delegates
    // keep the touch.
    if ((direction == KTScrollDirectionHorizontal && size.width > contentWidth) ||
        (direction == KTScrollDirectionVertical && size.height > contentHeight)) {
        return;
    }
    const kite::KTPoint location = glLocation(touch);
    if (dragging == 0) {
        const float along = direction == KTScrollDirectionHorizontal ? location.x : location.y;
        // A finger that went down at 100 starts the drag at 130 or at 70; shorter movements remain
        // a tap for the items.
        if (std::fabs(along - dragStart) >= kDragThreshold) {
            dragging = 1;
            cancelAndStoleTouch(touch, nullptr);
        }
    }
    if (dragging != 0) {
        velocity = velocity + (location - lastTouchPoint);
    }
    // Updated before the threshold is reached as well, so the drag starts with the latest small
    // step and not with a jump of 30 points.
    lastTouchPoint = location;
}

void KTScrollLayer::cancelAndStoleTouch(kite::KTTouch* touch, kite::KTEvent* event)
{
    kite::KTTouchDispatcher* dispatcher = kite::KTDirector::sharedDirector()->getTouchDispatcher();
    kite::KTSet* single = kite::KTSet::create();
    single->addObject(touch);
    // The cancel below also reaches this layer's own ktTouchCancelled; the flag keeps it from
    // taking that for the end of the touch.
    takingTouch = true;
    dispatcher->touchesCancelled(single, event);
    takingTouch = false;
    // Cancelling drops the claims on the touch, this layer's included. Claiming it again is what
    // lets the following moves and the end still arrive here.
    auto* handler = static_cast<kite::KTTargetedTouchHandler*>(dispatcher->findHandler(this));
    if (handler != nullptr && !handler->getClaimedTouches()->containsObject(touch)) {
        handler->getClaimedTouches()->addObject(touch);
    }
}

void KTScrollLayer::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    // The velocity is kept, so the content coasts on under the friction in update.
    touching = false;
}

void KTScrollLayer::ktTouchCancelled(kite::KTTouch*, kite::KTEvent*)
{
    // A touch taken away by the system ends like a lifted finger; the layer's own cancel for the
    // others while it starts a drag does not.
    if (!takingTouch) {
        touching = false;
    }
}

void KTScrollLayer::registerWithTouchDispatcher()
{
    // Does not swallow touches, so buttons among the items receive the same touch until a drag
    // takes it over.
    kite::KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, touchPriority, false);
}

void KTScrollLayer::setTouchPriority(int priority)
{
    // Stored for the next registration with the dispatcher; a handler already registered is not
    // changed here.
    touchPriority = priority;
}

int KTScrollLayer::getTouchPriority()
{
    return touchPriority;
}

void KTScrollLayer::move(float dx, float dy)
{
    // Neither keeps to the scroll bounds nor calls the moved callback; the next update with a
    // velocity brings the content back into range.
    contentNode->setPosition(contentNode->getPosition() + kite::KTPoint(dx, dy));
}

void KTScrollLayer::setContentNodePosition(float x, float y)
{
    contentNode->setPosition(kite::KTPoint(x, y));
}

void KTScrollLayer::resetPosition()
{
    if (direction == KTScrollDirectionHorizontal) {
        contentNode->setPositionX(0.0f);
    } else if (direction == KTScrollDirectionVertical) {
        contentNode->setPositionY(getContentSize().height - contentHeight);
    }
}

bool KTScrollLayer::canScrollUp()
{
    // True once the column has left its top position: with a layer of 100 and content of 300, -200
    // answers false and -150 true.
    return direction == KTScrollDirectionVertical &&
           contentNode->getPositionY() > getContentSize().height - contentHeight;
}

float KTScrollLayer::getRelativeContentPosition()
{
    const kite::KTSize size = getContentSize();
    if (direction == KTScrollDirectionHorizontal) {
        // Runs from 0 at the left end to 1 at the right: with a range of 100 - 300 = -200, a
        // position of -50 gives 0.25.
        const float range = size.width - contentWidth;
        // Content as large as the layer cannot scroll: it stands at its start.
        return range == 0.0f ? 0.0f : contentNode->getPositionX() / range;
    }
    if (direction == KTScrollDirectionVertical) {
        const float range = size.height - contentHeight;
        // The vertical value runs the other way, 1 at the top and 0 at the bottom, so a column
        // that cannot scroll counts as being at its top.
        return range == 0.0f ? 1.0f : contentNode->getPositionY() / range;
    }
    return 0.0f;
}

void KTScrollLayer::setAdditionalClickArea(int left, int right, int top, int bottom)
{
    clickLeft = left;
    clickRight = right;
    clickTop = top;
    clickBottom = bottom;
}

kite::KTArray* KTScrollLayer::getItems()
{
    kite::KTArray* children = contentNode->getChildren();
    // An empty array is reported as null too, so callers have one case to test.
    return children != nullptr && children->count() > 0 ? children : nullptr;
}

int KTScrollLayer::getNumberOfItems()
{
    kite::KTArray* items = getItems();
    return items == nullptr ? 0 : int(items->count());
}

void KTScrollLayer::makeItemsPerformAction(kite::KTAction* action)
{
    kite::KTArray* items = getItems();
    for (int i = 0; i < getNumberOfItems(); ++i) {
        // A running action is bound to a single target, so each item needs its own copy; the
        // autorelease gives back the reference made by copying.
        auto* own = static_cast<kite::KTAction*>(action->copy()->autorelease());
        static_cast<kite::KTNode*>(items->objectAtIndex(unsigned(i)))->runAction(own);
    }
}

void KTScrollLayer::makeItemsPerformActionWithDelay(float delay, bool reverse, kite::KTFiniteTimeAction* action)
{
    kite::KTArray* items = getItems();
    const int count = getNumberOfItems();
    for (int k = 0; k < count; ++k) {
        const int index = reverse ? count - 1 - k : k;
        auto* own = static_cast<kite::KTFiniteTimeAction*>(action->copy()->autorelease());
        // The delay grows by the order of play, not by index: with a delay of 0.1, three items and
        // reverse set, item 2 starts at once, item 1 after 0.1 and item 0 after 0.2.
        auto* sequence = kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(delay * float(k)), own);
        static_cast<kite::KTNode*>(items->objectAtIndex(unsigned(index)))->runAction(sequence);
    }
}

void KTScrollLayer::makeItemsStopAllActions()
{
    kite::KTArray* items = getItems();
    for (int i = 0; i < getNumberOfItems(); ++i) {
        static_cast<kite::KTNode*>(items->objectAtIndex(unsigned(i)))->stopAllActions();
    }
}

void KTScrollLayer::removeItem(int index)
{
    // Recorded even for an index outside the list; its distance is then 0, so slideRemovals passes
    // over it.
    removedIndices.push_back(index);
    kite::KTArray* items = getItems();
    kite::KTNode* item =
        items != nullptr && index >= 0 && unsigned(index) < items->count()
            ? static_cast<kite::KTNode*>(items->objectAtIndex(unsigned(index)))
            : nullptr;
    float distance = 0.0f;
    if (item != nullptr) {
        // Leaving the parent may drop the last reference, and the item's size is still read
        // afterwards.
        item->retain();
        item->removeFromParentAndCleanup(true);
        if (direction == KTScrollDirectionVertical) {
            distance = item->getContentSize().height + float(spacing);
            contentHeight -= distance;
        } else if (direction == KTScrollDirectionHorizontal) {
            distance = item->getContentSize().width + float(spacing);
            contentWidth -= distance;
        }
        removedItemSize = item->getContentSize();
        item->release();
    }
    removalDistances.push_back(distance);
    applyContentSize();
}

void KTScrollLayer::removeAllItems()
{
    contentNode->removeAllChildrenWithCleanup(true);
    contentNode->setContentSize(kite::KTSize(0.0f, 0.0f));
    // The extent goes with the items, or drags and bounds would still act on the old content.
    contentWidth = 0.0f;
    contentHeight = 0.0f;
    // Comes after the extents are cleared, because a column's position is computed from the
    // content height: a layer 100 tall puts the empty node at 100.
    resetPosition();
}

} // namespace ashvale
