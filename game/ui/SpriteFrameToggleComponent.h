#ifndef ASHVALE_UI_SPRITEFRAMETOGGLECOMPONENT_H
#define ASHVALE_UI_SPRITEFRAMETOGGLECOMPONENT_H

#include "game/ui/SpriteFrameComponent.h"

namespace ashvale {

// A frame component with an on/off state flipped by each click: off shows the first (default)
// frame, on the second (hover); a press previews the state it would switch to.
class SpriteFrameToggleComponent : public SpriteFrameComponent {
public:
    static SpriteFrameToggleComponent* createFromSpriteFrameName(MenuButton* button, int priority,
                                                                 const char* defaultFrame, const char* hooverFrame,
                                                                 const char* selectedFrame);

    void onFocusGained() override;
    void onFocusLost(bool clicked) override;
    void onClicked() override;

    bool getIsOn() const { return isOn; }

private:
    explicit SpriteFrameToggleComponent(int priority) : SpriteFrameComponent(priority) {}

    bool isOn = false;
};

} // namespace ashvale

#endif
