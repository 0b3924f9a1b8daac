#include "framework/audio/SoundBackend.h"

#include "framework/audio/SoundPool.h"

namespace qvutil {

SoundPool* SoundBackend::allocateSoundPool(const std::string& name, int maxStreams, AudioType type, int sampleRate,
                                           int channelCount)
{
    // Every backend of this program groups its voices in plain pools.
    return SoundPool::createSoundPool<SoundPool>(name, maxStreams, type, sampleRate, channelCount);
}

} // namespace qvutil
