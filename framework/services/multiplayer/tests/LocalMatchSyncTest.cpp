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
#include <fstream>
#include <sys/stat.h>

namespace qvutil {
namespace {

namespace fs = std::filesystem;
using qvplatform::LocalMatchFile;
using qvplatform::MultiplayerBackendLocal;
using qvtest::Strings;
using Notice = MultiplayerBackendLocal::Notice;

// The variant the game passes for the map of online variant 3.
constexpr int kVariant = 8 + 16 * 3;

std::string makeSyncFolder()
{
    std::string pattern = (fs::temp_directory_path() / "qvsync-XXXXXX").string();
    return std::string(mkdtemp(&pattern[0])) + "/";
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
        MultiplayerManager::purgeInstance();
        manager = MultiplayerManager::sharedInstance();
        manager->createModule("A", "local", Framework::PLATFORM_ALL);
        manager->createModule("B", "local", Framework::PLATFORM_ALL);
        manager->addDelegate(&playerA, "A");
        manager->addDelegate(&playerB, "B");
        manager->init();
        backend("A")->setIdentity({"L:a", "Anna"});
        backend("B")->setIdentity({"L:b", "Bo"});
        for (const char* module : {"A", "B"}) {
            const std::string name = module;
            backend(module)->setNoticeHandler([this, name](const Notice& notice) {
                notices.push_back(name + (notice.kind == Notice::JOINED_INSTEAD ? " joined " : " lost ") +
                                  notice.matchId);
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

}  // namespace
}  // namespace qvutil
