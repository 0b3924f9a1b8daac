#ifndef ASHVALE_UI_MENUBUTTONSPRITE_H
#define ASHVALE_UI_MENUBUTTONSPRITE_H

#include "game/ui/MenuButton.h"

namespace ashvale {

class SpriteFrameComponent;

// How far the icon of a tab at the window's edge ("ButtonLeft1", "ButtonRight1") sits from the
// frame's middle toward that edge: as far as keeps the icon whole inside the frame's rim.
constexpr float kEdgeTabIconShift = 5.0f;

// A button drawn with one sprite of three frames (default, hover while pressed, selected while
// highlighted). Given the default frame alone it scales up while pressed instead.
class MenuButtonSprite : public MenuButton {
public:
    template <class Button = MenuButtonSprite>
    static Button* createWithFrame(const char* defaultFrame, const char* hooverFrame, const char* selectedFrame,
                                   kite::KTObject* target, SEL_MenuButton callback)
    {
        Button* button = new Button();
        button->initWithFrame(defaultFrame, hooverFrame, selectedFrame, target, callback);
        button->autorelease();
        return button;
    }

    MenuButtonSprite() = default;
    ~MenuButtonSprite() override;

    bool initWithFrame(const char* defaultFrame, const char* hooverFrame, const char* selectedFrame,
                       kite::KTObject* target, SEL_MenuButton callback);
    SpriteFrameComponent* getMainFrameComponent() const { return mainFrameComponent; }

    // To the frame components, then to every coloured child.
    void setColor(const kite::ktColor3B& color) override;
    void setOpacity(uint8_t opacity) override;

private:
    SpriteFrameComponent* mainFrameComponent = nullptr;
};

} // namespace ashvale

#endif
