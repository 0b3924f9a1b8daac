/*
 * Creates sprites from image files or sprite frames and gives them to the sprite item, which owns
 * the logic for showing them. The factories that take file names all lead to initWithNormalImage,
 * with null standing for whatever the caller left out. The frame setters replace one image of an
 * existing item.
 */
#include "engine/menus/KTMenuItemImage.h"

#include "engine/render/KTSprite.h"

namespace kite {

namespace {

// Passes a missing name on as a null node, which the sprite item treats as an empty role.
KTNode* spriteForFile(const char* file)
{
    return file ? KTSprite::create(file) : nullptr;
}

} // namespace

KTMenuItemImage* KTMenuItemImage::create()
{
    auto* item = new KTMenuItemImage();
    // Gives an enabled item with no images and no target; images can be added later with the
    // setters, and the normal one also sets the item's size.
    item->init();
    item->autorelease();
    return item;
}

KTMenuItemImage* KTMenuItemImage::create(const char* normalImage, const char* selectedImage)
{
    return create(normalImage, selectedImage, nullptr, nullptr, nullptr);
}

KTMenuItemImage* KTMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, nullptr, nullptr);
}

KTMenuItemImage* KTMenuItemImage::create(const char* normalImage, const char* selectedImage, KTObject* target,
                                         SEL_MenuHandler selector)
{
    // Without a disabled image, the item goes on showing its normal image while disabled.
    return create(normalImage, selectedImage, nullptr, target, selector);
}

KTMenuItemImage* KTMenuItemImage::create(const char* normalImage, const char* selectedImage,
                                         const char* disabledImage, KTObject* target, SEL_MenuHandler selector)
{
    auto* item = new KTMenuItemImage();
    item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
    item->autorelease();
    return item;
}

bool KTMenuItemImage::init()
{
    return initWithNormalImage(nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool KTMenuItemImage::initWithNormalImage(const char* normalImage, const char* selectedImage,
                                          const char* disabledImage, KTObject* target, SEL_MenuHandler selector)
{
    return initWithNormalSprite(spriteForFile(normalImage), spriteForFile(selectedImage), spriteForFile(disabledImage),
                                target, selector);
}

void KTMenuItemImage::setNormalSpriteFrame(KTSpriteFrame* frame)
{
    // A new sprite is made on each call, so the image held before is removed even when the same
    // frame is passed again.
    setNormalImage(KTSprite::createWithSpriteFrame(frame));
}

void KTMenuItemImage::setSelectedSpriteFrame(KTSpriteFrame* frame)
{
    setSelectedImage(KTSprite::createWithSpriteFrame(frame));
}

void KTMenuItemImage::setDisabledSpriteFrame(KTSpriteFrame* frame)
{
    setDisabledImage(KTSprite::createWithSpriteFrame(frame));
}

} // namespace kite
