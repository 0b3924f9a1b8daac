/*
 * Plays whole matches between two copies of the game through a shared match folder, and checks the
 * files, pictures and older formats they exchange. Operations go through the manager to the local
 * backends, which write match files; frames() runs the queued work, tick() makes the next poll
 * due, and each player's recorder collects the resulting events as lines of text. Taking those
 * lines empties the recorder, so a test has to take or discard them before its next check. Some
 * tests also read or plant files directly, to see the state on disk or to stand for another
 * process.
 */
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "framework/core/Platform.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/socialgaming/platform/LocalGameService.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvutil {
namespace {

using qvplatform::LocalMatchFile;
using qvplatform::LocalMatchParticipant;
using qvplatform::MultiplayerBackendLocal;
using qvtest::Strings;

// mkdtemp replaces the X's in the buffer it is given, hence the writable string instead of a
// literal. The closing slash lets callers append file names directly.
std::string makeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qvmatches-XXXXXX").string();
    return std::string(mkdtemp(&pattern[0])) + "/";
}

// Goes by the stored size, not by a terminator. A missing match gives the text "null", so a
// comparison fails with a readable message instead of a crash.
std::string dataOf(TurnbasedMatch* match)
{
    return match != nullptr ? std::string(match->getData(), match->getDataSize()) : "null";
}

// Two copies of the game on one account: modules "A" and "B" of the local backend, each signed in
// as its own player, over one match folder; time runs on a fake clock.
class LocalMatchServiceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }

    // The clock and the folder setting are in place before the modules are created, so no backend
    // works with the real time or another folder. The identities follow init() and precede the
    // sign-in, whose events already carry the names.
    void SetUp() override
    {
        folder = makeFolder();
        // The clock reads the member at every call, so raising `now` is enough to move time on.
        qvplatform::MainQueue::setClock([this]() { return now; });
        qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, folder);
        MultiplayerManager::purgeInstance();
        manager = MultiplayerManager::sharedInstance();
        manager->createModule("A", "local", Framework::PLATFORM_ALL);
        manager->createModule("B", "local", Framework::PLATFORM_ALL);
        manager->addDelegate(&playerA, "A");
        manager->addDelegate(&playerB, "B");
        manager->init();
        backend("A")->setIdentity({"L:a", "Anna"});
        backend("B")->setIdentity({"L:b", "Bo"});
    }

    // The manager goes first, and two frames then run what is still queued while the folder and
    // the clock exist. Deleting the folder earlier would let late tasks work on missing files.
    void TearDown() override
    {
        MultiplayerManager::purgeInstance();
        frames(2);
        qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, "");
        // The installed clock captures this fixture; left in place it would read a destroyed
        // object in the next test.
        qvplatform::MainQueue::setClock({});
        std::filesystem::remove_all(folder);
    }

    // Gives the local backend itself, for calls the manager does not offer, such as setIdentity or
    // removeMatch. The cast yields null for a module with another backend.
    static std::shared_ptr<MultiplayerBackendLocal> backend(const std::string& module)
    {
        return std::dynamic_pointer_cast<MultiplayerBackendLocal>(qvplatform::MultiplayerManager::backendFor(module));
    }

    // Operations are main-queue tasks, so nothing they do can be seen until frames have run. The
    // queue comes before the framework updates in each frame.
    void frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            qvplatform::MainQueue::run();
            Framework::processFrameworkUpdates();
        }
    }

    // One second on, one poll of each signed-in copy delivered.
    void tick()
    {
        // Time has to move before the frames run, or the poll would not be due in them.
        now += MultiplayerBackendLocal::kPollInterval;
        frames(2);
    }

    // A failed ASSERT in here leaves this helper only; the calling test goes on. Both recorders
    // are empty afterwards.
    void signInBoth()
    {
        manager->login("A");
        manager->login("B");
        frames(3);
        ASSERT_EQ(Strings{"loginSuccess Anna"}, playerA.take());
        ASSERT_EQ(Strings{"loginSuccess Bo"}, playerB.take());
    }

    // Starts variant 8 + 16 * 3 = 56 with mask 1 and returns the id from the single event line:
    // "initialized abc" gives "abc". Without an event the id is empty and the failure is recorded.
    // The match may be one that A joined, not opened.
    std::string startAsA()
    {
        manager->startTurnBasedGame(true, 1, 1, 1, 8 + 16 * 3, "A");
        frames(2);
        const Strings lines = playerA.take();
        EXPECT_EQ(1u, lines.size());
        return lines.empty() ? "" : lines[0].substr(lines[0].find(' ') + 1);
    }

    // Leaves the resulting line, sent or failedSend, in the recorder of the module for the caller
    // to take.
    void sendTurn(const std::string& module, const std::string& matchId, const std::string& bytes)
    {
        manager->sendTurnData(matchId, "", bytes.size(), bytes.data(), module);
        frames(2);
    }

    // Seconds on the fake clock; tick() is what moves it.
    double now = 100.0;
    std::string folder;
    MultiplayerManager* manager = nullptr;
    qvtest::MultiplayerRecorder playerA;
    qvtest::MultiplayerRecorder playerB;
};

