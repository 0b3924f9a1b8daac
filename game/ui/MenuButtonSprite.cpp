/*
 * Draws a button through a frame component and passes colour and opacity on to the parts it is
 * built from. The init puts the component in the base's list and adds a scale component when there
 * is no other frame to switch to. The setters walk that list and the children anew, so parts added
 * later are reached by the next call.
 */
#include "game/ui/MenuButtonSprite.h"

#include "engine/base/KTArray.h"
#include "game/ui/ScaleComponent.h"
#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

namespace {

// Calls fn on every frame component of the button, then on every coloured child.
template <typename Fn>
void forEachColoured(MenuButton* button, Fn fn)
{
    for (ButtonComponent* component : button->getButtonComponents()) {
        if (auto* frames = dynamic_cast<SpriteFrameComponent*>(component)) {
            fn(frames);
        }
    }
    kite::KTArray* children = button->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(children->objectAtIndex(i))) {
            fn(rgba);
        }
    }
}

} // namespace

MenuButtonSprite::~MenuButtonSprite()
{
    if (mainFrameComponent != nullptr) {
        mainFrameComponent->release();
    }
}

bool MenuButtonSprite::initWithFrame(const char* defaultFrame, const char* hooverFrame, const char* selectedFrame,
                                     kite::KTObject* callbackTarget, SEL_MenuButton callback)
{
    target = callbackTarget;
    clickCallback = callback;
    mainFrameComponent =
        SpriteFrameComponent::createFromSpriteFrameName(this, 0, defaultFrame, hooverFrame, selectedFrame);
    // This reference is the button's own, apart from the list's: the pointer stays valid if the
    // component is taken out of the list, until the destructor releases it.
    mainFrameComponent->retain();
    addButtonComponent(mainFrameComponent);
    // One extra frame is enough to leave the scaling out.
    if (hooverFrame == nullptr && selectedFrame == nullptr) {
        addButtonComponent(new ScaleComponent(this, 0));
    }
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    return true;
}

void MenuButtonSprite::setColor(const kite::ktColor3B& color)
{
    MenuButton::setColor(color);
    forEachColoured(this, [&color](kite::KTRGBAProtocol* rgba) { rgba->setColor(color); });
}

void MenuButtonSprite::setOpacity(uint8_t opacity)
{
    MenuButton::setOpacity(opacity);
    forEachColoured(this, [opacity](kite::KTRGBAProtocol* rgba) { rgba->setOpacity(opacity); });
}

} // namespace ashvale
