#include "framework/services/multiplayer/platform/LocalMatchFolder.h"

#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/platform/MainQueue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qvplatform {
namespace {

namespace fs = std::filesystem;

// A match folder of its own per test, with a file outside it that nothing may ever write.
class LocalMatchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qvmatchfolder-XXXXXX").string();
        root = mkdtemp(&pattern[0]);
        folder = root + "/matches/";
        fs::create_directory(folder);
        outside = root + "/outside";
        std::ofstream(outside) << "precious";
        view.setPath(folder);
    }
    void TearDown() override
    {
        FolderLock::setWaitLimit(FolderLock::kDefaultWaitLimit);
        LocalMatchFolder::setBackgroundReads(false);
        fs::remove_all(root);
    }

    static LocalMatchFile matchOf(const std::string& id, int64_t revision = 1)
    {
        LocalMatchFile match;
        match.matchId = id;
        match.revision = revision;
        match.status = LocalMatchFile::STATUS_ACTIVE;
        match.participants = {{"p0", "L:a", "Anna", 1, 2}, {"p1", "L:b", "Bo", 2, 2}};
        match.data = {'t', 'u', 'r', 'n'};
        return match;
    }
    void put(const LocalMatchFile& match) const { ASSERT_TRUE(match.write(folder)); }
    std::string outsideText() const
    {
        std::ifstream input(outside);
        return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    }
    void setModified(const std::string& path, time_t seconds) const
    {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW));
    }

    std::string root;
    std::string folder;
    std::string outside;
    LocalMatchFolder view;
};

// Whatever another process plants under a match's name is refused without a read that could
// block or run long: a FIFO nobody writes, a device, an endless file, a file far too large.
TEST_F(LocalMatchFolderTest, PlantedFilesAreRefusedWithoutBlockingOrLongReads)
{
    put(matchOf("good"));
    const struct {
        const char* id;
        std::function<void(const std::string& path)> plant;
    } cases[] = {
        {"fifo", [](const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); }},
        {"zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
        {"linked", [this](const std::string& path) { fs::create_symlink(LocalMatchFile::pathFor(folder, "good"), path); }},
        {"huge",
         [](const std::string& path) {
             std::ofstream(path) << "AVMT";
             fs::resize_file(path, 80u << 20);
         }},
        {"folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const auto& c : cases) {
        c.plant(LocalMatchFile::pathFor(folder, c.id));
    }
    view.look();
    EXPECT_EQ((std::vector<std::string>{"fifo", "folder", "good", "huge", "linked", "zero"}), view.ids());
    ASSERT_NE(nullptr, view.find("good"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(nullptr, view.find(c.id));
        EXPECT_TRUE(view.contains(c.id)) << "refused, but not gone";
        LocalMatchFile direct;
        bool missing = true;
        EXPECT_FALSE(direct.read(folder, c.id, &missing));
        EXPECT_FALSE(missing);
    }
}

TEST_F(LocalMatchFolderTest, AnUnchangedFileIsNotReadAgainAndDamageIsToldOnce)
{
    put(matchOf("kept", 3));
    std::ofstream(LocalMatchFile::pathFor(folder, "broken")) << "AVMT garbage";
    testing::internal::CaptureStdout();
    view.look();
    view.look();
    view.lookAt("broken");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("broken.match is damaged"), log.rfind("broken.match is damaged"));
    EXPECT_NE(std::string::npos, log.find("broken.match is damaged"));

    // The same bytes in place, with size, inode and date as they were: nothing tells a look that
    // the file changed, so it is not read. A new revision is renamed in and is read.
    const std::string path = LocalMatchFile::pathFor(folder, "kept");
    struct stat before;
    ASSERT_EQ(0, stat(path.c_str(), &before));
    std::vector<char> bytes = matchOf("kept", 4).encode();
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).write(bytes.data(), bytes.size());
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
    view.look();
    EXPECT_EQ(3, view.find("kept")->revision);
    put(matchOf("kept", 5));
    view.look();
    EXPECT_EQ(5, view.find("kept")->revision);
    fs::remove(path);
    view.look();
    EXPECT_FALSE(view.contains("kept"));
    EXPECT_EQ(nullptr, view.lookAt("kept"));
}

