/*
 * Clears the backends on configuring, queues each update as a task for one module's backend, and
 * offers free functions that bridge to the platform half. Those that take only a module identifier
 * convert it from a C string first, while InputManager_createModule hands its strings on
 * unchanged.
 */
#include "framework/services/input/platform/InputManager.h"

namespace qvplatform {

void InputManager::configure(int /*receiverId*/)
{
    sBackends.clear();
}

void InputManager::update(const std::string& moduleIdentifier)
{
    // The task captures no backend; it gets one as its argument when it runs.
    queue(moduleIdentifier, [](qvinternal::InputBackend& backend) { backend.update(); });
}

}  // namespace qvplatform

void InputManager_configure(int receiverId)
{
    qvplatform::InputManager::configure(receiverId);
}

bool InputManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    return qvplatform::InputManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void InputManager_initModule(const char* moduleIdentifier)
{
    qvplatform::InputManager::initModule(FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}

void InputManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::InputManager::disposeModule(FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}

void InputManager_update(const char* moduleIdentifier)
{
    qvplatform::InputManager::update(FrameworkWrapperInterop::generateNSStringFromCString(moduleIdentifier));
}
