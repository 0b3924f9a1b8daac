#ifndef KITE_RENDER_KTRENDERTEXTURE_H
#define KITE_RENDER_KTRENDERTEXTURE_H

#include <cstdint>
#include <vector>

#include "engine/base/KTNode.h"
#include "engine/base/KTTypes.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTTexture2D.h"

namespace kite {

class KTSprite;

// An offscreen framebuffer whose colour target is a texture: what is drawn between begin() and
// end() lands in the texture, which the sprite child shows; the pixels can be read back into an
// image and saved. The framebuffer bound before begin() is restored by end(), whichever it was.
class KTRenderTexture : public KTNode {
public:
    KTRenderTexture();
    ~KTRenderTexture() override;

    // Sizes in points; RGBA8888 and no depth buffer unless given.
    static KTRenderTexture* create(int w, int h);
    static KTRenderTexture* create(int w, int h, KTTexture2DPixelFormat format);
    // `depthStencilFormat` is a GL renderbuffer format (GL_DEPTH24_STENCIL8_OES also attaches
    // it as stencil) or 0 for none.
    static KTRenderTexture* create(int w, int h, KTTexture2DPixelFormat format, uint32_t depthStencilFormat);

    bool initWithWidthAndHeight(int w, int h, KTTexture2DPixelFormat format);
    bool initWithWidthAndHeight(int w, int h, KTTexture2DPixelFormat format, uint32_t depthStencilFormat);

    void begin();
    void end();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depthValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
    void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, uint32_t flags);
    void clear(float r, float g, float b, float a);
    void clearDepth(float depthValue);
    // Clears the stencil of whatever framebuffer is bound.
    void clearStencil(int stencilValue);

    // The texture's pixels as a new image the caller owns; with `flipImage` the top row first.
    KTImage* newKTImage(bool flipImage = true);
    // The texture's pixels (RGBA, rows from the bottom) into `into`, leaving the texture as it
    // was (its version too); false when GL could not read them.
    bool readPixels(std::vector<uint32_t>& into);
    // PNG when the path holds ".png", JPEG otherwise; the alpha channel is kept.
    bool saveToFile(const char* path);
    // Saves under the writable folder; the file type follows the name, not `format`.
    bool saveToFile(const char* fileName, KTImage::EImageFormat format);

    void draw() override;
    void visit() override;

    virtual KTSprite* getSprite() const { return sprite; }
    virtual void setSprite(KTSprite* value);

    uint32_t getClearFlags() const { return clearFlags; }
    void setClearFlags(uint32_t flags) { clearFlags = flags; }
    const ktColor4F& getClearColor() const { return clearColor; }
    void setClearColor(const ktColor4F& color) { clearColor = color; }
    float getClearDepth() const { return clearDepthValue; }
    void setClearDepth(float value) { clearDepthValue = value; }
    int getClearStencil() const { return clearStencilValue; }
    void setClearStencil(float value) { clearStencilValue = static_cast<int>(value); }
    bool isAutoDraw() const { return autoDraw; }
    // The framebuffer the target draws into (to read from it, e.g. with a blit).
    uint32_t getFramebufferName() const { return fbo; }
    void setAutoDraw(bool value) { autoDraw = value; }

    void listenToBackground(KTObject*) {}
    void listenToForeground(KTObject*) {}

private:
    // Clears the buffers in `flags` with the given values, putting the clear values back after.
    void clearWith(uint32_t flags, const ktColor4F& color, float depthValue, int stencilValue);

    KTSprite* sprite;
    uint32_t fbo;
    uint32_t depthRenderBuffer;
    int32_t oldFBO;
    KTTexture2D* texture;
    KTTexture2D* textureCopy;
    KTImage* uiTextureImage;
    KTTexture2DPixelFormat pixelFormat;
    uint32_t clearFlags;
    ktColor4F clearColor;
    float clearDepthValue;
    int clearStencilValue;
    bool autoDraw;
    KTOffscreenDrawing offscreen;
};

} // namespace kite

#endif
