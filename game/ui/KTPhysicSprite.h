#ifndef ASHVALE_UI_KTPHYSICSPRITE_H
#define ASHVALE_UI_KTPHYSICSPRITE_H

#include "engine/render/KTSprite.h"

namespace ashvale {

// A sprite that flies on its own once started: a velocity in points per second, a constant
// downward acceleration and, optionally, a rotation that follows its direction of flight.
class KTPhysicSprite : public kite::KTSprite {
public:
    // Degrees per radian as the flight rotation has always used it.
    static constexpr float kDegreesPerRadian = 57.30294f;

    static KTPhysicSprite* spriteWithSpriteFrameName(const char* name);

    void setDvx(float value) { dvx = value; }
    void setDvy(float value) { dvy = value; }
    float getDvx() const { return dvx; }
    float getDvy() const { return dvy; }
    void setGravity(float value) { gravity = value; }
    float getGravity() const { return gravity; }
    bool getRotateAlongPath() const { return rotateAlongPath; }

    void setStartMovment(float horizontal, float vertical, float downward, bool rotate);
    // Centres the anchor without moving the image, then flies every frame.
    void startJump();
    void update(float dt) override;

private:
    float dvx = 0.0f;
    float dvy = 0.0f;
    float gravity = 0.0f;
    bool rotateAlongPath = false;
};

} // namespace ashvale

#endif
