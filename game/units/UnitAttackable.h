#ifndef ASHVALE_UNITS_UNITATTACKABLE_H
#define ASHVALE_UNITS_UNITATTACKABLE_H

#include <string>
#include <vector>

#include "game/units/AbstractAttackable.h"

namespace kite {
class KTAnimation;
class KTObject;
}

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

class HeldSound;

class HexMap;

// The impact on a unit: explosions or gunshots on its impact spots and the attacker's impact
// sound. Cosmetic draws come from the C library's generator, never from the match's.
class UnitAttackable : public AbstractAttackable {
public:
    UnitAttackable();
    ~UnitAttackable() override;

    void removeComponent() override;
    void initComponent() override;
    float calculateImpactDuration(Unit* attacker, Unit* defender, bool showAnimation, bool counterAttackPending,
                                  bool defenderAlive) override;
    void startImpactAnimation(Unit* attacker, Unit* defender, bool defenderAlive) override;
    void onImpactAnimationFinished() override {}
    void skipAnimation() override;

    // An animation of the frames name00, name01, ...; missing frames are left out.
    static kite::KTAnimation* createAnimation(float delayPerFrame, int frameCount, const std::string& name);
    int getExplosionIndex(Unit* attacker);
    void startExplosion(kite::KTObject* explosionData);
    void removeSprite(kite::KTObject* sprite);
    void playSound(const char* name);
    void stopSound(qvutil::AudioPlayer* player);
    // The spot a single explosion hits for a damage roll: stronger rolls hit farther spots.
    static int spotForRoll(int roll, int randomizationMin, int spotCount);

private:
    float explosionLength(int index) const;

    std::vector<kite::KTAnimation*> explosionAnimations;
    HeldSound* impactSound;
    HexMap* map;
};

} // namespace ashvale

#endif
