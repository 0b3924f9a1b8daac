#ifndef ASHVALE_SOUNDSYSTEM_H
#define ASHVALE_SOUNDSYSTEM_H

#include <map>
#include <string>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/base/KTNode.h"

namespace qvutil {
class AudioPlayer;
}

namespace ashvale {

// The game's one entry to sound: registers every effect by name in its pool, plays effects at
// once or after a delay, and runs the background music (one loop at a time, optionally after a
// one-time track, optionally with rotating atmosphere tracks). A node that is never added to a
// scene: its delays and fades run as actions on it, and pausing it pauses them.
class SoundSystem : public kite::KTNode {
public:
    // Action tags of delayed plays.
    enum { TAG_ATMOSPHERE = 0, TAG_SOUND = 1, TAG_MUSIC = 2 };

    static SoundSystem* sharedInstance();
    static void purgeInstance();
    // Made like sharedInstance but loaded one step per frame, calling `step` after each step and
    // `finished` at the end on `target`.
    static SoundSystem* createByStep(kite::KTObject* target, kite::SEL_CallFunc finished, kite::SEL_CallFunc step);
    static void pause();
    static void resume();

    ~SoundSystem() override;

    void playSound(const char* name);
    void playSoundWithDelay(const char* name, float delay);
    void playSoundWithDelay(qvutil::AudioPlayer* player, float delay);
    void playDelayedSound(kite::KTObject* object);
    void cancelDelayedSounds();
    void cancelDelayedMusic();
    // A new autoreleased player of a registered name, not started; null for other names, and for
    // every name while the effects are silenced.
    qvutil::AudioPlayer* createPlayer(const char* name);
    // Effects go unheard while a match nobody watches runs (a turn being checked).
    static void setEffectsSilenced(bool silenced) { effectsSilenced = silenced; }
    static bool areEffectsSilenced() { return effectsSilenced; }
    // Whether the name is one of the registered effects.
    bool isRegistered(const char* name) const;

    void playBackgroundLoop(const char* name, bool withAtmosphere, float delay);
    void playMusicBeforeMusicLoop(const char* first, const char* loop, float delay);
    void stopBackgroundLoop();
    void fadeOutBackgroundLoop(float duration);
    void onMusicVolumeChanged(const float& volume);
    // Where the music volume is read before the music starts; the profile installs it. Without one
    // the music plays.
    static void setMusicVolumeSource(float (*source)()) { musicVolumeSource = source; }
    bool isBackgroundLoopPlaying() const;
    bool isBackgroundLoopPlaying(const char* name) const;
    bool isMenuBackgroundLoopPlaying() const;

    void onMusicJingleFinished(qvutil::AudioPlayer* player);
    void onFirstMusicFinished(qvutil::AudioPlayer* player);

private:
    static inline float (*musicVolumeSource)() = nullptr;
    static inline bool effectsSilenced = false;

    SoundSystem();

    bool init() override;
    bool initByStep(kite::KTObject* target, kite::SEL_CallFunc finished, kite::SEL_CallFunc step);
    void loadOneStep(float dt);
    void allocateEffectPool(const char* pool, int voices);
    void loadEffect(const char* pool, const std::string& name);
    void createAtmospherePlayers();
    // Whether music is heard: the music volume, where there is a source for it, is above 0.
    static bool musicAudible();
    void playMusicNow(qvutil::AudioPlayer* player);
    void clearBackgroundLoop();

    int loadStep = 0;
    kite::KTObject* loadTarget = nullptr;
    kite::SEL_CallFunc finishedCallback = nullptr;
    kite::SEL_CallFunc stepCallback = nullptr;
    std::map<std::string, std::string> soundPools;
    std::vector<qvutil::AudioPlayer*> atmospherePlayers;
    qvutil::AudioPlayer* backgroundLoop = nullptr;
    qvutil::AudioPlayer* currentAtmosphere = nullptr;
    int nextAtmosphere = 0;
    std::string pendingLoop;
};

} // namespace ashvale

#endif
