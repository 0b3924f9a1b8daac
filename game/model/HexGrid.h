#ifndef ASHVALE_MODEL_HEXGRID_H
#define ASHVALE_MODEL_HEXGRID_H

#include <vector>

#include "game/model/PathSearchSpace.h"

namespace ashvale {

class HexCell;
class IMapUnit;

// The grid of a map's cells, the tile at (x, y) at index x + y * width, without owning them,
// and the memory of the path searches over it. Runs without a window: the map node fills one
// with its tiles, rules and benchmarks fill one with plain cells.
class HexGrid {
public:
    // The grid the path finder searches; the running match's map sets its own.
    static HexGrid* currentGrid;

    HexGrid();
    ~HexGrid();

    // Makes the grid width x height cells, all empty.
    void resize(int width, int height);
    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Null outside the grid.
    HexCell* getCell(int x, int y) const;
    void setCell(HexCell* cell, int x, int y);
    // The cell's cost for the unit; 0 outside the grid.
    int getTileCost(int x, int y, IMapUnit* unit) const;

    PathSearchSpace& getSearchSpace() { return searchSpace; }

private:
    int width;
    int height;
    std::vector<HexCell*> cells;
    PathSearchSpace searchSpace;
};

} // namespace ashvale

#endif
