#ifndef QVUTIL_AUDIOPLAYEROPENALSOURCE_H
#define QVUTIL_AUDIOPLAYEROPENALSOURCE_H

#include <cstdint>

#include "framework/audio/AudioPlayer.h"
#include "framework/audio/IAudioResource.h"

namespace qvutil {

class SoundPool;

// What the buffered and the streamed OpenAL players share: one OpenAL source, its gain and
// placement, pausing and resuming it.
class AudioPlayerOpenALSource : public AudioPlayer, public IAudioResource {
public:
    void pause() override;
    void resume() override;
    void setVolume(float volume) override;
    void setStereoPosition(float position) override;
    void onFinished() override;

    void releaseAlSource();

protected:
    // Generates the source unless there is one; false (logged) when OpenAL refuses.
    bool createAlSource();
    // The pool when a new playback may start now. A paused player is resumed instead, and a
    // refused start (type inactive, no pool or resource, pool full) gives null.
    SoundPool* poolForNewPlayback();

    uint32_t source = 0;
    float gain = 0.0f;
};

} // namespace qvutil

#endif
