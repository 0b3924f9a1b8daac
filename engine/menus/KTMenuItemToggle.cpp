/*
 * Implements a menu item that holds a list of sub-items and shows one of them as its only tagged
 * child. Each activation moves to the next sub-item, wrapping at the end, and then calls the
 * toggle's own target. Presses are passed to the sub-item on show, while enabling and disabling
 * reach the whole list. The factories all end in initWithItems, which has to run before sub-items
 * are added.
 */
#include "engine/menus/KTMenuItemToggle.h"

#include <cstdarg>

#include "engine/base/KTArray.h"

namespace kite {

KTMenuItemToggle::KTMenuItemToggle() : selectedIndex(0), subItems(nullptr) {}

KTMenuItemToggle::~KTMenuItemToggle()
{
    if (subItems) {
        subItems->release();
    }
}

KTMenuItemToggle* KTMenuItemToggle::create()
{
    return create(nullptr);
}

KTMenuItemToggle* KTMenuItemToggle::create(KTMenuItem* item)
{
    auto* toggle = new KTMenuItemToggle();
    toggle->initWithItem(item);
    toggle->autorelease();
    return toggle;
}

// The variable arguments must end with a null pointer, which is what stops the loop in
// initWithTarget.
KTMenuItemToggle* KTMenuItemToggle::createWithTarget(KTObject* target, SEL_MenuHandler selector, KTMenuItem* item,
                                                     ...)
{
    va_list args;
    va_start(args, item);
    auto* toggle = new KTMenuItemToggle();
    toggle->initWithTarget(target, selector, item, args);
    toggle->autorelease();
    va_end(args);
    return toggle;
}

KTMenuItemToggle* KTMenuItemToggle::createWithTarget(KTObject* target, SEL_MenuHandler selector, KTArray* menuItems)
{
    auto* toggle = new KTMenuItemToggle();
    // The toggle gets its own copy of the array, so later changes to the caller's array do not
    // alter its list.
    toggle->initWithItems(target, selector, KTArray::createWithArray(menuItems));
    toggle->autorelease();
    return toggle;
}

bool KTMenuItemToggle::initWithItem(KTMenuItem* item)
{
    KTArray* items = KTArray::create();
    // A null item gives an empty toggle, which can be filled with addSubItem.
    if (item) {
        items->addObject(item);
    }
    initWithItems(nullptr, nullptr, items);
    return true;
}

bool KTMenuItemToggle::initWithTarget(KTObject* target, SEL_MenuHandler selector, KTMenuItem* item, va_list args)
{
    KTArray* items = KTArray::create();
    for (KTMenuItem* next = item; next; next = va_arg(args, KTMenuItem*)) {
        items->addObject(next);
    }
    initWithItems(target, selector, items);
    return true;
}

void KTMenuItemToggle::initWithItems(KTObject* target, SEL_MenuHandler selector, KTArray* items)
{
    KTMenuItem::initWithTarget(target, selector);
    setSubItems(items);
    // An index that matches no sub-item, so that setSelectedIndex(0) is not dismissed as
    // unchanged. With an empty list this value stays in place.
    selectedIndex = 0xFFFFFFFF;
    setSelectedIndex(0);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

void KTMenuItemToggle::setSubItems(KTArray* items)
{
    // Retaining before releasing keeps the array alive when the same one is set again.
    if (items) {
        items->retain();
    }
    if (subItems) {
        subItems->release();
    }
    subItems = items;
}

void KTMenuItemToggle::setSelectedIndex(unsigned int index)
{
    // An index beyond the sub-items would show nothing and break the next activation.
    if (index == selectedIndex || !subItems || index >= subItems->count()) {
        return;
    }
    selectedIndex = index;
    if (KTNode* current = getChildByTag(kKTCurrentItemTag)) {
        // Detached without cleanup, because the sub-item stays in the list and can be shown again.
        current->removeFromParentAndCleanup(false);
    }
    auto* item = static_cast<KTMenuItem*>(subItems->objectAtIndex(selectedIndex));
    addChild(item, 0, kKTCurrentItemTag);
    const KTSize& size = item->getContentSize();
    setContentSize(size);
    // Puts the sub-item at the centre of the toggle: one of 100x40 goes to (50, 20) and, with the
    // centre anchor that menu items start with, fills the toggle's box.
    item->setPosition(KTPoint(size.width / 2, size.height / 2));
}

void KTMenuItemToggle::activate()
{
    if (enabled && subItems && subItems->count() > 0) {
        // With three sub-items, index 2 becomes (2 + 1) % 3 = 0. In a toggle that was created
        // empty, 0xFFFFFFFF + 1 wraps to 0, so the first activation after adding sub-items shows
        // the first. The step comes before the call below, so the target already sees the new
        // selection.
        setSelectedIndex((selectedIndex + 1) % subItems->count());
    }
    KTMenuItem::activate();
}

void KTMenuItemToggle::selected()
{
    KTMenuItem::selected();
    if (KTMenuItem* item = selectedItem()) {
        item->selected();
    }
}

void KTMenuItemToggle::unselected()
{
    KTMenuItem::unselected();
    if (KTMenuItem* item = selectedItem()) {
        item->unselected();
    }
}

void KTMenuItemToggle::setEnabled(bool value)
{
    if (enabled == value) {
        return;
    }
    KTMenuItem::setEnabled(value);
    if (subItems) {
        // Hidden sub-items are changed too, so that one shown later matches the toggle's state.
        for (KTObject* object : *subItems) {
            static_cast<KTMenuItem*>(object)->setEnabled(value);
        }
    }
}

KTMenuItem* KTMenuItemToggle::selectedItem()
{
    // Covers an empty toggle, whose index is still 0xFFFFFFFF; callers must expect null.
    if (!subItems || selectedIndex >= subItems->count()) {
        return nullptr;
    }
    return static_cast<KTMenuItem*>(subItems->objectAtIndex(selectedIndex));
}

void KTMenuItemToggle::addSubItem(KTMenuItem* item)
{
    // Only extends the list: the shown sub-item and the index stay as they are, even if this is
    // the first one added.
    subItems->addObject(item);
}

} // namespace kite
