#ifndef ASHVALE_SCRIPT_TUTORIALCONTROLLER_H
#define ASHVALE_SCRIPT_TUTORIALCONTROLLER_H

#include "engine/render/KTSprite.h"
#include "framework/services/input/InputTypes.h"

namespace ashvale {

// The tutorial's hint while a game controller is connected: a controller picture with a
// magnifying glass over its four face buttons, the one to press drawn highlighted and pulsing.
class TutorialController : public kite::KTSprite {
public:
    // Null when one of the picture's frames is missing.
    static TutorialController* create();
    ~TutorialController() override;

    bool initController();
    // The four part sprites of the picture; false, with nothing added, when a frame is missing.
    bool createController();
    // Fades the picture in after the delay with the button of the code (5 Y, 6 A, 7 X, 8 B)
    // highlighted; calling it again replaces the buttons.
    void showWithButton(qvutil::InputTypes::KeyCodes code, float delay);
    void hideAndRemoveFromParent();
    void removeFromParent() override;

    kite::KTSprite* getMagnifier() const { return magnifier; }
    kite::KTSprite* getHighlight() const { return highlight; }

private:
    TutorialController();

    kite::KTSprite* magnifier;
    kite::KTSprite* highlight;
};

} // namespace ashvale

#endif