// Follows one match from its opening through turns, join, finish and rematch, and checks after
// each step what both players are told and what the shared record says.
TEST_F(LocalMatchServiceTest, TwoPlayersMeetTakeTurnsAndBothSeeTheFinish)
{
    signInBoth();
    const std::string id = startAsA();
    // The manager updates this record in place, so the pointer is kept and asked again after later
    // events.
    TurnbasedMatch* match = manager->getMatch(id);
    ASSERT_NE(nullptr, match);
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, match->getGameState()) << "its creator plays first";
    EXPECT_EQ(Strings({"p0", "p1"}), match->getParticipantsIDs());
    EXPECT_EQ("Anna", qvtest::name(manager->getPlayerFromParticipantId(id, "p0")));

    sendTurn("A", id, "turn of A");
    EXPECT_EQ(Strings{"sent " + id}, playerA.take());
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_REMOTE_TURN, match->getGameState());

    // Another map's match is no meeting place; cancelled before anyone joined, it is withdrawn.
    manager->startTurnBasedGame(true, 1, 1, 1, 8 + 16 * 4, "B");
    frames(2);
    // Cuts the 12 characters of "initialized " off the only line; at(0) throws if the start
    // brought no event.
    const std::string other = playerB.take().at(0).substr(std::string("initialized ").size());
    EXPECT_NE(id, other);
    manager->cancelTurnBasedGame(other, "B");
    frames(2);
    EXPECT_EQ(Strings{"cancelled " + other}, playerB.take());
    // Read from disk, past the manager, because the status in the file is what other copies go by.
    LocalMatchFile withdrawn;
    ASSERT_TRUE(withdrawn.read(folder, other, nullptr));
    EXPECT_EQ(LocalMatchFile::STATUS_WITHDRAWN, withdrawn.status) << "nobody joined it";
    EXPECT_TRUE(backend("B")->playerMatches().empty());

    // The same side as A's still meets A: B takes the side A left free.
    manager->startTurnBasedGame(true, 1, 1, 1, 8 + 16 * 3, "B");
    frames(2);
    EXPECT_EQ(Strings{"initialized " + id}, playerB.take());
    LocalMatchFile joined;
    ASSERT_TRUE(joined.read(folder, id, nullptr));
    // Both starts passed mask 1. A opened with it, so B is given the other side, 2.
    EXPECT_EQ(2, joined.participants[1].factionMask);
    // The manager keeps one record per match id for both modules, and its state is that of the
    // side that reported last. B's join makes it a local turn; once A's poll has delivered, the
    // same record reads remote turn.
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, match->getGameState());
    EXPECT_EQ("turn of A", dataOf(match));
    EXPECT_EQ("Bo", qvtest::name(manager->getPlayerFromParticipantId(id, "p1")));

    sendTurn("A", id, "out of turn");
    EXPECT_EQ(Strings{"failedSend " + id}, playerA.take()) << "A does not hold the turn";

    tick();
    EXPECT_EQ(Strings{"received " + id}, playerA.take()) << "B joined";
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_REMOTE_TURN, match->getGameState());
    EXPECT_TRUE(playerB.take().empty()) << "B changed it itself";

    MultiplayerParticipantResult* won = MultiplayerParticipantResult::create("p1", MultiplayerTypes::MATCH_RESULT_WON);
    MultiplayerParticipantResult* lost = MultiplayerParticipantResult::create("p0", MultiplayerTypes::MATCH_RESULT_LOST);
    manager->finishTurnBasedGame(id, 3, "end", {won, lost}, "B");
    // The references are dropped before the frames that carry the finish out, so
    // finishTurnBasedGame must have taken what it needs from the results by the time it returns.
    won->release();
    lost->release();
    frames(2);
    EXPECT_EQ(Strings{"finished " + id}, playerB.take());
    tick();
    EXPECT_EQ(Strings{"received " + id}, playerA.take());
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_OVER, match->getGameState());
    EXPECT_EQ("end", dataOf(match));
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_LOST_COMPLETED, match->getParticipantState("p0"));
    EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_WON, match->getParticipantState("p1"));
    EXPECT_TRUE(manager->canRematch(id, "A"));
    // The lobby shows A the match B ended, once; B ended it itself and has nothing to see.
    manager->checkGames("A");
    frames(2);
    EXPECT_EQ(Strings{"resumed " + id}, playerA.take());
    manager->checkGames("A");
    manager->checkGames("B");
    frames(2);
    EXPECT_TRUE(playerA.take().empty());
    EXPECT_TRUE(playerB.take().empty());

    // The poll after an own check must stay silent too: what checkGames has shown is not reported
    // again as a change.
    tick();
    EXPECT_TRUE(playerA.take().empty()) << "an unchanged folder reports nothing";
    EXPECT_TRUE(playerB.take().empty());

    manager->requestRematch(id, "A");
    frames(2);
    const Strings rematch = playerA.take();
    ASSERT_EQ(1u, rematch.size());
    // The event names the new match, and its record is already in the manager when the event
    // arrives.
    TurnbasedMatch* next = manager->getMatch(rematch[0].substr(std::string("rematch ").size()));
    ASSERT_NE(nullptr, next);
    // The rematch starts with the final data of the old match, marked as such so that it is not
    // taken for a turn of the new one.
    EXPECT_TRUE(next->isPreviousMatchData());
    EXPECT_EQ("end", dataOf(next));
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, next->getGameState());
    tick();
    // B did nothing to join: the rematch already has his place, so his next poll reports it like
    // any other change.
    EXPECT_EQ(Strings{"received " + next->getMatchIdentifier()}, playerB.take());
}

