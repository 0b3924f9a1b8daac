/*
 * Plays a campaign level with the computer on both sides and checks that its save, the MatchRecord
 * read from that save and the match built from the record agree. The fixture steps one GameScene
 * until its turn count reaches 4; the tests then write the running match to bytes, read those into
 * a record, and write or load them again. The unit list is shared by the whole process, so a test
 * closes its match before it builds another. Damaged records take the same way through the writer,
 * and the check and the loader must both refuse them.
 */
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTScheduler.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/tests/DrawingFixture.h"
#include "game/model/CampaignData.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/match/MatchLauncher.h"
#include "game/match/SavegameCheck.h"
#include "game/model/MatchRecord.h"
#include "game/scenes/NotificationManager.h"
#include "game/script/ScriptManager.h"
#include "game/units/Unit.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// A mission of the bundle with a script, objectives, triggers and a computer side.
const int kLevel = 1111;

// The first mission of the campaign as the game ships it, played for a while by the computer on
// both sides, then saved: a real save with every section filled.
class MatchRecordTest : public kite::test::DrawingTest {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so this has to be a writable array and not a
        // pointer to the literal.
        char pattern[] = "/tmp/ashvale-record-XXXXXX";
        root = mkdtemp(pattern);
        // Set before the base fixture and the game content start, so that a lookup of the data
        // home from here on finds this run's own directory.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        DrawingTest::SetUp();
        ASSERT_TRUE(MatchLauncher::loadContent());
        Utility::setRandomSeed(7);
        StartSettings settings;
        settings.gameMode = GAME_MODE_CAMPAIGN;
        settings.faction = PLAYER_FRACTION_GERMAN;
        show(GameScene::createWithLevelId(kLevel, settings, nullptr, false, computers()));
        // Two rounds of both sides: units moved, bought and lost, objectives and script values set.
        for (int frame = 0; frame < 20000 && scene->getTurnHandler()->getTurnCount() < 4; ++frame) {
            // One step is a sixtieth of a second, so 20000 frames give the match about 333 seconds
            // of game time to get there.
            frames(1);
        }
        // The loop also ends when the frames run out; a match that stalled stops here, and the
        // test body does not run on a half-played save.
        ASSERT_GE(scene->getTurnHandler()->getTurnCount(), 4);
    }

    // Both sides the computer's, as autoplay plays.
    static MatchModes computers()
    {
        MatchModes modes;
        modes.autoplay = true;
        return modes;
    }

    // The scene goes first, while the level data and the managers still exist, then the state
    // shared by the process, then the base fixture, and the directory last.
    void TearDown() override
    {
        close();
        frames(8);
        NotificationManager::sharedInstance()->cleanup();
        NotificationManager::purgeInstance();
        Utility::purgeApplicationContext();
        Utility::resetBlockCount();
        Unit::resetUnitList();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        DrawingTest::TearDown();
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
    }

    void show(GameScene* made)
    {
        ASSERT_NE(made, nullptr);
        scene = made;
        // The fixture holds a reference of its own, which close() gives back.
        scene->retain();
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }

    // Makes the exit calls that match the enter calls of show(). Without a scene it does nothing,
    // so TearDown can call it after a test that has already closed its match.
    void close()
    {
        if (scene == nullptr) {
            return;
        }
        scene->onExit();
        scene->cleanup();
        scene->release();
        scene = nullptr;
        // The pop releases what the current autorelease pool still holds, and the push puts a
        // fresh pool in its place for what comes next.
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        frames(2);
    }

    // Drives the scheduler by hand with a fixed step, so the match advances by game time and not
    // by the clock: 60 frames are one second.
    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            kite::KTDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
        }
    }

    // Hands the callback a stream on a file and returns the bytes of that file. The stream is
    // closed before the file is read, so that the file is complete, and a failed close fails the
    // test.
    std::string written(const std::function<void(DataOutputStream*)>& write)
    {
        const std::string path = root + "/written.sav";
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        EXPECT_NE(out, nullptr);
        write(out);
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string saved(int version)
    {
        return written([&](DataOutputStream* out) { scene->writeSaveGameData(out, version); });
    }

    // Gives null for a refused save. The scene is neither retained nor stored in the fixture, so
    // close() knows nothing of it.
    static GameScene* load(const std::string& bytes)
    {
        return GameScene::createWithSavegame(
            DataInputStream::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), "t.sav"),
            false, computers());
    }

    std::string root;
    // Null while no match is open; otherwise the fixture owns one reference to it.
    GameScene* scene = nullptr;
};