// The game reads changed files on the worker: a look returns before the reads, the folder answers
// as it was until they come in through the main queue, and a folder gone meanwhile is left alone.
TEST_F(LocalMatchFolderTest, BackgroundReadsReachTheFolderThroughTheMainQueue)
{
    LocalMatchFolder::setBackgroundReads(true);
    put(matchOf("kept", 1));
    view.look();
    put(matchOf("kept", 2));
    put(matchOf("fresh", 1));
    int done = 0;
    view.startLook([&done]() { ++done; });
    view.startLook([&done]() { ++done; });
    EXPECT_EQ(0, done);
    EXPECT_EQ(1, view.find("kept")->revision);
    EXPECT_EQ(nullptr, view.find("fresh"));
    EXPECT_TRUE(view.contains("fresh"));

    view.waitForReads();
    EXPECT_EQ(0, done) << "reads reach the folder on the main thread only";
    MainQueue::run();
    EXPECT_EQ(2, done);
    EXPECT_EQ(2, view.find("kept")->revision);
    ASSERT_NE(nullptr, view.find("fresh"));
    view.startLook([&done]() { ++done; });
    EXPECT_EQ(3, done) << "nothing changed, nothing to wait for";

    // A look that reads in place takes over from a read still on its way.
    put(matchOf("kept", 3));
    view.startLook({});
    put(matchOf("kept", 4));
    EXPECT_EQ(4, view.lookAt("kept")->revision);
    view.waitForReads();
    MainQueue::run();
    EXPECT_EQ(4, view.find("kept")->revision);

    {
        LocalMatchFolder gone;
        gone.setPath(folder);
        gone.startLook([]() { ADD_FAILURE() << "a folder that is gone is told nothing"; });
        gone.waitForReads();
    }
    MainQueue::run();
}

// Dates past 2262 do not fit nanoseconds in 64 bits; dates before 1970 are negative.
TEST_F(LocalMatchFolderTest, FilesDatedFarAwayAreLookedAtLikeAnyOther)
{
    for (const time_t seconds : {static_cast<time_t>(10413792000), static_cast<time_t>(-86400)}) {
        SCOPED_TRACE(seconds);
        put(matchOf("dated"));
        setModified(LocalMatchFile::pathFor(folder, "dated"), seconds);
        view.look();
        view.look();
        ASSERT_NE(nullptr, view.find("dated"));
        put(matchOf("dated", 2));
        setModified(LocalMatchFile::pathFor(folder, "dated"), seconds);
        view.look();
        EXPECT_EQ(2, view.find("dated")->revision);
    }
}

// A revision at the end of the range is not raised: wrapped to a negative number, it would make
// every copy refuse the match.
TEST_F(LocalMatchFolderTest, ARevisionAtItsLimitIsNotRaised)
{
    const int64_t last = std::numeric_limits<int64_t>::max();
    put(matchOf("late", last - 1));
    const auto addTurn = [](LocalMatchFile& match) {
        match.data.push_back('x');
        return true;
    };
    LocalMatchFile result;
    ASSERT_EQ(LocalMatchFile::Result::WRITTEN, LocalMatchFile::update(folder, "late", false, addTurn, result));
    EXPECT_EQ(last, result.revision);
    EXPECT_EQ(LocalMatchFile::Result::REFUSED, LocalMatchFile::update(folder, "late", false, addTurn, result));
    LocalMatchFile read;
    ASSERT_TRUE(read.read(folder, "late", nullptr));
    EXPECT_EQ(last, read.revision);
    EXPECT_EQ(5u, read.data.size()) << "the refused change is not written";
}

// Symlinks planted at the lock's name or at a temporary's name are never written through; the
// lock is made anew and leftover temporaries go.
TEST_F(LocalMatchFolderTest, PlantedSymlinksAreNeverWrittenThrough)
{
    put(matchOf("shared"));
    fs::create_symlink(outside, folder + LocalMatchFile::kLockFile);
    fs::create_symlink(outside, LocalMatchFile::pathFor(folder, "shared") + ".tmp");
    LocalMatchFile result;
    EXPECT_EQ(LocalMatchFile::Result::WRITTEN,
              LocalMatchFile::update(folder, "shared", false, [](LocalMatchFile&) { return true; }, result));
    EXPECT_EQ(2, result.revision);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + LocalMatchFile::kLockFile)));
    {
        const FolderLock lock = LocalMatchFile::lockFolder(folder);
        ASSERT_TRUE(lock.isLocked());
        view.removeStaleTemporaries();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(LocalMatchFile::pathFor(folder, "shared") + ".tmp")));
    EXPECT_EQ("precious", outsideText());
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(std::string::npos, entry.path().string().find(".tmp")) << entry.path();
    }
}

// Another process may hold the lock for good: a write gives up instead of freezing the game.
TEST_F(LocalMatchFolderTest, ALockHeldElsewhereFailsTheWriteInsteadOfWaitingForIt)
{
    put(matchOf("held"));
    const FolderLock holder = LocalMatchFile::lockFolder(folder);
    ASSERT_TRUE(holder.isLocked());
    FolderLock::setWaitLimit(0);
    LocalMatchFile result;
    EXPECT_EQ(LocalMatchFile::Result::FAILED,
              LocalMatchFile::update(folder, "held", false, [](LocalMatchFile&) { return true; }, result));
    LocalMatchFile read;
    ASSERT_TRUE(read.read(folder, "held", nullptr));
    EXPECT_EQ(1, read.revision);
}

}  // namespace
}  // namespace qvplatform
