/*
 * Draws a rectangle or polygon of a texture, either by itself or as one quad in a batch node's
 * atlas. A frame or texture rectangle is turned into a content size, an offset, corner positions
 * and texture coordinates, and updateColor() writes the tint into the same vertices. Unbatched,
 * the corners stay in the sprite's own space and draw() queues the quad or issues it. Batched, the
 * setters mark the sprite and its descendants dirty, and updateTransform() later computes corners
 * in batch space and copies the quad into the atlas. The texture must be set before the rectangle,
 * as coordinates are fractions of its size.
 */
#include "engine/render/KTSprite.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSpriteBatchNode.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"
#include "engine/render/ktPixelUnits.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

namespace kite {

namespace {

const char* const kWhiteTextureKey = "kt_2x2_white_image";

// Shared by the create methods: the initialiser passed in decides between an autoreleased sprite
// and null. A failed sprite is deleted at once, as nothing else refers to it yet.
template <typename Init>
KTSprite* createSprite(Init init)
{
    KTSprite* sprite = new KTSprite();
    if (!init(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// The 2x2 white texture that stands in for a missing one, made once and kept in the cache.
KTTexture2D* whiteTexture()
{
    KTTextureCache* cache = KTTextureCache::sharedTextureCache();
    if (KTTexture2D* texture = cache->textureForKey(kWhiteTextureKey)) {
        return texture;
    }
    // 2 x 2 pixels of 4 bytes make 16, and 0xFF throughout is opaque white, so a sprite without a
    // texture shows its plain tint colour.
    unsigned char pixels[16];
    memset(pixels, 0xFF, sizeof(pixels));
    KTImage* image = new KTImage();
    image->initWithImageData(pixels, sizeof(pixels), KTImage::kFmtRawData, 2, 2, 8);
    KTTexture2D* texture = cache->addUIImage(image, kWhiteTextureKey);
    image->release();
    return texture;
}

// In points, the unit setTextureRect() expects. Without a texture the rectangle is empty, so the
// sprite has no area.
KTRect wholeTextureRect(KTTexture2D* texture)
{
    if (texture == nullptr) {
        return KTRectZero;
    }
    const KTSize size = texture->getContentSize();
    return KTRect(0.0f, 0.0f, size.width, size.height);
}

// The attributes are interleaved in one struct, so all three share a stride and differ in offset.
// The pointers refer to client memory: the vertices must stay in place until the draw call is
// made.
void setVertexPointers(const ktV3F_C4B_T2F* vertices)
{
    constexpr GLsizei stride = sizeof(ktV3F_C4B_T2F);
    const char* base = reinterpret_cast<const char*>(vertices);
    glVertexAttribPointer(kKTVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ktV3F_C4B_T2F, vertices));
    // GL_TRUE maps the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(kKTVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(ktV3F_C4B_T2F, colors));
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(ktV3F_C4B_T2F, texCoords));
}

} // namespace

KTSprite::KTSprite()
    : textureAtlas(nullptr), atlasIndex(kKTSpriteIndexNotInitialized), batchNode(nullptr), dirty(false),
      recursiveDirty(false), hasChildren(false), shouldBeHidden(false),
      transformToBatch(KTAffineTransformIdentity), blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}, texture(nullptr),
      rect(KTRectZero), rectRotated(false), offsetPosition(KTPointZero),
      unflippedOffsetPositionFromCenter(KTPointZero), quad(), opacityModifyRGB(true), flipX(false), flipY(false),
      spriteMode(kQuadMode), displayedFrame(nullptr)
{
}

// Gives back the references taken by setTexture() and setDisplayFrame(). The batch node and the
// atlas are borrowed, never retained, so they are not released.
KTSprite::~KTSprite()
{
    if (texture != nullptr) {
        texture->release();
    }
    if (displayedFrame != nullptr) {
        displayedFrame->release();
    }
}

KTSprite* KTSprite::create()
{
    return createSprite([](KTSprite* s) { return s->init(); });
}

KTSprite* KTSprite::create(const char* file)
{
    return createSprite([&](KTSprite* s) { return s->initWithFile(file); });
}

KTSprite* KTSprite::create(const char* file, const KTRect& textureRect)
{
    return createSprite([&](KTSprite* s) { return s->initWithFile(file, textureRect); });
}

KTSprite* KTSprite::createWithTexture(KTTexture2D* newTexture)
{
    return createSprite([&](KTSprite* s) { return s->initWithTexture(newTexture); });
}

KTSprite* KTSprite::createWithTexture(KTTexture2D* newTexture, const KTRect& textureRect)
{
    return createSprite([&](KTSprite* s) { return s->initWithTexture(newTexture, textureRect); });
}

KTSprite* KTSprite::createWithSpriteFrame(KTSpriteFrame* frame)
{
    if (frame == nullptr) {
        return nullptr;
    }
    return createSprite([&](KTSprite* s) { return s->initWithSpriteFrame(frame); });
}

// An unknown name that yields a null frame ends in a null sprite, through the check in
// createWithSpriteFrame().
KTSprite* KTSprite::createWithSpriteFrameName(const char* name)
{
    return createWithSpriteFrame(KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
}

// With no texture given, setTexture() falls back to the white one; the sprite has no size until a
// rectangle is set.
bool KTSprite::init()
{
    return initWithTexture(nullptr, KTRectZero);
}

bool KTSprite::initWithTexture(KTTexture2D* newTexture)
{
    return initWithTexture(newTexture, wholeTextureRect(newTexture));
}

bool KTSprite::initWithTexture(KTTexture2D* newTexture, const KTRect& textureRect)
{
    return initWithTexture(newTexture, textureRect, false);
}

// The full initialiser that the other init methods end in. The order matters: the batch link goes
// first, then the texture, then the rectangle.
bool KTSprite::initWithTexture(KTTexture2D* newTexture, const KTRect& textureRect, bool rotated)
{
    if (!KTNodeRGBA::init()) {
        return false;
    }
    // setTexture() does nothing while a batch is set, so the link must be cleared before it is
    // called.
    batchNode = nullptr;
    recursiveDirty = false;
    setDirty(false);
    opacityModifyRGB = true;
    blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    flipX = false;
    flipY = false;
    setAnchorPoint(KTPoint(0.5f, 0.5f));
    offsetPosition = KTPointZero;
    hasChildren = false;

    // Zeroed because setTextureCoords() writes nothing when the texture has no pixels.
    memset(&quad, 0, sizeof(quad));
    const ktColor4B white = {255, 255, 255, 255};
    quad.tl.colors = white;
    quad.bl.colors = white;
    quad.tr.colors = white;
    quad.br.colors = white;

    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureColor));

