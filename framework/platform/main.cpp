// The game's entry point: opens the window, starts the application and runs the platform loop.
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTLog.h"
#include "engine/platform/KTSDLView.h"
#include "engine/base/KTDirector.h"
#include "framework/core/Framework.h"
#include "game/match/MatchLauncher.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 640;

// Draws the director's scene frame after frame; ends the loop after a given number of frames when
// one is set (headless smoke runs).
class DirectorFrame : public kite::KTMainLoopDelegate {
public:
    explicit DirectorFrame(long frameLimit) : frameLimit_(frameLimit) {}

    void mainLoop() override
    {
        drawScene();
        ++frames_;
        if (frameLimit_ > 0 && frames_ >= frameLimit_) {
            kite::KTDirectorCaller::sharedDirectorCaller()->requestQuit();
        }
    }

    void drawScene() override { kite::KTDirector::sharedDirector()->mainLoop(); }

private:
    long frameLimit_;
    long frames_ = 0;
};

class ShellApplication : public kite::KTApplication {
public:
    ShellApplication(long frameLimit, int argc, const char* const* argv) : frame_(frameLimit), argc_(argc), argv_(argv)
    {
    }

    // Until the application shell exists the program opens a match of a level (`--level ID`).
    bool applicationDidFinishLaunching() override
    {
        if (!ashvale::MatchLauncher::run(argc_, argv_)) {
            failed_ = true;
            return false;
        }
        kite::KTDirectorCaller::sharedDirectorCaller()->setMainLoopDelegate(&frame_);
        setAnimationInterval(1.0 / 60);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void applicationWillTerminate() override {}

    bool hasFailed() const { return failed_; }

private:
    DirectorFrame frame_;
    int argc_;
    const char* const* argv_;
    bool failed_ = false;
};

// ASHVALE_EXIT_AFTER_FRAMES=N ends the program after N frames; 0 (the default) runs until the
// window is closed.
long frameLimitFromEnvironment()
{
    const char* text = getenv("ASHVALE_EXIT_AFTER_FRAMES");
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    long frames = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || frames < 0) {
        kite::KTLog("Warning: %s", "ASHVALE_EXIT_AFTER_FRAMES is not a frame count; ignored");
        return 0;
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv)
{
    kite::KTSDLView* view =
        kite::KTSDLView::viewWithFrame(kWindowWidth, kWindowHeight, kite::kKTColorFormatRGBA8, kite::kKTDepthFormat16);
    if (view == nullptr) {
        return 1;
    }
    int result = 0;
    {
        ShellApplication application(frameLimitFromEnvironment(), argc, argv);
        application.run();
        result = application.hasFailed() ? 1 : kite::KTDirectorCaller::sharedDirectorCaller()->runLoop();
        kite::KTDirectorCaller::sharedDirectorCaller()->setMainLoopDelegate(nullptr);
    }
    // The singletons go while everything they use still exists.
    qvutil::Framework::shutdown();
    kite::KTDirectorCaller::destroy();
    delete view;
    return result;
}
