#pragma once

#include "engine/base/KTObject.h"
#include "framework/core/AbstractBackendConnector.h"
#include "framework/services/input/InputTypes.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qvutil {
class InputDevice;
class InputManager;
class KeyMap;
class KTData;
}  // namespace qvutil

namespace qvinternal {

// The file of the key map downloaded from the module's "inputmanager.remote.keymap.url", in the
// writable folder.
extern const char* const REMOTE_KEYMAP_FILE;

// One input module: its devices by identifier, the built-in default device "<internal>" and the
// key maps that translate raw controller codes. Backends report controllers through it from the
// platform thread; the input manager asks it about devices and players on the GL thread.
class InputConnector : public AbstractBackendConnector<qvutil::InputManager>, public kite::KTObject {
public:
    InputConnector(const std::string& moduleIdentifier, const std::string& backendType,
                   const std::string& platformClass, PlatformData platformData);
    ~InputConnector() override;

    // Loads the key maps (bundle, earlier download, else the generic map), starts the download of
    // the remote key map when configured, makes the default device, then the platform backend.
    bool create() override;
    virtual void update() = 0;

    // Appends the key maps of the file, found through the search paths; a missing or broken file
    // adds nothing (or what was read before the fault), silently.
    void addKeyMapFromFile(const std::string& path);
    // The map for these ids, else the first map of the list (null while there is none).
    qvutil::KeyMap* getKeyMap(const std::string& vendorId, const std::string& productId);

    // Empty until a controller has connected; then "<internal>" first.
    std::vector<std::string> getConnectedDevices();
    qvutil::InputDevice* getDefaultDevice() const { return defaultDevice; }
    std::vector<std::string> getDeviceForPlayer(int32_t playerIndex);
    qvutil::InputDevice* getDeviceForIdentifier(const std::string& deviceIdentifier);
    bool isButtonPressed(int32_t playerIndex, qvutil::InputTypes::KeyCodes key);
    // The value of largest magnitude among the player's devices; the earlier device wins a tie.
    float getAxisState(int32_t playerIndex, qvutil::InputTypes::Axes axis);

    // Platform side, any thread: a controller came, went, pressed pause or must be reset.
    void fireOnDeviceConnected(const std::string& deviceIdentifier, const std::string& deviceName,
                               const std::string& vendorId, const std::string& productId);
    void fireOnDeviceConnected(qvutil::InputDevice* device);
    void fireOnDeviceDisconnected(const std::string& deviceIdentifier);
    void fireOnPauseButtonPressed(const std::string& deviceIdentifier);
    void fireOnResetKeys(const std::string& deviceIdentifier);
    // GL thread, after the disconnect was dispatched.
    void removeDevice(const std::string& deviceIdentifier);

    // The downloaded key map arrived (GL thread): stored, loaded, and the devices given the
    // best map now known.
    void onRemoteKeyMapLoaded(int status, qvutil::KTData* body);

    // The input manager's connector for the module.
    static InputConnector* getModule(const std::string& moduleIdentifier);

private:
    void updateCache();
    void addGenericKeyMap();

    std::mutex deviceLock;
    std::mutex keyMapLock;
    std::map<std::string, qvutil::InputDevice*> devices;
    std::vector<qvutil::KeyMap*> keyMaps;
    bool cacheDirty = false;
    std::vector<std::string> cachedIdentifiers;
    std::vector<qvutil::InputDevice*> cachedDevices;
    qvutil::InputDevice* defaultDevice = nullptr;
    // The manager deletes connectors outright, so a download in flight asks this whether its
    // connector still exists.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace qvinternal