// Checks that leaving changes the match for both: the remaining player sees it ended and can no
// longer leave it himself. Deleting its file is then reported to each copy.
TEST_F(LocalMatchServiceTest, LeavingEndsTheMatchForTheOtherAndRemovalIsReported)
{
    signInBoth();
    const std::string id = startAsA();
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 3, "B");
    frames(2);
    playerB.take();
    manager->leaveTurnBasedGame(id, "B");
    frames(2);
    EXPECT_EQ(Strings{"left " + id}, playerB.take());
    tick();
    EXPECT_EQ(Strings{"received " + id}, playerA.take());
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_ENDED, manager->getMatch(id)->getGameState());
    EXPECT_EQ(MultiplayerTypes::PARTICIPANT_STATE_LEFT, manager->getParticipantState("A", id, "p1"));
    manager->leaveTurnBasedGame(id, "A");
    frames(2);
    EXPECT_EQ(Strings{"failedLeave " + id}, playerA.take()) << "it is over";

    // Stands for another process deleting the file; neither copy asked for it, so both have to
    // find out by polling.
    std::filesystem::remove(LocalMatchFile::pathFor(folder, id));
    tick();
    EXPECT_EQ(Strings{"removed " + id}, playerA.take());
    EXPECT_EQ(Strings{"removed " + id}, playerB.take());
}

// A file that cannot be decoded must count as neither changed nor removed, or a damaged write
// would make a running match vanish from the game.
TEST_F(LocalMatchServiceTest, DamagedOrForeignFilesAreSkippedAndBadIdsNameNoFile)
{
    signInBoth();
    const std::string id = startAsA();
    const std::string path = LocalMatchFile::pathFor(folder, id);
    // The bytes are those of a valid match, but the id inside is not "copied", so the name and the
    // content disagree.
    std::filesystem::copy_file(path, LocalMatchFile::pathFor(folder, "copied"));
    // Keeps the leading tag of a match file, so the refusal has to come from what follows it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "AVMT garbage";
    std::ofstream(LocalMatchFile::pathFor(folder, "empty"), std::ios::binary);
    tick();
    tick();
    EXPECT_TRUE(playerA.take().empty()) << "a damaged file is no change and no removal";
    EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_UNKNOWN, manager->getParticipantState("A", id, "p0"));
    EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_UNKNOWN, manager->getParticipantState("A", "copied", "p0"))
        << "a file must carry its own id";
    sendTurn("A", id, "x");
    EXPECT_EQ(Strings{"failedSend " + id}, playerA.take());
    // Each id would lead to an odd path if it were joined to the folder unchecked. The failure
    // event still returns the id exactly as it was passed.
    for (const std::string& bad : Strings{"../escape", "a/b", "", "x.match", std::string(65, 'a')}) {
        sendTurn("A", bad, "x");
        EXPECT_EQ(Strings{"failedSend " + bad}, playerA.take());
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "../escape.match"));
}

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A FIFO nobody writes, an endless device and a damaged file in the folder: the sign-in and the
// looks every second and from the menu go on, and each copy tells of each file once.
TEST_F(LocalMatchServiceTest, PlantedFilesNeitherHangTheLooksNorRepeatTheirErrors)
{
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, which nobody
    // does here; one careless open would hang the test.
    ASSERT_EQ(0, mkfifo(LocalMatchFile::pathFor(folder, "fifo").c_str(), 0600));
    // Reading this to its end would not finish, so it has to be refused by its kind and not by its
    // content.
    std::filesystem::create_symlink("/dev/zero", LocalMatchFile::pathFor(folder, "zero"));
    std::ofstream(LocalMatchFile::pathFor(folder, "broken"), std::ios::binary) << "AVMT garbage";
    // Capturing starts before the sign-in, because the looks made there already meet the planted
    // files.
    testing::internal::CaptureStdout();
    manager->login("A");
    manager->login("B");
    frames(3);
    // Five rounds of a poll for both copies and a count for A, which gives A the five "resumable
    // 0" lines checked below.
    for (int look = 0; look < 5; ++look) {
        tick();
        manager->requestResumableMatches("A");
        frames(2);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Strings({"loginSuccess Anna", "resumable 0", "resumable 0", "resumable 0", "resumable 0", "resumable 0"}),
              playerA.take());
    // Two means one message from each copy, although both looked at the folder many times.
    EXPECT_EQ(2u, occurrences(log, "broken.match is damaged")) << log;
    EXPECT_EQ(2u, occurrences(log, "fifo.match is not a regular file")) << log;
    EXPECT_EQ(2u, occurrences(log, "zero.match is not a regular file")) << log;
}

// Seconds past 2262 overflow a count of nanoseconds; such a date is a date like any other.
TEST_F(LocalMatchServiceTest, AMatchDatedFarAheadIsReceivedAtEachRevision)
{
    signInBoth();
    const std::string id = startAsA();
    const std::string path = LocalMatchFile::pathFor(folder, id);
    // 10413792000 seconds are about 1.04e19 nanoseconds, while a signed 64-bit number ends near
    // 9.22e18.
    const timespec future[2] = {{10413792000, 0}, {10413792000, 0}};
    for (int turn = 0; turn < 2; ++turn) {
        LocalMatchFile changed;
        // Returning true asks for the write. The change goes past the manager, as another copy's
        // would, so A has to notice it by polling.
        ASSERT_TRUE(LocalMatchFile::update(folder, id, false, [](LocalMatchFile& match) {
            match.data.push_back('x');
            return true;
        }, changed) == LocalMatchFile::Result::WRITTEN);
        // Both revisions get the same date, so in the second round the date alone cannot tell A
        // that the file has changed.
        ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), future, 0));
        tick();
        EXPECT_EQ(Strings{"received " + id}, playerA.take()) << turn;
        tick();
        EXPECT_TRUE(playerA.take().empty());
    }
}

