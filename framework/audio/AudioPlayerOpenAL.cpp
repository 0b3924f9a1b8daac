/*
 * Plays a sound held in one decoded buffer through one OpenAL source. Initialising has the engine
 * load the resource, attaches its buffer to a new source and registers the player with the engine.
 * A playback starts at the first sample, and update, polled while the state is playing, notices
 * that the source has stopped and schedules the finish. destroyState and restoreState carry the
 * position, volume, placement and looping over a lost audio context.
 */
#include "framework/audio/AudioPlayerOpenAL.h"

#include "framework/audio/OpenALSupport.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResourceOpenAL.h"
#include "framework/core/Log.h"

namespace qvutil {

AudioPlayerOpenAL::~AudioPlayerOpenAL()
{
    AudioPlayer::cleanupAfterPlay();
    releaseAlSource();
    // The null check covers a player destroyed when there is no engine to unregister from.
    if (SoundEngine* engine = SoundEngine::existingInstance()) {
        engine->unregisterAudioResource(this);
    }
}

bool AudioPlayerOpenAL::initAudioPlayer(const std::string& pool, const std::string& name)
{
    AudioPlayer::initAudioPlayer(pool, name);
    SoundEngine* engine = SoundEngine::sharedInstance();
    engine->allocateResource(pool, name);
    setSoundResource(engine->getSoundResource(pool, name));
    // Drops an error left by earlier calls: OpenAL keeps the first one until it is read, and
    // createAlSource would take it for its own failure.
    alGetError();
    if (!generateAlSource()) {
        return false;
    }
    engine->registerAudioResource(this);
    return true;
}

bool AudioPlayerOpenAL::generateAlSource()
{
    if (source != 0) {
        return true;
    }
    if (!createAlSource()) {
        return false;
    }
    // A missing resource and one of another kind both give null here, and either fails the
    // initialisation.
    auto* resource = dynamic_cast<SoundResourceOpenAL*>(getSoundResource());
    if (resource == nullptr) {
        return false;
    }
    alSourcei(source, AL_BUFFER, static_cast<ALint>(resource->getBufferId()));
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logError("Cannot attach OpenAL buffer" + qvinternal::alErrorSuffix(error));
        return false;
    }
    return true;
}

void AudioPlayerOpenAL::play()
{
    SoundPool* pool = poolForNewPlayback();
    if (pool == nullptr) {
        return;
    }
    // Pushes the stored settings again, so that this playback starts with the gain effectiveVolume
    // gives now.
    setVolume(volume);
    setStereoPosition(stereoPosition);
    alSourcei(source, AL_SAMPLE_OFFSET, 0);
    alSourcePlay(source);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    state = STATE_PLAYING;
    pool->onSoundStarted(this);
}

void AudioPlayerOpenAL::stop()
{
    if (source == 0) {
        return;
    }
    alSourceStop(source);
    reportStopped();
}

float AudioPlayerOpenAL::getDuration()
{
    if (source == 0) {
        return 0.0f;
    }
    // Cleared first so that the single check below speaks for the queries in between.
    alGetError();
    ALint buffer = 0;
    alGetSourcei(source, AL_BUFFER, &buffer);
    ALint size = 0;
    ALint frequency = 0;
    ALint channels = 0;
    ALint bits = 0;
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
    alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    alGetBufferi(static_cast<ALuint>(buffer), AL_CHANNELS, &channels);
    alGetBufferi(static_cast<ALuint>(buffer), AL_BITS, &bits);
    // 16-bit stereo at 44100 Hz gives 44100 * 2 * 2 = 176400 bytes per second, so a buffer of
    // 352800 bytes lasts 2 seconds.
    const int bytesPerSecond = frequency * channels * (bits / 8);
    if (alGetError() != AL_NO_ERROR || bytesPerSecond == 0) {
        return 0.0f;
    }
    return static_cast<float>(size) / static_cast<float>(bytesPerSecond);
}

void AudioPlayerOpenAL::update()
{
    if (state != STATE_PLAYING || source == 0) {
        return;
    }
    ALint sourceState = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    if (sourceState == AL_STOPPED) {
        // Leaving the playing state first makes the next update return early, so one playback
        // schedules its finish once.
        state = STATE_STOPPED;
        scheduleFinish();
    }
}

void AudioPlayerOpenAL::destroyState()
{
    if (source == 0) {
        return;
    }
    // The offset belongs to the source and has to be read before the source is deleted.
    alGetSourcei(source, AL_BYTE_OFFSET, &savedOffset);
    releaseAlSource();
    stateDestroyed = true;
}

void AudioPlayerOpenAL::restoreState()
{
    if (!stateDestroyed) {
        return;
    }
    stateDestroyed = false;
    alGenSources(1, &source);
    if (auto* resource = dynamic_cast<SoundResourceOpenAL*>(getSoundResource())) {
        alGetError();
        // The resource comes first because its buffer id is needed next, and the offset comes last
        // because it applies to the attached buffer.
        resource->restoreState();
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            logError("Cannot restore OpenAL buffer" + qvinternal::alErrorSuffix(error));
        }
        alSourcei(source, AL_BUFFER, static_cast<ALint>(resource->getBufferId()));
        error = alGetError();
        if (error != AL_NO_ERROR) {
            logError("Cannot add OpenAL buffer" + qvinternal::alErrorSuffix(error));
        }
        alSourcei(source, AL_BYTE_OFFSET, savedOffset);
        error = alGetError();
        if (error != AL_NO_ERROR) {
            logError("Cannot set OpenAL buffer position" + qvinternal::alErrorSuffix(error));
        }
    }
    setVolume(volume);
    setStereoPosition(stereoPosition);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

} // namespace qvutil
