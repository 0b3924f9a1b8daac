#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTArray.h"
#include "engine/platform/KTFileUtils.h"
#include "game/model/CampaignData.h"
#include "game/core/Context.h"
#include "game/model/IMatchPlayer.h"
#include "game/core/IUtilityServices.h"
#include "game/core/Utility.h"
#include "game/core/tests/CoreTestSupport.h"
#include "game/units/Player.h"

namespace ashvale {
namespace {

namespace fs = std::filesystem;

// Logs each sound, controller and screen call as a word, so that a test can compare number and
// order as one string. The lookups return fixed answers and are not logged.
class RecordingServices : public IUtilityServices {
public:
    void pauseSound() override { calls.push_back("pauseSound"); }
    void resumeSound() override { calls.push_back("resumeSound"); }
    void setControllerDispatchEvents(bool dispatch) override
    {
        calls.push_back(dispatch ? "dispatch" : "noDispatch");
    }
    void resetControllerDevices() override { calls.push_back("resetDevices"); }
    void setKeepScreenOn(bool keepOn) override { calls.push_back(keepOn ? "screenOn" : "screenOff"); }
    std::string getOnlineParticipantId() override { return "me"; }
    bool getParticipantPlayerIdentifier(const std::string& matchId, const std::string& participantId,
                                        std::string& playerIdentifier) override
    {
        // Only match "m1" is known. In it "p2" maps to "me", the same id that
        // getOnlineParticipantId returns, and any other non-empty participant maps to "someone".
        if (matchId != "m1" || participantId.empty()) {
            return false;
        }
        playerIdentifier = participantId == "p2" ? "me" : "someone";
        return true;
    }
    // The brackets show that a text came through the language lookup and which key was asked for.
    std::string getLanguageString(const std::string& key) override { return "<" + key + ">"; }

    // Joins the calls with single spaces and empties the log, so each expectation sees just the
    // calls made since the previous take().
    std::string take()
    {
        std::string text;
        for (const std::string& call : calls) {
            text += (text.empty() ? "" : " ") + call;
        }
        calls.clear();
        return text;
    }

    std::vector<std::string> calls;
};

// A human player whose participant id is chosen by the test, for matching against the local player
// in an online match.
class OnlinePlayer : public Player {
public:
    bool canSeeReplay() override { return true; }
    explicit OnlinePlayer(std::string id) : participant(std::move(id)) {}
    bool getIsAI() override { return false; }
    std::string getTBMPParticipantId() override { return participant; }
    PlayerFraction getFraction() override { return PLAYER_FRACTION_SOVIET; }
    std::string participant;
};

class UtilitySaveTest : public test::CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/ashvale-utility-XXXXXX";
        root = mkdtemp(pattern);
        // Set before the writable path is asked for, so that a path derived from it falls inside
        // the temporary folder.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
        Utility::setServices(&services);
        Utility::resetBlockCount();
        Utility::resetControllerBlockCount();
        Utility::resetSoundPauseCount();
        // Drops whatever the resets above may have logged, so a test starts with an empty log.
        services.calls.clear();
    }
    void TearDown() override
    {
        // Detached first, because `services` is a member of the fixture and dies with it while
        // Utility's pointer is static.
        Utility::setServices(nullptr);
        fs::remove_all(root);
        unsetenv("XDG_DATA_HOME");
        CoreTest::TearDown();
    }
    void touch(const std::string& name) { std::ofstream(writable + name) << "x"; }

    std::string root;
    std::string writable;
    RecordingServices services;
};

