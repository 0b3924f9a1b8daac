#ifndef KITE_RENDER_KTSPRITEFRAME_H
#define KITE_RENDER_KTSPRITEFRAME_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "engine/render/PolygonData.h"

#include <memory>
#include <string>
#include <vector>

namespace kite {

class KTTexture2D;

// One picture inside a texture: its rectangle, whether it is stored rotated, how it was trimmed
// (offset of its centre and untrimmed size) and, for frames read with an outline, the triangle
// mesh of its visible pixels. Point and pixel values differ by the content scale factor.
class KTSpriteFrame : public KTObject {
public:
    KTSpriteFrame();
    ~KTSpriteFrame() override;

    // Rect in points; not rotated, no offset, untrimmed size = rect size.
    static KTSpriteFrame* create(const char* textureFileName, const KTRect& rect);
    static KTSpriteFrame* createWithTexture(KTTexture2D* texture, const KTRect& rect);
    // All values in pixels, as the sheet readers have them.
    static KTSpriteFrame* create(const char* textureFileName, const KTRect& rectInPixels, bool rotated,
                                 const KTPoint& offsetInPixels, const KTSize& originalSizeInPixels);
    static KTSpriteFrame* createWithTexture(KTTexture2D* texture, const KTRect& rectInPixels, bool rotated,
                                            const KTPoint& offsetInPixels, const KTSize& originalSizeInPixels);

    bool initWithTexture(KTTexture2D* texture, const KTRect& rect);
    bool initWithTextureFilename(const char* textureFileName, const KTRect& rect);
    bool initWithTexture(KTTexture2D* texture, const KTRect& rectInPixels, bool rotated,
                         const KTPoint& offsetInPixels, const KTSize& originalSizeInPixels);
    bool initWithTextureFilename(const char* textureFileName, const KTRect& rectInPixels, bool rotated,
                                 const KTPoint& offsetInPixels, const KTSize& originalSizeInPixels);

    const KTRect& getRect() const { return rect; }
    void setRect(const KTRect& rect);
    const KTRect& getRectInPixels() const { return rectInPixels; }
    void setRectInPixels(const KTRect& rectInPixels);
    bool isRotated() const { return rotated; }
    void setRotated(bool value) { rotated = value; }
    const KTPoint& getOffset() const { return offset; }
    void setOffset(const KTPoint& offset);
    const KTPoint& getOffsetInPixels() const { return offsetInPixels; }
    void setOffsetInPixels(const KTPoint& offsetInPixels);
    const KTSize& getOriginalSize() const { return originalSize; }
    void setOriginalSize(const KTSize& size) { originalSize = size; }
    const KTSize& getOriginalSizeInPixels() const { return originalSizeInPixels; }
    void setOriginalSizeInPixels(const KTSize& size) { originalSizeInPixels = size; }

    // The texture, or the one cached for the texture file name (looked up again on every call).
    KTTexture2D* getTexture();
    void setTexture(KTTexture2D* texture);

    PolygonData* getPolygonData() const { return polygonData.get(); }
    void setPolygonData(std::vector<PolygonData::Vertex> vertices, std::vector<int16_t> indices);

    // A frame of its own (not autoreleased) with the same values, texture and its own mesh.
    KTObject* copyWithZone(KTZone* zone) override;

private:
    void setPixelValues(const KTRect& rectInPixels, bool rotated, const KTPoint& offsetInPixels,
                        const KTSize& originalSizeInPixels);

    KTPoint offset;
    KTSize originalSize;
    KTRect rectInPixels;
    bool rotated;
    KTRect rect;
    KTPoint offsetInPixels;
    KTSize originalSizeInPixels;
    KTTexture2D* texture;
    std::string textureFilename;
    std::unique_ptr<PolygonData> polygonData;
};

} // namespace kite

#endif
