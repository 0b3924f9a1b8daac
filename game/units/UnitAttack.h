#ifndef ASHVALE_UNITS_UNITATTACK_H
#define ASHVALE_UNITS_UNITATTACK_H

#include "game/units/AbstractAttack.h"

namespace kite {
class KTAnimation;
class KTSprite;
}

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class HeldSound;

// The attack of every armed unit but the bomber: the muzzle animation plays on the attacker's
// sprite with the attack sound, and the attack lasts longer the farther the target stands.
class UnitAttack : public AbstractAttack {
public:
    UnitAttack();
    ~UnitAttack() override;

    void removeComponent() override;
    void initComponent() override;
    float calculateAttackDuration(Unit* attacker, Unit* defender, bool showAnimation) override;
    void startAttackAnimation(Unit* attacker, Unit* defender, bool showAnimation) override;
    void skipAnimation() override;

    void onAttackAnimationFinished();
    void playSound(const char* name);
    void stopSound(qvutil::AudioPlayer* player);

private:

    kite::KTSprite* attackSprite;
    kite::KTAnimation* attackAnimation;
    HeldSound* attackSound;
};

} // namespace ashvale

#endif
