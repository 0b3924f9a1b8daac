#ifndef QVUTIL_AUDIOPLAYEROPENALSTREAM_H
#define QVUTIL_AUDIOPLAYEROPENALSTREAM_H

#include <cstdint>

#include "framework/audio/AudioPlayerOpenALSource.h"
#include "framework/audio/SoundResourceOpenALStream.h"

namespace qvutil {

// Plays music by keeping eight buffers queued on one source and refilling, once per frame, those
// the source has finished with. Loops by reading its track from the start again; a source that ran dry
// is restarted.
class AudioPlayerOpenALStream : public AudioPlayerOpenALSource {
public:
    static constexpr int kBufferCount = 8;

    ~AudioPlayerOpenALStream() override;

    bool initAudioPlayer(const std::string& pool, const std::string& name) override;
    void play() override;
    void stop() override;
    float getDuration() override;
    void update() override;
    void cleanupAfterPlay() override;

    void destroyState() override;
    void restoreState() override;

    bool generateAlSource();
    void prepareBuffers();

private:
    bool generateBuffers();
    void deleteBuffers();

    uint32_t buffers[kBufferCount] = {};
    StreamCursor cursor;
    bool stateDestroyed = false;
};

} // namespace qvutil

#endif
