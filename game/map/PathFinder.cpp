/*
 * Hex-grid distances and range queries on column and row coordinates, where odd rows sit half a
 * tile to the right. The two list-building queries write flat column and row pairs behind a
 * leading int that holds the total length, itself included. The set-building query shares its tile
 * walk with getTilesInRange but returns ordered coordinates without a count.
 */
#include "game/map/PathFinder.h"

#include <cstdlib>

namespace ashvale {

// Taking half the row off the column gives straight hex axes. From (0, 0) to (-1, 1), dq is -1 and
// dr is 1; opposite signs share a diagonal step, so the distance is 1, not 2.
int PathFinder::getDistance(int x1, int y1, int x2, int y2)
{
    const int dq = (x2 - x1) - y2 / 2 + y1 / 2;
    const int dr = y2 - y1;
    if ((dq < 0) == (dr < 0)) {
        return std::abs(dq + dr);
    }
    return std::max(std::abs(dq), std::abs(dr));
}

int* PathFinder::getTilesInRange(int x, int y, int range)
{
    // Range 1 gives 7 tiles and 15 ints. The walk below must not visit more tiles than this, and
    // the caller has to delete[] the array.
    const int tiles = range > 0 ? 3 * range * (range + 1) + 1 : 0;
    int* list = new int[2 * tiles + 1];
    list[0] = 2 * tiles + 1;
    int used = 1;
    forEachTileInRange(x, y, range, [&](int c, int r) {
        list[used++] = c;
        list[used++] = r;
    });
    return list;
}

std::vector<int> PathFinder::getTilesInMinMaxRange(int x, int y, int maxRange, int minRange)
{
    std::vector<int> list;
    if (maxRange < 0 && minRange < maxRange) {
        return list;
    }
    list.push_back(0);
    auto add = [&list](int c, int r) {
        list.push_back(c);
        list.push_back(r);
    };
    if (maxRange > 0 && minRange < 1) {
        add(x, y);
    }
    for (int c = x - maxRange; c <= x + maxRange; ++c) {
        if (c != x && (c < x - minRange || c > x + minRange)) {
            add(c, y);
        }
    }
    int left = x - maxRange;
    int right = x + maxRange;
    int innerLeft = x - minRange;
    int innerRight = x + minRange;
    for (int k = 1; k <= maxRange; ++k) {
        // Each row away from the centre loses half a tile at both ends, which in whole columns
        // means one end per row, alternating. From an even y with range 2, row y + 1 spans x - 2
        // to x + 1 and row y + 2 spans x - 1 to x + 1.
        if ((y + k) % 2 == 1) {
            --right;
            --innerRight;
        } else {
            ++left;
            ++innerLeft;
        }
        for (int c = left; c <= right; ++c) {
            if (k > minRange || c < innerLeft || c > innerRight) {
                add(c, y + k);
                add(c, y - k);
            }
        }
    }
    // The count is what was written, so a minimum above the maximum gives an empty list.
    list[0] = static_cast<int>(list.size());
    return list;
}

std::set<Coordinate> PathFinder::getTilesInRangeEx(int x, int y, int range)
{
    std::set<Coordinate> tiles;
    forEachTileInRange(x, y, range, [&tiles](int c, int r) { tiles.insert(Coordinate{c, r}); });
    return tiles;
}

} // namespace ashvale
