#ifndef QVUTIL_SOUNDBACKENDOPENAL_H
#define QVUTIL_SOUNDBACKENDOPENAL_H

#include <AL/alc.h>

#include "framework/audio/SoundBackend.h"

namespace qvutil {

// Sound through OpenAL: buffered players for effects pools, streamed ones for music pools. It
// installs the framework's per-frame sound update while it lives.
class SoundBackendOpenAL : public SoundBackend {
public:
    ~SoundBackendOpenAL() override;

    bool initSoundBackend() override;
    AudioPlayer* allocateAudioPlayer(const std::string& pool, const std::string& name) override;
    SoundResource* allocateSoundResource(const std::string& pool, const std::string& name) override;
    // Pauses and resumes a real output device; a loopback device, which only mixes when asked, is
    // left as it is.
    void setOutputIdle(bool idle) override;

    // With a rate above 0, backends started from now on mix into a loopback device (stereo float
    // samples at that rate) that only renderLoopbackSamples advances, instead of opening the
    // default output; 0 returns to the default output. For offline rendering and checks.
    static void useLoopbackDevice(int sampleRate);
    // Mixes `frames` stereo frames of the open loopback device into `out`; false without one.
    static bool renderLoopbackSamples(float* out, int frames);

private:
    ALCdevice* openDevice();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool canPause = false;
    bool paused = false;
};

} // namespace qvutil

#endif
