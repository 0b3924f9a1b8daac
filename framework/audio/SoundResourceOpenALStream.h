#ifndef QVUTIL_SOUNDRESOURCEOPENALSTREAM_H
#define QVUTIL_SOUNDRESOURCEOPENALSTREAM_H

#include <cstdint>
#include <memory>

#include "framework/audio/SoundResource.h"

struct stb_vorbis;

namespace qvutil {

// Music kept compressed in memory; every streamed player opens its own decoder over it and has
// it refill its buffers piece by piece.
class SoundResourceOpenALStream : public SoundResource {
public:
    // Interleaved 16-bit values decoded per refill.
    static constexpr int kRefillValues = 8192;

    bool initWithFile(SoundPool* pool, const std::string& name) override;

    // A new decoder at the start of the stream, or null when the data does not decode; the
    // caller closes it.
    stb_vorbis* createHandle();
    // Refills one OpenAL buffer from the decoder; answers the frames decoded (0 at the end of a
    // stream that does not loop).
    int updateBuffers(stb_vorbis* decoder, uint32_t buffer, bool loop);
    float getDuration() const { return duration; }

private:
    std::unique_ptr<unsigned char[]> fileData;
    int64_t fileSize = 0;
    int32_t length = 0;
    float duration = 0.0f;
};

} // namespace qvutil

#endif
