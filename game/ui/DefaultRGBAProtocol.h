#ifndef OSTREVIA_DEFAULTRGBAPROTOCOL_H
#define OSTREVIA_DEFAULTRGBAPROTOCOL_H

#include <cstdint>

#include "engine/base/KTRGBAImpl.h"

namespace ostrevia {

// Colour and opacity for a node class that mixes this in beside its node base: setting a value
// always passes through updateDisplayed*, so subclasses that bake colours into vertices see
// every change; with cascading on, the new displayed value reaches every coloured child.
class DefaultRGBAProtocol : public kite::KTRGBAProtocol
{
public:
    DefaultRGBAProtocol();

    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override { return color; }
    const kite::ktColor3B& getDisplayedColor() override { return displayedColor; }
    uint8_t getDisplayedOpacity() override { return displayedOpacity; }
    uint8_t getOpacity() override { return opacity; }
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }
    bool isCascadeColorEnabled() override { return cascadeColorEnabled; }
    void setCascadeColorEnabled(bool enabled) override { cascadeColorEnabled = enabled; }
    void updateDisplayedColor(const kite::ktColor3B& parentColor) override;
    bool isCascadeOpacityEnabled() override { return cascadeOpacityEnabled; }
    void setCascadeOpacityEnabled(bool enabled) override { cascadeOpacityEnabled = enabled; }
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

protected:
    uint8_t displayedOpacity;
    uint8_t opacity;
    kite::ktColor3B displayedColor;
    kite::ktColor3B color;
    bool cascadeColorEnabled;
    bool cascadeOpacityEnabled;

private:
    // The parent's protocol when this object is a node whose parent carries colour, else null.
    kite::KTRGBAProtocol* parentProtocol();
    template <typename Fn>
    void forEachChild(Fn fn);
};

} // namespace ostrevia

#endif
