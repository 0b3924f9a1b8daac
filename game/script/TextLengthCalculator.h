#ifndef ASHVALE_SCRIPT_TEXTLENGTHCALCULATOR_H
#define ASHVALE_SCRIPT_TEXTLENGTHCALCULATOR_H

#include <cstddef>
#include <string>

namespace ashvale {

// How long a script's text stays on screen: a tenth of a second per byte (half a second in
// Chinese, whose characters carry more), at least 2 and at most 10 seconds.
class TextLengthCalculator {
public:
    virtual ~TextLengthCalculator() = default;

    // Seconds for `text` in the language of the default locale.
    float getDisplaytimeForString(std::string text);
    // Seconds for `byteCount` bytes in the language `languageCode`; only exactly "zh" reads slower.
    static float getDisplaytime(size_t byteCount, const std::string& languageCode);
};

} // namespace ashvale

#endif
