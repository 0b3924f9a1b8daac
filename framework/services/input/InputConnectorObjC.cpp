/*
 * Binds the shared connector to the platform's input backend by handing it that backend's
 * configure, create, init and dispose functions, and forwards each frame's update to the backend
 * under the module's identifier, with no state kept here.
 */
#include "framework/services/input/InputConnectorObjC.h"

#include "framework/services/input/InputManager.h"
#include "framework/services/input/platform/InputManager.h"

namespace qvinternal {

InputConnectorObjC::InputConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                                       const std::string& platformClass)
    : InputConnector(moduleIdentifier, backendType, platformClass,
                     PlatformData::bridge(InputManager_configure, InputManager_createModule, InputManager_initModule,
                                          InputManager_disposeModule))
{
}

void InputConnectorObjC::update()
{
    InputManager_update(moduleIdentifier.c_str());
}

}  // namespace qvinternal
