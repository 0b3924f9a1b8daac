#ifndef QVUTIL_SOUNDPOOLOPENAL_H
#define QVUTIL_SOUNDPOOLOPENAL_H

#include "framework/audio/TrackCountingSoundPool.h"

namespace qvutil {

// The OpenAL backend's own pool kind; the backend makes plain pools, this one stays available.
class SoundPoolOpenAL : public TrackCountingSoundPool<SoundPoolOpenAL> {
};

} // namespace qvutil

#endif
