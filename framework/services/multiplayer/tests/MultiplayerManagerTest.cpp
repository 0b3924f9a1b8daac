/*
 * Drives the multiplayer manager from both ends and checks what comes out. Native callbacks go in
 * as a numeric id, a module name, a row of texts and optional bytes; the manager turns them into
 * cached matches and players or into delegate calls, which a recorder stores as lines. In the
 * other direction, manager operations reach a recording connector, whose call list is compared.
 * Each test starts on a fresh, initialized manager and purges it afterwards, so cached records do
 * not carry over. The last test replaces that manager with one that runs the no-op backend.
 */
#include "framework/services/multiplayer/MultiplayerManager.h"

#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"

namespace qvutil {
namespace {

using qvtest::bytes;
using qvtest::RecordingConnector;
using qvtest::Strings;

class MultiplayerManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Startup and the "recording" type are needed before the first SetUp, because
        // makeRecordingManager creates a module of that type.
        Framework::startup();
        qvtest::registerRecordingConnector();
    }

    void SetUp() override { manager = qvtest::makeRecordingManager(recorder); }

    // The manager was given the address of `recorder`, a member of this fixture. Purging here,
    // before the fixture is destroyed, keeps it from outliving its delegate.
    void TearDown() override { MultiplayerManager::purgeInstance(); }

    // A match record of `matchId` with the texts after the id, carrying `data` as its bytes.
    bool pushMatch(const std::string& matchId, const Strings& rest, const std::string& data)
    {
        Strings texts{matchId};
        texts.insert(texts.end(), rest.begin(), rest.end());
        char* copy = bytes(data);
        // Callback 24 carries a match record. The texts are the match id, the index of the active
        // participant, the game state, the previous-data flag and then the participant ids.
        const bool kept = manager->onNativeCallback(24, "Rec", texts, data.size(), copy);
        // The return value decides who owns the array: true means the manager kept it, false
        // leaves it to the caller, who must free it here.
        if (!kept) {
            delete[] copy;
        }
        return kept;
    }

    // Callback 25 carries match id, player id, participant id, name and avatar reference. It
    // brings no bytes, so there is nothing to keep and the result is false.
    void pushParticipant(const Strings& texts) { EXPECT_FALSE(manager->onNativeCallback(25, "Rec", texts, 0, nullptr)); }

    MultiplayerManager* manager = nullptr;
    qvtest::MultiplayerRecorder recorder;
};

TEST_F(MultiplayerManagerTest, CallbacksBecomeDelegateCallsWithTheCachedRecordOrTheFailure)
{
    // The table below looks up "m1" and "anna", so both records must be cached before the first
    // step runs.
    ASSERT_TRUE(pushMatch("m1", {"0", "4", "0", "pa", "pb"}, "turn"));
    pushParticipant({"m1", "anna", "pa", "Anna", ""});
    struct Step {
        int id;
        Strings texts;
        Strings lines;
    };
    // Each row holds a callback id, its texts and the exact delegate lines expected. An unknown
    // match usually turns a success into the matching failure, but 20 and 22 stay silent when the
    // record is not cached. Numbers must parse as a whole: "12" gives 12, while "12a" gives 0.
    const Step steps[] = {
        {0, {"anna"}, {"loginSuccess Anna"}},
        {0, {"nobody"}, {"loginFailed"}},
        {1, {}, {"loginFailed"}},
        {2, {}, {"logout"}},
        {3, {}, {}},
        {4, {"m1"}, {"initialized m1"}},
        {4, {"unknown"}, {"failedInitialize 0"}},
        {5, {"1"}, {"failedInitialize 1"}},
        {5, {"0"}, {"failedInitialize 0"}},
        {5, {"x"}, {"failedInitialize 0"}},
        {6, {"12"}, {"resumable 12"}},
        {6, {"12a"}, {"resumable 0"}},
        {6, {""}, {"resumable 0"}},
        {7, {}, {"failedResumable"}},
        {8, {"m1"}, {"sent m1"}},
        {8, {"unknown"}, {"failedSend unknown"}},
        {9, {"m1"}, {"failedSend m1"}},
        {10, {"m1"}, {"resumed m1"}},
        {10, {"unknown"}, {"failedResume 0"}},
        {11, {"1"}, {"failedResume 1"}},
        {12, {"m1"}, {"rematch m1"}},
        {12, {"unknown"}, {"failedRematch unknown"}},
        {13, {"m1"}, {"failedRematch m1"}},
        {14, {"m1"}, {"finished m1"}},
        {14, {"unknown"}, {"failedFinish unknown"}},
        {15, {"m1"}, {"failedFinish m1"}},
        {16, {"m1"}, {"left m1"}},
        {16, {"unknown"}, {"failedLeave unknown"}},
        {17, {"m1"}, {"failedLeave m1"}},
        {18, {"m1"}, {"cancelled m1"}},
        {18, {"unknown"}, {"failedCancel unknown"}},
        {19, {"m1"}, {"failedCancel m1"}},
        {20, {"m1"}, {"received m1"}},
        {20, {"unknown"}, {}},
        {21, {"m1"}, {"removed m1"}},
        {22, {"anna"}, {"invitation Anna"}},
        {22, {"nobody"}, {}},
        {23, {"invite-7"}, {"invitationRemoved invite-7"}},
        {26, {"nobody"}, {}},
        {27, {"m1"}, {}},
        {-1, {"m1"}, {}},
        // Shorter than the row: ignored.
        {0, {}, {}},
        {4, {}, {}},
        {6, {}, {}},
        {21, {}, {}},
        {25, {"m2", "bo", "pb", "Bo"}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.id) + " with " + std::to_string(step.texts.size()) + " texts");
        EXPECT_FALSE(manager->onNativeCallback(step.id, "Rec", step.texts, 0, nullptr));
        // take() empties the recorder, so a row sees only its own lines, and comparing whole lists
        // also catches a surplus call.
        EXPECT_EQ(step.lines, recorder.take());
    }
    EXPECT_NE(nullptr, manager->getMatch("m1")) << "a removed match stays cached";
    // The last row of the table had four texts instead of five, so no player was made from it.
    EXPECT_EQ(nullptr, manager->getPlayer("bo"));
    // Anna stays the active player although failed logins and a logout followed her login in the
    // table.
    EXPECT_EQ("Anna", qvtest::name(manager->getActivePlayer("Rec")));
    // Only two texts follow the id, so the record is refused, and pushMatch frees the copy.
    EXPECT_FALSE(pushMatch("m3", {"0", "4"}, "short")) << "a short match record leaves its bytes to the handler";
    EXPECT_EQ(nullptr, manager->getMatch("m3"));
}

