/*
 * Writes small level data files field by field, loads them and checks the global tables that
 * result. The write helpers follow the order in which the loader reads, and the option structs
 * default to values it accepts, so a test changes just the fields it is about. A file is a row of
 * chunks, each a four-character tag with a count and its records. The tables filled from them are
 * shared between tests, which is why the fixture releases them after each one. The later tests
 * damage files on purpose and expect a refusal that keeps the old tables.
 */
#include "game/model/CampaignData.h"
#include "game/core/DataOutputStream.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/model/SpriteLayer.h"
#include "game/model/TileLayer.h"
#include "game/model/UnitData.h"

#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/util/FileUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace ashvale;

namespace {

using Bytes = std::vector<unsigned char>;

// Writes a data file through the game's output stream and hands back its bytes.
class DataFile {
public:
    // mkstemp() creates the file and replaces the X characters in pattern to form a unique name.
    // Its descriptor is closed at once, because the output stream opens the file again by name.
    DataFile()
    {
        char pattern[] = "/tmp/leveldata-XXXXXX";
        const int fd = mkstemp(pattern);
        close(fd);
        path = pattern;
        stream = new DataOutputStream();
        stream->initWithFileName(path);
    }
    ~DataFile()
    {
        stream->release();
        unlink(path.c_str());
    }

