#ifndef ASHVALE_UI_FOLDERPOPUP_H
#define ASHVALE_UI_FOLDERPOPUP_H

#include <functional>
#include <string>

#include "game/ui/Popup.h"

namespace kite {
class KTLabelTTF;
class KTTextFieldTTF;
}

namespace ashvale {

// Asks for a folder the game shares with other copies (the cloud folder a sync service keeps, the
// match folder of online play). The field starts with the folder in use. Confirming hands the
// typed folder to the chooser, which keeps it when it can be written (an empty field goes back to
// the default folder), and closes; a folder the chooser refuses is named as such and the popup
// stays open. The close callback runs once, either way.
class FolderPopup : public Popup {
public:
    // A path is longer than a player name.
    static constexpr int kMaxPathCharacters = 1024;
    // Keeps the folder and answers true, or answers false and keeps the folder in use.
    typedef std::function<bool(const std::string& folder)> Chooser;

    FolderPopup() = default;
    ~FolderPopup() override;

    // The question and the refusal are text keys.
    static FolderPopup* create(const std::string& questionKey, const std::string& refusalKey,
                               const std::string& folder, Chooser chooser, kite::KTObject* target,
                               kite::SEL_CallFunc closeCallback);
    bool initPopup(const std::string& questionKey, const std::string& refusalKey, const std::string& folder,
                   Chooser chooser, kite::KTObject* target, kite::SEL_CallFunc closeCallback);

    void onConfirmClicked(MenuButton* button);
    void dismiss() override;

    kite::KTTextFieldTTF* getTextField() const { return textField; }
    kite::KTLabelTTF* getStatusLabel() const { return statusLabel; }
    MenuButtonSprite* getConfirmButton() const { return confirmButton; }
    MenuButtonSprite* getCancelButton() const { return cancelButton; }

    // The field's text without blanks at either end.
    static std::string typedFolder(const char* text);

private:
    Chooser chooser;
    std::string refusalKey;
    kite::KTObject* closeTarget = nullptr;
    kite::SEL_CallFunc closeCallback = nullptr;
    kite::KTTextFieldTTF* textField = nullptr;
    kite::KTLabelTTF* statusLabel = nullptr;
    MenuButtonSprite* confirmButton = nullptr;
    MenuButtonSprite* cancelButton = nullptr;
};

} // namespace ashvale

#endif
