/*
 * Draws nodes into a texture through a framebuffer of its own and shows that texture with a sprite
 * child. The init method makes the texture, the framebuffer and the sprite, so it must succeed
 * before begin() is called. begin() saves the matrices and the bound framebuffer and redirects
 * drawing; end() puts them back, so the two must be paired. Sprites queue their quads instead of
 * drawing at once, so the queue is flushed before begin() and end() change the target and before
 * clears and read-backs; otherwise quads would land in the wrong target or in the wrong order.
 */
#include "engine/render/KTRenderTexture.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/base/ktRetained.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteRun.h"
#include "engine/render/ktVertex.h"

namespace kite {

namespace {

// Tile-based GPUs of this vendor keep stale tile memory unless the target is switched.
const char* const kQualcommExtension = "GL_QCOM";

// Carries one set of clear values, so that clearWith() can set new ones and later restore the GL
// state it found.
struct ClearValues {
    ktColor4F color;
    float depth;
    int stencil;
};

// The clear values of the buffers in `flags` (the others left at zero).
ClearValues currentClearValues(uint32_t flags)
{
    // Zeroed first, because a buffer missing from the flags is not queried and its field would
    // otherwise be undefined.
    ClearValues values{};
    if (flags & GL_COLOR_BUFFER_BIT) {
        ktGLGetClearColor(&values.color.r);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &values.depth);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &values.stencil);
    }
    return values;
}

// Touches just the buffers named in the flags. Saving and restoring must use the same flags, or
// the zeros of an unqueried field would be written into GL state.
void setClearValues(uint32_t flags, const ClearValues& values)
{
    if (flags & GL_COLOR_BUFFER_BIT) {
        glClearColor(values.color.r, values.color.g, values.color.b, values.color.a);
    }
    if (flags & GL_DEPTH_BUFFER_BIT) {
        glClearDepthf(values.depth);
    }
    if (flags & GL_STENCIL_BUFFER_BIT) {
        glClearStencil(values.stencil);
    }
}

} // namespace

KTRenderTexture::KTRenderTexture()
    : sprite(nullptr), fbo(0), depthRenderBuffer(0), oldFBO(0), texture(nullptr), textureCopy(nullptr),
      uiTextureImage(nullptr), pixelFormat(kKTTexture2DPixelFormat_RGBA8888), clearFlags(0),
      clearColor{0.0f, 0.0f, 0.0f, 0.0f}, clearDepthValue(0.0f), clearStencilValue(0), autoDraw(false)
{
}

// The texture is not released here: after a successful init the sprite holds the reference that
// keeps it alive. This also cleans up after a failed init, when some of the members are still null
// or zero.
KTRenderTexture::~KTRenderTexture()
{
    if (sprite != nullptr) {
        sprite->release();
    }
    if (textureCopy != nullptr) {
        textureCopy->release();
    }
    if (fbo != 0) {
        glDeleteFramebuffers(1, &fbo);
    }
    if (depthRenderBuffer != 0) {
        glDeleteRenderbuffers(1, &depthRenderBuffer);
    }
    delete uiTextureImage;
}

KTRenderTexture* KTRenderTexture::create(int w, int h)
{
    return create(w, h, kKTTexture2DPixelFormat_RGBA8888, 0);
}

KTRenderTexture* KTRenderTexture::create(int w, int h, KTTexture2DPixelFormat format)
{
    return create(w, h, format, 0);
}

