#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"

#include "framework/core/Platform.h"
#include "framework/services/multiplayer/platform/LocalAvatarFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/MultiplayerManager.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <filesystem>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvutil {
namespace {

namespace fs = std::filesystem;
using qvplatform::LocalMatchFile;
using qvplatform::MultiplayerBackendLocal;
using qvtest::Strings;
using Notice = MultiplayerBackendLocal::Notice;
using qvtest::FolderRefusingWrites;

// The variant the game passes for the map of online variant 3.
constexpr int kVariant = 8 + 16 * 3;

std::string makeSyncFolder()
{
    std::string pattern = (fs::temp_directory_path() / "qvsync-XXXXXX").string();
    return std::string(mkdtemp(&pattern[0])) + "/";
}

std::string noticeWord(Notice::Kind kind)
{
    switch (kind) {
    case Notice::CHANGE_NOT_KEPT:
        return "lost";
    case Notice::JOINED_INSTEAD:
        return "joined";
    case Notice::FILE_REPAIRED:
        return "repaired";
    case Notice::TURN_SENT:
        return "sent";
    case Notice::TURN_RETURNED:
        return "returned";
    case Notice::CONFLICT_NOT_TAKEN:
        return "conflict";
    case Notice::TURN_OFFERED_AGAIN:
        return "again";
    }
    return "?";
}


// Two copies of the game, modules "A" (Anna) and "B" (Bo) of the local backend. They share one
// match folder, or each has its own and a copier stands in for a sync tool: every few polls it
// makes both folders equal, a file's newer copy replacing the older one (as `rsync -au` run both
// ways does); it passes no deletions on. Time runs on a fake clock.
class LocalMatchSyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Framework::startup(); }

    void SetUp() override
    {
        // A test of several cases runs this again for each.
        notices.clear();
        playerA.take();
        playerB.take();
        polls = 0;
        copyEvery = 0;
        folderA = makeSyncFolder();
        folderB = makeSyncFolder();
        qvplatform::MainQueue::setClock([this]() { return now; });
        makeCopies();
    }

    // Both copies, started anew (their records of earlier runs stay in the data folder).
    void makeCopies()
    {
        MultiplayerManager::purgeInstance();
        manager = MultiplayerManager::sharedInstance();
        manager->createModule("A", "local", Framework::PLATFORM_ALL);
        manager->createModule("B", "local", Framework::PLATFORM_ALL);
        manager->addDelegate(&playerA, "A");
        manager->addDelegate(&playerB, "B");
        manager->init();
        backend("A")->setIdentity({"L:a", "Anna"});
        backend("B")->setIdentity({"L:b", "Bo"});
        listenToNotices({"A", "B"});
    }

    // Both programs end and start again on the folders they had.
    void restart()
    {
        MultiplayerManager::purgeInstance();
        frames(2);
        makeCopies();
        for (const char* module : {"A", "B"}) {
            qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting,
                                                      std::string(module) == "A" ? folderA : folderB);
            manager->login(module);
            frames(3);
        }
    }

    void listenToNotices(const Strings& modules)
    {
        for (const std::string& name : modules) {
            backend(name)->setNoticeHandler([this, name](const Notice& notice) {
                notices.push_back(name + " " + noticeWord(notice.kind) + " " + notice.matchId);
            });
        }
    }

    void TearDown() override
    {
        MultiplayerManager::purgeInstance();
        frames(2);
        qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, "");
        qvplatform::MainQueue::setClock({});
        qvplatform::FolderLock::setWaitLimit(qvplatform::FolderLock::kDefaultWaitLimit);
        fs::remove_all(folderA);
        fs::remove_all(folderB);
    }

    static std::shared_ptr<MultiplayerBackendLocal> backend(const std::string& module)
    {
        return std::dynamic_pointer_cast<MultiplayerBackendLocal>(qvplatform::MultiplayerManager::backendFor(module));
    }

    void frames(int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            qvplatform::MainQueue::run();
            Framework::processFrameworkUpdates();
        }
    }

    // One poll of each copy; the copier runs at every `copyEvery`th.
    void tick()
    {
        now += MultiplayerBackendLocal::kPollInterval;
        if (copyEvery > 0 && ++polls % copyEvery == 0) {
            copy();
        }
        frames(2);
    }

    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            tick();
        }
    }

    // Both folders equal: of two different copies of a file the newer is kept.
    void copy()
    {
        std::set<std::string> names;
        for (const std::string& folder : {folderA, folderB}) {
            for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name != LocalMatchFile::kLockFile && entry.is_regular_file()) {
                    names.insert(name);
                }
            }
        }
        for (const std::string& name : names) {
            const fs::path a = folderA + name;
            const fs::path b = folderB + name;
            if (!fs::exists(b) || (fs::exists(a) && fs::last_write_time(a) > fs::last_write_time(b))) {
                replace(a, b);
            } else if (!fs::exists(a) || fs::last_write_time(b) > fs::last_write_time(a)) {
                replace(b, a);
            }
        }
    }

    static void replace(const fs::path& from, const fs::path& to)
    {
        const fs::path temporary = to.string() + ".sync";
        fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
        fs::last_write_time(temporary, fs::last_write_time(from));
        fs::rename(temporary, to);
    }

    // Each copy signs in on its own folder (one folder for both when `shared`).
    void signIn(bool shared)
    {
        if (shared) {
            folderB = folderA;
        } else {
            copyEvery = 5;
        }
        for (const char* module : {"A", "B"}) {
            qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting,
                                                      std::string(module) == "A" ? folderA : folderB);
            manager->login(module);
            frames(3);
        }
        ASSERT_EQ(Strings{"loginSuccess Anna"}, playerA.take());
        ASSERT_EQ(Strings{"loginSuccess Bo"}, playerB.take());
    }

    qvtest::MultiplayerRecorder& recorder(const std::string& module) { return module == "A" ? playerA : playerB; }

    // The id the start reported, or empty.
    std::string start(const std::string& module, int64_t side)
    {
        manager->startTurnBasedGame(true, 1, 1, side, kVariant, module);
        frames(2);
        const Strings lines = recorder(module).take();
        EXPECT_EQ(1u, lines.size());
        return lines.size() == 1 && lines[0].rfind("initialized ", 0) == 0 ? lines[0].substr(12) : "";
    }

    void send(const std::string& module, const std::string& matchId, const std::string& bytes)
    {
        manager->sendTurnData(matchId, "", bytes.size(), bytes.data(), module);
        frames(2);
    }

    // A turn another copy wrote over `base`, off the folder's line: its next revision, `size`
    // bytes of `fill` for data, the turn handed to the side at `next`.
    static LocalMatchFile turnOver(const LocalMatchFile& base, size_t size, char fill, int next)
    {
        LocalMatchFile turn = base;
        turn.becomeNextRevisionOf(base, true);
        turn.data.assign(size, fill);
        turn.activeIndex = next;
        ++turn.turns;
        return turn;
    }

    LocalMatchFile read(const std::string& folder, const std::string& matchId)
    {
        LocalMatchFile match;
        EXPECT_TRUE(match.read(folder, matchId, nullptr)) << matchId;
        return match;
    }

    std::string dataIn(const std::string& folder, const std::string& matchId)
    {
        const LocalMatchFile match = read(folder, matchId);
        return std::string(match.data.begin(), match.data.end());
    }

    // Makes the file of `folder` the newer copy for the next run of the copier: the other's
    // goes back in time, so that writes made after still come later.
    void keepCopyOf(const std::string& folder, const std::string& matchId)
    {
        const fs::path path = LocalMatchFile::pathFor(folder == folderA ? folderB : folderA, matchId);
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(5));
    }

    // Anna opens a match and plays her first turn, Bo joins and plays his, on two folders the
    // copier keeps equal; Anna holds the turn.
    std::string runningMatch()
    {
        signIn(false);
        const std::string id = start("A", 1);
        send("A", id, "turn 1 of Anna");
        ticks(5);
        EXPECT_EQ(id, start("B", 2));
        send("B", id, "turn 1 of Bo");
        ticks(5);
        EXPECT_TRUE(read(folderA, id).isSameRevision(read(folderB, id)));
        playerA.take();
        playerB.take();
        return id;
    }

    static void writeFile(const std::string& path, const std::vector<char>& bytes)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    static std::vector<char> fileBytes(const std::string& path)
    {
        std::ifstream input(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }

    // Whether the line occurs in the list.
    static bool has(const Strings& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The match ids of a copy's list.
    static Strings listed(const std::string& module)
    {
        Strings ids;
        for (const LocalMatchFile& match : backend(module)->playerMatches()) {
            ids.push_back(match.matchId);
        }
        return ids;
    }

    double now = 100.0;
    int copyEvery = 0;
    int polls = 0;
    std::string folderA;
    std::string folderB;
    MultiplayerManager* manager = nullptr;
    qvtest::MultiplayerRecorder playerA;
    qvtest::MultiplayerRecorder playerB;
    Strings notices;
};

// Anna and Bo start a match of one map at about the same time, Bo on either side, on one folder
// and on two folders whose copier has not run yet: they meet in one match, the older one, whose
// free side the other takes. On two folders both opened one; the younger one's opener gives it up
// and joins the older, decided alike on both machines.
TEST_F(LocalMatchSyncTest, TwoPlayersStartingOneMapTogetherMeetWhicheverSideTheyChose)
{
    struct Case {
        bool shared;
        int64_t sideOfBo;
        bool firstTurnPlayed;
    };
    for (const Case& entry : {Case{true, 1, false}, Case{true, 2, true}, Case{false, 1, true}, Case{false, 2, false}}) {
        SCOPED_TRACE(std::string(entry.shared ? "one folder" : "two folders") + ", Bo's side " +
                     std::to_string(entry.sideOfBo) + (entry.firstTurnPlayed ? ", first turns played" : ""));
        TearDown();
        SetUp();
        signIn(entry.shared);
        EXPECT_EQ(0, backend("B")->joinableSide(kVariant)) << "nothing open yet";
        const std::string ofAnna = start("A", 1);
        if (entry.firstTurnPlayed) {
            send("A", ofAnna, "turn of Anna");
        }
        EXPECT_EQ(entry.shared ? 2 : 0, backend("B")->joinableSide(kVariant)) << "the side the level popup names";
        const std::string ofBo = start("B", entry.sideOfBo);
        if (entry.shared) {
            EXPECT_EQ(ofAnna, ofBo) << "Bo's start joins Anna's match";
        } else {
            ASSERT_NE(ofAnna, ofBo) << "neither saw the other's";
            if (entry.firstTurnPlayed) {
                send("B", ofBo, "turn of Bo");
            }
            ticks(12);
        }
        const LocalMatchFile first = read(folderA, ofAnna);
        const LocalMatchFile second = read(folderA, ofBo);
        const bool annaKept = entry.shared || first.isOlderThan(second);
        const std::string kept = annaKept ? ofAnna : ofBo;
        const std::string gaveUp = annaKept ? ofBo : ofAnna;
        for (const std::string& folder : {folderA, folderB}) {
            const LocalMatchFile match = read(folder, kept);
            EXPECT_EQ(LocalMatchFile::STATUS_ACTIVE, match.status);
            ASSERT_EQ(2u, match.participants.size());
            EXPECT_EQ(3, match.participants[0].factionMask + match.participants[1].factionMask) << "both sides taken";
            EXPECT_EQ(annaKept ? 1 : entry.sideOfBo, match.participants[0].factionMask) << "its opener's side stays";
            if (!entry.shared) {
                EXPECT_EQ(LocalMatchFile::STATUS_WITHDRAWN, read(folder, gaveUp).status);
            }
        }
        EXPECT_EQ(Strings{kept}, listed("A"));
        EXPECT_EQ(Strings{kept}, listed("B"));
        if (!entry.shared) {
            EXPECT_EQ(Strings{std::string(annaKept ? "B" : "A") + " joined " + kept}, notices);
            EXPECT_EQ(entry.firstTurnPlayed ? (annaKept ? "turn of Anna" : "turn of Bo") : "", dataIn(folderA, kept))
                << "the kept match's first turn stays, the other's goes with its match";
        }
        // Both copies see the one match with the same player to move.
        TurnbasedMatch* match = manager->getMatch(kept);
        ASSERT_NE(nullptr, match);
        const int annaState = backend("A")->getParticipantStatus(kept, "p0");
        EXPECT_NE(MultiplayerBackendLocal::PARTICIPANT_UNKNOWN, annaState);
        manager->requestResumableMatches("A");
        manager->requestResumableMatches("B");
        frames(2);
        const Strings countA = playerA.take();
        const Strings countB = playerB.take();
        ASSERT_FALSE(countA.empty());
        ASSERT_FALSE(countB.empty());
        EXPECT_EQ(1, std::stoi(countA.back().substr(10)) + std::stoi(countB.back().substr(10)))
            << "exactly one of them holds the turn";
    }
}

// A slow sync: Anna plays the first turn of her match on her machine while Bo, who saw the match
// open, joins it on his. Both wrote over the same revision; whichever the copier keeps, the other
// copy writes its change again on it, so the match holds both.
TEST_F(LocalMatchSyncTest, AJoinAndAFirstTurnWrittenOnBothSidesOfASlowSyncAreBothKept)
{
    for (bool joinNewer : {false, true}) {
        SCOPED_TRACE(joinNewer ? "the join is newer" : "the turn is newer");
        TearDown();
        SetUp();
        signIn(false);
        const std::string id = start("A", 1);
        ticks(5);
        ASSERT_TRUE(fs::exists(LocalMatchFile::pathFor(folderB, id)));
        copyEvery = 0;
        send("A", id, "turn of Anna");
        EXPECT_EQ(id, start("B", 1)) << "Bo joins the open match he sees";
        keepCopyOf(joinNewer ? folderB : folderA, id);
        copy();
        ticks(2);
        copy();
        ticks(2);
        for (const std::string& folder : {folderA, folderB}) {
            const LocalMatchFile match = read(folder, id);
            EXPECT_EQ(LocalMatchFile::STATUS_ACTIVE, match.status);
            EXPECT_EQ("L:b", match.participants[1].playerId);
            EXPECT_EQ(2, match.participants[1].factionMask) << "Bo takes the side Anna left";
            EXPECT_EQ("turn of Anna", std::string(match.data.begin(), match.data.end()));
            EXPECT_EQ(1, match.activeIndex) << "Bo to move";
        }
        EXPECT_TRUE(notices.empty()) << "nothing was lost";
    }
}

// Anna's turn and Bo's surrender (on the board he watched) written over the same revision on both
// sides of a slow sync. Kept, the turn takes the surrender on top: the match ends with its newest
// state. Kept, the surrender leaves no room for the turn: Anna's copy tells her, and the match goes
// on from the kept revision (here its end), on both machines.
TEST_F(LocalMatchSyncTest, OfTwoChangesThatCannotBothStandTheLaterWriterIsToldAndTheMatchGoesOn)
{
    for (bool turnKept : {true, false}) {
        SCOPED_TRACE(turnKept ? "Anna's turn is kept" : "Bo's surrender is kept");
        TearDown();
        SetUp();
        signIn(false);
        const std::string id = start("A", 1);
        ticks(5);
        EXPECT_EQ(id, start("B", 2));
        ticks(5);
        playerA.take();
        playerB.take();
        copyEvery = 0;
        send("A", id, "turn of Anna");
        MultiplayerParticipantResult* won = MultiplayerParticipantResult::create("p0", MultiplayerTypes::MATCH_RESULT_WON);
        MultiplayerParticipantResult* lost =
            MultiplayerParticipantResult::create("p1", MultiplayerTypes::MATCH_RESULT_LOST);
        manager->finishTurnBasedGame(id, 3, "end", {won, lost}, "B");
        won->release();
        lost->release();
        frames(2);
        EXPECT_EQ(Strings{"finished " + id}, playerB.take());
        keepCopyOf(turnKept ? folderA : folderB, id);
        copy();
        ticks(2);
        copy();
        ticks(2);
        EXPECT_EQ(turnKept ? Strings{} : Strings{"A lost " + id}, notices);
        const LocalMatchFile inA = read(folderA, id);
        const LocalMatchFile inB = read(folderB, id);
        EXPECT_TRUE(inA.isSameRevision(inB)) << "both machines go on from one revision";
        EXPECT_EQ(LocalMatchFile::STATUS_FINISHED, inA.status);
        EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_WON, inA.participants[0].state);
        EXPECT_EQ(turnKept ? "turn of Anna" : "end", dataIn(folderA, id)) << "the newest state stays";
        const Strings seen = playerA.take();
        EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), "received " + id)) << "Anna sees the end";
    }
}