TEST(LocalMatchFileTest, DecodeTakesWholeWellFormedMatchesOnly)
{
    LocalMatchFile match;
    match.matchId = "m1";
    match.revision = 4;
    match.variant = 56;
    match.status = LocalMatchFile::STATUS_ACTIVE;
    match.activeIndex = 1;
    match.participants = {{"p0", "L:a", "Anna", 1, 2}, {"p1", "L:b", "Bo", 2, 2}};
    match.data = {'s', 'a', 'v', 'e'};
    const std::vector<char> good = match.encode();
    LocalMatchFile read;
    ASSERT_TRUE(read.decode(good.data(), good.size(), "good"));
    // Comparing the encoded bytes covers every field that is stored, without naming them one by
    // one.
    EXPECT_EQ(good, read.encode());

    // Each case damages the match before encoding or the encoded bytes.
    struct Case {
        const char* name;
        std::function<void(LocalMatchFile&)> field;
        std::function<void(std::vector<char>&)> bytes;
    };
    const auto none = [](auto&) {};
    // With two participants the valid active indices are 0 and 1, so 2 is the first one out of
    // range. The cases that damage bytes change the length or the tag; the others encode a match
    // whose fields break a rule.
    const Case cases[] = {
        {"truncated", none, [](std::vector<char>& bytes) { bytes.pop_back(); }},
        {"trailing", none, [](std::vector<char>& bytes) { bytes.push_back(0); }},
        {"tag", none, [](std::vector<char>& bytes) { bytes[0] = 'X'; }},
        {"empty", none, [](std::vector<char>& bytes) { bytes.clear(); }},
        {"active index", [](LocalMatchFile& file) { file.activeIndex = 2; }, none},
        {"status", [](LocalMatchFile& file) { file.status = 9; }, none},
        {"id", [](LocalMatchFile& file) { file.matchId = "../x"; }, none},
        {"twin", [](LocalMatchFile& file) { file.participants[1].participantId = "p0"; }, none},
        {"nobody", [](LocalMatchFile& file) { file.participants.clear(); }, none},
        {"long name", [](LocalMatchFile& file) { file.participants[0].displayName.assign(300, 'n'); }, none},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        LocalMatchFile damaged = match;
        entry.field(damaged);
        std::vector<char> bytes = damaged.encode();
        entry.bytes(bytes);
        // The target starts as the good match, so a decode that filled some fields before refusing
        // would show in the comparison below.
        LocalMatchFile target = match;
        EXPECT_FALSE(target.decode(bytes.data(), bytes.size(), entry.name));
        EXPECT_EQ(good, target.encode()) << "a refused file changes nothing";
    }
}

// Two processes append to the same match at once. Every write reads the current file, changes it
// and raises the revision, so a write based on a stale copy would cost a byte and a revision.
TEST(LocalMatchFileTest, TwoProcessesWritingOneMatchKeepOneRevisionSequence)
{
    const std::string folder = makeFolder();
    LocalMatchFile match;
    // The flag true allows the file to be created. This first write is revision 1, which the sum
    // at the end counts.
    ASSERT_TRUE(LocalMatchFile::update(folder, "shared", true, [](LocalMatchFile& made) {
        made.participants = {{"p0", "", "", 0, 1}};
        return true;
    }, match) == LocalMatchFile::Result::WRITTEN);
    const int kWrites = 40;
    // Stops at the first write that fails and reports it by its return value, since the child
    // cannot use the test's expectations to reach the parent.
    const auto writeAll = [&](char mark) {
        for (int write = 0; write < kWrites; ++write) {
            LocalMatchFile written;
            if (LocalMatchFile::update(folder, "shared", false, [mark](LocalMatchFile& running) {
                    running.data.push_back(mark);
                    return true;
                }, written) != LocalMatchFile::Result::WRITTEN) {
                return false;
            }
        }
        return true;
    };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit ends the child without running exit handlers or flushing inherited buffers, so it
        // does not repeat output of the test program. The exit code carries its result.
        _exit(writeAll('c') ? 0 : 1);
    }
    EXPECT_TRUE(writeAll('p'));
    int status = 0;
    // The file may be judged only once the child has ended; before that it could still be writing.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    LocalMatchFile final;
    ASSERT_TRUE(final.read(folder, "shared", nullptr));
    // One creation and 40 writes from each process: 1 + 2 * 40 = 81.
    EXPECT_EQ(1 + 2 * kWrites, final.revision);
    EXPECT_EQ(static_cast<size_t>(2 * kWrites), final.data.size()) << "no write was lost";
    EXPECT_EQ(kWrites, std::count(final.data.begin(), final.data.end(), 'c'));
    std::filesystem::remove_all(folder);
}

// Without the setting the copies of one user meet in their data folder, and the game makes no
// folder outside it.
TEST_F(LocalMatchServiceTest, WithoutTheSettingTheMatchFolderLivesInTheDataFolder)
{
    qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, "");
    // The backends made in SetUp were given the test's folder; a new manager with a new module is
    // needed to see the default.
    MultiplayerManager::purgeInstance();
    frames(2);
    manager = MultiplayerManager::sharedInstance();
    manager->createModule("C", "local", Framework::PLATFORM_ALL);
    manager->init();
    std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    // The writable path may come with or without a closing slash; the expected folder has exactly
    // one.
    if (!writable.empty() && writable.back() != '/') {
        writable += '/';
    }
    EXPECT_EQ(writable + "matches/", backend("C")->matchFolder());
}

