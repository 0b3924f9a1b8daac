#ifndef ASHVALE_MODEL_SIGHTLINES_H
#define ASHVALE_MODEL_SIGHTLINES_H

#include <functional>

namespace ashvale {

class HexGrid;

// The lines of sight and of fire over a grid: a cell is seen (or reached by a direct-firing
// weapon) when a line from the origin's centre passes through it within half a cell's width and
// no cell before it on that line blocks sight (fire). Aircraft and cells that ignore sight
// blocking see over everything.
//
// Cell lists: element 0 counts the ints used, itself included, then column, row pairs. A result
// has room for candidates[0] ints and belongs to the caller (delete[]).
class SightLines {
public:
    // The candidates that lines from (column, row) reach; nothing when the origin is off the grid.
    static int* cast(const HexGrid* grid, bool aircraft, int range, int column, int row, const int* candidates,
                     bool includeOrigin, bool fire);
    // The neighbour of a cell one step along a line: dirX -1, 0 or 1, dirY -1 or 1 for the row.
    static void getNextTile(int& column, int& row, int dirX, int dirY);
    // Steps from the origin towards the target, one cell at a time, the target last; the walk
    // ends early when visit answers false.
    static void walkRay(int ox, int oy, int tx, int ty, const std::function<bool(int, int)>& visit);
};

} // namespace ashvale

#endif
