#pragma once

#include <functional>
#include <string>

namespace qvutil {

class KTData;

// The framework's static entry points: start-up, the per-frame update pump and the queue that
// brings work from any thread onto the GL thread.
class Framework {
public:
    Framework() = delete;

    // Brings the framework up; only the first call in the process does anything.
    static void startup();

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
void qvutil_process_framework_updates();
void qvutil_run_testsuite();
}
