/*
 * Loads the rules data through a replaceable file reader and answers questions about single
 * levels. A load reads the bytes whole, then hands them to a LevelDataReader, which fills the
 * process-wide tables that the lookups go to. Pointers into the tile table last only until it is
 * released or replaced. A unit file without tile categories of its own needs them loaded first.
 */
#include "game/model/LevelData.h"

#include "game/model/CampaignData.h"
#include "game/model/LevelDataReader.h"
#include "game/model/ModelLog.h"
#include "game/model/UnitData.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace ashvale {

std::vector<LevelData*> LevelData::levelData;

namespace {

// A function-local static exists from the first call on, so a reader may be set even while other
// globals are still being constructed.
LevelData::FileReader& fileReader()
{
    static LevelData::FileReader reader;
    return reader;
}

} // namespace
TileCategory* sTileCategoryData = nullptr;
int sTileCategoriesSize = 0;

LevelData::LevelData()
    : enabledByDefault(false)
    , id(-1)
    , campaignId(-1)
    , mapWidth(0)
    , mapHeight(0)
    , multiplayerMoneyMin(0)
    , multiplayerMoneyMax(0)
    , multiplayerMoneyDefault(0)
{
}

LevelData::~LevelData()
{
    for (LevelLayer* layer : layers) {
        delete layer;
    }
}

void LevelData::setFileReader(FileReader reader)
{
    fileReader() = std::move(reader);
}

bool LevelData::loadDataFile(std::string fileName)
{
    std::vector<unsigned char> bytes;
    // An unset reader counts as an unreadable file.
    if (!fileReader() || !fileReader()(fileName, bytes)) {
        ModelLog::write("Error: level data %s: the file cannot be read", fileName.c_str());
        return false;
    }
    return loadData(bytes.data(), bytes.size(), fileName);
}

bool LevelData::ensureRulesData()
{
    // What is loaded here for want of a match goes when the process ends: nobody else holds it.
    static const bool releasedAtExit = std::atexit([] {
        releaseLevelData();
        CampaignData::releaseCampaignData();
    }) == 0;
    (void)releasedAtExit;
    bool loaded = true;
    if (levelData.empty()) {
        // The load stands left of && so that an earlier failure does not skip it.
        loaded = loadLevelData() && loaded;
    }
    // A table loaded with no entries still has a non-null pointer, so it is not read again. Tiles
    // come before units, which take their default movement costs from them.
    if (sTileCategoryData == nullptr && sTileCategoriesSize == 0) {
        loaded = loadTileData() && loaded;
    }
    if (sUnitData == nullptr && sUnitDataSize == 0) {
        loaded = loadUnitData() && loaded;
    }
    return loaded;
}

bool LevelData::loadData(const unsigned char* data, size_t size, const std::string& name)
{
    LevelDataReader reader(name);
    return reader.read(data, size);
}

bool LevelData::loadLevelData()
{
    return loadDataFile("data/level.dat");
}

bool LevelData::loadAnimationData()
{
    return loadDataFile("data/level_animations.dat");
}

bool LevelData::loadTileData()
{
    return loadDataFile("data/level_tiles.dat");
}

bool LevelData::loadUnitData()
{
    return loadDataFile("data/level_units.dat");
}

int LevelData::getLevelCount()
{
    return static_cast<int>(levelData.size());
}

LevelData* LevelData::getLevelDataById(int levelId)
{
    for (LevelData* level : levelData) {
        if (level->id == levelId) {
            return level;
        }
    }
    return nullptr;
}

void LevelData::releaseLevelData()
{
    for (LevelData* level : levelData) {
        delete level;
    }
    levelData.clear();
    UnitData::releaseData();
    delete[] sTileCategoryData;
    // Pointer and size both return to their starting values, the state in which ensureRulesData()
    // loads the table again.
    sTileCategoryData = nullptr;
    sTileCategoriesSize = 0;
}

bool LevelData::isInside(int x, int y) const
{
    return x >= 0 && y >= 0 && x < mapWidth && y < mapHeight;
}

int LevelData::getTileIndex(int x, int y) const
{
    return isInside(x, y) ? tileIndexMap[static_cast<size_t>(x)][static_cast<size_t>(y)] : 0;
}

int LevelData::getMissionIndex(int x, int y) const
{
    return isInside(x, y) ? missionMap[static_cast<size_t>(x)][static_cast<size_t>(y)] : -1;
}

void LevelData::setMissionIndex(int x, int y, int mission)
{
    if (isInside(x, y)) {
        missionMap[static_cast<size_t>(x)][static_cast<size_t>(y)] = mission;
    }
}

const TileCategory* LevelData::getTileType(int x, int y) const
{
    const int index = getTileIndex(x, y);
    // Outside the map getTileIndex() answers 0, which can also be a real category, so the position
    // is checked again here.
    if (!isInside(x, y) || index < 0 || index >= sTileCategoriesSize) {
        return nullptr;
    }
    return &sTileCategoryData[index];
}

void LevelData::addLayer(LevelLayer* layer)
{
    layers.push_back(layer);
}

void LevelData::setReinforcementCount(int count)
{
    // A negative count empties the list; growing keeps the ids already there.
    reinforcements.resize(static_cast<size_t>(std::max(count, 0)), 0);
}

void LevelData::setReinforcementData(const int* unitTypes)
{
    if (unitTypes != nullptr) {
        // Set the count first: it fixes how many ids are read, and the array must hold that many.
        std::copy(unitTypes, unitTypes + reinforcements.size(), reinforcements.begin());
    }
}

bool LevelData::hasTutorialFlag(TutorialFlags flag) const
{
    return std::find(tutorialFlags.begin(), tutorialFlags.end(), static_cast<int32_t>(flag)) != tutorialFlags.end();
}

bool LevelData::isTutorial() const
{
    return hasTutorialFlag(TUTORIAL_FLAG_BASICS) || hasTutorialFlag(TUTORIAL_FLAG_ADVANCED);
}

bool LevelData::isLastLevelOfCampaign() const
{
    const CampaignData* campaign = CampaignData::getCampaignDataById(campaignId);
    // The reader fills levelIds in the order of the file, so the last entry is the campaign's
    // final level; an unknown campaign answers false.
    return campaign != nullptr && !campaign->levelIds.empty() && campaign->levelIds.back() == id;
}

} // namespace ashvale
