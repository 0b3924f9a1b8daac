/*
 * Moves a sprite by its own velocity and gravity in each scheduled update, once startJump has been
 * called after the start values are set.
 */
#include "game/ui/KTPhysicSprite.h"

#include <cmath>

namespace ashvale {

KTPhysicSprite* KTPhysicSprite::spriteWithSpriteFrameName(const char* name)
{
    KTPhysicSprite* sprite = new KTPhysicSprite();
    if (!sprite->initWithSpriteFrameName(name)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void KTPhysicSprite::setStartMovment(float horizontal, float vertical, float downward, bool rotate)
{
    dvx = horizontal;
    dvy = vertical;
    gravity = downward;
    rotateAlongPath = rotate;
}

void KTPhysicSprite::startJump()
{
    const kite::KTSize& size = getContentSize();
    const kite::KTPoint& anchor = getAnchorPoint();
    const kite::KTPoint& position = getPosition();
    // With a width of 100, an anchor of 0 and x at 20, the centre is at 20 + 100 * 0.5 = 70.
    setPosition(kite::KTPoint(position.x + size.width * (0.5f - anchor.x),
                              position.y + size.height * (0.5f - anchor.y)));
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    scheduleUpdate();
}

void KTPhysicSprite::update(float dt)
{
    // Gravity changes the velocity before the position uses it.
    dvy -= gravity * dt;
    const kite::KTPoint& position = getPosition();
    setPosition(kite::KTPoint(position.x + dvx * dt, position.y + dvy * dt));
    if (!rotateAlongPath) {
        return;
    }
    float angle = 0.0f;
    if (dvy != 0.0f) {
        const float slope = std::atan(dvx / dvy) * kDegreesPerRadian;
        // The image is taken to point down at angle 0. Falling left at equal speeds gives 45,
        // falling right -45 + 360 = 315, rising right 45 + 180 = 225.
        if (dvy > 0.0f) {
            angle = slope + 180.0f;
        } else if (dvx < 0.0f) {
            angle = slope;
        } else if (dvx > 0.0f) {
            angle = slope + 360.0f;
        }
    }
    while (angle > 360.0f) {
        angle -= 360.0f;
    }
    while (angle < 0.0f) {
        angle += 360.0f;
    }
    setRotation(angle);
}

} // namespace ashvale
