#include "framework/audio/SoundResourceOpenALStream.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "framework/audio/OggVorbis.h"
#include "framework/audio/OpenALSupport.h"

namespace qvutil {

namespace {

// One scratch buffer for every refill: all of them run on the GL thread.
int16_t sRefillScratch[SoundResourceOpenALStream::kRefillValues];

} // namespace

bool SoundResourceOpenALStream::initWithFile(SoundPool* pool, const std::string& name)
{
    SoundResource::initWithFile(pool, name);
    long size = 0;
    fileData.reset(qvinternal::readSoundFile(qvinternal::soundFilePath(name, ".ogg"), &size));
    fileSize = size;
    if (fileData == nullptr || fileSize <= 0) {
        return false;
    }
    // Refuse what will never decode now, rather than at every play.
    stb_vorbis* probe = qvinternal::openOggStream(fileData.get(), size, name);
    if (probe == nullptr) {
        return false;
    }
    qvinternal::closeOggStream(probe);
    return true;
}

stb_vorbis* SoundResourceOpenALStream::createHandle()
{
    stb_vorbis* decoder = qvinternal::openOggStream(fileData.get(), static_cast<long>(fileSize), getName());
    if (decoder != nullptr) {
        length = static_cast<int32_t>(stb_vorbis_stream_length_in_samples(decoder));
        duration = stb_vorbis_stream_length_in_seconds(decoder);
    }
    return decoder;
}

int SoundResourceOpenALStream::updateBuffers(stb_vorbis* decoder, uint32_t buffer, bool loop)
{
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    const int frames = qvinternal::decodeOggPiece(decoder, sRefillScratch, kRefillValues, loop, length);
    if (frames > 0) {
        alBufferData(buffer, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, sRefillScratch,
                     info.channels * frames * 2, static_cast<ALsizei>(info.sample_rate));
    }
    return frames;
}

} // namespace qvutil
