/*
 * Tests how the manager turns numbered native callbacks, made of a list of texts and an optional
 * byte block, into cached records and delegate calls, and how the offline backend answers
 * operations. The fixture's makeManager starts a manager with an offline module "Off" and attaches
 * the recorder. Taking the recorder's lines also empties it, so each comparison covers only what
 * happened since the one before. Operations answer one frame later, whereas callbacks fed in
 * directly reach the delegates before the call returns.
 */
#include "framework/services/socialgaming/SocialGamingManager.h"

#include "framework/services/socialgaming/SocialGamingConnectorCpp.h"
#include "framework/services/socialgaming/tests/SocialGamingTestSupport.h"

#include <cstring>

namespace qvutil {
namespace {

using qvtest::runFrame;
using qvtest::Strings;

class SocialGamingManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }

    void TearDown() override
    {
        // Purged while the recorder still exists, since the manager keeps its address; the frame
        // then runs what is still queued.
        SocialGamingManager::purgeInstance();
        runFrame();
    }

    // A running manager with the shipped module and an offline module "Off" with the given data;
    // the sign-ins of their creation have been delivered.
    SocialGamingManager* makeManager(const std::vector<std::pair<std::string, std::string>>& data = {})
    {
        // A new instance carries over no players, requests or quests. The module has to exist
        // before data is set for it, and both the data and the delegate are in place before init,
        // so the sign-in finds the data and is heard by the recorder.
        SocialGamingManager::purgeInstance();
        SocialGamingManager* manager = SocialGamingManager::sharedInstance();
        manager->createModule("Off", "offline", Framework::PLATFORM_ALL);
        for (const auto& [key, value] : data) {
            manager->setBackendData("Off", key, value, Framework::PLATFORM_ALL);
        }
        manager->addDelegate(&recorder, "");
        manager->init();
        // The sign-in lines stay in the recorder. A test that does not want them must take them
        // before its first check.
        qvtest::runSignInFrames();
        return manager;
    }

    qvtest::SocialGamingRecorder recorder;
};

// Returns a heap copy without a closing zero, so the length has to travel separately. The caller
// owns it until a callback answers true.
char* bytes(const char* text)
{
    char* copy = new char[std::strlen(text)];
    std::memcpy(copy, text, std::strlen(text));
    return copy;
}

