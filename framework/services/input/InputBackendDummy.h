#pragma once

#include "framework/services/input/InputConnector.h"

namespace qvinternal {

// The no-op backend of the game-controller input service, run by every module without a working connector.
class InputBackendDummy : public InputConnector {
public:
    explicit InputBackendDummy(const std::string& moduleIdentifier);

    void update() override;
};

}  // namespace qvinternal