// At start-up the game asks for the match where it is this player's turn; the answer is known to
// the manager, so the match can be opened at once.
TEST_F(LocalMatchServiceTest, ThePendingMatchIsTheOneWaitingForThisPlayer)
{
    EXPECT_EQ(nullptr, manager->getPendingMatch("A")) << "signed out";
    signInBoth();
    EXPECT_EQ(nullptr, manager->getPendingMatch("A"));
    // The name the player chose in the game is the one the other copy sees.
    qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kNameSetting, "Hauptmann Anna");
    // The name is set just for this start and cleared right after it. The check below still finds
    // it, so it went into the match when A opened it. Clearing matters because the setting is
    // shared and TearDown does not reset it.
    const std::string id = startAsA();
    qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kNameSetting, "");
    EXPECT_EQ("Hauptmann Anna", qvtest::name(manager->getPlayerFromParticipantId(id, "p0")));
    TurnbasedMatch* pending = manager->getPendingMatch("A");
    ASSERT_NE(nullptr, pending) << "its opener moves first";
    EXPECT_EQ(id, pending->getMatchIdentifier());

    sendTurn("A", id, "turn of A");
    playerA.take();
    EXPECT_EQ(nullptr, manager->getPendingMatch("A")) << "the turn went on";
    EXPECT_EQ(nullptr, manager->getPendingMatch("B")) << "B has not joined";
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 3, "B");
    frames(2);
    playerB.take();
    // A third copy, just started, finds the match waiting for B in the folder.
    manager->logout("B");
    // The sign-out has to be carried out before the new login is queued, so that B comes back as a
    // freshly started copy.
    frames(2);
    manager->login("B");
    frames(3);
    playerB.take();
    // The menus' badge counts the matches waiting for each player.
    manager->requestResumableMatches("A");
    manager->requestResumableMatches("B");
    frames(2);
    // The same match counts 0 for A and 1 for B, because it is B's turn.
    EXPECT_EQ(Strings{"resumable 0"}, playerA.take());
    EXPECT_EQ(Strings{"resumable 1"}, playerB.take());
    pending = manager->getPendingMatch("B");
    ASSERT_NE(nullptr, pending);
    EXPECT_EQ(id, pending->getMatchIdentifier());
    EXPECT_EQ("turn of A", dataOf(pending));
    EXPECT_EQ("Hauptmann Anna", qvtest::name(manager->getPlayerFromParticipantId(id, "p0")));
    EXPECT_EQ("Bo", qvtest::name(manager->getPlayerFromParticipantId(id, "p1")));
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, pending->getGameState());
}

}  // namespace
}  // namespace qvutil

namespace qvutil {
namespace {

// Sets up three matches in different states, compares the order in which each player's list shows
// them, then ends one and removes it from both lists.
TEST_F(LocalMatchServiceTest, TheMatchListOrdersByWhoPlaysAndAnEndedMatchLeavesItWhenRemoved)
{
    signInBoth();
    const std::string played = startAsA();
    sendTurn("A", played, "turn 1");
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 3, "B");
    frames(2);
    sendTurn("B", played, "turn 2");
    playerA.take();
    playerB.take();
    // A's first match has both players by now, so this start opens a second one of the same
    // variant, with nobody across from A.
    const std::string open = startAsA();
    manager->startTurnBasedGame(true, 1, 1, 1, 8 + 16 * 5, "B");
    frames(2);
    // B opens variant 8 + 16 * 5 = 88, which no open match has, so this is a new match. As its
    // opener B moves first, also after A has joined below.
    const std::string waiting = playerB.take().back().substr(std::string("initialized ").size());
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 5, "A");
    frames(2);
    playerA.take();

    // Writes each match as id:turns; ":2" stands for the two turns sent in the first match, ":0"
    // for a match without any.
    auto list = [](const std::string& module) {
        Strings ids;
        for (const LocalMatchFile& match : backend(module)->playerMatches()) {
            ids.push_back(match.matchId + ":" + std::to_string(match.turns));
        }
        return ids;
    };
    // A holds the turn of the first match and waits in the third; B the other way round.
    EXPECT_EQ(Strings({played + ":2", waiting + ":0", open + ":0"}), list("A"));
    EXPECT_EQ(Strings({waiting + ":0", played + ":2"}), list("B"));

    // The list opens a match on the other's turn, to watch it.
    backend("B")->showMatch(played);
    frames(2);
    EXPECT_EQ(Strings{"resumed " + played}, playerB.take());
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_REMOTE_TURN, manager->getMatch(played)->getGameState());
    // An id without a match still gets an answer, and the failure's flag is false.
    backend("B")->showMatch("nothere");
    frames(2);
    EXPECT_EQ(Strings{"failedResume 0"}, playerB.take());

    EXPECT_FALSE(backend("A")->removeMatch(played)) << "a running match stays";
    manager->leaveTurnBasedGame(played, "A");
    frames(2);
    playerA.take();
    EXPECT_TRUE(backend("A")->removeMatch(played));
    // The second call finds nothing left to remove for A and says so by returning false.
    EXPECT_FALSE(backend("A")->removeMatch(played));
    EXPECT_EQ(Strings({waiting + ":0", open + ":0"}), list("A"));
    EXPECT_TRUE(std::filesystem::exists(LocalMatchFile::pathFor(folder, played))) << "B has not seen its end";
    tick();
    EXPECT_TRUE(playerA.take().empty()) << "what A removed is not reported to A";
    // The line is searched for, not compared with the whole list, so other events B received
    // meanwhile do not matter.
    const Strings seen = playerB.take();
    EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "received " + played)) << "A left it";
    EXPECT_TRUE(backend("B")->removeMatch(played));
    LocalMatchFile removed;
    ASSERT_TRUE(removed.read(folder, played, nullptr)) << "the file goes at a sign-in long after";
    // Removal is a mark per participant. With both marks set the match is out of both lists, yet
    // the file stays and can be read.
    EXPECT_TRUE(removed.participants[0].removed && removed.participants[1].removed);
    EXPECT_EQ(Strings{waiting + ":0"}, list("B"));
}

