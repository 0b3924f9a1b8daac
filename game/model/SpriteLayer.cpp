/*
 * Hands out the layer's own sprite list, so changes through the pointer change the layer.
 */
#include "game/model/SpriteLayer.h"

namespace ashvale {

const std::vector<SpriteObject>* SpriteLayer::getSpriteData() const
{
    return &sprites;
}

std::vector<SpriteObject>* SpriteLayer::getSpriteData()
{
    return &sprites;
}

} // namespace ashvale
