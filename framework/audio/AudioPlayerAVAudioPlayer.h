#ifndef QVUTIL_AUDIOPLAYERAVAUDIOPLAYER_H
#define QVUTIL_AUDIOPLAYERAVAUDIOPLAYER_H

#include "framework/audio/AudioPlayer.h"

namespace qvinternal {
class CoreAudioDelegate;
class PlatformAudioPlayer;
}

namespace qvutil {

// A player of the fallback backend: one platform audio player per engine player, fed from an
// ".m4a" file of the sound's name when there is one, else from the decoded Ogg file.
class AudioPlayerAVAudioPlayer : public AudioPlayer {
public:
    ~AudioPlayerAVAudioPlayer() override;

    bool initAudioPlayer(const std::string& pool, const std::string& name) override;
    void play() override;
    void pause() override;
    void resume() override;
    void stop() override;
    float getDuration() override;
    void setVolume(float volume) override;
    void setStereoPosition(float position) override;

    qvinternal::PlatformAudioPlayer* getPlatformPlayer() const { return platformPlayer; }

private:
    qvinternal::PlatformAudioPlayer* platformPlayer = nullptr;
    qvinternal::CoreAudioDelegate* delegate = nullptr;
    float effectiveVolumeGiven = 0.0f;
};

} // namespace qvutil

#endif
