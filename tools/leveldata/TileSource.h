#ifndef ASHVALE_TOOLS_TILESOURCE_H
#define ASHVALE_TOOLS_TILESOURCE_H

#include "game/model/TileCategory.h"

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// A tile category with what maps are drawn from: its map symbol and its terrain frames.
struct TileSource {
    std::string name;
    char symbol = '.';
    TileCategory category;
    std::vector<std::string> frames;
    // Frames for winter maps, when the category looks different under snow.
    std::vector<std::string> winterFrames;
    // Ground that makes a map a winter map.
    bool winterGround = false;
};

} // namespace tools
} // namespace ashvale

#endif
