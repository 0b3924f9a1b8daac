#pragma once

#include "engine/platform/KTUserDefault.h"
#include "framework/core/Framework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvtest {

// Runs a framework test binary with its writable and caches folders in a fresh temporary folder,
// removed afterwards: the framework's start-up writes its settings and the user defaults there.
inline int runFrameworkTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::string pattern = (std::filesystem::temp_directory_path() / "qvframework-XXXXXX").string();
    if (mkdtemp(&pattern[0]) == nullptr) {
        return 1;
    }
    const std::filesystem::path root = pattern;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    const int result = RUN_ALL_TESTS();
    // Nothing may write into the folders once they are gone.
    qvutil::Framework::shutdown();
    kite::KTUserDefault::purgeSharedUserDefault();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return result;
}

}  // namespace qvtest
