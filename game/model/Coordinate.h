#ifndef ASHVALE_MODEL_COORDINATE_H
#define ASHVALE_MODEL_COORDINATE_H

#include <cstdint>

namespace ashvale {

// A tile's column and row, ordered by row first, then column.
struct Coordinate {
    int32_t x;
    int32_t y;

    bool operator<(const Coordinate& other) const { return y != other.y ? y < other.y : x < other.x; }
    bool operator==(const Coordinate& other) const { return x == other.x && y == other.y; }
};

} // namespace ashvale

#endif
