#ifndef ASHVALE_HUD_KTCOLOREDPROGRESSTIMER_H
#define ASHVALE_HUD_KTCOLOREDPROGRESSTIMER_H

#include "engine/render/KTProgressTimer.h"

namespace ashvale {

// A progress timer whose colour and opacity live in its sprite, so that tints and fades run on
// the timer, or cascading from its parent, reach the drawn bar.
class KTColoredProgressTimer : public kite::KTProgressTimer {
public:
    // From a sprite of the image file; autoreleased, null when the sprite cannot be made.
    static KTColoredProgressTimer* progressWithFile(const char* file);

    void setColor(const kite::ktColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getColor() const override;
    uint8_t getOpacity() override;
    uint8_t getOpacity() const override;
    const kite::ktColor3B& getDisplayedColor() override;
    uint8_t getDisplayedOpacity() override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;
    bool isCascadeColorEnabled() override;
    void setCascadeColorEnabled(bool enabled) override;
    bool isCascadeOpacityEnabled() override;
    void setCascadeOpacityEnabled(bool enabled) override;
    void updateDisplayedColor(const kite::ktColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
};

} // namespace ashvale

#endif