TEST_F(UtilitySaveTest, SaveNamesLiveInTheWritableFolder)
{
    // The name is built from the level and then the slot: level 12, slot 0.
    EXPECT_EQ(Utility::getSavegameFileName(12, 0), "level12-0.sav");
    EXPECT_FALSE(Utility::isAnySavegameAvailable(12));
    touch("level12-0.sav");
    touch("level12-2.sav");
    EXPECT_TRUE(Utility::isAnySavegameAvailable(12));
    EXPECT_TRUE(Utility::isSavegameAvailable(12, 2));
    EXPECT_FALSE(Utility::isSavegameAvailable(12, 1));
    Utility::removeSavegame(12, 2);
    EXPECT_FALSE(fs::exists(writable + "level12-2.sav"));
    // Removing a slot that is already gone must do no harm, and slot 0 of the same level must
    // stay.
    Utility::removeSavegame(12, 2);
    EXPECT_TRUE(fs::exists(writable + "level12-0.sav"));

    EXPECT_EQ(Utility::getTBMPSavegameFilepath("A1-b2"), writable + "match_A1-b2.sav");
    touch("match_A1-b2.sav");
    Utility::removeTBMPSavegame("A1-b2");
    EXPECT_FALSE(fs::exists(writable + "match_A1-b2.sav"));
}

TEST_F(UtilitySaveTest, AvailableSavegamesFollowTheCampaignTableAndEndWithTheProfile)
{
    // Without a campaign table no level is searched, which leaves just the profile.
    EXPECT_EQ(Utility::getAllAvailableSavegames(), (std::vector<std::string>{"user.sav"}));
    sCampaignData = new CampaignData[2];
    sCampaignDataSize = 2;
    // The order 3, 1 is deliberately not sorted: the result must list level 3 before level 1.
    // Level 7 has a file in slot 1 only and does not appear in the list.
    sCampaignData[0].levelIds = {3, 1};
    sCampaignData[1].levelIds = {7};
    touch("level1-0.sav");
    touch("level3-0.sav");
    touch("level7-1.sav");
    EXPECT_EQ(Utility::getAllAvailableSavegames(),
              (std::vector<std::string>{"level3-0.sav", "level1-0.sav", "user.sav"}));
    CampaignData::releaseCampaignData();
    EXPECT_EQ(Utility::getNextLevel(3), -1) << "no such level";
}

TEST_F(UtilitySaveTest, MatchIdsThatCouldLeaveTheFolderAreRefused)
{
    // A file beside the writable folder that a crafted id would reach.
    std::ofstream(fs::path(writable).parent_path().parent_path() / "victim.sav") << "keep";
    // The length 3 keeps the embedded zero byte; without it the string would end there and be the
    // harmless id "a".
    const std::vector<std::string> ids = {"", "../x", "a/b", std::string("a\0b", 3), "/etc/x"};
    for (const std::string& id : ids) {
        // A refused id yields an empty path, and removal with the same id must leave the file
        // outside alone.
        EXPECT_EQ(Utility::getTBMPSavegameFilepath(id), "") << id;
        Utility::removeTBMPSavegame(id);
    }
    Utility::removeSavegame("../victim.sav");
    Utility::removeSavegame("..");
    // The writable path ends in a slash, so the first parent_path() merely strips that and the
    // second steps up to the folder that "../" reaches.
    EXPECT_TRUE(fs::exists(fs::path(writable).parent_path().parent_path() / "victim.sav"));
}

TEST_F(UtilitySaveTest, UiBlocksNestAndPauseAroundOtherScenes)
{
    Utility::incrementBlockCount();
    Utility::incrementBlockCount();
    Utility::decrementBlockCount();
    EXPECT_TRUE(Utility::isUIBlocked());
    Utility::decrementBlockCount();
    EXPECT_FALSE(Utility::isUIBlocked());
    // One decrement too many stays at 0; a count of -1 would swallow the next block.
    Utility::decrementBlockCount();
    EXPECT_EQ(Utility::getUIBlockCount(), 0);

    Utility::incrementBlockCount();
    Utility::incrementBlockCount();
    // Pausing sets the count of 2 aside and reads as unblocked. The increment made meanwhile is
    // dropped on resume, which restores 2 and not 3.
    Utility::pauseUiBlock();
    EXPECT_FALSE(Utility::isUIBlocked());
    Utility::incrementBlockCount();
    Utility::resumeUiBlock();
    EXPECT_EQ(Utility::getUIBlockCount(), 2);
}

