#ifndef ASHVALE_SCENES_MAINMENUBUTTON_H
#define ASHVALE_SCENES_MAINMENUBUTTON_H

#include <string>

#include "game/ui/MenuButtonSprite.h"

namespace kite {
class KTLabelTTF;
class KTSprite;
} // namespace kite

namespace ashvale {

// The wide button of the main menu: a plate, an icon at its left end and a text over a drop
// shadow one point below it. The text sinks onto its shadow while focused or clicked.
class MainMenuButton : public MenuButtonSprite {
public:
    // Shadow opacity never rises above this, however opaque the button.
    static constexpr unsigned char kShadowOpacity = 102;
    // The text fills at most this share of the plate's width.
    static constexpr float kTextWidthShare = 0.64f;

    static MainMenuButton* createMainMenuButton(const std::string& text, const std::string& icon,
                                                kite::KTObject* target, SEL_MenuButton click);
    static MainMenuButton* createMainMenuButton(const std::string& text, const std::string& icon,
                                                kite::KTObject* target, SEL_MenuButton click, bool backStyle);
    ~MainMenuButton() override;

    bool initMainMenuButton(const std::string& text, const std::string& icon, kite::KTObject* target,
                            SEL_MenuButton click, bool backStyle);

    kite::KTLabelTTF* getLabel() const { return label; }
    kite::KTSprite* getIconSprite() const { return iconSprite; }
    kite::KTLabelTTF* getShadowLabel() const { return shadowLabel; }

    void setOpacity(uint8_t opacity) override;
    void onClicked() override;
    void onFocusGained() override;
    void onFocusLost(bool clicked) override;

private:
    void sinkLabel();

    kite::KTLabelTTF* label = nullptr;
    kite::KTSprite* iconSprite = nullptr;
    kite::KTLabelTTF* shadowLabel = nullptr;
};

} // namespace ashvale

#endif
