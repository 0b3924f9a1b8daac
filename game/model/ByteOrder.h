#ifndef ASHVALE_BYTEORDER_H
#define ASHVALE_BYTEORDER_H

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ashvale {

// The game's files are big-endian; values are swapped only on a little-endian host.
inline bool isLittleEndianHost()
{
    static const bool little = [] {
        const uint16_t one = 1;
        unsigned char first;
        std::memcpy(&first, &one, 1);
        return first == 1;
    }();
    return little;
}

// Host to big-endian.
template <typename T>
T htonx(T value)
{
    if (!isLittleEndianHost()) {
        return value;
    }
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Big-endian to host.
template <typename T>
T ntohx(T value)
{
    return htonx(value);
}

} // namespace ashvale

#endif
