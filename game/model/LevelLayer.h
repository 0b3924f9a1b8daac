#ifndef ASHVALE_MODEL_LEVELLAYER_H
#define ASHVALE_MODEL_LEVELLAYER_H

#include <string>
#include <vector>

namespace ashvale {

// A decoration sprite of an object layer, at a position in map pixels.
struct SpriteObject {
    std::string frameName;
    int x = 0;
    int y = 0;
};

using TileLayerColumns = std::vector<std::vector<std::string>>;

// A drawing layer of a level: a grid of frame names or a list of placed sprites.
class LevelLayer {
public:
    virtual ~LevelLayer();
    virtual bool isMission() const;
    // The frame names indexed [column][row]; none unless a tile layer.
    virtual const TileLayerColumns* getTileData() const;
    // The placed sprites; none unless a sprite layer.
    virtual const std::vector<SpriteObject>* getSpriteData() const;
    virtual std::vector<SpriteObject>* getSpriteData();

    const std::string& getName() const { return name; }
    void setName(const std::string& layerName) { name = layerName; }

private:
    std::string name;
};

} // namespace ashvale

#endif
