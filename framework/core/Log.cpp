/*
 * Passes each message as an argument to a fixed format, so percent signs in it print unchanged.
 */
#include "framework/core/Log.h"

#include "engine/base/KTLog.h"

namespace qvutil {

void logWarning(const std::string& text)
{
    kite::KTLog("Warning: %s", text.c_str());
}

void logError(const std::string& text)
{
    kite::KTLog("Error: %s", text.c_str());
}

} // namespace qvutil
