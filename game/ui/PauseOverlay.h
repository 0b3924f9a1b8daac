#ifndef ASHVALE_UI_PAUSEOVERLAY_H
#define ASHVALE_UI_PAUSEOVERLAY_H

#include "game/ui/FullsceenOverlay.h"

namespace kite {
class KTLabelTTF;
}

namespace ashvale {

// The application-wide pause screen shown while the application is in the background; a tap,
// a non-direction button or the back key closes it.
class PauseOverlay : public FullsceenOverlay {
public:
    static PauseOverlay* create();
    bool initOverlay();

    void show();
    void hide();
    void onClicked();

    // Set before opening a platform screen that sends the application to the background, so
    // that no pause screen follows.
    static bool getIgnoreFlag() { return ignore_; }
    static void setIgnoreFlag(bool ignore) { ignore_ = ignore; }
    static bool getIsShown() { return isShown_; }

private:
    kite::KTLabelTTF* titleLabel = nullptr;
    kite::KTLabelTTF* continueLabel = nullptr;

    static bool ignore_;
    static bool isShown_;
};

} // namespace ashvale

#endif
