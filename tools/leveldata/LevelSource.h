#ifndef ASHVALE_TOOLS_LEVELSOURCE_H
#define ASHVALE_TOOLS_LEVELSOURCE_H

#include "game/model/LevelDataPlayer.h"
#include "game/model/LevelDataTrigger.h"
#include "game/model/LevelDataUnit.h"

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// A decoration of a level's object layer: a frame of the "Objects" sheet at a map pixel.
struct DecorationSource {
    int frameId = 0;
    int x = 0;
    int y = 0;
};

// A mission area as the level file names it: a tile and the radius around it.
struct ObjectiveSource {
    int x = 0;
    int y = 0;
    int radius = 0;
};

using Grid = std::vector<std::vector<int>>;

// Everything the level file holds for one level, ready to be written.
struct LevelSource {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<LevelDataPlayer> players;
    std::string nameMacro;
    std::string flavorTextMacro;
    std::string flavorTextImage;
    std::string scriptFilename;
    std::vector<LevelDataTrigger> triggers;
    // [column][row] tile category indices and "Terrain" frame ids.
    Grid tiles;
    Grid terrain;
    // One grid per objective, true where its area lies.
    std::vector<Grid> missionAreas;
    std::vector<ObjectiveSource> objectives;
    // Whether the map was drawn in row lines rather than generated from a style and seed.
    bool drawn = false;
    std::vector<LevelDataUnit> units;
    std::vector<DecorationSource> decorations;
    std::vector<int> reinforcements;
    std::vector<int> tutorialFlags;
    int moneyMin = 0;
    int moneyMax = 0;
    int moneyDefault = 0;
};

} // namespace tools
} // namespace ashvale

#endif
