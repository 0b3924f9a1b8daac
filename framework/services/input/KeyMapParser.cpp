/*
 * Builds key maps from the element starts of a SAX parse. A keyMap element creates a map, puts it
 * in the caller's list and makes it current; later flags, button, buttonToAxis, axis and
 * axisToButton elements add to that current map until another keyMap takes its place. Attribute
 * texts pass through range-checked number reading first, so a mapping with a missing or
 * out-of-range code is left out rather than stored.
 */
#include "framework/services/input/KeyMapParser.h"

#include "framework/services/input/KeyMap.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <map>
#include <string>

namespace qvinternal {

using qvutil::KeyMap;
namespace InputTypes = qvutil::InputTypes;

namespace {

// Lies below the ranges it is told apart from, since scan codes start at 0 and key codes and axes
// at 1, so it can't be mistaken for a real one.
const int kAbsent = -1;

InputTypes::Layouts layoutFromText(const std::string& text)
{
    static const std::map<std::string, InputTypes::Layouts> kLayouts = {
        {"xbox", InputTypes::LAYOUT_XBOX},   {"playstation", InputTypes::LAYOUT_PLAYSTATION},
        {"ouya", InputTypes::LAYOUT_OUYA},   {"apple", InputTypes::LAYOUT_APPLE},
        {"samsung_ei_gp20", InputTypes::LAYOUT_SAMSUNG_EI_GP20},
    };
    auto found = kLayouts.find(text);
    // The match is exact and case-sensitive: "xbox" gives LAYOUT_XBOX, while "Xbox" falls back to
    // LAYOUT_GENERIC.
    return found != kLayouts.end() ? found->second : InputTypes::LAYOUT_GENERIC;
}

// The attributes of one element start, by name.
class Attributes {
public:
    explicit Attributes(const char** atts)
    {
        // The array alternates names and values and ends with a null, hence the step of 2.
        for (int i = 0; atts != nullptr && atts[i] != nullptr && atts[i + 1] != nullptr; i += 2) {
            values[atts[i]] = atts[i + 1];
        }
    }

    const std::string* text(const char* name) const
    {
        auto found = values.find(name);
        return found != values.end() ? &found->second : nullptr;
    }

    // The number, or `absent` when the attribute is missing or its number lies outside [low, high].
    int number(const char* name, int low, int high, int absent = kAbsent) const
    {
        const std::string* value = text(name);
        if (value == nullptr) {
            return absent;
        }
        // Text without digits reads as 0, so "abc" passes as scan code 0 but is refused as a key
        // code or axis, whose ranges start at 1.
        const int read = KeyMapParser::readInteger(value->c_str());
        return read >= low && read <= high ? read : absent;
    }

    int scanCode() const { return number("scanCode", 0, INT_MAX); }
    int keyCode(const char* name) const { return number(name, 1, InputTypes::kKeyCodeLast); }
    int axis() const { return number("axis", 1, InputTypes::kAxisLast); }

private:
    std::map<std::string, std::string> values;
};

}  // namespace

KeyMapParser::KeyMapParser(std::vector<KeyMap*>& keyMaps) : keyMaps(keyMaps) {}

int KeyMapParser::readInteger(const char* text)
{
    while (*text != '\0' && std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') {
        ++text;
    }
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        // Stops at 2147483648, one past INT_MAX, so that long input can't overflow and a negated
        // value can still reach INT_MIN; a positive one is cut to INT_MAX below.
        value = std::min<long long>(value * 10 + (*text - '0'), static_cast<long long>(INT_MAX) + 1);
        ++text;
    }
    value = negative ? -value : std::min<long long>(value, INT_MAX);
    return static_cast<int>(value);
}

void KeyMapParser::startElement(void* /*ctx*/, const char* name, const char** atts)
{
    const Attributes attributes(atts);
    if (std::strcmp(name, "keyMap") == 0) {
        const std::string* vendorId = attributes.text("vendorId");
        const std::string* productId = attributes.text("productId");
        if (vendorId == nullptr || productId == nullptr || vendorId->empty() || productId->empty()) {
            return;
        }
        const std::string* mapName = attributes.text("name");
        const std::string* layout = attributes.text("layout");
        current = new KeyMap(*vendorId, *productId, mapName != nullptr ? *mapName : std::string(),
                             layoutFromText(layout != nullptr ? *layout : std::string()));
        // A map with the same vendor and product id is replaced: the list gives up its reference
        // to the old one, and the new one goes to the end.
        auto same = std::find_if(keyMaps.begin(), keyMaps.end(), [&](KeyMap* map) {
            return map->getVendorId() == *vendorId && map->getProductId() == *productId;
        });
        if (same != keyMaps.end()) {
            (*same)->release();
            keyMaps.erase(same);
        }
        keyMaps.push_back(current);
        return;
    }
    if (current == nullptr) {
        return;
    }
    const int scanCode = attributes.scanCode();
    // Tested before the scan code check because flags needs a value and no scan code. Without a
    // value the flags become 0, as kAbsent would set every bit.
    if (std::strcmp(name, "flags") == 0) {
        current->setFlags(attributes.number("value", INT_MIN, INT_MAX, 0));
    } else if (scanCode < 0) {
        return;
    } else if (std::strcmp(name, "button") == 0) {
        const int key = attributes.keyCode("keyCode");
        if (key != kAbsent) {
            current->addButtonMapping(scanCode, static_cast<InputTypes::KeyCodes>(key));
        }
    } else if (std::strcmp(name, "buttonToAxis") == 0) {
        const int axis = attributes.axis();
        if (axis != kAbsent) {
            current->addButtonToAxisMapping(scanCode, static_cast<InputTypes::Axes>(axis));
        }
    } else if (std::strcmp(name, "axis") == 0) {
        const int axis = attributes.axis();
        if (axis != kAbsent) {
            current->addAxisMapping(scanCode, static_cast<InputTypes::Axes>(axis));
        }
    } else if (std::strcmp(name, "axisToButton") == 0) {
        const int negative = attributes.keyCode("keyCodeNegative");
        const int positive = attributes.keyCode("keyCodePositive");
        // Both ends need a valid key; with one of them missing the whole mapping is dropped.
        if (negative != kAbsent && positive != kAbsent) {
            current->addAxisToButtonMapping(scanCode, static_cast<InputTypes::KeyCodes>(negative),
                                            static_cast<InputTypes::KeyCodes>(positive));
        }
    }
}

void KeyMapParser::endElement(void* /*ctx*/, const char* /*name*/) {}

void KeyMapParser::textHandler(void* /*ctx*/, const char* /*text*/, int /*length*/) {}

}  // namespace qvinternal
