#ifndef ASHVALE_MODEL_LEVELDATAREADER_H
#define ASHVALE_MODEL_LEVELDATAREADER_H

#include "game/model/CampaignData.h"
#include "game/model/DataReader.h"
#include "game/model/LevelData.h"
#include "game/model/TileCategory.h"
#include "game/model/UnitData.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ashvale {

// Parses one chunked data file into staged tables and installs them only when the whole file
// has been read, so a damaged file changes nothing. Every count, length, index and name is
// checked against the bytes left and the tables it points into.
class LevelDataReader {
public:
    // Where the frame animations of the data files go: the game's animation cache, which knows
    // the frames of the loaded sheets. Without one, animations are read and dropped.
    class AnimationStore {
    public:
        virtual ~AnimationStore() = default;
        virtual bool hasFrame(const std::string& frameName) = 0;
        virtual void addAnimation(const std::string& name, float delay, const std::vector<std::string>& frames) = 0;
    };
    static void setAnimationStore(AnimationStore* store);

    // Biggest map side accepted; far beyond any level, small enough that a map always fits memory.
    static const int MAX_MAP_SIDE = 1024;
    // The level selection shows five level buttons per campaign.
    static const int MAX_CAMPAIGN_LEVELS = 5;
    // Trigger kinds the scripts know.
    static const int MAX_TRIGGER_TYPE = 26;

    explicit LevelDataReader(const std::string& fileName);

    bool read(const unsigned char* data, size_t size);

private:
    struct StagedAnimation {
        std::string name;
        float delay = 0.0f;
        std::vector<std::string> frames;
    };

    bool readChunk(int chunk);
    bool readSprites();
    bool readAnimations();
    bool readTiles();
    bool readUnits();
    bool readUnit(UnitData& unit, int tileCount);
    bool readCampaigns();
    bool readLevel(CampaignData& campaign, bool firstLevel);
    bool readLayer(LevelData& level, int layerIndex, bool& haveTiles);
    void install();

    // Reads a count whose entries take at least `entryBytes` bytes each; -1 after a failure.
    int readCount(const std::string& what, int64_t entryBytes);
    bool readFlag();
    std::string readName(const std::string& what, bool pathLike);
    std::string frameNameOf(const std::string& sheet, int frameId) const;
    bool good();
    bool fail(const std::string& reason);

    std::string fileName;
    std::string where;
    DataReader stream;
    bool failed;

    std::map<std::string, std::map<int, std::string>> sheets;
    std::vector<StagedAnimation> animations;
    bool haveTiles;
    std::vector<TileCategory> tiles;
    bool haveUnits;
    std::vector<UnitData> units;
    bool haveCampaigns;
    std::vector<CampaignData> campaigns;
    std::vector<std::unique_ptr<LevelData>> levels;
};

} // namespace ashvale

#endif