// Writes the same match in each layout from 8 down to 4. The level, turn count and number of units
// are compared with the running match and not only with the bytes, so a reader and a writer
// sharing one mistake there would not pass.
TEST_F(MatchRecordTest, ARealSaveOfEveryVersionReadsIntoTheRecordAndWritesBackByteForByte)
{
    // Taken once, because no frame runs inside the loop and the count holds for each version.
    const size_t units = Unit::getUnitList().size();
    for (int version : {8, 7, 6, 5, 4}) {
        SCOPED_TRACE(version);
        const std::string bytes = saved(version);
        MatchRecord record;
        ASSERT_TRUE(SavegameCheck::read(bytes, "real.sav", false, record));
        EXPECT_EQ(record.version, version);
        EXPECT_EQ(record.levelId, kLevel);
        EXPECT_EQ(record.sides.size(), 2u);
        EXPECT_EQ(record.turnCount, scene->getTurnHandler()->getTurnCount());
        EXPECT_EQ(record.units.size(), units);
        EXPECT_FALSE(record.objectives.empty());
        EXPECT_FALSE(record.triggers.empty());
        EXPECT_TRUE(record.hasScriptValues);
        EXPECT_FALSE(record.scriptValues.empty());
        // Version 8 has to hold all three sections, and an older one must not. The remembered
        // enemies go with them: one list for each of the two sides in version 8, no list before.
        EXPECT_EQ(record.hasSquads && record.hasSquadOrders && record.hasReveals, version == 8);
        EXPECT_EQ(record.knownEnemies.size(), version == 8 ? 2u : 0u);
        // write() is given no version, so the record itself has to keep to the layout it was read
        // from.
        EXPECT_EQ(written([&](DataOutputStream* out) { record.write(out); }), bytes);
    }
}

