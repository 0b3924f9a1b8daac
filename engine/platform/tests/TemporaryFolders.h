/*
 * Gives each platform test an empty folder tree and points the engine's shared file utilities at
 * it. SetUp sets the XDG variables first and purges the utilities afterwards, so that the next use
 * builds them from the new values. TearDown purges the shared objects again, so nothing carries
 * over to the next test.
 */
#ifndef KITE_PLATFORM_TESTS_TEMPORARYFOLDERS_H
#define KITE_PLATFORM_TESTS_TEMPORARYFOLDERS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTFileUtilsLinux.h"
#include "engine/platform/KTUserDefault.h"

namespace kitetest {

// One temporary root per test process; it is removed when the process ends.
class TemporaryRoot {
public:
    static const std::filesystem::path& path()
    {
        static TemporaryRoot root;
        return root.m_path;
    }

private:
    TemporaryRoot()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "kite-platform-XXXXXX").string();
        m_path = mkdtemp(&pattern[0]);
    }
    ~TemporaryRoot()
    {
        // The overload with an error code does not throw on a file system error; an exception
        // leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::filesystem::path m_path;
};

inline void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fresh bundle, writable and caches folders for every test, with the file utilities and the
// XDG variables pointing at them.
class TemporaryFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path& root = TemporaryRoot::path();
        std::filesystem::remove_all(root / "bundle");
        std::filesystem::remove_all(root / "data");
        std::filesystem::remove_all(root / "cache");
        std::filesystem::create_directories(root / "bundle");
        bundle = root / "bundle";
        writable = root / "data" / "ashvale";
        caches = root / "cache" / "ashvale";
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        kite::KTFileUtils::purgeFileUtils();
        fileUtils()->setBundlePath(bundle.string());
    }

    void TearDown() override
    {
        // Closing the store writes unsaved values, so it happens while the file utilities still
        // point at the test's folders.
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
    }

    // The cast is not checked, so the shared object has to be the Linux one.
    static kite::KTFileUtilsLinux* fileUtils()
    {
        return static_cast<kite::KTFileUtilsLinux*>(kite::KTFileUtils::sharedFileUtils());
    }

    std::filesystem::path bundle;
    std::filesystem::path writable;
    std::filesystem::path caches;
};

} // namespace kitetest

#endif
