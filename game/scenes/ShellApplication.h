#ifndef ASHVALE_SCENES_SHELLAPPLICATION_H
#define ASHVALE_SCENES_SHELLAPPLICATION_H

#include <cstdint>
#include <cstdio>

#include "engine/base/KTGeometry.h"
#include "engine/platform/KTApplication.h"
#include "framework/services/expansion/ExpansionFileDelegate.h"
#include "framework/services/moregames/MoreGamesDelegate.h"
#include "game/scenes/ImagesLoader.h"

namespace kite {
class KTEGLView;
}

namespace ashvale {

// The game's application object. Without arguments it starts at the splash, which brings the
// program up and opens the main menu; `--level ID` opens a pass-and-play match of the level at
// once, `--autoplay ...` plays without a window.
class ShellApplication : public kite::KTApplication,
                         public qvutil::ExpansionFileDelegate,
                         public qvutil::MoreGamesDelegate {
public:
    // Without arguments: asks the expansion-file service whether the content is there; its
    // answer, on a later frame, configures the director and asks the more-games service, whose
    // "play" answer starts the splash.
    bool applicationDidFinishLaunching() override;
    void onExpansionFileAvailable(const std::string& module, const std::string& path) override;
    void onPlayButtonClicked(const std::string& module) override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

    // The pause screen on leaving; on returning within a second (by the clock's seconds) it
    // closes by itself, later it waits for the player.
    static void enterBackground(long seconds);
    static void enterForeground(long seconds);
    // True from the splash's last step on.
    static void setApplicationStarted(bool started) { applicationStarted_ = started; }
    static bool isApplicationStarted() { return applicationStarted_; }
    static GraphicsSet getGraphicsSet() { return graphicsSet_; }
    // Whether the HD set fits the device: a window larger than 480 x 320 and, unless `basic`,
    // more than 512 MiB of memory and textures of at least 2048 pixels. Failed queries pass.
    static bool checkHDSupport(bool basic);
    // The rule itself; a texture size of 0 or less is a failed query.
    static bool checkHDSupport(bool basic, float width, float height, uint64_t memoryBytes, int maxTextureSize);
    static bool checkMDSupport() { return false; }
    // Physical memory in bytes, 0 when the system does not say.
    static uint64_t getMemorySize();
    static uint64_t getMegaMemorySize() { return getMemorySize() >> 20; }
    static uint64_t getKiloMemorySize() { return getMemorySize() >> 10; }
    // Reads the command line; false for arguments the game does not understand.
    static bool setCommandLine(int argc, const char* const* argv);
    // Fills the string table for the current locale (the --language choice or the environment's)
    // and hands its thousands separator to the number labels.
    static void loadStringTable();
    // `--autoplay ...`: the application loads the content and opens no match; runAutoplay plays.
    static bool isAutoplay() { return autoplay; }
    // Plays the autoplay match and prints its lines; answers the program's exit code.
    static int runAutoplay(FILE* results);
    // The director, the window's design size and the graphics set with its search paths.
    static void configureDirector();

    // The design area is 320 points high; its width follows the window's shape from 4:3 to 16:9.
    static constexpr float kDesignWidth = 480.0f;
    static constexpr float kDesignHeight = 320.0f;
    static constexpr float kNarrowestAspect = 4.0f / 3.0f;
    static constexpr float kWidestAspect = 16.0f / 9.0f;
    // The design area of a frame (pixels): the fixed height, the width of the frame's shape
    // brought into the range the scenes are laid out for.
    static kite::KTSize designSizeForFrame(float width, float height);
    // Sets the view's design resolution for its frame: the frame's own shape when the scenes are
    // laid out for it, else the nearest shape shown whole with bands.
    static void setDesignResolution(kite::KTEGLView* view);

private:
    static bool applicationStarted_;
    static GraphicsSet graphicsSet_;
    static bool menuStart;
    static long pausedAt;
    static int levelId;
    static bool autoplay;
};

}  // namespace ashvale

#endif
