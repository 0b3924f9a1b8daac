#ifndef ASHVALE_SCENES_PLAYMOREBUTTON_H
#define ASHVALE_SCENES_PLAYMOREBUTTON_H

#include <cstdint>
#include <string>

#include "game/ui/MenuButton.h"

namespace kite {
class KTSprite;
}

namespace valeshare {
struct PlayMoreEntryData;
}

namespace ashvale {

// One product of the cross-promotion box: its logo above a plate; a click opens its store link.
class PlayMoreButton : public MenuButton {
public:
    static constexpr int kAnimationTag = 10;

    ~PlayMoreButton() override;

    static PlayMoreButton* createWith(const valeshare::PlayMoreEntryData& entry);
    bool initWith(const valeshare::PlayMoreEntryData& entry);

    void playButtonAnimation(float pause);
    void stopButtonAnimation();
    const std::string& getLink() const { return link; }
    kite::KTSprite* getLogoSprite() const { return logoSprite; }

    uint8_t getOpacity() override { return opacity; }
    uint8_t getDisplayedOpacity() override { return opacity; }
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

    void onClicked() override;
    void onFocusGained() override;
    void onFocusLost(bool clicked) override;
    void highlightStart() override {}
    void highlightEnd() override {}

private:
    kite::KTSprite* plateSprite = nullptr;
    kite::KTSprite* logoSprite = nullptr;
    std::string link;
    uint8_t opacity = 255;
};

} // namespace ashvale

#endif