    // Tags are four bare characters without a length, unlike str(); text must have at least four,
    // since the loop does not look for its end.
    DataFile& tag(const char* text)
    {
        for (int i = 0; i < 4; ++i) {
            stream->writeInt8(text[i]);
        }
        return *this;
    }
    DataFile& i32(int value)
    {
        stream->writeInt32(value);
        return *this;
    }
    DataFile& i16(int value)
    {
        stream->writeInt16(value);
        return *this;
    }
    DataFile& f32(float value)
    {
        stream->writeFloat32(value);
        return *this;
    }
    DataFile& str(const std::string& text)
    {
        stream->writeSizedString(text);
        return *this;
    }
    // Closing the stream first makes sure everything written is in the file before it is read
    // back. Nothing can be added afterwards, so this is the last call on a DataFile.
    Bytes bytes()
    {
        stream->close();
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string path;
    DataOutputStream* stream;
};

bool load(const Bytes& bytes)
{
    return LevelData::loadData(bytes.data(), bytes.size(), "test.dat");
}

// One record is 44 bytes: the cost, two multipliers, the sight bonus and seven flags, each four
// bytes wide. Only the costs vary, since the unit tests need them as defaults for movement costs.
void writeTiles(DataFile& file, const std::vector<int>& costs)
{
    file.tag("TILE").i32(static_cast<int>(costs.size()));
    for (const int cost : costs) {
        file.i32(cost).f32(1.0f).f32(1.0f).i32(0);
        for (int flag = 0; flag < 7; ++flag) {
            file.i32(0);
        }
    }
}

// Describes a unit the loader accepts unless a field is changed. costs holds pairs of tile
// category index and movement cost, and strongCount sets how many factors are written, so that a
// test can write too few.
struct UnitOptions {
    int category = UNIT_CATEGORY_INFANTRY;
    // Inverted in the file: 0 loads as direct firing, 1 as not.
    int directFiring = 0;
    std::string moveSound = "move_inf";
    std::vector<std::pair<int, int>> costs;
    int strongCount = UNIT_CATEGORY_COUNT;
    int goldMin = 10;
    int goldMax = 20;
    int transportLoad = 0;
};

// The fields have no names or markers in the file, so their order and width are the format: one
// value too many or too few shifts everything behind it. Many of the constants differ from their
// neighbours, so a shifted read shows up in the checks.
void writeUnit(DataFile& file, const UnitOptions& options)
{
    file.str("T_UNIT").str("T_UNIT_DESC").str("GermanRifleman").str("iconUnboardInfantryActive");
    file.i32(1).i32(2).i32(3).i32(4);
    file.str(options.moveSound).str("shot_mg").str("impact").str("impact_inf").str("death");
    file.str("ignored");
    file.i32(150).i32(7).i32(3).i32(40).i32(100).i32(10).f32(0.5f).i32(2).i32(options.category).f32(1.5f).f32(0.4f);
    file.i32(5).i32(6).i32(1).str("Flag-German").i32(7).i32(8);
    // Alternating 0 and 1 makes a flag that is read one place too early or too late come out
    // inverted.
    for (int flag = 0; flag < 11; ++flag) {
        file.i32(flag % 2);
    }
    file.i32(1).i32(9);
    file.i32(6).i32(1).i32(2).i32(30).i32(5).i32(-5).i32(1).i32(0);
    file.i32(0).i32(1).i32(0);
    file.i32(options.directFiring).i32(0).str("Gunshot").i32(3).i32(4).i32(90).i32(1).f32(0.8f).f32(0.2f);
    file.i32(options.transportLoad);
    file.i32(options.strongCount);
    // Category i gets the factor 0.5 + i, so the 5.5 expected for the tank category shows that it
    // has index 5.
    for (int i = 0; i < options.strongCount; ++i) {
        file.f32(0.5f + i);
    }
    file.i32(static_cast<int>(options.costs.size()));
    for (const auto& cost : options.costs) {
        file.i32(cost.first).i32(cost.second);
    }
    file.i32(0).i32(2).i32(1).i32(2).i32(-3).i32(4);
    file.i32(25).i32(options.goldMin).i32(options.goldMax);
}

struct LevelOptions {
    int id = 10;
    int width = 3;
    int height = 2;
    std::vector<int> factions = {1, 2};
    int triggerType = 6;
    std::string script = "level10.lua";
    std::vector<int> tutorialFlags;
    // Extra layers written after the required "Tiles" layer.
    std::function<void(DataFile&, const LevelOptions&)> extraLayers;
    // Goes into the file ahead of the layers, so it must equal the number that extraLayers writes.
    int extraLayerCount = 0;
    bool withTiles = true;
};

// Cells go column by column, with y running fastest. In the default 3 by 2 map, cell (2, 1) is
// therefore the last of the six values.
void writeGrid(DataFile& file, const LevelOptions& level, const std::function<int(int, int)>& cell)
{
    for (int x = 0; x < level.width; ++x) {
        for (int y = 0; y < level.height; ++y) {
            file.i16(cell(x, y));
        }
    }
}

// Levels are written straight into their campaign record, without a tag or length of their own.
// The counts in front of the player, mission, reward, trigger, layer, reinforcement and tutorial
// lists tell the loader where each one ends.
void writeLevel(DataFile& file, const LevelOptions& level)
{
    file.i32(level.id).i32(level.width).i32(level.height);
    file.i32(static_cast<int>(level.factions.size()));
    for (size_t i = 0; i < level.factions.size(); ++i) {
        // The start column equals the player's index, so the second player is expected at startX
        // 1.
        file.i32(level.factions[i]).i32(static_cast<int>(i)).i32(1);
    }
    // One mission; the 2 near the end counts the values 11 and 12 that follow it.
    file.i32(1).i32(7).str("T_MISSION").i32(8).i32(1).i32(9).i32(10).i32(2).i32(11).i32(12);
    file.i32(1).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6);
    file.str("T_NAME").str("T_FLAVOUR").str("FlavourImage").str(level.script);
    file.i32(1).i32(level.triggerType).str("onStart").i32(-1).i32(-1).i32(-1).i32(-1).i32(-1).i32(0);
    file.i32((level.withTiles ? 1 : 0) + level.extraLayerCount);
    if (level.withTiles) {
        // The 1 marks a layer stored as a grid; a 0 marks a list of placed sprites.
        file.str("Tiles").i32(1);
        // Each cell gets a value that shows its coordinates: (2, 1) holds 21, while swapped
        // coordinates would give 12.
        writeGrid(file, level, [](int x, int y) { return x * 10 + y; });
    }
    if (level.extraLayers) {
        level.extraLayers(file, level);
    }
    file.i32(2).i32(2).i32(3);
    file.i32(static_cast<int>(level.tutorialFlags.size()));
    for (const int flag : level.tutorialFlags) {
        file.i32(flag);
    }
    file.i32(100).i32(900).i32(500);
}

struct CampaignOptions {
    int id = 1;
    // 0 unlocks the campaign from the start; 1 leaves it locked.
    int unlockedValue = 0;
    int multiplayer = 0;
    std::vector<LevelOptions> levels;
};

void writeCampaigns(DataFile& file, const std::vector<CampaignOptions>& campaigns)
{
    file.tag("CAMP").i32(static_cast<int>(campaigns.size()));
    for (const CampaignOptions& campaign : campaigns) {
        file.i32(campaign.id).i32(99).i32(campaign.unlockedValue).i32(campaign.multiplayer);
        file.str("T_CAMPAIGN").str("T_CAMPAIGN_DESC").str("CampaignImage");
        file.i32(static_cast<int>(campaign.levels.size()));
        for (const LevelOptions& level : campaign.levels) {
            writeLevel(file, level);
        }
    }
}

// The chosen faction goes to the first player, whose faction counts as that of the campaign; the
// second player gets the other one of 1 and 2.
LevelOptions levelWithId(int id, int faction = 1)
{
    LevelOptions level;
    level.id = id;
    level.factions = {faction, faction == 1 ? 2 : 1};
    return level;
}

class LevelDataTest : public ::testing::Test {
protected:
    void SetUp() override { kite::KTPoolManager::purgePoolManager(); }
    void TearDown() override
    {
        // The tables are global, so a test that left them filled could change the counts the next
        // one checks.
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTPoolManager::purgePoolManager();
    }
};

TEST_F(LevelDataTest, TileCategoriesReadInFileOrderWithFlagsTrueOnlyForOne)
{
    DataFile file;
    file.tag("TILE").i32(2);
    file.i32(5).f32(1.0f).f32(1.0f).i32(0).i32(1).i32(1).i32(0).i32(0).i32(0).i32(0).i32(1);
    file.i32(2).f32(1.25f).f32(0.5f).i32(1).i32(2).i32(0).i32(1).i32(1).i32(1).i32(1).i32(0);
    ASSERT_TRUE(load(file.bytes()));

    ASSERT_EQ(sTileCategoriesSize, 2);
    const TileCategory& first = sTileCategoryData[0];
    EXPECT_EQ(first.cost, 5);
    EXPECT_EQ(first.damageOutMultiplier, 1.0f);
    EXPECT_EQ(first.sightRangeBonus, 0);
    EXPECT_TRUE(first.blocksFireRange);
    EXPECT_TRUE(first.blocksSight);
    EXPECT_FALSE(first.ignoresSightBlocking);
    EXPECT_TRUE(first.isAirfield);
    const TileCategory& second = sTileCategoryData[1];
    EXPECT_EQ(second.damageOutMultiplier, 1.25f);
    EXPECT_EQ(second.damageInMultiplier, 0.5f);
    EXPECT_EQ(second.sightRangeBonus, 1);
    EXPECT_FALSE(second.blocksFireRange) << "a flag of 2 reads as false";
    EXPECT_TRUE(second.ignoresSightBlocking && second.hasShade && second.canCamouflage && second.canFortify);
    EXPECT_FALSE(second.isAirfield);
}

TEST_F(LevelDataTest, UnitTypesTakeTileCostsAsDefaultsAndOverrideThemInOrder)
{
    DataFile file;
    writeTiles(file, {1, 2, 3});
    file.tag("UNIT").i32(2);
    UnitOptions infantry;
    // Starting from the tile costs 1, 2, 3, the pair (2, 9) replaces the third and (0, 4) the
    // first, which gives 4, 2, 9. A category past the end has the cost -1.
    infantry.costs = {{2, 9}, {0, 4}};
    writeUnit(file, infantry);
    UnitOptions tank;
    tank.category = UNIT_CATEGORY_TANK;
    tank.directFiring = 1;
    // 2^24 + 1 is the first positive whole number a 32-bit float cannot hold, so it loads as
    // 16777216. The minimum may exceed the maximum of 20 without the file being refused.
    tank.goldMin = 16777217;
    writeUnit(file, tank);
    ASSERT_TRUE(load(file.bytes()));

    ASSERT_EQ(sUnitDataSize, 2);
    const UnitData& unit = sUnitData[0];
    EXPECT_EQ(unit.movementCosts, (std::vector<int32_t>{4, 2, 9}));
    EXPECT_EQ(sUnitData[1].movementCosts, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(unit.getMovementCost(3), -1);
    EXPECT_EQ(unit.name, "T_UNIT");
    EXPECT_EQ(unit.spriteName, "GermanRifleman");
    EXPECT_EQ(unit.soundAttack, "shot_mg");
    EXPECT_EQ(unit.cost, 150);
    EXPECT_EQ(unit.unknownNumber, 7);
    EXPECT_EQ(unit.maxActionPoints, 3);
    EXPECT_EQ(unit.maxHealth, 100);
    EXPECT_EQ(unit.healthDamageRatio, 0.5f);
    EXPECT_EQ(unit.sightRange, 2);
    EXPECT_EQ(unit.category, UNIT_CATEGORY_INFANTRY);
    EXPECT_EQ(unit.speed, 1.5f);
    EXPECT_TRUE(unit.hasOwnFlag);
    EXPECT_EQ(unit.flagName, "Flag-German");
    EXPECT_EQ(unit.flagOffsetY, 8);
    EXPECT_FALSE(unit.isTransportable);
    EXPECT_TRUE(unit.canCamouflage);
    EXPECT_TRUE(unit.isATInfantry);
    EXPECT_EQ(unit.attackMode, 1);
    EXPECT_EQ(unit.combat.maxAmmunition, 6);
    EXPECT_EQ(unit.combat.damage, 30);
    EXPECT_EQ(unit.combat.damageRandomizationMin, -5);
    EXPECT_EQ(unit.combat.firingRange, 1);
    EXPECT_TRUE(unit.combat.hasDirectFiring) << "0 means direct firing";
    EXPECT_FALSE(sUnitData[1].combat.hasDirectFiring);
    EXPECT_EQ(unit.canSupplyGroundUnits, true);
    EXPECT_EQ(unit.combat.attackAnimation, "Gunshot");
    EXPECT_EQ(unit.combat.attackAnimationRotation, 90);
    EXPECT_TRUE(unit.combat.attackAnimationBelowObject);
    EXPECT_EQ(unit.combat.getStrongAgainst(UNIT_CATEGORY_TANK), 5.5f);
    EXPECT_EQ(unit.combat.getStrongAgainst(UNIT_CATEGORY_COUNT), 1.0f);
    EXPECT_EQ(unit.combat.impactExplosionCount, 0);
    ASSERT_EQ(unit.impactSpotCount, 2);
    EXPECT_EQ(unit.impactSpots[1].x, -3.0f);
    EXPECT_EQ(unit.goldDropChance, 25);
    EXPECT_EQ(unit.goldDropMax, 20);
    EXPECT_EQ(sUnitData[1].goldDropMin, 16777216) << "the amount passes through single precision";
}

TEST_F(LevelDataTest, CampaignLevelsCarryTheirLayersUnitsAndDefaults)
{
    DataFile file;
    file.tag("SPRT").i32(2);
    // This tag inside the SPRT chunk is not SSHT and has no body: it uses up one of the two
    // entries, and reading goes on with the sheet.
    file.tag("XXXX");
    file.tag("SSHT").str("Terrain").i32(2).str("TileSnow1").i32(0).str("TileGrass1").i32(4);
    CampaignOptions campaign;
    LevelOptions first = levelWithId(10);
    first.extraLayerCount = 5;
    first.extraLayers = [](DataFile& out, const LevelOptions& level) {
        out.str("Terrain").i32(1);
        // Covers three kinds of cell: a negative value becomes the name "0", id 4 is found in the
        // sheet, and id 7 is not and becomes an empty name.
        writeGrid(out, level, [](int x, int y) { return x == 0 ? -1 : (y == 0 ? 4 : 7); });
        out.str("Nowhere").i32(1);
        // Id 0 exists in the Terrain sheet, but this layer's name matches no sheet, so its cells
        // get empty names.
        writeGrid(out, level, [](int x, int) { return x == 0 ? -2 : 0; });
        out.str("Tiles").i32(1);
        // A second Tiles layer marks mission cells instead of replacing the first: 13 marks a
        // cell, 12 does not. Counting from 0, it is layer 3 of the file, so the marked cell gets
        // mission 3.
        writeGrid(out, level, [](int x, int y) { return x == 2 && y == 1 ? 13 : 12; });
        out.str("Units").i32(1);
        for (int x = 0; x < level.width; ++x) {
            for (int y = 0; y < level.height; ++y) {
                if (x == 1 && y == 1) {
                    // An occupied cell takes six values and an empty one just -1, so the cells of
                    // this layer differ in length. The six are type, player, carried type, unit
                    // id, squad and AI state.
                    out.i16(4).i16(1).i16(-1).i16(77).i16(3).i16(2);
                } else {
                    out.i16(-1);
                }
            }
        }
        out.str("Terrain").i32(0).i32(1).i32(4).i32(30).i32(40);
    };
    campaign.levels = {first, levelWithId(11)};
    CampaignOptions multiplayer;
    multiplayer.id = 2;
    multiplayer.unlockedValue = 1;
    multiplayer.multiplayer = 1;
    multiplayer.levels = {levelWithId(20), levelWithId(21)};
    writeCampaigns(file, {campaign, multiplayer});
    ASSERT_TRUE(load(file.bytes()));

    ASSERT_EQ(LevelData::getLevelCount(), 4);
    ASSERT_EQ(sCampaignDataSize, 2);
    EXPECT_EQ(sCampaignData[0].levelIds, (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(sCampaignData[0].unknownNumber, 99);
    EXPECT_TRUE(sCampaignData[0].unlockedByDefault);
    EXPECT_FALSE(sCampaignData[1].unlockedByDefault);
    EXPECT_TRUE(sCampaignData[1].multiplayer);

    LevelData* level = LevelData::getLevelDataById(10);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isEnabledByDefault());
    // In the single-player campaign that starts unlocked only the first level is open, while both
    // multiplayer levels are open although their campaign does not start unlocked.
    EXPECT_FALSE(LevelData::getLevelDataById(11)->isEnabledByDefault());
    EXPECT_TRUE(LevelData::getLevelDataById(20)->isEnabledByDefault());
    EXPECT_TRUE(LevelData::getLevelDataById(21)->isEnabledByDefault());
    EXPECT_EQ(level->getCampaignId(), 1);
    EXPECT_EQ(level->getMapWidth(), 3);
    EXPECT_EQ(level->getTileIndex(2, 1), 21);
    EXPECT_EQ(level->getMissionIndex(2, 1), 3) << "the mission is the index of its layer";
    EXPECT_EQ(level->getMissionIndex(2, 0), -1);
    level->setMissionIndex(0, 0, 5);
    EXPECT_EQ(level->getMissionIndex(0, 0), 5);
    EXPECT_EQ(level->getScriptFilename(), "level10.lua");
    EXPECT_EQ(level->getNameMacro(), "T_NAME");
    EXPECT_EQ(level->getMultiplayerMoneyDefault(), 500);
    ASSERT_EQ(level->getReinforcementCount(), 2);
    EXPECT_EQ(level->getReinforcementData()[1], 3);
    ASSERT_EQ(level->getPlayerData().size(), 2u);
    EXPECT_EQ(level->getPlayerData()[1].fraction, PLAYER_FRACTION_SOVIET);
    EXPECT_EQ(level->getPlayerData()[1].startX, 1);
    ASSERT_EQ(level->getMissionData().size(), 1u);
    EXPECT_EQ(level->getMissionData()[0].text, "T_MISSION");
    EXPECT_EQ(level->getMissionData()[0].values, (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(level->getRewardData()[0].values[5], 6);
    ASSERT_EQ(level->getTriggerData().size(), 1u);
    EXPECT_EQ(level->getTriggerData()[0].functionName, "onStart");
    EXPECT_EQ(level->getTriggerData()[0].parameters[0], -1);
    EXPECT_TRUE(level->getTriggerData()[0].triggerName.empty());

    ASSERT_EQ(level->getUnitData().size(), 1u);
    const LevelDataUnit& unit = level->getUnitData()[0];
    EXPECT_EQ(unit.x, 1);
    EXPECT_EQ(unit.y, 1);
    EXPECT_EQ(unit.unitType, 4);
    EXPECT_EQ(unit.player, 1);
    EXPECT_EQ(unit.carriedUnitType, -1);
    EXPECT_EQ(unit.unitId, 77);
    EXPECT_EQ(unit.squadId, 3);
    EXPECT_EQ(unit.aiState, 2);

    ASSERT_EQ(level->getLayerData().size(), 3u) << "only drawing layers are kept";
    const TileLayerColumns* terrain = level->getLayerData()[0]->getTileData();
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(level->getLayerData()[0]->getSpriteData(), nullptr);
    EXPECT_EQ((*terrain)[0][0], "0");
    EXPECT_EQ((*terrain)[1][0], "TileGrass1");
    EXPECT_EQ((*terrain)[1][1], "") << "an id the sheet does not have";
    const TileLayerColumns* unknown = level->getLayerData()[1]->getTileData();
    EXPECT_EQ((*unknown)[0][1], "0");
    EXPECT_EQ((*unknown)[1][1], "") << "a layer named after no sheet";
    const std::vector<SpriteObject>* sprites = level->getLayerData()[2]->getSpriteData();
    ASSERT_NE(sprites, nullptr);
    ASSERT_EQ(sprites->size(), 1u);
    EXPECT_EQ((*sprites)[0].frameName, "TileGrass1");
    EXPECT_EQ((*sprites)[0].x, 30);
    EXPECT_EQ((*sprites)[0].y, 40);
}

TEST_F(LevelDataTest, AnimationsCollectTheirFramesFromTheFrameCache)
{
    // The loader does not create frames but looks them up by name, so they have to be in the
    // shared cache before the file is loaded.
    kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    frames->addSpriteFrame(kite::KTSpriteFrame::create("anim.png", kite::KTRect(0, 0, 4, 4)), "TestFrameA");
    frames->addSpriteFrame(kite::KTSpriteFrame::create("anim.png", kite::KTRect(4, 0, 4, 4)), "TestFrameB");
    DataFile file;
    file.tag("ANIM").i32(1).str("TestAnimation").i32(4).i32(3).str("TestFrameA").str("TestFrameB").str("TestFrameA");
    ASSERT_TRUE(load(file.bytes()));

    kite::KTAnimation* animation = kite::KTAnimationCache::sharedAnimationCache()->animationByName("TestAnimation");
    ASSERT_NE(animation, nullptr);
    // Four frames per second make a delay of 1 / 4 = 0.25 seconds.
    EXPECT_EQ(animation->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(animation->getFrames()->count(), 3u);
    // Both caches are shared, so the entries are removed to keep later tests from finding them.
    kite::KTAnimationCache::sharedAnimationCache()->removeAnimationByName("TestAnimation");
    frames->removeSpriteFrameByName("TestFrameA");
    frames->removeSpriteFrameByName("TestFrameB");
}

TEST_F(LevelDataTest, LevelQueries)
{
    DataFile file;
    CampaignOptions campaign;
    LevelOptions tutorial = levelWithId(10);
    tutorial.tutorialFlags = {3, 1};
    LevelOptions hints = levelWithId(11);
    hints.tutorialFlags = {2};
    campaign.levels = {tutorial, hints, levelWithId(12), levelWithId(12)};
    writeCampaigns(file, {campaign});
    ASSERT_TRUE(load(file.bytes()));

    EXPECT_EQ(LevelData::getLevelDataById(99), nullptr);
    EXPECT_EQ(LevelData::getLevelDataById(12), LevelData::levelData[2]) << "the first of two equal ids";
    EXPECT_TRUE(LevelData::getLevelDataById(10)->isTutorial());
    EXPECT_TRUE(LevelData::getLevelDataById(10)->hasTutorialFlag(TUTORIAL_FLAG_HINTS));
    // Flag 2 alone does not make a level a tutorial.
    EXPECT_FALSE(LevelData::getLevelDataById(11)->isTutorial());
    EXPECT_FALSE(LevelData::getLevelDataById(12)->isTutorial());
    EXPECT_FALSE(LevelData::getLevelDataById(10)->isLastLevelOfCampaign());
    EXPECT_TRUE(LevelData::getLevelDataById(12)->isLastLevelOfCampaign());
    EXPECT_EQ(LevelData::getLevelDataById(10)->getTileType(0, 0), nullptr) << "no tile categories loaded";
}

TEST_F(LevelDataTest, NextCampaignIsTheNextSinglePlayerCampaignOfTheSameFaction)
{
    // Factions 1, 1, 2, 1, 1, with a multiplayer campaign of faction 1 in between.
    DataFile file;
    std::vector<CampaignOptions> campaigns;
    const int factions[] = {1, 1, 2, 1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        CampaignOptions campaign;
        campaign.id = 100 + i;
        campaign.multiplayer = i == 2 + 2 ? 1 : 0;
        campaign.levels = {levelWithId(1000 + i, factions[i])};
        campaigns.push_back(campaign);
    }
    // Table: 100 G, 101 G, 102 S, 103 G, 104 G (multiplayer), 105 G
    writeCampaigns(file, campaigns);
    ASSERT_TRUE(load(file.bytes()));

    EXPECT_EQ(CampaignData::getCampaignDataById(103)->getPlayerFraction(), PLAYER_FRACTION_GERMAN);
    EXPECT_EQ(CampaignData::getNextCampaignId(100), 101) << "the first campaign has a next one";
    // 102 is skipped because its faction is 2. From 103 the search passes over 104; from 105 and
    // 102 it reaches the end without a match and gives -1, as does the unknown id 7.
    EXPECT_EQ(CampaignData::getNextCampaignId(101), 103);
    EXPECT_EQ(CampaignData::getNextCampaignId(103), 105) << "multiplayer skipped, the last one reached";
    EXPECT_EQ(CampaignData::getNextCampaignId(105), -1);
    EXPECT_EQ(CampaignData::getNextCampaignId(102), -1);
    EXPECT_EQ(CampaignData::getNextCampaignId(7), -1);
}

TEST_F(LevelDataTest, CampaignWithoutLevelsHasNoFaction)
{
    // Only multiplayer campaigns may come without levels or players.
    DataFile file;
    CampaignOptions empty;
    empty.multiplayer = 1;
    CampaignOptions missingLevel;
    missingLevel.id = 2;
    missingLevel.multiplayer = 1;
    LevelOptions noPlayers = levelWithId(5);
    noPlayers.factions = {};
    missingLevel.levels = {noPlayers};
    writeCampaigns(file, {empty, missingLevel});
    ASSERT_TRUE(load(file.bytes()));

    // Without a level, or with a first level that has no players, there is nothing to take a
    // faction from, so the result is neutral.
    EXPECT_EQ(sCampaignData[0].getPlayerFraction(), PLAYER_FRACTION_NEUTRAL);
    EXPECT_EQ(sCampaignData[1].getPlayerFraction(), PLAYER_FRACTION_NEUTRAL);
}

TEST_F(LevelDataTest, CampaignsTheLevelSelectionCannotShowAreRefused)
{
    LevelOptions noPlayers = levelWithId(5);
    noPlayers.factions = {};
    struct Case {
        const char* what;
        int id;
        int multiplayer;
        std::vector<LevelOptions> levels;
    };
    const Case cases[] = {
        {"id 0", 0, 0, {levelWithId(1)}},
        {"six levels", 1, 1, {levelWithId(1), levelWithId(2), levelWithId(3), levelWithId(4), levelWithId(5),
                              levelWithId(6)}},
        {"single player without levels", 1, 0, {}},
        {"single player whose first level has no player", 1, 0, {noPlayers}},
    };
    for (const Case& c : cases) {
        DataFile file;
        CampaignOptions campaign;
        campaign.id = c.id;
        campaign.multiplayer = c.multiplayer;
        campaign.levels = c.levels;
        writeCampaigns(file, {campaign});
        EXPECT_FALSE(load(file.bytes())) << c.what;
    }
    DataFile five;
    CampaignOptions campaign;
    campaign.levels = {levelWithId(1), levelWithId(2), levelWithId(3), levelWithId(4), levelWithId(5)};
    writeCampaigns(five, {campaign});
    EXPECT_TRUE(load(five.bytes())) << "five levels fit";
}

TEST(OnlineMapConfigTest, MapsLevelIdsToVariants)
{
    OnlineMapConfig::init();
    EXPECT_EQ(OnlineMapConfig::getMapVariantId(24665), 3);
    EXPECT_EQ(OnlineMapConfig::getMapVariantId(17701), -1);
    EXPECT_EQ(OnlineMapConfig::getRealMapId(2), 1257685158);
    EXPECT_EQ(OnlineMapConfig::getRealMapId(0), 378852756);
    EXPECT_EQ(OnlineMapConfig::getRealMapId(16), -1);
    // A match in the folder carries 8 + 16 x the variant; three maps share variant 0.
    EXPECT_EQ(OnlineMapConfig::getMatchVariant(24665), 8 + 16 * 3);
    EXPECT_EQ(OnlineMapConfig::getMatchVariant(17701), -1);
    // 56 belongs to variant 3, which has a single map, so the id can be recovered. 8 stands for
    // variant 0, where three maps leave no unique answer, and 3 is not of the form 8 + 16 x
    // variant.
    EXPECT_EQ(OnlineMapConfig::getOnlyMapOfMatchVariant(8 + 16 * 3), 24665);
    EXPECT_EQ(OnlineMapConfig::getOnlyMapOfMatchVariant(8), -1);
    EXPECT_EQ(OnlineMapConfig::getOnlyMapOfMatchVariant(3), -1);
}

// The six numbers after the type become the parameters, so parameters[5] is 6. The copy takes over
// the values checked here except removed, which starts as false again.
TEST(LevelDataTriggerTest, CopiesStartNotRemoved)
{
    LevelDataTrigger trigger(4, 1, 2, 3, 4, 5, 6, "onTurn", "named", true, true);
    trigger.removed = true;
    const LevelDataTrigger copy(trigger);
    EXPECT_FALSE(copy.removed);
    EXPECT_EQ(copy.parameters[5], 6);
    EXPECT_EQ(copy.triggerName, "named");
    EXPECT_TRUE(copy.firesDuringReplay && copy.stopsUnit);
}

// Each damaged file is refused whole and leaves the tables as they were.
struct CorruptCase {
    const char* name;
    std::function<Bytes()> bytes;
};

Bytes validCampaignFile()
{
    DataFile file;
    CampaignOptions campaign;
    campaign.levels = {levelWithId(10)};
    writeCampaigns(file, {campaign});
    return file.bytes();
}

// Starts from a valid file with one campaign and one level and lets the caller spoil a single
// detail, so nothing else can cause the refusal.
Bytes campaignFileWith(const std::function<void(LevelOptions&)>& change)
{
    DataFile file;
    CampaignOptions campaign;
    LevelOptions level = levelWithId(10);
    change(level);
    campaign.levels = {level};
    writeCampaigns(file, {campaign});
    return file.bytes();
}

// The two tile categories come first because unit records refer to them; their indices are 0 and
// 1.
Bytes unitFileWith(const std::function<void(UnitOptions&)>& change)
{
    DataFile file;
    writeTiles(file, {1, 2});
    file.tag("UNIT").i32(1);
    UnitOptions unit;
    change(unit);
    writeUnit(file, unit);
    return file.bytes();
}

TEST_F(LevelDataTest, DamagedFilesAreRefusedAndChangeNothing)
{
    const Bytes valid = validCampaignFile();
    // The cuts are chosen against the layout. Dropping 7 bytes removes the last number and three
    // bytes of the one before. 30 bytes hold the tag and count (8), four campaign numbers (16),
    // the string length (4) and two of the ten characters of T_CAMPAIGN.
    const std::vector<CorruptCase> cases = {
        {"empty", [] { return Bytes(); }},
        {"truncated tag", [] { return Bytes{'C', 'A'}; }},
        {"truncated level", [&] { return Bytes(valid.begin(), valid.end() - 7); }},
        {"truncated inside a string", [&] { return Bytes(valid.begin(), valid.begin() + 30); }},
        {"trailing bytes", [&] {
             Bytes bytes = valid;
             bytes.push_back(0);
             return bytes;
         }},
        {"unknown tag", [] {
             DataFile file;
             file.tag("CAMX").i32(0);
             return file.bytes();
         }},
        {"chunks out of order", [] {
             DataFile file;
             // Units take their default movement costs from the tile categories, so a UNIT chunk
             // must not come first.
             file.tag("UNIT").i32(0);
             writeTiles(file, {1});
             return file.bytes();
         }},
        {"chunk twice", [] {
             DataFile file;
             writeTiles(file, {1});
             writeTiles(file, {1});
             return file.bytes();
         }},
        {"negative count", [] {
             DataFile file;
             file.tag("TILE").i32(-1);
             return file.bytes();
         }},
        {"count beyond the data", [] {
             DataFile file;
             file.tag("CAMP").i32(0x7fffffff).i32(0);
             return file.bytes();
         }},
        {"string beyond the data", [] {
             DataFile file;
             // The 1000 is read as the length of the animation's name, while 12 bytes remain.
             file.tag("ANIM").i32(1).i32(1000).i32(0).i32(0).i32(0);
             return file.bytes();
         }},
        {"zero frames per second", [] {
             DataFile file;
             // The delay is one second divided by this rate, so 0 has to be caught before the
             // division.
             file.tag("ANIM").i32(1).str("Anim").i32(0).i32(0);
             return file.bytes();
         }},
        {"frame not loaded", [] {
             DataFile file;
             file.tag("ANIM").i32(1).str("Anim").i32(10).i32(1).str("NoSuchFrame");
             return file.bytes();
         }},
        {"huge map", [] { return campaignFileWith([](LevelOptions& l) { l.width = 5000; }); }},
        {"empty map", [] { return campaignFileWith([](LevelOptions& l) { l.height = 0; }); }},
        {"bad faction", [] { return campaignFileWith([](LevelOptions& l) { l.factions = {1, 3}; }); }},
        {"bad trigger type", [] { return campaignFileWith([](LevelOptions& l) { l.triggerType = 27; }); }},
        {"script outside its folder", [] { return campaignFileWith([](LevelOptions& l) { l.script = "../x.lua"; }); }},
        {"no Tiles layer", [] { return campaignFileWith([](LevelOptions& l) { l.withTiles = false; }); }},
        {"unit of a missing player", [] {
             return campaignFileWith([](LevelOptions& l) {
                 l.extraLayerCount = 1;
                 l.width = 1;
                 l.height = 1;
                 l.extraLayers = [](DataFile& out, const LevelOptions&) {
                     // On a 1 by 1 map these six values are the whole layer. The unit belongs to
                     // player 2, but the level has only players 0 and 1.
                     out.str("Units").i32(1).i16(2).i16(2).i16(-1).i16(1).i16(0).i16(0);
                 };
             });
         }},
        {"bad unit category", [] { return unitFileWith([](UnitOptions& u) { u.category = 8; }); }},
        {"movement cost for a missing tile category", [] {
             return unitFileWith([](UnitOptions& u) { u.costs = {{2, 1}}; });
         }},
        {"too few strong-against factors", [] { return unitFileWith([](UnitOptions& u) { u.strongCount = 7; }); }},
        {"sound name with a path", [] { return unitFileWith([](UnitOptions& u) { u.moveSound = "../../x"; }); }},
        {"transport capacity above 3", [] { return unitFileWith([](UnitOptions& u) { u.transportLoad = 4; }); }},
    };

    // The good file goes in first so that there is something to lose: its level and its campaign
    // must still be there after each refusal.
    ASSERT_TRUE(load(valid));
    for (const CorruptCase& corrupt : cases) {
        SCOPED_TRACE(corrupt.name);
        const Bytes bytes = corrupt.bytes();
        EXPECT_FALSE(load(bytes));
        EXPECT_EQ(LevelData::getLevelCount(), 1);
        EXPECT_EQ(sCampaignDataSize, 1);
        // The unit files carry a valid TILE chunk ahead of the bad unit, so a count of 0 shows
        // that nothing is taken over from a file that fails later on.
        EXPECT_EQ(sTileCategoriesSize, 0);
        EXPECT_EQ(sUnitDataSize, 0);
    }
}

TEST_F(LevelDataTest, EveryTruncationOfAGoodFileIsRefused)
{
    const Bytes valid = validCampaignFile();
    // Stops short of the full size, which would load. The file is a single chunk, so no cut can
    // fall on a point where it would be complete.
    for (size_t cut = 0; cut < valid.size(); ++cut) {
        EXPECT_FALSE(LevelData::loadData(valid.data(), cut, "prefix.dat")) << cut;
    }
    EXPECT_EQ(LevelData::getLevelCount(), 0);
}

TEST_F(LevelDataTest, MissingFileIsRefused)
{
    EXPECT_FALSE(LevelData::loadDataFile("/nonexistent/level.dat"));
    EXPECT_EQ(LevelData::getLevelCount(), 0);
}

} // namespace
