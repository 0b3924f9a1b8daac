#ifndef ASHVALE_UI_MENUBUTTONSPRITEWITHLABELANDICON_H
#define ASHVALE_UI_MENUBUTTONSPRITEWITHLABELANDICON_H

#include "game/ui/MenuButtonStretched.h"

namespace kite {
class KTLabelTTF;
}

namespace ashvale {

// 0 puts the icon at the left end, any other value at the right end.
enum IconAlignment : int { ICON_ALIGNMENT_LEFT = 0, ICON_ALIGNMENT_RIGHT = 1 };

// A stretched frame with a label and an icon; the label is centred in the space beside the icon.
// Pressed and highlighted it shows the select frames and the icon's pressed frame when the cache
// has one.
class MenuButtonSpriteWithLabelAndIcon : public MenuButtonStretched {
public:
    template <class Button = MenuButtonSpriteWithLabelAndIcon>
    static Button* createWithFrameAndLabelAndIcon(const char* edge, const char* body, const char* edgeSelect,
                                                  const char* bodySelect, const char* edgePressed,
                                                  const char* bodyPressed, kite::KTLabelTTF* label,
                                                  const char* iconFrame, IconAlignment alignment,
                                                  kite::KTObject* target, SEL_MenuButton callback)
    {
        Button* button = new Button();
        button->initWithFrameAndLabelAndIcon(edge, body, edgeSelect, bodySelect, edgePressed, bodyPressed, label,
                                             iconFrame, alignment, target, callback);
        button->autorelease();
        return button;
    }

    MenuButtonSpriteWithLabelAndIcon() = default;
    ~MenuButtonSpriteWithLabelAndIcon() override;

    bool initWithFrameAndLabelAndIcon(const char* edge, const char* body, const char* edgeSelect,
                                      const char* bodySelect, const char* edgePressed, const char* bodyPressed,
                                      kite::KTLabelTTF* label, const char* iconFrame, IconAlignment alignment,
                                      kite::KTObject* target, SEL_MenuButton callback);
    kite::KTSprite* getIconSprite() const { return iconSprite; }
    kite::KTLabelTTF* getLabel() const { return label; }
    void resetSprites() override;

    // Label, icon, edges and body take the colour; the icon's is answered.
    void setColor(const kite::ktColor3B& color) override;
    const kite::ktColor3B& getColor() override;
    const kite::ktColor3B& getDisplayedColor() override { return getColor(); }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() override;
    uint8_t getDisplayedOpacity() override { return getOpacity(); }

protected:
    void showPressedLook() override;
    void showHighlightLook() override { showPressedLook(); }

private:
    kite::KTLabelTTF* label = nullptr;
    kite::KTSprite* iconSprite = nullptr;
    kite::KTSpriteFrame* iconFrame = nullptr;
    kite::KTSpriteFrame* iconPressedFrame = nullptr;
    IconAlignment alignment = ICON_ALIGNMENT_LEFT;
};

} // namespace ashvale

#endif
