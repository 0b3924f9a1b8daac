#pragma once

#include "framework/core/NativeMessageHandler.h"
#include "framework/core/PlatformBackend.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/platform/MainQueue.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvplatform {

// The platform dispatcher of one service: D is the dispatcher class itself (each dispatcher keeps
// its own receiver id and backends), B the service's backend protocol. The dispatcher keeps the
// platform backends by module identifier and runs their work as main-queue tasks after the frame;
// the backends answer through fire(), from any thread. Statics are touched on the main thread only.
template <class D, class B>
class ServiceDispatcher {
public:
    using BackendPointer = std::shared_ptr<B>;
    using BackendData = qvinternal::PlatformBackend::BackendData;

    ServiceDispatcher() = delete;

    // Where answers go, and a fresh dictionary: the earlier backends were removed by disposeModule.
    static void configure(int receiverId)
    {
        sNativeMessageReceiver = receiverId;
        sBackends.clear();
    }

    // Makes a backend of the registered class `className` for the module and keeps it; false (and
    // the error line) when the class is unknown, is no backend of this service or refuses the data,
    // false and a debug line when the configuration left the backend off.
    static bool createModule(const std::string& moduleIdentifier, const std::string& className,
                             const BackendData& backendData)
    {
        std::unique_ptr<qvinternal::PlatformBackend> made(qvinternal::PlatformBackend::createBackend(className));
        BackendPointer backend(dynamic_cast<B*>(made.get()));
        if (backend) {
            made.release();
        }
        if (!backend || !backend->initWithModuleIdentifier(moduleIdentifier, backendData)) {
            if (backend && backend->isOffByConfiguration()) {
                printNativeLog(1, ("Backend " + className + " is off for " + moduleIdentifier).c_str());
            } else {
                printNativeLog(4, ("Failed to create backend " + className).c_str());
            }
            return false;
        }
        sBackends[moduleIdentifier] = backend;
        return true;
    }

    static void initModule(const std::string& moduleIdentifier)
    {
        queue(moduleIdentifier, [](B& backend) { backend.setup(); });
    }

    // The backend leaves the dictionary at once; its dispose runs in a later task, which keeps it
    // alive until then.
    static void disposeModule(const std::string& moduleIdentifier)
    {
        auto found = sBackends.find(moduleIdentifier);
        if (found == sBackends.end()) {
            return;
        }
        BackendPointer backend = found->second;
        sBackends.erase(found);
        MainQueue::async([backend]() { backend->dispose(); });
    }

    // The module's backend now, for the answers given at once on the calling thread; null when the
    // module has none.
    static BackendPointer backendFor(const std::string& moduleIdentifier)
    {
        auto found = sBackends.find(moduleIdentifier);
        return found != sBackends.end() ? found->second : nullptr;
    }

    // Queues `operation` on the module's backend of this moment. The task shares the backend, so a
    // module disposed before the task runs is still alive for it; a module without a backend gets
    // no task at all.
    static void queue(const std::string& moduleIdentifier, std::function<void(B&)> operation)
    {
        BackendPointer backend = backendFor(moduleIdentifier);
        if (!backend) {
            return;
        }
        MainQueue::async([backend, operation = std::move(operation)]() { operation(*backend); });
    }

    // A backend's answer for the service's manager; any thread. Bytes are copied.
    static void fire(int callbackId, const std::string& moduleIdentifier, const std::vector<std::string>& arguments,
                     const void* bytes = nullptr, unsigned long byteCount = 0)
    {
        qvinternal::NativeMessageHandler::fireNativeCallbackFromPlatform(
            sNativeMessageReceiver, callbackId, moduleIdentifier.c_str(), &arguments, bytes, byteCount);
    }

    static int getNativeMessageReceiver() { return sNativeMessageReceiver; }

    // The bridge functions' part of creating a module: the platform wrapper's temporary dictionary
    // is the backend data, cleared afterwards.
    static bool createModuleFromBridge(const char* moduleIdentifier, const char* platformClass)
    {
        const BackendData* data = FrameworkWrapper::getTempBackendData();
        const bool created = D::createModule(FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier),
                                             FrameworkWrapperInterop::generateNSStringFromCString(platformClass),
                                             data != nullptr ? *data : BackendData());
        FrameworkWrapper_clearDictionary();
        return created;
    }

protected:
    // Read by fire() on any thread.
    inline static std::atomic<int> sNativeMessageReceiver{0};
    inline static std::map<std::string, BackendPointer> sBackends;
};

}  // namespace qvplatform
