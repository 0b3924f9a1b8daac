/*
 * Builds a key map with no mappings, flagged for raw trigger values.
 */
#include "framework/services/input/platform/AppleKeyMap.h"

namespace qvplatform {

AppleKeyMap::AppleKeyMap() : KeyMap("none", "none", "Apple Keymap", qvutil::InputTypes::LAYOUT_APPLE)
{
    setFlags(FLAG_RAW_TRIGGERS);
}

}  // namespace qvplatform
