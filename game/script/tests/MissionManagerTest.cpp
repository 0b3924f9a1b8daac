/*
 * Checks how MissionManager keeps objectives, announces status changes, builds texts from string
 * tables and saves and loads it all. The fixture writes small English and German tables into a
 * temporary folder, and a receiver records the events sent when a status changes. For the save
 * tests saved() turns the current manager into bytes and loaded() reads them into a fresh one,
 * often after a change of language. Objectives fetched before loaded() belong to the purged
 * manager and must be fetched again by id.
 */
#include "game/script/MissionManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGameEventReceiver.h"
#include "game/core/MissionMessage.h"
#include "game/match/IMissionScript.h"
#include "game/script/ScriptMission.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// Notes events 27 and 28, and the objective each 27 carried.
class MissionEvents : public IGameEventReceiver {
public:
    MissionEvents()
    {
        // The receiver listens from its construction, and since it is a member of the fixture that
        // is before SetUp creates the manager.
        for (GameEvent event : {kGameEventMissionStatusChanged, kGameEventMissionStatusChangedScene}) {
            GameEventDispatcher::sharedInstance()->registerEventReceiver(this, event, 0);
        }
    }
    ~MissionEvents() override { GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this); }

    void handleEvent(const Message& message) override
    {
        events.push_back(message.getEventID());
        // Only some messages carry an objective. The cast gives null for the others, which are
        // noted by their id alone.
        if (const auto* mission = dynamic_cast<const MissionMessage*>(&message)) {
            EXPECT_NE(mission->getMission(), nullptr);
        }
    }

    std::vector<int> take()
    {
        // Swapping leaves the list empty, so each call returns just the events since the call
        // before.
        std::vector<int> taken;
        taken.swap(events);
        return taken;
    }

    std::vector<int> events;
};

class MissionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "ashvale-missions-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs the string's own writable buffer. The
        // path is copied into folder from there.
        folder = mkdtemp(&pattern[0]);
        writeTable("en", "\"T_TAKE\" = \"Take {TOWN} with {MEN} men\";\n\"T_HOLD\" = \"Hold\";\n");
        // The German table has no T_HOLD, so tests that switch the language use T_TAKE.
        writeTable("de", "\"T_TAKE\" = \"Nimm {TOWN} mit {MEN} Mann\";\n");
        useLanguage(qvutil::Locale::ENGLISH);
        manager = MissionManager::sharedInstance();
    }

    void TearDown() override
    {
        MissionManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        // No main loop runs in these tests, so the autorelease pool is emptied by hand, after the
        // managers have let go of their objects.
        kite::KTPoolManager::sharedPoolManager()->pop();
        fs::remove_all(folder);
        // A test may leave German set, and the language is not part of the fixture, so English is
        // put back for whatever runs next.
        useLanguage(qvutil::Locale::ENGLISH);
    }

    void writeTable(const std::string& name, const std::string& content)
    {
        std::ofstream(folder / (name + ".strings"), std::ios::binary) << content;
    }

    void useLanguage(const qvutil::Locale& locale)
    {
        qvutil::LanguageParserOSXStrings parser;
        qvutil::Language::setup(&parser, folder.string(), locale);
    }

    std::vector<unsigned char> saved(int version)
    {
        const std::string path = (folder / "missions.sav").string();
        DataOutputStream* out = DataOutputStream::createWithFileName(path);
        manager->saveMissions(out, version);
        // The stream must be closed before the file is read back, or bytes still held in a buffer
        // could be missing.
        EXPECT_TRUE(out->close());
        std::ifstream file(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    // A fresh manager holding what the bytes hold; false when they are refused.
    bool loaded(const std::vector<unsigned char>& bytes, int version)
    {
        // The purge also drops the text parameters and the medal value, so what a test finds
        // afterwards can only come from the bytes.
        MissionManager::purgeInstance();
        manager = MissionManager::sharedInstance();
        return manager->loadMissions(DataInputStream::createWithData(bytes.data(), bytes.size(), "m.sav"), version);
    }

    static bool playing(const char* music) { return SoundSystem::sharedInstance()->isBackgroundLoopPlaying(music); }

    fs::path folder;
    MissionManager* manager = nullptr;
    MissionEvents events;
};

TEST_F(MissionManagerTest, StatusChangesAnnounceAndTheLastPrimaryFinishesTheLevel)
{
    ASSERT_TRUE(manager->createAndAddMission(1, true, "T_HOLD"));
    ASSERT_TRUE(manager->createAndAddMission(2, true, "T_HOLD"));
    ASSERT_TRUE(manager->createAndAddMission(3, false, "T_HOLD"));
    ScriptMission* first = manager->getMissionById(1);
    ScriptMission* second = manager->getMissionById(2);
    ScriptMission* secondary = manager->getMissionById(3);

    // A new objective set to NOT_STARTED sends no event and starts no music.
    first->setStatus(SCRIPT_MISSION_NOT_STARTED);
    EXPECT_TRUE(events.take().empty());
    EXPECT_FALSE(SoundSystem::sharedInstance()->isBackgroundLoopPlaying());

    // A failed secondary objective is announced but does not decide the level, so no music starts.
    secondary->setStatus(SCRIPT_MISSION_FAILED);
    EXPECT_EQ(events.take(), std::vector<int>{27});
    EXPECT_FALSE(SoundSystem::sharedInstance()->isBackgroundLoopPlaying());

    first->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    EXPECT_EQ(events.take(), std::vector<int>{27});
    EXPECT_FALSE(playing("music_game_won"));
    // The accomplished primary and the failed secondary count as started. The second primary has
    // not been given a status and does not count.
    EXPECT_EQ(manager->getCountStartedMissions(), 2);

    second->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    // The last primary sends its own 27 first and then 28 for the level as a whole.
    EXPECT_EQ(events.take(), (std::vector<int>{27, 28}));
    EXPECT_TRUE(playing("music_game_won"));
    EXPECT_TRUE(manager->allPrimaryMissionsDone());
    // The failed secondary objective keeps this false although all primaries are accomplished.
    EXPECT_FALSE(manager->allMissionsDone());

    // A primary that fails after the win turns the music to the lost one, with 27 but no second
    // 28.
    second->setStatus(SCRIPT_MISSION_FAILED);
    EXPECT_EQ(events.take(), std::vector<int>{27});
    EXPECT_TRUE(playing("music_game_lost"));
}

// The match reads and ends the objectives through the mission the scripts install.
TEST_F(MissionManagerTest, TheMatchReadsAndFailsTheObjectivesThroughTheInstalledMission)
{
    IMissionScript* mission = IMissionScript::shared();
    ASSERT_NE(mission, nullptr);
    // No script has been started, so a value reads as -1 and there is no popup. The objectives
    // below can be read all the same.
    EXPECT_FALSE(mission->runs());
    EXPECT_EQ(mission->getValue("ml.limit"), -1);
    EXPECT_FALSE(mission->showsPopup());

    const struct {
        int id;
        bool primary;
        ScriptMissionStatus status;
        ScriptMissionStatus afterLoss;
    } cases[] = {
        {4, false, SCRIPT_MISSION_IN_PROGRESS, SCRIPT_MISSION_FAILED},
        {1, true, SCRIPT_MISSION_IN_PROGRESS, SCRIPT_MISSION_FAILED},
        {2, true, SCRIPT_MISSION_ACCOMPLISHED, SCRIPT_MISSION_ACCOMPLISHED},
        {3, false, SCRIPT_MISSION_NOT_STARTED, SCRIPT_MISSION_FAILED},
    };
    // The objectives are added as 4, 1, 2, 3, yet the open ones are expected as 1 and then 4, so
    // the order of adding does not decide.
    for (const auto& entry : cases) {
        ASSERT_TRUE(manager->createAndAddMission(entry.id, entry.primary, "T_HOLD"));
        manager->getMissionById(entry.id)->setStatus(entry.status);
    }
    const std::vector<IMissionScript::Objective> open = mission->openObjectives();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].id, 1);
    EXPECT_TRUE(open[0].primary);
    EXPECT_EQ(open[1].id, 4);
    EXPECT_FALSE(open[1].primary);
    EXPECT_FALSE(mission->allPrimaryObjectivesDone());

    // This reaches further than openObjectives(): id 3, not started and so not listed as open,
    // fails as well. Only the accomplished id 2 keeps its status.
    mission->failOpenObjectives();
    for (const auto& entry : cases) {
        EXPECT_EQ(manager->getMissionById(entry.id)->getStatus(), entry.afterLoss) << "objective " << entry.id;
    }
    EXPECT_TRUE(mission->openObjectives().empty());
}

