#ifndef ASHVALE_SCENES_CHILDOPACITYBUTTON_H
#define ASHVALE_SCENES_CHILDOPACITYBUTTON_H

#include <cstdint>

#include "game/ui/MenuButton.h"

namespace ashvale {

// A button whose opacity goes straight to its children, so that fades of the level selection
// reach its sprites; its colour is fixed white and nothing cascades.
class ChildOpacityButton : public MenuButton {
public:
    uint8_t getOpacity() override { return opacity; }
    uint8_t getDisplayedOpacity() override { return getOpacity(); }
    void setOpacity(uint8_t value) override;
    void updateDisplayedOpacity(uint8_t) override {}
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool) override {}
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getDisplayedColor() override { return getColor(); }
    void setColor(const kite::ktColor3B&) override {}
    void updateDisplayedColor(const kite::ktColor3B&) override {}
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool) override {}
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

private:
    uint8_t opacity = 255;
};

} // namespace ashvale

#endif
