#ifndef QVUTIL_SOUNDRESOURCEOPENALSTREAM_H
#define QVUTIL_SOUNDRESOURCEOPENALSTREAM_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/audio/SoundResource.h"

struct stb_vorbis;

namespace qvutil {

// Where a player stands in a stream: the frame it reads next, and its own decoder while it still
// decodes.
struct StreamCursor {
    stb_vorbis* decoder = nullptr;
    int64_t frame = 0;
    bool open = false;
};

// Music kept compressed in memory; every streamed player reads it through a cursor of its own,
// piece by piece. A short track played in a loop is kept decoded once a looping play has decoded
// it from start to end: every pass after that, of any player, copies it instead of decoding.
class SoundResourceOpenALStream : public SoundResource {
public:
    // Interleaved 16-bit values read per refill.
    static constexpr int kRefillValues = 8192;
    // The most a looping track may take decoded for it to be kept so (about 47 s of stereo at
    // 22050 Hz); a longer one is decoded on every pass.
    static constexpr int64_t kHeldBytes = 4 << 20;

    bool initWithFile(SoundPool* pool, const std::string& name) override;

    // Puts the cursor at the start of the stream; false (logged) when the data does not decode.
    bool openCursor(StreamCursor& cursor);
    static void closeCursor(StreamCursor& cursor);
    // Reads the next piece, up to `maxValues` interleaved values; with `loop` the piece after the
    // last starts at the beginning. Answers the frames read: 0 at the end of a stream that does
    // not loop, or of one that will not decode further.
    int readPiece(StreamCursor& cursor, int16_t* out, int maxValues, bool loop);
    // Refills one OpenAL buffer with the cursor's next piece; answers the frames read.
    int updateBuffers(StreamCursor& cursor, uint32_t buffer, bool loop);
    float getDuration() const { return duration; }
    // Whether the whole track is kept decoded.
    bool isHeldDecoded() const { return held; }

private:
    std::unique_ptr<unsigned char[]> fileData;
    int64_t fileSize = 0;
    int32_t length = 0;
    int channels = 0;
    int sampleRate = 0;
    float duration = 0.0f;
    // The track decoded so far from its start by looping plays, and whether it is all there.
    std::vector<int16_t> decoded;
    bool held = false;
};

} // namespace qvutil

#endif
