#pragma once

#include "framework/services/input/InputBackend.h"

#include <string>

namespace kite {
class KTGameController;
}

namespace qvinternal {
class InputConnector;
}

namespace qvutil {
class InputDevice;
}

namespace qvplatform {

class AppleKeyMap;

// The input backend of type "system": follows the game controllers the engine reports and makes
// each one a device of the module. Runs on the platform's main thread.
class InputBackendSystem : public qvinternal::InputBackend {
public:
    ~InputBackendSystem() override;

    static constexpr const char* kClassName = "InputBackendSystem";

    // Makes the class known to the service dispatchers.
    static void registerBackendClass();

    // Reads no backend data; never fails.
    bool initWithModuleIdentifier(const std::string& moduleIdentifier, const BackendData& backendData) override;
    void setup() override;
    void dispose() override;
    void update() override;

    void onControllerConnected(kite::KTGameController* controller);
    void onControllerDisconnected(kite::KTGameController* controller);
    // A new device (reference held by the caller) or null when the controller is no gamepad.
    qvutil::InputDevice* checkController(kite::KTGameController* controller);

private:
    bool isDisposing() const;

    std::string mModuleIdentifier;
    bool mHasControllerAPI = false;
    qvinternal::InputConnector* mNativeConnector = nullptr;
    AppleKeyMap* mKeyMap = nullptr;
};

}  // namespace qvplatform
