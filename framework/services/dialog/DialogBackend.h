#pragma once

#include "framework/core/PlatformBackend.h"

#include <cstdint>

namespace qvinternal {

// A platform backend of the native dialog service. Requests and checks are answered at once on the
// calling thread; set-up, dispose and button presses sent from code run as main-queue tasks. It
// reports pressed buttons through qvplatform::DialogManager::fireOnDialogButtonPressed.
class DialogBackend : public PlatformBackend {
public:
    virtual bool requestDialog(int64_t type) = 0;
    virtual bool checkShowDialog(int64_t type) = 0;
    virtual void sendDialogButtonPressed(int button) = 0;
};

}  // namespace qvinternal
