#ifndef ASHVALE_UI_MENUBUTTONLABEL_H
#define ASHVALE_UI_MENUBUTTONLABEL_H

#include "game/ui/MenuButton.h"

namespace qvutil {
class KTOutlineLabelTTF;
}

namespace ashvale {

// An outlined text label that scales up while pressed.
class MenuButtonLabel : public MenuButton {
public:
    MenuButtonLabel() = default;

    // fontSize is in points.
    bool initWithString(const char* text, const char* font, float fontSize, int outlineWidth,
                        const kite::ktColor3B* outlineColor, kite::KTObject* target, SEL_MenuButton callback);
    qvutil::KTOutlineLabelTTF* getLabel() const { return label; }

    // Colour and opacity are the label's (black and 0 without one).
    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getDisplayedColor() override { return getColor(); }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override { return getOpacity(); }

private:
    // A child of the button, which keeps it.
    qvutil::KTOutlineLabelTTF* label = nullptr;
};

} // namespace ashvale

#endif