// Both players ask for a rematch of their ended match: they meet in one rematch, on one folder at
// once, on two folders once the copier showed each the other's.
TEST_F(LocalMatchSyncTest, TwoRematchesOfOneMatchBecomeOne)
{
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one folder" : "two folders");
        TearDown();
        SetUp();
        signIn(shared);
        const std::string id = start("A", 1);
        send("A", id, "turn of Anna");
        ticks(5);
        EXPECT_EQ(id, start("B", 2));
        MultiplayerParticipantResult* won = MultiplayerParticipantResult::create("p1", MultiplayerTypes::MATCH_RESULT_WON);
        MultiplayerParticipantResult* lost =
            MultiplayerParticipantResult::create("p0", MultiplayerTypes::MATCH_RESULT_LOST);
        manager->finishTurnBasedGame(id, 3, "end", {won, lost}, "B");
        won->release();
        lost->release();
        ticks(6);
        playerA.take();
        playerB.take();
        ASSERT_TRUE(manager->canRematch(id, "A"));
        ASSERT_TRUE(manager->canRematch(id, "B"));
        manager->requestRematch(id, "A");
        frames(2);
        manager->requestRematch(id, "B");
        frames(2);
        const std::string ofAnna = playerA.take().at(0).substr(8);
        const std::string ofBo = playerB.take().at(0).substr(8);
        EXPECT_EQ(shared, ofAnna == ofBo) << "on one folder Bo's request finds Anna's rematch";
        ticks(12);
        const Strings listA = listed("A");
        const Strings listB = listed("B");
        ASSERT_EQ(2u, listA.size()) << "the ended match and one rematch";
        EXPECT_EQ(listA, listB);
        const std::string rematch = listA[0];
        EXPECT_EQ(id, read(folderA, rematch).rematchOf);
        EXPECT_TRUE(manager->getMatch(rematch)->isPreviousMatchData());
        if (!shared) {
            EXPECT_EQ(1u, notices.size()) << "the one whose rematch gave way is told";
        }
    }
}

