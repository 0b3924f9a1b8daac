#ifndef ASHVALE_UI_SPRITEFRAMESWAPCOMPONENT_H
#define ASHVALE_UI_SPRITEFRAMESWAPCOMPONENT_H

#include "engine/base/KTObject.h"
#include "engine/base/KTRGBAImpl.h"
#include "game/ui/ButtonComponent.h"

namespace kite {
class KTSprite;
class KTSpriteFrame;
}

namespace ashvale {

// What the frame components share: a sprite with a default, a hover (pressed) and a selected
// (controller highlight) frame, and the reset to the default frame 0.25 s after a click.
class SpriteFrameSwapComponent : public kite::KTObject, public ButtonComponent, public kite::KTRGBAProtocol {
public:
    ~SpriteFrameSwapComponent() override;

    void onFocusGained() override;
    void onHoover() override;
    void onFocusLost(bool clicked) override;
    void onClicked() override;

    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }
    const kite::ktColor3B& getDisplayedColor() override { return getColor(); }
    uint8_t getDisplayedOpacity() override { return getOpacity(); }
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool) override {}
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool) override {}
    void updateDisplayedColor(const kite::ktColor3B&) override {}
    void updateDisplayedOpacity(uint8_t) override {}

    kite::KTSpriteFrame* getDefaultFrame() const { return defaultFrame; }
    kite::KTSpriteFrame* getHooverFrame() const { return hooverFrame; }
    kite::KTSpriteFrame* getSelectedFrame() const { return selectedFrame; }
    kite::KTSprite* getSprite() const { return sprite; }
    void setVisible(bool visible);
    bool getVisible() const;

protected:
    explicit SpriteFrameSwapComponent(int priority) : ButtonComponent(priority) {}

    // Takes the frames (a null name leaves that frame absent) and makes the sprite.
    void initFrames(const char* defaultName, const char* hooverName, const char* selectedName);
    void show(kite::KTSpriteFrame* frame);
    void cancelReset();
    void scheduleReset();

    kite::KTSprite* sprite = nullptr;
    kite::KTSpriteFrame* defaultFrame = nullptr;
    kite::KTSpriteFrame* hooverFrame = nullptr;
    kite::KTSpriteFrame* selectedFrame = nullptr;

private:
    void resetFrame(float);
};

} // namespace ashvale

#endif
