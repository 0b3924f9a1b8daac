/*
 * Builds sprite frames and keeps their point and pixel values in step. The create functions and
 * the point-based initialisers all end in one of the two pixel-based initialisers, which set the
 * texture source and pass the numbers to setPixelValues. A frame gets its texture either from a
 * retained object or from a file name resolved through the texture cache when getTexture is
 * called. The held object wins over the name, so code that switches a frame to a name has to drop
 * the object first.
 */
#include "engine/render/KTSpriteFrame.h"

#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktPixelUnits.h"

#include <utility>

namespace kite {

namespace {

// The init callback's result is ignored, since the initialisers used here return true in every
// case. The frame comes back autoreleased, so a caller that wants to keep it must retain it.
template <typename Init>
KTSpriteFrame* createFrame(Init init)
{
    KTSpriteFrame* frame = new KTSpriteFrame();
    init(frame);
    frame->autorelease();
    return frame;
}

} // namespace

// The texture has to start as null because setTexture compares with the old pointer and releases
// it.
KTSpriteFrame::KTSpriteFrame() : rotated(false), texture(nullptr)
{
}

KTSpriteFrame::~KTSpriteFrame()
{
    if (texture != nullptr) {
        texture->release();
    }
}

KTSpriteFrame* KTSpriteFrame::create(const char* textureFileName, const KTRect& rect)
{
    return createFrame([&](KTSpriteFrame* f) { f->initWithTextureFilename(textureFileName, rect); });
}

KTSpriteFrame* KTSpriteFrame::createWithTexture(KTTexture2D* texture, const KTRect& rect)
{
    return createFrame([&](KTSpriteFrame* f) { f->initWithTexture(texture, rect); });
}

KTSpriteFrame* KTSpriteFrame::create(const char* textureFileName, const KTRect& rectInPixels, bool rotated,
                                     const KTPoint& offsetInPixels, const KTSize& originalSizeInPixels)
{
    return createFrame([&](KTSpriteFrame* f) {
        f->initWithTextureFilename(textureFileName, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    });
}

KTSpriteFrame* KTSpriteFrame::createWithTexture(KTTexture2D* texture, const KTRect& rectInPixels, bool rotated,
                                                const KTPoint& offsetInPixels, const KTSize& originalSizeInPixels)
{
    return createFrame([&](KTSpriteFrame* f) {
        f->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    });
}

bool KTSpriteFrame::initWithTexture(KTTexture2D* newTexture, const KTRect& pointRect)
{
    // The pixel rectangle also supplies the untrimmed size. With a content scale factor of 2, a 30
    // x 40 point rectangle becomes 60 x 80 pixels, and setPixelValues turns that back into an
    // original size of 30 x 40 points.
    const KTRect pixels = ktRectPointsToPixels(pointRect);
    return initWithTexture(newTexture, pixels, false, KTPointZero, pixels.size);
}

bool KTSpriteFrame::initWithTextureFilename(const char* textureFileName, const KTRect& pointRect)
{
    const KTRect pixels = ktRectPointsToPixels(pointRect);
    return initWithTextureFilename(textureFileName, pixels, false, KTPointZero, pixels.size);
}

bool KTSpriteFrame::initWithTexture(KTTexture2D* newTexture, const KTRect& newRectInPixels, bool newRotated,
                                    const KTPoint& newOffsetInPixels, const KTSize& newOriginalSizeInPixels)
{
    setTexture(newTexture);
    setPixelValues(newRectInPixels, newRotated, newOffsetInPixels, newOriginalSizeInPixels);
    return true;
}

bool KTSpriteFrame::initWithTextureFilename(const char* textureFileName, const KTRect& newRectInPixels,
                                            bool newRotated, const KTPoint& newOffsetInPixels,
                                            const KTSize& newOriginalSizeInPixels)
{
    // Without this, a frame initialised a second time would go on returning its old texture, as
    // getTexture looks at the name only when no object is held.
    setTexture(nullptr);
    // A std::string must not be built from a null pointer, so null becomes an empty name, for
    // which getTexture returns null.
    textureFilename = textureFileName != nullptr ? textureFileName : "";
    setPixelValues(newRectInPixels, newRotated, newOffsetInPixels, newOriginalSizeInPixels);
    return true;
}

void KTSpriteFrame::setPixelValues(const KTRect& newRectInPixels, bool newRotated, const KTPoint& newOffsetInPixels,
                                   const KTSize& newOriginalSizeInPixels)
{
    setRectInPixels(newRectInPixels);
    rotated = newRotated;
    setOffsetInPixels(newOffsetInPixels);
    // The setters for the original size each write one field only, so both units are stored here
    // by hand.
    originalSizeInPixels = newOriginalSizeInPixels;
    originalSize = ktSizePixelsToPoints(newOriginalSizeInPixels);
}

void KTSpriteFrame::setRect(const KTRect& newRect)
{
    rect = newRect;
    rectInPixels = ktRectPointsToPixels(newRect);
}

void KTSpriteFrame::setRectInPixels(const KTRect& newRectInPixels)
{
    rectInPixels = newRectInPixels;
    rect = ktRectPixelsToPoints(newRectInPixels);
}

void KTSpriteFrame::setOffset(const KTPoint& newOffset)
{
    offset = newOffset;
    offsetInPixels = ktPointPointsToPixels(newOffset);
}

void KTSpriteFrame::setOffsetInPixels(const KTPoint& newOffsetInPixels)
{
    offsetInPixels = newOffsetInPixels;
    offset = ktPointPixelsToPoints(newOffsetInPixels);
}

KTTexture2D* KTSpriteFrame::getTexture()
{
    if (texture != nullptr) {
        return texture;
    }
    if (!textureFilename.empty()) {
        // The result is neither stored nor retained, so a frame known by name does not keep its
        // texture alive.
        return KTTextureCache::sharedTextureCache()->addImage(textureFilename.c_str());
    }
    return nullptr;
}

void KTSpriteFrame::setTexture(KTTexture2D* newTexture)
{
    if (newTexture == texture) {
        return;
    }
    // The new texture is retained before the old one is released, so it cannot vanish if the old
    // one held its last reference.
    if (newTexture != nullptr) {
        newTexture->retain();
    }
    if (texture != nullptr) {
        texture->release();
    }
    texture = newTexture;
}

void KTSpriteFrame::setPolygonData(std::vector<PolygonData::Vertex> vertices, std::vector<int16_t> indices)
{
    // An existing mesh object is reused, so a pointer from getPolygonData stays valid but sees the
    // new contents.
    if (!polygonData) {
        polygonData = std::make_unique<PolygonData>();
    }
    polygonData->vertices = std::move(vertices);
    polygonData->indices = std::move(indices);
}

KTObject* KTSpriteFrame::copyWithZone(KTZone*)
{
    KTSpriteFrame* copy = new KTSpriteFrame();
    copy->initWithTextureFilename(textureFilename.c_str(), rectInPixels, rotated, offsetInPixels,
                                  originalSizeInPixels);
    // This must follow the initialiser, which clears the texture. The field is copied rather than
    // getTexture's result, so a frame known only by name stays that way in the copy.
    copy->setTexture(texture);
    if (polygonData) {
        copy->setPolygonData(polygonData->vertices, polygonData->indices);
    }
    return copy;
}

} // namespace kite
