#ifndef ASHVALE_MODEL_HEXGRID_H
#define ASHVALE_MODEL_HEXGRID_H

#include <cstdint>
#include <unordered_map>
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

    // The size of a cell's picture in points. The lines of fire and of sight run between the
    // cells' centres as the map lays them out: a row high three quarters of a cell, odd rows
    // shifted right by half a cell. The tileset's frames are 34 x 40 points, which a map that
    // draws them confirms.
    static constexpr float kCellWidth = 34.0f;
    static constexpr float kCellHeight = 40.0f;
    void setCellSize(float width, float height);
    float getCellWidth() const { return cellWidth; }
    // The centre of a cell in map points.
    float centreX(int column, int row) const;
    float centreY(int row) const;

    // The cells a weapon reaches from an origin depend on the terrain alone, which a grid keeps
    // for its life, while casting the lines is dear: FireRange keeps them here by origin and
    // weapon.
    std::unordered_map<uint64_t, std::vector<HexCell*>>& getFireMemo() { return fireMemo; }

private:
    int width;
    int height;
    std::vector<HexCell*> cells;
    PathSearchSpace searchSpace;
    float cellWidth;
    float columnWidth;
    float rowHeight;
    std::unordered_map<uint64_t, std::vector<HexCell*>> fireMemo;
};

} // namespace ashvale

#endif
