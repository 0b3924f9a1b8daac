#pragma once

#include "framework/services/ServiceDispatcher.h"
#include "framework/services/input/InputBackend.h"

#include <string>

namespace qvplatform {

// The platform half of the input service. Controllers are reported through the connectors, so no
// receiver id is kept.
class InputManager : public ServiceDispatcher<InputManager, qvinternal::InputBackend> {
public:
    static void configure(int receiverId);
    static void update(const std::string& moduleIdentifier);
};

}  // namespace qvplatform

// The bridge between qvinternal::InputConnectorObjC and the platform half.
void InputManager_configure(int receiverId);
bool InputManager_createModule(const char* moduleIdentifier, const char* platformClass);
void InputManager_initModule(const char* moduleIdentifier);
void InputManager_disposeModule(const char* moduleIdentifier);
void InputManager_update(const char* moduleIdentifier);
