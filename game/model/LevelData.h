#ifndef ASHVALE_MODEL_LEVELDATA_H
#define ASHVALE_MODEL_LEVELDATA_H

#include "game/model/LevelDataMission.h"
#include "game/model/LevelDataPlayer.h"
#include "game/model/LevelDataReward.h"
#include "game/model/LevelDataTrigger.h"
#include "game/model/LevelDataUnit.h"
#include "game/model/LevelLayer.h"
#include "game/model/TileCategory.h"
#include "game/model/TutorialFlags.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ashvale {

// One level of the level file, and the loader of the four data files that fill the process-wide
// tables: levels, campaigns, tile categories, unit types and the frame animations.
class LevelData {
public:
    LevelData();
    virtual ~LevelData();
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    // Reads a file of the bundle ("data/level.dat") into `bytes`; false when it cannot. The game
    // reads through its file lookup; the model alone (a test, a tool) through a reader it is given.
    using FileReader = std::function<bool(const std::string& fileName, std::vector<unsigned char>& bytes)>;
    static void setFileReader(FileReader reader);
    // Reads a data file of the bundle; a damaged file is refused whole with one log line and
    // leaves every table as it was.
    static bool loadDataFile(std::string fileName);
    // The same for bytes in memory; `name` stands for the file in the log line.
    static bool loadData(const unsigned char* data, size_t size, const std::string& name);
    static bool loadLevelData();
    static bool loadAnimationData();
    static bool loadTileData();
    static bool loadUnitData();
    // The data the rules read - the levels, the tile categories and the unit types - loaded where
    // a table is still empty, so that a save or a turn is read right in a process that has opened
    // no match; false when a file could not be read.
    static bool ensureRulesData();

    static int getLevelCount();
    static LevelData* getLevelDataById(int levelId);
    // Frees the levels, the unit types and the tile categories.
    static void releaseLevelData();

    static std::vector<LevelData*> levelData;

    int getId() const { return id; }
    int getCampaignId() const { return campaignId; }
    int getMapWidth() const { return mapWidth; }
    int getMapHeight() const { return mapHeight; }
    bool isEnabledByDefault() const { return enabledByDefault; }
    int getMultiplayerMoneyMin() const { return multiplayerMoneyMin; }
    int getMultiplayerMoneyMax() const { return multiplayerMoneyMax; }
    int getMultiplayerMoneyDefault() const { return multiplayerMoneyDefault; }

    // Grid queries take a column and row within the map; others answer 0, -1 and none.
    int getTileIndex(int x, int y) const;
    int getMissionIndex(int x, int y) const;
    void setMissionIndex(int x, int y, int mission);
    const TileCategory* getTileType(int x, int y) const;

    std::vector<LevelDataPlayer>& getPlayerData() { return players; }
    const std::vector<LevelDataPlayer>& getPlayerData() const { return players; }
    std::vector<LevelLayer*>& getLayerData() { return layers; }
    const std::vector<LevelLayer*>& getLayerData() const { return layers; }
    std::vector<LevelDataMission>& getMissionData() { return missions; }
    std::vector<LevelDataReward>& getRewardData() { return rewards; }
    std::vector<LevelDataTrigger>& getTriggerData() { return triggers; }
    const std::vector<LevelDataTrigger>& getTriggerData() const { return triggers; }
    std::vector<LevelDataUnit>& getUnitData() { return units; }
    const std::vector<LevelDataUnit>& getUnitData() const { return units; }
    // Takes ownership of the layer.
    void addLayer(LevelLayer* layer);

    int getReinforcementCount() const { return static_cast<int>(reinforcements.size()); }
    // Resizes the list; new entries are 0.
    void setReinforcementCount(int count);
    const int* getReinforcementData() const { return reinforcements.data(); }
    // Copies getReinforcementCount() ids from the array.
    void setReinforcementData(const int* unitTypes);

    const std::vector<int32_t>& getTutorialFlags() const { return tutorialFlags; }
    bool hasTutorialFlag(TutorialFlags flag) const;
    bool isTutorial() const;
    bool isLastLevelOfCampaign() const;

    const std::string& getNameMacro() const { return nameMacro; }
    const std::string& getFlavorTextMacro() const { return flavorTextMacro; }
    const std::string& getFlavorTextImage() const { return flavorTextImage; }
    const std::string& getScriptFilename() const { return scriptFilename; }
    // Whether the computer keeps the first of equally good choices rather than drawing among
    // them: so does a level with a script, whose script and waves were set against the first of
    // each tie. A map without one draws, so that the scan order favours neither half of a match
    // turned round.
    bool keepsFirstOfEqualChoices() const { return !scriptFilename.empty(); }

private:
    friend class LevelDataReader;
    friend class AutoplayLevel;

    bool isInside(int x, int y) const;

    std::vector<LevelDataPlayer> players;
    std::vector<LevelLayer*> layers;
    std::vector<LevelDataMission> missions;
    std::vector<LevelDataReward> rewards;
    std::vector<LevelDataTrigger> triggers;
    bool enabledByDefault;
    int32_t id;
    int32_t campaignId;
    int32_t mapWidth;
    int32_t mapHeight;
    int32_t multiplayerMoneyMin;
    int32_t multiplayerMoneyMax;
    int32_t multiplayerMoneyDefault;
    std::vector<LevelDataUnit> units;
    // [column][row]
    std::vector<std::vector<int32_t>> tileIndexMap;
    std::vector<std::vector<int32_t>> missionMap;
    std::vector<int> reinforcements;
    std::vector<int32_t> tutorialFlags;
    std::string nameMacro;
    std::string flavorTextMacro;
    std::string flavorTextImage;
    std::string scriptFilename;
};

} // namespace ashvale

#endif
