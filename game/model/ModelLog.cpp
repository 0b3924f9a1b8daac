/*
 * Formats a line into a buffer of 1024 bytes, cutting a longer one at 1023 characters, and hands
 * it to the sink or, with none set, prints it.
 */
#include "game/model/ModelLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace ashvale {

namespace {

std::atomic<ModelLog::Sink> sSink{nullptr};

} // namespace

void ModelLog::write(const char* format, ...)
{
    char line[1024] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (Sink sink = sSink.load()) {
        // The line lives on this call's stack, so a sink that keeps it must copy it.
        sink(line);
        return;
    }
    std::printf("Model: %s\n", line);
    std::fflush(stdout);
}

void ModelLog::setSink(Sink sink)
{
    sSink = sink;
}

} // namespace ashvale
