#pragma once

#include "framework/services/ad/platform/TouchableView.h"

#include <string>

namespace qvplatform {

// The remove-ad button on the banner border: a touch sends the remove-ad callback; while the
// purchase runs it shows the spinner picture turning and takes no touches.
class RemoveAdButton : public TouchableView {
public:
    static constexpr const char* kButtonImage = "RemoveAdsButton";
    static constexpr const char* kSpinnerImage = "RemoveAdsSpinner";
    // The tag of the turning action; one full turn per period.
    static constexpr int kRotationTag = 0x5254;
    static constexpr float kTurnSeconds = 0.75f;

    static RemoveAdButton* createWithIdentifier(const std::string& moduleIdentifier);
    bool initWithIdentifier(const std::string& moduleIdentifier);

    void startSpinnerAnimation();
    void stopSpinnerAnimation(bool reenable);
    bool isAnimating() const { return mIsAnimating; }

    void ktTouchEnded(kite::KTTouch* touch, kite::KTEvent* event) override;

private:
    std::string mModuleIdentifier;
    bool mIsAnimating = false;
};

}  // namespace qvplatform
