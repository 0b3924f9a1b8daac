/*
 * Keeps buttons under integer keys and builds a new scrolling row from the visible ones whenever
 * updateScrollLayer is called. Adding or removing a button just marks the bar dirty; the row on
 * screen stays as it is until that call. Arrow clicks go from the bar to the row, and the row
 * answers through updateArrows and the two visibility setters. The bar retains the row while the
 * row points back without owning, so that pointer is cleared before the bar lets go.
 */
#include "game/hud/IconSelectionBar.h"

#include <vector>

#include "engine/base/KTDirector.h"
#include "game/hud/IconScrollLayer.h"
#include "game/hud/TouchNode.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/MenuButtonToggleSprite.h"

namespace ashvale {

IconSelectionBar::IconSelectionBar(kite::KTSize size, KTScrollDirection axis, bool clipped, int gap,
                                   kite::KTPoint itemOrigin, kite::KTSize margin)
    : viewSize(size), direction(axis), clip(clipped), spacing(gap), origin(itemOrigin), endMargin(margin)
{
}

IconSelectionBar::~IconSelectionBar()
{
    for (auto& entry : nodes) {
        // Gives back the reference that addNode took.
        entry.second->release();
    }
    if (scrollLayer != nullptr) {
        // The row may outlive the bar if something else retains it, and must not call back into a
        // destroyed one.
        scrollLayer->setBar(nullptr);
        scrollLayer->release();
    }
}

IconSelectionBar* IconSelectionBar::create(kite::KTSize size, KTScrollDirection axis, bool clipped, int gap,
                                           kite::KTPoint itemOrigin, kite::KTSize margin)
{
    auto* bar = new IconSelectionBar(size, axis, clipped, gap, itemOrigin, margin);
    if (!bar->init()) {
        bar->release();
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

// Both arrows use the same picture; a scaleX of -1 mirrors it for the left side. They start hidden
// until a row reports something beyond its ends.
MenuButtonSprite* IconSelectionBar::createArrow(void (IconSelectionBar::*handler)(MenuButton*), float scaleX)
{
    MenuButtonSprite* arrow = MenuButtonSprite::createWithFrame("WingArrow", "WingArrow", "WingArrow", this,
                                                                static_cast<SEL_MenuButton>(handler));
    arrow->setScaleX(scaleX);
    arrow->setTouchPriority(kArrowTouchPriority);
    const kite::KTSize size = arrow->getContentSize();
    // A larger hit area than the arrow's picture.
    arrow->setContentSize(kite::KTSize(size.width * 2.0f, size.height));
    arrow->setVisible(false);
    addChild(arrow);
    return arrow;
}

bool IconSelectionBar::init()
{
    if (!kite::KTNode::init()) {
        return false;
    }
    // The arrows must exist before updateScrollLayer, which hides them without a null check. With
    // no buttons added yet, that call ends without making a row.
    leftArrow = createArrow(&IconSelectionBar::moveLeft, -1.0f);
    rightArrow = createArrow(&IconSelectionBar::moveRight, 1.0f);
    updateScrollLayer(0.0f, false);
    return true;
}

bool IconSelectionBar::addNode(int key, MenuButtonToggleSprite* button)
{
    // A key already in use keeps its old button, and the new one is neither stored nor retained.
    if (button == nullptr || !nodes.emplace(key, button).second) {
        return false;
    }
    button->retain();
    dirty = true;
    return true;
}

bool IconSelectionBar::removeNode(int key)
{
    auto found = nodes.find(key);
    if (found == nodes.end()) {
        return false;
    }
    found->second->release();
    nodes.erase(found);
    dirty = true;
    return true;
}

MenuButtonToggleSprite* IconSelectionBar::getNode(int key) const
{
    auto found = nodes.find(key);
    return found != nodes.end() ? found->second : nullptr;
}

void IconSelectionBar::moveLeft(MenuButton*)
{
    if (scrollLayer != nullptr) {
        scrollLayer->moveLeft(0.3f);
    }
}

void IconSelectionBar::moveRight(MenuButton*)
{
    if (scrollLayer != nullptr) {
        scrollLayer->moveRight(0.3f);
    }
}

void IconSelectionBar::updateScrollLayer(float width, bool clipped)
{
    clip = clipped;
    if (scrollLayer != nullptr) {
        // The buttons leave the old row before it is removed with cleanup, because the same button
        // objects go into the new row.
        scrollLayer->removeAllItems();
        scrollLayer->setBar(nullptr);
        removeChild(scrollLayer, true);
        scrollLayer->release();
        scrollLayer = nullptr;
    }
    setArrowLeftIsVisible(false);
    setArrowRightIsVisible(false);
    removeChildByTag(kTouchBlockerTag, true);

    std::vector<kite::KTNode*> visible;
    // The map runs in ascending key order, so the keys decide the order of the buttons in the row.
    for (auto& entry : nodes) {
        if (entry.second->isVisible()) {
            visible.push_back(entry.second);
        }
    }
    if (visible.empty()) {
        return;
    }
    // A width of 0 keeps the current one; any other value is remembered for later rebuilds too.
    if (width != 0.0f) {
        viewSize.width = width;
    }
    const float winWidth = kite::KTDirector::sharedDirector()->getWinSize().width;
    scrollLayer = IconScrollLayer::createWithItems(viewSize, direction, clip, spacing, int(visible.size()),
                                                   visible.data(), origin, endMargin);
    if (scrollLayer == nullptr) {
        return;
    }
    scrollLayer->retain();
    scrollLayer->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    scrollLayer->setPositionX(winWidth * 0.5f);
    scrollLayer->setBar(this);
    addChild(scrollLayer);

    // Reaches one arrow width past each side of the row, using the width already doubled in
    // createArrow: a view of 300 and an arrow of 40 give 380.
    TouchNode* blocker = TouchNode::create(viewSize.width + 2.0f * rightArrow->getContentSize().width,
                                           viewSize.height, nullptr, nullptr);
    blocker->setTouchPriority(kBlockerTouchPriority);
    blocker->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    blocker->setPosition(kite::KTPoint(winWidth * 0.5f, scrollLayer->getPositionY()));
    addChild(blocker, 1, kTouchBlockerTag);
    dirty = false;
}

void IconSelectionBar::updateArrows(bool showArrows)
{
    // Places the arrows but leaves their visibility to the setters. In a window of 1000 with a
    // view of 300 and arrows 40 wide, they stand at 350 - 24 = 326 and 650 + 24 = 674.
    if (!showArrows) {
        return;
    }
    const float winWidth = kite::KTDirector::sharedDirector()->getWinSize().width;
    const float height = scrollLayer != nullptr ? scrollLayer->getContentSize().height : viewSize.height;
    leftArrow->setPosition(
        kite::KTPoint((winWidth - viewSize.width) * 0.5f - leftArrow->getContentSize().width * 0.6f, height * 0.4f));
    rightArrow->setPosition(
        kite::KTPoint((winWidth + viewSize.width) * 0.5f + rightArrow->getContentSize().width * 0.6f, height * 0.4f));
}

void IconSelectionBar::setArrowLeftIsVisible(bool visible)
{
    leftArrow->setVisible(visible);
}

void IconSelectionBar::setArrowRightIsVisible(bool visible)
{
    rightArrow->setVisible(visible);
}

} // namespace ashvale
