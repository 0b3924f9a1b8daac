#ifndef QVUTIL_SOUNDBACKENDNULLSOUND_H
#define QVUTIL_SOUNDBACKENDNULLSOUND_H

#include "framework/audio/SoundBackend.h"

namespace qvutil {

// A backend that makes sound of nothing: its players never start and its resources hold only names.
class SoundBackendNullSound : public SoundBackend {
public:
    bool initSoundBackend() override;
    AudioPlayer* allocateAudioPlayer(const std::string& pool, const std::string& name) override;
    SoundResource* allocateSoundResource(const std::string& pool, const std::string& name) override;
};

} // namespace qvutil

#endif
