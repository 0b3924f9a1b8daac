#ifndef QVUTIL_SOUNDBACKEND_H
#define QVUTIL_SOUNDBACKEND_H

#include <string>

#include "engine/base/KTObject.h"
#include "framework/audio/AudioType.h"

namespace qvutil {

class AudioPlayer;
class SoundPool;
class SoundResource;

// Makes the players, pools and resources of one way of producing sound. Everything the
// allocating operations return is autoreleased.
class SoundBackend : public kite::KTObject {
public:
    virtual bool initSoundBackend() = 0;
    virtual AudioPlayer* allocateAudioPlayer(const std::string& pool, const std::string& name) = 0;
    virtual SoundPool* allocateSoundPool(const std::string& name, int maxStreams, AudioType type, int sampleRate,
                                         int channelCount);
    virtual SoundResource* allocateSoundResource(const std::string& pool, const std::string& name) = 0;
    virtual void onSystemPause() {}
    virtual void onSystemResume() {}
    // Stops the output from mixing while nothing plays (true) and starts it again (false), where
    // the output can pause; otherwise nothing happens.
    virtual void setOutputIdle(bool) {}

    // A started backend of kind T, autoreleased, or null when it cannot start.
    template <class T>
    static T* createSoundBackend()
    {
        T* backend = new T();
        if (!backend->initSoundBackend()) {
            delete backend;
            return nullptr;
        }
        backend->autorelease();
        return backend;
    }
};

} // namespace qvutil

#endif
