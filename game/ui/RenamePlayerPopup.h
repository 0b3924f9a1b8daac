#ifndef ASHVALE_UI_RENAMEPLAYERPOPUP_H
#define ASHVALE_UI_RENAMEPLAYERPOPUP_H

#include <string>

#include "game/ui/Popup.h"

namespace kite {
class KTTextFieldTTF;
}

namespace ashvale {

// Asks for the player's name with the keyboard up; OK stores the trimmed name in the profile and
// saves it, cancel keeps the old one. Either way the close callback runs once.
class RenamePlayerPopup : public Popup {
public:
    RenamePlayerPopup() = default;

    static RenamePlayerPopup* create(kite::KTObject* target, kite::SEL_CallFunc closeCallback);
    bool initPopup(kite::KTObject* target, kite::SEL_CallFunc closeCallback);

    // Stores the field's text, trimmed, as the player's name; a blank entry keeps the old name.
    void onRenamePlayer(kite::KTObject* field);
    void dismiss() override;

    kite::KTTextFieldTTF* getTextField() const { return textField; }
    MenuButtonSprite* getOkButton() const { return okButton; }
    MenuButtonSprite* getCancelButton() const { return cancelButton; }

    // Blanks (the C library's spaces) cut from both ends; other bytes, UTF-8 included, stay.
    static std::string trimName(const std::string& text);

private:
    void renameFromField();

    kite::KTObject* closeTarget = nullptr;
    kite::SEL_CallFunc closeCallback = nullptr;
    kite::KTTextFieldTTF* textField = nullptr;
    MenuButtonSprite* okButton = nullptr;
    MenuButtonSprite* cancelButton = nullptr;
};

} // namespace ashvale

#endif
