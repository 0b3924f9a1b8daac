/*
 * Reads a quest's version and gold from a short text of key and value lines. read() cuts the text
 * at the given length or an earlier zero byte, splits it at line breaks and turns the two known
 * values into numbers with leadingInteger(). A field whose key does not appear keeps what it held
 * before.
 */
#include "game/profile/QuestRewardData.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ashvale {

namespace {

// The leading integer after blanks, 0 when there is none; out-of-range values saturate.
int32_t leadingInteger(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    // strtoll stops at the limits of long long, so even longer digit strings end in this clamp.
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    return value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

} // namespace

void QuestRewardData::read(const char* text, int length)
{
    if (text == nullptr || length <= 0) {
        return;
    }
    const void* zero = std::memchr(text, '\0', static_cast<size_t>(length));
    const std::string reward(text, zero != nullptr ? static_cast<const char*>(zero) - text : length);
    size_t start = 0;
    // On the last line end is the text's size, so start becomes size + 1 and the loop stops.
    while (start <= reward.size()) {
        size_t end = reward.find('\n', start);
        if (end == std::string::npos) {
            end = reward.size();
        }
        const std::string line = reward.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::string key = line.substr(0, colon);
            // A second colon ends the value: "5:6" is read as 5.
            const size_t valueEnd = line.find(':', colon + 1);
            const std::string value =
                line.substr(colon + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - colon - 1);
            if (key == "version") {
                version = leadingInteger(value);
            } else if (key == "goldReward") {
                goldReward = leadingInteger(value);
            }
        }
        start = end + 1;
    }
}

} // namespace ashvale
