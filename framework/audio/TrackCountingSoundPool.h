#ifndef QVUTIL_TRACKCOUNTINGSOUNDPOOL_H
#define QVUTIL_TRACKCOUNTINGSOUNDPOOL_H

#include "framework/audio/SoundPool.h"

namespace qvutil {

// A pool that also counts its voices itself before the base pool does; Kind only tells the
// backend-specific pools apart.
template <class Kind>
class TrackCountingSoundPool : public SoundPool {
public:
    bool hasFreeAudioTrack() override { return tracks < getMaxStreams() && SoundPool::hasFreeAudioTrack(); }
    void onSoundStarted(AudioPlayer* player) override
    {
        ++tracks;
        SoundPool::onSoundStarted(player);
    }
    void onSoundStopped(AudioPlayer* player) override
    {
        --tracks;
        SoundPool::onSoundStopped(player);
    }
    void onSoundFinished(AudioPlayer* player) override
    {
        --tracks;
        SoundPool::onSoundFinished(player);
    }

private:
    int tracks = 0;
};

} // namespace qvutil

#endif
