/*
 * Hashes a name without regard to case: "ab" and "AB" both give (65 * 16777619) ^ 66 = 0x41006611.
 */
#include "engine/base/TypeInfo.h"

#include <cctype>

namespace kite {

uint32_t getHashCodeByString(const char* text)
{
    uint32_t hash = 0;
    if (text == nullptr) {
        return hash;
    }
    // Bytes are read as unsigned because toupper is undefined for negative values other than EOF.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        hash = (hash * 16777619u) ^ (static_cast<uint32_t>(std::toupper(*c)) & 0xFFu);
    }
    return hash;
}

} // namespace kite