// Each player takes the ended match off his own list. The file stays until long after both
// did: a copier that passes no deletions on would bring a deleted file back from the other
// folder, in the state before the last removal.
TEST_F(LocalMatchSyncTest, AnEndedMatchRemovedByEachPlayerLeavesBothLists)
{
    for (bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "one folder" : "two folders");
        TearDown();
        SetUp();
        signIn(shared);
        const std::string id = start("A", 1);
        send("A", id, "turn of Anna");
        ticks(5);
        EXPECT_EQ(id, start("B", 2));
        manager->leaveTurnBasedGame(id, "B");
        frames(2);
        ticks(6);
        playerA.take();
        playerB.take();
        EXPECT_TRUE(backend("B")->removeMatch(id)) << "the player who left";
        EXPECT_TRUE(listed("B").empty());
        EXPECT_EQ(Strings{id}, listed("A")) << "still on the other's list";
        ticks(6);
        playerA.take();
        EXPECT_TRUE(backend("A")->removeMatch(id)) << "the player who won";
        ticks(12);
        EXPECT_TRUE(listed("A").empty());
        EXPECT_TRUE(listed("B").empty());
        EXPECT_EQ(Strings{}, playerA.take()) << "nothing reported after the removal";
        EXPECT_TRUE(playerB.take().empty());
        // A sign-in long after sweeps the file away.
        for (const std::string& folder : {folderA, folderB}) {
            const LocalMatchFile match = read(folder, id);
            EXPECT_TRUE(match.participants[0].removed && match.participants[1].removed);
            fs::last_write_time(LocalMatchFile::pathFor(folder, id),
                                fs::file_time_type::clock::now() - std::chrono::hours(24 * 8));
        }
        manager->logout("A");
        qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, folderA);
        manager->login("A");
        frames(3);
        EXPECT_FALSE(fs::exists(LocalMatchFile::pathFor(folderA, id)));
    }
}

// The lock is held elsewhere for a moment: the turn is written once it is free, and its failure is
// reported only when every attempt failed.
TEST_F(LocalMatchSyncTest, ATurnThatCannotTakeTheLockIsTriedAgainAndReportedOnlyIfItFinallyFails)
{
    signIn(true);
    const std::string id = start("A", 1);
    qvplatform::FolderLock::setWaitLimit(0.01);
    {
        const qvplatform::FolderLock holder = LocalMatchFile::lockFolder(folderA);
        ASSERT_TRUE(holder.isLocked());
        send("A", id, "first");
        ticks(2);
        EXPECT_TRUE(playerA.take().empty()) << "no answer while it is tried again";
    }
    ticks(2);
    EXPECT_EQ(Strings{"sent " + id}, playerA.take());
    EXPECT_EQ("first", dataIn(folderA, id));

    manager->startTurnBasedGame(true, 1, 1, 2, kVariant, "B");
    frames(2);
    playerB.take();
    const qvplatform::FolderLock holder = LocalMatchFile::lockFolder(folderA);
    send("B", id, "second");
    ticks(MultiplayerBackendLocal::kWriteAttempts + 2);
    EXPECT_EQ(Strings{"failedSend " + id}, playerB.take()) << "once, after the last attempt";
}

// The copies leave the folder's and the files' permissions as the player made them; a new file
// gets what the user's umask gives.
TEST_F(LocalMatchSyncTest, PermissionsAreLeftAsThePlayerMadeThem)
{
    ASSERT_EQ(0, ::chmod(folderA.c_str(), 0775));
    const mode_t mask = ::umask(0022);
    signIn(true);
    struct stat info;
    ASSERT_EQ(0, ::stat(folderA.c_str(), &info));
    EXPECT_EQ(0775u, info.st_mode & 07777) << "the folder";
    const std::string id = start("A", 1);
    ASSERT_EQ(0, ::stat(LocalMatchFile::pathFor(folderA, id).c_str(), &info));
    EXPECT_EQ(0644u, info.st_mode & 07777) << "a new match";
    ASSERT_EQ(0, ::chmod(LocalMatchFile::pathFor(folderA, id).c_str(), 0660));
    send("A", id, "turn");
    ASSERT_EQ(0, ::stat(LocalMatchFile::pathFor(folderA, id).c_str(), &info));
    EXPECT_EQ(0660u, info.st_mode & 07777) << "a match written again";
    ::umask(mask);
}

