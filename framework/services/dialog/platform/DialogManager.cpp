/*
 * Passes dialog calls from the C bridge to the backend of the named module and sends button
 * presses back to the service. The bridge functions at the end turn C strings into std::string and
 * call the class, which finds the backend through its ServiceDispatcher base. Requests and checks
 * return a result, so they call the backend directly, while a button press needs none and is
 * handed to queue().
 */
#include "framework/services/dialog/platform/DialogManager.h"

#include "framework/services/dialog/DialogManager.h"

namespace {
std::string text(const char* value)
{
    return FrameworkWrapperInterop::generateNSStringFromCString(value);
}
}  // namespace

namespace qvplatform {

using qvinternal::DialogBackend;

bool DialogManager::requestDialog(const std::string& moduleIdentifier, int64_t type)
{
    BackendPointer backend = backendFor(moduleIdentifier);
    // Without a backend the call is skipped and the answer is false, the same as a refusal by the
    // backend.
    return backend && backend->requestDialog(type);
}

bool DialogManager::checkShowDialog(const std::string& moduleIdentifier, int64_t type)
{
    BackendPointer backend = backendFor(moduleIdentifier);
    return backend && backend->checkShowDialog(type);
}

void DialogManager::sendDialogButtonPressed(const std::string& moduleIdentifier, int button)
{
    queue(moduleIdentifier, [button](DialogBackend& backend) { backend.sendDialogButtonPressed(button); });
}

void DialogManager::fireOnDialogButtonPressed(const std::string& moduleIdentifier, int button)
{
    // The button number travels as decimal text, so button 1 arrives as "1".
    fire(qvutil::DialogManager::kCallbackButtonPressed, moduleIdentifier, {std::to_string(button)});
}

}  // namespace qvplatform

void DialogManager_configure(int receiverId)
{
    qvplatform::DialogManager::configure(receiverId);
}

bool DialogManager_createModule(const char* moduleIdentifier, const char* platformClass)
{
    // The raw C strings go on as they are, without the text() conversion the other calls use.
    return qvplatform::DialogManager::createModuleFromBridge(moduleIdentifier, platformClass);
}

void DialogManager_initModule(const char* moduleIdentifier)
{
    qvplatform::DialogManager::initModule(text(moduleIdentifier));
}

void DialogManager_disposeModule(const char* moduleIdentifier)
{
    qvplatform::DialogManager::disposeModule(text(moduleIdentifier));
}

bool DialogManager_requestDialog(const char* moduleIdentifier, int type)
{
    return qvplatform::DialogManager::requestDialog(text(moduleIdentifier), type);
}

bool DialogManager_checkShowDialog(const char* moduleIdentifier, int type)
{
    return qvplatform::DialogManager::checkShowDialog(text(moduleIdentifier), type);
}

void DialogManager_sendDialogButtonPressed(const char* moduleIdentifier, int button)
{
    qvplatform::DialogManager::sendDialogButtonPressed(text(moduleIdentifier), button);
}
