#ifndef QVINTERNAL_OPENALSUPPORT_H
#define QVINTERNAL_OPENALSUPPORT_H

#include <string>

#include <AL/al.h>

namespace qvinternal {

// " (Error: 0x" + the code in lower-case hexadecimal + ")", the tail of every OpenAL failure message.
std::string alErrorSuffix(ALenum error);

// Places a source on the unit circle around the listener: -1 left, 0 ahead, 1 right.
void placeAlSource(ALuint source, float position);

} // namespace qvinternal

#endif
