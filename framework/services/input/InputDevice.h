#pragma once

#include "engine/base/KTObject.h"
#include "framework/services/input/InputTypes.h"

#include <atomic>
#include <string>

namespace qvutil {

class KeyMap;

// One game controller of an input module: its key states and axis values, kept up to date from
// the raw codes it reports, translated by its key map. Changes are queued for the input delegates.
// States are written on the thread that delivers the controller's input and read on the GL thread,
// hence atomic.
class InputDevice : public kite::KTObject {
public:
    InputDevice(const std::string& moduleIdentifier, const std::string& identifier, const std::string& deviceName,
                const std::string& vendorId, const std::string& productId, KeyMap* keyMap);
    ~InputDevice() override;

    const std::string& getModuleIdentifier() const { return moduleIdentifier; }
    const std::string& getDeviceName() const { return deviceName; }
    const std::string& getIdentifier() const { return identifier; }
    const std::string& getVendorId() const { return vendorId; }
    const std::string& getProductId() const { return productId; }
    InputTypes::Layouts getLayout() const;
    bool hasDefaultKeymap() const;
    KeyMap* getKeyMap() const { return keyMap; }
    int32_t getPlayerIndex() const { return playerIndex; }
    void setPlayerIndex(int32_t index) { playerIndex = index; }

    // False and 0 for codes and axes outside the valid ranges.
    virtual bool isButtonPressed(InputTypes::KeyCodes key);
    virtual float getAxisValue(InputTypes::Axes axis);

    // A raw button of the controller changed.
    void pressButton(int32_t rawCode, bool pressed);
    // A raw axis of the controller moved.
    void axisChanged(int32_t rawAxis, float value);
    // Codes and axes outside the valid ranges are ignored.
    void doButtonChange(InputTypes::KeyCodes key, bool pressed);
    void doAxisChange(InputTypes::Axes axis, float value);
    // Every axis to rest (0, triggers included) and every key released; the changes are reported.
    void resetDevice();
    void refreshKeymap(KeyMap* map);

private:
    // Stores an axis value already normalised and reports a change.
    void storeAxis(InputTypes::Axes axis, float value);

    std::string moduleIdentifier;
    std::string deviceName;
    int32_t playerIndex = 0;
    std::string identifier;
    std::string vendorId;
    std::string productId;
    std::atomic<bool> pressedStates[InputTypes::kKeyCodeLast + 1] = {};
    std::atomic<float> axisValues[InputTypes::kAxisLast + 1] = {};
    KeyMap* keyMap = nullptr;
};

}  // namespace qvutil
