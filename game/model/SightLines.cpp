/*
 * Casts rays from one cell to every cell around it and gathers the candidate cells those rays
 * reach. For each target in range, cast sends walkRay along the line, and walkRay picks each step
 * with getNextTile and hands the cell back to a visitor in cast. The visitor adds the cell to the
 * result when it lies close enough to the line, then answers whether the ray goes on. The result
 * and its used count are shared by all rays of one call.
 */
#include "game/model/SightLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/HexRange.h"

namespace ashvale {

namespace {

// Starts at 1 to skip the count, and leaves out a last int that has no partner.
bool listHolds(const int* list, int used, int column, int row)
{
    for (int i = 1; i + 1 < used; i += 2) {
        if (list[i] == column && list[i + 1] == row) {
            return true;
        }
    }
    return false;
}

} // namespace

int* SightLines::cast(const HexGrid* grid, bool aircraft, int range, int ox, int oy, const int* candidates,
                      bool includeOrigin, bool fire)
{
    // At least one int, so that the count itself has a place.
    const int capacity = std::max(candidates[0], 1);
    int* result = new int[capacity];
    int used = 1;
    const HexCell* origin = grid != nullptr ? grid->getCell(ox, oy) : nullptr;
    auto append = [&](int column, int row) {
        // The candidates bound the result; a caller that breaks that promise loses cells, not memory.
        if (used + 2 <= capacity) {
            result[used++] = column;
            result[used++] = row;
        }
    };
    // Without a grid or an origin cell the list is still allocated and holds only its count, 1.
    if (origin == nullptr) {
        result[0] = used;
        return result;
    }
    if (includeOrigin) {
        append(ox, oy);
    }
    const bool seesThrough = aircraft || origin->getIgnoreSightBlocking();
    const float originX = grid->centreX(ox, oy);
    const float originY = grid->centreY(oy);
    const float width = grid->getCellWidth();

    // A short range still sends rays 5 tiles out; the candidate test keeps the extra cells out of
    // the result.
    HexRange::forEachTileInRange(ox, oy, std::max(range, 5), [&](int tx, int ty) {
        const HexCell* target = grid->getCell(tx, ty);
        if (target == nullptr || target == origin) {
            return;
        }
        const int dx = static_cast<int>(grid->centreX(tx, ty) - originX);
        const int dy = static_cast<int>(grid->centreY(ty) - originY);
        const float len = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));

        walkRay(ox, oy, tx, ty, [&](int column, int row) {
            const HexCell* stepped = grid->getCell(column, row);
            // A cell outside the candidates is passed over without ending the ray, even if it
            // would block.
            if (stepped == nullptr || !listHolds(candidates, candidates[0], column, row)) {
                return true;
            }
            const int px = static_cast<int>(grid->centreX(column, row) - originX);
            const int py = static_cast<int>(grid->centreY(row) - originY);
            // Distance of the cell's centre from the line, as a cross product with the line's unit
            // direction. For a line straight along x with dx 100 and dy 0, a centre at py 20 gives
            // -20; with cells 50 wide that is 0.4, so the cell counts.
            const float offset = std::fma(static_cast<float>(dy) / len, static_cast<float>(px),
                                          (static_cast<float>(-dx) / len) * static_cast<float>(py));
            // Many rays cross the same near cells, so each is added once.
            if (std::fabs(offset / width) < 0.5f && !listHolds(result, used, column, row)) {
                append(column, row);
            }
            // Asked after the append, so a blocking cell is itself seen and only what lies behind
            // it on this ray is lost. A cell too far off the line to be added still blocks.
            return seesThrough || !(fire ? stepped->getIsBlockingFireRange() : stepped->getIsBlockingSight());
        });
    });
    result[0] = used;
    return result;
}

// The sign and size of the running error e choose the next step. From (0, 0) to (0, 2) the walk
// visits (-1, 1), (0, 1) and (0, 2), touching the cells on both sides of the line. The origin is
// not visited, and a target equal to it gives no visit.
void SightLines::walkRay(int ox, int oy, int tx, int ty, const std::function<bool(int, int)>& visit)
{
    const int stepX = tx - ox + (ty & 1) - (oy & 1);
    const int stepY = ty - oy;
    const int sx = stepX < 0 ? -1 : 1;
    const int sy = stepY < 0 ? -1 : 1;
    const int a = std::abs(2 * stepX);
    const int b = std::abs(stepY);
    int e = -2 * a;
    int column = ox;
    int row = oy;
    // Every step moves one tile closer; the bound only guards against a broken walk.
    for (int steps = 4 * (std::abs(stepX) + b) + 4; steps > 0 && (column != tx || row != ty); --steps) {
        if (e >= 0) {
            getNextTile(column, row, -sx, sy);
            e -= 3 * (a + b);
        } else {
            const int e2 = e + 3 * b;
            if (e2 > -a) {
                getNextTile(column, row, sx, sy);
                e = e2 - 3 * a;
            } else if (e2 < -3 * a) {
                getNextTile(column, row, sx, -sy);
                e = e2 + 3 * a;
            } else {
                // With dirX 0 the last argument is the direction along the row, hence sx.
                getNextTile(column, row, 0, sx);
                e = e2 + 3 * b;
            }
        }
        if (!visit(column, row)) {
            return;
        }
    }
}

// Odd rows lie half a cell further right, so a diagonal step changes the column by the parity of
// the row it leaves: dirX 1 takes (3, 1) to column 4 but leaves (3, 2) in column 3. The column
// must therefore be changed before the row.
void SightLines::getNextTile(int& column, int& row, int dirX, int dirY)
{
    const int step = dirY == -1 ? -1 : 1;
    if (dirX == 1) {
        column += row & 1;
        row += step;
    } else if (dirX == -1) {
        column += (row & 1) - 1;
        row += step;
    } else if (dirX == 0) {
        column += dirY;
    }
}

} // namespace ashvale
