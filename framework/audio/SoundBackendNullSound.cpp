/*
 * Starts without opening a device, so it cannot fail, and then hands out AudioPlayerNullSound
 * players and plain SoundResource objects. Resources find their pool by name in the shared engine,
 * as in the other backends.
 */
#include "framework/audio/SoundBackendNullSound.h"

#include "framework/audio/AudioPlayerNullSound.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundResource.h"

namespace qvutil {

bool SoundBackendNullSound::initSoundBackend()
{
    return true;
}

AudioPlayer* SoundBackendNullSound::allocateAudioPlayer(const std::string& pool, const std::string& name)
{
    return AudioPlayer::createAudioPlayer<AudioPlayerNullSound>(pool, name);
}

SoundResource* SoundBackendNullSound::allocateSoundResource(const std::string& pool, const std::string& name)
{
    return SoundResource::createFromFile<SoundResource>(SoundEngine::sharedInstance()->getSoundPool(pool), name);
}

} // namespace qvutil
