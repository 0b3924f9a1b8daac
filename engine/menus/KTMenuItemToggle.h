#ifndef KITE_MENUS_KTMENUITEMTOGGLE_H
#define KITE_MENUS_KTMENUITEMTOGGLE_H

#include "engine/menus/KTMenuItem.h"

namespace kite {

class KTArray;

// Tag of the sub-item a toggle shows.
constexpr int kKTCurrentItemTag = static_cast<int>(0xB17E5001);

// An item that shows one of its sub-items and steps to the next one on each activation.
class KTMenuItemToggle : public KTMenuItem {
public:
    KTMenuItemToggle();
    ~KTMenuItemToggle() override;

    static KTMenuItemToggle* create();
    static KTMenuItemToggle* create(KTMenuItem* item);
    // The item list ends with a null entry.
    static KTMenuItemToggle* createWithTarget(KTObject* target, SEL_MenuHandler selector, KTMenuItem* item, ...);
    static KTMenuItemToggle* createWithTarget(KTObject* target, SEL_MenuHandler selector, KTArray* menuItems);

    bool initWithItem(KTMenuItem* item);
    bool initWithTarget(KTObject* target, SEL_MenuHandler selector, KTMenuItem* item, va_list args);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool value) override;

    virtual unsigned int getSelectedIndex() { return selectedIndex; }
    virtual void setSelectedIndex(unsigned int index);
    virtual KTArray* getSubItems() { return subItems; }
    virtual void setSubItems(KTArray* items);

    KTMenuItem* selectedItem();
    void addSubItem(KTMenuItem* item);

private:
    void initWithItems(KTObject* target, SEL_MenuHandler selector, KTArray* items);

    unsigned int selectedIndex;
    KTArray* subItems;
};

} // namespace kite

#endif
