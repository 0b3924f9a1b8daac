/*
 * Stores the sound's name; the base ignores the pool and cannot fail.
 */
#include "framework/audio/SoundResource.h"

namespace qvutil {

bool SoundResource::initWithFile(SoundPool*, const std::string& soundName)
{
    name = soundName;
    return true;
}

} // namespace qvutil
