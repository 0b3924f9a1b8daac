/*
 * Checks a single match object: how it derives the active and next participant from its index, how
 * an update replaces its contents, and where participant states come from. The matches are created
 * directly instead of through match callbacks, so each test releases its own. A manager with the
 * recording module still runs beside them, because participant objects and states are looked up
 * through it.
 */
#include "framework/services/multiplayer/TurnbasedMatch.h"

#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"

namespace qvutil {
namespace {

using qvtest::bytes;
using qvtest::Strings;

class TurnbasedMatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Framework::startup();
        qvtest::registerRecordingConnector();
    }

    void SetUp() override { manager = qvtest::makeRecordingManager(recorder); }

    // The manager knows `recorder` by address, so it has to go before the fixture does.
    void TearDown() override { MultiplayerManager::purgeInstance(); }

    MultiplayerManager* manager = nullptr;
    qvtest::MultiplayerRecorder recorder;
};

TEST_F(TurnbasedMatchTest, ActiveAndNextParticipantFollowTheIndex)
{
    struct Case {
        Strings ids;
        int index;
        const char* active;
        const char* next;
    };
    // An index outside the list means nobody is active and the first participant is next. Inside
    // it, the next one is index + 1 with a wrap: index 1 of two gives "pa". A lone participant has
    // no successor. The largest int must be caught by the range check, as adding 1 would overflow.
    const Case cases[] = {
        {{"pa", "pb", "pc"}, -1, "", "pa"},
        {{"pa", "pb", "pc"}, 3, "", "pa"},
        {{"pa", "pb", "pc"}, 1, "pb", "pc"},
        {{"pa"}, 0, "pa", ""},
        {{"pa", "pb"}, 1, "pb", "pa"},
        {{"pa", "pb"}, 0, "pa", "pb"},
        {{}, 0, "", ""},
        {{"pa", "pb"}, 2147483647, "", "pa"},
    };
    // Only "pa" of match "m1" has a player record, so the object getters find Anna for that id and
    // null for the others.
    manager->onNativeCallback(25, "Rec", {"m1", "anna", "pa", "Anna", ""}, 0, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ids.size()) + " participants, index " + std::to_string(c.index));
        TurnbasedMatch* match =
            TurnbasedMatch::create("Rec", "m1", c.ids, c.index, MultiplayerTypes::GAME_STATE_LOCAL_TURN, nullptr, 0,
                                   false);
        EXPECT_EQ(c.active, match->getActiveParticipantID());
        EXPECT_EQ(c.next, match->getNextParticipantID());
        EXPECT_EQ(std::string(c.active) == "pa" ? "Anna" : "null", qvtest::name(match->getActiveParticipant()));
        EXPECT_EQ(std::string(c.next) == "pa" ? "Anna" : "null", qvtest::name(match->getNextParticipant()));
        match->release();
    }
}

TEST_F(TurnbasedMatchTest, UpdatingWithItsOwnListKeepsTheListAndReplacesTheData)
{
    TurnbasedMatch* match = TurnbasedMatch::create("Rec", "m1", {"pa", "pb"}, 0, MultiplayerTypes::GAME_STATE_LOCAL_TURN,
                                                   bytes("old"), 3, false);
    // The match receives its own list as the new one. Clearing the stored list before copying
    // would lose the ids if both are the same object. Index 1 then selects "pb".
    match->updateMatch(match->getParticipantsIDs(), MultiplayerTypes::GAME_STATE_OVER, bytes("newer"), 5, 1, true);
    EXPECT_EQ((Strings{"pa", "pb"}), match->getParticipantsIDs());
    EXPECT_EQ("newer", std::string(match->getData(), match->getDataSize()));
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_OVER, match->getGameState());
    EXPECT_EQ("pb", match->getActiveParticipantID());
    EXPECT_TRUE(match->isPreviousMatchData());
    EXPECT_EQ("m1", match->getMatchIdentifier());
    match->release();
}

TEST_F(TurnbasedMatchTest, ParticipantStateComesFromTheMatchModule)
{
    TurnbasedMatch* match =
        TurnbasedMatch::create("Rec", "m1", {"pa"}, 0, MultiplayerTypes::GAME_STATE_OVER, nullptr, 0, false);
    EXPECT_EQ(4, match->getParticipantState("pa"));
    EXPECT_EQ(Strings{"state m1 pa"}, qvtest::RecordingConnector::calls());
    match->release();
    // No module is called "Gone", so the state falls back to unknown instead of the connector's 4.
    TurnbasedMatch* elsewhere =
        TurnbasedMatch::create("Gone", "m1", {"pa"}, 0, MultiplayerTypes::GAME_STATE_OVER, nullptr, 0, false);
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_UNKNOWN, elsewhere->getParticipantState("pa"));
    elsewhere->release();
}

}  // namespace
}  // namespace qvutil
