#ifndef QVUTIL_SOUNDPOOLAVAUDIOPLAYER_H
#define QVUTIL_SOUNDPOOLAVAUDIOPLAYER_H

#include "framework/audio/TrackCountingSoundPool.h"

namespace qvutil {

// The platform-player backend's own pool kind; the backend makes plain pools, this one stays available.
class SoundPoolAVAudioPlayer : public TrackCountingSoundPool<SoundPoolAVAudioPlayer> {
};

} // namespace qvutil

#endif
