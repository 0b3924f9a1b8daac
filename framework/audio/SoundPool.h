#ifndef QVUTIL_SOUNDPOOL_H
#define QVUTIL_SOUNDPOOL_H

#include <string>

#include "engine/base/KTObject.h"
#include "framework/audio/AudioType.h"

namespace qvutil {

class AudioPlayer;

// A named group of voices with a limit on how many may play at once. Players ask it for a free
// voice before they start and report start, stop and end to it; it passes them on to the engine.
class SoundPool : public kite::KTObject {
public:
    virtual bool initSoundPool(const std::string& name, int maxStreams, AudioType audioType, int sampleRate,
                               int channelCount);
    virtual bool hasFreeAudioTrack();
    virtual void onSoundStarted(AudioPlayer* player);
    virtual void onSoundStopped(AudioPlayer* player);
    virtual void onSoundFinished(AudioPlayer* player);

    const std::string& getSoundPoolName() const { return name; }
    int getMaxStreams() const { return maxStreams; }
    AudioType getAudioType() const { return audioType; }
    int getSampleRate() const { return sampleRate; }
    int getChannelCount() const { return channelCount; }

    template <class T>
    static T* createSoundPool(const std::string& name, int maxStreams, AudioType audioType, int sampleRate,
                              int channelCount)
    {
        T* pool = new T();
        if (!pool->initSoundPool(name, maxStreams, audioType, sampleRate, channelCount)) {
            delete pool;
            return nullptr;
        }
        pool->autorelease();
        return pool;
    }

private:
    std::string name;
    int maxStreams = 0;
    AudioType audioType = AUDIO_TYPE_SFX;
    int sampleRate = 0;
    int channelCount = 0;
    // Players of the pool that are playing or paused.
    int active = 0;
};

} // namespace qvutil

#endif
