/*
 * Declares a node that separates holding the buttons from laying them out. Changes to the keyed
 * set are cheap and merely raise a flag, which the owner can read through isDirty before asking
 * for a rebuild. Objects come from create, since init makes the arrows that the other methods rely
 * on.
 */
#ifndef ASHVALE_HUD_ICONSELECTIONBAR_H
#define ASHVALE_HUD_ICONSELECTIONBAR_H

#include <map>

#include "engine/base/KTNode.h"
#include "game/ui/KTScrollLayer.h"

namespace ashvale {

class IconScrollLayer;
class MenuButton;
class MenuButtonSprite;
class MenuButtonToggleSprite;

// The HUD's bar of interaction buttons: owns the buttons by key and rebuilds a scrolling row of
// the visible ones, with arrows at hidden ends and a touch blocker that keeps the bar's touches
// from the map.
class IconSelectionBar : public kite::KTNode {
public:
    // Lets a rebuild find and remove the previous blocker, to which no pointer is kept.
    static constexpr int kTouchBlockerTag = 303;
    static constexpr int kArrowTouchPriority = -10;
    static constexpr int kBlockerTouchPriority = 1;

    IconSelectionBar(kite::KTSize viewSize, KTScrollDirection direction, bool clip, int spacing,
                     kite::KTPoint origin, kite::KTSize endMargin);
    ~IconSelectionBar() override;

    static IconSelectionBar* create(kite::KTSize viewSize, KTScrollDirection direction, bool clip, int spacing,
                                    kite::KTPoint origin, kite::KTSize endMargin);
    bool init() override;

    bool addNode(int key, MenuButtonToggleSprite* button);
    bool removeNode(int key);
    MenuButtonToggleSprite* getNode(int key) const;

    void moveLeft(MenuButton* button);
    void moveRight(MenuButton* button);
    void updateScrollLayer(float width, bool clip);
    void updateArrows(bool showArrows);
    void setArrowLeftIsVisible(bool visible);
    void setArrowRightIsVisible(bool visible);

    // Null while no row exists, for example when no button is visible; a rebuild replaces the
    // object, so don't hold on to the pointer.
    IconScrollLayer* getScrollLayer() const { return scrollLayer; }
    MenuButtonSprite* getLeftArrow() const { return leftArrow; }
    MenuButtonSprite* getRightArrow() const { return rightArrow; }
    const kite::KTSize& getViewSize() const { return viewSize; }
    bool isDirty() const { return dirty; }

private:
    MenuButtonSprite* createArrow(void (IconSelectionBar::*handler)(MenuButton*), float scaleX);

    // Each button carries one reference from addNode, given back by removeNode or the destructor.
    std::map<int, MenuButtonToggleSprite*> nodes;
    // Both arrows are children of the bar, with no extra reference of their own, and are null
    // until init has run.
    MenuButtonSprite* leftArrow = nullptr;
    MenuButtonSprite* rightArrow = nullptr;
    // The width can be changed by updateScrollLayer.
    kite::KTSize viewSize;
    KTScrollDirection direction;
    bool clip;
    int spacing;
    kite::KTPoint origin;
    kite::KTSize endMargin;
    // Holds its own reference besides the one as a child.
    IconScrollLayer* scrollLayer = nullptr;
    bool dirty = true;
};

} // namespace ashvale

#endif
