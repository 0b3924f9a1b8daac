/*
 * Streams a track through a ring of OpenAL buffers, decoding ahead of what is heard. play opens
 * the cursor, which holds the decoding position, fills and queues the buffers and starts the
 * source; update then takes back played buffers, refills and requeues them. When no data is left
 * the queue drains, and an empty queue on a stopped source ends the playback. The cursor stays
 * open from play until cleanupAfterPlay, and destroyState leaves it alone so that restoreState can
 * go on from it.
 */
#include "framework/audio/AudioPlayerOpenALStream.h"

#include "framework/audio/OpenALSupport.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResourceOpenALStream.h"
#include "framework/core/Log.h"

namespace qvutil {

AudioPlayerOpenALStream::~AudioPlayerOpenALStream()
{
    cleanupAfterPlay();
    // The source has to go before the buffers, since OpenAL does not delete buffers that are still
    // queued.
    releaseAlSource();
    deleteBuffers();
    if (SoundEngine* engine = SoundEngine::existingInstance()) {
        engine->unregisterAudioResource(this);
    }
}

bool AudioPlayerOpenALStream::initAudioPlayer(const std::string& pool, const std::string& name)
{
    if (!AudioPlayer::initAudioPlayer(pool, name)) {
        return false;
    }
    SoundEngine* engine = SoundEngine::sharedInstance();
    engine->allocateResource(pool, name);
    setSoundResource(engine->getSoundResource(pool, name));
    alGetError();
    if (!generateBuffers() || !generateAlSource()) {
        return false;
    }
    engine->registerAudioResource(this);
    return true;
}

bool AudioPlayerOpenALStream::generateBuffers()
{
    alGenBuffers(kBufferCount, buffers);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        // The first name stands for the whole array: 0 there means that no buffers exist, and
        // deleteBuffers then does nothing.
        buffers[0] = 0;
        logError("Cannot create OpenAL buffers" + qvinternal::alErrorSuffix(error));
        return false;
    }
    return true;
}

void AudioPlayerOpenALStream::deleteBuffers()
{
    if (buffers[0] != 0) {
        alDeleteBuffers(kBufferCount, buffers);
        buffers[0] = 0;
    }
}

bool AudioPlayerOpenALStream::generateAlSource()
{
    return createAlSource();
}

void AudioPlayerOpenALStream::prepareBuffers()
{
    auto* resource = dynamic_cast<SoundResourceOpenALStream*>(getSoundResource());
    if (resource == nullptr || !cursor.open) {
        return;
    }
    int filled = 0;
    // Stops at the first buffer that gets no data, so a track of three pieces queues three buffers
    // and leaves five unused.
    while (filled < kBufferCount && resource->updateBuffers(cursor, buffers[filled], looping) > 0) {
        ++filled;
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logError("Error buffering for playback" + qvinternal::alErrorSuffix(error));
    }
    if (filled > 0) {
        alSourceQueueBuffers(source, filled, buffers);
    }
}

void AudioPlayerOpenALStream::play()
{
    auto* resource = dynamic_cast<SoundResourceOpenALStream*>(getSoundResource());
    // The resource is tested first because poolForNewPlayback can resume a paused player or wake
    // the output.
    SoundPool* pool = resource != nullptr ? poolForNewPlayback() : nullptr;
    if (pool == nullptr) {
        return;
    }
    if (!resource->openCursor(cursor)) {
        return;
    }
    prepareBuffers();
    setVolume(volume);
    setStereoPosition(stereoPosition);
    alSourcePlay(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logError("Error starting playback" + qvinternal::alErrorSuffix(error));
    }
    state = STATE_PLAYING;
    pool->onSoundStarted(this);
}

void AudioPlayerOpenALStream::stop()
{
    if (source != 0) {
        alSourceStop(source);
        // Must follow the stop: OpenAL unqueues only processed buffers, and stopping the source
        // marks its whole queue as processed.
        cleanupAfterPlay();
    }
    reportStopped();
}

float AudioPlayerOpenALStream::getDuration()
{
    auto* resource = dynamic_cast<SoundResourceOpenALStream*>(getSoundResource());
    return resource != nullptr ? resource->getDuration() : 0.0f;
}

void AudioPlayerOpenALStream::cleanupAfterPlay()
{
    SoundResourceOpenALStream::closeCursor(cursor);
    if (source == 0) {
        return;
    }
    ALint queued = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        // The returned name can be dropped, because the array still holds it for the next
        // playback.
        alSourceUnqueueBuffers(source, 1, &buffer);
    }
}

void AudioPlayerOpenALStream::update()
{
    if (state != STATE_PLAYING || source == 0) {
        return;
    }
    auto* resource = dynamic_cast<SoundResourceOpenALStream*>(getSoundResource());
    ALint sourceState = 0;
    ALint processed = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &sourceState);
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    alGetError();
    while (processed > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        --processed;
        // A buffer that gets no data stays off the queue, which is how the queue shrinks to
        // nothing at the end of a track that does not loop.
        if (resource != nullptr && resource->updateBuffers(cursor, buffer, looping) > 0) {
            alSourceQueueBuffers(source, 1, &buffer);
        }
    }
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        logError("Error buffering data" + qvinternal::alErrorSuffix(error));
    }
    if (sourceState != AL_PLAYING && sourceState != AL_PAUSED) {
        ALint queued = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        // Buffers still queued mean that the source ran dry before this refill rather than reached
        // the end, so it is started again. The refill has to come before this test, or a late
        // frame would look like the end of the track.
        if (queued > 0) {
            alSourcePlay(source);
            alGetError();
        } else {
            state = STATE_STOPPED;
            scheduleFinish();
        }
    }
}

void AudioPlayerOpenALStream::destroyState()
{
    if (source != 0) {
        releaseAlSource();
        // Set only when there was a source, so restoreState does not create one for a player that
        // had none.
        stateDestroyed = true;
    }
    deleteBuffers();
}

void AudioPlayerOpenALStream::restoreState()
{
    generateBuffers();
    if (!stateDestroyed) {
        return;
    }
    generateAlSource();
    // Refills from where the cursor had got to; with a closed cursor nothing is queued.
    prepareBuffers();
    setVolume(volume);
    setStereoPosition(stereoPosition);
    stateDestroyed = false;
}

} // namespace qvutil
