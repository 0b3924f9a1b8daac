#ifndef KITE_RENDER_KTTEXTURE2D_H
#define KITE_RENDER_KTTEXTURE2D_H

#include "engine/base/KTGeometry.h"
#include "engine/base/KTObject.h"
#include "engine/render/ktFontDefinition.h"

#include <cstdint>
#include <string>

namespace kite {

class KTGLProgram;
class KTImage;

enum KTTexture2DPixelFormat : int32_t {
    kKTTexture2DPixelFormat_RGBA8888 = 0,
    kKTTexture2DPixelFormat_RGB888 = 1,
    kKTTexture2DPixelFormat_RGB565 = 2,
    kKTTexture2DPixelFormat_A8 = 3,
    kKTTexture2DPixelFormat_I8 = 4,
    kKTTexture2DPixelFormat_AI88 = 5,
    kKTTexture2DPixelFormat_RGBA4444 = 6,
    kKTTexture2DPixelFormat_RGB5A1 = 7,
    kKTTexture2DPixelFormat_PVRTC4 = 8,
    kKTTexture2DPixelFormat_PVRTC2 = 9,
    kKTTexture2DPixelFormat_DXT1 = 10,
    kKTTexture2DPixelFormat_DXT3 = 11,
    kKTTexture2DPixelFormat_DXT5 = 12,

    kKTTexture2DPixelFormat_Default = kKTTexture2DPixelFormat_RGBA8888
};

struct ktTexParams {
    uint32_t minFilter;
    uint32_t magFilter;
    uint32_t wrapS;
    uint32_t wrapT;
};

// One GL texture with what drawing needs of it: format, size in pixels, the part that holds the
// image (maximum S and T), content size, premultiplied alpha, mipmaps and a program for
// drawing it alone. Every initialiser runs on the main (GL) thread.
class KTTexture2D : public KTObject {
public:
    KTTexture2D();
    ~KTTexture2D() override;

    virtual KTTexture2DPixelFormat getPixelFormat() const { return pixelFormat; }
    virtual unsigned getPixelsWide() const { return pixelsWide; }
    virtual unsigned getPixelsHigh() const { return pixelsHigh; }
    virtual unsigned getName() const { return name; }
    virtual float getMaxS() const { return maxS; }
    virtual void setMaxS(float value) { maxS = value; }
    virtual float getMaxT() const { return maxT; }
    virtual void setMaxT(float value) { maxT = value; }
    // In points: the content size in pixels divided by the director's content scale factor.
    virtual KTSize getContentSize() const;
    virtual KTGLProgram* getShaderProgram() const { return shaderProgram; }
    virtual void setShaderProgram(KTGLProgram* program);

    const KTSize& getContentSizeInPixels() const { return contentSize; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha; }
    bool hasMipmaps() const { return mipmaps; }

    bool initWithData(const void* data, KTTexture2DPixelFormat format, unsigned pixelsWide,
                      unsigned pixelsHigh, const KTSize& contentSize);
    bool initWithImage(KTImage* image);
    bool initPremultipliedATextureWithImage(KTImage* image, unsigned width, unsigned height);
    // Text rendered into an A8 texture (the font size truncated to whole pixels).
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                        KTTextAlignment hAlignment, KTVerticalTextAlignment vAlignment, int outlineSize = 0);
    // False for a vertical alignment outside top, centre and bottom.
    bool initWithString(const char* text, _ktFontDefinition* definition);
    bool initWithPVRFile(const char* path);
    bool initWithETCFile(const char* path);
    bool initWithDXTFile(const char* path);

    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool PVRImagesHavePremultipliedAlpha();
    static void setDefaultAlphaPixelFormat(KTTexture2DPixelFormat format);
    static KTTexture2DPixelFormat defaultAlphaPixelFormat();

    // The unsigned value of -1 (logged) for a format above 12.
    static unsigned bitsPerPixelForFormat(KTTexture2DPixelFormat format);
    unsigned bitsPerPixelForFormat() const;
    // Null (logged) for a format above 12.
    const char* stringForFormat() const;
    std::string description() const;

    // Repacks `width` x `height` pixels (4 bytes R, G, B, A when `fourBytePixels`, else 3 bytes
    // R, G, B) into `format`. Returns `pixels` itself when the format takes them unchanged,
    // otherwise a new array (delete[]); 16-bit results are in native byte order.
    static unsigned char* repackPixels(const unsigned char* pixels, bool fourBytePixels, unsigned width,
                                       unsigned height, KTTexture2DPixelFormat format);

    void generateMipmap();
    void setTexParameters(ktTexParams* params);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();

    void drawAtPoint(const KTPoint& point);
    void drawInRect(const KTRect& rect);

    void* keepData(void* data, unsigned length);
    void releaseData(void* data);

protected:
    // Takes over a GL name made by a container reader, with the image filling the whole texture.
    void adoptContainerTexture(unsigned glName, unsigned width, unsigned height);
    void drawQuad(const float vertices[8]);

    KTTexture2DPixelFormat pixelFormat;
    unsigned pixelsWide;
    unsigned pixelsHigh;
    unsigned name;
    float maxS;
    float maxT;
    KTSize contentSize;
    bool premultipliedAlpha;
    bool mipmaps;
    KTGLProgram* shaderProgram;
};

} // namespace kite

#endif
