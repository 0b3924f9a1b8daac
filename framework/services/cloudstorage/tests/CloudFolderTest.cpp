/*
 * Tests the file layer below the cloud folder backend: bounded reads, replacing writes, cleanup of
 * temporaries, the folder lock and the snapshot file's revision counter. Each fixture test works
 * in a fresh temporary folder that is removed afterwards. The contention test forks real
 * processes, which share nothing with the parent but the folder and report only a count of
 * failures as their exit code.
 */
#include "framework/services/cloudstorage/platform/CloudFolder.h"

#include "framework/services/cloudstorage/platform/CloudSnapshotFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qvplatform {
namespace {

namespace fs = std::filesystem;

// Follows links and gives an empty string for a file that cannot be opened, so a test that cares
// about links has to check for them separately.
std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class CloudFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable buffer and `pattern` holds the
        // real name afterwards.
        std::string pattern = (fs::temp_directory_path() / "cloudfolder-test-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Reads into the shared `bytes`, so each call's contents have to be checked before the next
    // call.
    CloudFolder::Read read(const fs::path& path, size_t maxSize = 64)
    {
        return CloudFolder::readFile(path.string(), maxSize, bytes);
    }

    fs::path folder;
    std::vector<char> bytes;
};

TEST_F(CloudFolderTest, OnlyRegularFilesWithinTheLimitAreRead)
{
    writeText(folder / "plain", "hello");
    EXPECT_EQ(CloudFolder::Read::OK, read(folder / "plain"));
    EXPECT_EQ("hello", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(CloudFolder::Read::MISSING, read(folder / "absent"));

    // One byte over the default limit of 64. The link below points to a small readable file, so
    // only its being a link can get it refused.
    writeText(folder / "large", std::string(65, 'x'));
    fs::create_symlink(folder / "plain", folder / "link");
    // /dev/zero never ends, and opening a fifo without a writer normally blocks; a reader that got
    // either wrong would hang here rather than fail.
    fs::create_symlink("/dev/zero", folder / "zero");
    ASSERT_EQ(0, mkfifo((folder / "fifo").c_str(), 0600));
    fs::create_directory(folder / "directory");
    // Each is refused at once: none is followed, none blocks, none is read past the limit.
    for (const char* name : {"large", "link", "zero", "fifo", "directory"}) {
        EXPECT_EQ(CloudFolder::Read::REFUSED, read(folder / name)) << name;
        EXPECT_TRUE(bytes.empty()) << name;
    }
}

TEST_F(CloudFolderTest, WritesReplaceAPlantedLinkInsteadOfWritingThroughIt)
{
    writeText(folder / "victim", "keep");
    fs::create_symlink(folder / "victim", folder / "s.snapshot");
    ASSERT_TRUE(CloudFolder::writeFile((folder / "s.snapshot").string(), "new", 3));
    EXPECT_EQ("keep", readText(folder / "victim"));
    // readText would follow a link, so the contents alone do not prove that the name itself was
    // replaced.
    EXPECT_FALSE(fs::is_symlink(folder / "s.snapshot"));
    EXPECT_EQ("new", readText(folder / "s.snapshot"));
}

TEST_F(CloudFolderTest, StaleTemporariesOfOursGoAndOtherFilesStay)
{
    writeText(folder / "s.snapshot.4242-9f3ac01.tmp", "dead writer");
    // Shares only the ".tmp" ending with the stale file; that alone must not be enough to delete
    // it.
    writeText(folder / "notes.tmp", "someone else's");
    writeText(folder / "s.snapshot", "kept");
    CloudFolder::removeStaleTemporaries(folder.string());
    EXPECT_FALSE(fs::exists(folder / "s.snapshot.4242-9f3ac01.tmp"));
    EXPECT_TRUE(fs::exists(folder / "notes.tmp"));
    EXPECT_TRUE(fs::exists(folder / "s.snapshot"));
}

TEST_F(CloudFolderTest, TheLockIsExclusiveAndFreedWithItsHolder)
{
    // With no waiting, the second attempt answers at once. The limit is static and outlives the
    // test, so it is put back at the end.
    FolderLock::setWaitLimit(0);
    {
        const FolderLock first = CloudFolder::lock(folder.string());
        ASSERT_TRUE(first.isLocked());
        EXPECT_FALSE(CloudFolder::lock(folder.string()).isLocked());
    }
    const FolderLock again = CloudFolder::lock(folder.string());
    EXPECT_TRUE(again.isLocked());
    FolderLock::setWaitLimit(FolderLock::kDefaultWaitLimit);
}

// Runs `work` in a child process, as another copy of the game; its exit code is what it answers.
pid_t runCopy(const std::function<int()>& work)
{
    const pid_t child = fork();
    if (child == 0) {
        // _exit keeps the child from running the parent's exit handlers and the rest of the tests.
        // An exit status holds 8 bits, so without the cap 256 failures would read as 0.
        _exit(std::min(work(), 255));
    }
    return child;
}

// Gives -1 for a child that was killed by a signal, so a crash cannot pass for zero failures.
int answerOf(pid_t child)
{
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Two copies of the game raise one snapshot's revision at the same time while a third reads it
// under its final name: every write lands, none is lost, and no read finds a torn file.
TEST_F(CloudFolderTest, TwoWritersNeverFailTearOrLoseARevision)
{
    // In memory where there is such a folder: the point is the lock and the renames, not the disk.
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) {
        std::string pattern = "/dev/shm/cloudfolder-writers-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        // TearDown removes only the current `folder`, so the one from SetUp has to go before it is
        // replaced.
        fs::remove_all(folder);
        folder = pattern;
    }
    const std::string path = (folder / "s.snapshot").string();
    const std::string done = (folder / "done").string();
    const int writesEach = 300;
    auto writer = [&](char mark) {
        int failed = 0;
        for (int write = 0; write < writesEach; ++write) {
            // Held over the read, the raise and the write. Without it both writers could read
            // revision 5 and both store 6, losing one. It is freed at the end of each round, also
            // on `continue`.
            const FolderLock lock = CloudFolder::lock(folder.string());
            CloudSnapshotFile file;
            bool missing = false;
            if (!lock.isLocked() || (!file.read(path, &missing) && !missing)) {
                ++failed;
                continue;
            }
            // Sets the revision after the given one: 0 gives 1 for the first write, 41 gives 42.
            file.followRevision(missing ? 0 : file.revision);
            file.description = std::string(1, mark) + std::to_string(write);
            file.data.assign(static_cast<size_t>(1000 + write), mark);
            failed += file.write(path) ? 0 : 1;
        }
        return failed;
    };
    // Takes no lock on purpose: a read must find either a whole file or none while the writers
    // replace it.
    const pid_t reader = runCopy([&] {
        int torn = 0;
        while (!fs::exists(done)) {
            CloudSnapshotFile file;
            bool missing = false;
            torn += !file.read(path, &missing) && !missing ? 1 : 0;
        }
        return torn;
    });
    const pid_t a = runCopy([&] { return writer('a'); });
    const pid_t b = runCopy([&] { return writer('b'); });
    EXPECT_EQ(0, answerOf(a));
    EXPECT_EQ(0, answerOf(b));
    // Ends the reader's loop. The checks above are EXPECT, not ASSERT, so this line is reached
    // even when a writer failed; otherwise the reader would run on forever.
    writeText(done, "");
    EXPECT_EQ(0, answerOf(reader));

    CloudSnapshotFile last;
    bool missing = false;
    ASSERT_TRUE(last.read(path, &missing));
    // Every successful write adds exactly one, so 300 from each writer must end at 600; a lost
    // update would leave less.
    EXPECT_EQ(2 * writesEach, last.revision);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    // No temporary may be left over. The list is compared in sorted order, so the lock file's name
    // has to sort after "s.snapshot".
    EXPECT_EQ((std::vector<std::string>{"done", "s.snapshot", CloudFolder::kLockFile}), left);
}

TEST(CloudSnapshotFileTest, TheRevisionCounterStopsAtItsEndAndEveryWriteIsNew)
{
    CloudSnapshotFile file;
    // At the largest value the counter stays where it is instead of overflowing. Two writes can
    // then share a revision, and only writeId tells them apart.
    file.followRevision(INT64_MAX);
    EXPECT_EQ(INT64_MAX, file.revision);
    CloudSnapshotFile next = file;
    next.followRevision(file.revision);
    EXPECT_EQ(INT64_MAX, next.revision);
    EXPECT_FALSE(next.isSameRevision(file));
    EXPECT_NE(0u, next.writeId);

    next.followRevision(41);
    EXPECT_EQ(42, next.revision);
    CloudSnapshotFile copy;
    const std::vector<char> encoded = next.encode();
    ASSERT_TRUE(copy.decode(encoded.data(), encoded.size(), "copy"));
    EXPECT_TRUE(copy.isSameRevision(next));

    // encode accepts a negative revision; decode is what refuses it.
    next.revision = -1;
    const std::vector<char> negative = next.encode();
    EXPECT_FALSE(copy.decode(negative.data(), negative.size(), "negative"));
}

}  // namespace
}  // namespace qvplatform
