/*
 * Declares a sprite item whose three images come from file names or sprite frames instead of
 * ready-made nodes. The visible image is still chosen by the sprite item, from the enabled state
 * and from presses.
 */
#ifndef KITE_MENUS_KTMENUITEMIMAGE_H
#define KITE_MENUS_KTMENUITEMIMAGE_H

#include "engine/menus/KTMenuItemSprite.h"

namespace kite {

class KTSpriteFrame;

// A sprite item whose images are made from image files or sprite frames.
class KTMenuItemImage : public KTMenuItemSprite {
public:
    static KTMenuItemImage* create();
    // Leaves the disabled image, the target and the selector null.
    static KTMenuItemImage* create(const char* normalImage, const char* selectedImage);
    static KTMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage);
    static KTMenuItemImage* create(const char* normalImage, const char* selectedImage, KTObject* target,
                                   SEL_MenuHandler selector);
    static KTMenuItemImage* create(const char* normalImage, const char* selectedImage, const char* disabledImage,
                                   KTObject* target, SEL_MenuHandler selector);

    // Sets up an item without images, through initWithNormalImage with null arguments.
    bool init() override;
    // Null names give no image.
    bool initWithNormalImage(const char* normalImage, const char* selectedImage, const char* disabledImage,
                             KTObject* target, SEL_MenuHandler selector);

    // The item takes the size of the new normal sprite; the selected and disabled setters leave
    // the size unchanged.
    void setNormalSpriteFrame(KTSpriteFrame* frame);
    void setSelectedSpriteFrame(KTSpriteFrame* frame);
    void setDisabledSpriteFrame(KTSpriteFrame* frame);
};

} // namespace kite

#endif
