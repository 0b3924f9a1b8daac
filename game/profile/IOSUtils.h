#ifndef ASHVALE_PROFILE_IOSUTILS_H
#define ASHVALE_PROFILE_IOSUTILS_H

#include <functional>

// Facts and calls of the operating system the game asks for.
class IOSUtils {
public:
    // Horizontal safe-area inset in design points.
    static float getNotchOffset();
    // Major number of the operating system's version (the kernel's here).
    static int getIOsVersionNumber();
    // Asks the game service to forget all achievements of the player.
    static void resetGameCenterAchievements();
    // The game service's reset; set by whoever starts the local game service.
    static void setAchievementResetHandler(std::function<void()> handler);
};

#endif
