// Sprite-sheet property lists (every format version), read into the sprite-frame cache with the
// sheet image "sheet.png" beside them.

#include "FuzzSupport.h"

#include "engine/render/KTSpriteFrameCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    static const std::string image = fuzzsupport::writeImage("sheet.png");
    std::string path = fuzzsupport::writeFile("sheet.plist", data, size);
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(path.c_str());
    cache->spriteFrameByName("a.png");
    cache->removeSpriteFrames();
    cache->addSpriteFramesWithFile(path.c_str(), image.c_str());
    cache->removeSpriteFrames();
    fuzzsupport::drainPool();
    return 0;
}
