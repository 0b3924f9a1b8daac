/*
 * Streams music from an Ogg file kept compressed in memory, with a separate cursor for each play.
 * A cursor is opened, read piece by piece through readPiece() or updateBuffers(), and closed.
 * Looping reads also collect the decoded samples in the shared `decoded` vector; when it reaches
 * the track's full length, `held` is set and every cursor switches from its decoder to copying.
 * Positions are counted in frames, so a cursor keeps its place across that switch.
 */
#include "framework/audio/SoundResourceOpenALStream.h"

#include <algorithm>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "framework/audio/OggVorbis.h"
#include "framework/audio/OpenALSupport.h"
#include "framework/core/Compatibility.h"

namespace qvutil {

namespace {

// One scratch buffer for every refill: all of them run on the GL thread.
int16_t sRefillScratch[SoundResourceOpenALStream::kRefillValues];

} // namespace

bool SoundResourceOpenALStream::initWithFile(SoundPool* pool, const std::string& name)
{
    SoundResource::initWithFile(pool, name);
    long size = 0;
    fileData.reset(qvutil::Compatibility::readFileData(qvinternal::soundFilePath(name, ".ogg"), &size, true));
    fileSize = size;
    if (fileData == nullptr || fileSize <= 0) {
        return false;
    }
    // Refuse what will never decode now, rather than at every play.
    stb_vorbis* probe = qvinternal::openOggStream(fileData.get(), size, name);
    if (probe == nullptr) {
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(probe);
    channels = info.channels;
    sampleRate = static_cast<int>(info.sample_rate);
    // Length in frames, that is samples per channel, the same unit as the cursor's position.
    length = static_cast<int32_t>(stb_vorbis_stream_length_in_samples(probe));
    duration = stb_vorbis_stream_length_in_seconds(probe);
    qvinternal::closeOggStream(probe);
    return true;
}

bool SoundResourceOpenALStream::openCursor(StreamCursor& cursor)
{
    // Releases the decoder of an earlier play, so that reopening a cursor does not leak it.
    closeCursor(cursor);
    cursor.frame = 0;
    // A held track needs no decoder, so opening it again costs no Ogg setup.
    if (!held) {
        cursor.decoder = qvinternal::openOggStream(fileData.get(), static_cast<long>(fileSize), getName());
        if (cursor.decoder == nullptr) {
            return false;
        }
    }
    cursor.open = true;
    return true;
}

// Safe on a cursor that is already closed. The position is left as it was; openCursor() resets it.
void SoundResourceOpenALStream::closeCursor(StreamCursor& cursor)
{
    if (cursor.decoder != nullptr) {
        qvinternal::closeOggStream(cursor.decoder);
        cursor.decoder = nullptr;
    }
    cursor.open = false;
}

int SoundResourceOpenALStream::readPiece(StreamCursor& cursor, int16_t* out, int maxValues, bool loop)
{
    if (!cursor.open || channels <= 0) {
        return 0;
    }
    if (held) {
        // The decoder is no longer needed: the rest of this and every later pass is copied.
        if (cursor.decoder != nullptr) {
            qvinternal::closeOggStream(cursor.decoder);
            cursor.decoder = nullptr;
        }
        // Reached when a cursor stopped at the end, for instance after a read without `loop`.
        if (cursor.frame >= length) {
            if (!loop) {
                return 0;
            }
            cursor.frame = 0;
        }
        // Whole frames only, cut at the end of the track: with 8192 stereo values and 44100
        // frames, a cursor at 40960 gets min(4096, 3140) = 3140, and a looping one then returns to
        // 0.
        const int64_t frames = std::min<int64_t>(maxValues / channels, length - cursor.frame);
        std::copy_n(decoded.data() + cursor.frame * channels, frames * channels, out);
        cursor.frame += frames;
        if (loop && cursor.frame >= length) {
            cursor.frame = 0;
        }
        return static_cast<int>(frames);
    }
    if (cursor.decoder == nullptr) {
        return 0;
    }
    const int frames = qvinternal::decodeOggPiece(cursor.decoder, out, maxValues, loop, length);
    // A looping play that decodes on from where the decoded part ends adds to it.
    const bool keeps = loop && length > 0 && static_cast<int64_t>(length) * channels * 2 <= kHeldBytes &&
                       cursor.frame == static_cast<int64_t>(decoded.size()) / channels;
    if (keeps && frames > 0 && cursor.frame + frames <= length) {
        decoded.insert(decoded.end(), out, out + static_cast<ptrdiff_t>(frames) * channels);
        // Set only when the appended piece ends exactly at the track's length; from then on the
        // vector no longer changes, as reads take the copying branch.
        held = cursor.frame + frames == length;
    }
    cursor.frame += frames;
    // The decoder rewinds once it has reached the end.
    if (loop && cursor.frame >= length) {
        cursor.frame = 0;
    }
    return frames;
}

int SoundResourceOpenALStream::updateBuffers(StreamCursor& cursor, uint32_t buffer, bool loop)
{
    const int frames = readPiece(cursor, sRefillScratch, kRefillValues, loop);
    // With no frames the buffer keeps its old contents, so the caller must check for 0 before
    // queueing it.
    if (frames > 0) {
        // OpenAL copies the data during the call, which lets the next refill reuse the scratch
        // buffer at once. A full stereo piece is 4096 frames, or 16384 bytes.
        alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sRefillScratch,
                     channels * frames * 2, static_cast<ALsizei>(sampleRate));
    }
    return frames;
}

} // namespace qvutil
