#include "framework/services/input/InputManager.h"

#include "framework/services/input/InputBackendDummy.h"

namespace qvutil {

InputManager::InputManager() : AbstractManager("InputManager")
{
    qvinternal::readInputManagerConfiguration(this);
}

// A purged manager leaves no hook behind that would reach it.
InputManager::~InputManager()
{
    if (initialized) {
        Framework::setInputUpdateFunction(nullptr);
    }
}

qvinternal::InputConnector* InputManager::createDummyConnector(const std::string& moduleIdentifier)
{
    return new qvinternal::InputBackendDummy(moduleIdentifier);
}

bool InputManager::onNativeCallback(int /*callbackId*/, const std::string& /*moduleIdentifier*/,
                                    const std::vector<std::string>& /*arguments*/, unsigned long /*dataLength*/,
                                    char* /*data*/)
{
    return false;
}

void InputManager::init()
{
    if (initialized) {
        return;
    }
    Framework::setInputUpdateFunction([this]() { update(); });
    AbstractManager::init();
}

void InputManager::update()
{
    for (auto& [identifier, connector] : modules) {
        connector->update();
    }
}

}  // namespace qvutil
