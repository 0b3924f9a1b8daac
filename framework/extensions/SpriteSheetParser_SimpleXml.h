#ifndef QVUTIL_SPRITESHEETPARSER_SIMPLEXML_H
#define QVUTIL_SPRITESHEETPARSER_SIMPLEXML_H

#include "engine/base/KTSAXParser.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kite {
class KTSpriteFrame;
class KTSpriteFrameCache;
class KTTexture2D;
}

namespace qvutil {

// The "TextureAtlas" element of an XML sheet.
struct TextureData {
    std::string imagePath;
    int32_t width = 0;
    int32_t height = 0;

    bool isValid() const { return !imagePath.empty() && width > 0 && height > 0; }
};

// One "sprite" element: its region in the texture (pixels), how it was trimmed and, for polygon
// sprites, the outline mesh (positions in the untrimmed sprite, y down; texture pixels; indices).
struct SpriteData {
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float oW = 0.0f;
    float oH = 0.0f;
    float oX = 0.0f;
    float oY = 0.0f;
    bool rotated = false;
    std::vector<int32_t> vertices;
    std::vector<int32_t> verticesUV;
    std::vector<int32_t> triangles;

    bool isValid() const { return !name.empty() && x >= 0.0f && y >= 0.0f && w > 0.0f && h > 0.0f; }
    bool isPolygonSprite() const { return !vertices.empty() && !verticesUV.empty() && !triangles.empty(); }
};

struct ParserCallbacks {
    std::function<void(const TextureData&)> onTexture;
    std::function<void(const SpriteData&)> onSprite;
};

// Reader of the XML sheet "<name>.xml": a "TextureAtlas" element holding "sprite" elements, each
// optionally with "vertices", "verticesUV" and "triangles" number lists.
class SpriteSheetParser_SimpleXml : public kite::KTSAXDelegator
{
public:
    // Flag bit 0: frame names end in ".png" (added when missing) instead of losing it.
    static constexpr uint32_t kFlagNamesWithExtension = 1;

    ~SpriteSheetParser_SimpleXml() override;

    void startElement(void* ctx, const char* name, const char** attributes) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

    // Frames into the cache; a name already in the cache keeps its frame.
    static bool parse(const char* name, kite::KTTexture2D* texture, kite::KTSpriteFrameCache* cache, uint32_t flags);
    static bool parse(const char* name, const ParserCallbacks& callbacks, uint32_t flags);
    // A new frame the caller owns, or null for invalid sprite data.
    static kite::KTSpriteFrame* createKiteSpriteFrame(const SpriteData& sprite, kite::KTTexture2D* texture);
    static std::vector<int32_t> parseNumberList(const char* text, int length);

private:
    enum State : int32_t {
        kOutside = 0,
        kInAtlas = 1,
        kInSprite = 2,
        kInVertices = 3,
        kInVerticesUV = 4,
        kInTriangles = 5,
    };

    SpriteSheetParser_SimpleXml(uint32_t flags, const ParserCallbacks& callbacks);

    std::string frameName(const std::string& name) const;

    uint32_t flags;
    ParserCallbacks callbacks;
    int32_t state;
    std::unique_ptr<SpriteData> sprite;
};

} // namespace qvutil

#endif