TEST_F(SocialGamingManagerTest, CallbacksDecodeIntoDelegateCallsWithCachedRecords)
{
    SocialGamingManager* manager = makeManager();
    recorder.take();
    // One callback and its expected outcome. The answer is the return value, where true means that
    // the manager has taken over the byte block; data is null when there is none.
    struct Step {
        int id;
        Strings texts;
        const char* data;
        bool answer;
        Strings lines;
    };
    // The rows build on each other and must keep their order. Login of p1 gives null before its
    // player record and Anna after it, and a second record named Berta changes nothing. Incomplete
    // groups at the end are dropped: p2 has no score, and "e" lacks the rest of its four texts. A
    // repeated request is refused, but a repeated quest replaces the old one, so Bravo becomes
    // Bravo2. Unknown requests are passed on as null, while accepting an unknown quest gives no
    // line.
    const Step steps[] = {
        {0, {"p1"}, nullptr, false, {"Off login null"}},
        {3, {"p1", "Anna", ""}, nullptr, false, {}},
        {3, {"p1", "Berta", ""}, nullptr, false, {}},
        {3, {"p9"}, nullptr, false, {}},
        {0, {"p1"}, nullptr, false, {"Off login Anna"}},
        {6, {"lb", "18446744073709551615"}, nullptr, false, {"Off scoreSubmitted lb 18446744073709551615"}},
        {8, {"lb", "p1", "100", "p2"}, nullptr, false, {"Off scores lb Anna=100"}},
        {8, {"lb", "p1"}, nullptr, false, {"Off scores lb"}},
        {10, {"a", "1", "5", "1", "b", "0", "5", "0", "c", "2", "5", "true", "d", "0", "5", "", "e"}, nullptr, false,
         {"Off achievements a:1/5+ b:0/5- c:2/5- d:0/5-"}},
        {15, {"r1", "p1", "7"}, "payload", true, {}},
        {15, {"r1", "p1", "8"}, "other", false, {}},
        {15, {"r2", "nobody", "x"}, nullptr, true, {}},
        {16, {"r1", "x", "3", "1"}, nullptr, false, {}},
        {19, {"r1"}, nullptr, false, {"Off accepted r1"}},
        {22, {"zz"}, nullptr, false, {"Off failedToDismiss null"}},
        {23, {"1", "r1", "zz", "r2"}, nullptr, false, {"Off receivedRequests 1 r1 null r2"}},
        {27, {"1", "r2", "zz"}, nullptr, false, {}},
        {27, {"0", "r1"}, nullptr, false, {"Off selected r1"}},
        {32, {"qb", "Bravo", "", "cb", "1", "2", "", "", "3", "4", "2"}, "gold:5", true, {}},
        {32, {"qa", "Alpha", "", "ca", "x", "2", "", "", "3", "4", "1"}, nullptr, true, {}},
        {32, {"qa", "Alpha"}, nullptr, false, {}},
        {33, {}, nullptr, false, {"Off quests qa:Alpha qb:Bravo"}},
        {32, {"qb", "Bravo2", "", "cb2", "1", "2", "", "", "3", "4", "3"}, "gold:9", true, {}},
        {33, {}, nullptr, false, {"Off quests qa:Alpha qb:Bravo2"}},
        {28, {"qa"}, nullptr, false, {"Off questAccepted qa:Alpha"}},
        {28, {"zz"}, nullptr, false, {}},
        {31, {"qa", "ca"}, nullptr, false, {"Off failedToClaimQuest qa"}},
        {35, {"qb", "cb"}, nullptr, false, {"Off questCompleted qb:Bravo2"}},
        {4, {"p1", "7", "1", "1"}, "abcd", false, {}},
        {36, {"p1"}, nullptr, false, {}},
        {-1, {"p1"}, nullptr, false, {}},
        {2, {}, nullptr, false, {"Off logout"}},
    };
    for (const Step& step : steps) {
        // Shows the callback number, not the row; several rows share a number, so compare the
        // texts as well when one fails.
        SCOPED_TRACE(step.id);
        char* data = step.data != nullptr ? bytes(step.data) : nullptr;
        const unsigned long length = step.data != nullptr ? std::strlen(step.data) : 0;
        const bool answer = manager->onNativeCallback(step.id, "Off", step.texts, length, data);
        EXPECT_EQ(step.answer, answer);
        // After a true answer the manager owns the bytes, and deleting them here would free them
        // twice. After false they are still ours, and delete[] accepts null.
        if (!answer) {
            delete[] data;  // as the message handler does
        }
        EXPECT_EQ(step.lines, recorder.take());
    }
    // The last row logged the player out, so no active player remains. The p9 row had one text
    // only and created no record.
    EXPECT_EQ(nullptr, manager->getActivePlayer(""));
    EXPECT_EQ(nullptr, manager->getPlayer("p9"));
    SocialGamingRequest* first = manager->getGameRequest("r1");
    ASSERT_NE(nullptr, first);
    // Type 7 and "payload" come from the first r1 row; the refused second one, with 8 and "other",
    // left no trace.
    EXPECT_EQ(7, first->getType());
    // Built from pointer and size because the stored bytes have no closing zero.
    EXPECT_EQ("payload", std::string(first->getData(), first->getDataSize()));
    EXPECT_EQ("Anna", first->getSender()->getPlayerName());
    // Status 3 and the consumed mark were set by callback 16. A recipient that was never added
    // reads as 0 and not consumed instead of failing.
    EXPECT_EQ(3, first->getRecipientStatus("x"));
    EXPECT_TRUE(first->isConsumed("x"));
    EXPECT_EQ(0, first->getRecipientStatus("y"));
    EXPECT_FALSE(first->isConsumed("y"));
    ASSERT_EQ(1u, manager->getPendingRequests().size());
    EXPECT_EQ("r2", manager->getPendingRequests()[0]->getIdentifier());
    // The sender "nobody" has no player record, yet the request itself was kept.
    EXPECT_EQ(nullptr, manager->getGameRequest("r2")->getSender());
    const auto& quests = manager->getQuests("Off");
    ASSERT_EQ(2u, quests.size());
    // Quests are listed with qa before qb although qb arrived first, so index 1 is the replaced qb
    // with its new claim identifier, state and reward.
    EXPECT_EQ("cb2", quests[1]->claimId);
    EXPECT_EQ(3, quests[1]->state);
    EXPECT_EQ("gold:9", std::string(quests[1]->rewardData, quests[1]->rewardDataSize));
    // The value was sent as "x"; text that is not a number is read as 0.
    EXPECT_EQ(0, quests[0]->value1);
}

