#ifndef ASHVALE_UI_MENUBUTTONSPRITEWITHLABELANDTOGGLEICON_H
#define ASHVALE_UI_MENUBUTTONSPRITEWITHLABELANDTOGGLEICON_H

#include "game/ui/MenuButtonStretched.h"

namespace kite {
class KTLabelTTF;
}

namespace ashvale {

// A stretched frame with a label and, at the right end, an icon showing an on or off state. A
// click leaves the state alone: the caller sets it.
class MenuButtonSpriteWithLabelAndToggleIcon : public MenuButtonStretched {
public:
    MenuButtonSpriteWithLabelAndToggleIcon() = default;
    ~MenuButtonSpriteWithLabelAndToggleIcon() override;

    bool initWithFrameAndLabelAndToggleIcon(const char* edge, const char* body, const char* edgeSelect,
                                            const char* bodySelect, const char* edgePressed, const char* bodyPressed,
                                            kite::KTLabelTTF* label, const char* iconOnFrame,
                                            const char* iconOffFrame, kite::KTObject* target,
                                            SEL_MenuButton callback);
    bool isActive() const { return active; }
    void setActive(bool value);
    void resetSprites() override;

protected:
    void showPressedLook() override;
    // No highlight look of its own.
    void showHighlightLook() override {}

private:
    kite::KTSpriteFrame* iconFrameFor(bool pressed) const;

    kite::KTLabelTTF* label = nullptr;
    kite::KTSprite* iconSprite = nullptr;
    kite::KTSpriteFrame* iconOn = nullptr;
    kite::KTSpriteFrame* iconOnPressed = nullptr;
    kite::KTSpriteFrame* iconOff = nullptr;
    kite::KTSpriteFrame* iconOffPressed = nullptr;
    bool active = true;
};

} // namespace ashvale

#endif
