/*
 * Keeps the key maps and game controllers of one input module and answers button, axis and player
 * queries about them. create() loads the maps before it makes the default device, which needs one.
 * The platform then reports controllers, which join the device map with the key map matching their
 * ids, and a downloaded key map file can refresh them later. Disconnecting only notifies the
 * manager; removeDevice takes the entry out. keyMapLock guards the maps and deviceLock the
 * devices; where both are held, deviceLock is taken first.
 */
#include "framework/services/input/InputConnector.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/KTData.h"
#include "framework/core/NativeMessageHandler.h"
#include "framework/services/input/InputDevice.h"
#include "framework/services/input/InputManager.h"
#include "framework/services/input/KeyMap.h"
#include "framework/services/input/KeyMapParser.h"

#include <cmath>

namespace qvinternal {

const char* const REMOTE_KEYMAP_FILE = "qvinternal_remote_keymap.xml";

using qvutil::InputDevice;
using qvutil::KeyMap;
namespace InputTypes = qvutil::InputTypes;

namespace {

// The default device lives in its own field and is not an entry of the device map.
const char* const kDefaultDeviceIdentifier = "<internal>";
// Told to the manager when a download gave devices a model's own map; the manager ignores it.
const int kCallbackKeyMapsRefreshed = 7;

}  // namespace

InputConnector::InputConnector(const std::string& moduleIdentifier, const std::string& backendType,
                               const std::string& platformClass, PlatformData platformData)
    : AbstractBackendConnector<qvutil::InputManager>(moduleIdentifier, backendType, platformClass, platformData)
{
}

// Clears the liveness flag first, so a download finishing later leaves this object alone, then
// gives back the references held. The cached device list holds none of its own, so it is just
// cleared.
InputConnector::~InputConnector()
{
    *alive = false;
    if (defaultDevice != nullptr) {
        defaultDevice->release();
    }
    for (KeyMap* map : keyMaps) {
        map->release();
    }
    keyMaps.clear();
    for (auto& [identifier, device] : devices) {
        device->release();
    }
    devices.clear();
    cachedIdentifiers.clear();
    cachedDevices.clear();
}

bool InputConnector::create()
{
    // Order matters: getKeyMap falls back to the first map in the list. The second file is the one
    // saved by an earlier download.
    addKeyMapFromFile("keymap.xml");
    addKeyMapFromFile(kite::KTFileUtils::sharedFileUtils()->getWritablePath() + REMOTE_KEYMAP_FILE);
    if (keyMaps.empty()) {
        // Only when neither file gave a map, so that the fallback in getKeyMap has something to
        // return.
        addGenericKeyMap();
    }
    const auto data = qvutil::InputManager::sharedInstance()->getBackendData(moduleIdentifier);
    auto url = data.find(InputTypes::BACKEND_KEY_REMOTE_KEYMAP);
    if (url != data.end() && !url->second.empty()) {
        // The request may finish after this connector is gone. The callback therefore holds only a
        // weak token and touches this object only if the token still exists and is true.
        std::weak_ptr<bool> token = alive;
        qvutil::Framework::httpGetRequest(url->second, [this, token](int status, qvutil::KTData* body) {
            if (auto living = token.lock(); living && *living) {
                onRemoteKeyMapLoaded(status, body);
            }
        });
    }
    // With only the generic map loaded, ids "0000" and "0001" match nothing exactly, as that map
    // has product "0000", so the device gets it through the fallback to the first map.
    defaultDevice = new InputDevice(moduleIdentifier, kDefaultDeviceIdentifier, kDefaultDeviceIdentifier, "0000",
                                    "0001", getKeyMap("0000", "0001"));
    // Last, when the maps and the default device are in place.
    return AbstractBackendConnector<qvutil::InputManager>::create();
}

void InputConnector::addGenericKeyMap()
{
    // The reference from new passes to keyMaps and is released in the destructor.
    auto* map = new KeyMap("0000", "0000", "Generic Controller", InputTypes::LAYOUT_GENERIC);
    map->setFlags(KeyMap::FLAG_RAW_TRIGGERS);
    const std::pair<int32_t, InputTypes::KeyCodes> buttons[] = {
        {304, InputTypes::KEY_BUTTON_A},      {305, InputTypes::KEY_BUTTON_B},
        {307, InputTypes::KEY_BUTTON_X},      {308, InputTypes::KEY_BUTTON_Y},
        {310, InputTypes::KEY_SHOULDER_LEFT}, {311, InputTypes::KEY_SHOULDER_RIGHT},
        {317, InputTypes::KEY_THUMB_LEFT},    {318, InputTypes::KEY_THUMB_RIGHT},
    };
    // Raw codes outside the table stay unmapped, such as 306 and 309; raw 304 becomes
    // KEY_BUTTON_A.
    for (const auto& [raw, key] : buttons) {
        map->addButtonMapping(raw, key);
    }
    const std::pair<int32_t, InputTypes::Axes> axes[] = {
        {0, InputTypes::AXIS_LEFT_X},   {1, InputTypes::AXIS_LEFT_Y},         {11, InputTypes::AXIS_RIGHT_X},
        {14, InputTypes::AXIS_RIGHT_Y}, {17, InputTypes::AXIS_LEFT_TRIGGER}, {18, InputTypes::AXIS_RIGHT_TRIGGER},
    };
    for (const auto& [raw, axis] : axes) {
        map->addAxisMapping(raw, axis);
    }
    std::lock_guard<std::mutex> lock(keyMapLock);
    keyMaps.push_back(map);
}

void InputConnector::addKeyMapFromFile(const std::string& path)
{
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    // A missing file is normal here, as before the first download, so the popup is turned off for
    // the lookup and the previous setting is put back afterwards.
    const bool popup = files->isPopupNotify();
    files->setPopupNotify(false);
    const std::string fullPath = files->fullPathForFilename(path.c_str());
    files->setPopupNotify(popup);
    if (!files->isFileExist(fullPath)) {
        return;
    }

    kite::KTSAXParser parser;
    if (!parser.init("UTF-8")) {
        return;
    }
    // Devices made on the platform thread look maps up meanwhile.
    std::lock_guard<std::mutex> lock(keyMapLock);
    KeyMapParser reader(keyMaps);
    parser.setDelegator(&reader);
    parser.parseFile(fullPath);
}

// Both ids have to match exactly; otherwise the first map in the list serves as the default. Null
// is returned only when no map is loaded.
KeyMap* InputConnector::getKeyMap(const std::string& vendorId, const std::string& productId)
{
    std::lock_guard<std::mutex> lock(keyMapLock);
    for (KeyMap* map : keyMaps) {
        if (map->getVendorId() == vendorId && map->getProductId() == productId) {
            return map;
        }
    }
    return keyMaps.empty() ? nullptr : keyMaps.front();
}

// Rebuilds the flat lists used by the queries, with the default device first, and only after a
// device was added or removed.
void InputConnector::updateCache()
{
    if (!cacheDirty) {
        return;
    }
    // Cleared before the copy, so a change arriving meanwhile marks the lists for another rebuild
    // instead of being lost.
    cacheDirty = false;
    cachedIdentifiers.clear();
    cachedDevices.clear();
    cachedIdentifiers.push_back(defaultDevice->getIdentifier());
    cachedDevices.push_back(defaultDevice);
    std::lock_guard<std::mutex> lock(deviceLock);
    for (const auto& [identifier, device] : devices) {
        cachedIdentifiers.push_back(identifier);
        cachedDevices.push_back(device);
    }
}

std::vector<std::string> InputConnector::getConnectedDevices()
{
    updateCache();
    return cachedIdentifiers;
}

// Looks at the devices themselves instead of the cached lists. An index no device has gives an
// empty list.
std::vector<std::string> InputConnector::getDeviceForPlayer(int32_t playerIndex)
{
    std::vector<std::string> found;
    if (defaultDevice->getPlayerIndex() == playerIndex) {
        found.push_back(defaultDevice->getIdentifier());
    }
    std::lock_guard<std::mutex> lock(deviceLock);
    for (const auto& [identifier, device] : devices) {
        if (device->getPlayerIndex() == playerIndex) {
            found.push_back(identifier);
        }
    }
    return found;
}

// The device map is searched first, then the default device; an unknown identifier gives null. No
// reference is added for the caller.
InputDevice* InputConnector::getDeviceForIdentifier(const std::string& deviceIdentifier)
{
    {
        std::lock_guard<std::mutex> lock(deviceLock);
        auto found = devices.find(deviceIdentifier);
        if (found != devices.end()) {
            return found->second;
        }
    }
    return deviceIdentifier == kDefaultDeviceIdentifier ? defaultDevice : nullptr;
}

// True as soon as one of the player's devices holds the key, since a player index can belong to
// several devices.
bool InputConnector::isButtonPressed(int32_t playerIndex, InputTypes::KeyCodes key)
{
    updateCache();
    for (InputDevice* device : cachedDevices) {
        if (device->getPlayerIndex() == playerIndex && device->isButtonPressed(key)) {
            return true;
        }
    }
    return false;
}

float InputConnector::getAxisState(int32_t playerIndex, InputTypes::Axes axis)
{
    updateCache();
    float result = 0.0f;
    // Lies below every absolute value, so the player's first device is taken even at rest. After
    // that the larger deflection wins with its sign kept: 0.5 and -0.8 give -0.8. On a tie the
    // earlier device stays, and without a device the result is 0.
    float best = -1000.0f;
    for (InputDevice* device : cachedDevices) {
        if (device->getPlayerIndex() != playerIndex) {
            continue;
        }
        const float value = device->getAxisValue(axis);
        if (std::fabs(value) > best) {
            result = value;
            best = std::fabs(value);
        }
    }
    return result;
}

void InputConnector::fireOnDeviceConnected(const std::string& deviceIdentifier, const std::string& deviceName,
                                           const std::string& vendorId, const std::string& productId)
{
    auto* device =
        new InputDevice(moduleIdentifier, deviceIdentifier, deviceName, vendorId, productId, getKeyMap(vendorId, productId));
    fireOnDeviceConnected(device);
    // Gives back the reference from new. The device map has retained its own, and a device refused
    // for an empty identifier is freed here.
    device->release();
}

void InputConnector::fireOnDeviceConnected(InputDevice* device)
{
    if (device == nullptr || device->getIdentifier().empty()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(deviceLock);
        // A new identifier creates a null entry here. Reporting the same object twice changes
        // nothing and sends no notice, while another object under the same identifier replaces the
        // old one.
        InputDevice*& entry = devices[device->getIdentifier()];
        if (entry == device) {
            return;
        }
        device->retain();
        if (entry != nullptr) {
            entry->release();
        }
        entry = device;
        cacheDirty = true;
    }
    // Outside the lock, because a query such as getDeviceForPlayer made in response would take
    // deviceLock again and block.
    qvutil::InputManager::sharedInstance()->fireOnDeviceConnected(moduleIdentifier, device->getIdentifier());
}

// Reports known devices only and leaves the entry in place, so the device can still be looked up
// until removeDevice is called.
void InputConnector::fireOnDeviceDisconnected(const std::string& deviceIdentifier)
{
    {
        std::lock_guard<std::mutex> lock(deviceLock);
        if (devices.count(deviceIdentifier) == 0) {
            return;
        }
    }
    qvutil::InputManager::sharedInstance()->fireOnDeviceDisconnected(moduleIdentifier, deviceIdentifier);
}

void InputConnector::fireOnPauseButtonPressed(const std::string& deviceIdentifier)
{
    qvutil::InputManager::sharedInstance()->fireOnPauseButtonPressed(moduleIdentifier, deviceIdentifier);
}

void InputConnector::fireOnResetKeys(const std::string& deviceIdentifier)
{
    // The lookup covers the default device too; unknown identifiers are ignored.
    if (InputDevice* device = getDeviceForIdentifier(deviceIdentifier)) {
        device->resetDevice();
    }
}

void InputConnector::removeDevice(const std::string& deviceIdentifier)
{
    std::lock_guard<std::mutex> lock(deviceLock);
    auto found = devices.find(deviceIdentifier);
    if (found == devices.end()) {
        return;
    }
    found->second->release();
    devices.erase(found);
    // The cached list still holds the released pointer, so it has to be rebuilt before the next
    // query reads it.
    cacheDirty = true;
}

void InputConnector::onRemoteKeyMapLoaded(int status, qvutil::KTData* body)
{
    // Any other status or an empty body keeps the maps already loaded and the saved file as it
    // was.
    if (status != 200 || body == nullptr || body->getSize() == 0) {
        return;
    }
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + REMOTE_KEYMAP_FILE;
    // Saved first, because the parser reads from a file and create() loads the same file again on
    // a later run.
    if (!kite::KTFileUtils::writeFileAtomically(path, body->getData(), body->getSize())) {
        return;
    }
    addKeyMapFromFile(path);
    std::vector<std::string> refreshed;
    {
        std::lock_guard<std::mutex> lock(deviceLock);
        for (auto& [identifier, device] : devices) {
            const bool wasGeneric = device->hasDefaultKeymap();
            // getKeyMap takes keyMapLock while deviceLock is held here. Code holding keyMapLock
            // must not ask for deviceLock, or the two can deadlock.
            device->refreshKeymap(getKeyMap(device->getVendorId(), device->getProductId()));
            // Only devices that moved from the default map to one of their own are reported; a
            // device that already had its own is refreshed silently.
            if (wasGeneric && !device->hasDefaultKeymap()) {
                refreshed.push_back(identifier);
            }
        }
    }
    if (!refreshed.empty()) {
        NativeMessageHandler::fireNativeCallback(qvutil::InputManager::sharedInstance()->getReceiverId(),
                                                 kCallbackKeyMapsRefreshed, moduleIdentifier, refreshed, 0, nullptr);
    }
}

InputConnector* InputConnector::getModule(const std::string& moduleIdentifier)
{
    return qvutil::InputManager::sharedInstance()->getModule(moduleIdentifier, true);
}

}  // namespace qvinternal
