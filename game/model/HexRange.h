#ifndef ASHVALE_MODEL_HEXRANGE_H
#define ASHVALE_MODEL_HEXRANGE_H

#include <algorithm>
#include <cstdlib>

namespace ashvale {

// Distances and ranges on the hex grid in offset coordinates (odd rows shifted right by half a
// tile), for the rules and for the map's path finder alike. Tiles may lie outside any map.
class HexRange {
public:
    // The number of steps between two tiles.
    static int getDistance(int x1, int y1, int x2, int y2)
    {
        const int dq = (x2 - x1) - y2 / 2 + y1 / 2;
        const int dr = y2 - y1;
        if ((dq < 0) == (dr < 0)) {
            return std::abs(dq + dr);
        }
        return std::max(std::abs(dq), std::abs(dr));
    }

    // Calls visit(column, row) for each tile within range of (x, y), nothing when range is below 1:
    // the centre first, then the centre row from left to right, then for each distance k the rows
    // y + k and y - k column by column.
    template <typename Visit>
    static void forEachTileInRange(int x, int y, int range, Visit&& visit)
    {
        if (range < 1) {
            return;
        }
        visit(x, y);
        for (int c = x - range; c <= x + range; ++c) {
            if (c != x) {
                visit(c, y);
            }
        }
        int left = x - range;
        int right = x + range;
        for (int k = 1; k <= range; ++k) {
            // A negative row never counts as odd here, like the remainder's sign says.
            if ((y + k) % 2 == 1) {
                --right;
            } else {
                ++left;
            }
            for (int c = left; c <= right; ++c) {
                visit(c, y + k);
                visit(c, y - k);
            }
        }
    }
};

} // namespace ashvale

#endif
