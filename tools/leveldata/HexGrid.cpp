/*
 * Finds neighbours, distances and walks on a hex map; line() steps greedily, taking from
 * neighbours() the cell that distance() puts closest to the target.
 */
#include "tools/leveldata/HexGrid.h"

#include <cstdlib>

namespace ashvale {
namespace tools {

std::vector<HexCell> HexGrid::neighbours(int x, int y) const
{
    const int p = y & 1;
    const HexCell candidates[6] = {{x - 1, y}, {x + p - 1, y + 1}, {x + p, y + 1},
                                   {x + 1, y}, {x + p, y - 1},     {x + p - 1, y - 1}};
    std::vector<HexCell> result;
    for (const HexCell& cell : candidates) {
        if (contains(cell.x, cell.y)) {
            result.push_back(cell);
        }
    }
    return result;
}

int HexGrid::distance(const HexCell& a, const HexCell& b)
{
    // Shears the columns so that steps count alike in all rows: from 0,0 to 1,1 dq and dr are both
    // -1, giving (1 + 1 + 2) / 2 = 2.
    const int aq = a.x - (a.y - (a.y & 1)) / 2;
    const int bq = b.x - (b.y - (b.y & 1)) / 2;
    const int dq = aq - bq;
    const int dr = a.y - b.y;
    return (std::abs(dq) + std::abs(dr) + std::abs(dq + dr)) / 2;
}

std::vector<HexCell> HexGrid::line(const HexCell& a, const HexCell& b) const
{
    std::vector<HexCell> cells{a};
    HexCell current = a;
    while (!(current == b)) {
        HexCell best = current;
        int bestDistance = distance(current, b);
        for (const HexCell& next : neighbours(current.x, current.y)) {
            const int d = distance(next, b);
            // Strictly closer, so the first neighbour in direction order wins a tie.
            if (d < bestDistance) {
                best = next;
                bestDistance = d;
            }
        }
        // Happens when b lies outside the map; without the break the loop would never end.
        if (best == current) {
            break;
        }
        current = best;
        cells.push_back(current);
    }
    return cells;
}

} // namespace tools
} // namespace ashvale
