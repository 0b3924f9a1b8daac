#ifndef ASHVALE_UI_KTSCROLLLAYER_H
#define ASHVALE_UI_KTSCROLLLAYER_H

#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/scene/KTLayer.h"

namespace kite {
class KTAction;
class KTArray;
class KTFiniteTimeAction;
} // namespace kite

namespace ashvale {

// The scroll axis; any other value leaves the layer inert.
enum KTScrollDirection {
    KTScrollDirectionHorizontal = 0,
    KTScrollDirectionVertical = 1,
};

// A layer of fixed view size holding a row or a column of items in an inner content node that the
// player drags with a finger: a drag starts after 30 points along the axis and takes the touch from
// everything beneath; after release the content glides on and slows down; it never passes its
// bounds. Optionally clips its drawing to its rectangle.
class KTScrollLayer : public kite::KTLayer
{
public:
    KTScrollLayer();
    ~KTScrollLayer() override;

    static KTScrollLayer* createWithItems(kite::KTSize viewSize, KTScrollDirection direction, bool clip, int spacing,
                                          int count, kite::KTNode** items, kite::KTPoint origin,
                                          kite::KTSize endMargin);
    bool initWithItems(kite::KTSize viewSize, KTScrollDirection direction, bool clip, int spacing, int count,
                       kite::KTNode** items, kite::KTPoint origin, kite::KTSize endMargin);

    virtual void makeItemsPerformAction(kite::KTAction* action);
    virtual void makeItemsPerformActionWithDelay(float delay, bool reverse, kite::KTFiniteTimeAction* action);
    virtual void makeItemsStopAllActions();
    virtual int getNumberOfItems();
    virtual kite::KTArray* getItems();

    void update(float dt) override;
    void visit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchCancelled(kite::KTTouch* touch, kite::KTEvent* event) override;
    void registerWithTouchDispatcher() override;
    void setTouchPriority(int priority) override;
    int getTouchPriority() override;

    void registerOnMovedCallback(kite::KTObject* target, kite::SEL_CallFuncO callback);
    void move(float dx, float dy);
    void setContentNodePosition(float x, float y);
    void resetPosition();
    float getRelativeContentPosition();
    // Vertical content that can still move towards its top end.
    bool canScrollUp();
    bool isVertical() const { return direction == KTScrollDirectionVertical; }
    // Draws only inside its rectangle.
    bool isClipping() const { return clip; }
    void setAdditionalClickArea(int left, int right, int top, int bottom);
    // Ends the touch for every other handler and keeps it for this layer.
    void cancelAndStoleTouch(kite::KTTouch* touch, kite::KTEvent* event);
    void removeItem(int index);
    void removeAllItems();

    kite::KTNode* getContentNode() const { return contentNode; }
    const kite::KTPoint& getVelocity() const { return velocity; }
    bool isTouching() const { return touching; }
    int getDragging() const { return dragging; }
    float getContentWidth() const { return contentWidth; }
    float getContentHeight() const { return contentHeight; }

protected:
    // The layer's content size from the view size and the content extent.
    void applyContentSize();
    // Draws the layer, clipped when clip is set; with a repeat offset other than 0 the layer is
    // drawn a second time that far to the right, inside the same clip.
    void visitClipped(float repeatOffset);
    void slideRemovals(float dt);
    void callMovedCallback();

    kite::KTNode* contentNode = nullptr;
    kite::KTSize viewSize;
    KTScrollDirection direction = KTScrollDirectionHorizontal;
    bool clip = false;
    int touchPriority = -1000;
    kite::KTPoint lastTouchPoint;
    kite::KTPoint velocity;
    bool touching = false;
    int dragging = 0;
    float dragStart = 0.0f;
    float contentWidth = 0.0f;
    float contentHeight = 0.0f;
    kite::KTPoint itemOrigin;
    int spacing = 0;
    kite::KTSize endMargin;
    int clickLeft = 0;
    int clickRight = 0;
    int clickTop = 0;
    int clickBottom = 0;
    kite::KTObject* movedTarget = nullptr;
    kite::SEL_CallFuncO movedCallback = nullptr;
    std::vector<int> removedIndices;
    std::vector<float> removalDistances;
    kite::KTSize removedItemSize;

private:
    // Set while the layer cancels a dragged touch for the others, so that it keeps the touch.
    bool takingTouch = false;
};

} // namespace ashvale

#endif
