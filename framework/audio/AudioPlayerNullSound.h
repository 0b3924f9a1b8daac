#ifndef QVUTIL_AUDIOPLAYERNULLSOUND_H
#define QVUTIL_AUDIOPLAYERNULLSOUND_H

#include "framework/audio/AudioPlayer.h"

namespace qvutil {

// A player that never starts: its state stays 0 and its pool hears nothing.
class AudioPlayerNullSound : public AudioPlayer {
public:
    void play() override {}
    void pause() override {}
    void resume() override {}
    void stop() override {}
};

} // namespace qvutil

#endif