// A failed init deletes the node directly, as nothing else refers to it yet. On success the caller
// gets an autoreleased node and must retain it or add it to a parent to keep it.
KTRenderTexture* KTRenderTexture::create(int w, int h, KTTexture2DPixelFormat format, uint32_t depthStencilFormat)
{
    KTRenderTexture* node = new KTRenderTexture();
    if (!node->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool KTRenderTexture::initWithWidthAndHeight(int w, int h, KTTexture2DPixelFormat format)
{
    return initWithWidthAndHeight(w, h, format, 0);
}

// Makes the colour texture, the framebuffer and the sprite, and leaves the caller's framebuffer
// and renderbuffer bindings as they were. A false result leaves the object unusable for begin(),
// which reads the texture without a check.
bool KTRenderTexture::initWithWidthAndHeight(int w, int h, KTTexture2DPixelFormat format, uint32_t depthStencilFormat)
{
    float scale = KTDirector::sharedDirector()->getContentScaleFactor();
    // From here on the sizes are in pixels, cut to whole numbers: 100 x 50 points at scale 2 give
    // 200 x 100. A size of 1 at scale 0.5 is cut to 0 and is refused below.
    w = static_cast<int>(w * scale);
    h = static_cast<int>(h * scale);
    if (w <= 0 || h <= 0) {
        return false;
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFBO);

    unsigned int storageWidth = static_cast<unsigned int>(w);
    unsigned int storageHeight = static_cast<unsigned int>(h);
    KTConfiguration* configuration = KTConfiguration::sharedConfiguration();
    // Without support for other sizes the storage grows to powers of two while the content size
    // stays: 200 x 100 pixels are stored as 256 x 128, and the sprite shows just the 200 x 100
    // part.
    if (!configuration->supportsNPOT()) {
        storageWidth = ktNextPOT(storageWidth);
        storageHeight = ktNextPOT(storageHeight);
    }

    // Zeroed memory makes the new texture start out transparent. The product is computed as
    // size_t, so it does not overflow in 32-bit arithmetic.
    void* data = calloc(static_cast<size_t>(storageWidth) * storageHeight, 4);
    if (data == nullptr) {
        return false;
    }
    pixelFormat = format;
    KTSize contentSizeInPixels(static_cast<float>(w), static_cast<float>(h));
    texture = new KTTexture2D();
    texture->initWithData(data, pixelFormat, storageWidth, storageHeight, contentSizeInPixels);

    // Saved so that creating the depth buffer does not change the renderbuffer the caller has
    // bound.
    GLint oldRenderBuffer = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderBuffer);

    // The second texture exists only to be attached for a moment in begin(), so other GPUs do
    // without its memory.
    if (configuration->checkForGLExtension(kQualcommExtension)) {
        textureCopy = new KTTexture2D();
        textureCopy->initWithData(data, pixelFormat, storageWidth, storageHeight, contentSizeInPixels);
    }

    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);

    if (depthStencilFormat != 0) {
        glGenRenderbuffers(1, &depthRenderBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthRenderBuffer);
        // The depth storage takes the padded storage size, not the content size, because OpenGL ES
        // 2 calls a framebuffer incomplete when its attachments differ in size.
        glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(storageWidth),
                              static_cast<GLsizei>(storageHeight));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer);
        // The packed format holds depth and stencil together, so the same renderbuffer is attached
        // at both points.
        if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderBuffer);
        }
    }

    // The status belongs to the bound framebuffer, so it must be read before the old binding is
    // restored. The restoring and the free come before the test, so the failure path does them
    // too.
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderBuffer));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    free(data);
    if (!complete) {
        // No sprite holds the texture yet, so this gives up its single reference. The framebuffer,
        // the renderbuffer and the copy are left to the destructor.
        texture->release();
        texture = nullptr;
        return false;
    }

    texture->setAliasTexParameters();
    setSprite(KTSprite::createWithTexture(texture));
    // The sprite retained the texture in its setTexture(), so the reference from `new` can go;
    // from now on the texture lives as long as the sprite keeps it.
    texture->release();
    // GL stores the bottom row first, while a sprite maps the first row to its top edge, so
    // without this the picture would stand on its head.
    sprite->setScaleY(-1.0f);
    // Set after creation, because the sprite picks a blend function from its texture when it gets
    // one. GL_ONE is used since the colours drawn into the target have already been multiplied by
    // their alpha.
    sprite->setBlendFunc(ktBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
    autoDraw = false;
    addChild(sprite);
    return true;
}

