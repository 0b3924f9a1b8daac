#ifndef ASHVALE_TOOLS_LEVELDATAWRITER_H
#define ASHVALE_TOOLS_LEVELDATAWRITER_H

#include "game/model/UnitData.h"
#include "tools/leveldata/AnimationSource.h"
#include "tools/leveldata/CampaignSource.h"
#include "tools/leveldata/TileSource.h"

#include <functional>
#include <string>
#include <vector>

namespace ashvale {

class DataOutputStream;

namespace tools {

// Writes the four data files in the game's chunked big-endian form. The same records always give
// the same bytes.
class LevelDataWriter {
public:
    // Sheet names of the sprite index; grid and object layers carry these names.
    static const char* const TERRAIN_SHEET;
    static const char* const OBJECTS_SHEET;

    static bool writeTileFile(const std::string& path, const std::vector<TileSource>& tiles);
    // Movement costs are written only where they differ from the tile category's own cost.
    static bool writeUnitFile(const std::string& path, const std::vector<UnitData>& units,
                              const std::vector<TileSource>& tiles);
    static bool writeAnimationFile(const std::string& path, const std::vector<AnimationSource>& animations);
    static bool writeLevelFile(const std::string& path, const std::vector<std::string>& terrainFrames,
                               const std::vector<std::string>& objectFrames,
                               const std::vector<CampaignSource>& campaigns);

private:
    static void writeTag(DataOutputStream& out, const char* tag);
    static void writeFlag(DataOutputStream& out, bool flag);
    static void writeUnit(DataOutputStream& out, const UnitData& unit, const std::vector<TileSource>& tiles);
    static void writeLevel(DataOutputStream& out, const LevelSource& level);
    static void writeSheet(DataOutputStream& out, const char* sheet, const std::vector<std::string>& frames);
    static void writeTiles(DataOutputStream& out, const std::vector<TileSource>& tiles);
    static void writeCampaigns(DataOutputStream& out, const std::vector<std::string>& terrainFrames,
                               const std::vector<std::string>& objectFrames,
                               const std::vector<CampaignSource>& campaigns);
    // Opens the file, lets `body` write it and commits it; false (logged) when any write failed.
    static bool writeFile(const std::string& path, const std::function<void(DataOutputStream&)>& body);
};

} // namespace tools
} // namespace ashvale

#endif