// The open matches a player is offered are those a start joins: of each variant the oldest one
// another player opened that has a place for anyone, with the side its opener left free.
TEST_F(LocalMatchServiceTest, TheOpenMatchesOfferedAreTheOnesAStartJoins)
{
    // Writes a match straight into the folder as if other copies had opened it; the first
    // participant is its opener.
    const auto put = [this](const std::string& id, int variant, int64_t created, int status,
                            const std::vector<qvplatform::LocalMatchParticipant>& participants,
                            const std::string& rematchOf = std::string()) {
        LocalMatchFile written;
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN,
                  LocalMatchFile::update(folder, id, true, [&](LocalMatchFile& match) {
                      match.variant = variant;
                      match.created = created;
                      match.status = status;
                      match.opener = participants[0].playerId;
                      match.rematchOf = rematchOf;
                      match.participants = participants;
                      return true;
                  }, written));
    };
    const int ridge = 8 + 16 * 3;
    const int steppe = 8 + 16 * 4;
    // A seat without a player id can be taken by anyone; an id in it, as in "kept" below, reserves
    // it for that player.
    const LocalMatchParticipant anyone{"p1", "", "", 0, MultiplayerBackendLocal::PARTICIPANT_MATCHING};
    put("cy-late", ridge, 200, LocalMatchFile::STATUS_OPEN, {{"p0", "L:c", "Cy", 1, 2}, anyone});
    // Among the open seats of this variant it beats "cy-late" by date, 100 against 200. "kept",
    // "rematch" and "running" are older still, at 50, 60 and 70, so a missing check on any of them
    // would put that match in its place.
    put("di-early", ridge, 100, LocalMatchFile::STATUS_OPEN, {{"p0", "L:d", "Di", 2, 2}, anyone});
    put("di-steppe", steppe, 150, LocalMatchFile::STATUS_OPEN, {{"p0", "L:d", "Di", 1, 2}, anyone});
    put("kept", ridge, 50, LocalMatchFile::STATUS_OPEN,
        {{"p0", "L:c", "Cy", 1, 2}, {"p1", "L:x", "Xu", 0, MultiplayerBackendLocal::PARTICIPANT_MATCHING}});
    put("rematch", ridge, 60, LocalMatchFile::STATUS_OPEN, {{"p0", "L:c", "Cy", 1, 2}, anyone}, "old");
    put("running", ridge, 70, LocalMatchFile::STATUS_ACTIVE, {{"p0", "L:c", "Cy", 1, 2}, {"p1", "L:d", "Di", 2, 2}});
    signInBoth();
    // Writes each offer as id:side, the side being the free one: Di opened "di-early" on 2, which
    // leaves 1.
    auto offered = [](const std::string& module) {
        Strings ids;
        for (const MultiplayerBackendLocal::OpenMatch& open : backend(module)->openMatches()) {
            ids.push_back(open.match.matchId + ":" + std::to_string(open.side));
        }
        return ids;
    };
    EXPECT_EQ(Strings({"di-early:1", "di-steppe:2"}), offered("B"));
    EXPECT_EQ(1, backend("B")->joinableSide(ridge));

    // B passes mask 2 and still joins "di-early", whose free side is 1: the match offered decides
    // the side.
    manager->startTurnBasedGame(true, 1, 1, 2, ridge, "B");
    frames(2);
    EXPECT_EQ(Strings{"initialized di-early"}, playerB.take()) << "the start joined the match offered";
    // With "di-early" taken, "cy-late" becomes the oldest of its variant. It follows "di-steppe"
    // because the offers run by opening time, 150 before 200.
    EXPECT_EQ(Strings({"di-steppe:2", "cy-late:2"}), offered("A"));
    EXPECT_EQ(Strings({"di-steppe:2", "cy-late:2"}), offered("B")) << "B may meet Cy too";
    // The helper opens nothing this time: its variant 56 has an open match by another player,
    // which A joins.
    const std::string own = startAsA();
    EXPECT_EQ("cy-late", own) << "A's start of the map joined Cy's match";
    EXPECT_EQ(Strings{"di-steppe:2"}, offered("A"));
}

