#ifndef KITE_MENUS_KTMENUITEM_H
#define KITE_MENUS_KTMENUITEM_H

#include "engine/base/KTNodeRGBA.h"

namespace kite {

// A menu item's call-back: a member function of the target taking the item.
typedef void (KTObject::*SEL_MenuHandler)(KTObject*);

// A node of a menu that calls its target (and its script tap handler) when activated.
class KTMenuItem : public KTNodeRGBA {
public:
    KTMenuItem();
    ~KTMenuItem() override;

    static KTMenuItem* create();
    static KTMenuItem* create(KTObject* target, SEL_MenuHandler selector);
    bool initWithTarget(KTObject* target, SEL_MenuHandler selector);

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void registerScriptTapHandler(int handler);
    virtual void unregisterScriptTapHandler();
    virtual bool isEnabled();
    virtual void setEnabled(bool value);
    virtual bool isSelected();

    // The item's box in its parent's space.
    KTRect rect();
    void setTarget(KTObject* target, SEL_MenuHandler selector);
    int getScriptTapHandler() const { return scriptTapHandler; }

protected:
    bool selectedFlag;
    bool enabled;

private:
    KTObject* target;
    SEL_MenuHandler selector;
    int scriptTapHandler;
};

} // namespace kite

#endif
