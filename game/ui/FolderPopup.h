#ifndef ASHVALE_CLOUD_CLOUDFOLDERPOPUP_H
#define ASHVALE_CLOUD_CLOUDFOLDERPOPUP_H

#include <string>

#include "game/ui/Popup.h"

namespace kite {
class KTLabelTTF;
class KTTextFieldTTF;
}

namespace ashvale {

// Asks for the cloud folder: the folder a sync service keeps, shared by every copy of the game
// that should see the same cloud save. The field starts with the folder in use. Confirming keeps
// the typed folder when it can be written (an empty field goes back to the default folder) and
// closes; a folder that cannot be written is named as such and the popup stays open. The close
// callback runs once, either way.
class CloudFolderPopup : public Popup {
public:
    // A path is longer than a player name.
    static constexpr int kMaxPathCharacters = 1024;

    CloudFolderPopup() = default;

    static CloudFolderPopup* create(kite::KTObject* target, kite::SEL_CallFunc closeCallback);
    bool initPopup(kite::KTObject* target, kite::SEL_CallFunc closeCallback);

    void onConfirmClicked(MenuButton* button);
    void dismiss() override;

    kite::KTTextFieldTTF* getTextField() const { return textField; }
    kite::KTLabelTTF* getStatusLabel() const { return statusLabel; }
    MenuButtonSprite* getConfirmButton() const { return confirmButton; }
    MenuButtonSprite* getCancelButton() const { return cancelButton; }

    // The field's text without blanks at either end.
    static std::string typedFolder(const char* text);

private:
    kite::KTObject* closeTarget = nullptr;
    kite::SEL_CallFunc closeCallback = nullptr;
    kite::KTTextFieldTTF* textField = nullptr;
    kite::KTLabelTTF* statusLabel = nullptr;
    MenuButtonSprite* confirmButton = nullptr;
    MenuButtonSprite* cancelButton = nullptr;
};

} // namespace ashvale

#endif