// A crash in the middle of writing a picture leaves temporaries (the older writer's and the
// folder's own); the next sign-in takes them away, and the pictures stay.
TEST_F(LocalMatchSyncTest, PictureTemporariesLeftByACrashGoAtTheNextSignIn)
{
    qvplatform::LocalImage picture;
    picture.width = 2;
    picture.height = 2;
    picture.pixels.assign(16, 0xff);
    ASSERT_TRUE(qvplatform::LocalAvatarFile::write(folderA, "L:c", picture));
    const std::string avatar = qvplatform::LocalAvatarFile::nameFor("L:c");
    const Strings left = {avatar + ".4242.png", avatar + ".4242.png.Xy12Ab", avatar + ".4242-00ff.tmp"};
    for (const std::string& name : left) {
        std::ofstream(folderA + name) << "half a picture";
    }
    signIn(true);
    for (const std::string& name : left) {
        EXPECT_FALSE(fs::exists(folderA + name)) << name;
    }
    EXPECT_TRUE(fs::exists(folderA + avatar));
}

// Anna ends a turn and quits; while she is away the sync keeps Bo's surrender over the same
// revision. Her next start tells her that her turn was not kept.
TEST_F(LocalMatchSyncTest, AWriteLostWhileItsCopyWasAwayIsToldAtItsNextStart)
{
    signIn(false);
    const std::string id = start("A", 1);
    ticks(5);
    EXPECT_EQ(id, start("B", 2));
    ticks(5);
    copyEvery = 0;
    send("A", id, "turn of Anna");
    MultiplayerParticipantResult* won = MultiplayerParticipantResult::create("p0", MultiplayerTypes::MATCH_RESULT_WON);
    MultiplayerParticipantResult* lost = MultiplayerParticipantResult::create("p1", MultiplayerTypes::MATCH_RESULT_LOST);
    manager->finishTurnBasedGame(id, 3, "end", {won, lost}, "B");
    won->release();
    lost->release();
    frames(2);
    // Anna's copy ends; a new one starts once the sync kept Bo's revision.
    MultiplayerManager::purgeInstance();
    frames(2);
    keepCopyOf(folderB, id);
    copy();
    manager = MultiplayerManager::sharedInstance();
    manager->createModule("A", "local", Framework::PLATFORM_ALL);
    manager->addDelegate(&playerA, "A");
    manager->init();
    backend("A")->setIdentity({"L:a", "Anna"});
    backend("A")->setNoticeHandler([this](const Notice& notice) { notices.push_back("A lost " + notice.matchId); });
    qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, folderA);
    manager->login("A");
    frames(3);
    EXPECT_EQ(Strings{"A lost " + id}, notices);
    tick();
    EXPECT_EQ(Strings{"A lost " + id}, notices) << "told once";
}

// A copy started while a turn waits for its player: whoever asks for the pending match on hearing
// of the sign-in (the start-up does) finds it, although the manager of a new copy knew no match.
TEST_F(LocalMatchSyncTest, AWaitingTurnIsPendingAsSoonAsTheSignInIsTold)
{
    signIn(true);
    const std::string id = start("A", 1);
    send("A", id, "turn of Anna");
    EXPECT_EQ(id, start("B", 2));
    send("B", id, "turn of Bo");
    MultiplayerManager::purgeInstance();
    frames(2);
    manager = MultiplayerManager::sharedInstance();
    manager->createModule("A", "local", Framework::PLATFORM_ALL);
    // The start-up's question, asked in the sign-in's callback.
    struct StartUp : public qvtest::MultiplayerRecorder {
        MultiplayerManager* manager = nullptr;
        std::string pending = "not asked";
        void onLoginSuccess(const std::string& module, Player* player) override
        {
            TurnbasedMatch* match = manager->getPendingMatch(module);
            pending = match != nullptr ? match->getMatchIdentifier() + " " + std::string(match->getData(), match->getDataSize())
                                       : "none";
            MultiplayerRecorder::onLoginSuccess(module, player);
        }
    } startUp;
    startUp.manager = manager;
    manager->addDelegate(&startUp, "A");
    manager->init();
    backend("A")->setIdentity({"L:a", "Anna"});
    qvinternal::Platform::setConfigurationKey(MultiplayerBackendLocal::kFolderSetting, folderA);
    manager->login("A");
    frames(3);
    EXPECT_EQ(id + " turn of Bo", startUp.pending);
    manager->removeDelegate(&startUp, "A");
}


// What a sync tool or anyone with access to the folder can leave in Bo's folder, which the copier
// then carries to Anna's: the file cut short, the revision before the last brought back, a file
// claiming the last revision a counter holds, and one reusing the identity of Anna's last write
// with other contents. Neither copy takes it or loses the match from its list: each writes the
// revision it holds back and tells its player, and the match plays on. A file cut short may be
// one still arriving: it is written over only once it has stayed so for the grace.
TEST_F(LocalMatchSyncTest, ADamagedOlderOrForgedFileIsWrittenOverWithTheKeptRevision)
{
    struct Case {
        const char* name;
        // The bad file's bytes, made from the revision before the last and the last.
        std::function<std::vector<char>(const LocalMatchFile& before, const LocalMatchFile& last)> make;
    };
    const Case cases[] = {
        {"cut short",
         [](const LocalMatchFile&, const LocalMatchFile& last) {
             std::vector<char> bytes = last.encode();
             bytes.resize(100);
             return bytes;
         }},
        {"older", [](const LocalMatchFile& before, const LocalMatchFile&) { return before.encode(); }},
        {"huge revision",
         [](const LocalMatchFile&, const LocalMatchFile& last) {
             LocalMatchFile forged = last;
             forged.becomeNextRevisionOf(last, true);
             forged.revision = std::numeric_limits<int64_t>::max();
             forged.data.assign(7, 'x');
             return forged.encode();
         }},
        {"forged identity",
         [](const LocalMatchFile&, const LocalMatchFile& last) {
             LocalMatchFile forged = last;
             forged.activeIndex = 1 - last.activeIndex;
             forged.data.assign(7, 'x');
             return forged.encode();
         }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        TearDown();
        SetUp();
        const std::string id = runningMatch();
        const LocalMatchFile before = read(folderA, id);
        send("A", id, "turn 2 of Anna");
        ticks(5);
        const LocalMatchFile last = read(folderB, id);
        ASSERT_EQ("turn 2 of Anna", dataIn(folderB, id));
        playerA.take();
        playerB.take();
        copyEvery = 0;
        writeFile(LocalMatchFile::pathFor(folderB, id), entry.make(before, last));
        copy();
        ticks(2);
        if (std::string(entry.name) == "cut short") {
            copy();
            ticks(3);
            EXPECT_TRUE(notices.empty()) << "written over only once it stayed cut for the grace";
            EXPECT_EQ(100u, fileBytes(LocalMatchFile::pathFor(folderB, id)).size()) << "still as it came";
            now += MultiplayerBackendLocal::kDamagedGrace;
        }
        copy();
        ticks(2);
        for (const std::string& folder : {folderA, folderB}) {
            const LocalMatchFile now = read(folder, id);
            EXPECT_TRUE(now.isSameRevision(last));
            EXPECT_EQ(last.digest(), now.digest());
        }
        EXPECT_EQ(Strings{id}, listed("A"));
        EXPECT_EQ(Strings{id}, listed("B"));
        EXPECT_TRUE(has(notices, "A repaired " + id) || has(notices, "B repaired " + id)) << notices.size();
        for (const std::string& notice : notices) {
            EXPECT_NE(std::string::npos, notice.find(" repaired ")) << notice;
        }
        EXPECT_FALSE(has(playerA.take(), "received " + id)) << "Anna's copy holds the match as it was";
        playerB.take();
        send("B", id, "turn 2 of Bo");
        EXPECT_EQ(Strings{"sent " + id}, playerB.take()) << "the match plays on";
        copyEvery = 5;
        ticks(5);
        EXPECT_EQ(Strings{"received " + id}, playerA.take());
        EXPECT_EQ("turn 2 of Bo", dataIn(folderA, id));
    }
}

// Anna ends her turn while her folder does not take writes: the turn is kept and the match waits
// on Bo as far as her copy goes. Her program ends and starts again; once the folder takes writes
// the turn is written by itself, she is told, and Bo gets it.
TEST_F(LocalMatchSyncTest, ATurnTheFolderDoesNotTakeIsKeptAndSentOnceItDoesAlsoAfterARestart)
{
    const std::string id = runningMatch();
    copyEvery = 0;
    FolderRefusingWrites refusing(folderA);
    if (!refusing.refuses()) {
        GTEST_SKIP() << "the file system lets nothing refuse root's writes";
    }
    send("A", id, "turn 2 of Anna");
    ticks(MultiplayerBackendLocal::kWriteAttempts + 1);
    EXPECT_EQ(Strings{"failedSend " + id}, playerA.take());
    EXPECT_TRUE(backend("A")->hasUnsentTurn(id));
    ASSERT_NE(nullptr, manager->getMatch(id));
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_REMOTE_TURN, manager->getMatch(id)->getGameState()) << "Bo's turn";
    EXPECT_EQ("turn 1 of Bo", dataIn(folderA, id));
    restart();
    playerA.take();
    EXPECT_TRUE(backend("A")->hasUnsentTurn(id)) << "kept across the restart";
    ticks(3);
    EXPECT_TRUE(notices.empty());
    refusing.release();
    ticks(6);
    EXPECT_EQ(Strings{"A sent " + id}, notices);
    EXPECT_FALSE(backend("A")->hasUnsentTurn(id));
    EXPECT_EQ("turn 2 of Anna", dataIn(folderA, id));
    copyEvery = 5;
    playerB.take();
    ticks(5);
    EXPECT_EQ(Strings{"received " + id}, playerB.take());
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, manager->getMatch(id)->getGameState()) << "Bo's turn";
    send("B", id, "turn 2 of Bo");
    EXPECT_EQ(Strings{"sent " + id}, playerB.take());
}

