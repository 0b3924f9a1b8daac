/*
 * Hands a new opacity to each direct child that accepts one and keeps it as the button's own
 * value, while the colour stays white.
 */
#include "game/scenes/ChildOpacityButton.h"

#include "engine/base/KTArray.h"

namespace ashvale {

void ChildOpacityButton::setOpacity(uint8_t value)
{
    kite::KTArray* children = getChildren();
    // Without a child array, the value is just stored.
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* rgba = dynamic_cast<kite::KTRGBAProtocol*>(children->objectAtIndex(i));
        if (rgba != nullptr) {
            rgba->setOpacity(value);
        }
    }
    opacity = value;
}

const kite::ktColor3B& ChildOpacityButton::getColor()
{
    static const kite::ktColor3B white = {255, 255, 255};
    return white;
}

} // namespace ashvale
