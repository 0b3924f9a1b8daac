/*
 * Turns a touch or a mouse press into the selection and activation of one menu item, and lays the
 * items out in lines or grids. Touch and mouse handlers share the same steps, beginTracking,
 * moveTracking and endTracking, which work on selectedItem and state. A press is taken only in the
 * waiting state and only on an item; until the release, selectedItem follows the pointer and is
 * null while it is off the items. The layout methods walk the children twice in the same order,
 * first to measure and then to place them.
 */
#include "engine/menus/KTMenu.h"

#include <cstdarg>

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/menus/KTMenuItem.h"

namespace kite {

namespace {

constexpr float kDefaultPadding = 5.0f;

// Visits the children in array order and passes over objects that are not nodes. A null list
// counts as empty, so the layout methods need no check of their own.
template <typename Fn>
void forEachChildNode(KTArray* children, Fn fn)
{
    if (!children) {
        return;
    }
    for (KTObject* object : *children) {
        if (auto* node = dynamic_cast<KTNode*>(object)) {
            fn(node);
        }
    }
}

// The argument list must end with a 0, which is not stored: 2, 3, 0 gives the counts 2 and 3. A
// first count of 0 gives an empty array and reads no further argument.
KTArray* countsFromList(unsigned int first, va_list args)
{
    KTArray* counts = KTArray::create();
    for (unsigned int count = first; count != 0; count = va_arg(args, unsigned int)) {
        counts->addObject(KTInteger::create(static_cast<int>(count)));
    }
    return counts;
}

} // namespace

// Stops at the first element that is not a KTInteger, so whatever follows it is dropped as well. A
// null array gives an empty vector.
std::vector<unsigned int> ktarray_to_std_vector(KTArray* array)
{
    std::vector<unsigned int> values;
    if (!array) {
        return values;
    }
    for (KTObject* object : *array) {
        auto* value = dynamic_cast<KTInteger*>(object);
        if (!value) {
            break;
        }
        values.push_back(static_cast<unsigned int>(value->getValue()));
    }
    return values;
}

// The menu refuses presses until initWithArray sets enabled.
KTMenu::KTMenu() : enabled(false), state(kKTMenuStateWaiting), selectedItem(nullptr) {}

KTMenu::~KTMenu() = default;

KTMenu* KTMenu::create()
{
    return createWithArray(nullptr);
}

// The items must be followed by a null pointer, the only mark by which createWithItems finds the
// end.
KTMenu* KTMenu::create(KTMenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    KTMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

KTMenu* KTMenu::createWithItem(KTMenuItem* item)
{
    return create(item, nullptr);
}

KTMenu* KTMenu::createWithItems(KTMenuItem* firstItem, va_list args)
{
    KTArray* items = KTArray::create();
    // A null first item ends the loop before args is read, which gives a menu without items.
    for (KTMenuItem* item = firstItem; item; item = va_arg(args, KTMenuItem*)) {
        items->addObject(item);
    }
    return createWithArray(items);
}

// On success the reference from new goes to the autorelease pool, so a caller who wants to keep
// the menu must retain it or add it to a parent. On failure it is released here and null is
// returned.
KTMenu* KTMenu::createWithArray(KTArray* items)
{
    auto* menu = new KTMenu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    menu->release();
    return nullptr;
}

bool KTMenu::init()
{
    return initWithArray(nullptr);
}

bool KTMenu::initWithArray(KTArray* items)
{
    if (!KTLayerRGBA::init()) {
        return false;
    }
    // registerWithTouchDispatcher reads the touch priority, so it is set before touches are
    // enabled.
    setTouchPriority(kKTMenuHandlerPriority);
    setTouchMode(kKTTouchesOneByOne);
    setTouchEnabled(true);
    setMouseMode(1);
    setMouseEnabled(true);
    enabled = true;

    // The menu's origin goes to the middle of the window, so item positions are offsets from
    // there: in a 960x640 window an item at 0,0 appears at 480,320. The layout methods count on
    // this.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(KTPoint(0.5f, 0.5f));
    const KTSize winSize = KTDirector::sharedDirector()->getWinSize();
    setContentSize(winSize);
    setPosition(KTPoint(winSize.width / 2, winSize.height / 2));

    if (items) {
        int z = 0;
        // The index becomes the z order, so later items lie above earlier ones. A null entry ends
        // the list, and every object before it must be a KTNode, since the cast is not checked.
        for (KTObject* object : *items) {
            if (!object) {
                break;
            }
            addChild(static_cast<KTNode*>(object), z++);
        }
    }
    selectedItem = nullptr;
    state = kKTMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void KTMenu::addChild(KTNode* child)
{
    KTLayerRGBA::addChild(child);
}

void KTMenu::addChild(KTNode* child, int zOrder)
{
    KTLayerRGBA::addChild(child, zOrder);
}

void KTMenu::addChild(KTNode* child, int zOrder, int tag)
{
    KTLayerRGBA::addChild(child, zOrder, tag);
}

// The selection is cleared before the child goes, so that moveTracking and endTracking do not use
// a pointer to a removed item. The state is left alone: a press in progress goes on and can still
// select another item.
void KTMenu::removeChild(KTNode* child, bool cleanup)
{
    if (child && child == selectedItem) {
        selectedItem = nullptr;
    }
    KTLayerRGBA::removeChild(child, cleanup);
}

// A menu that leaves the stage during a press drops the selection without activating the item.
// Without the return to waiting, every later press would be refused.
void KTMenu::onExit()
{
    if (state == kKTMenuStateTrackingTouch) {
        if (selectedItem) {
            selectedItem->unselected();
            selectedItem = nullptr;
        }
        state = kKTMenuStateWaiting;
    }
    KTLayerRGBA::onExit();
}

void KTMenu::registerWithTouchDispatcher()
{
    KTDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void KTMenu::setHandlerPriority(int newPriority)
{
    KTDirector::sharedDirector()->getTouchDispatcher()->setPriority(newPriority, this);
}

// The request is ignored, and isOpacityModifyRGB answers false whatever was asked for.
void KTMenu::setOpacityModifyRGB(bool) {}

bool KTMenu::isOpacityModifyRGB()
{
    return false;
}

// A node's own flag says nothing about its parents, so a menu under a hidden parent would still
// take presses without this walk up to the root.
bool KTMenu::isShownWithAncestors()
{
    for (KTNode* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

// The result tells the caller whether the press was taken. On a miss the state stays waiting, so
// the next press is looked at afresh.
bool KTMenu::beginTracking(KTTouch* touch)
{
    selectedItem = itemForTouch(touch);
    if (!selectedItem) {
        return false;
    }
    state = kKTMenuStateTrackingTouch;
    selectedItem->selected();
    return true;
}

void KTMenu::moveTracking(KTTouch* touch)
{
    KTMenuItem* current = itemForTouch(touch);
    // Moves within one item, or outside all of them, end here, so selected() runs once on entry
    // and not on each move.
    if (current == selectedItem) {
        return;
    }
    if (selectedItem) {
        selectedItem->unselected();
    }
    selectedItem = current;
    if (selectedItem) {
        selectedItem->selected();
    }
}

// Activates the item under the pointer at the end; a release off the items activates nothing. The
// local pointer is needed because the call-back can clear selectedItem through removeChild. The
// state returns to waiting only after the call-back, so a press that arrives during it is refused.
void KTMenu::endTracking()
{
    if (selectedItem) {
        // Retained while it runs: its call-back may remove it from the menu.
        KTMenuItem* item = selectedItem;
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    state = kKTMenuStateWaiting;
}

// The state check lets one press at a time through: a second finger is refused while the first is
// tracked.
bool KTMenu::ktTouchBegan(KTTouch* touch, KTEvent*)
{
    if (state != kKTMenuStateWaiting || !visible || !enabled || !isShownWithAncestors()) {
        return false;
    }
    return beginTracking(touch);
}

void KTMenu::ktTouchMoved(KTTouch* touch, KTEvent*)
{
    moveTracking(touch);
}

void KTMenu::ktTouchEnded(KTTouch*, KTEvent*)
{
    endTracking();
}

// Takes back the highlight as a release does, but does not activate the item.
void KTMenu::ktTouchCancelled(KTTouch*, KTEvent*)
{
    if (selectedItem) {
        selectedItem->unselected();
    }
    state = kKTMenuStateWaiting;
}

bool KTMenu::ktMouseButtonPressed(int button, float x, float y)
{
    if (state != kKTMenuStateWaiting || !visible || button != 0 || !enabled || !isShownWithAncestors()) {
        return false;
    }
    // beginTracking uses the touch only to find the item and does not keep it, so a local object
    // is enough.
    KTTouch touch;
    touch.setTouchInfo(0, x, y);
    return beginTracking(&touch);
}

void KTMenu::ktMouseMoved(float x, float y)
{
    // The mouse also moves with no button down; without this check, merely passing over an item
    // would select it.
    if (state != kKTMenuStateTrackingTouch) {
        return;
    }
    KTTouch touch;
    touch.setTouchInfo(0, x, y);
    moveTracking(&touch);
}

// The position is not needed, since selectedItem already reflects the last press or move.
void KTMenu::ktMouseButtonReleased(int button, float, float)
{
    if (button == 0) {
        endTracking();
    }
}

// Returns the first match in the order of the children, so where two items overlap the earlier one
// wins. Hidden and disabled items are passed over and do not block one behind them.
KTMenuItem* KTMenu::itemForTouch(KTTouch* touch)
{
    const KTPoint location = touch->getLocation();
    if (!children) {
        return nullptr;
    }
    for (KTObject* object : *children) {
        auto* item = dynamic_cast<KTMenuItem*>(object);
        if (item && item->isVisible() && item->isEnabled()) {
            const KTPoint local = item->convertToNodeSpace(location);
            KTRect bounds = item->rect();
            // The point is in the item's own space, which starts at 0,0, so the rectangle must
            // start there too. For an item of 80x30 placed anywhere, a local point of 10,10 is a
            // hit.
            bounds.origin = KTPointZero;
            if (bounds.containsPoint(local)) {
                return item;
            }
        }
    }
    return nullptr;
}

void KTMenu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void KTMenu::alignItemsVerticallyWithPadding(float padding)
{
    // Each child adds its height and one padding, so starting at minus one padding leaves gaps
    // only between items. Two items of 40 with padding 5 give 85; y starts at 42.5 and the items
    // go to 22.5 and -22.5, the first on top.
    float height = -padding;
    forEachChildNode(children, [&](KTNode* child) {
        height += child->getContentSize().height * child->getScaleY() + padding;
    });
    float y = height / 2.0f;
    forEachChildNode(children, [&](KTNode* child) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(KTPoint(0.0f, y - childHeight / 2.0f));
        y -= childHeight + padding;
    });
}

void KTMenu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void KTMenu::alignItemsHorizontallyWithPadding(float padding)
{
    // The same sum across, placed from left to right: widths 100 and 60 with padding 5 give 165,
    // so x starts at -82.5 and the items go to -32.5 and 52.5.
    float width = -padding;
    forEachChildNode(children, [&](KTNode* child) {
        width += child->getContentSize().width * child->getScaleX() + padding;
    });
    float x = -width / 2.0f;
    forEachChildNode(children, [&](KTNode* child) {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(KTPoint(x + childWidth / 2.0f, 0.0f));
        x += childWidth + padding;
    });
}

void KTMenu::alignItemsInColumns(unsigned int columns, ...)
{
    va_list args;
    va_start(args, columns);
    KTArray* rows = countsFromList(columns, args);
    va_end(args);
    alignItemsInColumnsWithArray(rows);
}

// Each count is the number of items in one row, from the top. With counts 2 and 1, items 30 high
// and a window 960 wide, the height is -5 + 35 + 35 = 65 and y starts at 32, the integer half. The
// first row goes to -160 and 160 at y 17, the second to 0 at y -18.
void KTMenu::alignItemsInColumnsWithArray(KTArray* rowsArray)
{
    const std::vector<unsigned int> rows = ktarray_to_std_vector(rowsArray);

    int height = -5;
    size_t row = 0;
    unsigned int rowHeight = 0;
    unsigned int columnsOccupied = 0;
    forEachChildNode(children, [&](KTNode* child) {
        // Items beyond the counts have no row.
        if (row >= rows.size()) {
            return;
        }
        const float childHeight = child->getContentSize().height;
        rowHeight = static_cast<unsigned int>(rowHeight >= childHeight ? rowHeight : childHeight);
        // A row's height is known only at its last item, so the tallest item is added to the total
        // here and the row's counters start again.
        if (++columnsOccupied >= rows[row]) {
            height += static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    });

    const KTSize winSize = KTDirector::sharedDirector()->getWinSize();
    row = 0;
    rowHeight = 0;
    columnsOccupied = 0;
    unsigned int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    float y = static_cast<float>(height / 2);
    forEachChildNode(children, [&](KTNode* child) {
        if (row >= rows.size()) {
            return;
        }
        // Zero marks the start of a row. Dividing the width by one more than the count leaves
        // equal steps at both edges: three items in 960 get steps of 240 and stand at -240, 0 and
        // 240.
        if (rowColumns == 0) {
            rowColumns = rows[row];
            w = winSize.width / (1 + rowColumns);
            x = w;
        }
        const float childHeight = child->getContentSize().height;
        rowHeight = static_cast<unsigned int>(rowHeight >= childHeight ? rowHeight : childHeight);
        child->setPosition(KTPoint(x - winSize.width / 2, y - childHeight / 2));
        x += w;
        if (++columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    });
}

void KTMenu::alignItemsInRows(unsigned int rows, ...)
{
    va_list args;
    va_start(args, rows);
    KTArray* columns = countsFromList(rows, args);
    va_end(args);
    alignItemsInRowsWithArray(columns);
}

// Each count is the number of items in one column, from the left. The first pass keeps every full
// column's width and height, because the second needs them as soon as it places the column's first
// item.
void KTMenu::alignItemsInRowsWithArray(KTArray* columnsArray)
{
    const std::vector<unsigned int> columns = ktarray_to_std_vector(columnsArray);
    std::vector<unsigned int> columnWidths;
    std::vector<int> columnHeights;

    int width = -10;
    int columnHeight = -5;
    size_t column = 0;
    unsigned int columnWidth = 0;
    unsigned int rowsOccupied = 0;
    forEachChildNode(children, [&](KTNode* child) {
        if (column >= columns.size()) {
            return;
        }
        const KTSize& size = child->getContentSize();
        columnWidth = static_cast<unsigned int>(columnWidth >= size.width ? columnWidth : size.width);
        // Each item adds a gap of 5 and the start at -5 takes one back: two items 30 high give 65.
        columnHeight += static_cast<int>(size.height + 5);
        if (++rowsOccupied >= columns[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    });

    const KTSize winSize = KTDirector::sharedDirector()->getWinSize();
    column = 0;
    columnWidth = 0;
    rowsOccupied = 0;
    unsigned int columnRows = 0;
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    forEachChildNode(children, [&](KTNode* child) {
        // Only columns that were filled have an entry in columnWidths, so this bound keeps the
        // indexes in range. With counts 2 and 2 but three items, the third is not moved.
        if (column >= columnWidths.size()) {
            return;
        }
        if (columnRows == 0) {
            columnRows = columns[column];
            y = static_cast<float>(columnHeights[column]);
        }
        const KTSize& size = child->getContentSize();
        columnWidth = static_cast<unsigned int>(columnWidth >= size.width ? columnWidth : size.width);
        child->setPosition(KTPoint(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2));
        y -= size.height + 10;
        if (++rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    });
}

} // namespace kite
