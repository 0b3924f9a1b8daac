/*
 * Decodes an Ogg file whole and uploads it into a single OpenAL buffer, whose id players then use.
 * The decoded samples are only needed until the upload, because OpenAL copies them. The object
 * registers with the engine as its last step of loading, so a sound that failed to load is never
 * registered.
 */
#include "framework/audio/SoundResourceOpenAL.h"

#include "framework/audio/OggVorbis.h"
#include "framework/audio/OpenALSupport.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/core/Log.h"

namespace qvutil {

SoundResourceOpenAL::~SoundResourceOpenAL()
{
    if (bufferId != 0) {
        alDeleteBuffers(1, &bufferId);
    }
    freeSamples();
    // Looks for an existing engine only, so that a sound destroyed after the engine does not
    // create a new one. This also runs for a sound that failed to load and never registered.
    if (SoundEngine* engine = SoundEngine::existingInstance()) {
        engine->unregisterAudioResource(this);
    }
}

// May be called repeatedly: deleting null does nothing, and the pointer is cleared after each
// release.
void SoundResourceOpenAL::freeSamples()
{
    delete[] keptSamples;
    keptSamples = nullptr;
}

bool SoundResourceOpenAL::initWithFile(SoundPool* pool, const std::string& name)
{
    SoundResource::initWithFile(pool, name);
    int channels = pool->getChannelCount();
    sampleRate = pool->getSampleRate();
    long size = 0;
    unsigned char* file = qvinternal::readSoundFile(qvinternal::soundFilePath(name, ".ogg"), &size);
    if (file == nullptr || size == 0) {
        qvinternal::destroySoundFileData(file);
        logError("QVAUDIO: unable to load file: " + name);
        return false;
    }
    // Clears any error left by earlier calls; otherwise the check after alGenBuffers could blame
    // this sound for it.
    alGetError();
    qvinternal::DecodedSound decoded;
    if (qvinternal::decodeOggWhole(file, size, name, &decoded)) {
        // The file's own channel count and rate replace the pool's, which would otherwise make a
        // sound play at the wrong pitch when the two differ.
        channels = decoded.channels;
        sampleRate = decoded.sampleRate;
        keptSamples = decoded.samples;
        // Size in bytes at two per value: one second of stereo at 22050 Hz gives 2 * 22050 * 2 =
        // 88200.
        dataSize = channels * decoded.frames * 2;
    }
    qvinternal::destroySoundFileData(file);

    alGenBuffers(1, &bufferId);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        // Zero marks that there is no buffer, so the destructor will not delete an id that was
        // never generated.
        bufferId = 0;
        logError("Cannot allocate OpenAL buffer for sound " + name + qvinternal::alErrorSuffix(error));
        freeSamples();
        return false;
    }
    format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    alBufferData(bufferId, format, keptSamples, dataSize, sampleRate);
    error = alGetError();
    // A file that did not decode gives no samples, and OpenAL refuses the empty upload.
    if (error == AL_NO_ERROR && keptSamples == nullptr) {
        error = AL_INVALID_VALUE;
    }
    if (error != AL_NO_ERROR) {
        logError("Cannot create OpenAL buffer data" + qvinternal::alErrorSuffix(error));
        freeSamples();
        // The buffer generated above is left to the destructor, which still sees its id.
        return false;
    }
    freeSamples();
    SoundEngine::sharedInstance()->registerAudioResource(this);
    return true;
}

void SoundResourceOpenAL::destroyState()
{
    if (bufferId != 0) {
        alDeleteBuffers(1, &bufferId);
        // Clearing the id keeps a second call, or the destructor, from deleting the same buffer
        // again.
        bufferId = 0;
    }
}

void SoundResourceOpenAL::restoreState()
{
    if (bufferId != 0 || format == 0 || keptSamples == nullptr || dataSize == 0 || sampleRate == 0) {
        return;
    }
    alGenBuffers(1, &bufferId);
    alBufferData(bufferId, format, keptSamples, dataSize, sampleRate);
}

} // namespace qvutil
