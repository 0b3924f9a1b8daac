#ifndef QVUTIL_SPRITESHEETPARSER_LIBGDX_H
#define QVUTIL_SPRITESHEETPARSER_LIBGDX_H

#include "engine/base/KTGeometry.h"

#include <cstdint>
#include <string>

namespace kite {
class KTSpriteFrameCache;
class KTTexture2D;
}

// Reader of the text atlas "<name>.atlas": a texture line, header entries "key: value", then one
// name line per sprite followed by its indented "key: value" property lines.
class SpriteSheetParser_LibGDX
{
public:
    virtual ~SpriteSheetParser_LibGDX();

    // True when the file was read and its header found. A null texture is loaded from the header.
    static bool parse(const char* name, kite::KTTexture2D* texture, kite::KTSpriteFrameCache* cache,
                      uint32_t flags);

private:
    SpriteSheetParser_LibGDX(kite::KTSpriteFrameCache* cache, kite::KTTexture2D* texture, const std::string& path,
                             uint32_t flags);

    bool readFile();
    // Cuts the next line in place; false at the end of the data.
    bool nextLine();
    bool lineIsEmpty() const { return *lineStart == '\0'; }
    bool lineIsIndented() const { return *lineStart == ' ' || *lineStart == '\t'; }
    bool parseHeader();
    // Reads the sprite whose name line is current; leaves the line that ends it current (or none).
    bool parseSprite(bool& haveLine);
    void loadTexture(const std::string& textureName, int pixelFormat);

    // True when the current line's key is `key`; `value` then holds its value.
    bool isOnSymbol(const char* key, const char*& value) const;
    static bool valueIs(const char* value, const char* word);
    static kite::KTPoint readPoint(const char* value);

    kite::KTSpriteFrameCache* cache;
    kite::KTTexture2D* texture;
    std::string path;
    uint32_t flags;
    char* data;
    unsigned long size;
    char* cursor;
    char* lineStart;
    char* lineEnd;
    char* dataEnd;
};

#endif
