/*
 * Maps module identifiers to platform backends and passes the service's calls on to them. The
 * bridge functions at the end convert the connector's C strings and call the class. A module has
 * to be created first, since the other module calls do nothing when its backend is not found.
 * Setup, check and dispose are queued with runOnGLThread, and answers leave through the native
 * callback.
 */
#include "framework/services/expansion/platform/ExpansionFileManager.h"

#include "framework/core/Framework.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/platform/FrameworkWrapper.h"
#include "framework/services/expansion/ExpansionFileBackend.h"

namespace qvplatform {

namespace {
const int kCallbackExpansionFileAvailable = 0;
}  // namespace

int ExpansionFileManager::sNativeMessageReceiver = 0;
std::map<std::string, std::shared_ptr<qvinternal::ExpansionFileBackend>> ExpansionFileManager::sBackends;

// Empties the backend map as well, so modules have to be created after this call.
void ExpansionFileManager::configure(int receiverId)
{
    sNativeMessageReceiver = receiverId;
    sBackends.clear();
}

bool ExpansionFileManager::createModule(const std::string& moduleIdentifier, const std::string& className,
                                        const std::map<std::string, std::string>& backendData)
{
    std::shared_ptr<qvinternal::ExpansionFileBackend> backend(
        dynamic_cast<qvinternal::ExpansionFileBackend*>(qvinternal::PlatformBackend::createBackend(className)));
    // The cast gives null for a class that is not an ExpansionFileBackend. Only a backend whose
    // init succeeded is stored, so later lookups cannot find a refused one.
    if (!backend || !backend->initWithModuleIdentifier(moduleIdentifier, backendData)) {
        printNativeLog(4, ("Failed to create backend " + className).c_str());
        return false;
    }
    sBackends[moduleIdentifier] = backend;
    return true;
}

void ExpansionFileManager::initModule(const std::string& moduleIdentifier)
{
    if (std::shared_ptr<qvinternal::ExpansionFileBackend> backend = backendFor(moduleIdentifier)) {
        // The task holds its own reference, so the backend outlives a removal from the map before
        // the task runs.
        qvutil::Framework::runOnGLThread([backend]() { backend->setup(); });
    }
}

void ExpansionFileManager::disposeModule(const std::string& moduleIdentifier)
{
    auto found = sBackends.find(moduleIdentifier);
    if (found == sBackends.end()) {
        return;
    }
    // The queued task holds the last reference until dispose has run.
    std::shared_ptr<qvinternal::ExpansionFileBackend> backend = found->second;
    // Erased at once, so later calls find no backend even while its dispose is still queued.
    sBackends.erase(found);
    qvutil::Framework::runOnGLThread([backend]() { backend->dispose(); });
}

void ExpansionFileManager::checkForExpansionFiles(const std::string& moduleIdentifier)
{
    if (std::shared_ptr<qvinternal::ExpansionFileBackend> backend = backendFor(moduleIdentifier)) {
        qvutil::Framework::runOnGLThread([backend]() { backend->checkForExpansionFiles(); });
    }
}

void ExpansionFileManager::fireOnExpansionFileAvailable(const std::string& moduleIdentifier, const std::string& value)
{
    // The service's manager reads the value from the first argument.
    const std::vector<std::string> arguments{value};
    qvinternal::NativeMessageHandler::fireNativeCallbackFromPlatform(
        sNativeMessageReceiver, kCallbackExpansionFileAvailable, moduleIdentifier.c_str(), &arguments);
}

std::shared_ptr<qvinternal::ExpansionFileBackend> ExpansionFileManager::backendFor(const std::string& moduleIdentifier)
{
    auto found = sBackends.find(moduleIdentifier);
    return found != sBackends.end() ? found->second : nullptr;
}

}  // namespace qvplatform

void ExpansionFileManager_configure(int receiverId)
{
    qvplatform::ExpansionFileManager::configure(receiverId);
}

bool ExpansionFileManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    // The backend data does not fit the bridge's C string parameters, so it is picked up from the
    // wrapper's temporary store. A null store counts as empty data.
    const std::map<std::string, std::string>* data = FrameworkWrapper::getTempBackendData();
    const bool created = qvplatform::ExpansionFileManager::createModule(
        FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier),
        FrameworkWrapperInterop::generateNSStringFromCString(platformClass),
        data != nullptr ? *data : std::map<std::string, std::string>());
    // Cleared whether or not creation succeeded, so that the next module does not inherit this
    // one's data, and only after createModule has used it.
    FrameworkWrapper_clearDictionary();
    return created;
}

void ExpansionFileManager_initModule(const char* moduleIdentifier)
{
    qvplatform::ExpansionFileManager::initModule(
        FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}

void ExpansionFileManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::ExpansionFileManager::disposeModule(
        FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}

void ExpansionFileManager_checkForExpansionFiles(const char* moduleIdentifier)
{
    qvplatform::ExpansionFileManager::checkForExpansionFiles(
        FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}
