#ifndef KITE_MENUS_KTMENUITEMLABEL_H
#define KITE_MENUS_KTMENUITEMLABEL_H

#include "engine/menus/KTMenuItem.h"

namespace kite {

// Tag of the zoom action a pressed label item runs.
constexpr int kKTZoomActionTag = static_cast<int>(0xB17E5002);

// A menu item showing a label that zooms while pressed and greys out while disabled.
class KTMenuItemLabel : public KTMenuItem {
public:
    KTMenuItemLabel();

    static KTMenuItemLabel* create(KTNode* label);
    static KTMenuItemLabel* create(KTNode* label, KTObject* target, SEL_MenuHandler selector);
    bool initWithLabel(KTNode* label, KTObject* target, SEL_MenuHandler selector);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool value) override;

    virtual const ktColor3B& getDisabledColor() { return disabledColor; }
    virtual void setDisabledColor(const ktColor3B& color) { disabledColor = color; }
    virtual KTNode* getLabel() { return label; }
    virtual void setLabel(KTNode* newLabel);

    // Sets the label's text; the item takes the label's new size.
    void setString(const char* text);

private:
    ktColor3B disabledColor;
    KTNode* label;
    ktColor3B colorBackup;
    float originalScale;
};

} // namespace kite

#endif
