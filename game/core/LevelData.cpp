/*
 * Keeps the loaded levels and tile categories in process-wide tables and answers queries about a
 * single level. The four named load calls differ only in their path: each goes through
 * loadDataFile, which fetches the bytes, and loadData, which hands them to a LevelDataReader. Map
 * queries accept coordinates outside the map and answer with a fallback value. releaseLevelData
 * empties the shared tables, and level or category pointers handed out before it dangle
 * afterwards.
 */
#include "game/core/LevelData.h"

#include "engine/platform/KTFileUtils.h"
#include "framework/core/Log.h"
#include "game/core/CampaignData.h"
#include "game/core/LevelDataReader.h"
#include "game/core/UnitData.h"

#include <algorithm>
#include <cstdlib>

namespace ashvale {

std::vector<LevelData*> LevelData::levelData;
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

bool LevelData::loadDataFile(std::string fileName)
{
    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(fileName.c_str());
    unsigned long size = 0;
    unsigned char* bytes = files->getFileData(path.c_str(), "rb", &size, true);
    if (bytes == nullptr) {
        qvutil::logError("level data " + fileName + ": the file cannot be read");
        return false;
    }
    const bool loaded = loadData(bytes, size, fileName);
    // Freed only after parsing and on success and failure alike, so nothing read from the file may
    // keep pointing into this buffer.
    std::free(bytes);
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
    // A linear search; if two levels carried the same id, the first one loaded into the list would
    // win.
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
    sTileCategoryData = nullptr;
    // With the size back at 0, getTileType finds every index out of range and returns null instead
    // of reading the deleted array.
    sTileCategoriesSize = 0;
}

bool LevelData::isInside(int x, int y) const
{
    // On a map 10 wide and 8 high, (9, 7) is the last tile inside and (10, 7) is outside. The
    // tables are indexed column first, so they must hold mapWidth columns of mapHeight entries.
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
    // The bounds are tested again because getTileIndex answers 0 outside the map, which would
    // otherwise pass for the first category.
    if (!isInside(x, y) || index < 0 || index >= sTileCategoriesSize) {
        return nullptr;
    }
    return &sTileCategoryData[index];
}

void LevelData::addLayer(LevelLayer* layer)
{
    // The level takes ownership and deletes the layer in its destructor, so a layer must be added
    // once and not deleted elsewhere.
    layers.push_back(layer);
}

void LevelData::setReinforcementCount(int count)
{
    // A negative count becomes 0; growing keeps the present entries and fills the new ones with 0.
    reinforcements.resize(static_cast<size_t>(std::max(count, 0)), 0);
}

void LevelData::setReinforcementData(const int* unitTypes)
{
    if (unitTypes != nullptr) {
        // Copies as many values as setReinforcementCount made room for, so the count is set first
        // and the array must hold at least that many.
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
    return campaign != nullptr && !campaign->levelIds.empty() && campaign->levelIds.back() == id;
}

} // namespace ashvale