    setTexture(newTexture);
    setTextureRect(textureRect, rotated, textureRect.size);
    // Also resets the atlas index and rebuilds the corners in the sprite's own space.
    setBatchNode(nullptr);

    // Gives displayFrame() a frame to return even when the sprite was made from a bare texture.
    // The frame takes its measures in pixels, while the sprite keeps points, hence the
    // conversions.
    KTSpriteFrame* frame = KTSpriteFrame::createWithTexture(
        newTexture, ktRectPointsToPixels(textureRect), rectRotated,
        ktPointPointsToPixels(unflippedOffsetPositionFromCenter), ktSizePointsToPixels(contentSize));
    frame->retain();
    if (displayedFrame != nullptr) {
        displayedFrame->release();
    }
    displayedFrame = frame;
    return true;
}

bool KTSprite::initWithSpriteFrame(KTSpriteFrame* frame)
{
    if (frame == nullptr) {
        return false;
    }
    // Sets up a plain sprite first; setDisplayFrame() then replaces the frame made there and adds
    // what a rectangle alone cannot give: rotation, trim offset and polygon.
    const bool result = initWithTexture(frame->getTexture(), frame->getRect());
    setDisplayFrame(frame);
    return result;
}

bool KTSprite::initWithSpriteFrameName(const char* name)
{
    KTSpriteFrame* frame = KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (frame == nullptr) {
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool KTSprite::initWithFile(const char* file)
{
    // A file that cannot be loaded makes init fail, so create() returns null instead of a white
    // sprite.
    KTTexture2D* fileTexture = KTTextureCache::sharedTextureCache()->addImage(file);
    if (fileTexture == nullptr) {
        return false;
    }
    return initWithTexture(fileTexture, wholeTextureRect(fileTexture));
}

bool KTSprite::initWithFile(const char* file, const KTRect& textureRect)
{
    KTTexture2D* fileTexture = KTTextureCache::sharedTextureCache()->addImage(file);
    if (fileTexture == nullptr) {
        return false;
    }
    return initWithTexture(fileTexture, textureRect);
}

// Ignored for a batched sprite, whose pixels come from the atlas texture. Setting the texture it
// already has changes nothing, so a custom blend function survives; a different texture has its
// blend function chosen afresh.
void KTSprite::setTexture(KTTexture2D* newTexture)
{
    if (batchNode != nullptr) {
        return;
    }
    if (newTexture == nullptr) {
        newTexture = whiteTexture();
    }
    if (newTexture == texture) {
        return;
    }
    // The new texture is retained before the old one is released, so it cannot be destroyed in
    // between if the old one was keeping it alive.
    if (newTexture != nullptr) {
        newTexture->retain();
    }
    if (texture != nullptr) {
        texture->release();
    }
    texture = newTexture;
    updateBlendFunc();
}

KTTexture2D* KTSprite::getTexture()
{
    return texture;
}

void KTSprite::setBlendFunc(ktBlendFunc value)
{
    blendFunc = value;
}

ktBlendFunc KTSprite::getBlendFunc()
{
    return blendFunc;
}

// Premultiplied pixels already contain their alpha, so the source factor is GL_ONE and the tint
// has to be scaled by opacity as well. Other textures leave that multiplication to blending. The
// factor and the flag must change together, or translucent sprites come out too dark or too
// bright.
void KTSprite::updateBlendFunc()
{
    if (texture != nullptr && texture->hasPremultipliedAlpha()) {
        blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

KTSpriteBatchNode* KTSprite::getBatchNode()
{
    return batchNode;
}

// Joining a batch borrows its atlas and leaves atlasIndex for the batch to assign. Leaving one
// forgets the atlas slot and clears the dirty flags.
void KTSprite::setBatchNode(KTSpriteBatchNode* batch)
{
    batchNode = batch;
    if (batch != nullptr) {
        transformToBatch = KTAffineTransformIdentity;
        textureAtlas = batch->getTextureAtlas();
        return;
    }
    atlasIndex = kKTSpriteIndexNotInitialized;
    textureAtlas = nullptr;
    recursiveDirty = false;
    setDirty(false);
    // updateTransform() had left batch-space corners in the quad; drawn alone, the sprite needs
    // them in its own space again.
    setQuadPositions();
}

// Corners for a sprite drawn alone, before any node transform. With an offset of (2, 3) and a
// rectangle of 10 x 20 they run from (2, 3) to (12, 23).
void KTSprite::setQuadPositions()
{
    const float x1 = offsetPosition.x;
    const float y1 = offsetPosition.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    quad.bl.vertices = {x1, y1, 0.0f};
    quad.br.vertices = {x2, y1, 0.0f};
    quad.tl.vertices = {x1, y2, 0.0f};
    quad.tr.vertices = {x2, y2, 0.0f};
}

void KTSprite::setTextureRect(const KTRect& textureRect)
{
    setTextureRect(textureRect, false, textureRect.size);
}

// Recomputes all the geometry that depends on the rectangle. The untrimmed size becomes the
// content size, so anchoring and layout ignore the transparent border that was cut from the
// picture.
void KTSprite::setTextureRect(const KTRect& textureRect, bool rotated, const KTSize& untrimmedSize)
{
    rectRotated = rotated;
    // Content size and rect are stored first, because the polygon update and the offset below read
    // them.
    setContentSize(untrimmedSize);
    setVertexRect(textureRect);
    setTextureCoords(textureRect);

    KTPoint relativeOffset = unflippedOffsetPositionFromCenter;
    if (flipX) {
        relativeOffset.x = -relativeOffset.x;
    }
    if (flipY) {
        relativeOffset.y = -relativeOffset.y;
    }
    // Finds the lower left corner of the trimmed picture inside the untrimmed one. For 60 x 40
    // within 100 x 80 and an offset of (5, -10), x is 5 + 20 = 25 and y is -10 + 20 = 10. With
    // flipX the offset turns to -5 and x becomes 15.
    offsetPosition.x = relativeOffset.x + (contentSize.width - rect.size.width) * 0.5f;
    offsetPosition.y = relativeOffset.y + (contentSize.height - rect.size.height) * 0.5f;

    // In a batch the corners depend on the parents' transforms too, so they wait for
    // updateTransform().
    if (batchNode != nullptr) {
        setDirty(true);
    } else {
        setQuadPositions();
    }
}

void KTSprite::setVertexRect(const KTRect& value)
{
    rect = value;
}

// Turns the rectangle into fractions of the texture's pixel size and hands them to the corners.
// Flipping swaps coordinates and leaves the quad's corner positions to setTextureRect().
void KTSprite::setTextureCoords(KTRect textureRect)
{
    textureRect = ktRectPointsToPixels(textureRect);
    // A batched sprite is drawn with the atlas texture, so its size is the one to divide by.
    KTTexture2D* source = batchNode != nullptr ? textureAtlas->getTexture() : texture;
    // A texture without pixels (one that failed to load) has no coordinates to give.
    if (source == nullptr || source->getPixelsWide() == 0 || source->getPixelsHigh() == 0) {
        return;
    }
    const float width = static_cast<float>(source->getPixelsWide());
    const float height = static_cast<float>(source->getPixelsHigh());
    const float x = textureRect.origin.x;
    const float y = textureRect.origin.y;

    if (rectRotated) {
        // The rectangle keeps its upright size though the picture lies on its side, so height
        // counts along the texture's width. In a 256 x 128 texture, a 64 x 32 rectangle at (32,
        // 16) gives left 0.125, right 64 / 256 = 0.25, top 0.125 and bottom 80 / 128 = 0.625.
        float left = x / width;
        float right = (x + textureRect.size.height) / width;
        float top = y / height;
        float bottom = (y + textureRect.size.width) / height;
        // On a turned picture the sprite's x axis runs along the texture's vertical, so a
        // horizontal flip swaps top and bottom.
        if (flipX) {
            std::swap(top, bottom);
        }
        if (flipY) {
            std::swap(left, right);
        }
        quad.bl.texCoords = {left, top};
        quad.br.texCoords = {left, bottom};
        quad.tl.texCoords = {right, top};
        quad.tr.texCoords = {right, bottom};
    } else {
        float left = x / width;
        float right = (x + textureRect.size.width) / width;
        float top = y / height;
        // The origin is the picture's top left, so the larger value goes to the sprite's lower
        // corners. The 64 x 32 rectangle at (32, 16) in a 256 x 128 texture gives 0.125 to 0.375
        // both ways.
        float bottom = (y + textureRect.size.height) / height;
        if (flipX) {
            std::swap(left, right);
        }
        if (flipY) {
            std::swap(top, bottom);
        }
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
    }
    // Polygon vertices carry their own coordinates, but their positions depend on the flips and
    // the content size, which may just have changed.
    updatePolygonVertices();
}

// Copies positions and texture coordinates from the frame's polygon and leaves the colours to
// updateColor(). Without a polygon there is nothing to do.
void KTSprite::updatePolygonVertices()
{
    if (displayedFrame == nullptr || displayedFrame->getPolygonData() == nullptr) {
        return;
    }
    const std::vector<PolygonData::Vertex>& source = displayedFrame->getPolygonData()->vertices;
    // The smaller count guards both arrays, as the vertex array is sized by setDisplayFrame() and
    // may not match the polygon at hand.
    const size_t count = std::min(source.size(), polygonVertices.size());
    for (size_t i = 0; i < count; ++i) {
        const PolygonData::Vertex& v = source[i];
        ktV3F_C4B_T2F& target = polygonVertices[i];
        // A flip mirrors the point within the content size: at a width of 100, x = 30 becomes 70.
        // The texture coordinate stays with its vertex, so the picture is mirrored along with the
        // outline.
        target.vertices.x = flipX ? contentSize.width - v.x : v.x;
        target.vertices.y = flipY ? contentSize.height - v.y : v.y;
        target.vertices.z = vertexZ;
        target.texCoords = {v.u, v.v};
    }
}

// Shows a frame: its polygon or quad mode, offset, texture, rotation and rectangle. A null frame
// just drops the old one and leaves the texture and the quad as they were.
void KTSprite::setDisplayFrame(KTSpriteFrame* frame)
{
    // Retained before the release below, so setting the frame already shown cannot destroy it.
    if (frame != nullptr) {
        frame->retain();
    }
    if (displayedFrame != nullptr) {
        displayedFrame->release();
    }
    displayedFrame = frame;
    if (frame == nullptr) {
        return;
    }
    PolygonData* polygon = frame->getPolygonData();
    setSpriteMode(polygon != nullptr ? kPolygonMode : kQuadMode);
    if (spriteMode == kPolygonMode) {
        // The fresh vertices are blank, so both positions and colours have to be filled in. The
        // positions are worked out again by setTextureRect() once the new content size is known.
        polygonVertices.assign(polygon->vertices.size(), ktV3F_C4B_T2F());
        updatePolygonVertices();
        updateColor();
    }
    // Must come before setTextureRect(), which adds this offset to the quad's position.
    unflippedOffsetPositionFromCenter = frame->getOffset();
    KTTexture2D* frameTexture = frame->getTexture();
    // The texture has to be in place before the rectangle is divided by its size.
    if (frameTexture != texture) {
        setTexture(frameTexture);
    }
    rectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), rectRotated, frame->getOriginalSize());
}

bool KTSprite::isFrameDisplayed(KTSpriteFrame* frame)
{
    // Compares pointers: an equal but separate frame object does not count as displayed.
    return frame == displayedFrame;
}

KTSpriteFrame* KTSprite::displayFrame()
{
    return displayedFrame;
}

bool KTSprite::isDirty()
{
    return dirty;
}

void KTSprite::setDirty(bool value)
{
    dirty = value;
}

// Chooses the path draw() takes; the polygon vertices themselves are made by setDisplayFrame().
void KTSprite::setSpriteMode(SpriteMode mode)
{
    spriteMode = mode;
}

KTSprite::SpriteMode KTSprite::getSpriteMode()
{
    return spriteMode;
}

void KTSprite::setFlipX(bool value)
{
    if (flipX != value) {
        flipX = value;
        // Same rectangle and size, run again so that coordinates, offset and polygon take up the
        // new flip.
        setTextureRect(rect, rectRotated, contentSize);
    }
}

void KTSprite::setFlipY(bool value)
{
    if (flipY != value) {
        flipY = value;
        setTextureRect(rect, rectRotated, contentSize);
    }
}

// Writes the displayed colour into the quad and the polygon vertices, so either mode can draw
// without further work.
void KTSprite::updateColor()
{
    ktColor4B color = {displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity};
    if (opacityModifyRGB) {
        // Scales the tint for premultiplied blending, dropping the fraction: opacity 128 turns a
        // red of 200 into 100. Alpha itself is not scaled.
        const float factor = displayedOpacity / 255.0f;
        color.r = static_cast<uint8_t>(factor * color.r);
        color.g = static_cast<uint8_t>(factor * color.g);
        color.b = static_cast<uint8_t>(factor * color.b);
    }
    quad.bl.colors = color;
    quad.br.colors = color;
    quad.tl.colors = color;
    quad.tr.colors = color;
    for (ktV3F_C4B_T2F& vertex : polygonVertices) {
        vertex.colors = color;
    }
    if (batchNode != nullptr) {
        // With an atlas slot the new colours are copied there at once. Without one the sprite is
        // marked dirty instead, for updateTransform() to deal with.
        if (atlasIndex != kKTSpriteIndexNotInitialized) {
            textureAtlas->updateQuad(&quad, atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void KTSprite::setOpacity(uint8_t value)
{
    // The base class runs first, as updateColor() reads the displayed values and not the argument.
    // The colour setters below follow the same order.
    KTNodeRGBA::setOpacity(value);
    updateColor();
}

void KTSprite::updateDisplayedOpacity(uint8_t parentOpacity)
{
    KTNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void KTSprite::setColor(const ktColor3B& value)
{
    KTNodeRGBA::setColor(value);
    updateColor();
}

void KTSprite::updateDisplayedColor(const ktColor3B& parentColor)
{
    KTNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void KTSprite::setOpacityModifyRGB(bool value)
{
    if (opacityModifyRGB != value) {
        opacityModifyRGB = value;
        // The stored vertex colours depend on the flag, so they are computed again when it
        // changes.
        updateColor();
    }
}

bool KTSprite::isOpacityModifyRGB()
{
    return opacityModifyRGB;
}

// For sprites drawn by themselves; batched ones reach the screen through the atlas. When the quad
// is not accepted into the queue, or the sprite is a polygon, it sets up the GL state and draws
// here.
void KTSprite::draw()
{
    // A quad joins the sprites queued before it; the first state cache call below draws the
    // queue before a sprite that draws alone.
    if (spriteMode == kQuadMode && KTSpriteRun::append(quad, texture, shaderProgram, blendFunc)) {
        return;
    }
    ktGLEnable(getGLServerState());
    if (shaderProgram != nullptr) {
        shaderProgram->use();
        shaderProgram->setUniformsForBuiltins();
    }
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    ktGLBindTexture2D(texture != nullptr ? texture->getName() : 0);
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_PosColorTex);
    if (spriteMode == kQuadMode) {
        // When ktSkipDraw() returns true, the method ends with neither a GL draw nor a step of the
        // draw counter. It is given the same vertex data the draw would use.
        if (ktSkipDraw(shaderProgram, 1, &quad.tl, 4, 3, sizeof(ktV3F_C4B_T2F), {{&quad, sizeof(quad)}})) {
            return;
        }
    } else if (spriteMode == kPolygonMode && !polygonVertices.empty()) {
        // The frame can be null while polygon mode is still on, after setDisplayFrame() was given
        // null, so each use of the polygon checks for it.
        const PolygonData* polygon = displayedFrame != nullptr ? displayedFrame->getPolygonData() : nullptr;
        if (ktSkipDraw(shaderProgram, 1, polygonVertices.data(), polygonVertices.size(), 3, sizeof(ktV3F_C4B_T2F),
                       {{polygonVertices.data(), polygonVertices.size() * sizeof(ktV3F_C4B_T2F)},
                        {polygon != nullptr ? polygon->indices.data() : nullptr,
                         polygon != nullptr ? polygon->indices.size() * sizeof(int16_t) : 0}})) {
            return;
        }
    }

    if (spriteMode == kPolygonMode) {
        const PolygonData* polygon = displayedFrame != nullptr ? displayedFrame->getPolygonData() : nullptr;
        // Indices past the vertex array would make GL read beyond it.
        const bool drawable =
            polygon != nullptr && !polygon->indices.empty() &&
            std::all_of(polygon->indices.begin(), polygon->indices.end(), [this](int16_t index) {
                // Compared as unsigned because GL reads the indices that way: -1 counts as 65535
                // and is refused, where a signed comparison would let it through.
                return static_cast<uint16_t>(index) < polygonVertices.size();
            });
        if (drawable) {
            setVertexPointers(polygonVertices.data());
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(polygon->indices.size()), GL_UNSIGNED_SHORT,
                           polygon->indices.data());
        }
    } else if (spriteMode == kQuadMode) {
        // The quad is read as four consecutive vertices starting at tl, so its layout has to match
        // the order of a triangle strip.
        setVertexPointers(&quad.tl);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    ++g_uNumberOfDraws;
}

// Called by the setters after the base class has stored the new value. Unbatched sprites need
// nothing, since their corners do not contain the transform. recursiveDirty stays set until
// updateTransform(), so moving and then turning a sprite walks its descendants once.
void KTSprite::markDirtyInBatch()
{
    if (batchNode != nullptr && !recursiveDirty) {
        recursiveDirty = true;
        setDirty(true);
        if (hasChildren) {
            setDirtyRecursively(true);
        }
    }
}

// Descendants are marked as well because their batch transforms are built on this sprite's.
// Children that are not sprites have no such state and are passed over.
void KTSprite::setDirtyRecursively(bool value)
{
    recursiveDirty = value;
    setDirty(value);
    if (!hasChildren || children == nullptr) {
        return;
    }
    for (KTObject* object : *children) {
        if (auto* child = dynamic_cast<KTSprite*>(object)) {
            child->setDirtyRecursively(true);
        }
    }
}

void KTSprite::setPosition(const KTPoint& value)
{
    // The base class does the work; the mark is needed because a batched quad has the position
    // baked into its corners. The other transform setters below do the same.
    KTNode::setPosition(value);
    markDirtyInBatch();
}

void KTSprite::setRotation(float value)
{
    KTNode::setRotation(value);
    markDirtyInBatch();
}

void KTSprite::setRotationX(float value)
{
    KTNode::setRotationX(value);
    markDirtyInBatch();
}

void KTSprite::setRotationY(float value)
{
    KTNode::setRotationY(value);
    markDirtyInBatch();
}

void KTSprite::setSkewX(float value)
{
    KTNode::setSkewX(value);
    markDirtyInBatch();
}

void KTSprite::setSkewY(float value)
{
    KTNode::setSkewY(value);
    markDirtyInBatch();
}

void KTSprite::setScaleX(float value)
{
    KTNode::setScaleX(value);
    markDirtyInBatch();
}

void KTSprite::setScaleY(float value)
{
    KTNode::setScaleY(value);
    markDirtyInBatch();
}

void KTSprite::setScale(float value)
{
    KTNode::setScale(value);
    markDirtyInBatch();
}

void KTSprite::setScale(float valueX, float valueY)
{
    KTNode::setScale(valueX, valueY);
    markDirtyInBatch();
}

void KTSprite::setVertexZ(float value)
{
    KTNode::setVertexZ(value);
    // Depth is written into each batched corner by updateTransform(), so a change there needs a
    // new quad too.
    markDirtyInBatch();
}

void KTSprite::setAnchorPoint(const KTPoint& value)
{
    KTNode::setAnchorPoint(value);
    markDirtyInBatch();
}

void KTSprite::setVisible(bool value)
{
    KTNode::setVisible(value);
    // A batched sprite is hidden by collapsing its quad, and so are its descendants, so visibility
    // counts as a change of geometry.
    markDirtyInBatch();
}

void KTSprite::ignoreAnchorPointForPosition(bool value)
{
    KTNode::ignoreAnchorPointForPosition(value);
}

void KTSprite::addChild(KTNode* child)
{
    KTNode::addChild(child);
}

void KTSprite::addChild(KTNode* child, int z)
{
    KTNode::addChild(child, z);
}

// In a batch the child needs an atlas slot as well as a place in the tree, so it must be made of
// sprites. A child that is not is logged and left out of both.
void KTSprite::addChild(KTNode* child, int z, int childTag)
{
    if (batchNode != nullptr) {
        if (!KTSpriteBatchNode::isSpriteTree(child)) {
            KTLog("Error: %s", "kite: KTSprite: only sprites can be children of a batched sprite");
            return;
        }
        // The batch is told before the child enters the tree; the cast relies on the
        // isSpriteTree() check above.
        batchNode->appendChild(static_cast<KTSprite*>(child));
        if (!reorderChildDirty) {
            setReorderChildDirtyRecursively();
        }
    }
    KTNode::addChild(child, z, childTag);
    // Lets the dirty marking skip the walk for sprites that never had a child.
    hasChildren = true;
}

// The same z order returns at once, which avoids a needless sort. In a batch the draw order
// follows the atlas order, so the batch is told to reorder too.
void KTSprite::reorderChild(KTNode* child, int z)
{
    if (z == child->getZOrder()) {
        return;
    }
    if (batchNode != nullptr && !reorderChildDirty) {
        setReorderChildDirtyRecursively();
        batchNode->reorderBatch(true);
    }
    KTNode::reorderChild(child, z);
}

void KTSprite::removeChild(KTNode* child, bool cleanup)
{
    // The atlas slot is given up first, while the child is surely alive: removing it from the node
    // may drop its last reference.
    if (batchNode != nullptr) {
        if (auto* sprite = dynamic_cast<KTSprite*>(child)) {
            batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    KTNode::removeChild(child, cleanup);
}

void KTSprite::removeAllChildrenWithCleanup(bool cleanup)
{
    if (batchNode != nullptr && children != nullptr) {
        // Clears the atlas slots before the base class empties the list being walked here.
        for (KTObject* object : *children) {
            if (auto* sprite = dynamic_cast<KTSprite*>(object)) {
                batchNode->removeSpriteFromAtlas(sprite);
            }
        }
    }
    KTNode::removeAllChildrenWithCleanup(cleanup);
    hasChildren = false;
}

// Marks this sprite and the sprites above it up to the batch node, so that a sort starting at the
// top finds its way down to the change. The early return ends the climb where a chain is already
// marked.
void KTSprite::setReorderChildDirtyRecursively()
{
    if (reorderChildDirty) {
        return;
    }
    reorderChildDirty = true;
    for (KTNode* node = parent; node != nullptr && node != batchNode; node = node->getParent()) {
        if (auto* sprite = dynamic_cast<KTSprite*>(node)) {
            sprite->setReorderChildDirtyRecursively();
        }
    }
}

// Sorts just when marked. In a batch the children are sorted in the same pass, as the atlas order
// depends on the whole tree being in order; children with no mark return at once.
void KTSprite::sortAllChildren()
{
    if (!reorderChildDirty) {
        return;
    }
    KTNode::sortAllChildren();
    if (batchNode != nullptr && children != nullptr) {
        for (KTObject* object : *children) {
            static_cast<KTNode*>(object)->sortAllChildren();
        }
    }
}

// Brings the atlas quad up to date with the sprite's transform. A parent must be updated before
// its children, which read its transformToBatch and shouldBeHidden.
void KTSprite::updateTransform()
{
    if (dirty) {
        auto* parentSprite = dynamic_cast<KTSprite*>(parent);
        const bool parentHidden =
            parent != batchNode && parentSprite != nullptr && parentSprite->shouldBeHidden;
        if (!visible || parentHidden) {
            // A hidden sprite keeps its atlas slot, so its quad is shrunk to a point that covers
            // no pixels. shouldBeHidden passes the state on to its children.
            quad.bl.vertices = {0.0f, 0.0f, 0.0f};
            quad.br.vertices = {0.0f, 0.0f, 0.0f};
            quad.tl.vertices = {0.0f, 0.0f, 0.0f};
            quad.tr.vertices = {0.0f, 0.0f, 0.0f};
            shouldBeHidden = true;
        } else {
            shouldBeHidden = false;
            if (parent == nullptr || parent == batchNode || parentSprite == nullptr) {
                // Directly under the batch, the sprite's own transform is already the one to batch
                // space.
                transformToBatch = nodeToParentTransform();
            } else {
                // Child first, then parent: a point goes from this sprite into the parent and from
                // there into batch space.
                transformToBatch = KTAffineTransformConcat(nodeToParentTransform(), parentSprite->transformToBatch);
            }
            const KTAffineTransform& t = transformToBatch;
            const float x1 = offsetPosition.x;
            const float y1 = offsetPosition.y;
            const float x2 = x1 + rect.size.width;
            const float y2 = y1 + rect.size.height;
            // Applies the transform on the CPU, since the quads of a batch share one matrix. With
            // a and d of 2, b and c of 0, tx 10 and ty 5, the corner (3, 4) becomes (16, 13).
            auto corner = [&t, this](float x, float y) {
                return ktVertex3F{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty, vertexZ};
            };
            quad.bl.vertices = corner(x1, y1);
            quad.br.vertices = corner(x2, y1);
            quad.tl.vertices = corner(x1, y2);
            quad.tr.vertices = corner(x2, y2);
        }
        // Without a slot there is nowhere to copy to; the quad just keeps the new corners.
        if (textureAtlas != nullptr && atlasIndex != kKTSpriteIndexNotInitialized) {
            textureAtlas->updateQuad(&quad, atlasIndex);
        }
        // Cleared so that the next setter marks the sprite and its descendants again.
        recursiveDirty = false;
        setDirty(false);
    }
    // Comes last, when the transform and hidden state that children read are settled, and runs for
    // clean sprites too, since a child may be dirty on its own.
    KTNode::updateTransform();
}

} // namespace kite