TEST_F(SocialGamingManagerTest, RecipientUpdatesKeepOneEntryWithTheLatestValues)
{
    SocialGamingRequest* request = new SocialGamingRequest("r", nullptr, SocialGamingRequest::Type(1), nullptr, 0);
    request->updateRecipient("b", SocialGamingRequest::RecipientStatus(1), true);
    request->updateRecipient("a", SocialGamingRequest::RecipientStatus(2), false);
    request->updateRecipient("b", SocialGamingRequest::RecipientStatus(4), false);
    // Three updates leave two entries, with "a" first although "b" was added before it.
    EXPECT_EQ((Strings{"a", "b"}), request->getRecipients());
    EXPECT_EQ(4, request->getRecipientStatus("b"));
    // The last update also takes the consumed mark back; it is not sticky once set.
    EXPECT_FALSE(request->isConsumed("b"));
    // Requests are reference counted, so the test gives up its reference instead of deleting the
    // object.
    request->release();
}

TEST_F(SocialGamingManagerTest, TheOfflineBackendSignsInAtOnceAndAnswersEveryOperation)
{
    // Achievements are read by index from 0 until one is missing. Index 3 is absent, so the entry
    // at 4 is not loaded. "mid" names no steps and counts as one step, and "alpha" with 0 steps is
    // complete from the start.
    SocialGamingManager* manager = makeManager({{"offline.achievement.0.gameId", "zeta"},
                                                {"offline.achievement.0.steps", "50"},
                                                {"offline.achievement.1.gameId", "alpha"},
                                                {"offline.achievement.1.steps", "0"},
                                                {"offline.achievement.2.gameId", "mid"},
                                                {"offline.achievement.2.storeId", "store.mid"},
                                                {"offline.achievement.4.gameId", "unread"}});
    // The shipped module signs in its own player after the offline one.
    Strings lines = recorder.take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("Off login ", lines[0]);
    ASSERT_NE(nullptr, manager->getPlayer(""));
    EXPECT_EQ("", manager->getPlayer("")->getPlayerIdentifier());

    // An operation to run later and the lines it must produce one frame afterwards; an empty list
    // means that it stays silent.
    struct Case {
        std::function<void()> operation;
        Strings lines;
    };
    // Progress counts as earned once it reaches the number of steps: 49 of 50 is only submitted,
    // 50 is earned. "other" is not in the data and behaves like a one-step achievement. Nothing is
    // stored, which is why the achievement list still shows zeta at 0/50 after it was earned.
    // Operations the offline backend cannot fulfil answer with their failure line, and the show
    // calls report at once that their window has finished. Claiming a quest that was never
    // received gives no line at all.
    const Case cases[] = {
        {[&] { manager->setAchievementProgress("zeta", 49, false, "Off"); }, {"Off submitted zeta"}},
        {[&] { manager->setAchievementProgress("zeta", 50, false, "Off"); }, {"Off earned zeta"}},
        {[&] { manager->setAchievementProgress("other", 1, false, "Off"); }, {"Off earned other"}},
        {[&] { manager->setAchievementProgress("other", 0, false, "Off"); }, {"Off submitted other"}},
        {[&] { manager->unlockAchievement("mid", true, "Off"); }, {"Off earned mid"}},
        {[&] { manager->requestAchievements("Off"); }, {"Off achievements alpha:0/0+ mid:0/1- zeta:0/50-"}},
        {[&] { manager->getRequests(true, "Off"); }, {"Off failedRequests 1"}},
        {[&] { manager->getRequests(false, "Off"); }, {"Off failedRequests 0"}},
        {[&] { manager->logout("Off"); }, {}},
        {[&] { manager->sendQuestEvent("event", 1, "Off"); }, {}},
        {[&] { manager->login("Off"); }, {"Off login "}},
        {[&] { manager->sendScore("lb", 42, "Off"); }, {"Off scoreSubmitted lb 42"}},
        {[&] {
             manager->requestScores("lb", SocialGamingTypes::LEADERBOARD_GLOBAL, SocialGamingTypes::TIMESCOPE_DAY, true,
                                    "Off");
         },
         {"Off scores lb"}},
        {[&] {
             manager->showLeaderboard("lb", SocialGamingTypes::LEADERBOARD_FRIENDS,
                                      SocialGamingTypes::LeaderboardTimescope(4), "Off");
         },
         {"Off guiFinished"}},
        {[&] { manager->showAchievements("Off"); }, {"Off guiFinished"}},
        {[&] { manager->showRequests("Off"); }, {"Off guiFinished"}},
        {[&] { manager->showQuest("q", "Off"); }, {"Off guiFinished"}},
        {[&] { manager->showQuests("Off"); }, {"Off guiFinished"}},
        {[&] { manager->sendRequest(SocialGamingRequest::Type(1), "d", 1, "no-such-image.png", "hi", "Off"); },
         {"Off failedToSend 0"}},
        {[&] { manager->acceptRequest("r", "Off"); }, {"Off failedToAccept null"}},
        {[&] { manager->dismissRequest("r", "Off"); }, {"Off failedToDismiss null"}},
        {[&] { manager->loadQuests("Off"); }, {"Off failedQuests"}},
        {[&] { manager->acceptQuest("q", "Off"); }, {"Off failedToAcceptQuest q"}},
        {[&] { manager->claimQuest("never-received", "Off"); }, {}},
        {[&] { manager->requestImage("", SocialGamingTypes::PLAYER_IMAGE, "somewhere", "Off"); }, {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        c.operation();
        // An answer must not arrive inside the call, since callers may rely on their own code
        // finishing first. This check also empties the recorder for the one after the frame.
        EXPECT_EQ(Strings{}, recorder.take()) << "answered before the operation returned";
        runFrame();
        EXPECT_EQ(c.lines, recorder.take());
    }

    // The identifier lookups belong to the C++ connector, so the module is cast down; the
    // assertion stops the test if the type is another one.
    auto* connector = dynamic_cast<qvinternal::SocialGamingConnectorCpp*>(manager->getModule("Off", false));
    ASSERT_NE(nullptr, connector);
    // Three cases: a known achievement without a store identifier gives an empty text, one with it
    // gives that, and an unknown name comes back unchanged. The reverse lookup treats unknown
    // names the same way.
    EXPECT_EQ("", connector->getAchievementNativeItemIdentifier("zeta"));
    EXPECT_EQ("store.mid", connector->getAchievementNativeItemIdentifier("mid"));
    EXPECT_EQ("other", connector->getAchievementNativeItemIdentifier("other"));
    EXPECT_EQ("mid", connector->getAchievementGameItemIdentifier("store.mid"));
    EXPECT_EQ("x", connector->getAchievementGameItemIdentifier("x"));
    // Indexes 0 to 2 were loaded; reporting progress for "other" did not add an entry.
    EXPECT_EQ(3u, connector->getAllAchievements().size());
}

TEST_F(SocialGamingManagerTest, ClaimingACachedQuestSendsItsClaimId)
{
    SocialGamingManager* manager = makeManager();
    recorder.take();
    char* reward = bytes("gold:1");
    // The length 6 is that of "gold:1" without a closing zero. A true answer hands the reward to
    // the manager, so the test does not delete it.
    ASSERT_TRUE(manager->onNativeCallback(32, "Off", {"q", "Quest", "", "claim-7", "0", "0", "", "", "0", "0", "2"},
                                          6, reward));
    manager->claimQuest("q", "Off");
    runFrame();
    // The cached quest makes the claim reach the backend, which refuses it; for a quest that was
    // never received there would be no line.
    EXPECT_EQ((Strings{"Off failedToClaimQuest q"}), recorder.take());
}

TEST_F(SocialGamingManagerTest, BeforeInitOperationsDoNothingAndQuestsAreEmpty)
{
    // Set up by hand because makeManager would call init, and this test needs the state before it.
    SocialGamingManager::purgeInstance();
    SocialGamingManager* manager = SocialGamingManager::sharedInstance();
    manager->createModule("Off", "offline", Framework::PLATFORM_ALL);
    manager->addDelegate(&recorder, "");
    manager->login("Off");
    runFrame();
    EXPECT_EQ(Strings{}, recorder.take());
    EXPECT_TRUE(manager->getQuests("Off").empty());
    // The quest has the full eleven texts that a running manager accepts. Before init it is
    // refused, as is the request below, and nothing is cached.
    EXPECT_FALSE(manager->onNativeCallback(32, "Off", {"q", "", "", "", "0", "0", "", "", "0", "0", "2"}, 0, nullptr));
    EXPECT_FALSE(manager->onNativeCallback(15, "Off", {"r", "", "0"}, 0, nullptr));
    EXPECT_EQ(nullptr, manager->getGameRequest("r"));
}

}  // namespace
}  // namespace qvutil
