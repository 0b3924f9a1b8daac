/*
 * Formats a message into a 16 KiB stack buffer, cutting longer text, and prints it without
 * flushing.
 */
#include "engine/platform/KTLogStandIn.h"

#include <cstdarg>
#include <cstdio>

namespace kite {

void KTLog(const char* format, ...)
{
    char buffer[16 * 1024 + 1] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    std::printf("Kite: %s\n", buffer);
}

} // namespace kite
