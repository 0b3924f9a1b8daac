#ifndef ASHVALE_SHOP_SHOPSCROLLLAYER_H
#define ASHVALE_SHOP_SHOPSCROLLLAYER_H

#include <vector>

#include "game/ui/KTScrollLayer.h"

namespace ashvale {

class ControlHandler;
class MenuButton;
class ShopItem;
class ShopScene;

// The shop's pager: the items in columns of two over a band of plates. A fling pages two columns
// (one at the ends), a slow release snaps to the nearest column, taps in the side margins and the
// controller's direction keys and shoulder buttons page as well.
class ShopScrollLayer : public KTScrollLayer {
public:
    static constexpr float kSwipeVelocity = 4.0f;
    static constexpr float kSnapSpeed = 300.0f;
    static constexpr float kPageDuration = 0.5f;
    static constexpr float kFlingDuration = 0.3f;
    static constexpr float kColumnSpacing = 4.0f;

    static ShopScrollLayer* createWithHeight(float height, ShopScene* scene);
    ~ShopScrollLayer() override;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchMoved(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

    void moveLeft();
    void moveRight();
    void moveToColumn(unsigned index, float duration);
    void setMoveLeftParameter(float duration) { moveLeftDuration = duration; }
    void setMoveRightParameter(float duration) { moveRightDuration = duration; }

    void show(float duration);
    void hide(float duration);
    void fadeTo(float opacity, float duration);
    bool getShowArrows() const { return showArrows; }

    void startControlHandler();
    void stopControlHandler();
    void focusBackButton();
    void updateSelectedButton();
    void unregisterSelectableButton(MenuButton* button);
    kite::KTPoint getColumnWorldPosition(int index) const;

    int getCurrentColumn() const { return currentColumn; }
    int getVisibleColumns() const { return visibleColumns; }
    int getColumnCount() const { return int(columns.size()); }
    int getItemCount() const { return itemCount; }
    bool isArrowsActive() const { return arrowsActive; }
    bool isSwiping() const { return swiping; }
    const kite::KTRect& getLeftTapArea() const { return leftTapArea; }
    const kite::KTRect& getRightTapArea() const { return rightTapArea; }
    const std::vector<ShopItem*>& getShopItems() const { return items; }
    MenuButton* getFirstItem() const { return firstItem; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    // The background plates laid under the columns, in order.
    int getPlateCount() const { return plateCount; }
    // The band of the columns that show whole, in the layer's space: what lies beyond waits for
    // the paging to bring it in.
    kite::KTRect getWholeColumnsBand() const { return wholeColumnsBand; }

private:
    bool initWithHeight(float height, ShopScene* host);
    void layPlates(float height, float margin, float itemWidth);
    void updateColumnIndex();
    void updateItemStates();
    float columnWorldX(int index) const;

    ShopScene* scene = nullptr;
    kite::KTPoint referencePosition;
    kite::KTRect leftTapArea;
    kite::KTRect rightTapArea;
    kite::KTRect wholeColumnsBand;
    int currentColumn = 0;
    int visibleColumns = 0;
    int itemCount = 0;
    bool firstEnter = true;
    bool showArrows = false;
    bool arrowsActive = false;
    bool swiping = false;
    MenuButton* firstItem = nullptr;
    float moveRightDuration = kPageDuration;
    float moveLeftDuration = kPageDuration;
    ControlHandler* controlHandler = nullptr;
    std::vector<kite::KTNode*> columns;
    std::vector<ShopItem*> items;
    int plateCount = 0;
};

} // namespace ashvale

#endif
