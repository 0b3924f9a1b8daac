#ifndef ASHVALE_UI_PANELLAYOUT_H
#define ASHVALE_UI_PANELLAYOUT_H

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTGeometry.h"
#include "engine/render/ktFontDefinition.h"
#include "game/ui/MenuButton.h"

namespace kite {
class KTLabelTTF;
class KTNode;
}

namespace ashvale {

class Popup;

// What the consent and reward panels share: their texts, the header-over-body layout above the
// buttons, the buttons' settings inside a popup, and closing the popup around a panel.
class PanelLayout {
public:
    // A grey text in the default font at a size class; a width of 0 keeps it to its own lines.
    static kite::KTLabelTTF* createLabel(const std::string& text, int sizeClass, float width,
                                         kite::KTTextAlignment alignment);
    // A button label centred both ways in a box `width` wide; a text wider than the box gets its
    // font size scaled down by box width / text width.
    static kite::KTLabelTTF* createFittedLabel(const std::string& text, int sizeClass, float width);
    // The button label of the reward panels: "T_XPERIA_REWARDS_POPUP_BUTTON" with its {GOLD},
    // wrapped to `width` and centred both ways.
    static kite::KTLabelTTF* createGoldLabel(int gold, float width);
    // Sizes the node to the header (plus 20) and stacks header, body and `buttonHeight`; the
    // header and body are added at the top, centred.
    static kite::KTSize placeTexts(kite::KTNode* node, kite::KTLabelTTF* header, kite::KTLabelTTF* body,
                                   float buttonHeight);
    // The reward panels' content below the texts: a long button of the frame family `frames`
    // ("<frames>Edge", "<frames>Body", then the "Select" and "Pressed" pairs) with the label and
    // the icon at its left, sitting on the bottom edge.
    static MenuButton* placeRewardButton(kite::KTNode* node, kite::KTLabelTTF* header, kite::KTLabelTTF* body,
                                         const std::string& frames, kite::KTLabelTTF* label, const char* icon,
                                         SEL_MenuButton callback);
    // Works while the interface is blocked, in front of the popup's touches, and takes the
    // gamepad's A key while it holds the focus.
    static void preparePanelButton(MenuButton* button);
    // The popup that holds the panel (its frame's parent), or null outside a popup.
    static Popup* enclosingPopup(kite::KTNode* panel);
    // Dismisses the popup that holds the panel; outside a popup nothing.
    static void closeEnclosingPopup(kite::KTNode* panel);
    // A choice made on a panel: the target hears it first (when both are set), then the popup closes.
    static void answer(kite::KTNode* panel, kite::KTObject* target, kite::SEL_CallFunc callback);
    // The buttons that were built, in the order given.
    static std::vector<MenuButton*> builtButtons(std::initializer_list<MenuButton*> buttons);

    static constexpr int kButtonTouchPriority = -2;
};

} // namespace ashvale

#endif