TEST_F(MissionManagerTest, AnEmptyManagerIsDoneAndHasNothingStarted)
{
    // With no objectives there is none left undone, so both questions are answered with true.
    EXPECT_TRUE(manager->allMissionsDone());
    EXPECT_TRUE(manager->allPrimaryMissionsDone());
    EXPECT_EQ(manager->getCountStartedMissions(), 0);
    // Here -1 stands for no override, and the hand-written save below begins with the same value.
    EXPECT_EQ(manager->getMedalXPOverride(), -1);
    EXPECT_EQ(manager->getMissionById(4), nullptr);
}

TEST_F(MissionManagerTest, ListKeepsTheFirstOfAnIdAndParametersTheirFirstValue)
{
    manager->prepareMissionText();
    manager->addTextParameter("TOWN", "Orel");
    // The second value for TOWN is ignored, so the text reads Orel and not Kursk.
    manager->addTextParameter("TOWN", "Kursk");
    manager->addTextParameter("MEN", "40");
    ASSERT_TRUE(manager->createAndAddMission(5, true, "T_TAKE"));
    EXPECT_EQ(manager->getMissionById(5)->getMissionString(false), "Take Orel with 40 men");
    // A taken id is refused as a whole, and the objective already there stays primary.
    EXPECT_FALSE(manager->createAndAddMission(5, false, "T_HOLD"));
    EXPECT_TRUE(manager->getMissionById(5)->getIsPrimary());

    // This clears the parameters collected so far, so the next text keeps its placeholders.
    manager->prepareMissionText();
    ScriptMission* loose = manager->createMission(6, false, "T_TAKE");
    EXPECT_EQ(loose->getMissionString(false), "Take {TOWN} with {MEN} men");
    // createMission() only builds the objective. It is in the list only after addMission().
    EXPECT_EQ(manager->getMissionById(6), nullptr);

    manager->removeMission(5);
    // Removing an id that is already gone must do nothing.
    manager->removeMission(5);
    EXPECT_TRUE(manager->getMissions().empty());
}

TEST_F(MissionManagerTest, AContinuedMatchShowsTheTextsInTheLanguageSetThen)
{
    manager->addTextParameter("TOWN", "Orel");
    manager->addTextParameter("MEN", "40");
    manager->createAndAddMission(0, true, "T_TAKE");
    // The parameters are cleared after the first objective is made, so the German text below shows
    // that it took along its own Orel and 40.
    manager->prepareMissionText();
    ScriptMission* plain = manager->createMission(7, false, "");
    plain->setStatus(SCRIPT_MISSION_IN_PROGRESS);
    ASSERT_TRUE(manager->addMission(plain));
    // Id 0 is a valid id, and a negative progress must come through the save with its sign.
    manager->getMissionById(0)->setProgress(-1200);
    manager->getMissionById(0)->setXp(250);
    manager->setMedalXPOverride(90);
    const std::vector<unsigned char> bytes = saved(8);

    useLanguage(qvutil::Locale("de", "DE"));
    ASSERT_TRUE(loaded(bytes, 8));
    ASSERT_EQ(manager->getMissions().size(), 2u);
    ScriptMission* taken = manager->getMissionById(0);
    // The text is built again from the saved key and parameters, in the language set at loading
    // and not the one set at saving.
    EXPECT_EQ(taken->getMissionString(false), "Nimm Orel mit 40 Mann");
    EXPECT_TRUE(taken->getIsPrimary());
    EXPECT_EQ(taken->getProgress(), -1200);
    EXPECT_EQ(taken->getXp(), 250);
    EXPECT_EQ(taken->getTextKey(), "T_TAKE");
    EXPECT_EQ(manager->getMissionById(7)->getMissionString(false), "");
    EXPECT_EQ(manager->getMissionById(7)->getStatus(), SCRIPT_MISSION_IN_PROGRESS);
    EXPECT_FALSE(manager->getMissionById(7)->getIsPrimary());
    EXPECT_EQ(manager->getMedalXPOverride(), 90);
}

