// Text atlases (".atlas") from the bundle.
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/extensions/SpriteSheetParser_LibGDX.h"
#include "fuzz/FuzzSheetSupport.h"

// Parses the input as a sheet into a cache and a texture made afresh for each call, so one input's
// frames are not in the next one's cache.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string base = fuzzing::writeSheet(data, size, ".atlas");
    auto* cache = new kite::KTSpriteFrameCache();
    cache->init();
    auto* texture = new fuzzing::SizedTexture();
    SpriteSheetParser_LibGDX::parse(base.c_str(), texture, cache, 0);
    texture->release();
    cache->release();
    return 0;
}
