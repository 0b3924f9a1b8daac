/*
 * Holds the shared sound engine: its pools by name, its resources by sound name and pool, its
 * playing and paused players, and a volume, mute and active flag per audio type. init makes the
 * backends; players then report through onSoundStarted, onSoundStopped and onSoundFinished, which
 * add them to the playing list or take them off it. updateEngine updates that list and idles the
 * output after a run of silent updates. Pools, resources and listed players are retained, so
 * taking one out has to release it too.
 */
#include "framework/audio/SoundEngine.h"

#include <algorithm>

#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundBackend.h"
#include "framework/audio/SoundBackendAVAudioPlayer.h"
#include "framework/audio/SoundBackendOpenAL.h"
#include "framework/audio/SoundEnginePlatform.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResource.h"
#include "framework/core/Log.h"

namespace qvutil {

namespace {

SoundEngine* sInstance = nullptr;

// Backend kinds per audio type: the first choice and the one taken when it cannot start.
const char* const kPrimaryBackend[kAudioTypeCount] = {"SoundBackendOpenAL", "SoundBackendOpenAL"};
const char* const kFallbackBackend[kAudioTypeCount] = {"SoundBackendAVAudioPlayer", "SoundBackendAVAudioPlayer"};

// Compares the text, since two equal literals need not share an address.
bool sameKind(const char* a, const char* b)
{
    return std::string(a) == b;
}

} // namespace

SoundEngine* SoundEngine::sharedInstance()
{
    // Created on first use, so a call after purgeInstance makes a new engine. Code that must not
    // do that uses existingInstance, which may return null.
    if (sInstance == nullptr) {
        sInstance = new SoundEnginePlatform();
    }
    return sInstance;
}

void SoundEngine::purgeInstance()
{
    // Players destroyed while the engine goes find it still there; afterwards they find none.
    delete sInstance;
    sInstance = nullptr;
}

SoundEngine* SoundEngine::existingInstance()
{
    return sInstance;
}

const char* SoundEngine::getAPIVersion()
{
    return "1.0.0";
}

SoundEngine::SoundEngine()
    : volumes{0.0f, 0.0f}, muted{false, false}, active{false, false}, reverseStereo(false), initialised(false),
      backends{nullptr, nullptr}
{
}

SoundEngine::~SoundEngine()
{
    // stop normally leads to onSoundStopped, which removes the player and releases it; the size
    // tells whether that happened. Players go before the backends, whose output they use.
    while (!playingPlayers.empty()) {
        AudioPlayer* player = playingPlayers.back();
        const size_t before = playingPlayers.size();
        player->stop();
        if (playingPlayers.size() == before) {
            // A player that does not report its stop must still leave the list.
            playingPlayers.pop_back();
            player->release();
        }
    }
    // The paused list gives its references back too, or those players would never be freed.
    for (AudioPlayer* player : pausedPlayers) {
        player->release();
    }
    pausedPlayers.clear();
    for (auto& entry : pools) {
        entry.second->release();
    }
    pools.clear();
    for (auto& entry : resources) {
        for (auto& pair : entry.second) {
            // addResource retained both the pool used as key and the resource, so both are given
            // back.
            pair.first->release();
            pair.second->release();
        }
    }
    resources.clear();
    // A backend shared by both types is released twice, matching the two retains in init.
    for (SoundBackend*& backend : backends) {
        if (backend != nullptr) {
            backend->release();
            backend = nullptr;
        }
    }
}

bool SoundEngine::init()
{
    // Later calls change nothing, so volumes and flags set since the first call survive.
    if (initialised) {
        return true;
    }
    initialised = true;
    for (int type = 0; type < kAudioTypeCount; ++type) {
        volumes[type] = 0.75f;
        muted[type] = false;
        active[type] = true;
    }
    reverseStereo = false;
    backends[AUDIO_TYPE_MUSIC] = nullptr;
    backends[AUDIO_TYPE_SFX] = nullptr;
    // Leaves autoreleased backends, or null, in the array; the retains below keep them. A missing
    // backend is only logged, and init still returns true.
    allocateSoundBackend();
    if (backends[AUDIO_TYPE_SFX] == nullptr) {
        logError("QVAUDIO: failed to create sfx sound backend");
    } else {
        backends[AUDIO_TYPE_SFX]->retain();
    }
    if (backends[AUDIO_TYPE_MUSIC] == nullptr) {
        logError("QVAUDIO: failed to create music sound backend");
    } else {
        backends[AUDIO_TYPE_MUSIC]->retain();
    }
    return true;
}

void SoundEngine::allocateSoundBackend()
{
    // With the tables above, one OpenAL backend serves both types. If it cannot start, music and
    // effects are both null, and one fallback backend is made for both.
    SoundBackend* music = SoundBackend::createSoundBackend<SoundBackendOpenAL>();
    SoundBackend* effects = sameKind(kPrimaryBackend[AUDIO_TYPE_SFX], kPrimaryBackend[AUDIO_TYPE_MUSIC])
                                ? music
                                : SoundBackend::createSoundBackend<SoundBackendOpenAL>();
    // Reached only if the primary kinds differ, since otherwise effects is the same pointer as
    // music.
    if (music != nullptr && effects == nullptr) {
        effects = sameKind(kFallbackBackend[AUDIO_TYPE_SFX], kPrimaryBackend[AUDIO_TYPE_MUSIC])
                      ? music
                      : SoundBackend::createSoundBackend<SoundBackendAVAudioPlayer>();
    }
    if (music == nullptr) {
        music = SoundBackend::createSoundBackend<SoundBackendAVAudioPlayer>();
        if (effects == nullptr) {
            effects = sameKind(kFallbackBackend[AUDIO_TYPE_SFX], kFallbackBackend[AUDIO_TYPE_MUSIC])
                          ? music
                          : SoundBackend::createSoundBackend<SoundBackendAVAudioPlayer>();
        }
    }
    backends[AUDIO_TYPE_MUSIC] = music;
    backends[AUDIO_TYPE_SFX] = effects;
}

SoundBackend* SoundEngine::getSoundBackend(AudioType type) const
{
    return backends[type];
}

SoundPool* SoundEngine::getSoundPool(const std::string& name) const
{
    auto found = pools.find(name);
    return found == pools.end() ? nullptr : found->second;
}

void SoundEngine::addSoundPool(SoundPool* pool)
{
    if (pool == nullptr) {
        return;
    }
    pool->retain();
    pools[pool->getSoundPoolName()] = pool;
}

void SoundEngine::deallocateSoundPool(const std::string& name)
{
    SoundPool* pool = getSoundPool(name);
    if (pool == nullptr) {
        return;
    }
    // Resources go first, because deallocateResource finds the pool by name and needs it still
    // registered. The names come as a separate set, so erasing from the map does not disturb the
    // loop.
    for (const std::string& sound : getAllocatedSoundResources(name)) {
        deallocateResource(name, sound);
    }
    pools.erase(name);
    pool->release();
}

SoundResource* SoundEngine::getSoundResource(const std::string& pool, const std::string& name) const
{
    auto inner = resources.find(name);
    if (inner == resources.end()) {
        return nullptr;
    }
    SoundPool* poolObject = getSoundPool(pool);
    if (poolObject == nullptr) {
        return nullptr;
    }
    auto found = inner->second.find(poolObject);
    return found == inner->second.end() ? nullptr : found->second;
}

void SoundEngine::addResource(SoundResource* resource, SoundPool* pool)
{
    if (resource == nullptr) {
        return;
    }
    // The pool is retained once per resource, which keeps the pointer used as map key valid. pool
    // must not be null.
    resource->retain();
    pool->retain();
    resources[resource->getName()][pool] = resource;
}

namespace {

bool playerMatches(AudioPlayer* player, const std::string& pool, const std::string& name)
{
    SoundResource* resource = player->getSoundResource();
    // A player that has no resource yet matches every sound name of its pool.
    return player->getSoundPool() == pool && (resource == nullptr || resource->getName() == name);
}

} // namespace

void SoundEngine::deallocateResource(const std::string& pool, const std::string& name)
{
    SoundPool* poolObject = getSoundPool(pool);
    if (poolObject == nullptr) {
        return;
    }
    // Paused players are dropped first, so a later resume cannot restart a sound whose resource is
    // gone. Each is erased before its release, which may destroy it.
    for (auto it = pausedPlayers.begin(); it != pausedPlayers.end();) {
        if (playerMatches(*it, pool, name)) {
            AudioPlayer* player = *it;
            it = pausedPlayers.erase(it);
            player->release();
        } else {
            ++it;
        }
    }
    // Walks a copy, because stop can remove the player from playingPlayers through onSoundStopped.
    const std::vector<AudioPlayer*> playing = playingPlayers;
    for (AudioPlayer* player : playing) {
        if (playerMatches(player, pool, name)) {
            player->stop();
            break;
        }
    }
    auto inner = resources.find(name);
    if (inner == resources.end()) {
        return;
    }
    auto entry = inner->second.find(poolObject);
    if (entry != inner->second.end()) {
        // Saved before the erase invalidates the iterator. The two releases give back what
        // addResource retained; the pool itself lives on through the pools map.
        SoundResource* resource = entry->second;
        inner->second.erase(entry);
        poolObject->release();
        resource->release();
    }
    // An empty inner map would make getAllocatedSoundResources still list this name.
    if (inner->second.empty()) {
        resources.erase(inner);
    }
}

std::set<std::string> SoundEngine::getAllocatedSoundPools() const
{
    std::set<std::string> names;
    for (const auto& entry : pools) {
        names.insert(entry.first);
    }
    return names;
}

std::set<std::string> SoundEngine::getAllocatedSoundResources() const
{
    std::set<std::string> names;
    for (const auto& entry : resources) {
        names.insert(entry.first);
    }
    return names;
}

std::set<std::string> SoundEngine::getAllocatedSoundResources(const std::string& pool) const
{
    std::set<std::string> names;
    SoundPool* poolObject = getSoundPool(pool);
    if (poolObject == nullptr) {
        return names;
    }
    for (const auto& entry : resources) {
        if (entry.second.count(poolObject) != 0) {
            names.insert(entry.first);
        }
    }
    return names;
}

float SoundEngine::getVolume(AudioType type) const
{
    return volumes[type];
}

void SoundEngine::setVolume(AudioType type, float volume)
{
    // 1.5 becomes 1 and -0.2 becomes 0, so the comparison below also skips repeated values beyond
    // the range.
    const float clamped = std::min(1.0f, std::max(0.0f, volume));
    if (clamped == volumes[type]) {
        return;
    }
    volumes[type] = clamped;
    updatePlayerVolumes(type);
}

bool SoundEngine::getIsMuted(AudioType type) const
{
    return muted[type];
}

void SoundEngine::setMute(AudioType type, bool mute)
{
    if (muted[type] == mute) {
        return;
    }
    muted[type] = mute;
    updatePlayerVolumes(type);
}

bool SoundEngine::getIsActive(AudioType type) const
{
    return active[type];
}

void SoundEngine::setIsActive(AudioType type, bool isActive)
{
    if (active[type] == isActive) {
        return;
    }
    active[type] = isActive;
    // Walks backwards and checks the index again, since stop can take this player, and through
    // callbacks others, off the list.
    for (size_t i = playingPlayers.size(); i-- > 0;) {
        if (i < playingPlayers.size() && playingPlayers[i]->getAudioType() == type) {
            playingPlayers[i]->stop();
        }
    }
}

bool SoundEngine::getReverseStereoEnabled() const
{
    return reverseStereo;
}

void SoundEngine::setReverseStereoEnabled(bool enabled)
{
    if (reverseStereo == enabled) {
        return;
    }
    reverseStereo = enabled;
    updatePlayerStereoPosition();
}

// The type is not used: players of both types are refreshed. Each gets its own volume back, so the
// engine's volume never overwrites a player's.
void SoundEngine::updatePlayerVolumes(AudioType)
{
    for (AudioPlayer* player : playingPlayers) {
        player->setVolume(player->getVolume());
    }
}

void SoundEngine::updatePlayerStereoPosition()
{
    for (AudioPlayer* player : playingPlayers) {
        // Passes on the player's own position unchanged; reverseStereo is not applied here.
        player->setStereoPosition(player->getStereoPosition());
    }
}

void SoundEngine::pause(bool)
{
    pausedPlayers.reserve(pausedPlayers.size() + playingPlayers.size());
    for (AudioPlayer* player : playingPlayers) {
        // Only players in state 1 are remembered, with a reference of their own, so resume leaves
        // the others alone. The loop walks the list directly and relies on pause not changing it.
        if (player->getCurrentState() == 1) {
            pausedPlayers.push_back(player);
            player->retain();
        }
        player->pause();
    }
    // Going to the background, the output idles at once.
    if (!anyPlayerPlaying()) {
        setOutputIdle(true);
    }
}

void SoundEngine::resume(bool)
{
    // Each reference taken in pause is given back after the player has resumed. An idle output is
    // woken at the latest by the next updateEngine that finds a player playing.
    for (AudioPlayer* player : pausedPlayers) {
        player->resume();
        player->release();
    }
    pausedPlayers.clear();
}

void SoundEngine::restore() {}

void SoundEngine::updateEngine()
{
    // The end of the list is read again after every call.
    for (size_t i = 0; i < playingPlayers.size(); ++i) {
        playingPlayers[i]->update();
    }
    // Runs after the updates, so a sound that ended in this pass already counts as silent.
    idleOutputWhenSilent();
}

bool SoundEngine::anyPlayerPlaying() const
{
    return std::any_of(playingPlayers.begin(), playingPlayers.end(), [](AudioPlayer* player) {
        return player->getCurrentState() == AudioPlayer::STATE_PLAYING;
    });
}

void SoundEngine::idleOutputWhenSilent()
{
    if (anyPlayerPlaying()) {
        setOutputIdle(false);
        return;
    }
    // Short gaps between sounds keep the output running.
    if (++silentUpdates >= kSilentUpdatesBeforeIdle) {
        setOutputIdle(true);
    }
}

void SoundEngine::setOutputIdle(bool idle)
{
    // Comes before the equality test, because the output is usually running already while sounds
    // play and the count must restart even then.
    if (!idle) {
        silentUpdates = 0;
    }
    if (idle == outputIdle) {
        return;
    }
    outputIdle = idle;
    // Both types may share one backend; it hears of the change once.
    for (int type = 0; type < kAudioTypeCount; ++type) {
        SoundBackend* backend = backends[type];
        if (backend != nullptr && (type == 0 || backend != backends[0])) {
            backend->setOutputIdle(idle);
        }
    }
}

void SoundEngine::onSoundStarted(AudioPlayer* player)
{
    // A player is listed once however often it reports a start, so a single release in
    // onSoundStopped balances it.
    if (std::find(playingPlayers.begin(), playingPlayers.end(), player) != playingPlayers.end()) {
        return;
    }
    wakeOutput();
    player->retain();
    playingPlayers.push_back(player);
}

void SoundEngine::onSoundStopped(AudioPlayer* player)
{
    auto found = std::find(playingPlayers.begin(), playingPlayers.end(), player);
    if (found == playingPlayers.end()) {
        return;
    }
    // Erased before the release, which may destroy the player. A second report finds nothing and
    // returns above.
    playingPlayers.erase(found);
    player->release();
}

void SoundEngine::onSoundFinished(AudioPlayer* player)
{
    // The list may hold the last reference, so this one keeps the player alive through onFinished.
    // By then it is off the list, so a callback that starts it again gets it listed anew.
    player->retain();
    onSoundStopped(player);
    player->onFinished();
    player->release();
}

void SoundEngine::registerAudioResource(IAudioResource* resource)
{
    if (resource != nullptr) {
        // Not retained, so the owner has to unregister the resource before destroying it.
        audioResources.push_back(resource);
    }
}

void SoundEngine::unregisterAudioResource(IAudioResource* resource)
{
    auto found = std::find(audioResources.begin(), audioResources.end(), resource);
    if (found != audioResources.end()) {
        audioResources.erase(found);
    }
}

// A plain function, as the OpenAL backend hands it to the framework as the per-frame sound update.
void updateOpenALEngine()
{
    SoundEngine::sharedInstance()->updateEngine();
}

} // namespace qvutil
