#ifndef QVUTIL_SOUNDBACKENDAVAUDIOPLAYER_H
#define QVUTIL_SOUNDBACKENDAVAUDIOPLAYER_H

#include "framework/audio/SoundBackend.h"

namespace qvutil {

// The fallback when OpenAL cannot start: one platform audio player per engine player, music and
// effects alike. Here the platform player is silent and only keeps time, so a game without a
// sound device runs on with its end-of-sound callbacks.
class SoundBackendAVAudioPlayer : public SoundBackend {
public:
    bool initSoundBackend() override;
    AudioPlayer* allocateAudioPlayer(const std::string& pool, const std::string& name) override;
    SoundResource* allocateSoundResource(const std::string& pool, const std::string& name) override;

    // Whether "sounds/" + name + ".m4a" opens for reading.
    static bool isM4ASoundAvailable(const std::string& name);
};

} // namespace qvutil

#endif
