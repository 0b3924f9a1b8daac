#include "framework/core/Framework.h"

#include "framework/core/FileUtilsHooks.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/core/Platform.h"
#include "framework/core/PluginRegistry.h"
#include "framework/core/SingletonRegistry.h"

#include <mutex>
#include <utility>
#include <vector>

namespace qvutil {

namespace {

using FunctionBuffer = std::vector<std::function<void()>>;

// Never destroyed: work queued during the last frame (a sound's finish holding its player) stays
// with its references at exit instead of being dropped half-way through static destruction.
FunctionBuffer& selectorBuffer01 = *new FunctionBuffer();
FunctionBuffer& selectorBuffer02 = *new FunctionBuffer();
// Assigned here already, so that functions queued before start-up wait safely for the first frame.
FunctionBuffer* selectorPushBuffer = &selectorBuffer02;
FunctionBuffer* selectorQueryBuffer = &selectorBuffer01;
std::mutex selectorBufferLock;

std::function<void()> sInputUpdateFunc;
std::function<void()> sSoundUpdateFunc;

}  // namespace

void Framework::startup()
{
    static bool isInitialized = false;
    if (isInitialized) {
        return;
    }
    qvinternal::installQvFileUtils();
    qvinternal::Platform::onStartApplication();
    {
        std::lock_guard<std::mutex> lock(selectorBufferLock);
        selectorQueryBuffer = &selectorBuffer01;
        selectorPushBuffer = &selectorBuffer02;
    }
    qvinternal::registerPlugins();
    qvinternal::NativeMessageHandler::startup();
    isInitialized = true;
}

void Framework::shutdown()
{
    qvinternal::SingletonRegistry::instance.removeAllSingletons();
    qvinternal::Platform::onCloseApplication();
}

int Framework::getPlatform()
{
    return qvinternal::Platform::getPlatform();
}

void Framework::processFrameworkUpdates()
{
    FunctionBuffer* batch;
    {
        std::lock_guard<std::mutex> lock(selectorBufferLock);
        std::swap(selectorPushBuffer, selectorQueryBuffer);
        batch = selectorQueryBuffer;
    }
    // Run without the lock: a function may queue more, which then waits for the next frame.
    for (std::function<void()>& fn : *batch) {
        if (fn) {
            fn();
        }
    }
    while (!batch->empty()) {
        batch->pop_back();
    }
    if (sInputUpdateFunc) {
        sInputUpdateFunc();
    }
    if (sSoundUpdateFunc) {
        sSoundUpdateFunc();
    }
}

void Framework::runOnGLThread(std::function<void()> fn)
{
    std::lock_guard<std::mutex> lock(selectorBufferLock);
    selectorPushBuffer->push_back(std::move(fn));
}

void Framework::setSoundUpdateFunction(std::function<void()> fn)
{
    sSoundUpdateFunc = std::move(fn);
}

void Framework::setInputUpdateFunction(std::function<void()> fn)
{
    sInputUpdateFunc = std::move(fn);
}

}  // namespace qvutil

void qvutil_framework_startup()
{
    qvutil::Framework::startup();
}

void qvutil_framework_shutdown()
{
    qvutil::Framework::shutdown();
}

void qvutil_process_framework_updates()
{
    qvutil::Framework::processFrameworkUpdates();
}

void qvutil_run_testsuite() {}
