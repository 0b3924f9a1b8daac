/*
 * Keeps the frame names column first, all empty until setFrame names them.
 */
#include "game/model/TileLayer.h"

namespace ashvale {

TileLayer::TileLayer(int columns, int rows)
    : tiles(static_cast<size_t>(columns), std::vector<std::string>(static_cast<size_t>(rows)))
    , columnCount(columns)
{
}

const TileLayerColumns* TileLayer::getTileData() const
{
    return &tiles;
}

void TileLayer::setFrame(int column, int row, const std::string& frameName)
{
    // There is no bounds check: column and row must lie within the constructed size.
    tiles[static_cast<size_t>(column)][static_cast<size_t>(row)] = frameName;
}

} // namespace ashvale
