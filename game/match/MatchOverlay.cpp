/*
 * Builds an opaque black layer of the window's size, to which callers add text and buttons after
 * create(). Labels hang on the layer itself and buttons in one menu at its origin, so both are
 * placed in the layer's coordinates. While visible the layer claims the touches that reach it, and
 * the end of such a touch runs the click handler. The menu exists only once init() has succeeded,
 * so addButton needs that first.
 */
#include "game/match/MatchOverlay.h"

#include "engine/base/KTDirector.h"
#include "engine/menus/KTMenu.h"
#include "engine/menus/KTMenuItemSprite.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"

namespace ashvale {

namespace {

const char* const kFontName = "Helvetica";

// Gives null for a frame the cache does not hold; addButton decides which of its frames may be
// missing.
kite::KTSprite* spriteOfFrame(const std::string& name)
{
    kite::KTSpriteFrame* frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name.c_str());
    return frame != nullptr ? kite::KTSprite::createWithSpriteFrame(frame) : nullptr;
}

} // namespace

MatchOverlay::MatchOverlay() : menu(nullptr) {}

MatchOverlay::~MatchOverlay() = default;

MatchOverlay* MatchOverlay::create()
{
    auto* overlay = new MatchOverlay();
    if (!overlay->init()) {
        // The overlay is not yet autoreleased here, so the reference from new is given up by hand.
        overlay->release();
        return nullptr;
    }
    overlay->autorelease();
    return overlay;
}

bool MatchOverlay::init()
{
    const kite::KTSize size = kite::KTDirector::sharedDirector()->getWinSize();
    if (!initWithColor(kite::ktColor4B{0, 0, 0, 255}, size.width, size.height)) {
        return false;
    }
    // ktTouchBegan and ktTouchEnded each handle a single touch, hence this mode.
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchEnabled(true);
    menu = kite::KTMenu::create();
    menu->setPosition(kite::KTPoint(0, 0));
    addChild(menu, 100);
    return true;
}

kite::KTLabelTTF* MatchOverlay::addLine(const std::string& text, float y, float fontSize, float width)
{
    kite::KTLabelTTF* label =
        width > 0.0f
            ? kite::KTLabelTTF::create(text.c_str(), kFontName, fontSize, kite::KTSize(width, 0), kite::kKTTextAlignmentCenter)
            : kite::KTLabelTTF::create(text.c_str(), kFontName, fontSize);
    if (label == nullptr) {
        return nullptr;
    }
    // Only the height is the caller's choice: on a layer 1024 wide, each line sits at x 512.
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
    // The normal and pressed frames are required. Returning before anything joins the menu leaves
    // the overlay as it was; a missing disabled frame is passed on as null, and a missing icon is
    // skipped.
    if (normalSprite == nullptr || pressedSprite == nullptr) {
        return nullptr;
    }
    kite::KTMenuItemSprite* button =
        kite::KTMenuItemSprite::create(normalSprite, pressedSprite, spriteOfFrame(disabled), target, selector);
    if (kite::KTSprite* iconSprite = spriteOfFrame(icon)) {
        const kite::KTSize size = button->getContentSize();
        // The icon sits slightly left of the middle: on a button of 200 by 80 it lands at (90,
        // 40).
        iconSprite->setPosition(kite::KTPoint(size.width * 0.45f, size.height * 0.5f));
        button->addChild(iconSprite, 1);
    }
    button->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    button->setPosition(position);
    menu->addChild(button);
    return button;
}

bool MatchOverlay::ktTouchBegan(kite::KTTouch*, kite::KTEvent*)
{
    // A hidden overlay refuses the touch, so it does not block what lies below.
    return isVisible();
}

void MatchOverlay::ktTouchEnded(kite::KTTouch*, kite::KTEvent*)
{
    // Calling an empty std::function would throw; without a handler the claimed touch simply ends.
    if (clickHandler) {
        clickHandler();
    }
}

} // namespace ashvale
