/*
 * Attaches a controller glyph component to a button and resets the input devices that are
 * connected.
 */
#include "game/ui/SceneHelpers.h"

#include <string>

#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "game/ui/ControllerButtonComponent.h"
#include "game/ui/MenuButton.h"

namespace ashvale {

void addControllerGlyph(MenuButton* button)
{
    if (button != nullptr) {
        button->addButtonComponent(new ControllerButtonComponent(button, 'a', false, 0.0f, 0.0f, false, 1.0f));
    }
}

void resetConnectedDevices()
{
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    for (const std::string& identifier : input->getConnectedDevices("")) {
        // Devices are looked up again by identifier, and one that yields no device is skipped, so
        // the rest are still reset.
        if (qvutil::InputDevice* device = input->getDeviceForIdentifier(identifier, "")) {
            device->resetDevice();
        }
    }
}

} // namespace ashvale