// Sends two invitations, one declined and one accepted, and follows each through the events B gets
// and the file both copies share.
TEST_F(LocalMatchServiceTest, AnInvitationIsReceivedOnceAndAcceptedOrDeclinedThroughTheFolder)
{
    signInBoth();
    // A met B in an earlier match, so B is among A's players.
    const std::string earlier = startAsA();
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 3, "B");
    frames(2);
    playerB.take();
    // Players become known by sharing a match, so the earlier one gives each of them exactly the
    // other.
    ASSERT_EQ(1u, backend("A")->knownPlayers().size());
    EXPECT_EQ("Bo", backend("A")->knownPlayers()[0].displayName);
    EXPECT_TRUE(backend("B")->knownPlayers().size() == 1 && backend("B")->knownPlayers()[0].playerId == "L:a");

    // Plays A's half of an invitation and returns the match id. It takes both players' lines on
    // the way, so the code after it starts with empty recorders.
    auto invite = [this]() {
        backend("A")->setInvitee({"L:b", "Bo"});
        const std::string id = startAsA();
        EXPECT_TRUE(backend("A")->invitee().playerId.empty()) << "one start uses the invitation up";
        // The match exists by now, but it waits for A's first move, so this poll must not announce
        // it yet.
        tick();
        EXPECT_TRUE(playerB.take().empty()) << "no invitation before its first turn is played";
        sendTurn("A", id, "first turn");
        playerA.take();
        tick();
        EXPECT_EQ(Strings{"invitation Anna"}, playerB.take());
        tick();
        EXPECT_TRUE(playerB.take().empty()) << "told once";
        return id;
    };
    const std::string declined = invite();
    // B's list shows the invitation first.
    EXPECT_EQ(declined, backend("B")->playerMatches().at(0).matchId);
    manager->requestResumableMatches("B");
    frames(2);
    EXPECT_EQ(Strings{"resumable 1"}, playerB.take()) << "the invitation waits for B's answer";

    EXPECT_TRUE(backend("B")->declineInvitation(declined));
    frames(2);
    EXPECT_EQ(Strings{"invitationRemoved " + declined}, playerB.take());
    // Declining has opened the place to everyone, so there is no invitation left to accept.
    EXPECT_FALSE(backend("B")->acceptInvitation(declined));
    LocalMatchFile open;
    ASSERT_TRUE(open.read(folder, declined, nullptr));
    EXPECT_EQ(LocalMatchFile::STATUS_OPEN, open.status);
    EXPECT_TRUE(open.participants[1].playerId.empty()) << "the place is open to anyone now";

    const std::string accepted = invite();
    EXPECT_TRUE(backend("B")->acceptInvitation(accepted));
    frames(2);
    EXPECT_EQ(Strings{"invitationRemoved " + accepted}, playerB.take());
    TurnbasedMatch* match = manager->getMatch(accepted);
    ASSERT_NE(nullptr, match);
    // A's first turn was played before B was told, so B accepts straight into his own move.
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, match->getGameState());
    EXPECT_EQ("first turn", dataOf(match));
    ASSERT_TRUE(open.read(folder, accepted, nullptr));
    EXPECT_EQ(LocalMatchFile::STATUS_ACTIVE, open.status);
    EXPECT_EQ(2, open.participants[1].factionMask) << "the side A left free";
    sendTurn("B", accepted, "B's turn");
    EXPECT_EQ(Strings{"sent " + accepted}, playerB.take());
    tick();
    EXPECT_EQ(Strings{"received " + accepted}, playerA.take());
}

TEST_F(LocalMatchServiceTest, APlayersPictureInTheFolderIsNamedInHisRecordsAndReadBackChecked)
{
    // Three by two pixels of four bytes each make 24 bytes. The picture is in the folder before
    // anyone signs in, so the records made for the match can name it.
    qvplatform::LocalImage picture;
    picture.width = 3;
    picture.height = 2;
    picture.pixels.assign(3 * 2 * 4, 0x80);
    ASSERT_TRUE(qvplatform::LocalAvatarFile::write(folder, "L:b", picture));
    signInBoth();
    const std::string id = startAsA();
    manager->startTurnBasedGame(true, 1, 1, 2, 8 + 16 * 3, "B");
    frames(2);
    EXPECT_EQ(qvplatform::LocalAvatarFile::nameFor("L:b"),
              manager->getPlayerFromParticipantId(id, "p1")->getAvatarReference());
    EXPECT_EQ("", manager->getPlayerFromParticipantId(id, "p0")->getAvatarReference()) << "Anna has no picture";
    std::vector<char> bytes;
    ASSERT_TRUE(qvplatform::LocalAvatarFile::read(folder, "L:b", bytes));
    // A PNG file starts with the byte 0x89 and the letters PNG. The hex escape ends before the P,
    // which is no hex digit.
    EXPECT_EQ("\x89PNG", std::string(bytes.data(), 4));
    EXPECT_FALSE(qvplatform::LocalAvatarFile::read(folder, "L:a", bytes)) << "none written";
    // The vector still held B's picture before the failed read, so a refusal has to clear it.
    EXPECT_TRUE(bytes.empty());
}

