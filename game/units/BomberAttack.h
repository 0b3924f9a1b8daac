#ifndef ASHVALE_UNITS_BOMBERATTACK_H
#define ASHVALE_UNITS_BOMBERATTACK_H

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

// The attack of a bomber: it flies to a point above its target, drops three bombs one after the
// other and flies back, in 2.25 times the animation speed whatever the distance.
class BomberAttack : public AbstractAttack {
public:
    static const int kBombCount = 3;

    BomberAttack();
    ~BomberAttack() override;

    void removeComponent() override;
    void initComponent() override;
    float calculateAttackDuration(Unit* attacker, Unit* defender, bool showAnimation) override;
    void startAttackAnimation(Unit* attacker, Unit* defender, bool showAnimation) override;
    void skipAnimation() override;

    void animationFinished();
    void playSound(const char* name);
    void stopSound(qvutil::AudioPlayer* player);

    kite::KTSprite* getAttackSprite(int index) const { return attackSprites[index]; }

private:
    kite::KTSprite* attackSprites[kBombCount];
    kite::KTAnimation* attackAnimations[kBombCount];
    HeldSound* attackSound;
};

} // namespace ashvale

#endif
