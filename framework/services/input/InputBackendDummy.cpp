/*
 * Gives a module without a working connector an input backend whose per-frame update does nothing.
 */
#include "framework/services/input/InputBackendDummy.h"

#include "framework/services/input/InputManager.h"

namespace qvinternal {

InputBackendDummy::InputBackendDummy(const std::string& moduleIdentifier)
    : InputConnector(moduleIdentifier, "dummy", "", PlatformData())
{
}

void InputBackendDummy::update() {}

}  // namespace qvinternal