TEST_F(UtilitySaveTest, ControllerSoundAndDisplayCountersActOnlyAtTheOuterEdges)
{
    Utility::incrementControllerBlockCount();
    Utility::incrementControllerBlockCount();
    // Goes from 2 to 1: still blocked, and nothing is sent. Both increments did send noDispatch.
    Utility::decrementControllerBlockCount();
    EXPECT_TRUE(Utility::isControllerBlocked());
    EXPECT_EQ(services.take(), "noDispatch noDispatch");
    Utility::decrementControllerBlockCount();
    EXPECT_FALSE(Utility::isControllerBlocked());
    // The devices are reset before events flow again, and the order of the words checks this.
    EXPECT_EQ(services.take(), "resetDevices dispatch");
    Utility::incrementControllerBlockCount();
    Utility::pauseControllerBlock();
    EXPECT_FALSE(Utility::isControllerBlocked());
    Utility::resumeControllerBlock();
    EXPECT_TRUE(Utility::isControllerBlocked());
    // The single word comes from the increment; pausing and resuming the block send nothing.
    EXPECT_EQ(services.take(), "noDispatch");

    Utility::incrementSoundPauseCount();
    Utility::incrementSoundPauseCount();
    Utility::decrementSoundPauseCount();
    EXPECT_TRUE(Utility::isSoundPaused());
    Utility::decrementSoundPauseCount();
    EXPECT_FALSE(Utility::isSoundPaused());
    Utility::decrementSoundPauseCount();
    EXPECT_FALSE(Utility::isSoundPaused());
    // Both increments ask for a pause, and the three decrements together give two resume calls, so
    // the surplus does not add a third.
    EXPECT_EQ(services.take(), "pauseSound pauseSound resumeSound resumeSound");

    Utility::disableDisplayTimeout();
    Utility::disableDisplayTimeout();
    Utility::enableDisplayTimeout();
    // Unlike the sound calls, two disables switch the screen lock just once, and the first enable
    // sends nothing because one disable is still open.
    EXPECT_EQ(services.take(), "screenOn");
    Utility::enableDisplayTimeout();
    EXPECT_EQ(services.take(), "screenOff");
}

// Walks through the modes in turn on one player list, changing only the context values between the
// checks.
TEST_F(UtilitySaveTest, ProfilePlayerDependsOnTheGameMode)
{
    Context* context = Utility::getApplicationContext();
    EXPECT_EQ(Utility::getProfilePlayer(), nullptr);
    OnlinePlayer* first = new OnlinePlayer("p1");
    OnlinePlayer* second = new OnlinePlayer("p2");
    kite::KTArray* players = kite::KTArray::create();
    players->addObject(first);
    players->addObject(second);
    // From here on the list keeps the players alive; the test's own references are given up.
    first->release();
    second->release();
    context->set("player.list", players);

    context->setInt("game.mode", 0);
    // Mode 0 takes the first player of the list, and mode 1 has no profile player.
    EXPECT_EQ(Utility::getProfilePlayer(), first);
    context->setInt("game.mode", 1);
    EXPECT_EQ(Utility::getProfilePlayer(), nullptr);
    context->setInt("game.mode", 2);
    context->setString("game.tbmp.match.id", "m1");
    // Mode 2 asks the services who each participant is: "p1" is "someone", "p2" is "me", so the
    // second player wins. With an unknown match id the lookup fails and the result is null.
    EXPECT_EQ(Utility::getProfilePlayer(), second);
    context->setString("game.tbmp.match.id", "other");
    EXPECT_EQ(Utility::getProfilePlayer(), nullptr);

    EXPECT_EQ(Utility::getMultiplayerArmyName(PLAYER_FRACTION_GERMAN), "<T_MULTIPLAYER_ARMYNAME_GERMANY>");
    EXPECT_EQ(Utility::getMultiplayerArmyName(PLAYER_FRACTION_SOVIET), "<T_MULTIPLAYER_ARMYNAME_SOVIETS>");
    // The neutral side has no army name, so not even a bracketed key comes back.
    EXPECT_EQ(Utility::getMultiplayerArmyName(PLAYER_FRACTION_NEUTRAL), "");
}

} // namespace
} // namespace ashvale
