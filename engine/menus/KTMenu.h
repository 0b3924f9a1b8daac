#ifndef KITE_MENUS_KTMENU_H
#define KITE_MENUS_KTMENU_H

#include <vector>

#include "engine/scene/KTLayerRGBA.h"

namespace kite {

class KTArray;
class KTMenuItem;

enum {
    // Menus claim touches before most other handlers.
    kKTMenuHandlerPriority = -128,
};

typedef enum {
    kKTMenuStateWaiting,
    kKTMenuStateTrackingTouch,
} tKTMenuState;

// The counts of a zero-terminated list, as unsigned integers, up to the first null entry.
std::vector<unsigned int> ktarray_to_std_vector(KTArray* array);

// A layer of menu items that tracks one touch (or the left mouse button) at a time: the item
// under it is highlighted and activated when the touch ends on it.
class KTMenu : public KTLayerRGBA {
public:
    KTMenu();
    ~KTMenu() override;

    static KTMenu* create();
    // The item list ends with a null entry.
    static KTMenu* create(KTMenuItem* item, ...);
    static KTMenu* createWithArray(KTArray* items);
    static KTMenu* createWithItem(KTMenuItem* item);
    static KTMenu* createWithItems(KTMenuItem* firstItem, va_list args);

    bool init() override;
    bool initWithArray(KTArray* items);

    void addChild(KTNode* child) override;
    void addChild(KTNode* child, int zOrder) override;
    void addChild(KTNode* child, int zOrder, int tag) override;
    void removeChild(KTNode* child, bool cleanup) override;
    using KTLayerRGBA::removeChild;
    void onExit() override;

    bool ktTouchBegan(KTTouch* touch, KTEvent* event) override;
    void ktTouchMoved(KTTouch* touch, KTEvent* event) override;
    void ktTouchEnded(KTTouch* touch, KTEvent* event) override;
    void ktTouchCancelled(KTTouch* touch, KTEvent* event) override;
    void registerWithTouchDispatcher() override;

    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    bool ktMouseButtonPressed(int button, float x, float y) override;
    void ktMouseButtonReleased(int button, float x, float y) override;
    void ktMouseMoved(float x, float y) override;

    virtual bool isEnabled() { return enabled; }
    virtual void setEnabled(bool value) { enabled = value; }
    virtual KTMenuItem* itemForTouch(KTTouch* touch);

    void setHandlerPriority(int newPriority);

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Items per row, top row first; the list ends with 0.
    void alignItemsInColumns(unsigned int columns, ...);
    void alignItemsInColumnsWithArray(KTArray* rows);
    // Items per column, leftmost column first; the list ends with 0.
    void alignItemsInRows(unsigned int rows, ...);
    void alignItemsInRowsWithArray(KTArray* columns);

    tKTMenuState getState() const { return state; }
    KTMenuItem* getSelectedItem() const { return selectedItem; }

private:
    // The menu and all its ancestors are visible.
    bool isShownWithAncestors();
    bool beginTracking(KTTouch* touch);
    void moveTracking(KTTouch* touch);
    void endTracking();

    bool enabled;
    tKTMenuState state;
    KTMenuItem* selectedItem;
};

} // namespace kite

#endif
