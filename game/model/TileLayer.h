#ifndef ASHVALE_MODEL_TILELAYER_H
#define ASHVALE_MODEL_TILELAYER_H

#include "game/model/LevelLayer.h"

namespace ashvale {

// A grid of frame names, one per map tile.
class TileLayer : public LevelLayer {
public:
    TileLayer(int columns, int rows);

    const TileLayerColumns* getTileData() const override;
    void setFrame(int column, int row, const std::string& frameName);
    int getColumnCount() const { return columnCount; }

private:
    TileLayerColumns tiles;
    int columnCount;
};

} // namespace ashvale

#endif
