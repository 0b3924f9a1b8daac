#ifndef QVUTIL_SOUNDRESOURCEAVAUDIOPLAYER_BUFFER_H
#define QVUTIL_SOUNDRESOURCEAVAUDIOPLAYER_BUFFER_H

#include "framework/audio/SoundResource.h"

namespace qvutil {

class KTData;

// A sound decoded whole and wrapped into an in-memory CAF image for the platform audio player.
class SoundResourceAVAudioPlayer_Buffer : public SoundResource {
public:
    ~SoundResourceAVAudioPlayer_Buffer() override;

    bool initWithFile(SoundPool* pool, const std::string& name) override;
    KTData* getBuffer() const { return data; }

    // The CAF image of 16-bit little-endian interleaved samples: a 68-byte header, then the samples.
    static KTData* createCafImage(const int16_t* samples, int frames, int channels, double sampleRate);

private:
    KTData* data = nullptr;
};

} // namespace qvutil

#endif
