#ifndef ASHVALE_SCENES_SHELLAPPLICATION_H
#define ASHVALE_SCENES_SHELLAPPLICATION_H

#include <cstdio>

#include "engine/platform/KTApplication.h"

namespace ashvale {

// The game's application object until the game has its menus: it opens a pass-and-play match of
// the level the command line names (`--level ID`, the small multiplayer map without arguments).
class ShellApplication : public kite::KTApplication {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

    // The pause screen on leaving; on returning within a second (by the clock's seconds) it
    // closes by itself, later it waits for the player.
    static void enterBackground(long seconds);
    static void enterForeground(long seconds);
    static void setStartupFinished(bool finished) { startupFinished = finished; }
    // Reads the command line; false for arguments the game does not understand.
    static bool setCommandLine(int argc, const char* const* argv);
    // `--autoplay ...`: the application loads the content and opens no match; runAutoplay plays.
    static bool isAutoplay() { return autoplay; }
    // Plays the autoplay match and prints its lines; answers the program's exit code.
    static int runAutoplay(FILE* results);

private:
    static bool startupFinished;
    static long pausedAt;
    static int levelId;
    static bool autoplay;
};

}  // namespace ashvale

#endif