// Changes just the reference held for the destructor to release; the child list is not touched,
// which is why init calls addChild() itself.
void KTRenderTexture::setSprite(KTSprite* value)
{
    ktSetRetained(sprite, value);
}

// Must be matched by end(). Calls on one object do not nest: a second begin() would overwrite
// oldFBO with this object's own framebuffer.
void KTRenderTexture::begin()
{
    KTSpriteRun::flush();
    KTDirector* director = KTDirector::sharedDirector();
    kmGLMatrixMode(KM_GL_PROJECTION);
    // Both matrices are pushed before setProjection() replaces them, and end() pops both.
    kmGLPushMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPushMatrix();
    director->setProjection(director->getProjection());

    const KTSize& textureSize = texture->getContentSizeInPixels();
    KTSize windowSize = director->getWinSizeInPixels();
    float widthRatio = windowSize.width / textureSize.width;
    float heightRatio = windowSize.height / textureSize.height;
    glViewport(0, 0, static_cast<GLsizei>(textureSize.width), static_cast<GLsizei>(textureSize.height));
    // Scene coordinates keep their meaning inside the smaller target.
    kmMat4 orthoMatrix;
    // The extents shrink by the window to texture ratio, so the matrix scales by that ratio. For a
    // window 960 wide and a texture 480 wide the ratio is 2, the extents are -0.5 to 0.5 and x is
    // doubled; the half-size viewport halves it again, so a node covers as many pixels as on
    // screen.
    kmMat4OrthographicProjection(&orthoMatrix, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio,
                                 1.0f / heightRatio, -1.0f, 1.0f);
    kmGLMultMatrix(&orthoMatrix);

    // Asked anew at each begin(), since the framebuffer bound at init may no longer be the current
    // one.
    oldFBO = static_cast<int32_t>(ktGLBoundFramebuffer(GL_FRAMEBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    offscreen.begin();

    // Switches the attachment to the copy and back. The colour clear falls on the copy, so what
    // the real texture holds survives; the depth buffer is shared and is cleared.
    if (textureCopy != nullptr) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textureCopy->getName(), 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    }
}

void KTRenderTexture::end()
{
    // Quads queued since begin() must be drawn while this framebuffer is still bound, or they
    // would appear in the restored one.
    KTSpriteRun::flush();
    offscreen.end(texture->getName());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFBO));
    KTDirector::sharedDirector()->setViewport();
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLPopMatrix();
}

// Works on whichever framebuffer is bound, so callers that mean the texture call begin() first.
void KTRenderTexture::clearWith(uint32_t flags, const ktColor4F& color, float depthValue, int stencilValue)
{
    ClearValues saved = currentClearValues(flags);
    setClearValues(flags, ClearValues{color, depthValue, stencilValue});
    // Quads queued earlier have to be drawn before the clear; drawn later, they would show on top
    // of the cleared buffer.
    KTSpriteRun::flush();
    glClear(flags);
    setClearValues(flags, saved);
}

void KTRenderTexture::beginWithClear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a, 0.0f, 0, GL_COLOR_BUFFER_BIT);
}

void KTRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue)
{
    beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void KTRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue)
{
    beginWithClear(r, g, b, a, depthValue, stencilValue,
                   GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Leaves the target open for drawing: the caller still has to call end().
void KTRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     uint32_t flags)
{
    begin();
    clearWith(flags, ktColor4F{r, g, b, a}, depthValue, stencilValue);
}

void KTRenderTexture::clear(float r, float g, float b, float a)
{
    beginWithClear(r, g, b, a);
    end();
}

void KTRenderTexture::clearDepth(float depthValue)
{
    begin();
    clearWith(GL_DEPTH_BUFFER_BIT, ktColor4F{0.0f, 0.0f, 0.0f, 0.0f}, depthValue, 0);
    end();
}

void KTRenderTexture::clearStencil(int stencilValue)
{
    clearWith(GL_STENCIL_BUFFER_BIT, ktColor4F{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, stencilValue);
}

// Visits the sprite but not the other children, which draw() renders into the texture when
// autoDraw is on. As the sprite goes first, it shows what the previous draw() left, and the new
// contents appear at the next visit.
void KTRenderTexture::visit()
{
    if (!visible) {
        return;
    }
    kmGLPushMatrix();
    KTGridBase* activeGrid = isGridActive() ? grid : nullptr;
    if (activeGrid != nullptr) {
        gridBeforeDraw(activeGrid);
        transformAncestors();
    }
    transform();
    if (sprite != nullptr) {
        sprite->visit();
    }
    draw();
    if (activeGrid != nullptr) {
        gridAfterDraw(activeGrid);
    }
    kmGLPopMatrix();
    orderOfArrival = 0;
}

void KTRenderTexture::draw()
{
    if (!autoDraw) {
        return;
    }
    begin();
    if (clearFlags != 0) {
        clearWith(clearFlags, clearColor, clearDepthValue, clearStencilValue);
    }
    sortAllChildren();
    KTArray* nodes = getChildren();
    for (unsigned int i = 0; nodes != nullptr && i < nodes->count(); ++i) {
        auto* child = static_cast<KTNode*>(nodes->objectAtIndex(i));
        // The sprite samples the very texture being drawn into, and GL leaves the result of such a
        // loop undefined.
        if (child != sprite) {
            child->visit();
        }
    }
    end();
}

bool KTRenderTexture::readPixels(std::vector<uint32_t>& into)
{
    if (texture == nullptr) {
        return false;
    }
    // Quads still in the queue may belong to this texture, so they are drawn before its pixels are
    // read.
    KTSpriteRun::flush();
    const KTSize& size = texture->getContentSizeInPixels();
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    into.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
    // Just the read binding is switched and restored, so reading between begin() and end() of
    // another target does not redirect its drawing.
    const GLuint reading = ktGLBoundFramebuffer(GL_READ_FRAMEBUFFER);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, reading);
    return glGetError() == GL_NO_ERROR;
}

KTImage* KTRenderTexture::newKTImage(bool flipImage)
{
    if (texture == nullptr) {
        return nullptr;
    }
    const KTSize& size = texture->getContentSizeInPixels();
    int width = static_cast<int>(size.width);
    int height = static_cast<int>(size.height);
    size_t rowBytes = static_cast<size_t>(width) * 4;
    // Four bytes a pixel, whatever the texture's own format, as the read below asks for RGBA
    // bytes.
    std::vector<unsigned char> pixels(rowBytes * height);
    std::vector<unsigned char> flipped(flipImage ? pixels.size() : 0);

    // Binds the framebuffer for reading and, by its flush, settles earlier drawing first.
    begin();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    end();

    unsigned char* data = pixels.data();
    if (flipImage) {
        // GL gives the bottom row first; images hold the top row first.
        for (int row = 0; row < height; ++row) {
            // Row 0 goes to the last place: with a height of 3, rows 0, 1 and 2 land at 2, 1 and
            // 0.
            memcpy(&flipped[(height - row - 1) * rowBytes], &pixels[row * rowBytes], rowBytes);
        }
        data = flipped.data();
    }
    KTImage* image = new KTImage();
    if (!image->initWithImageData(data, static_cast<int>(pixels.size()), KTImage::kFmtRawData, width, height, 8)) {
        delete image;
        return nullptr;
    }
    return image;
}

bool KTRenderTexture::saveToFile(const char* path)
{
    KTImage* image = newKTImage(true);
    if (image == nullptr) {
        return false;
    }
    // The image was asked for with its top row first, the order image files use.
    bool saved = image->saveToFile(path, false);
    delete image;
    return saved;
}

bool KTRenderTexture::saveToFile(const char* fileName, KTImage::EImageFormat)
{
    // The name is appended as it is, so the folder path has to end with its separator.
    std::string path = KTFileUtils::sharedFileUtils()->getWritablePath() + fileName;
    return saveToFile(path.c_str());
}

} // namespace kite