// Anna's copy is killed in the middle of writing her turn: after its turn is kept, after the file
// is renamed into the folder, after it is kept as sent (and, as the line to compare with, not at
// all). Her next start goes on from there: the turn reaches the folder once, she is told when it
// went only after the restart, and Bo's next honest turn waits for the check on the state of her
// turn (not on the one before it), is taken, and the match plays on without a turn dropped.
TEST_F(LocalMatchSyncTest, AKillAtAnyStepOfAWriteLeavesAStateTheNextStartGoesOnFrom)
{
    using Step = MultiplayerBackendLocal::WriteStep;
    struct Case {
        const char* name;
        std::optional<Step> stop;
        // Whether the turn goes to the folder after the restart, and Anna is told so.
        bool sentAfterRestart;
    };
    const Case cases[] = {
        {"no kill", std::nullopt, false},
        {"killed once the turn was kept", Step::KEPT_UNSENT, true},
        {"killed once the file was in the folder", Step::FOLDER_WRITTEN, true},
        {"killed once the turn was kept as sent", Step::KEPT_SENT, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        TearDown();
        SetUp();
        signIn(true);
        const std::string id = start("A", 1);
        send("A", id, "turn 1 of Anna");
        ASSERT_EQ(id, start("B", 2));
        send("B", id, "turn 1 of Bo");
        ticks(2);
        backend("A")->setChecksTurns(true);
        MultiplayerBackendLocal::Claim claim;
        ASSERT_FALSE(backend("A")->pendingClaim(id, claim)) << "Bo's first turn came before the checks";
        const LocalMatchFile before = read(folderA, id);
        if (entry.stop) {
            const Step stop = *entry.stop;
            backend("A")->setWriteStop([stop](Step step) { return step == stop; });
        }
        send("A", id, "turn 2 of Anna");
        restart();
        backend("A")->setChecksTurns(true);
        ticks(2);
        EXPECT_EQ("turn 2 of Anna", dataIn(folderA, id));
        EXPECT_EQ(before.revision + 1, read(folderA, id).revision) << "written once";
        EXPECT_EQ(entry.sentAfterRestart ? Strings{"A sent " + id} : Strings{}, notices);
        EXPECT_FALSE(backend("A")->hasUnsentTurn(id));
        playerB.take();
        send("B", id, "turn 2 of Bo");
        EXPECT_EQ(Strings{"sent " + id}, playerB.take());
        ticks(2);
        ASSERT_TRUE(backend("A")->pendingClaim(id, claim));
        EXPECT_EQ("turn 2 of Anna", std::string(claim.agreed.begin(), claim.agreed.end()))
            << "checked against the state of Anna's own turn";
        EXPECT_EQ("turn 2 of Bo", std::string(claim.claimed.data.begin(), claim.claimed.data.end()));
        EXPECT_TRUE(backend("A")->settleClaim(id, claim.claimed.revision, claim.claimed.writeId, true));
        playerA.take();
        send("A", id, "turn 3 of Anna");
        EXPECT_TRUE(has(playerA.take(), "sent " + id));
        EXPECT_EQ("turn 3 of Anna", dataIn(folderA, id));
        EXPECT_EQ(before.revision + 3, read(folderA, id).revision);
    }
}

// Another copy writes into the folder that Anna's match ended in her loss, a draw or her leave, or
// that it was withdrawn, her data unchanged: no turn of Bo's led there, and she neither
// surrendered nor left. A loss or a draw waits for the game's check as any claim (which no replay
// can pass: the data is her own turn's); a leave, a withdrawal, or a loss with no data, goes back
// at once, the match running again as it stood, and she is told.
TEST_F(LocalMatchSyncTest, AnEndOfThisPlayerWrittenByAnotherCopyIsNotTaken)
{
    struct Case {
        const char* name;
        int state;
        bool noData;
        // Held for the check rather than given back at once.
        bool claim;
    };
    const Case cases[] = {
        {"lost, data unchanged", MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED, false, true},
        {"lost in an ended match", MultiplayerBackendLocal::PARTICIPANT_LOST, false, true},
        {"lost, no data", MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED, true, false},
        {"left", MultiplayerBackendLocal::PARTICIPANT_LEFT, false, false},
        {"drawn", MultiplayerBackendLocal::PARTICIPANT_DRAWN, false, true},
        {"withdrawn while running", MultiplayerBackendLocal::PARTICIPANT_ACTIVE, false, false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        TearDown();
        SetUp();
        signIn(true);
        const std::string id = start("A", 1);
        send("A", id, "turn 1 of Anna");
        ASSERT_EQ(id, start("B", 2));
        send("B", id, "turn 1 of Bo");
        ticks(2);
        backend("A")->setChecksTurns(true);
        send("A", id, "turn 2 of Anna");
        ticks(2);
        playerA.take();
        const LocalMatchFile running = read(folderA, id);
        LocalMatchFile forged;
        ASSERT_EQ(LocalMatchFile::Result::WRITTEN,
                  LocalMatchFile::update(folderA, id, false, [&entry](LocalMatchFile& match) {
                      const bool drawn = entry.state == MultiplayerBackendLocal::PARTICIPANT_DRAWN;
                      match.status = entry.state == MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED || drawn
                                         ? LocalMatchFile::STATUS_FINISHED
                                         : LocalMatchFile::STATUS_ENDED;
                      if (entry.state == MultiplayerBackendLocal::PARTICIPANT_ACTIVE) {
                          match.status = LocalMatchFile::STATUS_WITHDRAWN;
                      }
                      match.participants[0].state = entry.state;
                      match.participants[1].state = drawn ? entry.state : MultiplayerBackendLocal::PARTICIPANT_WON;
                      if (entry.noData) {
                          match.data.clear();
                      }
                      return true;
                  }, forged));
        ticks(2);
        MultiplayerBackendLocal::Claim claim;
        EXPECT_EQ(entry.claim, backend("A")->pendingClaim(id, claim));
        if (entry.claim) {
            EXPECT_EQ("turn 2 of Anna", std::string(claim.agreed.begin(), claim.agreed.end()));
            EXPECT_TRUE(backend("A")->settleClaim(id, forged.revision, forged.writeId, false));
        } else {
            EXPECT_EQ(Strings{"A repaired " + id}, notices);
        }
        ticks(2);
        const LocalMatchFile now = read(folderA, id);
        EXPECT_EQ(forged.writeId, now.returnedWrite) << "given back";
        EXPECT_FALSE(now.isOver());
        EXPECT_EQ(running.status, now.status);
        EXPECT_EQ(running.participants[0].state, now.participants[0].state);
        EXPECT_EQ(running.participants[1].state, now.participants[1].state);
        EXPECT_EQ("turn 2 of Anna", dataIn(folderA, id));
        const std::vector<LocalMatchFile> listedA = backend("A")->playerMatches();
        ASSERT_EQ(1u, listedA.size());
        EXPECT_FALSE(listedA[0].isOver()) << "Anna's copy holds the match running";
        EXPECT_EQ(1, listedA[0].activeIndex) << "on Bo's turn";
        // Anna's own surrender is hers to make, and stands.
        MultiplayerParticipantResult* won = MultiplayerParticipantResult::create("p1", MultiplayerTypes::MATCH_RESULT_WON);
        MultiplayerParticipantResult* lost = MultiplayerParticipantResult::create("p0", MultiplayerTypes::MATCH_RESULT_LOST);
        manager->finishTurnBasedGame(id, 3, "end", {won, lost}, "A");
        won->release();
        lost->release();
        frames(2);
        ticks(2);
        EXPECT_FALSE(backend("A")->pendingClaim(id, claim));
        EXPECT_TRUE(read(folderA, id).isOver());
        EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED, read(folderA, id).participants[0].state);
    }
}

// A sync tool copies Anna's new turn into Bo's folder in place: his copy first finds half of the
// file. It waits for the rest rather than writing its own older revision over it, and takes the
// turn once the file is whole, with no word to anyone. A file that stays cut is written over once
// it has stayed so for the grace, and told once however often the sync brings it back; what is
// written back is never older than a revision the folder held after the kept one (here Anna's
// turn, waiting for Bo's check).
TEST_F(LocalMatchSyncTest, AFileArrivingInTwoHalvesIsTakenWholeAndACutOneIsMendedOnceAfterAWhile)
{
    const std::string id = runningMatch();
    copyEvery = 0;
    send("A", id, "turn 2 of Anna, a longer turn than the others to cut in two");
    const std::vector<char> whole = fileBytes(LocalMatchFile::pathFor(folderA, id));
    const std::string path = LocalMatchFile::pathFor(folderB, id);
    writeFile(path, std::vector<char>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2)));
    ticks(4);
    now += MultiplayerBackendLocal::kDamagedGrace / 2;
    ticks(2);
    EXPECT_EQ(whole.size() / 2, fileBytes(path).size()) << "not written over while it may be arriving";
    EXPECT_FALSE(has(playerB.take(), "received " + id));
    writeFile(path, whole);
    ticks(2);
    EXPECT_TRUE(has(playerB.take(), "received " + id));
    EXPECT_EQ("turn 2 of Anna, a longer turn than the others to cut in two", dataIn(folderB, id));
    EXPECT_TRUE(notices.empty());

    // Bo's copy checks turns from here on; Anna's next turn waits for it in his folder.
    backend("B")->setChecksTurns(true);
    send("B", id, "turn 2 of Bo");
    copy();
    ticks(2);
    send("A", id, "turn 3 of Anna");
    copy();
    ticks(2);
    MultiplayerBackendLocal::Claim claim;
    ASSERT_TRUE(backend("B")->pendingClaim(id, claim));
    const std::vector<char> claimed = fileBytes(path);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("the cut file came back " + std::to_string(pass) + " times");
        writeFile(path, std::vector<char>(claimed.begin(), claimed.begin() + 40));
        ticks(2);
        now += MultiplayerBackendLocal::kDamagedGrace;
        ticks(2);
        EXPECT_EQ("turn 3 of Anna", dataIn(folderB, id)) << "the newest revision the folder held";
        EXPECT_EQ(Strings{"B repaired " + id}, notices) << "told once";
        EXPECT_TRUE(backend("B")->pendingClaim(id, claim)) << "still waiting for the check";
    }
}

