/*
 * Keeps up to three child nodes, for the normal, selected and disabled looks, and switches between
 * them by visibility. The setters go through replaceImage, which swaps the child, and then
 * updateImagesVisibility, which picks the image from the enabled flag. Presses and releases switch
 * the images directly. Only the normal image gives the item its size.
 */
#include "engine/menus/KTMenuItemSprite.h"

namespace kite {

KTMenuItemSprite::KTMenuItemSprite() : normalImage(nullptr), selectedImage(nullptr), disabledImage(nullptr) {}

KTMenuItemSprite* KTMenuItemSprite::create(KTNode* normalSprite, KTNode* selectedSprite, KTNode* disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, nullptr, nullptr);
}

KTMenuItemSprite* KTMenuItemSprite::create(KTNode* normalSprite, KTNode* selectedSprite, KTObject* target,
                                           SEL_MenuHandler selector)
{
    return create(normalSprite, selectedSprite, nullptr, target, selector);
}

KTMenuItemSprite* KTMenuItemSprite::create(KTNode* normalSprite, KTNode* selectedSprite, KTNode* disabledSprite,
                                           KTObject* target, SEL_MenuHandler selector)
{
    auto* item = new KTMenuItemSprite();
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    item->autorelease();
    return item;
}

bool KTMenuItemSprite::initWithNormalSprite(KTNode* normalSprite, KTNode* selectedSprite, KTNode* disabledSprite,
                                            KTObject* target, SEL_MenuHandler selector)
{
    // Has to come first, because it sets the enabled flag that updateImagesVisibility reads in
    // each setter below.
    KTMenuItem::initWithTarget(target, selector);
    // The normal image is set before the others because their setters compare against it to spot a
    // shared node.
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // Still needed when the item is initialised again with the same normal image, since
    // setNormalImage then returns before setting the size.
    if (normalImage) {
        setContentSize(normalImage->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The role is taken by reference, so the member pointer itself is updated. A null image just
// empties the role.
void KTMenuItemSprite::replaceImage(KTNode*& role, KTNode* image, int tag)
{
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(KTPointZero);
    }
    if (role) {
        // Removal goes by pointer because the old and the new child carry the same tag at this
        // moment.
        removeChild(role, true);
    }
    role = image;
}

void KTMenuItemSprite::setNormalImage(KTNode* image)
{
    // Without this check the current image would be added a second time and then removed as the
    // old one, leaving the role pointing to a node that is no longer a child.
    if (image == normalImage) {
        return;
    }
    replaceImage(normalImage, image, kKTNormalTag);
    if (normalImage) {
        setContentSize(normalImage->getContentSize());
    }
    updateImagesVisibility();
}

// Passing the normal image here leaves the selected role as it was. An item created with one node
// for both looks therefore has no selected image, and selected() keeps the normal one visible.
// Null is let through and clears the role.
void KTMenuItemSprite::setSelectedImage(KTNode* image)
{
    // The role already holding `image` keeps it: adding it a second time would fail.
    if (image && (image == normalImage || image == selectedImage)) {
        return;
    }
    replaceImage(selectedImage, image, kKTSelectedTag);
    updateImagesVisibility();
}

void KTMenuItemSprite::setDisabledImage(KTNode* image)
{
    if (image && (image == normalImage || image == disabledImage)) {
        return;
    }
    replaceImage(disabledImage, image, kKTDisabledTag);
    updateImagesVisibility();
}

// Shows the disabled image if the item is disabled and has one, and the normal image otherwise.
// The selected flag is not consulted, so replacing an image during a press brings the normal image
// back.
void KTMenuItemSprite::updateImagesVisibility()
{
    if (!enabled && disabledImage) {
        if (normalImage) {
            normalImage->setVisible(false);
        }
        if (selectedImage) {
            selectedImage->setVisible(false);
        }
        disabledImage->setVisible(true);
        return;
    }
    if (normalImage) {
        normalImage->setVisible(true);
    }
    if (selectedImage) {
        selectedImage->setVisible(false);
    }
    if (disabledImage) {
        disabledImage->setVisible(false);
    }
}

void KTMenuItemSprite::selected()
{
    KTMenuItem::selected();
    // Without a normal image the flag still changes, but no visibility does.
    if (!normalImage) {
        return;
    }
    if (disabledImage) {
        disabledImage->setVisible(false);
    }
    // The normal image is hidden only if there is a selected one to take its place, so the item
    // does not vanish while pressed.
    if (selectedImage) {
        normalImage->setVisible(false);
        selectedImage->setVisible(true);
    } else {
        normalImage->setVisible(true);
    }
}

void KTMenuItemSprite::unselected()
{
    KTMenuItem::unselected();
    if (!normalImage) {
        return;
    }
    normalImage->setVisible(true);
    if (selectedImage) {
        selectedImage->setVisible(false);
    }
    if (disabledImage) {
        disabledImage->setVisible(false);
    }
}

void KTMenuItemSprite::setEnabled(bool value)
{
    if (enabled != value) {
        // The flag must change before the images are updated, since the choice depends on it.
        KTMenuItem::setEnabled(value);
        updateImagesVisibility();
    }
}

} // namespace kite
