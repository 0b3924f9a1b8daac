// The game's entry point: the application controller opens the window, starts the application and
// runs the platform loop.
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/KTLog.h"
#include "framework/core/Framework.h"
#include "framework/platform/AppController.h"
#include "framework/platform/LocalNotifications.h"
#include "framework/platform/MainQueue.h"
#include "game/scenes/ShellApplication.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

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
    if (!ashvale::ShellApplication::setCommandLine(argc, argv)) {
        return 1;
    }
    AppController controller;
    // A local notification whose time has come counts as the one the application was started from.
    kite::KTDictionary* notification = qvinternal::LocalNotifications::takeDue(static_cast<int64_t>(time(nullptr)));
    if (!controller.didFinishLaunching(create_application_instance, notification)) {
        return 1;
    }
    kite::KTDirectorCaller::sharedDirectorCaller()->setFrameLimit(frameLimitFromEnvironment());
    int result = controller.runLoop();
    // The framework's singletons go while everything they use still exists.
    qvutil::Framework::shutdown();
    // Their backends are disposed of in queued tasks, which must run before the statics they use go.
    qvplatform::MainQueue::run();
    return result;
}
