/*
 * Tests the platform dispatcher in both directions. Going up, its fire and create operations
 * become numbered messages that reach a capturing receiver once framework updates are processed.
 * Going down, the C bridge functions and the bridge connector put operations on the main queue,
 * which the tests run by hand, and a test backend registered by class name writes what it was told
 * into a global list. Queries such as canRematch answer directly, without a queue run.
 */
#include "framework/services/multiplayer/platform/MultiplayerManager.h"

#include "framework/core/NativeMessageHandler.h"
#include "framework/core/NativeMessageReceiverInterface.h"
#include "framework/services/multiplayer/MultiplayerConnectorObjC.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"

namespace qvutil {
namespace {

using Dispatcher = qvplatform::MultiplayerManager;
using qvtest::Strings;

// Global because the backends come from a registered factory and the tests hold no pointer to
// them. SetUp empties it.
Strings g_calls;

// Brackets keep empty texts and borders visible: the texts m1 and "" give [m1][], while an empty
// list gives nothing.
std::string joined(const Strings& texts)
{
    std::string line;
    for (const std::string& text : texts) {
        line += "[" + text + "]";
    }
    return line;
}

// Writes each answer as "<id> <texts> <bytes>".
class CapturingReceiver : public qvinternal::NativeMessageReceiverInterface {
public:
    bool onNativeCallback(int callbackId, const std::string& moduleId, const std::vector<std::string>& args,
                          unsigned long dataLength, char* data) override
    {
        // The length, not a terminator, bounds the bytes. With null data no part follows, so a
        // message with neither texts nor data ends in a space, as in "1 M ".
        lines.push_back(std::to_string(callbackId) + " " + moduleId + " " + joined(args) +
                        (data != nullptr ? " " + std::string(data, dataLength) : ""));
        return false;
    }
    Strings lines;
};

// Writes the operations it runs.
class TestMultiplayerBackend : public qvinternal::MultiplayerBackend {
public:
    bool initWithModuleIdentifier(const std::string&, const BackendData& data) override
    {
        // A "refuse" key in the dictionary makes initialisation fail, whatever its value, so
        // createModule answers false.
        return data.count("refuse") == 0;
    }
    void setup() override { g_calls.push_back("setup"); }
    void dispose() override { g_calls.push_back("dispose"); }
    void login() override { g_calls.push_back("login"); }
    void logout() override {}
    void checkGames() override {}
    void requestResumableMatches() override {}
    void startTurnBasedGame(bool automatch, int minOpponents, int maxOpponents, int64_t mask, int variant) override
    {
        g_calls.push_back("start " + std::to_string(automatch) + " " + std::to_string(minOpponents) + " " +
                          std::to_string(maxOpponents) + " " + std::to_string(mask) + " " + std::to_string(variant));
    }
    void sendTurnData(const std::string& matchId, const std::string& participantId, const ByteBuffer& data) override
    {
        // The buffer is dereferenced unconditionally, so even a turn without data must arrive with
        // a buffer, which then prints as [].
        g_calls.push_back("send " + matchId + " " + participantId + " [" + std::string(data->begin(), data->end()) +
                          "]");
    }
    void requestAvatar(const std::string&, const std::string&, bool) override {}
    bool canRematch(const std::string& matchId) override { return matchId == "m1"; }
    void requestRematch(const std::string&) override {}
    void leaveTurnBasedGame(const std::string&) override {}
    void cancelTurnBasedGame(const std::string&) override {}
    void finishTurnBasedGame(const std::string& matchId, const ByteBuffer& data, const Results& results) override
    {
        std::string line = "finish " + matchId + " [" + std::string(data->begin(), data->end()) + "]";
        for (const qvplatform::MultiplayerParticipantResult& result : results) {
            line += " " + result.participantId() + "=" + std::to_string(result.result()) + "@" +
                    std::to_string(result.rank());
        }
        g_calls.push_back(line);
    }
    int getParticipantStatus(const std::string&, const std::string&) override { return 3; }
    std::string getPendingMatch() override { return "m9"; }
};

class MultiplayerDispatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Framework::startup();
        qvinternal::PlatformBackend::registerBackendClass("TestMultiplayerBackend",
                                                          []() { return new TestMultiplayerBackend(); });
    }

    void SetUp() override
    {
        receiverId = qvinternal::NativeMessageHandler::registerMessageReceiver(&receiver);
        MultiplayerManager_configure(receiverId);
        g_calls.clear();
    }

    void TearDown() override
    {
        // Id 0 replaces the receiver's id in the dispatcher before that receiver is unregistered.
        MultiplayerManager_configure(0);
        qvinternal::NativeMessageHandler::unregisterMessageReceiver(receiverId);
    }

    Strings delivered()
    {
        // Messages wait until framework updates are processed. The exchange empties the list, so a
        // second call returns only what came since.
        Framework::processFrameworkUpdates();
        return std::exchange(receiver.lines, {});
    }

    bool create(const char* module, bool refuse = false)
    {
        FrameworkWrapper_initDictionary();
        if (refuse) {
            FrameworkWrapper_insertInDictionary("refuse", "yes");
        }
        return MultiplayerManager_createModule(module, "TestMultiplayerBackend");
    }

    CapturingReceiver receiver;
    int receiverId = 0;
};

