#ifndef ASHVALE_HUD_FRACTIONFLAG_H
#define ASHVALE_HUD_FRACTIONFLAG_H

#include <string>

#include "game/core/BaseVisualComponent.h"
#include "game/model/PlayerFraction.h"

namespace kite {
class KTAnimation;
class KTSprite;
} // namespace kite

namespace ashvale {

class Unit;

// The owner's animated flag on a building or base: switched to the captor's side on capture,
// faded with the unit's other visuals.
class FractionFlag : public BaseVisualComponent {
public:
    FractionFlag();
    ~FractionFlag() override;

    bool initForObject(GameObject* owner, int priority, const char* identifier) override;
    void removeComponent() override;
    void handleTask(const TaskData& task) override;
    kite::KTNode* getDrawable() override;

    // Shows the named animation, or the side's standard "Flag-<side>" when the name is empty.
    void set(PlayerFraction faction, std::string animationName);

    kite::KTAnimation* getAnimation() const { return animation; }

private:
    Unit* unit;
    kite::KTSprite* flagSprite;
    kite::KTAnimation* animation;
};

} // namespace ashvale

#endif
