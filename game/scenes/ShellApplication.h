#ifndef ASHVALE_SCENES_SHELLAPPLICATION_H
#define ASHVALE_SCENES_SHELLAPPLICATION_H

#include "engine/platform/KTApplication.h"

namespace ashvale {

// The game's application object until the game has scenes of its own: the director shows an
// empty scene over a cleared screen.
class ShellApplication : public kite::KTApplication {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override {}

    // The pause screen on leaving; on returning within a second (by the clock's seconds) it
    // closes by itself, later it waits for the player.
    static void enterBackground(long seconds);
    static void enterForeground(long seconds);
    static void setStartupFinished(bool finished) { startupFinished = finished; }

private:
    static bool startupFinished;
    static long pausedAt;
};

}  // namespace ashvale

#endif