TEST_F(MultiplayerDispatcherTest, FireOperationsEncodeFlagsCountsAndRecords)
{
    Dispatcher::fireOnStartTurnbasedGameFailure("M", true);
    Dispatcher::fireOnStartTurnbasedGameFailure("M", false);
    Dispatcher::fireOnResumeMatchFailure("M", true);
    Dispatcher::fireOnResumeMatchFailure("M", false);
    Dispatcher::fireOnRequestResumableMatchesSuccess("M", 0);
    Dispatcher::fireOnRequestResumableMatchesSuccess("M", -3);
    Dispatcher::fireOnLoginFailure("M");
    Dispatcher::fireOnInvitationRemoved("M", "inv");
    // In a match message the two numbers and the flag follow the match id, and the participants
    // come last, as their number varies: m2 gives [m2][1][5][1][p0][p1]. The empty byte list of m2
    // arrives as null data.
    Dispatcher::createTurnbasedMatch("M", "m1", {}, 0, 4, {'a', 'b'}, false);
    Dispatcher::createTurnbasedMatch("M", "m2", {"p0", "p1"}, 1, 5, {}, true);
    Dispatcher::createMultiplayerParticipant("M", "m1", "L:1", "p0", "Anna", "");
    Dispatcher::createAvatar("M", "L:1", {'p', 'n', 'g'});
    EXPECT_EQ((Strings{"5 M [1]", "5 M [0]", "11 M [1]", "11 M [0]", "6 M [0]", "6 M [-3]", "1 M ",
                       "23 M [inv]", "24 M [m1][0][4][0] ab", "24 M [m2][1][5][1][p0][p1]",
                       "25 M [m1][L:1][p0][Anna][]", "26 M [L:1] png"}),
              delivered());
}

TEST_F(MultiplayerDispatcherTest, BridgeRunsOperationsOnTheModulesBackendInQueueOrder)
{
    EXPECT_FALSE(create("Refused", true));
    ASSERT_TRUE(create("M"));
    // A successful creation uses up the dictionary, so none is left over for another module.
    EXPECT_EQ(nullptr, FrameworkWrapper::getTempBackendData());
    MultiplayerManager_initModule("M");
    MultiplayerManager_startTurnBasedGame("M", true, 1, 1, -2, 56);
    MultiplayerManager_sendTurnData("M", "m1", "", 3, "abc");
    // Zero bytes with a null pointer is a valid turn and reaches the backend as an empty buffer.
    // The same holds for finishing without data or results.
    MultiplayerManager_sendTurnData("M", "m1", "p1", 0, nullptr);
    MultiplayerManager_finishTurnBasedGame("M", "m1", 0, nullptr, 0, nullptr, nullptr);
    // The two arrays run in parallel, and the index becomes the rank: winner gets 3 at rank 0,
    // loser 1 at rank 1.
    const char* ids[] = {"winner", "loser"};
    const int results[] = {3, 1};
    MultiplayerManager_finishTurnBasedGame("M", "m1", 3, "end", 2, ids, results);
    EXPECT_TRUE(g_calls.empty()) << "operations wait for the main queue";
    qvplatform::MainQueue::run();
    EXPECT_EQ((Strings{"setup", "start 1 1 1 -2 56", "send m1  [abc]", "send m1 p1 []", "finish m1 []",
                       "finish m1 [end] winner=3@0 loser=1@1"}),
              g_calls);
    EXPECT_TRUE(MultiplayerManager_canRematch("M", "m1"));
    EXPECT_EQ(3, MultiplayerManager_getParticipantStatus("M", "m1", "p0"));
    EXPECT_EQ("m9", MultiplayerManager_getPendingMatch("M"));
    MultiplayerManager_disposeModule("M");
    // Login is requested after the dispose, finds no backend and leaves dispose as the last entry.
    MultiplayerManager_login("M");
    qvplatform::MainQueue::run();
    EXPECT_EQ("dispose", g_calls.back());
}

TEST_F(MultiplayerDispatcherTest, AModuleWithoutBackendDoesNothingAndAnswersFalseUnknownAndEmpty)
{
    MultiplayerManager_disposeModule("Nobody");
    MultiplayerManager_initModule("Nobody");
    MultiplayerManager_login("Nobody");
    qvplatform::MainQueue::run();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(MultiplayerManager_canRematch("Nobody", "m1"));
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN, MultiplayerManager_getParticipantStatus("Nobody", "m1", "p0"));
    EXPECT_EQ("", MultiplayerManager_getPendingMatch("Nobody"));
    // Nor does the login without a backend send a failure message up to the receiver.
    EXPECT_TRUE(delivered().empty());
}

TEST_F(MultiplayerDispatcherTest, TheBridgeConnectorSpreadsResultsInListOrder)
{
    // The first bridge connector gives the dispatcher its receiver and a fresh dictionary.
    qvinternal::MultiplayerConnectorObjC connector("Bridge", "local", "TestMultiplayerBackend");
    ASSERT_TRUE(create("Bridge"));
    MultiplayerParticipantResult* winner = MultiplayerParticipantResult::create("pb", MultiplayerTypes::MATCH_RESULT_WON);
    MultiplayerParticipantResult* loser = MultiplayerParticipantResult::create("pa", MultiplayerTypes::MATCH_RESULT_LOST);
    // pb is listed before pa, so ranks taken from sorted ids would give pa=1@0 and fail.
    connector.finishTurnBasedGame("m1", 2, "go", {winner, loser});
    connector.sendTurnData("m1", "pa", 1, "t");
    // The releases come before the queue runs, so the queued finish must not rely on the caller's
    // references to the results.
    winner->release();
    loser->release();
    qvplatform::MainQueue::run();
    EXPECT_EQ((Strings{"finish m1 [go] pb=3@0 pa=1@1", "send m1 pa [t]"}), g_calls);
    EXPECT_EQ(3, connector.getParticipantState("m1", "pa"));
    // The dispose waits for the queue too; running it leaves nothing of this module pending for
    // later tests.
    MultiplayerManager_disposeModule("Bridge");
    qvplatform::MainQueue::run();
}

}  // namespace
}  // namespace qvutil
