#ifndef ASHVALE_SOUNDFADEACTION_H
#define ASHVALE_SOUNDFADEACTION_H

#include "engine/actions/KTActionInterval.h"

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

// A linear fade of one player's own volume between 0 and 1. A fade-in can start the player at
// its first update; a fade-out can stop it at the end, and then runs its finish callback too.
class SoundFadeAction : public kite::KTActionInterval {
public:
    ~SoundFadeAction() override;

    static SoundFadeAction* createFadeInAction(qvutil::AudioPlayer* player, float duration, bool startPlayer);
    static SoundFadeAction* createFadeOutAction(qvutil::AudioPlayer* player, float duration, bool stopPlayer);

    bool initFadeInAction(qvutil::AudioPlayer* player, float duration, bool startPlayer);
    bool initFadeOutAction(qvutil::AudioPlayer* player, float duration, bool stopPlayer);

    void update(float time) override;

private:
    bool initFade(qvutil::AudioPlayer* player, float duration, bool out, bool control);
    static SoundFadeAction* create(qvutil::AudioPlayer* player, float duration, bool out, bool control);

    qvutil::AudioPlayer* player = nullptr;
    bool fadeOut = false;
    bool controlPlayer = true;
};

} // namespace ashvale

#endif
