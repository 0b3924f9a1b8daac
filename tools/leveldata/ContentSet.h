#ifndef ASHVALE_TOOLS_CONTENTSET_H
#define ASHVALE_TOOLS_CONTENTSET_H

#include "game/model/UnitData.h"
#include "tools/leveldata/AnimationSource.h"
#include "tools/leveldata/CampaignSource.h"
#include "tools/leveldata/ContentFile.h"
#include "tools/leveldata/TileSource.h"

#include <string>
#include <vector>

namespace ashvale {
namespace tools {

// The readable sources of the level data: tile categories, unit types, animations and the
// campaigns with their levels, read from a content folder and turned into the records the data
// files hold.
class ContentSet {
public:
    // Reads "tiles.ini", "units.ini", "animations.ini", "objects.txt" and every "campaigns/*.ini"
    // (in name order) below the folder.
    bool load(const std::string& folder);
    // The same from texts, for tests; campaign texts are read in the given order.
    bool loadTexts(const std::string& tiles, const std::string& units, const std::string& animations,
                   const std::string& objects, const std::vector<std::string>& campaignTexts);
    // Writes the four data files into the folder.
    bool write(const std::string& folder) const;
    // Every sprite frame the data names, sorted, once each.
    std::vector<std::string> frameNames() const;
    // Every text key the data names, and the mission scripts with the functions their triggers call.
    std::vector<std::string> textKeys() const;
    std::vector<std::string> scriptFunctions() const;
    // The map's compass: y grows upwards on screen, so row 0 is the south edge, and a drawn map lists
    // its rows north first: text line `line` of a map `height` rows high is row height - 1 - line.
    static int rowOfMapLine(int line, int height) { return height - 1 - line; }

    std::vector<TileSource> tiles;
    std::vector<UnitData> units;
    std::vector<AnimationSource> animations;
    std::vector<CampaignSource> campaigns;
    std::vector<std::string> terrainFrames;
    std::vector<std::string> objectFrames;

private:
    bool parse(const std::string& prefix, const std::string& tiles, const std::string& units,
               const std::string& animations, const std::string& objects,
               const std::vector<std::string>& campaignTexts, const std::vector<std::string>& campaignNames);
    bool readTiles(const ContentFile& file);
    bool readUnits(const ContentFile& file);
    bool readAnimations(const ContentFile& file);
    bool readObjects(const std::string& text);
    bool readCampaigns(const ContentFile& file);
    bool readLevel(const ContentFile& file, const ContentFile::Section& section, bool multiplayer, LevelSource& level);
    bool finish();
};

} // namespace tools
} // namespace ashvale

#endif
