#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/dialog/DialogBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the native dialog service.
class DialogManager : public ServiceDispatcher<DialogManager, qvinternal::DialogBackend> {
public:
    // Answered at once by the module's backend; false for a module without one.
    static bool requestDialog(const std::string& moduleIdentifier, int64_t type);
    static bool checkShowDialog(const std::string& moduleIdentifier, int64_t type);
    static void sendDialogButtonPressed(const std::string& moduleIdentifier, int button);

    // A backend's report of a pressed button; any thread.
    static void fireOnDialogButtonPressed(const std::string& moduleIdentifier, int button);
};

}  // namespace qvplatform

// The bridge between qvinternal::DialogConnectorObjC and the platform half.
void DialogManager_configure(int receiverId);
bool DialogManager_createModule(const char* moduleIdentifier, const char* platformClass);
void DialogManager_initModule(const char* moduleIdentifier);
void DialogManager_disposeModule(const char* moduleIdentifier);
bool DialogManager_requestDialog(const char* moduleIdentifier, int type);
bool DialogManager_checkShowDialog(const char* moduleIdentifier, int type);
void DialogManager_sendDialogButtonPressed(const char* moduleIdentifier, int button);
