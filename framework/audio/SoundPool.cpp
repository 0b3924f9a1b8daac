/*
 * Keeps the count of voices in use and forwards player events to the engine. Each start must be
 * matched by exactly one stop or finish, or the count drifts and the limit no longer holds.
 */
#include "framework/audio/SoundPool.h"

#include "framework/audio/SoundEngine.h"

namespace qvutil {

bool SoundPool::initSoundPool(const std::string& poolName, int streams, AudioType type, int rate, int channels)
{
    name = poolName;
    maxStreams = streams;
    audioType = type;
    sampleRate = rate;
    channelCount = channels;
    return true;
}

bool SoundPool::hasFreeAudioTrack()
{
    // With a limit of 2, a third player is refused until `active` drops to 1.
    return active < maxStreams;
}

void SoundPool::onSoundStarted(AudioPlayer* player)
{
    ++active;
    SoundEngine::sharedInstance()->onSoundStarted(player);
}

void SoundPool::onSoundStopped(AudioPlayer* player)
{
    --active;
    SoundEngine::sharedInstance()->onSoundStopped(player);
}

void SoundPool::onSoundFinished(AudioPlayer* player)
{
    --active;
    SoundEngine::sharedInstance()->onSoundFinished(player);
}

} // namespace qvutil
