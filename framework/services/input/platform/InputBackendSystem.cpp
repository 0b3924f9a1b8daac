/*
 * Turns the engine's controller arrivals and departures into device events on the module's
 * connector. After initWithModuleIdentifier has stored the module and started controller support,
 * setup creates the shared key map, subscribes, and reports the controllers already present. Both
 * early and late arrivals go through onControllerConnected, which wraps a usable controller in an
 * InputDevicePlatform. The instance id as text ties a later disconnect to that device.
 */
#include "framework/services/input/platform/InputBackendSystem.h"

#include "engine/platform/KTGameController.h"
#include "framework/core/Convert.h"
#include "framework/services/input/InputConnector.h"
#include "framework/services/input/platform/AppleKeyMap.h"
#include "framework/services/input/platform/InputDevicePlatform.h"
#include "framework/services/input/platform/InputManager.h"

namespace qvplatform {

using kite::KTGameController;

namespace {

// SDL may know no name for a pad.
const char* const kUnnamedVendor = "Game Controller";

std::string identifierOf(KTGameController* controller)
{
    return qvutil::toString(controller->getInstanceId());
}

}  // namespace

// A backend dropped without dispose must not stay subscribed.
InputBackendSystem::~InputBackendSystem()
{
    KTGameController::removeObserver(this);
    if (mKeyMap != nullptr) {
        mKeyMap->release();
    }
}

void InputBackendSystem::registerBackendClass()
{
    qvinternal::PlatformBackend::registerBackendClass(kClassName, []() { return new InputBackendSystem(); });
}

bool InputBackendSystem::initWithModuleIdentifier(const std::string& moduleIdentifier,
                                                  const BackendData& /*backendData*/)
{
    mModuleIdentifier = moduleIdentifier;
    // Failure here is remembered, not returned: the backend still exists, but setup then reports
    // no controllers.
    mHasControllerAPI = KTGameController::startControllerSupport();
    return true;
}

void InputBackendSystem::setup()
{
    // Has to exist before any controller is handled, since checkController passes it to each new
    // device.
    mKeyMap = new AppleKeyMap();
    mNativeConnector = qvinternal::InputConnector::getModule(mModuleIdentifier);
    // The controller callbacks use mNativeConnector without a null check, so there must be no
    // subscription unless it is set.
    if (!mHasControllerAPI || mNativeConnector == nullptr) {
        return;
    }
    KTGameController::addObserver(
        this, [this](KTGameController* controller) { onControllerConnected(controller); },
        [this](KTGameController* controller) { onControllerDisconnected(controller); });
    for (KTGameController* controller : KTGameController::controllers()) {
        onControllerConnected(controller);
    }
}

void InputBackendSystem::dispose()
{
    if (mKeyMap != nullptr) {
        mKeyMap->release();
        // Cleared so that the destructor doesn't release it a second time.
        mKeyMap = nullptr;
    }
    KTGameController::removeObserver(this);
}

void InputBackendSystem::update() {}

// The module leaves the dispatcher, and its connector goes, before the disposal task runs; a
// controller that comes or goes in between is nobody's.
bool InputBackendSystem::isDisposing() const
{
    return InputManager::backendFor(mModuleIdentifier).get() != this;
}

void InputBackendSystem::onControllerConnected(KTGameController* controller)
{
    if (isDisposing()) {
        return;
    }
    if (qvutil::InputDevice* device = checkController(controller)) {
        mNativeConnector->fireOnDeviceConnected(device);
        // Drops the reference checkController handed over; the device lives on only if someone
        // else retained it.
        device->release();
    }
}

void InputBackendSystem::onControllerDisconnected(KTGameController* controller)
{
    if (isDisposing()) {
        return;
    }
    mNativeConnector->fireOnDeviceDisconnected(identifierOf(controller));
}

qvutil::InputDevice* InputBackendSystem::checkController(KTGameController* controller)
{
    // An extended profile wins over a basic one. An unnamed extended pad becomes "Game Controller
    // Extended Gamepad"; a controller with neither profile gives no device.
    const bool extended = controller->hasExtendedProfile();
    if (!extended && !controller->hasBasicProfile()) {
        return nullptr;
    }
    const std::string vendor = controller->getVendorName().empty() ? kUnnamedVendor : controller->getVendorName();
    const std::string name = vendor + (extended ? " Extended Gamepad" : " Basic Gamepad");
    return new qvinternal::InputDevicePlatform(controller, mModuleIdentifier, identifierOf(controller), name, mKeyMap);
}

}  // namespace qvplatform
