/*
 * Manages the single OpenAL source that both player kinds build on, with 0 standing for no source.
 * A subclass creates the source while initialising, asks poolForNewPlayback before it starts
 * anything, and sets the playing state itself. Pausing and resuming move only between the playing
 * and paused states, so calls in another state change nothing.
 */
#include "framework/audio/AudioPlayerOpenALSource.h"

#include "framework/audio/OpenALSupport.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/core/Log.h"

namespace qvutil {

bool AudioPlayerOpenALSource::createAlSource()
{
    if (source != 0) {
        return true;
    }
    alGenSources(1, &source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        // Keeps 0 as the mark of a missing source, which the other methods test.
        source = 0;
        logError("Cannot create OpenAL source" + qvinternal::alErrorSuffix(error));
        return false;
    }
    return true;
}

void AudioPlayerOpenALSource::releaseAlSource()
{
    if (source == 0) {
        return;
    }
    alSourceStop(source);
    // Detaches the buffers before the source goes, as OpenAL refuses to delete a buffer still
    // attached to one.
    alSourcei(source, AL_BUFFER, 0);
    alDeleteSources(1, &source);
    source = 0;
}

SoundPool* AudioPlayerOpenALSource::poolForNewPlayback()
{
    if (!isTypeActive()) {
        return nullptr;
    }
    SoundPool* pool = SoundEngine::sharedInstance()->getSoundPool(soundPool);
    if (pool == nullptr || getSoundResource() == nullptr) {
        return nullptr;
    }
    if (state != STATE_STOPPED) {
        // resume acts only on a paused player, so asking a playing one to start again leaves it
        // running.
        resume();
        return nullptr;
    }
    alGetError();
    if (!pool->hasFreeAudioTrack()) {
        return nullptr;
    }
    SoundEngine::sharedInstance()->wakeOutput();
    return pool;
}

void AudioPlayerOpenALSource::pause()
{
    if (source != 0 && state == STATE_PLAYING) {
        alSourcePause(source);
        state = STATE_PAUSED;
    }
}

void AudioPlayerOpenALSource::resume()
{
    if (isTypeActive() && source != 0 && state == STATE_PAUSED) {
        SoundEngine::sharedInstance()->wakeOutput();
        alSourcePlay(source);
        state = STATE_PLAYING;
    }
}

void AudioPlayerOpenALSource::setVolume(float value)
{
    AudioPlayer::setVolume(value);
    gain = effectiveVolume();
    if (source != 0) {
        alSourcef(source, AL_GAIN, gain);
    }
}

void AudioPlayerOpenALSource::setStereoPosition(float position)
{
    AudioPlayer::setStereoPosition(position);
    if (source != 0) {
        qvinternal::placeAlSource(source, placedStereoPosition());
    }
}

void AudioPlayerOpenALSource::onFinished()
{
    // A virtual call, so a streaming player empties its queue before the base class handles the
    // finish.
    cleanupAfterPlay();
    AudioPlayer::onFinished();
}

} // namespace qvutil