TEST_F(MultiplayerManagerTest, ASecondMatchRecordUpdatesTheCachedMatchInPlace)
{
    ASSERT_TRUE(pushMatch("m1", {"0", "4", "0", "pa", "pb"}, "first turn"));
    TurnbasedMatch* match = manager->getMatch("m1");
    ASSERT_NE(nullptr, match);
    EXPECT_EQ("Rec", match->getModuleIdentifier());
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, match->getGameState());
    EXPECT_FALSE(match->isPreviousMatchData());

    ASSERT_TRUE(pushMatch("m1", {"1", "5", "1", "pb", "pa", "pc"}, "second"));
    // The same pointer must come back, so code that holds a match across an update sees the new
    // values in it.
    EXPECT_EQ(match, manager->getMatch("m1"));
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_REMOTE_TURN, match->getGameState());
    EXPECT_EQ((Strings{"pb", "pa", "pc"}), match->getParticipantsIDs());
    // The bytes have no terminator, so the string is built from pointer and size.
    EXPECT_EQ("second", std::string(match->getData(), match->getDataSize()));
    // Index 1 in the new order pb, pa, pc is "pa"; the old list would have given "pb".
    EXPECT_EQ("pa", match->getActiveParticipantID());
    EXPECT_TRUE(match->isPreviousMatchData());
    // Match records only change the cache; neither push may call a delegate.
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(MultiplayerManagerTest, ParticipantRecordsIndexOneObjectPerPlayerByMatchAndParticipant)
{
    pushParticipant({"m1", "anna", "p1", "Anna", "ref-a"});
    MultiplayerParticipant* anna = manager->getPlayer("anna");
    ASSERT_NE(nullptr, anna);
    // A later record of a cached player: the cached object, refreshed, is the one indexed.
    pushParticipant({"m2", "anna", "p7", "Anna B.", "ref-b"});
    // The empty player id: cached under the empty key, never indexed; a second one changes nothing.
    pushParticipant({"m1", "", "p3", "Ghost", ""});
    pushParticipant({"m1", "", "p4", "Other ghost", ""});
    // Concatenated, these two keys were one.
    pushParticipant({"m1", "bo", "p2", "Bo", ""});
    // "m1" with "p2" and "m1p" with "2" both join to "m1p2", so a joined key would let Cy replace
    // Bo.
    pushParticipant({"m1p", "cy", "2", "Cy", ""});

    struct Lookup {
        const char* match;
        const char* participant;
        const char* name;
    };
    // m1/p1 reads "Anna B." because both of her entries lead to one refreshed object. m2/p1 finds
    // nothing, since p1 was given for m1 only.
    const Lookup lookups[] = {
        {"m1", "p1", "Anna B."}, {"m2", "p7", "Anna B."}, {"m1", "p3", "null"}, {"m1", "p4", "null"},
        {"m1", "p2", "Bo"},      {"m1p", "2", "Cy"},       {"m2", "p1", "null"},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(std::string(lookup.match) + "/" + lookup.participant);
        EXPECT_EQ(lookup.name, qvtest::name(manager->getPlayerFromParticipantId(lookup.match, lookup.participant)));
    }
    EXPECT_EQ(anna, manager->getPlayerFromParticipantId("m2", "p7"));
    EXPECT_EQ("ref-b", anna->getAvatarReference());
    // The first record under the empty key wins: "Other ghost" did not rename it.
    EXPECT_EQ("Ghost", qvtest::name(manager->getPlayer("")));
}

