#ifndef ASHVALE_UI_OPTIONSPOPUP_H
#define ASHVALE_UI_OPTIONSPOPUP_H

#include "game/ui/Popup.h"

namespace ashvale {

// A popup on the fixed options plate with a cancel button, in place of the stretching frame.
class OptionsPopup : public Popup {
public:
    OptionsPopup() = default;
    ~OptionsPopup() override;

    static OptionsPopup* createWithNode(kite::KTNodeRGBA* node);
    bool initWithNode(kite::KTNodeRGBA* node);

    using Popup::handleBackKey;
    // Closes the popup; the key is always taken.
    virtual bool handleBackKey();
    void onNameClicked(MenuButton* button);

    MenuButtonSprite* getCancelButton() const { return cancelButton; }

protected:
    MenuButtonSprite* cancelButton = nullptr;
};

} // namespace ashvale

#endif
