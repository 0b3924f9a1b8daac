#pragma once

#include "framework/services/input/KeyMap.h"

namespace qvplatform {

// The key map shared by the system backend's devices. It maps nothing: those devices translate
// their controller's elements themselves; its triggers already read from 0 to 1.
class AppleKeyMap : public qvutil::KeyMap {
public:
    AppleKeyMap();
};

}  // namespace qvplatform
