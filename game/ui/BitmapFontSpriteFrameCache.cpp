/*
 * Creates a cache that lives only until the pool drains unless retained.
 */
#include "game/ui/BitmapFontSpriteFrameCache.h"

namespace ostrevia {

BitmapFontSpriteFrameCache* BitmapFontSpriteFrameCache::create()
{
    auto* cache = new BitmapFontSpriteFrameCache();
    cache->init();
    cache->autorelease();
    return cache;
}

} // namespace ostrevia