TEST(LocalAvatarFileTest, OnlyAPngOfAFittingSizeInARegularFileIsHandedOn)
{
    const std::string folder = makeFolder();
    qvplatform::LocalImage picture;
    picture.width = 2;
    picture.height = 2;
    picture.pixels.assign(16, 0xff);
    ASSERT_TRUE(qvplatform::LocalAvatarFile::write(folder, "good", picture));
    std::vector<char> good;
    ASSERT_TRUE(qvplatform::LocalAvatarFile::read(folder, "good", good));
    // Shared round, as the screens frame it.
    picture.width = 8;
    picture.height = 8;
    picture.pixels.assign(8 * 8 * 4, 0xff);
    ASSERT_TRUE(qvplatform::LocalAvatarFile::write(folder, "round", picture));
    std::vector<char> round;
    ASSERT_TRUE(qvplatform::LocalAvatarFile::read(folder, "round", round));
    kite::KTImage* decoded = new kite::KTImage();
    ASSERT_TRUE(decoded->initWithImageData(round.data(), static_cast<int>(round.size())));
    // Index 3 is the alpha of the first pixel: the corner outside the circle has become
    // transparent although the source was opaque.
    EXPECT_EQ(0, decoded->getData()[3]) << "a corner";
    // Row 4, column 4 of 8: (4 * 8 + 4) * 4 + 3 = 147 is the alpha of that pixel, which lies
    // inside the circle and stays opaque.
    EXPECT_EQ(255, decoded->getData()[(4 * 8 + 4) * 4 + 3]) << "the middle";
    decoded->release();
    picture.width = qvplatform::LocalAvatarFile::kMaxSide + 1;
    picture.pixels.assign(static_cast<size_t>(picture.width) * 2 * 4, 0xff);
    EXPECT_FALSE(qvplatform::LocalAvatarFile::write(folder, "wide", picture)) << "this copy shares none too large";

    // Writes the bytes as they are, without the checks and the encoding of write(), to stand for a
    // file some other process left.
    auto plant = [&folder](const std::string& player, const std::string& bytes) {
        std::ofstream(folder + qvplatform::LocalAvatarFile::nameFor(player), std::ios::binary) << bytes;
    };
    std::string huge(good.begin(), good.end());
    // In a PNG the width lies big-endian in bytes 16 to 19, after the signature and the header
    // chunk's length and type. Byte 18 counts 256s: 0x10 * 256 + 2 = 4098.
    huge[18] = 0x10;  // 4098 pixels wide
    plant("huge", huge);
    plant("gif", "GIF89a and the rest");
    // Twelve bytes hold the signature and the first chunk's length but end before the width, so
    // the size must not be read from them.
    plant("cut", std::string(good.begin(), good.begin() + 12));
    // Starts as a valid picture and exceeds the size limit by the length of that picture.
    plant("long", std::string(good.begin(), good.end()) + std::string(qvplatform::LocalAvatarFile::kMaxFileSize, 'x'));
    // The link leads to a picture that is accepted under its own name, so it is refused for being
    // a link.
    std::filesystem::create_symlink(folder + qvplatform::LocalAvatarFile::nameFor("good"),
                                    folder + qvplatform::LocalAvatarFile::nameFor("link"));
    ASSERT_EQ(0, mkfifo((folder + qvplatform::LocalAvatarFile::nameFor("fifo")).c_str(), 0600));
    for (const char* player : {"huge", "gif", "cut", "long", "link", "fifo", "absent"}) {
        SCOPED_TRACE(player);
        std::vector<char> bytes;
        EXPECT_FALSE(qvplatform::LocalAvatarFile::read(folder, player, bytes));
        EXPECT_TRUE(bytes.empty());
    }
    std::filesystem::remove_all(folder);
}

// The bytes of a match as the first two versions wrote it: no write identities, no opening time;
// the second adds the turn count and each player's removal.
std::vector<char> earlierVersion(uint32_t version)
{
    std::vector<char> out;
    // Numbers are stored lowest byte first, whatever the machine's own order: 56 becomes 38 00 00
    // 00 in hex.
    const auto u32 = [&out](uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    };
    // The low half comes first. The shift works on the unsigned value, so a negative number keeps
    // its bit pattern.
    const auto i64 = [&u32](int64_t value) {
        u32(static_cast<uint32_t>(value));
        u32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    };
    // A text is its length in 32 bits followed by its bytes, without a terminator.
    const auto text = [&out, &u32](const std::string& value) {
        u32(static_cast<uint32_t>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    };
    out = {'A', 'V', 'M', 'T'};
    u32(version);
    text("m1");
    i64(7);  // revision
    u32(56);  // variant
    u32(LocalMatchFile::STATUS_ACTIVE);
    u32(1);  // active index
    u32(0);  // previous match data
    if (version >= 2) {
        i64(4);  // turns
    }
    u32(2);
    const std::string players[2][3] = {{"p0", "L:a", "Anna"}, {"p1", "L:b", "Bo"}};
    for (int index = 0; index < 2; ++index) {
        for (const std::string& field : players[index]) {
            text(field);
        }
        i64(index + 1);  // faction
        u32(2);  // state
        if (version >= 2) {
            // Just the first player is marked, so the test can tell a mark that was read from one
            // that was defaulted or shifted.
            u32(index == 0 ? 1 : 0);  // removed
        }
    }
    text("save");
    return out;
}

// Matches saved in the older formats must stay playable: fields a version lacks take their
// defaults, and the rest is read in full.
TEST(LocalMatchFileTest, FilesOfTheEarlierVersionsAreRead)
{
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        const std::vector<char> bytes = earlierVersion(version);
        LocalMatchFile read;
        ASSERT_TRUE(read.decode(bytes.data(), bytes.size(), "earlier"));
        EXPECT_EQ(7, read.revision);
        EXPECT_EQ(0u, read.writeId) << "no identity of its write";
        // Version 1 stored no turn count, so it reads as 0; version 2 carries the 4 written above.
        EXPECT_EQ(version == 2 ? 4 : 0, read.turns);
        EXPECT_EQ(version == 2, read.participants[0].removed);
        EXPECT_FALSE(read.participants[1].removed);
        EXPECT_EQ("Bo", read.participants[1].displayName);
        EXPECT_EQ("save", std::string(read.data.begin(), read.data.end()));
        // Written again, it is a revision of the current version with an identity of its own.
        const std::vector<char> again = read.encode();
        LocalMatchFile current;
        ASSERT_TRUE(current.decode(again.data(), again.size(), "again"));
        EXPECT_EQ(read.encode(), current.encode());
    }
    std::vector<char> withdrawn = earlierVersion(2);
    // Tag 4, version 4, id length 4, id "m1" 2, revision 8 and variant 4 add up to 26, the offset
    // of the status. Storing lowest byte first makes that byte enough to change the value.
    withdrawn[4 + 4 + 4 + 2 + 8 + 4] = LocalMatchFile::STATUS_WITHDRAWN;
    LocalMatchFile refused;
    EXPECT_FALSE(refused.decode(withdrawn.data(), withdrawn.size(), "withdrawn in version 2"))
        << "the status came with the third version";
}

}  // namespace
}  // namespace qvutil
