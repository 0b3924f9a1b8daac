#ifndef ASHVALE_UI_TESTS_BUNDLESHEETS_H
#define ASHVALE_UI_TESTS_BUNDLESHEETS_H

// Loads sheets of the bundle built beside the test binary, so layout tests measure the art the
// game ships rather than stand-in frames.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/render/KTSpriteFrameCache.h"

namespace ashvale {
namespace test {

// Adds each "gfx/<name>.plist" of the built bundle to the frame cache; false when one is missing.
inline bool loadBundleSheets(std::initializer_list<const char*> names)
{
    const std::filesystem::path resources = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    for (const char* name : names) {
        const std::filesystem::path plist = resources / "gfx" / (std::string(name) + ".plist");
        if (!std::filesystem::exists(plist)) {
            return false;
        }
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.string().c_str());
    }
    return true;
}

} // namespace test
} // namespace ashvale

#endif
