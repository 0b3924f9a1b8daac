/*
 * Slides an item that is too wide for its view to the left in a loop and centres one that fits.
 * placeContent sets the starting position and clears the waiting time; update counts that time and
 * then moves the content node; visit adds a second picture of the content one gap behind the
 * first. The jump in update and the offset in visit must use the same distance, the content width
 * plus the gap, or the loop would show a jerk.
 */
#include "game/ui/AutoScrollNode.h"

#include <algorithm>
#include <cmath>

#include "engine/base/KTArray.h"

namespace ashvale {

namespace {

// Seconds an over-long item stands still before it starts to slide.
constexpr float kStartDelay = 2.5f;
// Gap between the tail of the item and its repeated head, in points.
constexpr float kWrapGap = 5.0f;

} // namespace

AutoScrollNode* AutoScrollNode::createWithItem(kite::KTSize viewSize, bool clip, kite::KTNode* item,
                                               kite::KTPoint origin, kite::KTSize endMargin)
{
    auto* node = new AutoScrollNode();
    if (!node->initWithItem(viewSize, clip, item, origin, endMargin)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool AutoScrollNode::initWithItem(kite::KTSize size, bool clipped, kite::KTNode* item, kite::KTPoint origin,
                                  kite::KTSize margin)
{
    kite::KTNode* items[] = {item};
    if (!initWithItems(size, KTScrollDirectionHorizontal, clipped, 8, 1, items, origin, margin)) {
        return false;
    }
    setTouchEnabled(false);
    // placeContent and update work with the centre of the content, so the anchor must be its
    // middle.
    contentNode->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    placeContent();
    return true;
}

void AutoScrollNode::placeContent()
{
    const float layerWidth = getContentSize().width;
    // In a layer 200 wide, content of 120 gets x = 100 and is centred; content of 300 gets x =
    // 150, which puts its left edge at 0.
    contentNode->setPosition(kite::KTPoint(contentWidth < layerWidth ? layerWidth * 0.5f : contentWidth * 0.5f,
                                           contentNode->getContentSize().height * 0.5f));
    elapsed = 0.0f;
}

void AutoScrollNode::update(float dt)
{
    // Hidden time does not count towards the wait, and the content stays where it was.
    if (!isVisible()) {
        return;
    }
    elapsed += dt;
    if (elapsed < kStartDelay || direction == KTScrollDirectionVertical || contentWidth <= getContentSize().width) {
        return;
    }
    // A fixed half point per call, whatever dt is, so the speed follows the frame rate.
    float x = contentNode->getPositionX() - 0.5f;
    // Content 300 wide starts at x = 150. At -155.5 it is past the limit of -155 and moves by 305
    // to 149.5, just where the repeated head was being drawn.
    if (x < -(contentWidth * 0.5f + kWrapGap)) {
        x += contentWidth + kWrapGap;
    }
    contentNode->setPositionX(x);
}

void AutoScrollNode::visit()
{
    // The head of an over-long text follows its tail across the gap.
    visitClipped(contentWidth > getContentSize().width ? contentWidth + kWrapGap : 0.0f);
}

void AutoScrollNode::updateContent()
{
    contentWidth = itemOrigin.x;
    contentHeight = itemOrigin.y;
    float x = itemOrigin.x;
    if (kite::KTArray* items = getItems()) {
        for (unsigned i = 0; i < items->count(); ++i) {
            auto* item = static_cast<kite::KTNode*>(items->objectAtIndex(i));
            const kite::KTSize itemSize = item->getContentSize();
            const kite::KTPoint anchor = item->getAnchorPoint();
            // Positions are floored to whole points, with the item's anchor taken into account.
            item->setPosition(kite::KTPoint(std::floor(x + itemSize.width * anchor.x),
                                            std::floor(itemOrigin.y + itemSize.height * anchor.y)));
            x = std::floor(x + itemSize.width + float(spacing));
            contentHeight = std::max(contentHeight, itemSize.height);
        }
        // The loop adds a spacing after the last item too, and this takes it off: widths 30 and 40
        // with a spacing of 8 end at x = 86, so the content is 78 wide.
        contentWidth = x - float(spacing);
    }
    contentNode->setContentSize(kite::KTSize(contentWidth, contentHeight));
    placeContent();
}

} // namespace ashvale
