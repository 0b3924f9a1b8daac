/*
 * Formats log messages into a fixed buffer and prints them to standard output, with one verbosity
 * flag deciding which pass. KTLog asks the filter, while notices skip it; both go through
 * printLine.
 */
#include "engine/base/KTLog.h"

#include "engine/base/KTLogFilter.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kite {

namespace {

std::atomic<bool> s_verbose{true};

void printLine(const char* format, va_list args, bool always)
{
    char buffer[kKTMaxLogLength + 1] = {};
    vsnprintf(buffer, sizeof(buffer), format, args);
    // The filter sees the finished text, so a prefix supplied by an argument counts too: "%s" with
    // "Error: x" is shown on a quiet log.
    if (!always && !KTLogFilter::shows(buffer)) {
        return;
    }
    printf("Kite: %s\n", buffer);
    fflush(stdout);
}

}  // namespace

void KTLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printLine(format, args, false);
    va_end(args);
}

void KTLogFilter::setVerbose(bool verbose)
{
    s_verbose = verbose;
}

bool KTLogFilter::isVerbose()
{
    return s_verbose;
}

bool KTLogFilter::shows(const char* text)
{
    return s_verbose || std::strncmp(text, "Warning:", 8) == 0 || std::strncmp(text, "Error:", 6) == 0;
}

void KTLogFilter::notice(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printLine(format, args, true);
    va_end(args);
}

}  // namespace kite
