#ifndef ASHVALE_MODEL_SPRITELAYER_H
#define ASHVALE_MODEL_SPRITELAYER_H

#include "game/model/LevelLayer.h"

namespace ashvale {

// Decoration sprites placed freely on the map.
class SpriteLayer : public LevelLayer {
public:
    const std::vector<SpriteObject>* getSpriteData() const override;
    std::vector<SpriteObject>* getSpriteData() override;

private:
    std::vector<SpriteObject> sprites;
};

} // namespace ashvale

#endif
