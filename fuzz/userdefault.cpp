// The user defaults store (a property list in the writable folder) and the old preference file
// (XML in the caches folder) whose values move into the store when read.

#include "FuzzSupport.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    static const fs::path root = [] {
        fs::path folder = fuzzsupport::folder();
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        return folder;
    }();
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    std::error_code ignored;
    fs::remove_all(root / "data", ignored);
    fs::remove_all(root / "cache", ignored);
    kite::KTFileUtils::purgeFileUtils();
    std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    kite::KTUserDefault::initXMLFilePath();
    const std::string& oldFile = kite::KTUserDefault::getXMLFilePath();
    fs::create_directories(fs::path(writable), ignored);
    fs::create_directories(fs::path(oldFile).parent_path(), ignored);
    // The selector's low bit picks which of the two files the input becomes.
    std::string target = (input.selector & 1) ? oldFile : (fs::path(writable) / "UserDefaults.plist").string();
    std::ofstream(target, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(input.data), static_cast<std::streamsize>(input.size));
    kite::KTUserDefault* defaults = kite::KTUserDefault::sharedUserDefault();
    static const char* const keys[] = {"music", "level", "volume", "name", "gamma", "a"};
    for (const char* key : keys) {
        defaults->getBoolForKey(key);
        defaults->getIntegerForKey(key);
        defaults->getFloatForKey(key);
        defaults->getDoubleForKey(key);
        defaults->getStringForKey(key);
    }
    defaults->setIntegerForKey("level", 3);
    kite::KTUserDefault::purgeSharedUserDefault();
    fuzzsupport::drainPool();
    return 0;
}
