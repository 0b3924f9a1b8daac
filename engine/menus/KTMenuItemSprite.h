#ifndef KITE_MENUS_KTMENUITEMSPRITE_H
#define KITE_MENUS_KTMENUITEMSPRITE_H

#include "engine/menus/KTMenuItem.h"

namespace kite {

// Child tags of the three images.
enum {
    kKTNormalTag = 0x1,
    kKTSelectedTag = 0x2,
    kKTDisabledTag = 0x3,
};

// A menu item showing one of three nodes: normal, selected (while pressed) and disabled.
class KTMenuItemSprite : public KTMenuItem {
public:
    KTMenuItemSprite();

    static KTMenuItemSprite* create(KTNode* normalSprite, KTNode* selectedSprite, KTNode* disabledSprite = nullptr);
    static KTMenuItemSprite* create(KTNode* normalSprite, KTNode* selectedSprite, KTObject* target,
                                    SEL_MenuHandler selector);
    static KTMenuItemSprite* create(KTNode* normalSprite, KTNode* selectedSprite, KTNode* disabledSprite,
                                    KTObject* target, SEL_MenuHandler selector);
    bool initWithNormalSprite(KTNode* normalSprite, KTNode* selectedSprite, KTNode* disabledSprite, KTObject* target,
                              SEL_MenuHandler selector);

    void selected() override;
    void unselected() override;
    void setEnabled(bool value) override;

    virtual KTNode* getNormalImage() { return normalImage; }
    virtual void setNormalImage(KTNode* image);
    virtual KTNode* getSelectedImage() { return selectedImage; }
    virtual void setSelectedImage(KTNode* image);
    virtual KTNode* getDisabledImage() { return disabledImage; }
    virtual void setDisabledImage(KTNode* image);
    virtual void updateImagesVisibility();

private:
    // Adds `image` as the child of the role with `tag`, dropping the node held there before.
    void replaceImage(KTNode*& role, KTNode* image, int tag);

    KTNode* normalImage;
    KTNode* selectedImage;
    KTNode* disabledImage;
};

} // namespace kite

#endif
