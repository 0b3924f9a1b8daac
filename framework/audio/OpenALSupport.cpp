/*
 * Formats OpenAL error codes for messages and turns a stereo position into source coordinates.
 */
#include "framework/audio/OpenALSupport.h"

#include <cmath>
#include <cstdio>

namespace qvinternal {

std::string alErrorSuffix(ALenum error)
{
    char text[32];
    std::snprintf(text, sizeof text, " (Error: 0x%x)", static_cast<unsigned>(error));
    return text;
}

void placeAlSource(ALuint source, float position)
{
    const double halfPi = std::acos(-1.0) / 2.0;
    // The distance stays 1 throughout: -1 gives (-1, 0, 0), 0 gives (0, 0, 1).
    const ALfloat place[3] = {static_cast<ALfloat>(std::cos((position - 1.0) * halfPi)), 0.0f,
                              static_cast<ALfloat>(std::sin((position + 1.0) * halfPi))};
    alSourcefv(source, AL_POSITION, place);
}

} // namespace qvinternal
