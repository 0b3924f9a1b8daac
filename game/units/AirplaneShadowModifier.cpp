/*
 * Combines two separately faded opacities on one shared sprite. Each modifier stores its own
 * value, and setting it writes the scaled product with the linked one to the sprite; colour calls
 * go straight through.
 */
#include "game/units/AirplaneShadowModifier.h"

#include "engine/render/KTSprite.h"

namespace ashvale {

AirplaneShadowModifier::AirplaneShadowModifier()
    : ownOpacity(0), sprite(nullptr), parentModifier(nullptr), childModifier(nullptr)
{
}

AirplaneShadowModifier* AirplaneShadowModifier::createWithSprite(kite::KTSprite* target)
{
    auto* modifier = new AirplaneShadowModifier();
    if (!modifier->initWithSprite(target)) {
        modifier->release();
        return nullptr;
    }
    modifier->autorelease();
    return modifier;
}

bool AirplaneShadowModifier::initWithSprite(kite::KTSprite* target)
{
    if (target == nullptr || !KTNodeRGBA::init()) {
        return false;
    }
    sprite = target;
    return true;
}

uint8_t AirplaneShadowModifier::getOpacity()
{
    // Its own value, not the product on the sprite, so a fade continues from where this modifier
    // stands.
    return ownOpacity;
}

void AirplaneShadowModifier::setOpacity(uint8_t value)
{
    ownOpacity = value;
    // Until it is linked, a modifier only stores the value. The division by 255 keeps the product
    // in range: 128 and 128 give 16384 / 255 = 64, and 255 leaves the other value unchanged.
    if (childModifier != nullptr) {
        sprite->setOpacity(static_cast<uint8_t>(ownOpacity * childModifier->getOpacity() / 255));
    } else if (parentModifier != nullptr) {
        sprite->setOpacity(static_cast<uint8_t>(parentModifier->getOpacity() * ownOpacity / 255));
    }
}

const kite::ktColor3B& AirplaneShadowModifier::getColor()
{
    return sprite->getColor();
}

void AirplaneShadowModifier::setColor(const kite::ktColor3B& color)
{
    sprite->setColor(color);
}

void AirplaneShadowModifier::setOpacityModifyRGB(bool value)
{
    sprite->setOpacityModifyRGB(value);
}

bool AirplaneShadowModifier::isOpacityModifyRGB()
{
    return sprite->isOpacityModifyRGB();
}

void AirplaneShadowModifier::setParentModifier(AirplaneShadowModifier* modifier)
{
    parentModifier = modifier;
    if (modifier != nullptr) {
        modifier->setChildModifier(this);
    }
}

} // namespace ashvale
