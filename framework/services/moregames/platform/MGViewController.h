#pragma once

#include "engine/scene/KTLayerColor.h"

#include <string>

namespace qvplatform {

// The more-games page: there is no web view here, so the start page opens in the desktop's browser
// while this full-screen page over every scene holds the continue button. It takes every touch
// before the game; the continue button reports the play button and removes the page.
class MGViewController : public kite::KTLayerColor {
public:
    static constexpr int kTouchPriority = -1000;
    static constexpr const char* kFontName = "Helvetica";

    static MGViewController* create();
    bool init() override;

    void setCallbackIdentifier(const std::string& moduleIdentifier) { mModuleIdentifier = moduleIdentifier; }
    // Opens the copy of the start page.
    void gohome();
    void clickContinue();

    kite::KTNode* getContinueButton() const { return mgContinueButton; }

    bool ktTouchBegan(kite::KTTouch* touch, kite::KTEvent* event) override;
    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

private:
    // The landscape layout: the continue button as high as the page at its right edge, the note
    // about the browser in the rest.
    void layOut();

    kite::KTNode* mgContinueButton = nullptr;
    std::string mModuleIdentifier;
};

}  // namespace qvplatform
