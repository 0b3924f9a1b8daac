#include "game/model/HexGrid.h"

#include <cstddef>

#include "game/model/HexCell.h"

namespace ashvale {

HexGrid* HexGrid::currentGrid = nullptr;

HexGrid::HexGrid() : width(0), height(0)
{
}

HexGrid::~HexGrid()
{
    if (currentGrid == this) {
        currentGrid = nullptr;
    }
}

void HexGrid::resize(int newWidth, int newHeight)
{
    width = newWidth > 0 ? newWidth : 0;
    height = newHeight > 0 ? newHeight : 0;
    cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);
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
    }
}

int HexGrid::getTileCost(int x, int y, IMapUnit* unit) const
{
    const HexCell* cell = getCell(x, y);
    return cell != nullptr ? cell->getCost(unit) : 0;
}

} // namespace ashvale
