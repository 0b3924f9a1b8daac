#ifndef QVUTIL_AUDIOTYPE_H
#define QVUTIL_AUDIOTYPE_H

namespace qvutil {

// Indexes the engine's per-type tables and picks the player and resource kinds of a pool.
enum AudioType {
    AUDIO_TYPE_MUSIC = 0, // decoded piecewise while it plays
    AUDIO_TYPE_SFX = 1,   // decoded whole before the first play
};

constexpr int kAudioTypeCount = 2;

} // namespace qvutil

#endif
