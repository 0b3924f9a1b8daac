#include "framework/audio/OggVorbis.h"

#include <climits>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"

namespace qvinternal {

namespace {

// Ten minutes at 48 kHz: more than any sound of the game, and a bound on what a file can make us allocate.
constexpr long kMaxWholeFrames = 48000L * 600;

bool supportedChannels(int channels)
{
    return channels == 1 || channels == 2;
}

} // namespace

std::string soundFilePath(const std::string& name, const char* extension)
{
    return "sounds/" + name + extension;
}

unsigned char* readSoundFile(const std::string& path, long* size)
{
    *size = 0;
    if (path.empty()) {
        return nullptr;
    }
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const bool notify = files->isPopupNotify();
    files->setPopupNotify(false);
    unsigned long length = 0;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &length);
    files->setPopupNotify(notify);
    *size = data != nullptr ? static_cast<long>(length) : 0;
    return data;
}

void destroySoundFileData(unsigned char* data)
{
    delete[] data;
}

stb_vorbis* openOggStream(const unsigned char* data, long size, const std::string& name)
{
    if (data == nullptr || size <= 0 || size > INT_MAX) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return nullptr;
    }
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    if (decoder == nullptr) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return nullptr;
    }
    const int channels = stb_vorbis_get_info(decoder).channels;
    if (!supportedChannels(channels)) {
        stb_vorbis_close(decoder);
        qvutil::logError("QVAUDIO: unsupported channel count " + std::to_string(channels) + " in file: " + name);
        return nullptr;
    }
    return decoder;
}

bool decodeOggWhole(const unsigned char* data, long size, const std::string& name, DecodedSound* out)
{
    stb_vorbis* decoder = openOggStream(data, size, name);
    if (decoder == nullptr) {
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    const long length = static_cast<long>(stb_vorbis_stream_length_in_samples(decoder));
    if (length <= 0 || length > kMaxWholeFrames) {
        stb_vorbis_close(decoder);
        qvutil::logError("QVAUDIO: unsupported length " + std::to_string(length) + " in file: " + name);
        return false;
    }
    const long values = length * info.channels;
    std::unique_ptr<int16_t[]> samples(new int16_t[values]);
    long frames = 0;
    while (frames < length) {
        const int got = stb_vorbis_get_samples_short_interleaved(decoder, info.channels, samples.get() + frames * info.channels,
                                                                 static_cast<int>((length - frames) * info.channels));
        if (got <= 0) {
            break;
        }
        frames += got;
    }
    stb_vorbis_close(decoder);
    if (frames == 0) {
        qvutil::logError("QVAUDIO: unable to decode file: " + name);
        return false;
    }
    out->channels = info.channels;
    out->sampleRate = static_cast<int>(info.sample_rate);
    out->frames = static_cast<int>(frames);
    out->samples = samples.release();
    return true;
}

int decodeOggPiece(stb_vorbis* decoder, int16_t* scratch, int maxValues, bool loop, int length)
{
    const int channels = stb_vorbis_get_info(decoder).channels;
    const int frames = stb_vorbis_get_samples_short_interleaved(decoder, channels, scratch, maxValues);
    if (loop && stb_vorbis_get_sample_offset(decoder) >= length) {
        stb_vorbis_seek_start(decoder);
    }
    return frames;
}

} // namespace qvinternal
