#include "framework/core/Log.h"

#include <cstdio>

namespace qvutil {

namespace {

void writeLine(const char* kind, const std::string& text)
{
    std::printf("Kite: %s: %s\n", kind, text.c_str());
    std::fflush(stdout);
}

} // namespace

void logWarning(const std::string& text)
{
    writeLine("Warning", text);
}

void logError(const std::string& text)
{
    writeLine("Error", text);
}

} // namespace qvutil
