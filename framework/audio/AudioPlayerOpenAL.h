#ifndef QVUTIL_AUDIOPLAYEROPENAL_H
#define QVUTIL_AUDIOPLAYEROPENAL_H

#include <cstdint>

#include "framework/audio/AudioPlayerOpenALSource.h"

namespace qvutil {

// A buffered player: one OpenAL source bound to the single buffer of its effect.
class AudioPlayerOpenAL : public AudioPlayerOpenALSource {
public:
    ~AudioPlayerOpenAL() override;

    bool initAudioPlayer(const std::string& pool, const std::string& name) override;
    void play() override;
    void stop() override;
    float getDuration() override;
    void update() override;

    void destroyState() override;
    void restoreState() override;

    bool generateAlSource();

private:
    int32_t savedOffset = 0;
    bool stateDestroyed = false;
};

} // namespace qvutil

#endif
