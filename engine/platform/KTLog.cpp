/*
 * Cuts a formatted message to kKTMaxLogLength characters and prints it, flushing so that a later
 * crash loses nothing.
 */
#include "engine/platform/KTLog.h"

#include <cstdarg>
#include <cstdio>

namespace kite {

void KTLog(const char* format, ...)
{
    char buffer[kKTMaxLogLength + 1] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    printf("Kite: %s\n", buffer);
    fflush(stdout);
}

}  // namespace kite
