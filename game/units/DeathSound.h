#ifndef ASHVALE_UNITS_DEATHSOUND_H
#define ASHVALE_UNITS_DEATHSOUND_H

#include "game/core/Component.h"

namespace ashvale {

// Plays the unit type's death sound when the unit dies or destroys itself.
class DeathSound : public Component {
public:
    DeathSound();

    bool initForObject(GameObject* object, int priority, const char* identifier) override;
    void handleTask(const TaskData& task) override;

private:
    GameObject* owner;
};

} // namespace ashvale

#endif
