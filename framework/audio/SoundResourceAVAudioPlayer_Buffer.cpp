/*
 * Loads an Ogg file, decodes it whole and wraps the samples in a CAF image held in memory. The
 * compressed file and the decoded samples are temporary; only the image lives as long as the
 * resource, which holds one reference to it. Channel count and rate come from the file, not from
 * the pool.
 */
#include "framework/audio/SoundResourceAVAudioPlayer_Buffer.h"

#include <cstring>
#include <memory>

#include "engine/base/KTLog.h"
#include "framework/audio/OggVorbis.h"
#include "framework/audio/SoundPool.h"
#include "framework/core/Compatibility.h"
#include "framework/core/KTData.h"

namespace qvutil {

namespace {

// Fills from the last byte back, taking the low eight bits each time: 32 in 8 bytes becomes seven
// zero bytes and then 0x20.
void putBigEndian(char* out, uint64_t value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
}

// File header 8, description chunk 12 + 32, data chunk header 12 and its edit count 4 make 68
// bytes; the offsets written below depend on this layout.
constexpr size_t kCafHeaderSize = 68;

} // namespace

SoundResourceAVAudioPlayer_Buffer::~SoundResourceAVAudioPlayer_Buffer()
{
    // Null when loading failed before an image was made.
    if (data != nullptr) {
        data->release();
    }
}

KTData* SoundResourceAVAudioPlayer_Buffer::createCafImage(const int16_t* samples, int frames, int channels,
                                                         double sampleRate)
{
    const size_t sampleBytes = static_cast<size_t>(channels) * static_cast<size_t>(frames) * 2;
    char* image = new char[kCafHeaderSize + sampleBytes];
    std::memcpy(image, "caff", 4);
    putBigEndian(image + 4, 1, 2);
    putBigEndian(image + 6, 0, 2);
    std::memcpy(image + 8, "desc", 4);
    putBigEndian(image + 12, 32, 8);
    uint64_t rateBits = 0;
    // Copies the bit pattern of the double, since CAF stores the rate as a big-endian 64-bit float
    // and a cast would convert the value instead.
    std::memcpy(&rateBits, &sampleRate, sizeof rateBits);
    putBigEndian(image + 20, rateBits, 8);
    std::memcpy(image + 28, "lpcm", 4);
    // The CAF flag for little-endian integer samples; it must agree with the byte order of the
    // samples copied in below.
    putBigEndian(image + 32, 2, 4);
    putBigEndian(image + 36, static_cast<uint64_t>(channels) * 2, 4);
    putBigEndian(image + 40, 1, 4);
    putBigEndian(image + 44, static_cast<uint64_t>(channels), 4);
    putBigEndian(image + 48, 16, 4);
    std::memcpy(image + 52, "data", 4);
    // The chunk size includes the 4-byte edit count: 100 stereo frames are 400 sample bytes, so
    // 404 is written here and the image takes 468.
    putBigEndian(image + 56, sampleBytes + 4, 8);
    putBigEndian(image + 64, 1, 4);
    // The samples stay in the byte order the decoder gives them: little-endian on this platform.
    std::memcpy(image + kCafHeaderSize, samples, sampleBytes);
    return KTData::create(kCafHeaderSize + sampleBytes, image, false);
}

bool SoundResourceAVAudioPlayer_Buffer::initWithFile(SoundPool* pool, const std::string& name)
{
    SoundResource::initWithFile(pool, name);
    long size = 0;
    std::unique_ptr<unsigned char[]> file(qvutil::Compatibility::readFileData(qvinternal::soundFilePath(name, ".ogg"), &size, true));
    qvinternal::DecodedSound decoded;
    if (file == nullptr || size == 0 || !qvinternal::decodeOggWhole(file.get(), size, name, &decoded)) {
        kite::KTLog("QVAUDIO: unable to load file: %s", name.c_str());
        return false;
    }
    // Takes over the decoder's array so that it is freed on return; the image has its own copy.
    std::unique_ptr<int16_t[]> samples(decoded.samples);
    data = createCafImage(samples.get(), decoded.frames, decoded.channels, decoded.sampleRate);
    data->retain();
    return true;
}

} // namespace qvutil
