#ifndef OSTREVIA_SOUNDACTIONS_H
#define OSTREVIA_SOUNDACTIONS_H

#include "engine/actions/KTActionInterval.h"

namespace qvutil {
class AudioPlayer;
}

namespace ostrevia {

// Volume fades and start or stop sequences for a player; every action keeps the player alive
// for as long as the action lives.
class SoundActions {
public:
    SoundActions() = delete;

    static kite::KTActionInterval* createFadeAction(float duration, qvutil::AudioPlayer* player, float from, float to);
    static kite::KTActionInterval* createFadeInAction(float duration, qvutil::AudioPlayer* player, float to);
    static kite::KTActionInterval* createFadeOutAction(float duration, qvutil::AudioPlayer* player);
    // The player's volume drops to 0 at once; the action starts it and fades it in to `to`.
    static kite::KTActionInterval* createStartAndFadeInAction(float duration, qvutil::AudioPlayer* player, float to);
    static kite::KTActionInterval* createFadeOutAndStopAction(float duration, qvutil::AudioPlayer* player);
};

} // namespace ostrevia

#endif