// What a sync conflict leaves: a revision with the number of Anna's last turn but another write
// identity, over the same revision, lands in her folder, and the copier carries it on. Both copies
// apply one rule, the folder's line stands: Anna's copy tells her that her turn was not kept (once),
// Bo's takes the other line without a word where it would have written the revision it held back,
// and the two end on one line. Bo's next turn is sent, reaches both folders and is taken, and so
// is Anna's after it: no turn is reported sent that is then lost.
TEST_F(LocalMatchSyncTest, ARevisionOfAnotherLineEndsBothCopiesOnTheFoldersLine)
{
    const std::string id = runningMatch();
    const LocalMatchFile before = read(folderA, id);
    send("A", id, "turn 2 of Anna");
    ticks(5);
    ASSERT_EQ("turn 2 of Anna", dataIn(folderB, id));
    playerA.take();
    playerB.take();
    const LocalMatchFile sibling = turnOver(before, 9, 's', 1);
    ASSERT_EQ(read(folderA, id).revision, sibling.revision);
    ASSERT_NE(read(folderA, id).writeId, sibling.writeId);
    copyEvery = 0;
    writeFile(LocalMatchFile::pathFor(folderA, id), sibling.encode());
    ticks(2);
    for (int pass = 0; pass < 4; ++pass) {
        copy();
        ticks(2);
    }
    EXPECT_EQ(Strings{"A lost " + id}, notices) << "Anna is told once, Bo not at all";
    for (const std::string& folder : {folderA, folderB}) {
        EXPECT_TRUE(read(folder, id).isSameRevision(sibling)) << "one line: " << folder;
    }
    playerB.take();
    send("B", id, "turn 2 of Bo");
    EXPECT_EQ(Strings{"sent " + id}, playerB.take());
    for (int pass = 0; pass < 3; ++pass) {
        copy();
        ticks(2);
    }
    for (const std::string& folder : {folderA, folderB}) {
        EXPECT_EQ("turn 2 of Bo", dataIn(folder, id)) << "Bo's sent turn reached " << folder;
    }
    EXPECT_TRUE(has(playerA.take(), "received " + id));
    send("A", id, "turn 3 of Anna");
    EXPECT_TRUE(has(playerA.take(), "sent " + id));
    for (int pass = 0; pass < 3; ++pass) {
        copy();
        ticks(2);
    }
    EXPECT_EQ("turn 3 of Anna", dataIn(folderB, id));
    EXPECT_TRUE(has(playerB.take(), "received " + id));
    EXPECT_EQ(Strings{"A lost " + id}, notices);
}

// Anna's turn loses to another write over the same revision that leaves the match on her turn with
// the state she played on (the folder's line stands). Her copy makes her turn again on it while it
// still knows the change; after a restart it no longer does, and offers her the turn again with a
// notice instead, on the state she played it on.
TEST_F(LocalMatchSyncTest, AnOwnTurnLostToAnotherLineIsMadeAgainOrOfferedAgain)
{
    for (bool restarted : {false, true}) {
        SCOPED_TRACE(restarted ? "after a restart" : "while the copy runs");
        TearDown();
        SetUp();
        const std::string id = runningMatch();
        copyEvery = 0;
        const LocalMatchFile before = read(folderA, id);
        send("A", id, "turn 2 of Anna");
        if (restarted) {
            restart();
            ticks(1);
        }
        playerA.take();
        notices.clear();
        LocalMatchFile other = before;
        other.becomeNextRevisionOf(before, true);
        writeFile(LocalMatchFile::pathFor(folderA, id), other.encode());
        ticks(2);
        if (!restarted) {
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ("turn 2 of Anna", dataIn(folderA, id)) << "made again";
            EXPECT_TRUE(read(folderA, id).descendsFrom(other));
            continue;
        }
        EXPECT_EQ(Strings{"A again " + id}, notices);
        EXPECT_TRUE(read(folderA, id).isSameRevision(other));
        const std::vector<LocalMatchFile> listedA = backend("A")->playerMatches();
        ASSERT_EQ(1u, listedA.size());
        EXPECT_EQ(0, listedA[0].activeIndex) << "on Anna's turn again";
        EXPECT_EQ("turn 1 of Bo", std::string(listedA[0].data.begin(), listedA[0].data.end()));
        send("A", id, "turn 2 of Anna, again");
        EXPECT_TRUE(has(playerA.take(), "sent " + id));
        EXPECT_EQ("turn 2 of Anna, again", dataIn(folderA, id));
    }
}

