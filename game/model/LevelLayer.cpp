/*
 * Supplies the defaults for layers that override nothing: no mission, and null tile and sprite
 * data that callers must check for.
 */
#include "game/model/LevelLayer.h"

namespace ashvale {

LevelLayer::~LevelLayer() = default;

bool LevelLayer::isMission() const
{
    return false;
}

const TileLayerColumns* LevelLayer::getTileData() const
{
    return nullptr;
}

const std::vector<SpriteObject>* LevelLayer::getSpriteData() const
{
    return nullptr;
}

std::vector<SpriteObject>* LevelLayer::getSpriteData()
{
    return nullptr;
}

} // namespace ashvale
