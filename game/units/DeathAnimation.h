#ifndef ASHVALE_UNITS_DEATHANIMATION_H
#define ASHVALE_UNITS_DEATHANIMATION_H

#include <string>

#include "game/core/Component.h"

namespace kite {
class KTAnimation;
class KTObject;
}

namespace ashvale {

// The death explosion of a vehicle, gun, aircraft or building, with the unit fading out under it.
class DeathAnimation : public Component {
public:
    DeathAnimation();
    ~DeathAnimation() override;

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void createAnimation(kite::KTAnimation** target, float delayPerFrame, int frameCount, const std::string& name);
    void removeSprite(kite::KTObject* node);

private:
    GameObject* owner;
    kite::KTAnimation* explosion;
};

} // namespace ashvale

#endif
