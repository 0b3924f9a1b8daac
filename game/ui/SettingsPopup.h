#ifndef ASHVALE_UI_SETTINGSPOPUP_H
#define ASHVALE_UI_SETTINGSPOPUP_H

#include "game/ui/OptionsPopup.h"

namespace ashvale {

class BasicSettingsNode;
class MenuButtonSpriteWithLabel;
class RenamePlayerPopup;

// The main menu's settings: the settings panel on the options plate and a button that opens the
// rename popup.
class SettingsPopup : public OptionsPopup {
public:
    SettingsPopup() = default;
    ~SettingsPopup() override;

    static SettingsPopup* create();
    bool initSettingsPopup();

    void onChangeNameButtonClicked(MenuButton* button);
    // Switches the panel's widgets off, then closes.
    virtual void fadeOutAndClose();

    BasicSettingsNode* getSettingsNode() const { return settingsNode; }
    MenuButtonSpriteWithLabel* getChangeNameButton() const { return changeNameButton; }
    // The rename popup opened last; not owned.
    RenamePlayerPopup* getRenamePopup() const { return renamePopup; }

private:
    BasicSettingsNode* settingsNode = nullptr;
    MenuButtonSpriteWithLabel* changeNameButton = nullptr;
    RenamePlayerPopup* renamePopup = nullptr;
};

} // namespace ashvale

#endif
