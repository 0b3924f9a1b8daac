/*
 * Turns a byte count and a language code into seconds on screen.
 */
#include "game/script/TextLengthCalculator.h"

#include <algorithm>

#include "framework/core/Locale.h"

namespace ashvale {

float TextLengthCalculator::getDisplaytimeForString(std::string text)
{
    return getDisplaytime(text.size(), qvutil::Locale::getDefault().getLanguage());
}

float TextLengthCalculator::getDisplaytime(size_t byteCount, const std::string& languageCode)
{
    const float perByte = languageCode == "zh" ? 0.5f : 0.1f;
    // For "en", 50 bytes give 5 seconds, 10 bytes are raised to 2 and 200 are cut to 10.
    return std::clamp(perByte * static_cast<float>(byteCount), 2.0f, 10.0f);
}

} // namespace ashvale
