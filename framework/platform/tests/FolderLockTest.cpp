#include "framework/platform/FolderLock.h"

#include "framework/services/cloudstorage/platform/CloudFolder.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qvplatform {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A socket file left at `path`, as a process that bound it and died leaves one.
void plantSocket(const fs::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, path.c_str());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    EXPECT_EQ(0, ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    ::close(socket);
}

// A shared folder as the game uses it: the name of its lock file, the lock, and a write made
// under the lock as the game makes one.
struct FolderUser {
    const char* name;
    const char* lockFile;
    std::function<FolderLock(const std::string& folder)> lock;
    std::function<bool(const std::string& folder)> write;
};

const FolderUser kUsers[] = {
    {"cloud folder", CloudFolder::kLockFile, [](const std::string& folder) { return CloudFolder::lock(folder); },
     [](const std::string& folder) {
         const FolderLock lock = CloudFolder::lock(folder);
         return lock.isLocked() && CloudFolder::writeFile(folder + "s.snapshot", "new", 3);
     }},
    {"match folder", LocalMatchFile::kLockFile, [](const std::string& folder) { return LocalMatchFile::lockFolder(folder); },
     [](const std::string& folder) {
         LocalMatchFile written;
         return LocalMatchFile::update(folder, "m", !fs::exists(LocalMatchFile::pathFor(folder, "m")),
                                       [](LocalMatchFile& match) {
                                           match.participants = {{"p0", "L:a", "Anna", 1, 2}, {"p1", "", "", 0, 1}};
                                           match.data.push_back('t');
                                           return true;
                                       },
                                       written) == LocalMatchFile::Result::WRITTEN;
     }},
};

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "folderlock-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        root = pattern;
        folder = root / "shared";
        fs::create_directory(folder);
        std::ofstream(root / "victim") << "keep";
        fs::create_directory(root / "victimFolder");
    }
    void TearDown() override
    {
        FolderLock::setWaitLimit(FolderLock::kDefaultWaitLimit);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path root;
    fs::path folder;
};

// Whatever another process plants under a shared folder's lock file makes way for a regular lock
// file, in every folder the game shares, so no planted entry stops the folder's writes for good;
// nothing it points at or holds is touched, and the new lock keeps other takers out.
TEST_F(FolderLockTest, APlantedEntryAtTheLockFileMakesWayInEverySharedFolder)
{
    const struct {
        const char* name;
        std::function<void(const fs::path& lockFile)> plant;
        // A file the planted folder held, kept aside with it; null for none.
        const char* keptAside;
    } cases[] = {
        {"link to a file", [this](const fs::path& lockFile) { fs::create_symlink(root / "victim", lockFile); }, nullptr},
        {"link to a folder", [this](const fs::path& lockFile) { fs::create_symlink(root / "victimFolder", lockFile); },
         nullptr},
        {"dangling link", [this](const fs::path& lockFile) { fs::create_symlink(root / "nowhere", lockFile); }, nullptr},
        {"fifo", [](const fs::path& lockFile) { ASSERT_EQ(0, mkfifo(lockFile.c_str(), 0600)); }, nullptr},
        {"socket", [](const fs::path& lockFile) { plantSocket(lockFile); }, nullptr},
        {"empty folder", [](const fs::path& lockFile) { fs::create_directory(lockFile); }, nullptr},
        {"folder with a file",
         [](const fs::path& lockFile) {
             fs::create_directory(lockFile);
             std::ofstream(lockFile / "inside") << "mine";
         },
         "inside"},
    };
    const std::string shared = folder.string() + "/";
    for (const FolderUser& user : kUsers) {
        const fs::path lockFile = folder / user.lockFile;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(user.name) + ", " + c.name);
            c.plant(lockFile);
            EXPECT_TRUE(user.write(shared)) << "the write goes through";
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockFile)));
            {
                const FolderLock held = user.lock(shared);
                ASSERT_TRUE(held.isLocked());
                FolderLock::setWaitLimit(0);
                EXPECT_FALSE(user.lock(shared).isLocked()) << "the new lock file locks";
                FolderLock::setWaitLimit(FolderLock::kDefaultWaitLimit);
            }
            EXPECT_EQ("keep", readText(root / "victim"));
            EXPECT_TRUE(fs::is_empty(root / "victimFolder"));
            EXPECT_FALSE(fs::exists(root / "nowhere"));
            const fs::path aside = folder / (std::string(user.lockFile) + ".planted.1");
            if (c.keptAside != nullptr) {
                EXPECT_EQ("mine", readText(aside / c.keptAside));
            }
            fs::remove_all(aside);
            fs::remove(lockFile);
        }
    }
}

}  // namespace
}  // namespace qvplatform
