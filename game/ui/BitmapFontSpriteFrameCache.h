#ifndef OSTREVIA_BITMAPFONTSPRITEFRAMECACHE_H
#define OSTREVIA_BITMAPFONTSPRITEFRAMECACHE_H

#include "engine/render/KTSpriteFrameCache.h"

namespace ostrevia {

// An ordinary frame cache that is not the shared one, so that a font's glyph frames never mix
// with the frames of the game's sheets.
class BitmapFontSpriteFrameCache : public kite::KTSpriteFrameCache
{
public:
    static BitmapFontSpriteFrameCache* create();
};

} // namespace ostrevia

#endif
