#pragma once

#include "engine/base/KTObject.h"
#include "framework/services/input/InputTypes.h"

#include <map>
#include <string>

namespace qvutil {

// Translates one controller model's raw button and axis codes into the framework's key codes and
// axes. Vendor and product id "0000" mark the generic map.
class KeyMap : public kite::KTObject {
public:
    // Bit 1: the model reports its triggers from 0 to 1, so their values are stored unchanged.
    static constexpr int32_t FLAG_RAW_TRIGGERS = 1;

    KeyMap(const std::string& vendorId, const std::string& productId, const std::string& name,
           InputTypes::Layouts layout);

    void addButtonMapping(int32_t rawCode, InputTypes::KeyCodes key);
    void addButtonToAxisMapping(int32_t rawCode, InputTypes::Axes axis);
    void addAxisMapping(int32_t rawAxis, InputTypes::Axes axis);
    void addAxisToButtonMapping(int32_t rawAxis, InputTypes::KeyCodes negativeKey, InputTypes::KeyCodes positiveKey);

    InputTypes::KeyCodes getKeyCode(int32_t rawCode) const;
    InputTypes::Axes getAxisFromButton(int32_t rawCode) const;
    InputTypes::Axes getAxis(int32_t rawAxis) const;
    AxisToButtonMap getKeyCodeFromAxis(int32_t rawAxis) const;

    const std::string& getVendorId() const { return vendorId; }
    const std::string& getProductId() const { return productId; }
    const std::string& getName() const { return name; }
    InputTypes::Layouts getLayout() const { return layout; }
    bool isGeneric() const { return generic; }
    void setFlags(int32_t value) { flags = value; }
    bool hasFlag(int32_t flag) const { return (flags & flag) == flag; }

private:
    std::string vendorId;
    std::string productId;
    std::string name;
    std::map<int32_t, InputTypes::KeyCodes> buttonMappings;
    std::map<int32_t, InputTypes::Axes> buttonToAxisMappings;
    std::map<int32_t, InputTypes::Axes> axisMappings;
    std::map<int32_t, AxisToButtonMap> axisToButtonMappings;
    int32_t flags = 0;
    InputTypes::Layouts layout;
    bool generic;
};

}  // namespace qvutil
