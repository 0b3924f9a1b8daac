/*
 * Answers the game's questions to the operating system and passes an achievement reset on to a
 * handler that has to be registered first.
 */
#include "game/profile/IOSUtils.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <utility>

#include "engine/base/KTLog.h"

namespace {

std::function<void()>& resetHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

float IOSUtils::getNotchOffset()
{
    // A desktop window has no safe area.
    return 0.0f;
}

int IOSUtils::getIOsVersionNumber()
{
    struct utsname names;
    if (uname(&names) != 0) {
        return 0;
    }
    // atoi stops at the first character that is no digit, so a release of "6.8.0" gives 6.
    return std::atoi(names.release);
}

void IOSUtils::resetGameCenterAchievements()
{
    if (!resetHandler()) {
        kite::KTLog("Warning: %s", "no game service to reset the achievements of");
        return;
    }
    resetHandler()();
}

void IOSUtils::setAchievementResetHandler(std::function<void()> handler)
{
    resetHandler() = std::move(handler);
}
