#ifndef ASHVALE_UI_SCALECOMPONENT_H
#define ASHVALE_UI_SCALECOMPONENT_H

#include "game/ui/ButtonComponent.h"

namespace ashvale {

class MenuButton;

// Scales its button up by 1.2 while pressed. A press during the return animation keeps the rest
// scale stored at the first press, so repeated presses never compound.
class ScaleComponent : public ButtonComponent {
public:
    enum { ACTION_TAG = 1001 };

    ScaleComponent(MenuButton* button, int priority) : ButtonComponent(priority), button(button) {}

    void onFocusGained() override;
    void onHoover() override {}
    void onFocusLost(bool clicked) override;
    void onClicked() override {}

private:
    void scaleTo(float scaleX, float scaleY);

    MenuButton* button;
    float restScaleX = 1.0f;
    float restScaleY = 1.0f;
};

} // namespace ashvale

#endif
