/*
 * Registers the InputProvider module of type "system" for all platforms, then stores the text
 * "none" under each of seven backend data keys. The module is created first because the data is
 * addressed to it by name.
 */
#include "framework/services/input/InputManager.h"

namespace qvinternal {

void readInputManagerConfiguration(qvutil::InputManager* manager)
{
    const qvutil::Framework::Platform all = qvutil::Framework::PLATFORM_ALL;
    manager->createModule("InputProvider", "system", all);
    for (const char* key :
         {"inputmanager.debug.logs", "inputmanager.supports.handheld", "inputmanager.supports.fullkey",
          "inputmanager.supports.joydual", "inputmanager.supports.joyleft", "inputmanager.supports.joyright",
          "inputmanager.joycon.holdtype.vertical"}) {
        manager->setBackendData("InputProvider", key, "none", all);
    }
}

}  // namespace qvinternal
