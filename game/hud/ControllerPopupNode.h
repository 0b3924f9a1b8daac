#ifndef ASHVALE_HUD_CONTROLLERPOPUPNODE_H
#define ASHVALE_HUD_CONTROLLERPOPUPNODE_H

#include <string>

#include "engine/render/KTSprite.h"
#include "engine/render/ktFontDefinition.h"

namespace kite {
class KTLabelTTF;
}

namespace ashvale {

// The picture of a controller with labels explaining the controls of a match, shown inside a
// large popup above the keyboard's keys (ControlsHelpNode).
class ControllerPopupNode : public kite::KTSprite {
public:
    // Labels wider than this are squeezed horizontally.
    static constexpr float kLabelMaxWidth = 95.0f;

    // Null when a frame of the picture is missing.
    static ControllerPopupNode* create();
    bool initPopup();

    // A label in the popup text colour, anchored at its left, centre or right by `alignment`.
    static kite::KTLabelTTF* createLabel(const std::string& text, kite::KTTextAlignment alignment, float maxWidth);
};

} // namespace ashvale

#endif
