/*
 * Maps a letter to a key code and a glyph sprite, then keeps the glyph's visibility in step with
 * the controller's connection and, unless it is always shown, with the button's focus. The
 * connection state in controllerShown decides whether focus changes count: they are ignored while
 * it is false, and onUpdateController catches up once a controller connects.
 */
#include "game/ui/ControllerButtonComponent.h"

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/services/input/InputTypes.h"
#include "game/core/ControllerManager.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

namespace {

struct Glyph {
    const char* frame;
    int32_t keyCode;
    float offsetX;
    float offsetY;
};

// Fills `glyph` only when it returns true. Case chooses the frame for A and X; the other letters
// use one frame for both cases.
bool glyphOf(char letter, Glyph& glyph)
{
    namespace InputTypes = qvutil::InputTypes;
    switch (letter) {
    case 'A':
        glyph = {"hud_console_button_A_2.png", InputTypes::KEY_BUTTON_A, -24.0f, -16.0f};
        return true;
    case 'a':
        glyph = {"hud_console_button_A.png", InputTypes::KEY_BUTTON_A, -24.0f, -16.0f};
        return true;
    case 'B':
    case 'b':
        glyph = {"hud_console_button_B.png", InputTypes::KEY_BUTTON_B, 24.0f, -16.0f};
        return true;
    case 'X':
        glyph = {"hud_console_button_X_2.png", InputTypes::KEY_BUTTON_X, -24.0f, -16.0f};
        return true;
    case 'x':
        glyph = {"hud_console_button_X.png", InputTypes::KEY_BUTTON_X, -24.0f, -16.0f};
        return true;
    case 'Y':
    case 'y':
        glyph = {"hud_console_button_Y.png", InputTypes::KEY_BUTTON_Y, 24.0f, -16.0f};
        return true;
    case 'L':
    case 'l':
        glyph = {"hud_console_button_L_2.png", InputTypes::KEY_SHOULDER_LEFT, 0.0f, -16.0f};
        return true;
    case 'R':
    case 'r':
        glyph = {"hud_console_button_R_2.png", InputTypes::KEY_SHOULDER_RIGHT, 0.0f, -16.0f};
        return true;
    default:
        return false;
    }
}

}  // namespace

ControllerButtonComponent::ControllerButtonComponent(MenuButton* button, char letter, bool alwaysShown,
                                                     float offsetX, float offsetY, bool flipX, float scale)
    : ButtonComponent(0), alwaysShown(alwaysShown), button(button)
{
    Glyph entry;
    kite::KTSpriteFrame* frame = nullptr;
    if (glyphOf(letter, entry)) {
        keyCode = entry.keyCode;
        // Defaults apply only when both offsets are 0, so 0, 5 is kept as given.
        if (alwaysShown && offsetX == 0.0f && offsetY == 0.0f) {
            offsetX = entry.offsetX;
            offsetY = entry.offsetY;
        }
        frame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(entry.frame);
    }
    if (frame != nullptr) {
        glyph = kite::KTSprite::createWithSpriteFrame(frame);
        // A glyph that is not always shown gets no parent, so this reference keeps it for the
        // component until the destructor releases it.
        glyph->retain();
        glyph->setVisible(alwaysShown);
        if (alwaysShown) {
            const kite::KTSize& size = button->getContentSize();
            glyph->setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
            // Offsets count from the button's centre: on a 100 by 40 button the default for A,
            // -24, -16, gives 26, 4.
            glyph->setPosition(kite::KTPoint(offsetX + size.width / 2.0f, offsetY + size.height / 2.0f));
            glyph->setFlipX(flipX);
            glyph->setScale(scale);
            button->addChild(glyph, 99999);
        }
    }
    ControllerManager* manager = ControllerManager::sharedInstance();
    controllerShown = manager != nullptr && manager->connected;
    // Undoes the visibility set above when no controller is connected; a null manager counts as
    // none.
    if (!controllerShown) {
        showGlyph(false);
    }
}

ControllerButtonComponent::~ControllerButtonComponent()
{
    if (glyph != nullptr) {
        glyph->release();
    }
}

void ControllerButtonComponent::showGlyph(bool shown)
{
    if (glyph != nullptr) {
        glyph->setVisible(shown);
    }
}

void ControllerButtonComponent::onFocusGained()
{
    if (controllerShown && !alwaysShown) {
        showGlyph(true);
    }
}

void ControllerButtonComponent::onFocusLost(bool)
{
    if (controllerShown && !alwaysShown) {
        showGlyph(false);
    }
}

void ControllerButtonComponent::onUpdateController(bool connected)
{
    if (connected == controllerShown) {
        return;
    }
    if (connected) {
        // A button focused before the controller connected had its onFocusGained ignored, so the
        // focus is checked here.
        if (alwaysShown || button->getHasFocus()) {
            showGlyph(true);
        }
    } else {
        showGlyph(false);
    }
    controllerShown = connected;
}

} // namespace ashvale
