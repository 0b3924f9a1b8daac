/*
 * Draws a progress timer whose colour state is held entirely by its sprite. Getters read from the
 * sprite, and the calls that change its colour or opacity write to it and then run updateColor.
 * The sprite is used without a null check, so a timer needs a successful initWithSprite before any
 * of these calls; progressWithFile returns no other kind.
 */
#include "game/hud/KTColoredProgressTimer.h"

#include "engine/render/KTSprite.h"

namespace ashvale {

KTColoredProgressTimer* KTColoredProgressTimer::progressWithFile(const char* file)
{
    kite::KTSprite* sprite = kite::KTSprite::create(file);
    if (sprite == nullptr) {
        return nullptr;
    }
    auto* timer = new KTColoredProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        timer->release();
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

void KTColoredProgressTimer::setColor(const kite::ktColor3B& color)
{
    getSprite()->setColor(color);
    // Must follow the write to the sprite, so that the refresh works from the new colour and not
    // the previous one.
    updateColor();
}

void KTColoredProgressTimer::setOpacity(uint8_t opacity)
{
    getSprite()->setOpacity(opacity);
    updateColor();
}

const kite::ktColor3B& KTColoredProgressTimer::getColor()
{
    return getSprite()->getColor();
}

const kite::ktColor3B& KTColoredProgressTimer::getColor() const
{
    return getSprite()->getColor();
}

uint8_t KTColoredProgressTimer::getOpacity()
{
    return getSprite()->getOpacity();
}

uint8_t KTColoredProgressTimer::getOpacity() const
{
    return getSprite()->getOpacity();
}

// The displayed colour can differ from getColor, as it includes what a parent has cascaded down.
const kite::ktColor3B& KTColoredProgressTimer::getDisplayedColor()
{
    return getSprite()->getDisplayedColor();
}

uint8_t KTColoredProgressTimer::getDisplayedOpacity()
{
    return getSprite()->getDisplayedOpacity();
}

void KTColoredProgressTimer::setOpacityModifyRGB(bool value)
{
    getSprite()->setOpacityModifyRGB(value);
}

bool KTColoredProgressTimer::isOpacityModifyRGB()
{
    return getSprite()->isOpacityModifyRGB();
}

bool KTColoredProgressTimer::isCascadeColorEnabled()
{
    return getSprite()->isCascadeColorEnabled();
}

void KTColoredProgressTimer::setCascadeColorEnabled(bool enabled)
{
    getSprite()->setCascadeColorEnabled(enabled);
}

bool KTColoredProgressTimer::isCascadeOpacityEnabled()
{
    return getSprite()->isCascadeOpacityEnabled();
}

void KTColoredProgressTimer::setCascadeOpacityEnabled(bool enabled)
{
    getSprite()->setCascadeOpacityEnabled(enabled);
}

// Called with the parent's colour when tints cascade; the sprite combines it with its own, and the
// timer is then refreshed as in setColor.
void KTColoredProgressTimer::updateDisplayedColor(const kite::ktColor3B& parentColor)
{
    getSprite()->updateDisplayedColor(parentColor);
    updateColor();
}

void KTColoredProgressTimer::updateDisplayedOpacity(uint8_t parentOpacity)
{
    getSprite()->updateDisplayedOpacity(parentOpacity);
    updateColor();
}

} // namespace ashvale
