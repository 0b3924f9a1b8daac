#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qvutil {

class KTData;

// The framework's static entry points: start-up, the per-frame update pump and the queue that
// brings work from any thread onto the GL thread.
class Framework {
public:
    // Platform numbers of the module configuration; PLATFORM_ALL matches every platform.
    enum Platform {
        PLATFORM_ANDROID = 1,
        PLATFORM_IOS = 2,
        PLATFORM_WP8 = 3,
        PLATFORM_WINRT = 4,
        PLATFORM_LINUX = 5,
        PLATFORM_ALL = 9,
    };
    // A single feature bit; the platform layer holds the supported set.
    enum Feature : int32_t {};

    Framework() = delete;

    // Brings the framework up: platform layer, queue, plugins and backend types, native message
    // handler. Only the first call in the process does anything.
    static void startup();
    // Releases the framework's singletons, last made first, and closes the platform layer. Runs
    // before static destruction, so no singleton outlives what it uses.
    static void shutdown();
    // The platform this system runs on (PLATFORM_LINUX).
    static int getPlatform();

    // The per-frame work, on the GL thread once per unpaused frame: the functions queued until
    // now in queue order, then the input hook, then the sound hook.
    static void processFrameworkUpdates();
    // Queues `fn` to run on the GL thread in the next frame; callable from any thread.
    static void runOnGLThread(std::function<void()> fn);
    // Per-frame hooks; an empty function clears one.
    static void setSoundUpdateFunction(std::function<void()> fn);
    static void setInputUpdateFunction(std::function<void()> fn);
    // HTTP GET of `url`; `onResult` runs on the GL thread with the status and the body.
    static void httpGetRequest(const std::string& url, std::function<void(int, KTData*)> onResult);
};

}  // namespace qvutil

extern "C" {
void qvutil_framework_startup();
void qvutil_framework_shutdown();
void qvutil_process_framework_updates();
void qvutil_run_testsuite();
}
