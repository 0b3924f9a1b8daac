#ifndef ASHVALE_UI_FOLDINGMENU_H
#define ASHVALE_UI_FOLDINGMENU_H

#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNodeRGBA.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

class ControlHandler;
class SpriteFrameBehaveComponent;

// A row of tab buttons at the right edge of a menu that folds out and in: folded, only the first
// shows; unfolded, the first slides left and uncovers the others, which then join the gamepad
// navigation. The buttons after the first ride on it, and the row is clipped to the menu, but
// the end cap is always drawn whole.
class FoldingMenu : public kite::KTNodeRGBA {
public:
    static constexpr int kMaxLayoutButtons = 5;
    static constexpr int kEdgeTag = 99;
    static constexpr float kMoveTime = 0.3f;
    // Neighbouring buttons overlap by this many points.
    static constexpr float kOverlap = 3.0f;
    static constexpr float kIconOffset = 13.0f;

    // Three icon frames per button (normal, pressed, selected) and one click callback per button,
    // called on `target`; at least three buttons. `movedAwayDown`, when given, is called on the
    // target when the controller moves down out of the row.
    static FoldingMenu* create(const std::vector<std::string>& iconFrames, const std::vector<SEL_MenuButton>& callbacks,
                               kite::KTObject* target, kite::SEL_CallFunc movedAwayDown = nullptr);
    ~FoldingMenu() override;

    bool init(const std::vector<std::string>& iconFrames, const std::vector<SEL_MenuButton>& callbacks,
              kite::KTObject* target, kite::SEL_CallFunc movedAwayDown);

    void moveIn();
    void moveOut();
    bool isActive() const { return unfolded; }
    bool isMoving() const { return moving; }

    MenuButton* getFirstButton() const { return firstButton; }
    const std::vector<MenuButton*>& getButtons() const { return buttons; }
    ControlHandler* getControlHandler() const { return controlHandler; }
    kite::KTSprite* getEndCap() const;
    // How far the end cap reaches beyond the menu's right edge: placed at the window's edge, the
    // menu stands in by that much.
    float getEndCapOverhang() const;

    void registerButtonsAtControlHandler();
    void unregisterButtonsAtControlHandler();
    void startControlHandler();
    void stopControlHandler();

    void visit() override;

private:
    void moveOutFinished();
    void moveInFinished();
    // Moves the end cap's frame swapping to the button that ends the row.
    void passRear(MenuButton* from, MenuButton* to);
    void showFirstEdge(bool shown);

    std::vector<MenuButton*> buttons;
    MenuButton* firstButton = nullptr;
    int layoutCount = 0;
    float buttonWidth = 0.0f;
    float rearWidth = 0.0f;
    SpriteFrameBehaveComponent* rearComponent = nullptr;
    ControlHandler* controlHandler = nullptr;
    bool unfolded = false;
    bool moving = false;
};

} // namespace ashvale

#endif
