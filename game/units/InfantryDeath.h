#ifndef ASHVALE_UNITS_INFANTRYDEATH_H
#define ASHVALE_UNITS_INFANTRYDEATH_H

#include <string>

#include "game/core/Component.h"

namespace kite {
class KTAnimation;
class KTSprite;
}

namespace ashvale {

class Unit;

// The falling soldiers of an infantry unit that dies, timed to end with the impact, and their
// rising, played backwards, when an infantry unit is bought.
class InfantryDeath : public Component {
public:
    InfantryDeath();
    ~InfantryDeath() override;

    static InfantryDeath* createForUnit(Unit* unit, const std::string& spriteName, int priority, const char* identifier);
    bool initForUnit(Unit* unit, const std::string& spriteName, int priority, const char* identifier);
    void removeComponent() override;
    void handleTask(const TaskData& task) override;

    void playAnimation();
    void playReverseAnimation();
    void removeAnimation();
    void showUnit();

    // The animation of the sprite's faction, "Death-Inf-" with "AT-" for anti-tank infantry.
    static std::string animationNameFor(const std::string& spriteName, bool antiTank);

private:
    void play(bool reverse);

    Unit* owner;
    kite::KTSprite* deathSprite;
    kite::KTAnimation* deathAnimation;
    float impactDuration;
};

} // namespace ashvale

#endif
