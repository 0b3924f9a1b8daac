#ifndef ASHVALE_UI_MENUBUTTONTOGGLESPRITE_H
#define ASHVALE_UI_MENUBUTTONTOGGLESPRITE_H

#include <vector>

#include "game/ui/MenuButtonSprite.h"

namespace ashvale {

class MenuButtonToggleSprite;

// Toggle sprites that switch each other off; it does not own its members.
class MenuButtonToggleSpriteGroup {
public:
    std::vector<MenuButtonToggleSprite*> members;
};

// A sprite button with an on/off state that each click flips; in a group, switching one on
// switches the others off.
class MenuButtonToggleSprite : public MenuButtonSprite {
public:
    MenuButtonToggleSprite() = default;
    ~MenuButtonToggleSprite() override;

    bool initWithFrame(const char* defaultFrame, const char* hooverFrame, const char* selectedFrame,
                       kite::KTObject* target, SEL_MenuButton callback);
    bool isActive() const { return active; }
    // Sets the state and flips the frames without running the click callback.
    void toggle(bool value);
    // Leaves the previous group; null leaves any group.
    void addToGroup(MenuButtonToggleSpriteGroup* newGroup);

    void onClicked() override;

private:
    bool active = false;
    MenuButtonToggleSpriteGroup* group = nullptr;
};

} // namespace ashvale

#endif
