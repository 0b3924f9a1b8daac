#pragma once

#include "framework/services/input/InputConnector.h"

namespace qvinternal {

// The input connector whose module runs a platform backend of the given class.
class InputConnectorObjC : public InputConnector {
public:
    InputConnectorObjC(const std::string& moduleIdentifier, const std::string& backendType,
                       const std::string& platformClass);

    // Queues the backend's poll on the platform's main queue.
    void update() override;
};

}  // namespace qvinternal