TEST_F(MissionManagerTest, AnEmptyKeyKeepsItsSavedText)
{
    ScriptMission* mission = ScriptMission::createByFactory(2, true, "", {});
    // The text as a script or an older save left it, in no string table.
    ASSERT_TRUE(manager->addMission(mission));
    const std::vector<unsigned char> bytes = saved(8);
    DataOutputStream* out = DataOutputStream::createWithFileName((folder / "text.sav").string());
    // A record by hand: medal value and count, then id, status, progress, xp and primary flag, the
    // key, the number of parameters and the text. Progress takes 16 bits here and the status a
    // single byte.
    out->writeInt32(-1);
    out->writeInt32(1);
    out->writeInt32(2);
    out->writeInt8(1);
    out->writeInt16(3);
    out->writeInt32(10);
    out->writeInt8(1);
    out->writeSizedString("");
    out->writeInt8(0);
    out->writeSizedString("Cross the river");
    ASSERT_TRUE(out->close());
    std::ifstream file(folder / "text.sav", std::ios::binary);
    // The extra brackets around the first iterator are needed, since without them this line would
    // declare a function.
    const std::vector<unsigned char> written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    useLanguage(qvutil::Locale("de", "DE"));
    ASSERT_TRUE(loaded(written, 8));
    EXPECT_EQ(manager->getMissionById(2)->getMissionString(false), "Cross the river");
    EXPECT_EQ(manager->getMissionById(2)->getProgress(), 3);
    // What this manager writes for such an objective reads back the same way.
    ASSERT_TRUE(loaded(bytes, 8));
    EXPECT_EQ(manager->getMissionById(2)->getMissionString(false), "");
}

TEST_F(MissionManagerTest, AVersionFiveRecordHasNoKeyAndKeepsItsText)
{
    manager->addTextParameter("TOWN", "Orel");
    manager->addTextParameter("MEN", "40");
    manager->createAndAddMission(3, true, "T_TAKE");
    manager->getMissionById(3)->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    // 70000 does not fit into 16 bits, so it shows that version 5 stores the progress as a full
    // int32.
    manager->getMissionById(3)->setProgress(70000);
    // The size comes to 53 bytes: 8 for medal and count, 20 for five int32 values, 4 for the
    // text's length and 21 for the text. That leaves no room for a key or parameters.
    const std::vector<unsigned char> bytes = saved(5);
    // medal, count, then id, status, progress, xp, primary as int32 and the sized text.
    ASSERT_EQ(bytes.size(), 8u + 20u + 4u + std::string("Take Orel with 40 men").size());

    useLanguage(qvutil::Locale("de", "DE"));
    ASSERT_TRUE(loaded(bytes, 5));
    ScriptMission* mission = manager->getMissionById(3);
    ASSERT_NE(mission, nullptr);
    // Without a key there is nothing to look up, so the text stays English under a German locale.
    EXPECT_EQ(mission->getMissionString(false), "Take Orel with 40 men");
    EXPECT_TRUE(mission->getTextKey().empty());
    EXPECT_TRUE(mission->getTextParameters().empty());
    EXPECT_EQ(mission->getStatus(), SCRIPT_MISSION_ACCOMPLISHED);
    EXPECT_EQ(mission->getProgress(), 70000);
}

TEST_F(MissionManagerTest, CorruptSectionsAreRefused)
{
    manager->createAndAddMission(1, true, "T_HOLD");
    manager->createAndAddMission(2, false, "T_HOLD");
    const std::vector<unsigned char> good = saved(8);
    // Overwrites bytes in a copy, so the length stays the same and good can be used again. The
    // patch must fit between at and the end.
    auto patched = [&](size_t at, std::vector<unsigned char> with) {
        std::vector<unsigned char> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<long>(at));
        return bytes;
    };
    // In turn: no data, a last record cut short, a huge and a negative count at offset 4, and a
    // key length beyond the data. The key length lies at 20, after 8 bytes of header and 4 + 1 + 2
    // + 4 + 1 bytes of id, status, progress, xp and primary flag.
    const std::vector<std::vector<unsigned char>> cases = {
        {},
        std::vector<unsigned char>(good.begin(), good.end() - 3),
        patched(4, {0x7f, 0xff, 0xff, 0xff}),
        patched(4, {0xff, 0xff, 0xff, 0xff}),
        // The first record's key length.
        patched(8 + 12, {0x7f, 0, 0, 0}),
    };
    for (const auto& bytes : cases) {
        EXPECT_FALSE(loaded(bytes, 8));
    }
    // The unpatched bytes still load, so the refusals above come from the damage and not from the
    // data it was done to.
    EXPECT_TRUE(loaded(good, 8));
    EXPECT_EQ(manager->getMissions().size(), 2u);
}

} // namespace
} // namespace ashvale
