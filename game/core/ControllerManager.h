#ifndef ASHVALE_CORE_CONTROLLERMANAGER_H
#define ASHVALE_CORE_CONTROLLERMANAGER_H

#include <cstdint>
#include <string>

#include "framework/services/input/InputDelegate.h"

namespace ashvale {

// The game's one listener for game controllers: keeps whether one is connected and its player,
// and turns connections and keys into game events (98/99 for the focus handlers, 100/101 and
// 102/103 for the mission scripts). Lives from the splash sequence to the end of the process.
class ControllerManager : public qvutil::InputDelegate {
public:
    ~ControllerManager() override;

    // Does nothing when the manager exists.
    static void createControllerManager();
    // Null before createControllerManager.
    static ControllerManager* sharedInstance();
    // A controller is connected (false before the manager exists).
    static bool isConnected();
    bool initControllerManager();
    void dispose();

    void onDeviceConnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onDeviceDisconnected(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onPausePressed(const std::string& moduleIdentifier, qvutil::InputDevice* device) override;
    void onGamepadButtonPressed(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                qvutil::InputTypes::KeyCodes key) override;
    void onGamepadButtonReleased(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                                 qvutil::InputTypes::KeyCodes key) override;
    void onGamepadAxisChanged(const std::string& moduleIdentifier, qvutil::InputDevice* device,
                              qvutil::InputTypes::Axes axis, float value, float previousValue) override;

    // A controller is connected.
    bool connected = false;
    // The player moved a menu's focus with the keyboard: the focus shows from then on, as with a
    // controller, but no controller glyphs do.
    bool keyboardFocus = false;
    // Cleared while a system screen or an overlay covers the game; focus handlers then ignore keys.
    bool inputEnabled = false;
    // The player of the controller whose stick the focus handlers read.
    int32_t playerIndex = -1;

private:
    ControllerManager() = default;

    static ControllerManager* instance;
};

} // namespace ashvale

#endif
