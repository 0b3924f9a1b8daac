// XML sheets (".xml") with polygon outlines from the bundle.
#include "engine/base/KTAutoreleasePool.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/extensions/SpriteSheetParser_SimpleXml.h"
#include "fuzz/FuzzSheetSupport.h"

// Parses one written sheet twice into the same new cache, with 0 and then 1 as the last argument.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string base = fuzzing::writeSheet(data, size, ".xml");
    auto* cache = new kite::KTSpriteFrameCache();
    cache->init();
    auto* texture = new fuzzing::SizedTexture();
    qvutil::SpriteSheetParser_SimpleXml::parse(base.c_str(), texture, cache, 0);
    // The cache still holds whatever the first pass added, so this pass also covers names that are
    // already present.
    qvutil::SpriteSheetParser_SimpleXml::parse(base.c_str(), texture, cache, 1);
    texture->release();
    cache->release();
    kite::KTPoolManager::sharedPoolManager()->pop();
    return 0;
}
