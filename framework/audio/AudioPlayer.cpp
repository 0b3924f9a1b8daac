/*
 * Holds what player kinds share: volume, stereo position, play state, the sound resource, the
 * finish callback and the reports to the pool. The end of a sound goes from scheduleFinish to
 * onAudioPlayerFinished on the GL thread, which tells the pool. The retain taken by the first is
 * released by the second, so the two must stay paired.
 */
#include "framework/audio/AudioPlayer.h"

#include <algorithm>

#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResource.h"
#include "framework/core/Framework.h"

namespace qvutil {

AudioPlayer::~AudioPlayer()
{
    setSoundResource(nullptr);
}

bool AudioPlayer::initAudioPlayer(const std::string& pool, const std::string& name)
{
    soundPool = pool;
    soundFile = name;
    state = STATE_STOPPED;
    // Without such a pool the audio type keeps its default.
    if (SoundPool* poolObject = SoundEngine::sharedInstance()->getSoundPool(pool)) {
        audioType = poolObject->getAudioType();
    }
    return true;
}

float AudioPlayer::getDuration()
{
    return 0.0f;
}

void AudioPlayer::setVolume(float value)
{
    volume = std::min(1.0f, std::max(0.0f, value));
}

void AudioPlayer::setStereoPosition(float position)
{
    stereoPosition = std::min(1.0f, std::max(-1.0f, position));
}

void AudioPlayer::setFinishCallback(kite::KTObject* target, SEL_AudioPlayerFinished method)
{
    // Stored without a retain, so the target must outlive the player or be cleared.
    finishTarget = target;
    finishMethod = method;
}

void AudioPlayer::setSoundResource(SoundResource* resource)
{
    // Retaining before releasing keeps the resource alive when the same one is set again.
    if (resource != nullptr) {
        resource->retain();
    }
    if (soundResource != nullptr) {
        soundResource->release();
    }
    soundResource = resource;
}

void AudioPlayer::onFinished()
{
    // Set before the callback, so that it sees a stopped player.
    state = STATE_STOPPED;
    if (finishTarget != nullptr && finishMethod != nullptr) {
        (finishTarget->*finishMethod)(this);
    }
}

void AudioPlayer::update() {}

void AudioPlayer::cleanupAfterPlay() {}

void AudioPlayer::onAudioPlayerFinished()
{
    SoundEngine* engine = SoundEngine::existingInstance();
    if (SoundPool* pool = engine != nullptr ? engine->getSoundPool(soundPool) : nullptr) {
        pool->onSoundFinished(this);
    }
    // This may delete the player, so nothing may touch it afterwards.
    release();
}

float AudioPlayer::effectiveVolume() const
{
    SoundEngine* engine = SoundEngine::sharedInstance();
    // For example, an own volume of 0.5 and 0.8 for the type give 0.4.
    return engine->getIsMuted(audioType) ? 0.0f : volume * engine->getVolume(audioType);
}

float AudioPlayer::placedStereoPosition() const
{
    return SoundEngine::sharedInstance()->getReverseStereoEnabled() ? -stereoPosition : stereoPosition;
}

bool AudioPlayer::isTypeActive() const
{
    return SoundEngine::sharedInstance()->getIsActive(audioType);
}

void AudioPlayer::reportStopped()
{
    // A repeated stop must not reach the pool again.
    if (state == STATE_STOPPED) {
        return;
    }
    state = STATE_STOPPED;
    if (SoundPool* pool = SoundEngine::sharedInstance()->getSoundPool(soundPool)) {
        pool->onSoundStopped(this);
    }
}

void AudioPlayer::scheduleFinish()
{
    retain();
    Framework::runOnGLThread([this] { onAudioPlayerFinished(); });
}

} // namespace qvutil
