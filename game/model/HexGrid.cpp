/*
 * Turns a column and row into a cell pointer, a movement cost or a centre in map points. Cells sit
 * row by row in one vector, behind bounds checks. fireMemo holds results for one layout and one
 * set of cells, so the methods that change either empty it.
 */
#include "game/model/HexGrid.h"

#include <cmath>
#include <cstddef>

#include "game/model/HexCell.h"

namespace ashvale {

HexGrid* HexGrid::currentGrid = nullptr;

HexGrid::HexGrid() : width(0), height(0), cellWidth(0.0f), columnWidth(0.0f), rowHeight(0.0f)
{
    setCellSize(kCellWidth, kCellHeight);
}

void HexGrid::setCellSize(float width, float height)
{
    // As the map lays its tiles out: a whole number of points between two columns, so that the
    // tiles meet without seams.
    cellWidth = width;
    // Halving before rounding down keeps the odd rows' shift whole too: 34 gives 34 and a shift of
    // 17, and 35 gives the same. Rows stand 1.5 * 20 = 30 apart for a height of 40.
    columnWidth = 2.0f * std::floor(width / 2.0f);
    rowHeight = 1.5f * (height / 2.0f);
    fireMemo.clear();
}

float HexGrid::centreX(int column, int row) const
{
    const bool odd = row % 2 != 0;
    return static_cast<float>(column) * columnWidth + (odd ? columnWidth / 2.0f : 0.0f);
}

float HexGrid::centreY(int row) const
{
    return static_cast<float>(row) * rowHeight;
}

HexGrid::~HexGrid()
{
    // A grid that is no longer the current one must leave its successor's pointer alone.
    if (currentGrid == this) {
        currentGrid = nullptr;
    }
}

void HexGrid::resize(int newWidth, int newHeight)
{
    width = newWidth > 0 ? newWidth : 0;
    height = newHeight > 0 ? newHeight : 0;
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
    fireMemo.clear();
}

HexCell* HexGrid::getCell(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return nullptr;
    }
    return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

void HexGrid::setCell(HexCell* cell, int x, int y)
{
    if (x >= 0 && y >= 0 && x < width && y < height) {
        cells[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = cell;
        fireMemo.clear();
    }
}

int HexGrid::getTileCost(int x, int y, IMapUnit* unit) const
{
    const HexCell* cell = getCell(x, y);
    return cell != nullptr ? cell->getCost(unit) : 0;
}

} // namespace ashvale
