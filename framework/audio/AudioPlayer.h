#ifndef QVUTIL_AUDIOPLAYER_H
#define QVUTIL_AUDIOPLAYER_H

#include <string>

#include "engine/base/KTObject.h"
#include "framework/audio/AudioType.h"

namespace qvutil {

class AudioPlayer;
class SoundResource;

typedef void (kite::KTObject::*SEL_AudioPlayerFinished)(AudioPlayer*);
#define audioplayer_selector(_SELECTOR) static_cast<qvutil::SEL_AudioPlayerFinished>(&_SELECTOR)

// One playback of one named sound in one pool. Reports start, stop and end to its pool, and
// through the pool to the engine, which keeps it alive while it plays.
class AudioPlayer : public kite::KTObject {
public:
    enum State { STATE_STOPPED = 0, STATE_PLAYING = 1, STATE_PAUSED = 2 };

    ~AudioPlayer() override;

    virtual bool initAudioPlayer(const std::string& pool, const std::string& name);
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual float getDuration();
    virtual void setVolume(float volume);
    virtual void setStereoPosition(float position);
    virtual void onFinished();
    using kite::KTObject::update;
    virtual void update();
    // The end of playback, queued on the GL thread with one retain that it gives back.
    virtual void onAudioPlayerFinished();
    // Retains the player and queues its onAudioPlayerFinished on the GL thread; any thread may call it.
    void scheduleFinish();
    virtual void cleanupAfterPlay();

    const std::string& getSoundFile() const { return soundFile; }
    const std::string& getSoundPool() const { return soundPool; }
    float getVolume() const { return volume; }
    float getStereoPosition() const { return stereoPosition; }
    bool getIsLooping() const { return looping; }
    void setIsLooping(bool loop) { looping = loop; }
    AudioType getAudioType() const { return audioType; }
    int getCurrentState() const { return state; }
    void setFinishCallback(kite::KTObject* target, SEL_AudioPlayerFinished method);
    SoundResource* getSoundResource() const { return soundResource; }
    void setSoundResource(SoundResource* resource);

    template <class T>
    static T* createAudioPlayer(const std::string& pool, const std::string& name)
    {
        T* player = new T();
        if (!player->initAudioPlayer(pool, name)) {
            delete player;
            return nullptr;
        }
        player->autorelease();
        return player;
    }

protected:
    // The volume a player kind gives its output: its own times the engine's for its type, 0 when muted.
    float effectiveVolume() const;
    // The stereo position a player kind gives its output: mirrored when the engine reverses stereo.
    float placedStereoPosition() const;
    bool isTypeActive() const;
    // The stop bookkeeping of every player kind: a started player goes back to state 0 and its
    // pool hears of it.
    void reportStopped();

    std::string soundFile;
    std::string soundPool;
    float volume = 1.0f;
    float stereoPosition = 0.0f;
    bool looping = false;
    int state = STATE_STOPPED;
    AudioType audioType = AUDIO_TYPE_SFX;
    SoundResource* soundResource = nullptr;
    kite::KTObject* finishTarget = nullptr;
    SEL_AudioPlayerFinished finishMethod = nullptr;
};

} // namespace qvutil

#endif
