#pragma once

#include "framework/core/AbstractManager.h"
#include "framework/services/input/InputConnector.h"
#include "framework/services/input/InputDelegate.h"

namespace qvutil {

// The game-controller input service.
class InputManager : public qvinternal::AbstractManager<InputManager, qvinternal::InputConnector, InputDelegate> {
public:
    InputManager();
    ~InputManager() override;

    qvinternal::InputConnector* createDummyConnector(const std::string& moduleIdentifier) override;
    bool onNativeCallback(int callbackId, const std::string& moduleIdentifier,
                          const std::vector<std::string>& arguments, unsigned long dataLength, char* data) override;
    // Installs the per-frame update as the framework's input hook, then makes the connectors.
    void init() override;

private:
    // Once per frame: every connector polls its devices.
    void update();
};

}  // namespace qvutil

namespace qvinternal {

// The modules this system declares for the game-controller input service, with their backend data.
void readInputManagerConfiguration(qvutil::InputManager* manager);

}  // namespace qvinternal
