#ifndef ASHVALE_UI_BUTTONHINT_H
#define ASHVALE_UI_BUTTONHINT_H

#include <string>
#include <vector>

#include "engine/base/KTGeometry.h"
#include "engine/base/KTMouseDelegate.h"

namespace kite {
class KTLabelTTF;
class KTLayerColor;
} // namespace kite

namespace ashvale {

class MenuButton;

// Says what a button that shows only an icon does: a short text on a dark plate beside the
// button while the mouse rests on it or while it has the focus of the keyboard or the pad. A
// button names its text by `MenuButton::setHintKey`; the hint shows above every screen and popup,
// on the side of the button where it covers no other button and no text, and only while the
// button can be pressed (not under a popup).
class ButtonHint : public kite::KTMouseDelegate {
public:
    static constexpr int kZOrder = 100000;
    // Between the button and the plate, and around the text on the plate.
    static constexpr float kGap = 4.0f;
    static constexpr float kPadding = 4.0f;

    static ButtonHint* sharedInstance();

    // A button with a hint on the stage is watched for the mouse while it stays there.
    void watch(MenuButton* button);
    void forget(MenuButton* button);
    // Shows the button's hint beside it; `byFocus` keeps it when the mouse moves elsewhere.
    void show(MenuButton* button, bool byFocus);
    void hide(MenuButton* button);
    // Once a frame: the plate stays beside its button as the button moves (a slide, a resized
    // window) and leaves when the button leaves the stage, hides or goes under a popup.
    void follow();

    void ktMouseMoved(float x, float y) override;

    MenuButton* getShownFor() const { return shownFor; }
    kite::KTLabelTTF* getLabel() const { return label; }
    kite::KTLayerColor* getPlate() const { return plate; }

private:
    ButtonHint() = default;
    void listen();
    void dropPlate();
    // Whether the button shows and takes presses now: on the stage, visible and not under a popup.
    static bool usable(MenuButton* button);
    void place();

    std::vector<MenuButton*> watched;
    MenuButton* shownFor = nullptr;
    bool shownByFocus = false;
    kite::KTLayerColor* plate = nullptr;
    kite::KTLabelTTF* label = nullptr;
    // The button's box in the window where the plate was placed beside it.
    kite::KTRect placedBeside;
    const void* listenedTo = nullptr;
};

} // namespace ashvale

#endif
