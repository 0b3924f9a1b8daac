/*
 * Owns one OpenAL device and its context, and chooses player and resource kinds by the audio type
 * of the pool. initSoundBackend opens the device, creates the context, makes it current and only
 * then installs the per-frame update; the destructor undoes these steps in reverse. The loopback
 * choice is shared by all backends and read at start, so useLoopbackDevice has to be called before
 * that.
 */
#include "framework/audio/SoundBackendOpenAL.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include "framework/audio/AudioPlayerOpenAL.h"
#include "framework/audio/AudioPlayerOpenALStream.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResourceOpenAL.h"
#include "framework/audio/SoundResourceOpenALStream.h"
#include "framework/core/Framework.h"
#include "framework/core/Log.h"

namespace qvutil {

namespace {

int sLoopbackRate = 0;
ALCdevice* sLoopbackDevice = nullptr;

} // namespace

void SoundBackendOpenAL::useLoopbackDevice(int sampleRate)
{
    // Negative rates count as 0, the default output.
    sLoopbackRate = sampleRate > 0 ? sampleRate : 0;
}

bool SoundBackendOpenAL::renderLoopbackSamples(float* out, int frames)
{
    if (sLoopbackDevice == nullptr || frames <= 0) {
        return false;
    }
    // The loopback context is stereo float, so out needs room for 2 * frames values.
    alcRenderSamplesSOFT(sLoopbackDevice, out, frames);
    return true;
}

ALCdevice* SoundBackendOpenAL::openDevice()
{
    if (sLoopbackRate == 0) {
        return alcOpenDevice(nullptr);
    }
    return alcLoopbackOpenDeviceSOFT(nullptr);
}

SoundBackendOpenAL::~SoundBackendOpenAL()
{
    // The update goes first, so no frame can reach the engine's players while their context is
    // being destroyed.
    Framework::setSoundUpdateFunction(nullptr);
    if (context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device != nullptr) {
        if (device == sLoopbackDevice) {
            // Makes renderLoopbackSamples return false from now on instead of mixing from a closed
            // device.
            sLoopbackDevice = nullptr;
        }
        alcCloseDevice(device);
    }
}

bool SoundBackendOpenAL::initSoundBackend()
{
    device = openDevice();
    if (device == nullptr) {
        logError("Failed to open OpenAL default device");
        return false;
    }
    const ALCint loopbackAttributes[] = {ALC_FREQUENCY, sLoopbackRate, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, 0};
    context = alcCreateContext(device, sLoopbackRate == 0 ? nullptr : loopbackAttributes);
    if (context == nullptr) {
        // Every failure path frees what was already made and nulls the members, because
        // createSoundBackend then deletes this object and the destructor would free them a second
        // time.
        alcCloseDevice(device);
        device = nullptr;
        logError("Failed to create OpenAL context");
        return false;
    }
    if (alcMakeContextCurrent(context) == ALC_FALSE) {
        alcDestroyContext(context);
        context = nullptr;
        alcCloseDevice(device);
        device = nullptr;
        logError("Failed to set OpenAL context");
        return false;
    }
    if (sLoopbackRate != 0) {
        sLoopbackDevice = device;
    } else {
        // Asked only of a real device; for loopback canPause stays false, which turns
        // setOutputIdle into a no-op.
        canPause = alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE;
    }
    Framework::setSoundUpdateFunction(updateOpenALEngine);
    return true;
}

void SoundBackendOpenAL::setOutputIdle(bool idle)
{
    if (!canPause || device == nullptr || idle == paused) {
        return;
    }
    // A paused device stops its mixer thread; its sources keep their state and go on from where
    // they were once it resumes.
    if (idle) {
        alcDevicePauseSOFT(device);
    } else {
        alcDeviceResumeSOFT(device);
    }
    paused = idle;
}

AudioPlayer* SoundBackendOpenAL::allocateAudioPlayer(const std::string& pool, const std::string& name)
{
    SoundPool* poolObject = SoundEngine::sharedInstance()->getSoundPool(pool);
    if (poolObject == nullptr) {
        return nullptr;
    }
    if (poolObject->getAudioType() == AUDIO_TYPE_MUSIC) {
        return AudioPlayer::createAudioPlayer<AudioPlayerOpenALStream>(pool, name);
    }
    return AudioPlayer::createAudioPlayer<AudioPlayerOpenAL>(pool, name);
}

SoundResource* SoundBackendOpenAL::allocateSoundResource(const std::string& pool, const std::string& name)
{
    SoundPool* poolObject = SoundEngine::sharedInstance()->getSoundPool(pool);
    if (poolObject == nullptr) {
        return nullptr;
    }
    // Must be the same test as in allocateAudioPlayer, so that streamed players meet streamed
    // resources and buffered players buffered ones.
    if (poolObject->getAudioType() == AUDIO_TYPE_MUSIC) {
        return SoundResource::createFromFile<SoundResourceOpenALStream>(poolObject, name);
    }
    return SoundResource::createFromFile<SoundResourceOpenAL>(poolObject, name);
}

} // namespace qvutil
