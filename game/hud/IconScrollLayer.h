#ifndef ASHVALE_HUD_ICONSCROLLLAYER_H
#define ASHVALE_HUD_ICONSCROLLLAYER_H

#include "game/ui/KTScrollLayer.h"

namespace ashvale {

class IconSelectionBar;

// The scrolling row of the interaction bar: a horizontal scroll layer that snaps by one item after
// a flick and keeps the bar's arrows in step with what is hidden at either end.
class IconScrollLayer : public KTScrollLayer {
public:
    static constexpr int kMoveToItemTag = 10;
    static constexpr float kSnapVelocity = 4.0f;

    static IconScrollLayer* createWithItems(kite::KTSize viewSize, KTScrollDirection direction, bool clip,
                                            int spacing, int count, kite::KTNode** items, kite::KTPoint origin,
                                            kite::KTSize endMargin);
    bool initWithItems(kite::KTSize viewSize, KTScrollDirection direction, bool clip, int spacing, int count,
                       kite::KTNode** items, kite::KTPoint origin, kite::KTSize endMargin);

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

    // Scroll by one item pitch; a negative duration takes the pitch at 300 points a second.
    void moveLeft(float duration);
    void moveRight(float duration);
    void moveToItem(kite::KTNode* item);
    void updateArrows(bool showArrows);
    void show(float duration);
    void hide(float duration);
    void fadeTo(float alpha, float duration);
    void fadeToRecursive(kite::KTNode* node, float alpha, float duration);
    void setArrowLeftIsVisible(bool visible);
    void setArrowRightIsVisible(bool visible);

    bool getShowArrows() const { return showArrows; }
    int getItemCount() const { return itemCount; }
    int getVisibleCount() const { return visibleCount; }
    bool isShown() const { return shown; }
    void setBar(IconSelectionBar* owner) { bar = owner; }

private:
    void markShown() { shown = true; }
    void runContentMove(float x, float duration, int tag);
    // One item pitch towards the start (sign 1, content moves right) or the end (sign -1).
    void moveByPitch(float sign, float duration);

    int itemCount = 0;
    int visibleCount = 0;
    bool showArrows = false;
    bool shown = true;
    IconSelectionBar* bar = nullptr;
};

} // namespace ashvale

#endif
