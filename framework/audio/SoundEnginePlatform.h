#ifndef QVUTIL_SOUNDENGINEPLATFORM_H
#define QVUTIL_SOUNDENGINEPLATFORM_H

#include "framework/audio/SoundEngine.h"

namespace qvutil {

// The engine of this platform: asks the backend of each pool's audio type for players, pools
// and resources.
class SoundEnginePlatform : public SoundEngine {
public:
    AudioPlayer* createAudioPlayer(const std::string& pool, const std::string& name) override;
    void allocateSoundPool(const std::string& name, int maxStreams, AudioType type, int sampleRate,
                           int channelCount) override;
    void allocateResource(const std::string& pool, const std::string& name) override;

    // Updates only the buffered OpenAL players of the playing list.
    void updateSoundEngine();
};

} // namespace qvutil

#endif