// A line that parts further back than the last revision is no sync conflict's: written into the
// folder, it is written over with the revision the copy holds, and the match plays on.
TEST_F(LocalMatchSyncTest, ALineThatPartsFurtherBackIsWrittenOver)
{
    const std::string id = runningMatch();
    copyEvery = 0;
    const LocalMatchFile twoBack = read(folderA, id);
    send("A", id, "turn 2 of Anna");
    const LocalMatchFile last = read(folderA, id);
    // The revision before Bo's first turn, as its line names it.
    LocalMatchFile threeBack = twoBack;
    ASSERT_FALSE(twoBack.ancestors.empty());
    threeBack.revision = twoBack.revision - 1;
    threeBack.writeId = twoBack.ancestors.front();
    threeBack.ancestors.erase(threeBack.ancestors.begin());
    LocalMatchFile forged = threeBack;
    forged.becomeNextRevisionOf(threeBack, true);
    forged.data.assign(5, 'f');
    LocalMatchFile deeper = forged;
    deeper.becomeNextRevisionOf(forged, true);
    deeper.data.assign(6, 'g');
    // Parted before Bo's first turn, two revisions back from Anna's second, and one ahead of it.
    LocalMatchFile ahead = deeper;
    ahead.becomeNextRevisionOf(deeper, true);
    ASSERT_TRUE(ahead.forksFrom(last));
    writeFile(LocalMatchFile::pathFor(folderA, id), ahead.encode());
    ticks(2);
    EXPECT_TRUE(read(folderA, id).isSameRevision(last)) << "written over";
    EXPECT_EQ(Strings{"A repaired " + id}, notices);
}

// Anna joined Bo's match after his first turn, which her copy has not checked yet. A leave of hers
// that another copy writes goes back with the match as it stood, Bo's first turn and all, not as a
// match without a turn (which is how a refused first turn goes back).
TEST_F(LocalMatchSyncTest, AForgedLeaveOfAJoinedMatchGoesBackWithTheTurnItHeld)
{
    signIn(true);
    const std::string id = start("B", 1);
    send("B", id, "turn 1 of Bo");
    backend("A")->setChecksTurns(true);
    ASSERT_EQ(id, start("A", 2));
    ticks(1);
    LocalMatchFile forged;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folderA, id, false, [](LocalMatchFile& match) {
        match.status = LocalMatchFile::STATUS_ENDED;
        match.participants[1].state = MultiplayerBackendLocal::PARTICIPANT_LEFT;
        match.participants[0].state = MultiplayerBackendLocal::PARTICIPANT_WON;
        return true;
    }, forged));
    ticks(2);
    const LocalMatchFile now = read(folderA, id);
    EXPECT_EQ(forged.writeId, now.returnedWrite);
    EXPECT_FALSE(now.isOver());
    EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_ACTIVE, now.participants[1].state);
    EXPECT_EQ("turn 1 of Bo", dataIn(folderA, id));
    EXPECT_EQ(1, now.activeIndex) << "on Anna's turn, as it stood";
    EXPECT_EQ(Strings{"A repaired " + id}, notices);
}

// A surrender or a leave reaches the other copy whoever opened the match and whoever gives up:
// also when the result names the loser by no id the match knows (as a copy that took its side late
// did). Each then takes the ended match off his own list, the other's list keeping it until he
// does too.
TEST_F(LocalMatchSyncTest, ASurrenderOrLeaveAndTheRemovalsReachTheOtherCopyWhateverTheOrderOfJoins)
{
    enum How { SURRENDER, SURRENDER_NAMED_BY_NO_ID, LEAVE };
    struct Case {
        const char* opener;
        bool openerGivesUp;
        How how;
    };
    const Case cases[] = {
        {"A", false, SURRENDER},
        {"A", true, SURRENDER},
        {"B", false, SURRENDER},
        {"B", true, SURRENDER},
        {"A", false, SURRENDER_NAMED_BY_NO_ID},
        {"B", true, SURRENDER_NAMED_BY_NO_ID},
        {"A", false, LEAVE},
        {"A", true, LEAVE},
        {"B", false, LEAVE},
        {"B", true, LEAVE},
    };
    for (const Case& entry : cases) {
        const std::string opener = entry.opener;
        const std::string joiner = opener == "A" ? "B" : "A";
        const std::string loser = entry.openerGivesUp ? opener : joiner;
        const std::string winner = loser == "A" ? "B" : "A";
        const char* how[] = {"gives up", "gives up, named by no id", "leaves"};
        SCOPED_TRACE(opener + " opens, " + loser + " " + how[entry.how]);
        TearDown();
        SetUp();
        signIn(false);
        const std::string id = start(opener, 1);
        send(opener, id, "turn of the opener");
        ticks(5);
        EXPECT_EQ(id, start(joiner, 2));
        ticks(5);
        playerA.take();
        playerB.take();
        const std::string loserId = loser == opener ? "p0" : "p1";
        const std::string winnerId = loser == opener ? "p1" : "p0";
        if (entry.how == LEAVE) {
            manager->leaveTurnBasedGame(id, loser);
            frames(2);
            EXPECT_EQ(Strings{"left " + id}, recorder(loser).take());
        } else {
            MultiplayerParticipantResult* won =
                MultiplayerParticipantResult::create(winnerId, MultiplayerTypes::MATCH_RESULT_WON);
            MultiplayerParticipantResult* lost = MultiplayerParticipantResult::create(
                entry.how == SURRENDER ? loserId : "", MultiplayerTypes::MATCH_RESULT_LOST);
            manager->finishTurnBasedGame(id, 3, "end", {won, lost}, loser);
            won->release();
            lost->release();
            frames(2);
            EXPECT_EQ(Strings{"finished " + id}, recorder(loser).take());
        }
        ticks(6);
        EXPECT_TRUE(has(recorder(winner).take(), "received " + id));
        const int lost = entry.how == LEAVE ? MultiplayerBackendLocal::PARTICIPANT_LEFT
                                            : MultiplayerBackendLocal::PARTICIPANT_LOST_COMPLETED;
        for (const std::string& folder : {folderA, folderB}) {
            const LocalMatchFile match = read(folder, id);
            EXPECT_TRUE(match.isOver());
            EXPECT_EQ(lost, match.participants[static_cast<size_t>(match.indexOfParticipant(loserId))].state);
            EXPECT_EQ(MultiplayerBackendLocal::PARTICIPANT_WON,
                      match.participants[static_cast<size_t>(match.indexOfParticipant(winnerId))].state);
        }
        EXPECT_EQ(entry.how == LEAVE ? MultiplayerTypes::GAME_STATE_ENDED : MultiplayerTypes::GAME_STATE_OVER,
                  manager->getMatch(id)->getGameState());
        // The loser takes it off his list first, then the winner.
        EXPECT_TRUE(backend(loser)->removeMatch(id));
        ticks(6);
        EXPECT_TRUE(listed(loser).empty());
        EXPECT_EQ(Strings{id}, listed(winner)) << "still on the other's list";
        EXPECT_TRUE(backend(winner)->removeMatch(id));
        ticks(6);
        EXPECT_TRUE(listed("A").empty());
        EXPECT_TRUE(listed("B").empty());
        for (const std::string& folder : {folderA, folderB}) {
            const LocalMatchFile match = read(folder, id);
            EXPECT_TRUE(match.participants[0].removed && match.participants[1].removed);
        }
    }
}

