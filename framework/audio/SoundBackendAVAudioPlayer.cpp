/*
 * Serves players and resources without opening a device, so starting cannot fail. Players are made
 * for any pool name, while resources need a pool registered in the shared engine and a sound that
 * has no .m4a file.
 */
#include "framework/audio/SoundBackendAVAudioPlayer.h"

#include <cstdio>

#include "engine/platform/KTFileUtils.h"
#include "framework/audio/AudioPlayerAVAudioPlayer.h"
#include "framework/audio/OggVorbis.h"
#include "framework/audio/SoundEngine.h"
#include "framework/audio/SoundResourceAVAudioPlayer_Buffer.h"

namespace qvutil {

bool SoundBackendAVAudioPlayer::initSoundBackend()
{
    return true;
}

AudioPlayer* SoundBackendAVAudioPlayer::allocateAudioPlayer(const std::string& pool, const std::string& name)
{
    return AudioPlayer::createAudioPlayer<AudioPlayerAVAudioPlayer>(pool, name);
}

SoundResource* SoundBackendAVAudioPlayer::allocateSoundResource(const std::string& pool, const std::string& name)
{
    // A sound with an .m4a file gets no decoded resource, even if its pool exists.
    if (isM4ASoundAvailable(name)) {
        return nullptr;
    }
    SoundPool* poolObject = SoundEngine::sharedInstance()->getSoundPool(pool);
    if (poolObject == nullptr) {
        return nullptr;
    }
    return SoundResource::createFromFile<SoundResourceAVAudioPlayer_Buffer>(poolObject, name);
}

bool SoundBackendAVAudioPlayer::isM4ASoundAvailable(const std::string& name)
{
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const bool notify = files->isPopupNotify();
    // A missing file is an ordinary answer here, so the popup is switched off for the lookup and
    // the caller's setting is put back afterwards.
    files->setPopupNotify(false);
    const std::string path = files->fullPathForFilename(qvinternal::soundFilePath(name, ".m4a").c_str());
    files->setPopupNotify(notify);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}

} // namespace qvutil
