/*
 * Routes each request for a player, pool or resource to the backend that serves the audio type
 * concerned. A pool is created with an explicit type, and players and resources then find that
 * pool by name and take the backend from its type, so the pool has to be allocated first. The
 * pools and resources that backends make are handed to the base engine, which the lookups here
 * read from.
 */
#include "framework/audio/SoundEnginePlatform.h"

#include "framework/audio/AudioPlayerOpenAL.h"
#include "framework/audio/SoundBackend.h"
#include "framework/audio/SoundPool.h"

namespace qvutil {

// Answers null when the pool is unknown or its audio type has no backend, so callers must check
// the result.
AudioPlayer* SoundEnginePlatform::createAudioPlayer(const std::string& pool, const std::string& name)
{
    SoundPool* poolObject = getSoundPool(pool);
    if (poolObject == nullptr) {
        return nullptr;
    }
    SoundBackend* backend = getSoundBackend(poolObject->getAudioType());
    return backend == nullptr ? nullptr : backend->allocateAudioPlayer(pool, name);
}

void SoundEnginePlatform::allocateSoundPool(const std::string& name, int maxStreams, AudioType type, int sampleRate,
                                            int channelCount)
{
    // An existing name wins: asking for "music" with 8 streams after it was made with 2 leaves the
    // limit at 2, and the new type and rate are ignored too.
    if (getSoundPool(name) != nullptr) {
        return;
    }
    SoundBackend* backend = getSoundBackend(type);
    if (backend == nullptr) {
        return;
    }
    addSoundPool(backend->allocateSoundPool(name, maxStreams, type, sampleRate, channelCount));
}

void SoundEnginePlatform::allocateResource(const std::string& pool, const std::string& name)
{
    if (getSoundResource(pool, name) != nullptr) {
        return;
    }
    SoundPool* poolObject = getSoundPool(pool);
    if (poolObject == nullptr) {
        return;
    }
    SoundBackend* backend = getSoundBackend(poolObject->getAudioType());
    if (backend == nullptr) {
        return;
    }
    addResource(backend->allocateSoundResource(pool, name), poolObject);
}

void SoundEnginePlatform::updateSoundEngine()
{
    const std::vector<AudioPlayer*>& players = getPlayingPlayers();
    for (size_t i = 0; i < players.size(); ++i) {
        if (dynamic_cast<AudioPlayerOpenAL*>(players[i]) != nullptr) {
            players[i]->update();
        }
    }
}

} // namespace qvutil
