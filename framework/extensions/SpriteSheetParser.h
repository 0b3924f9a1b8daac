#ifndef QVUTIL_SPRITESHEETPARSER_H
#define QVUTIL_SPRITESHEETPARSER_H

#include <cstdint>

namespace kite {
class KTSpriteFrameCache;
class KTTexture2D;
}

namespace qvutil {

// Loads one sheet (a resource path without extension) into a frame cache, trying the text atlas,
// the XML sheet and the engine's property list in that order.
class SpriteSheetParser
{
public:
    SpriteSheetParser() {}
    ~SpriteSheetParser() {}

    // Loads "<name>.png" through the texture cache; false only when that image cannot be loaded.
    static bool loadSpriteSheet(const char* name, uint32_t flags);
    static bool loadSpriteSheet(const char* name, kite::KTTexture2D* texture, uint32_t flags);
    // A null cache means the shared frame cache. Always true: a sheet of no known form leaves the
    // outcome to the engine's property-list reader.
    static bool loadSpriteSheet(const char* name, kite::KTTexture2D* texture, kite::KTSpriteFrameCache* cache,
                                uint32_t flags);
    static bool loadSpriteSheet_LibGDX(const char* name, kite::KTTexture2D* texture,
                                       kite::KTSpriteFrameCache* cache, uint32_t flags);
    static bool loadSpriteSheet_SimpleXml(const char* name, kite::KTTexture2D* texture,
                                          kite::KTSpriteFrameCache* cache, uint32_t flags);
};

} // namespace qvutil

#endif
