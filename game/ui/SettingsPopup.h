#ifndef ASHVALE_UI_SETTINGSPOPUP_H
#define ASHVALE_UI_SETTINGSPOPUP_H

#include "game/ui/OptionsPopup.h"

namespace ashvale {

class BasicSettingsNode;
class FolderPopup;
class MenuButtonSpriteWithLabel;
class RenamePlayerPopup;

// The main menu's settings: the settings panel on the options plate, a button that opens the
// rename popup and one that asks for the online match folder.
class SettingsPopup : public OptionsPopup {
public:
    SettingsPopup() = default;
    ~SettingsPopup() override;

    static SettingsPopup* create();
    bool initSettingsPopup();

    void onChangeNameButtonClicked(MenuButton* button);
    void onMatchFolderButtonClicked(MenuButton* button);
    // Switches the panel's widgets off, then closes.
    virtual void fadeOutAndClose();

    BasicSettingsNode* getSettingsNode() const { return settingsNode; }
    MenuButtonSpriteWithLabel* getChangeNameButton() const { return changeNameButton; }
    MenuButtonSpriteWithLabel* getMatchFolderButton() const { return matchFolderButton; }
    // The rename popup opened last; not owned.
    RenamePlayerPopup* getRenamePopup() const { return renamePopup; }
    // The folder popup opened last; not owned.
    FolderPopup* getFolderPopup() const { return folderPopup; }

private:
    // A retained button of the row under the panel, or null.
    MenuButtonSpriteWithLabel* createRowButton(const char* key, SEL_MenuButton click);

    BasicSettingsNode* settingsNode = nullptr;
    MenuButtonSpriteWithLabel* changeNameButton = nullptr;
    MenuButtonSpriteWithLabel* matchFolderButton = nullptr;
    RenamePlayerPopup* renamePopup = nullptr;
    FolderPopup* folderPopup = nullptr;
};

} // namespace ashvale

#endif
