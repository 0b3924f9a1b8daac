#ifndef ASHVALE_UNITS_AIRPLANESHADOWMODIFIER_H
#define ASHVALE_UNITS_AIRPLANESHADOWMODIFIER_H

#include <cstdint>

#include "engine/base/KTNodeRGBA.h"

namespace kite {
class KTSprite;
}

namespace ashvale {

// Draws nothing: one of two linked opacity sources of a shared sprite, so that fades of each
// act on the sprite together. A modifier with a child sets the sprite to its own opacity times
// the child's, one with only a parent to the parent's times its own. The sprite is not retained:
// the modifiers are its children.
class AirplaneShadowModifier : public kite::KTNodeRGBA {
public:
    AirplaneShadowModifier();

    static AirplaneShadowModifier* createWithSprite(kite::KTSprite* sprite);
    bool initWithSprite(kite::KTSprite* sprite);

    uint8_t getOpacity() override;
    void setOpacity(uint8_t value) override;
    const kite::ktColor3B& getColor() override;
    void setColor(const kite::ktColor3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // Links both ways: m becomes this modifier's parent and this one m's child.
    void setParentModifier(AirplaneShadowModifier* modifier);
    void setChildModifier(AirplaneShadowModifier* modifier) { childModifier = modifier; }

private:
    uint8_t ownOpacity;
    kite::KTSprite* sprite;
    AirplaneShadowModifier* parentModifier;
    AirplaneShadowModifier* childModifier;
};

} // namespace ashvale

#endif
