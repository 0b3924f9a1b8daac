/*
 * Plays a sound through a platform player, made either from an .m4a file or from the buffer of a
 * resource that the engine allocates. Creation succeeds even when neither gives a platform player;
 * play then does nothing and the duration is 0. Starting needs an active audio type and a free
 * track in the pool, and the pool hears of a start only if the platform player reports success.
 */
#include "framework/audio/AudioPlayerAVAudioPlayer.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/audio/CoreAudioDelegate.h"
#include "framework/audio/OggVorbis.h"
#include "framework/audio/PlatformAudioPlayer.h"
#include "framework/audio/SoundBackendAVAudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResourceAVAudioPlayer_Buffer.h"

namespace qvutil {

AudioPlayerAVAudioPlayer::~AudioPlayerAVAudioPlayer()
{
    if (platformPlayer != nullptr) {
        platformPlayer->stop();
        // The delegate was made with a pointer to this player, so it is taken off before the
        // player goes away.
        platformPlayer->setDelegate(nullptr);
        platformPlayer->release();
    }
    if (delegate != nullptr) {
        delegate->release();
    }
}

bool AudioPlayerAVAudioPlayer::initAudioPlayer(const std::string& pool, const std::string& name)
{
    if (!AudioPlayer::initAudioPlayer(pool, name)) {
        return false;
    }
    if (SoundBackendAVAudioPlayer::isM4ASoundAvailable(name)) {
        const std::string path =
            kite::KTFileUtils::sharedFileUtils()->fullPathForFilename(qvinternal::soundFilePath(name, ".m4a").c_str());
        platformPlayer = qvinternal::PlatformAudioPlayer::createWithContentsOfFile(path);
    } else {
        SoundEngine* engine = SoundEngine::sharedInstance();
        engine->allocateResource(pool, name);
        // The cast gives null for a missing resource or one of another kind. Setting the resource
        // retains it, so it stays while the player uses its buffer.
        if (auto* resource = dynamic_cast<SoundResourceAVAudioPlayer_Buffer*>(engine->getSoundResource(pool, name))) {
            setSoundResource(resource);
            platformPlayer = qvinternal::PlatformAudioPlayer::createWithData(resource->getBuffer());
        }
    }
    if (platformPlayer == nullptr) {
        return true;
    }
    platformPlayer->retain();
    delegate = qvinternal::CoreAudioDelegate::createDelegateWithAudioPlayer(this);
    delegate->retain();
    platformPlayer->setDelegate(delegate);
    return true;
}

void AudioPlayerAVAudioPlayer::play()
{
    if (!isTypeActive()) {
        return;
    }
    // A paused player has already been reported as started, so it resumes without asking the pool
    // for a track.
    if (state == STATE_PAUSED) {
        resume();
        return;
    }
    if (state == STATE_PLAYING || platformPlayer == nullptr) {
        return;
    }
    SoundPool* pool = SoundEngine::sharedInstance()->getSoundPool(soundPool);
    if (pool == nullptr || !pool->hasFreeAudioTrack()) {
        return;
    }
    // Passes the stored values on again, since the engine's volume, mute or stereo setting may
    // have changed since they were set.
    setVolume(volume);
    setStereoPosition(stereoPosition);
    if (looping) {
        platformPlayer->setNumberOfLoops(-1);
    }
    if (platformPlayer->play()) {
        state = STATE_PLAYING;
        pool->onSoundStarted(this);
    }
}

void AudioPlayerAVAudioPlayer::pause()
{
    if (platformPlayer != nullptr && state == STATE_PLAYING) {
        platformPlayer->pause();
        state = STATE_PAUSED;
    }
}

void AudioPlayerAVAudioPlayer::resume()
{
    if (isTypeActive() && platformPlayer != nullptr && state == STATE_PAUSED) {
        platformPlayer->play();
        state = STATE_PLAYING;
    }
}

void AudioPlayerAVAudioPlayer::stop()
{
    if (platformPlayer != nullptr) {
        platformPlayer->stop();
        // Rewinds, so a later play starts at the beginning and not where it was stopped.
        platformPlayer->setCurrentTime(0.0);
    }
    reportStopped();
}

float AudioPlayerAVAudioPlayer::getDuration()
{
    return platformPlayer != nullptr ? static_cast<float>(platformPlayer->getDuration()) : 0.0f;
}

void AudioPlayerAVAudioPlayer::setVolume(float value)
{
    AudioPlayer::setVolume(value);
    // The player's own volume stays apart from the product sent out: with 0.5 and an engine volume
    // of 0.8, volume remains 0.5 and 0.4 is given. Calling this again from play therefore does not
    // scale twice.
    effectiveVolumeGiven = effectiveVolume();
    if (platformPlayer != nullptr) {
        platformPlayer->setVolume(effectiveVolumeGiven);
    }
}

void AudioPlayerAVAudioPlayer::setStereoPosition(float position)
{
    AudioPlayer::setStereoPosition(position);
    if (platformPlayer != nullptr) {
        platformPlayer->setPan(placedStereoPosition());
    }
}

} // namespace qvutil
