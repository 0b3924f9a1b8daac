#ifndef QVUTIL_AUDIOPLAYEROPENALSTREAM_H
#define QVUTIL_AUDIOPLAYEROPENALSTREAM_H

#include <cstdint>

#include "framework/audio/AudioPlayer.h"
#include "framework/audio/IAudioResource.h"

struct stb_vorbis;

namespace qvutil {

// Plays music by keeping eight buffers queued on one source and refilling, once per frame, those
// the source has finished with. Loops by rewinding its decoder; a source that ran dry is restarted.
class AudioPlayerOpenALStream : public AudioPlayer, public IAudioResource {
public:
    static constexpr int kBufferCount = 8;

    ~AudioPlayerOpenALStream() override;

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
    void prepareBuffers();
    void releaseAlSource();

private:
    bool generateBuffers();
    void deleteBuffers();

    uint32_t source = 0;
    uint32_t buffers[kBufferCount] = {};
    stb_vorbis* decoder = nullptr;
    float gain = 0.0f;
    bool stateDestroyed = false;
};

} // namespace qvutil

#endif
