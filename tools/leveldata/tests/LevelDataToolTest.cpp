/*
 * Checks the level content pipeline from text sources to the tables the game reads. The fixture
 * tests parse the shipped content into a ContentSet. Some also write it to a fresh folder and load
 * the written files through the game's static loaders, so that both sides can be compared record
 * by record. Those loaded tables are shared by the whole process, which is why the fixture
 * releases them after each test and why generateAndLoad must run before a test looks at them. The
 * tests at the end touch no disk: they feed short texts to ContentSet::loadTexts and check what it
 * accepts and how it resolves templates, ranges and frames.
 */
#include "tools/leveldata/ContentSet.h"
#include "tools/leveldata/LevelChecker.h"

#include "engine/base/KTAutoreleasePool.h"
#include "engine/actions/KTAnimation.h"
#include "engine/actions/KTAnimationCache.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/OnlineMapConfig.h"
#include "game/util/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace ashvale;
using namespace ashvale::tools;

namespace {

const std::string CONTENT = std::string(ASHVALE_SOURCE_DIR) + "/content/leveldata";
// The names written by ContentSet::write and read back in generateAndLoad, in the same order; a
// bundle file missing here is left out of the byte comparison.
const char* const FILES[] = {"level.dat", "level_animations.dat", "level_tiles.dat", "level_units.dat"};

// A file that cannot be opened gives an empty vector and no error, so a caller that needs the file
// must check for emptiness itself.
std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own temporary folder and its own ContentSet, and clears the static game
// tables afterwards so that no test sees the records of the one before.
class LevelDataToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kite::KTPoolManager::purgePoolManager();
        // Must be a writable array: mkdtemp replaces the six X in place, and the same array then
        // holds the name of the folder it made.
        char pattern[] = "/tmp/leveldatatool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // Levels and campaigns live in static tables that outlast the fixture object, so they have
        // to be released by hand.
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTPoolManager::purgePoolManager();
        ostrevia::FileUtils::deleteDirectory(root);
    }

    // Generates the bundle files from the content and loads them as the game does.
    void generateAndLoad()
    {
        // The ASSERT macros return from the function they stand in, which is why this helper is
        // void. Each step needs the one before it: nothing can be written before the sources are
        // parsed, or loaded before the files are written.
        ASSERT_TRUE(content.load(CONTENT));
        ASSERT_TRUE(content.write(root));
        // Puts an 8 by 8 frame into the shared cache under each frame name the animations use,
        // before level_animations.dat is read, so that the tests need no real sprite sheets.
        kite::KTSpriteFrameCache* frames = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        for (const AnimationSource& animation : content.animations) {
            for (const std::string& frame : animation.frames) {
                frames->addSpriteFrame(kite::KTSpriteFrame::create("test.png", kite::KTRect(0, 0, 8, 8)), frame.c_str());
            }
        }
        ASSERT_TRUE(LevelData::loadDataFile(root + "/level.dat"));
        ASSERT_TRUE(LevelData::loadDataFile(root + "/level_animations.dat"));
        ASSERT_TRUE(LevelData::loadDataFile(root + "/level_tiles.dat"));
        ASSERT_TRUE(LevelData::loadDataFile(root + "/level_units.dat"));
    }

    // Searches the campaigns in order and returns the first level with this id, or null if there
    // is none. The pointer leads into content, so it holds only as long as content is not loaded
    // again.
    const LevelSource* sourceLevel(int id) const
    {
        for (const CampaignSource& campaign : content.campaigns) {
            for (const LevelSource& level : campaign.levels) {
                if (level.id == id) {
                    return &level;
                }
            }
        }
        return nullptr;
    }

    std::string root;
    // The parsed sources: what the loaded tables are compared with.
    ContentSet content;
};