TEST_F(MultiplayerManagerTest, OperationsReachTheModuleAndQueriesAnswerFromIt)
{
    ASSERT_TRUE(pushMatch("m1", {"0", "4", "0", "pa", "pb"}, "turn"));
    manager->login("Rec");
    manager->logout("Rec");
    manager->checkGames("Rec");
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 3, "Rec");
    manager->requestResumableMatches("Rec");
    manager->cancelTurnBasedGame("m1", "Rec");
    manager->leaveTurnBasedGame("m1", "Rec");
    MultiplayerParticipantResult* winner = MultiplayerParticipantResult::create("pa", MultiplayerTypes::MATCH_RESULT_WON);
    MultiplayerParticipantResult* loser = MultiplayerParticipantResult::create("pb", MultiplayerTypes::MATCH_RESULT_LOST);
    manager->finishTurnBasedGame("m1", 3, "end", {winner, loser}, "Rec");
    // The test gives up the references it got from create. The connector has already written ids
    // and results into its line as text.
    winner->release();
    loser->release();
    manager->sendTurnData("m1", "", 4, "data", "Rec");
    manager->requestAvatar("anna", "ref", true, "Rec");
    manager->requestRematch("m1", "Rec");
    // The 4 is the fixed answer of RecordingConnector, reached through the match and its module.
    EXPECT_EQ(4, manager->getMatch("m1")->getParticipantState("pb"));
    EXPECT_TRUE(manager->canRematch("m1", "Rec"));
    EXPECT_EQ(nullptr, manager->getPendingMatch("Rec"));
    // The connector supplies only an id, which the manager resolves in its match cache. An id
    // without a cached match gives null; "m1" gives the cached object itself.
    RecordingConnector::pendingMatch() = "never-pushed";
    EXPECT_EQ(nullptr, manager->getPendingMatch("Rec"));
    RecordingConnector::pendingMatch() = "m1";
    EXPECT_EQ(manager->getMatch("m1"), manager->getPendingMatch("Rec"));
    // Calls must arrive in the order made. The mask 2 comes before the variant 8 + 16 * 3 = 56,
    // and "send m1  data" has two spaces because the participant id is empty. The pending-match
    // queries are absent, as that override records nothing.
    EXPECT_EQ((Strings{"login", "logout", "checkGames", "start 1 1 1 2 56", "resumable", "cancel m1", "leave m1",
                       "finish m1 end pa=3 pb=1", "send m1  data", "avatar anna ref 1", "rematch m1",
                       "state m1 pb", "canRematch m1"}),
              RecordingConnector::calls());
    EXPECT_TRUE(recorder.take().empty());
}

TEST_F(MultiplayerManagerTest, TheNoOpModuleCompletesSilentlyAndAnswersUnknownFalseAndNull)
{
    MultiplayerManager::purgeInstance();
    // Without its backend type the shipped module runs the no-op backend, as on other platforms.
    auto& types = MultiplayerManager::getModuleTypes();
    const auto local = types.find("local");
    // This must stop the test on a miss, because the next line dereferences the iterator.
    ASSERT_NE(types.end(), local);
    // Erasing invalidates `local`, so the descriptor is copied first; it is registered again at
    // the end for the tests that follow. The checks in between are EXPECTs, which carry on after a
    // failure, so that line is still reached.
    const auto localType = local->second;
    types.erase(local);
    MultiplayerManager* plain = MultiplayerManager::sharedInstance();
    plain->addDelegate(&recorder, "");
    // Queries must already have an answer before init, not just once the backend runs.
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN, plain->getParticipantState("", "m1", "p1"))
        << "before init";
    EXPECT_FALSE(plain->canRematch("m1", ""));
    EXPECT_EQ(nullptr, plain->getPendingMatch(""));
    plain->init();
    plain->login("");
    plain->logout("");
    plain->checkGames("");
    plain->startTurnBasedGame(true, 1, 1, 1, 8, "");
    plain->requestResumableMatches("");
    plain->cancelTurnBasedGame("m1", "");
    plain->leaveTurnBasedGame("m1", "");
    plain->finishTurnBasedGame("m1", 0, nullptr, {}, "");
    plain->sendTurnData("m1", "", 0, nullptr, "");
    plain->requestAvatar("anna", "ref", false, "");
    plain->requestRematch("m1", "");
    // Both queues are run so that an answer posted for later would reach the recorder before it is
    // checked for being empty.
    Framework::processFrameworkUpdates();
    qvplatform::MainQueue::run();
    EXPECT_TRUE(recorder.take().empty());
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN, plain->getParticipantState("", "m1", "p1"));
    // A module that does not exist gives the same answer as the no-op one.
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN, plain->getParticipantState("Elsewhere", "m1", "p1"));
    EXPECT_FALSE(plain->canRematch("m1", ""));
    EXPECT_EQ(nullptr, plain->getPendingMatch(""));
    EXPECT_EQ(nullptr, plain->getActivePlayer(""));
    EXPECT_TRUE(RecordingConnector::calls().empty());
    EXPECT_EQ("dummy", plain->getModuleType(""));
    MultiplayerManager::registerModuleType(localType);
}

}  // namespace
}  // namespace qvutil
