#ifndef ASHVALE_UI_CONTROLLERBUTTONCOMPONENT_H
#define ASHVALE_UI_CONTROLLERBUTTONCOMPONENT_H

#include <cstdint>

#include "game/ui/ButtonComponent.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class MenuButton;

// Binds a controller key to its button and may draw the key's glyph on it. A glyph shown at all
// times binds its key at all times and is drawn while a controller is connected; otherwise the
// key is bound only while the button holds the focus and nothing is drawn.
class ControllerButtonComponent : public ButtonComponent {
public:
    // Letters: 'A'/'a' the A key, 'B'/'b', 'X'/'x', 'Y'/'y', 'L'/'l' and 'R'/'r' the shoulders; any
    // other binds nothing. Offsets 0, 0 of an always shown glyph take the letter's default.
    ControllerButtonComponent(MenuButton* button, char letter, bool alwaysShown, float offsetX, float offsetY,
                              bool flipX, float scale);
    ~ControllerButtonComponent() override;

    void onFocusGained() override;
    void onHoover() override {}
    void onFocusLost(bool clicked) override;
    void onClicked() override {}
    void onUpdateController(bool connected) override;

    bool getAlwaysShown() const { return alwaysShown; }
    int32_t getKeyCode() const { return keyCode; }
    kite::KTSprite* getGlyph() const { return glyph; }

private:
    void showGlyph(bool shown);

    bool alwaysShown;
    kite::KTSprite* glyph = nullptr;
    int32_t keyCode = 0;
    bool controllerShown = false;
    MenuButton* button;
};

} // namespace ashvale

#endif
