/*
 * Checks FileUtils and AtomicFile on real files: loading, copying, moving, listing and deleting,
 * and replacing a file only when a commit succeeds. Each test gets its own temporary directory,
 * and path turns a short name into a full one inside it. Results are read back with plain streams,
 * stat and access, so the code under test does not vouch for itself. Only the cleanup relies on
 * FileUtils::deleteDirectory.
 */
#include "game/util/FileUtils.h"

#include "engine/platform/KTFileUtils.h"
#include "game/util/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using ostrevia::FileUtils;

namespace {

class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An array rather than a pointer to a literal, because mkdtemp writes the generated name
        // into it.
        char pattern[] = "/tmp/fileutils-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override { FileUtils::deleteDirectory(root); }

    std::string path(const std::string& name) const { return root + "/" + name; }

    static void writeText(const std::string& file, const std::string& text)
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }

    static std::string readText(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static bool isDirectory(const std::string& p)
    {
        struct stat info;
        return stat(p.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // access follows links, so a link whose target is missing counts as not existing.
    static bool exists(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

    std::string root;
};

} // namespace

TEST_F(FileUtilsTest, LoadFileReadsWholeFilesQuietly)
{
    // The length is given because the text holds a zero byte, at which the plain constructor would
    // stop after "a".
    const std::string bytes("a\0b\r\n", 5);
    writeText(path("data.bin"), bytes);
    EXPECT_EQ(FileUtils::loadFile(path("data.bin")).str(), bytes);

    writeText(path("empty"), "");
    EXPECT_EQ(FileUtils::loadFile(path("empty")).size(), 0u);

    kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
    // The flag lives in a shared object, so it is set first to prove that loading a missing file
    // leaves it on.
    files->setPopupNotify(true);
    const ostrevia::DataBuffer missing = FileUtils::loadFile(path("missing"));
    EXPECT_EQ(missing.size(), 0u);
    EXPECT_EQ(missing.cbegin(), missing.cend());
    EXPECT_TRUE(files->isPopupNotify());
}

TEST_F(FileUtilsTest, CreateDirectoryMakesEveryParentBeforeASlash)
{
    // The part after the last slash is taken as a file name: this call makes x and x/y but not z.
    // The call with a closing slash makes z too.
    EXPECT_TRUE(FileUtils::createDirectory(path("x/y/z")));
    EXPECT_TRUE(isDirectory(path("x/y")));
    EXPECT_FALSE(exists(path("x/y/z")));
    EXPECT_TRUE(FileUtils::createDirectory(path("x/y/z/")));
    EXPECT_TRUE(isDirectory(path("x/y/z")));
    // Existing directories are no failure.
    EXPECT_TRUE(FileUtils::createDirectory(path("x/y/z/")));

    writeText(path("plain"), "file");
    // A regular file stands where a parent directory is needed, so this must fail.
    EXPECT_FALSE(FileUtils::createDirectory(path("plain/sub/")));
}

TEST_F(FileUtilsTest, CopyFileReportsWhatHappened)
{
    const std::string bytes("head\0tail\xff", 10);
    writeText(path("source"), bytes);
    EXPECT_TRUE(FileUtils::copyFile(path("source"), path("copy")));
    EXPECT_EQ(readText(path("copy")), bytes);
    // No temporary file may stay beside the target after a successful copy.
    EXPECT_FALSE(exists(path("copy.tmp")));

    writeText(path("empty"), "");
    // The target holds ten bytes from the copy before, so an empty source must really replace it,
    // not be skipped.
    EXPECT_TRUE(FileUtils::copyFile(path("empty"), path("copy")));
    EXPECT_TRUE(exists(path("copy")));
    EXPECT_EQ(readText(path("copy")), "");

    // Copying a file onto itself is refused, and the source must keep its bytes.
    EXPECT_FALSE(FileUtils::copyFile(path("source"), path("source")));
    EXPECT_EQ(readText(path("source")), bytes);
    EXPECT_FALSE(FileUtils::copyFile(path("missing"), path("other")));
    // A missing source must not leave an empty target behind.
    EXPECT_FALSE(exists(path("other")));
    EXPECT_FALSE(FileUtils::copyFile(path("source"), path("no/such/dir/target")));
}

TEST_F(FileUtilsTest, MoveDeleteAndList)
{
    ASSERT_TRUE(FileUtils::createDirectory(path("dir/sub/deeper/")));
    writeText(path("dir/a"), "1");
    writeText(path("dir/b"), "2");
    writeText(path("dir/sub/c"), "3");
    // The link leads back to the test's root, so a delete that followed it would remove
    // everything, including the directory being deleted.
    ASSERT_EQ(symlink(root.c_str(), path("dir/link").c_str()), 0);

    std::vector<std::string> files = FileUtils::listFiles(path("dir"));
    // The order in which a file system lists a directory is not fixed, so the result is sorted
    // before comparing.
    std::sort(files.begin(), files.end());
    // Neither the subdirectory nor the link is listed, and the names carry the directory's path
    // although it was given without a slash.
    EXPECT_EQ(files, (std::vector<std::string>{path("dir/a"), path("dir/b")}));
    EXPECT_EQ(FileUtils::listFiles(path("dir/")), FileUtils::listFiles(path("dir/")));
    EXPECT_EQ(FileUtils::listDirectories(path("dir/")), std::vector<std::string>{path("dir/sub")});
    EXPECT_TRUE(FileUtils::listFiles(path("missing")).empty());

    EXPECT_TRUE(FileUtils::moveFile(path("dir/a"), path("moved")));
    // The source is gone after the first move; the failed second one must leave the moved file in
    // place for the delete below.
    EXPECT_FALSE(FileUtils::moveFile(path("dir/a"), path("moved")));
    EXPECT_TRUE(FileUtils::deleteFile(path("moved")));
    EXPECT_FALSE(FileUtils::deleteFile(path("moved")));
    // The moved directory still holds c and deeper, so the delete that follows has to work through
    // nested content.
    EXPECT_TRUE(FileUtils::moveDirectory(path("dir/sub"), path("sub")));
    EXPECT_TRUE(FileUtils::deleteDirectory(path("sub")));
    EXPECT_FALSE(exists(path("sub")));

    // The link is left alone, so its directory stays and nothing behind the link is touched.
    EXPECT_FALSE(FileUtils::deleteDirectory(path("dir")));
    EXPECT_TRUE(exists(path("dir/link")));
    // A false result does not mean that nothing was deleted: b is already gone.
    EXPECT_FALSE(exists(path("dir/b")));
    unlink(path("dir/link").c_str());
    EXPECT_TRUE(FileUtils::deleteDirectory(path("dir")));
}

TEST_F(FileUtilsTest, AtomicFileReplacesOnlyOnCommit)
{
    writeText(path("save"), "old");
    {
        // The inner scope destroys the object without a commit, so the half-written text must
        // vanish and the old file stay.
        ostrevia::AtomicFile file;
        ASSERT_TRUE(file.open(path("save")));
        *file.getStream() << "half";
    }
    EXPECT_EQ(readText(path("save")), "old");
    EXPECT_FALSE(exists(path("save.tmp")));

    ostrevia::AtomicFile file;
    ASSERT_TRUE(file.open(path("save")));
    *file.getStream() << "new";
    EXPECT_EQ(readText(path("save")), "old");
    EXPECT_TRUE(file.commit());
    EXPECT_EQ(readText(path("save")), "new");
    // A commit uses up the open file, so a second one without a new open fails.
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.open(path("no/such/dir/file")));
}

TEST_F(FileUtilsTest, AtomicFileKeepsTheReplacedFileAsBackupWhenAsked)
{
    ostrevia::AtomicFile file;
    // Set once, before the first open; the loop below relies on it holding for later files too.
    file.setKeepsBackup(true);
    ASSERT_TRUE(file.open(path("save")));
    *file.getStream() << "first";
    ASSERT_TRUE(file.commit());
    // The first commit replaced nothing, so there is nothing to back up.
    EXPECT_FALSE(exists(path("save.bak")));
    for (const char* text : {"second", "third"}) {
        ASSERT_TRUE(file.open(path("save")));
        *file.getStream() << text;
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ(readText(path("save")), "third");
    // Only the version replaced last is kept: "first" was the backup after the second commit and
    // gave way to "second" at the third.
    EXPECT_EQ(readText(path("save.bak")), "second");
}

TEST_F(FileUtilsTest, AtomicFileReportsAFullDisk)
{
    if (!exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // The link stands at the temporary name, so what is written goes to /dev/full, where writes
    // fail for lack of space.
    ASSERT_EQ(symlink("/dev/full", path("full.tmp").c_str()), 0);
    ostrevia::AtomicFile file;
    ASSERT_TRUE(file.open(path("full")));
    *file.getStream() << std::string(100000, 'x');
    // The result of the stream output is not looked at, so commit is the place where the failure
    // must surface, and it must not create the target.
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(exists(path("full")));
}