TEST_F(LevelDataToolTest, GeneratedFilesLoadBackIntoTheSameRecords)
{
    generateAndLoad();

    // The sizes are asserted, not just expected, because the loop runs to the loaded count and
    // uses the same index in the source vector.
    ASSERT_EQ(sTileCategoriesSize, static_cast<int>(content.tiles.size()));
    for (int i = 0; i < sTileCategoriesSize; ++i) {
        const TileCategory& loaded = sTileCategoryData[i];
        const TileCategory& source = content.tiles[static_cast<size_t>(i)].category;
        EXPECT_EQ(loaded.cost, source.cost);
        // Multipliers are compared exactly, without a tolerance: writing and reading must not
        // change a single bit of their value.
        EXPECT_EQ(loaded.damageInMultiplier, source.damageInMultiplier);
        EXPECT_EQ(loaded.sightRangeBonus, source.sightRangeBonus);
        EXPECT_EQ(loaded.blocksSight, source.blocksSight);
        EXPECT_EQ(loaded.isAirfield, source.isAirfield);
    }

    // A unit type is its position in the table, so record i must come from source unit i; a
    // changed order would fail here even with all records present.
    ASSERT_EQ(sUnitDataSize, static_cast<int>(content.units.size()));
    for (int i = 0; i < sUnitDataSize; ++i) {
        SCOPED_TRACE("unit type " + std::to_string(i));
        const UnitData& loaded = sUnitData[i];
        const UnitData& source = content.units[static_cast<size_t>(i)];
        EXPECT_EQ(loaded.name, source.name);
        EXPECT_EQ(loaded.spriteName, source.spriteName);
        EXPECT_EQ(loaded.soundDeath, source.soundDeath);
        EXPECT_EQ(loaded.cost, source.cost);
        EXPECT_EQ(loaded.category, source.category);
        EXPECT_EQ(loaded.maxHealth, source.maxHealth);
        EXPECT_EQ(loaded.speed, source.speed);
        EXPECT_EQ(loaded.hasOwnFlag, source.hasOwnFlag);
        EXPECT_EQ(loaded.isATInfantry, source.isATInfantry);
        EXPECT_EQ(loaded.maxTransportLoad, source.maxTransportLoad);
        EXPECT_EQ(loaded.movementCosts, source.movementCosts);
        EXPECT_EQ(loaded.combat.strongAgainst, source.combat.strongAgainst);
        EXPECT_EQ(loaded.combat.hasDirectFiring, source.combat.hasDirectFiring);
        EXPECT_EQ(loaded.combat.firingRange, source.combat.firingRange);
        EXPECT_EQ(loaded.combat.attackDurationMin, source.combat.attackDurationMin);
        EXPECT_EQ(loaded.combat.attackAnimation, source.combat.attackAnimation);
        // The loaded record carries a count of its impact spots where the source has a vector, so
        // the count is held against the vector's size.
        EXPECT_EQ(loaded.impactSpotCount, static_cast<int>(source.impactSpots.size()));
        EXPECT_EQ(loaded.goldDropMax, source.goldDropMax);
    }

    ASSERT_EQ(sCampaignDataSize, static_cast<int>(content.campaigns.size()));
    // Adds up the levels of each campaign, so that the total can show a level lost or doubled on
    // the way into the one shared level table.
    size_t levelCount = 0;
    for (int c = 0; c < sCampaignDataSize; ++c) {
        const CampaignSource& source = content.campaigns[static_cast<size_t>(c)];
        EXPECT_EQ(sCampaignData[c].id, source.id);
        EXPECT_EQ(sCampaignData[c].multiplayer, source.multiplayer);
        EXPECT_EQ(sCampaignData[c].imageName, source.imageName);
        ASSERT_EQ(sCampaignData[c].levelIds.size(), source.levels.size());
        levelCount += source.levels.size();
    }
    ASSERT_EQ(LevelData::getLevelCount(), static_cast<int>(levelCount));

    for (const LevelData* level : LevelData::levelData) {
        SCOPED_TRACE("level " + std::to_string(level->getId()));
        // Levels are matched by id and not by position, so the order of the loaded level table
        // does not matter here.
        const LevelSource* source = sourceLevel(level->getId());
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(level->getMapWidth(), source->width);
        ASSERT_EQ(level->getMapHeight(), source->height);
        ASSERT_EQ(level->getPlayerData().size(), source->players.size());
        EXPECT_EQ(level->getPlayerData()[1].fraction, source->players[1].fraction);
        EXPECT_EQ(level->getScriptFilename(), source->scriptFilename);
        EXPECT_EQ(level->getTriggerData().size(), source->triggers.size());
        EXPECT_EQ(level->getMultiplayerMoneyDefault(), source->moneyDefault);
        // The source flags are copied into a vector of int32_t because vectors of different
        // element types cannot be compared directly.
        EXPECT_EQ(level->getTutorialFlags(), std::vector<int32_t>(source->tutorialFlags.begin(), source->tutorialFlags.end()));
        ASSERT_EQ(level->getReinforcementCount(), static_cast<int>(source->reinforcements.size()));
        // std::equal gets no end for the loaded array; the count asserted just above is what keeps
        // it from reading past it.
        EXPECT_TRUE(std::equal(source->reinforcements.begin(), source->reinforcements.end(), level->getReinforcementData()));
        ASSERT_EQ(level->getUnitData().size(), source->units.size());
        for (size_t u = 0; u < source->units.size(); ++u) {
            const LevelDataUnit& a = level->getUnitData()[u];
            const LevelDataUnit& b = source->units[u];
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.unitType == b.unitType && a.player == b.player &&
                        a.unitId == b.unitId && a.carriedUnitType == b.carriedUnitType)
                << "unit " << u;
        }
        // Layer 0 holds the terrain, stored by column first, so its tiles are reached as [x][y]
        // like those of the source.
        const TileLayerColumns* terrain = level->getLayerData().at(0)->getTileData();
        ASSERT_NE(terrain, nullptr);
        for (int x = 0; x < source->width; ++x) {
            for (int y = 0; y < source->height; ++y) {
                ASSERT_EQ(level->getTileIndex(x, y), source->tiles[x][y]);
                // The two sides store terrain differently: the source keeps a number into
                // terrainFrames, the loaded layer the frame's name. The number is resolved before
                // the comparison.
                ASSERT_EQ((*terrain)[x][y], content.terrainFrames[static_cast<size_t>(source->terrain[x][y])]);
                // The source has one grid for each mission area, the loaded level a single index
                // for each tile. Only being inside some area or none is compared, not which area
                // it is.
                const bool inArea = std::any_of(source->missionAreas.begin(), source->missionAreas.end(),
                                                [&](const Grid& area) { return area[x][y] != 0; });
                ASSERT_EQ(level->getMissionIndex(x, y) >= 0, inArea);
            }
        }
    }

    for (const AnimationSource& animation : content.animations) {
        kite::KTAnimation* loaded = kite::KTAnimationCache::sharedAnimationCache()->animationByName(animation.name.c_str());
        ASSERT_NE(loaded, nullptr) << animation.name;
        // The source gives frames per second, the cache the seconds for one frame: 5 frames per
        // second become 1 / 5 = 0.2.
        EXPECT_EQ(loaded->getDelayPerUnit(), 1.0f / animation.framesPerSecond);
    }
}