// A sync tool that met two versions of the match file keeps one and leaves the other beside it as
// a conflict copy. A copy holding the later descendant becomes the match file; one of another line
// is not taken, and the player is told. The copies go once read.
TEST_F(LocalMatchSyncTest, AConflictCopyIsReadTheLaterDescendantWinsElseThePlayerIsTold)
{
    for (bool descendant : {true, false}) {
        SCOPED_TRACE(descendant ? "the copy descends from the match file" : "the copy is of another line");
        TearDown();
        SetUp();
        const std::string id = runningMatch();
        copyEvery = 0;
        const LocalMatchFile before = read(folderB, id);
        send("A", id, "turn 2 of Anna");
        LocalMatchFile other = before;
        other.becomeNextRevisionOf(before, true);
        other.data.assign(9, 'o');
        const std::vector<char> conflicting = descendant ? fileBytes(LocalMatchFile::pathFor(folderA, id)) : other.encode();
        const std::string name = id + (descendant ? ".sync-conflict-20240101-120000-ABCDEFG.match"
                                                  : " (conflicted copy 2024-01-01 120000).match");
        if (!descendant) {
            // Bo's folder holds Anna's turn already; the copy is a stranger's version of the turn.
            fs::copy_file(LocalMatchFile::pathFor(folderA, id), LocalMatchFile::pathFor(folderB, id),
                          fs::copy_options::overwrite_existing);
            ticks(1);
        }
        playerB.take();
        writeFile(folderB + name, conflicting);
        ticks(2);
        EXPECT_FALSE(fs::exists(folderB + name)) << "read and gone";
        EXPECT_EQ("turn 2 of Anna", dataIn(folderB, id));
        EXPECT_EQ(descendant ? Strings{} : Strings{"B conflict " + id}, notices);
        if (descendant) {
            EXPECT_TRUE(has(playerB.take(), "received " + id));
        }
        EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, manager->getMatch(id)->getGameState()) << "Bo's turn";
    }
}

// The game checks Bo's turns before Anna's copy takes them. A turn it refuses is not taken: Anna's
// copy keeps the match as it was and gives the turn back to Bo, whose copy is told and has the
// match on his turn again, from the state he played it on; the turn he then plays is taken.
TEST_F(LocalMatchSyncTest, ATurnTheCheckRefusesGoesBackToItsPlayer)
{
    const std::string id = runningMatch();
    send("A", id, "turn 2 of Anna");
    ticks(5);
    backend("A")->setChecksTurns(true);
    playerA.take();
    playerB.take();
    send("B", id, "turn 2 of Bo, forged");
    ticks(5);
    EXPECT_TRUE(has(playerA.take(), "received " + id)) << "shown as the folder has it";
    MultiplayerBackendLocal::Claim claim;
    ASSERT_TRUE(backend("A")->pendingClaim(id, claim));
    EXPECT_EQ("turn 2 of Anna", std::string(claim.agreed.begin(), claim.agreed.end()));
    EXPECT_EQ("turn 2 of Bo, forged", std::string(claim.claimed.data.begin(), claim.claimed.data.end()));
    EXPECT_TRUE(backend("A")->settleClaim(id, claim.claimed.revision, claim.claimed.writeId, false));
    EXPECT_FALSE(backend("A")->pendingClaim(id, claim));
    frames(2);
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_REMOTE_TURN, manager->getMatch(id)->getGameState());
    EXPECT_EQ("turn 2 of Anna", std::string(manager->getMatch(id)->getData(), manager->getMatch(id)->getDataSize()));
    ticks(5);
    EXPECT_EQ(Strings{"B returned " + id}, notices);
    EXPECT_TRUE(has(playerB.take(), "received " + id));
    EXPECT_EQ(MultiplayerTypes::GAME_STATE_LOCAL_TURN, manager->getMatch(id)->getGameState()) << "Bo's turn again";
    send("B", id, "turn 2 of Bo");
    EXPECT_EQ(Strings{"sent " + id}, playerB.take());
    ticks(5);
    ASSERT_TRUE(backend("A")->pendingClaim(id, claim));
    EXPECT_EQ("turn 2 of Anna", std::string(claim.agreed.begin(), claim.agreed.end()));
    EXPECT_TRUE(backend("A")->settleClaim(id, claim.claimed.revision, claim.claimed.writeId, true));
    EXPECT_FALSE(backend("A")->pendingClaim(id, claim));
    send("A", id, "turn 3 of Anna");
    EXPECT_TRUE(has(playerA.take(), "sent " + id));
}

// Anna's copy checked Bo's turn and took it; then the folder holds another turn of his over the
// same state, a second write of that moment that the sync kept in its place (also when her game
// started again meanwhile). Every copy goes on from the folder's line: hers checks that turn
// against the state the taken one was checked against, never leaving the match unchecked, and
// takes it, or gives it back when it does not follow.
TEST_F(LocalMatchSyncTest, ASecondTurnOverTheStateOfATakenOneIsCheckedAgainstThatStateAndTheMatchGoesOn)
{
    struct Case {
        bool restartFirst;
        bool follows;
    };
    for (const Case& entry : {Case{false, true}, Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(std::string(entry.restartFirst ? "after a restart, " : "") +
                     (entry.follows ? "it follows" : "it does not follow"));
        TearDown();
        SetUp();
        const std::string id = runningMatch();
        send("A", id, "turn 2 of Anna");
        ticks(5);
        backend("A")->setChecksTurns(true);
        const LocalMatchFile agreed = read(folderA, id);
        send("B", id, "turn 2 of Bo");
        ticks(5);
        MultiplayerBackendLocal::Claim claim;
        ASSERT_TRUE(backend("A")->pendingClaim(id, claim));
        ASSERT_TRUE(backend("A")->settleClaim(id, claim.claimed.revision, claim.claimed.writeId, true));
        if (entry.restartFirst) {
            restart();
            backend("A")->setChecksTurns(true);
            ticks(2);
        }
        playerA.take();
        playerB.take();
        const LocalMatchFile second = turnOver(agreed, 12, 'b', 0);
        ASSERT_EQ(read(folderA, id).revision, second.revision);
        copyEvery = 0;
        for (const std::string& folder : {folderA, folderB}) {
            writeFile(LocalMatchFile::pathFor(folder, id), second.encode());
        }
        ticks(2);
        EXPECT_TRUE(has(playerA.take(), "received " + id));
        ASSERT_TRUE(backend("A")->pendingClaim(id, claim)) << "a claim, checked as the taken turn was";
        EXPECT_EQ("turn 2 of Anna", std::string(claim.agreed.begin(), claim.agreed.end()));
        EXPECT_TRUE(claim.claimed.isSameRevision(second));
        EXPECT_TRUE(backend("A")->settleClaim(id, second.revision, second.writeId, entry.follows));
        EXPECT_FALSE(backend("A")->pendingClaim(id, claim));
        if (entry.follows) {
            send("A", id, "turn 3 of Anna");
            EXPECT_TRUE(has(playerA.take(), "sent " + id)) << "the match goes on";
            copyEvery = 1;
            ticks(3);
            EXPECT_EQ("turn 3 of Anna", dataIn(folderB, id));
            continue;
        }
        const LocalMatchFile returned = read(folderA, id);
        EXPECT_EQ(second.writeId, returned.returnedWrite) << "given back, naming it";
        EXPECT_EQ("turn 2 of Anna", std::string(returned.data.begin(), returned.data.end()));
        EXPECT_EQ(1, returned.activeIndex) << "Bo's turn again";
    }
}

}  // namespace
}  // namespace qvutil
