#pragma once

#include "engine/base/KTObject.h"
#include "framework/core/AbstractBackendConnector.h"

#include <string>

namespace qvutil {
class InputManager;
}

namespace qvinternal {

// Base of the connectors of the game-controller input service: the service operations one module performs.
class InputConnector : public AbstractBackendConnector<qvutil::InputManager>, public kite::KTObject {
public:
    InputConnector(const std::string& moduleIdentifier, const std::string& backendType,
                   const std::string& platformClass, PlatformData platformData)
        : AbstractBackendConnector<qvutil::InputManager>(moduleIdentifier, backendType, platformClass, platformData)
    {
    }

    virtual void update() = 0;
};

}  // namespace qvinternal
