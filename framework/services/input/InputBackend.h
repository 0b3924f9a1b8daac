#pragma once

#include "framework/core/PlatformBackend.h"

namespace qvinternal {

// A platform backend of the input service. It reports controllers through its module's
// qvinternal::InputConnector (InputConnector::getModule), not through numbered callbacks.
class InputBackend : public PlatformBackend {
public:
    // Once per frame, in a main-queue task.
    virtual void update() = 0;
};

}  // namespace qvinternal
