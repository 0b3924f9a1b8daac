/*
 * Provides the fixture for tests that write files: it redirects the data and cache variables to a
 * new folder, then drops the engine's shared objects so that they are built again under the new
 * paths. The teardown drops them once more and deletes the folder.
 */
#ifndef QVINTERNAL_PLATFORM_TESTS_TEMPORARYWRITABLEFOLDER_H
#define QVINTERNAL_PLATFORM_TESTS_TEMPORARYWRITABLEFOLDER_H

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvtest {

// Points the writable and caches folders at a fresh temporary folder for each test.
class TemporaryWritableFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer, not a
        // temporary's c_str().
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-platform-XXXXXX").string();
        root_ = mkdtemp(&pattern[0]);
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        // Comes after setenv, so that shared objects left from an earlier test can't keep its
        // paths.
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
    }
    void TearDown() override
    {
        // The shared objects go before their folder does, and the next test starts without them.
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
        std::filesystem::remove_all(root_);
    }
    std::string writablePath() { return kite::KTFileUtils::sharedFileUtils()->getWritablePath(); }

    std::filesystem::path root_;
};

}  // namespace qvtest

#endif
