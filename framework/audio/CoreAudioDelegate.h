#ifndef QVINTERNAL_COREAUDIODELEGATE_H
#define QVINTERNAL_COREAUDIODELEGATE_H

#include "engine/base/KTObject.h"

namespace qvutil {
class AudioPlayer;
}

namespace qvinternal {

class PlatformAudioPlayer;

// Receives the platform player's end of playback and hands it to the GL thread.
class CoreAudioDelegate : public kite::KTObject {
public:
    static CoreAudioDelegate* createDelegateWithAudioPlayer(qvutil::AudioPlayer* player);
    bool initWithAudioPlayer(qvutil::AudioPlayer* player);

    // May arrive on any thread.
    void audioPlayerDidFinishPlaying(PlatformAudioPlayer* platformPlayer, bool successfully);

private:
    // Not retained: the engine player owns this delegate.
    qvutil::AudioPlayer* player = nullptr;
};

} // namespace qvinternal

#endif
