/*
 * Tracks whether a controller is connected and which player's stick counts, and passes connections
 * and buttons on as game events. createControllerManager() must come first, since it registers the
 * one instance as a delegate of the input service, whose callbacks then drive everything else.
 * Connecting and disconnecting update the connected flag and playerIndex, which other code reads
 * directly. Button callbacks change no state and only send events, and only while no service
 * overlay shows.
 */
#include "game/core/ControllerManager.h"

#include "framework/platform/ServiceOverlay.h"

#include <vector>

#include "engine/base/KTLog.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Utility.h"

namespace ashvale {

ControllerManager* ControllerManager::instance = nullptr;

namespace {

// The real controllers of the input service: its list begins with its own default device.
std::vector<std::string> controllerIdentifiers()
{
    std::vector<std::string> identifiers = qvutil::InputManager::sharedInstance()->getConnectedDevices("");
    // Erasing from an empty vector is undefined, so an empty list is returned as it is.
    if (!identifiers.empty()) {
        identifiers.erase(identifiers.begin());
    }
    return identifiers;
}

}  // namespace

ControllerManager::~ControllerManager()
{
    connected = false;
    // Clearing the pointer lets sharedInstance() return null and createControllerManager() build a
    // new manager after dispose().
    if (instance == this) {
        instance = nullptr;
    }
}

void ControllerManager::createControllerManager()
{
    if (instance != nullptr) {
        return;
    }
    instance = new ControllerManager();
    instance->initControllerManager();
}

ControllerManager* ControllerManager::sharedInstance()
{
    return instance;
}

bool ControllerManager::isConnected()
{
    return instance != nullptr && instance->connected;
}

bool ControllerManager::initControllerManager()
{
    qvutil::InputManager* input = qvutil::InputManager::sharedInstance();
    input->addDelegate(this, "");
    // A controller found here sets the state without sending events 98 or 100; those come from
    // onDeviceConnected().
    const std::vector<std::string> controllers = controllerIdentifiers();
    connected = !controllers.empty();
    // Without this a pad paired before start would leave the stick reading player -1, nobody.
    if (qvutil::InputDevice* device = connected ? input->getDeviceForIdentifier(controllers.front(), "") : nullptr) {
        playerIndex = device->getPlayerIndex();
    }
    return true;
}

void ControllerManager::dispose()
{
    // Must come before the delete, or the input service would keep a pointer to a dead delegate.
    // The caller must not use the manager afterwards.
    qvutil::InputManager::sharedInstance()->removeDelegate(this, "");
    connected = false;
    delete this;
}

void ControllerManager::onDeviceConnected(const std::string&, qvutil::InputDevice* device)
{
    kite::KTLog("ControllerManager::onDeviceConnected() : deviceName = %s, playerIndex = %d",
                device->getDeviceName().c_str(), device->getPlayerIndex());
    // The state is set before the events go out, so a handler that reads it finds the new
    // controller. The latest controller to connect takes over the stick.
    connected = true;
    playerIndex = device->getPlayerIndex();
    kite::KTLog("deviceIndex %i", playerIndex);
    sendGameEvent(98);
    Utility::disableDisplayTimeout();
    sendGameEvent(100);
}

// The leaving device is still listed while its disconnect is told; another controller that stays
// keeps the game connected and takes over the stick.
void ControllerManager::onDeviceDisconnected(const std::string&, qvutil::InputDevice* device)
{
    for (const std::string& identifier : controllerIdentifiers()) {
        qvutil::InputDevice* other = qvutil::InputManager::sharedInstance()->getDeviceForIdentifier(identifier, "");
        // Skips the leaving device, which is still in the list. If players 0 and 1 have
        // controllers and player 0's leaves, playerIndex becomes 1 and neither 99 nor 101 is sent.
        if (other != nullptr && other != device) {
            playerIndex = other->getPlayerIndex();
            Utility::enableDisplayTimeout();
            return;
        }
    }
    connected = false;
    sendGameEvent(99);
    Utility::enableDisplayTimeout();
    sendGameEvent(101);
}

void ControllerManager::onPausePressed(const std::string&, qvutil::InputDevice*) {}

void ControllerManager::onGamepadButtonPressed(const std::string&, qvutil::InputDevice*,
                                               qvutil::InputTypes::KeyCodes key)
{
    // A service's own screen (store sheet, advert, achievements) has the pad while it shows.
    if (!qvplatform::ServiceOverlay::isAnyShown()) {
        sendGameEvent(102, key);
    }
    kite::KTLog("ControllerManager::onGamepadButtonPressed");
}

void ControllerManager::onGamepadButtonReleased(const std::string&, qvutil::InputDevice*,
                                                qvutil::InputTypes::KeyCodes key)
{
    if (!qvplatform::ServiceOverlay::isAnyShown()) {
        sendGameEvent(103, key);
    }
}

// Axis changes send no event; the focus handlers read the stick of playerIndex instead.
void ControllerManager::onGamepadAxisChanged(const std::string&, qvutil::InputDevice*, qvutil::InputTypes::Axes, float,
                                             float)
{
}

}  // namespace ashvale
