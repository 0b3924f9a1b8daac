/*
 * Builds a sprite-frame button with an optional centred icon and forwards clicks to a member
 * function of its owner. create() allocates and hands over to initButton, which stores the target,
 * loads the frames, swaps the click sound and retains the icon; the destructor gives that retain
 * back. The owner is held as a plain pointer, so it must outlive the button.
 */
#include "game/scenes/FactionButton.h"

#include "engine/base/KTDirector.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "game/core/Utility.h"
#include "game/ui/SoundComponent.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

FactionButton::~FactionButton()
{
    if (icon != nullptr) {
        icon->release();
    }
}

FactionButton* FactionButton::create(const std::string& normal, const std::string& pressed,
                                     const std::string& selected, float inset, kite::KTSprite* icon,
                                     kite::KTObject* owner, kite::SEL_CallFunc callback)
{
    FactionButton* button = new FactionButton();
    // The icon is assigned only after the frames load, so deleting a half-built button here
    // releases no icon.
    if (!button->initButton(normal, pressed, selected, inset, icon, owner, callback)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

bool FactionButton::initButton(const std::string& normal, const std::string& pressed, const std::string& selected,
                               float inset, kite::KTSprite* iconSprite, kite::KTObject* target,
                               kite::SEL_CallFunc selector)
{
    owner = target;
    callback = selector;
    touchInset = inset;
    // Lets the icon and any label added later fade with the button when its opacity changes.
    setCascadeOpacityEnabled(true);
    if (!initWithFrame(normal.c_str(), pressed.c_str(), selected.c_str(), nullptr, nullptr)) {
        return false;
    }
    // Must come before the new component is added, or that one would be removed as well.
    removeSoundButtonComponents();
    addButtonComponent(new SoundComponent(0, "sfx_button_small_1", 0));
    if (iconSprite != nullptr) {
        icon = iconSprite;
        icon->retain();
        const kite::KTSize size = getContentSize();
        icon->setPosition(kite::KTPoint(size.width / 2.0f, size.height / 2.0f));
        addChild(icon);
    }
    return true;
}

void FactionButton::onClicked()
{
    MenuButton::onClicked();
    // Calling through a null member pointer is undefined, so both parts are checked.
    if (owner != nullptr && callback != nullptr) {
        (owner->*callback)();
    }
}

void FactionButton::flipButton(bool flip)
{
    // Mirrors just the frame artwork, so the icon and any name label keep their reading direction.
    if (getMainFrameComponent() != nullptr && getMainFrameComponent()->getSprite() != nullptr) {
        getMainFrameComponent()->getSprite()->setFlipX(flip);
    }
}

bool FactionButton::isTouchForMe(kite::KTTouch* touch)
{
    kite::KTLog("gotTouch");
    if (!isVisible() || !touchEnabled || Utility::isUIBlocked()) {
        return false;
    }
    const kite::KTPoint point = kite::KTDirector::sharedDirector()->convertToGL(touch->getLocationInView());
    const kite::KTSize size = getContentSize();
    const kite::KTPoint anchor = getAnchorPoint();
    const kite::KTPoint position = getPosition();
    const kite::KTRect area(position.x - size.width * anchor.x - touchInset,
                            position.y - size.height * anchor.y - touchInset, size.width - touchInset,
                            size.height - touchInset);
    return area.containsPoint(point);
}

} // namespace ashvale
