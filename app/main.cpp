// The game's entry point: the application controller opens the window, starts the application and
// runs the platform loop.
#include "engine/platform/KTDirectorCaller.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTLogFilter.h"
#include "framework/core/Framework.h"
#include "framework/platform/AppController.h"
#include "framework/platform/LocalNotifications.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/WindowOptions.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "game/cloud/CloudWiring.h"
#include "game/scenes/MatchWiring.h"
#include "game/scenes/ShellApplication.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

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
    std::vector<std::string> arguments(argv, argv + argc);
    // Quiet unless asked: the details of a normal start are for developers.
    const auto firstOption = arguments.empty() ? arguments.end() : arguments.begin() + 1;
    const auto optionsEnd = std::remove(firstOption, arguments.end(), std::string("--verbose"));
    kite::KTLogFilter::setVerbose(optionsEnd != arguments.end());
    arguments.erase(optionsEnd, arguments.end());
    // Files in the shared match folder are written by other copies, maybe over a network share:
    // the game reads them beside its frames.
    qvplatform::LocalMatchFolder::setBackgroundReads(true);
    // So are the players' pictures decoded.
    qvutil::MultiplayerManager::setDecodesAvatarsInBackground(true);
    const qvplatform::WindowOptions window = qvplatform::WindowOptions::take(arguments);
    if (window.failed) {
        kite::KTLog("Error: ashvale: %s", window.error.c_str());
        return 1;
    }
    // The shell reaches the cloud saves through the links this fills in.
    ashvale::CloudWiring::install();
    // The match and its scripts reach the screens above them through the links this fills in.
    ashvale::MatchWiring::install();
    std::vector<const char*> gameArguments;
    for (const std::string& argument : arguments) {
        gameArguments.push_back(argument.c_str());
    }
    if (!ashvale::ShellApplication::setCommandLine(static_cast<int>(gameArguments.size()), gameArguments.data())) {
        return ashvale::ShellApplication::isAutoplay() ? 2 : 1;
    }
    FILE* results = nullptr;
    if (ashvale::ShellApplication::isAutoplay()) {
        // Autoplay draws nothing and plays no sound, with or without a display.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Its lines alone go to standard output; the logs, written there otherwise, go with the errors.
        fflush(stdout);
        const int outputFd = dup(STDOUT_FILENO);
        results = outputFd >= 0 ? fdopen(outputFd, "w") : nullptr;
        if (results == nullptr || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
            kite::KTLog("Error: %s", "ashvale: the standard output cannot be set apart for autoplay");
            return 1;
        }
    }
    // Without a graphics card, Mesa's software renderer draws the frames, by default with a
    // rasterizer thread per core. The game's frames are light: drawn on the game's own thread the
    // largest match takes about 10 ms, and the threads' coordination cost more of the processor
    // than it saved (the idle main menu used 0.27 of a core with eight threads, 0.19 with none). A
    // value the user set is kept; the drivers of graphics cards do not read it.
    setenv("LP_NUM_THREADS", "0", 0);
    AppController controller;
    controller.setWindowOptions(window);
    // A local notification whose time has come counts as the one the application was started from.
    kite::KTDictionary* notification = qvinternal::LocalNotifications::takeDue(static_cast<int64_t>(time(nullptr)));
    if (!controller.didFinishLaunching(create_application_instance, notification)) {
        return 1;
    }
    kite::KTDirectorCaller::sharedDirectorCaller()->setFrameLimit(frameLimitFromEnvironment());
    int result = ashvale::ShellApplication::isAutoplay() ? ashvale::ShellApplication::runAutoplay(results) : controller.runLoop();
    // The window is closed: the game lets go of its tables and singletons while the framework stands.
    kite::KTApplication::sharedApplication()->applicationWillTerminate();
    // The framework's singletons go while everything they use still exists.
    qvutil::Framework::shutdown();
    // Their backends are disposed of in queued tasks, which must run before the statics they use go.
    qvplatform::MainQueue::run();
    return result;
}
