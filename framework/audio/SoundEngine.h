#ifndef QVUTIL_SOUNDENGINE_H
#define QVUTIL_SOUNDENGINE_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/audio/AudioType.h"

namespace qvutil {

class AudioPlayer;
class IAudioResource;
class SoundBackend;
class SoundPool;
class SoundResource;

// The process-wide sound engine: named pools, the sounds loaded into them, players, and volume,
// mute, activity and stereo reversal per audio type. It keeps the players that are playing,
// drives them once per frame and pauses and resumes them together. While none of them plays, its
// backends' outputs stop mixing; they start again before a player starts or resumes.
class SoundEngine {
public:
    static SoundEngine* sharedInstance();
    static void purgeInstance();
    // The instance when one exists, without making one: for objects that may outlive it.
    static SoundEngine* existingInstance();
    static const char* getAPIVersion();

    virtual ~SoundEngine();

    bool init();

    virtual AudioPlayer* createAudioPlayer(const std::string& pool, const std::string& name) = 0;
    virtual void allocateSoundPool(const std::string& name, int maxStreams, AudioType type, int sampleRate,
                                   int channelCount) = 0;
    SoundPool* getSoundPool(const std::string& name) const;
    virtual void deallocateSoundPool(const std::string& name);
    virtual void allocateResource(const std::string& pool, const std::string& name) = 0;
    SoundResource* getSoundResource(const std::string& pool, const std::string& name) const;
    virtual void deallocateResource(const std::string& pool, const std::string& name);

    std::set<std::string> getAllocatedSoundPools() const;
    std::set<std::string> getAllocatedSoundResources() const;
    std::set<std::string> getAllocatedSoundResources(const std::string& pool) const;

    float getVolume(AudioType type) const;
    void setVolume(AudioType type, float volume);
    bool getIsMuted(AudioType type) const;
    void setMute(AudioType type, bool muted);
    bool getIsActive(AudioType type) const;
    void setIsActive(AudioType type, bool active);
    bool getReverseStereoEnabled() const;
    void setReverseStereoEnabled(bool enabled);

    void pause(bool);
    void resume(bool);
    void restore();
    void updateEngine();

    void onSoundStarted(AudioPlayer* player);
    void onSoundStopped(AudioPlayer* player);
    void onSoundFinished(AudioPlayer* player);

    void registerAudioResource(IAudioResource* resource);
    void unregisterAudioResource(IAudioResource* resource);

    // The players that have started and not yet stopped or finished, paused ones included.
    const std::vector<AudioPlayer*>& getPlayingPlayers() const { return playingPlayers; }

    // Frames without a playing player after which the outputs idle.
    static constexpr int kSilentUpdatesBeforeIdle = 30;
    // Whether the outputs are left idle: no player has been playing for that many frames.
    bool isOutputIdle() const { return outputIdle; }
    // Lets the outputs mix again; players call it before they start or resume their sound.
    void wakeOutput() { setOutputIdle(false); }

protected:
    SoundEngine();

    virtual void allocateSoundBackend();
    SoundBackend* getSoundBackend(AudioType type) const;
    void addSoundPool(SoundPool* pool);
    void addResource(SoundResource* resource, SoundPool* pool);
    void updatePlayerVolumes(AudioType type);
    void updatePlayerStereoPosition();

private:
    bool anyPlayerPlaying() const;
    void setOutputIdle(bool idle);
    // Counts a frame in which no player is playing, paused and stopped ones being silent, and
    // idles the outputs after enough of them in a row.
    void idleOutputWhenSilent();

    float volumes[kAudioTypeCount];
    bool muted[kAudioTypeCount];
    bool active[kAudioTypeCount];
    bool reverseStereo;
    bool initialised;
    bool outputIdle = false;
    int silentUpdates = 0;
    std::vector<AudioPlayer*> playingPlayers;
    std::vector<AudioPlayer*> pausedPlayers;
    std::map<std::string, SoundPool*> pools;
    std::map<std::string, std::map<SoundPool*, SoundResource*>> resources;
    SoundBackend* backends[kAudioTypeCount];
    std::vector<IAudioResource*> audioResources;
};

// The per-frame sound update that the OpenAL backend installs in the framework.
void updateOpenALEngine();

} // namespace qvutil

#endif
