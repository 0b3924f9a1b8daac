/*
 * Declares a sound that owns one OpenAL buffer and registers with the engine as an audio resource.
 */
#ifndef QVUTIL_SOUNDRESOURCEOPENAL_H
#define QVUTIL_SOUNDRESOURCEOPENAL_H

#include <cstdint>

#include "framework/audio/IAudioResource.h"
#include "framework/audio/SoundResource.h"

namespace qvutil {

// An effect decoded whole into one OpenAL buffer.
class SoundResourceOpenAL : public SoundResource, public IAudioResource {
public:
    ~SoundResourceOpenAL() override;

    bool initWithFile(SoundPool* pool, const std::string& name) override;
    // Zero before the buffer is generated and again after destroyState().
    uint32_t getBufferId() const { return bufferId; }

    void destroyState() override;
    void restoreState() override;

private:
    void freeSamples();

    uint32_t bufferId = 0;
    int32_t format = 0;
    // In bytes over all channels, not in frames.
    int32_t dataSize = 0;
    // Starts as the pool's rate and becomes the file's once it decodes.
    int32_t sampleRate = 0;
    int16_t* keptSamples = nullptr;
};

} // namespace qvutil

#endif
