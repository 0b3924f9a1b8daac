#ifndef QVUTIL_AUDIOPLAYEROPENAL_H
#define QVUTIL_AUDIOPLAYEROPENAL_H

#include <cstdint>

#include "framework/audio/AudioPlayer.h"
#include "framework/audio/IAudioResource.h"

namespace qvutil {

// A buffered player: one OpenAL source bound to the single buffer of its effect.
class AudioPlayerOpenAL : public AudioPlayer, public IAudioResource {
public:
    ~AudioPlayerOpenAL() override;

    bool initAudioPlayer(const std::string& pool, const std::string& name) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    float getDuration() override;
    void setVolume(float volume) override;
    void setStereoPosition(float position) override;
    void onFinished() override;
    void update() override;
    void cleanupAfterPlay() override;

    void destroyState() override;
    void restoreState() override;

    bool generateAlSource();
    void releaseAlSource();

private:
    uint32_t source = 0;
    float gain = 0.0f;
    int32_t savedOffset = 0;
    bool stateDestroyed = false;
};

} // namespace qvutil

#endif
