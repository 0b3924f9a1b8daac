/*
 * Fills an overlay with centred lines of text and sprite buttons for its owner. The factory first
 * runs the inherited initialiser with the owner's callbacks, then adds one menu node at the
 * overlay's origin. Text lines become children of the overlay itself, while buttons go into that
 * menu, so addButton needs an overlay that came from the factory. Button and icon images are found
 * by frame name in the shared frame cache, and a frame that is not there yields a null sprite.
 */
#include "game/ui/MatchOverlay.h"

#include "engine/menus/KTMenu.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"

namespace ashvale {

namespace {

const char* const kFontName = "Helvetica";

kite::KTSprite* spriteOfFrame(const std::string& name)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
    return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : nullptr;
}

} // namespace

MatchOverlay::MatchOverlay() : menu(nullptr) {}

MatchOverlay::~MatchOverlay() = default;

MatchOverlay* MatchOverlay::createWithMenuBackground(kite::KTObject* target, kite::SEL_CallFunc clicked,
                                                     kite::SEL_CallFunc focusGained, kite::SEL_CallFunc focusLost)
{
    auto* overlay = new MatchOverlay();
    // A failed initialisation drops the reference that came with new and gives the caller null;
    // only a finished overlay reaches autorelease below.
    if (!overlay->initOverlayWithMenuBackground(target, clicked, focusGained, focusLost)) {
        overlay->release();
        return nullptr;
    }
    // Its buttons are pressed through the owner's callbacks: the overlay swallows every touch.
    overlay->menu = kite::KTMenu::create();
    overlay->menu->setPosition(kite::KTPoint(0, 0));
    overlay->menu->setTouchEnabled(false);
    overlay->addChild(overlay->menu, 100);
    overlay->autorelease();
    return overlay;
}

kite::KTLabelTTF* MatchOverlay::addLine(const std::string& text, float y, float fontSize, float width)
{
    // A width of 0 or less selects the create call without a box, so such a line is not wrapped.
    kite::KTLabelTTF* label =
        width > 0.0f
            ? kite::KTLabelTTF::create(text.c_str(), kFontName, fontSize, kite::KTSize(width, 0), kite::kKTTextAlignmentCenter)
            : kite::KTLabelTTF::create(text.c_str(), kFontName, fontSize);
    if (label == nullptr) {
        return nullptr;
    }
    label->setPosition(kite::KTPoint(getContentSize().width / 2.0f, y));
    addChild(label, 100);
    return label;
}

kite::KTMenuItemSprite* MatchOverlay::addButton(const std::string& normal, const std::string& pressed,
                                                const std::string& disabled, const std::string& icon,
                                                kite::KTObject* target, kite::SEL_MenuHandler selector,
                                                const kite::KTPoint& position)
{
    kite::KTSprite* normalSprite = spriteOfFrame(normal);
    kite::KTSprite* pressedSprite = spriteOfFrame(pressed);
    // The normal and pressed frames are required, and this check runs before anything is attached,
    // so a failed call leaves the menu unchanged. A missing disabled frame is passed on as null.
    if (normalSprite == nullptr || pressedSprite == nullptr) {
        return nullptr;
    }
    kite::KTMenuItemSprite* button =
        kite::KTMenuItemSprite::create(normalSprite, pressedSprite, spriteOfFrame(disabled), target, selector);
    if (kite::KTSprite* iconSprite = spriteOfFrame(icon)) {
        const kite::KTSize size = button->getContentSize();
        // The icon sits slightly left of the middle: on a button of 200 by 80 it is placed at (90,
        // 40).
        iconSprite->setPosition(kite::KTPoint(size.width * 0.45f, size.height * 0.5f));
        button->addChild(iconSprite, 1);
    }
    button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    button->setPosition(position);
    menu->addChild(button);
    return button;
}

} // namespace ashvale
