/*
 * Fills and queries four separate tables, one for each way a raw code can act: button to key,
 * button to axis, axis to axis, and axis to a pair of keys. The add methods write them and the
 * getters only read them, with the raw code as the key throughout.
 */
#include "framework/services/input/KeyMap.h"

namespace qvutil {

namespace {

template <class V>
V lookUp(const std::map<int32_t, V>& mappings, int32_t raw)
{
    auto found = mappings.find(raw);
    // A raw code without an entry yields V(): 0 for the enums, which is KEY_NONE or AXIS_NONE, and
    // a pair of KEY_NONE for AxisToButtonMap.
    return found != mappings.end() ? found->second : V();
}

}  // namespace

KeyMap::KeyMap(const std::string& vendorId, const std::string& productId, const std::string& name,
               InputTypes::Layouts layout)
    : vendorId(vendorId),
      productId(productId),
      name(name),
      layout(layout),
      generic(vendorId == "0000" && productId == "0000")
{
}

void KeyMap::addButtonMapping(int32_t rawCode, InputTypes::KeyCodes key)
{
    // A second mapping for the same raw code replaces the first.
    buttonMappings[rawCode] = key;
}

void KeyMap::addButtonToAxisMapping(int32_t rawCode, InputTypes::Axes axis)
{
    buttonToAxisMappings[rawCode] = axis;
}

void KeyMap::addAxisMapping(int32_t rawAxis, InputTypes::Axes axis)
{
    axisMappings[rawAxis] = axis;
}

void KeyMap::addAxisToButtonMapping(int32_t rawAxis, InputTypes::KeyCodes negativeKey,
                                    InputTypes::KeyCodes positiveKey)
{
    axisToButtonMappings[rawAxis] = AxisToButtonMap{negativeKey, positiveKey};
}

InputTypes::KeyCodes KeyMap::getKeyCode(int32_t rawCode) const
{
    return lookUp(buttonMappings, rawCode);
}

InputTypes::Axes KeyMap::getAxisFromButton(int32_t rawCode) const
{
    return lookUp(buttonToAxisMappings, rawCode);
}

InputTypes::Axes KeyMap::getAxis(int32_t rawAxis) const
{
    return lookUp(axisMappings, rawAxis);
}

AxisToButtonMap KeyMap::getKeyCodeFromAxis(int32_t rawAxis) const
{
    return lookUp(axisToButtonMappings, rawAxis);
}

}  // namespace qvutil