TEST_F(LevelDataToolTest, SameSourcesGiveTheSameBytes)
{
    ASSERT_TRUE(content.load(CONTENT));
    ASSERT_EQ(mkdir((root + "/a").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((root + "/b").c_str(), 0700), 0);
    ASSERT_TRUE(content.write(root + "/a"));
    // A second set parsed from disk again, not the first one written twice, so that differences
    // arising while parsing show up as well.
    ContentSet again;
    ASSERT_TRUE(again.load(CONTENT));
    ASSERT_TRUE(again.write(root + "/b"));
    for (const char* file : FILES) {
        const std::vector<char> first = readBytes(root + "/a/" + file);
        // Two missing files would both read as empty and compare equal, so the first must be shown
        // to have content.
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_EQ(first, readBytes(root + "/b/" + file)) << file;
    }
}

TEST_F(LevelDataToolTest, ContentHoldsEveryIdTheGameNames)
{
    generateAndLoad();

    // The highest unit type looked up below is 71, so 72 records keep each of those lookups inside
    // the table.
    ASSERT_GE(sUnitDataSize, 72);
    const std::vector<int> german = {54, 55, 2, 3, 4, 5, 6, 7, 50, 51, 11, 12, 71, 69};
    const std::vector<int> soviet = {56, 57, 17, 18, 19, 20, 21, 22, 52, 53, 26, 27, 68, 70};
    for (const std::vector<int>* list : {&german, &soviet}) {
        // Starts at 1 to compare each entry with the one before it. Equal prices pass: type 54 may
        // cost as much as type 55, but not more.
        for (size_t i = 1; i < list->size(); ++i) {
            EXPECT_LE(sUnitData[(*list)[i - 1]].cost, sUnitData[(*list)[i]].cost) << "purchase lists run by price";
        }
        for (const int id : *list) {
            EXPECT_GT(sUnitData[id].cost, 0);
            EXPECT_FALSE(sUnitData[id].spriteName.empty());
        }
    }
    EXPECT_NE(sUnitData[2].spriteName.find("German"), std::string::npos);
    EXPECT_EQ(sUnitData[4].name, "T_UNIT_GER_TIGER");
    EXPECT_EQ(sUnitData[4].category, UNIT_CATEGORY_TANK);
    EXPECT_EQ(sUnitData[20].name, "T_UNIT_SOV_KATYUSHA");
    EXPECT_EQ(sUnitData[20].category, UNIT_CATEGORY_ARTILLERY);
    // movementCosts has one entry for each tile category, and a negative cost closes the tile, as
    // with the -1 of water in TILES below.
    for (int tile = 0; tile < sTileCategoriesSize; ++tile) {
        EXPECT_GE(sUnitData[65].movementCosts[tile], 0) << "the controller cursor crosses every tile";
    }
    for (int id = 0; id < sUnitDataSize; ++id) {
        EXPECT_EQ(sUnitData[id].combat.strongAgainst.size(), 8u);
    }

    // The eight German campaigns followed by the seven Soviet ones, the same ids that the chain
    // test below walks through.
    const int singlePlayer[] = {855304133, 1060052586, 959478572, 780842348, 351635968, 590615444, 1987359,
                                1103636128, 80809168, 1954120751, 370846276, 1868584142, 675484983, 1609048313,
                                867972173};
    for (const int id : singlePlayer) {
        const CampaignData* campaign = CampaignData::getCampaignDataById(id);
        ASSERT_NE(campaign, nullptr) << id;
        EXPECT_FALSE(campaign->multiplayer);
        EXPECT_FALSE(campaign->levelIds.empty());
    }
    // The loop above has stopped the test if this campaign is missing, so the lookup gives a
    // record here.
    EXPECT_TRUE(LevelData::getLevelDataById(CampaignData::getCampaignDataById(855304133)->levelIds[0])->isTutorial());
    EXPECT_EQ(CampaignData::getCampaignDataById(0), nullptr) << "campaign id 0 is reserved";

    int multiplayerCampaigns = 0;
    // Collects the levels of all multiplayer campaigns, so that a map passes whichever of these
    // campaigns it belongs to.
    std::set<int> multiplayerLevels;
    for (int c = 0; c < sCampaignDataSize; ++c) {
        if (sCampaignData[c].multiplayer) {
            ++multiplayerCampaigns;
            multiplayerLevels.insert(sCampaignData[c].levelIds.begin(), sCampaignData[c].levelIds.end());
        }
    }
    EXPECT_GE(multiplayerCampaigns, 4);
    // Comes before the getMapVariantId calls in the loop below, which ask for the variants of
    // these maps.
    OnlineMapConfig::init();
    const int maps[] = {17700, 1257685158, 24665, 26510, 31157, 27438, 1695722352, 428423920, 1427995379,
                        786565608, 144063090, 747634847, 479302045, 881283489, 575209497, 517717082,
                        1823813170, 378852756};
    for (const int map : maps) {
        // A set holds an id once at most, so count gives 1 for a map that is there and 0 for one
        // that is not.
        EXPECT_EQ(multiplayerLevels.count(map), 1u) << map;
        EXPECT_GE(OnlineMapConfig::getMapVariantId(map), 0);
    }
}

// Each campaign must lead to the next of its own side, and the last to -1: the German chain ends
// there and does not run on into the Soviet one.
TEST_F(LevelDataToolTest, CampaignsContinueThroughTheirFactionToTheLast)
{
    generateAndLoad();
    const std::vector<int> german = {855304133, 1060052586, 959478572, 780842348, 351635968, 590615444,
                                     1987359,   1103636128};
    const std::vector<int> soviet = {80809168, 1954120751, 370846276, 1868584142, 675484983, 1609048313, 867972173};
    for (const std::vector<int>* chain : {&german, &soviet}) {
        // Written as i + 1 < size because the body reads entry i + 1; size() - 1 would wrap round
        // for an empty list.
        for (size_t i = 0; i + 1 < chain->size(); ++i) {
            EXPECT_EQ(CampaignData::getNextCampaignId((*chain)[i]), (*chain)[i + 1]);
        }
        EXPECT_EQ(CampaignData::getNextCampaignId(chain->back()), -1);
    }
}

TEST_F(LevelDataToolTest, QuickClashSidesMeetInTheFirstRounds)
{
    // Parsing is enough here, since LevelChecker works on the sources and not on the loaded game
    // tables.
    ASSERT_TRUE(content.load(CONTENT));
    const LevelSource* quick = sourceLevel(17700);
    ASSERT_NE(quick, nullptr);
    EXPECT_LE(quick->width * quick->height, 64);
    // Measured between player 0 and player 1. Three tiles of movement and one of range make the 4
    // that is the limit below.
    const int distance = LevelChecker(content.tiles, content.units).meetingDistance(*quick, 0, 1);
    EXPECT_GT(distance, 0);
    // Infantry moves three tiles a turn and fires at one.
    EXPECT_LE(distance, 4);
}

// The order of the sections numbers the categories: plain is 0 and water is 1, and movementCosts
// follows that order. The cost of -1 makes water impassable.
const char* const TILES = "[tile plain]\nsymbol = .\ncost = 1\nframes = TilePlain1\n"
                          "[tile water]\nsymbol = ~\ncost = -1\nframes = TileWater1\n";
// Three unit types alike in all but their number, each worth 100, so the strength of an army in
// these tests is simply its number of units.
const char* const UNITS = "[template foot]\ncategory = Infantry\naction_points = 3\nammo = 1\nammo_per_supply = 1\n"
                          "[unit 0]\ntemplate = foot\ncost = 100\n"
                          "[unit 1]\ntemplate = foot\ncost = 100\n"
                          "[unit 2]\ntemplate = foot\ncost = 100\n";

// Builds a level of five by three tiles with the starts at 0,1 and 4,1. A unit line reads player,
// type, x, y, so the first army is one unit of type 2 at 0,1. The second text is added unchanged
// at the end and can therefore bring any other key, or nothing at all.
std::string levelText(const std::string& middleRow, const std::string& secondArmy)
{
    return "[campaign 5]\nname = T\n[level 1]\nplayer = German 0 1\nplayer = Soviet 4 1\n"
           "row = .....\nrow = " + middleRow + "\nrow = .....\nunit = 0 2 0 1\n" + secondArmy;
}

TEST(LevelCheckerTest, RefusesLevelsThatCannotBeWon)
{
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    // The fair level has water at 2,1 but open rows above and below it, so the sides can meet;
    // with water in all three rows they cannot. Two units against one are 200 against 100. Type 9
    // is unknown because UNITS ends at 2, and a start at x 9 lies off a map five tiles wide.
    const std::vector<Case> cases = {
        {"fair", levelText("..~..", "unit = 1 2 4 1\n"), true},
        {"enemy behind water", "[campaign 5]\n[level 1]\nplayer = German 0 1\nplayer = Soviet 4 1\n"
                               "row = ..~..\nrow = ..~..\nrow = ..~..\nunit = 0 2 0 1\nunit = 1 2 4 1\n", false},
        {"enemy without units", levelText(".....", ""), false},
        {"enemy twice as strong", levelText(".....", "unit = 1 2 4 1\nunit = 1 1 4 0\n"), false},
        {"unit in the water", levelText("..~..", "unit = 1 2 2 1\n"), false},
        {"unknown unit type", levelText(".....", "unit = 1 9 4 1\n"), false},
        {"unknown key", levelText(".....", "unit = 1 2 4 1\nweather = rain\n"), false},
        // The game gives the person the profile's gold: a campaign level's own would never arrive.
        {"start gold in a campaign", levelText(".....", "unit = 1 2 4 1\nmoney = 0 0 500\n"), false},
        {"trigger kind the scripts do not know", levelText(".....", "unit = 1 2 4 1\ntrigger = 27 f -1 -1 -1 -1 -1 -1\n"), false},
        {"start outside the map", "[campaign 5]\n[level 1]\nplayer = German 0 1\nplayer = Soviet 9 1\n"
                                  "row = .....\nrow = .....\nrow = .....\nunit = 0 2 0 1\nunit = 1 2 4 1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new set for each case, so that nothing from an earlier text can influence the next
        // result.
        ContentSet content;
        EXPECT_EQ(content.loadTexts(TILES, UNITS, "", "", {c.text}), c.loads);
    }
}

TEST(ContentSetTest, UnitsTakeTemplatesThenTheirOwnValues)
{
    ContentSet content;
    // Unit 3 overrides the template's ammo of 1 with 7 and keeps its three action points. Its move
    // line names water before plain on purpose of the test: the costs must still come out in tile
    // order.
    const std::string units = std::string(UNITS) + "[unit 3]\ntemplate = foot\nammo = 7\nmove = water:2 plain:3\n"
                                                   "strong_against = 1 2 3 4 5 6 7 8\n";
    // The arguments are tiles, units, animations, object frames and the campaign texts; an empty
    // list of campaigns is accepted.
    ASSERT_TRUE(content.loadTexts(TILES, units, "[animation A]\nfps = 5\nframes = F08..F11\n", "ObjA ObjB", {}));
    ASSERT_EQ(content.units.size(), 4u);
    EXPECT_EQ(content.units[3].combat.maxAmmunition, 7);
    EXPECT_EQ(content.units[3].maxActionPoints, 3);
    // Ordered by category, not as written: plain 3 first, then water 2.
    EXPECT_EQ(content.units[3].movementCosts, (std::vector<int32_t>{3, 2}));
    // Without a move line a unit takes the cost of each tile category itself, here 1 for plain and
    // -1 for water.
    EXPECT_EQ(content.units[0].movementCosts, (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(content.units[3].combat.strongAgainst[7], 8.0f);
    ASSERT_EQ(content.animations.size(), 1u);
    // A range includes both ends and keeps the leading zero, so F08..F11 gives four names and not
    // F8 or F9.
    EXPECT_EQ(content.animations[0].frames, (std::vector<std::string>{"F08", "F09", "F10", "F11"}));
    EXPECT_EQ(content.objectFrames, (std::vector<std::string>{"ObjA", "ObjB"}));

    // Unit 1 is left out between 0 and 2. As a unit's number is also its index in the table, the
    // whole text is refused.
    ContentSet gap;
    EXPECT_FALSE(gap.loadTexts(TILES, "[unit 0]\n[unit 2]\n", "", "", {})) << "unit ids run without gaps";

    // Supply packages are counted by dividing by these sizes.
    for (const char* unit : {"[unit 0]\nammo = 4\n", "[unit 0]\nconsumes_fuel = yes\nfuel = 30\n"}) {
        // The first text gives ammo without ammo_per_supply, the second a unit that burns fuel
        // without a package size for it; both must be refused.
        ContentSet refused;
        EXPECT_FALSE(refused.loadTexts(TILES, unit, "", "", {})) << unit;
    }
}


// A map with a tile of winter ground draws every category that has winter frames with them; the
// summer frames keep their numbers.
TEST(ContentSetTest, WinterMapsTakeTheWinterFramesOfTheirTiles)
{
    // Adds snow as category 2 and road as category 3. Snow is what turns a map into a winter map;
    // road is the only category here with separate winter frames.
    const std::string tiles = std::string(TILES) + "[tile snow]\nsymbol = s\ncost = 1\nframes = TileSnow1\nwinter_ground = yes\n"
                                                   "[tile road]\nsymbol = =\ncost = 1\nframes = TileRoad1\n"
                                                   "winter_frames = TileSnowRoad1\n";
    // The map is a single row, so every tile has y 0 and the road lies at x 2.
    const std::string summer = "[campaign 5]\nname = T\n[level 1]\nplayer = German 0 0\nplayer = Soviet 4 0\n"
                               "row = ..=..\nunit = 0 2 0 0\nunit = 1 2 4 0\n";
    std::string winter = summer;
    // The lengths 9 and 11 are those of the texts searched for, "[level 1]" and "row = ..=..", and
    // must change with them.
    winter.replace(winter.find("[level 1]"), 9, "[level 2]");
    winter.replace(winter.find("row = ..=.."), 11, "row = s.=.s");
    ContentSet content;
    // The winter text is cut from its level header on, so the campaign header appears once and
    // both levels land in campaign 5.
    ASSERT_TRUE(content.loadTexts(tiles, UNITS, "", "", {summer + winter.substr(winter.find("[level 2]"))}));
    // Winter frames come after all ordinary ones: TileSnowRoad1 gets number 4 and TileRoad1 stays
    // 3, so the numbers used by summer maps do not move.
    EXPECT_EQ(content.terrainFrames,
              (std::vector<std::string>{"TilePlain1", "TileWater1", "TileSnow1", "TileRoad1", "TileSnowRoad1"}));
    const std::vector<LevelSource>& levels = content.campaigns[0].levels;
    ASSERT_EQ(levels.size(), 2u);
    // Resolves the terrain number at column x of the only row to its frame name, so the checks
    // below do not depend on the numbering.
    const auto frameAt = [&](const LevelSource& level, int x) {
        return content.terrainFrames[static_cast<size_t>(level.terrain[static_cast<size_t>(x)][0])];
    };
    // The same road tile at x 2 in both levels: only the snow at the ends of the second map makes
    // the difference.
    EXPECT_EQ(frameAt(levels[0], 2), "TileRoad1");
    EXPECT_EQ(frameAt(levels[1], 2), "TileSnowRoad1");
    // Categories without winter frames keep their own on a winter map.
    EXPECT_EQ(frameAt(levels[1], 1), "TilePlain1");
    EXPECT_EQ(frameAt(levels[1], 0), "TileSnow1");
}

} // namespace