// Goes from save to record to match and back to a record, then compares both records as written
// bytes. Only the camera fractions and additional script values may differ, and both are levelled
// before the comparison.
TEST_F(MatchRecordTest, TheMatchBuiltFromARecordSavesTheRecordItWasBuiltFrom)
{
    const std::string bytes = saved(MatchRecord::kSaveVersion);
    MatchRecord record;
    ASSERT_TRUE(SavegameCheck::read(bytes, "real.sav", false, record));
    close();
    // As made, before it is shown and its script resumes.
    scene = GameScene::createWithRecord(record, "real.sav", false, computers());
    ASSERT_NE(scene, nullptr);
    // Retained as show() would do it, since close() releases the scene in TearDown.
    scene->retain();
    // A side's camera comes back on whole points.
    for (SideRecord& side : record.sides) {
        // The expected record is rounded toward zero, as 12.7 to 12 and -12.7 to -12, because the
        // match has already dropped the fraction.
        side.cameraX = std::trunc(side.cameraX);
        side.cameraY = std::trunc(side.cameraY);
    }
    MatchRecord resaved;
    ASSERT_TRUE(SavegameCheck::read(saved(MatchRecord::kSaveVersion), "resaved.sav", false, resaved));
    // The script keeps every value of the save; made again, it may note more of its own.
    for (const auto& value : record.scriptValues) {
        EXPECT_EQ(resaved.scriptValues[value.first], value.second) << value.first;
    }
    // Additional values would make the bytes differ, so once the saved ones are checked the first
    // record's set takes their place.
    resaved.scriptValues = record.scriptValues;
    EXPECT_EQ(written([&](DataOutputStream* out) { resaved.write(out); }),
              written([&](DataOutputStream* out) { record.write(out); }));
    // The enter calls put off until the save was taken are made now, so that the exit calls of
    // close() have their counterpart.
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

// Each damage of a real save is refused with its own line, by the check of a save alone and by
// the match made of one: both read the save through the one record.
TEST_F(MatchRecordTest, ADamagedSaveIsRefusedWithItsReasonByTheCheckAndTheMatchAlike)
{
    // Stays unchanged as the model for the cases, each of which damages a copy.
    MatchRecord sound;
    ASSERT_TRUE(SavegameCheck::read(saved(MatchRecord::kSaveVersion), "real.sav", false, sound));
    ASSERT_FALSE(sound.units.empty());
    ASSERT_EQ(sound.knownEnemies.size(), 2u);
    // Has to come before the cases, since each of them ends by expecting the shared unit list to
    // be empty.
    close();
    // The reason is searched for as a part of the log, so it can stop before numbers that depend
    // on the match, as "camera at" does.
    struct Case {
        const char* name;
        std::function<void(MatchRecord&)> damage;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"unknown version", [](MatchRecord& r) { r.version = 9; }, "save game of unknown version 9"},
        {"unknown level", [](MatchRecord& r) { r.levelId = 4242; }, "save game of unknown level 4242"},
        {"online without a match", [](MatchRecord& r) { r.startSettings.gameMode = GAME_MODE_ONLINE; },
         "online save game of level 1111 without an online match"},
        {"one side", [](MatchRecord& r) { r.sides.pop_back(); },
         "save game with 1 players for a level of 2, or too short for them"},
        {"debt", [](MatchRecord& r) { r.sides[1].gold = -5; }, "save game side 1 (index 1) with -5 gold"},
        {"long name", [](MatchRecord& r) { r.sides[0].name = std::string(81, 'x'); },
         "save game side 0 with a name of 81 bytes"},
        {"no zoom", [](MatchRecord& r) { r.sides[0].cameraScale = 0.0f; }, "camera at"},
        {"far round", [](MatchRecord& r) { r.round = 5000; }, "corrupt turn record: side"},
        {"id past the counter", [](MatchRecord& r) { r.units.front().unitId = r.unitCounter + 1; },
         "save game with the unit id"},
        {"unknown type",
         [](MatchRecord& r) {
             for (SerializableUnit& unit : r.units) {
                 // Placeholder records carry health -1 and are passed over; the damage goes to the
                 // first unit that stands.
                 if (unit.health != -1) {
                     unit.templateId = -1;
                     return;
                 }
             }
         },
         "save game with a corrupt unit"},
        {"objective twice", [](MatchRecord& r) { r.objectives.push_back(r.objectives.front()); },
         "save game with the objective"},
        {"trigger calling a library",
         [](MatchRecord& r) {
             // A copy of a trigger from the save keeps its other fields as the game wrote them,
             // leaving the function name as what is wrong.
             r.triggers.push_back(r.triggers.front());
             r.triggers.back().functionName = "dofile";
         },
         "save game with a trigger calling \"dofile\", no function of level 1111"},
        {"script value far off", [](MatchRecord& r) { r.scriptValues["ml.limit"] = 2000000000; },
         "save game with the script value ml.limit"},
        {"unknown action",
         [](MatchRecord& r) {
             RecordActionData action;
             action.type = 99;
             r.recordedTurn.actions.push_back(action);
         },
         "save game with a recorded action of kind 99"},
        {"negative experience", [](MatchRecord& r) { r.xp = -1; }, "save game with -1 experience"},
        {"squad of nobody", [](MatchRecord& r) { r.squads.push_back({99999}); }, "save game with a corrupt squad"},
        {"target off the map", [](MatchRecord& r) { r.squadTargets[0].push_back(SquadBufferStore{1, 500, 500}); },
         "side 0 sends squad 1 to 500,500, off the map"},
        {"remembered stranger", [](MatchRecord& r) { r.knownEnemies[1].push_back(KnownEnemyStore{99999, 1, 1}); },
         "a remembered enemy 99999"},
        {"order of a stranger", [](MatchRecord& r) { r.squadOrders.push_back(SquadOrder{99999, -1, -1}); },
         "an order for the squad of unit 99999"},
        {"clearing twice", [](MatchRecord& r) { r.reveals.assign(2, TileReveal{1, 1, 1}); },
         "the fog clearing of tile 1,1 twice"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        MatchRecord damaged = sound;
        entry.damage(damaged);
        const std::string bytes = written([&](DataOutputStream* out) { damaged.write(out); });
        // Each reader gets a capture of its own, so a reason logged by one cannot stand in for the
        // other. The results are asserted only after both captures end, which keeps the test's own
        // failure messages out of them.
        testing::internal::CaptureStdout();
        const bool checked = SavegameCheck::check(bytes, "t.sav", false);
        const std::string checkLog = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        const bool made = load(bytes) != nullptr;
        const std::string loadLog = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(checked);
        EXPECT_FALSE(made);
        EXPECT_NE(checkLog.find(entry.reason), std::string::npos) << checkLog;
        EXPECT_NE(loadLog.find(entry.reason), std::string::npos) << loadLog;
        // A refused load must leave no unit behind, or the next case would start with it.
        EXPECT_TRUE(Unit::getUnitList().empty());
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
    }
    // Cut anywhere, or followed by what is no seal, the save is refused by both.
    const std::string bytes = written([&](DataOutputStream* out) { sound.write(out); });
    for (const std::string& damaged : {bytes.substr(0, 3), bytes.substr(0, bytes.size() / 3),
                                       bytes.substr(0, bytes.size() / 2), bytes.substr(0, bytes.size() - 20),
                                       bytes + "SEAL"}) {
        // The size tells the cases apart: a save of 3000 bytes would give 3, 1000, 1500, 2980 and
        // 3004. No reason is compared here, only the refusal.
        SCOPED_TRACE(damaged.size());
        EXPECT_FALSE(SavegameCheck::check(damaged, "t.sav", false));
        EXPECT_EQ(load(damaged), nullptr);
        EXPECT_TRUE(Unit::getUnitList().empty());
    }
}

} // namespace
} // namespace ashvale
