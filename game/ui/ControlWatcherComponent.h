#ifndef ASHVALE_UI_CONTROLWATCHERCOMPONENT_H
#define ASHVALE_UI_CONTROLWATCHERCOMPONENT_H

#include "game/ui/ButtonComponent.h"

namespace ashvale {

class ControlHandler;
class MenuButton;

// Put on every button a ControlHandler registers: a touch on the button moves the controller
// selection there.
class ControlWatcherComponent : public ButtonComponent {
public:
    ControlWatcherComponent(ControlHandler* handler, MenuButton* button)
        : ButtonComponent(0), handler(handler), button(button)
    {
    }

    ControlHandler* getHandler() const { return handler; }

    void onFocusGained() override;
    void onHoover() override {}
    void onFocusLost(bool) override {}
    void onClicked() override {}

private:
    ControlHandler* handler;
    MenuButton* button;
};

} // namespace ashvale

#endif
