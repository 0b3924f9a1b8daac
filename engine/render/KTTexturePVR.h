#ifndef KITE_RENDER_KTTEXTUREPVR_H
#define KITE_RENDER_KTTEXTUREPVR_H

#include "engine/base/KTObject.h"
#include "engine/render/KTTexture2D.h"

#include <cstdint>

namespace kite {

// How one PVR pixel format is uploaded.
struct ktPVRTexturePixelFormatInfo {
    uint32_t internalFormat;
    uint32_t format;
    uint32_t type;
    uint32_t bitsPerPixel;
    bool compressed;
    bool alpha;
    KTTexture2DPixelFormat ktPixelFormat;
};

struct ktPVRMipmap {
    const unsigned char* address;
    uint32_t len;
};

constexpr unsigned kKTPVRMipmapMax = 16;

// A PVR file (version 2 or 3, plain, KTZ- or gzip-wrapped) uploaded with all its mipmap levels.
class KTTexturePVR : public KTObject {
public:
    KTTexturePVR();
    ~KTTexturePVR() override;

    // Null when the file cannot be loaded.
    static KTTexturePVR* create(const char* path);
    // On failure the object has released itself: the caller must not touch it again.
    bool initWithContentsOfFile(const char* path);

    unsigned getName() const { return name; }
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    bool hasAlpha() const { return alpha; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha; }
    bool isForcePremultipliedAlpha() const { return forcePremultipliedAlpha; }
    unsigned getNumberOfMipmaps() const { return numberOfMipmaps; }
    KTTexture2DPixelFormat getFormat() const { return format; }
    bool isRetainName() const { return retainName; }
    // When set, the GL texture outlives this object: its new owner deletes it.
    void setRetainName(bool retain) { retainName = retain; }

protected:
    bool unpackPVRv2Data(const unsigned char* data, unsigned length);
    bool unpackPVRv3Data(const unsigned char* data, unsigned length);
    // Splits `length` bytes at `data` into levels of the current format, starting at the
    // current size; `levels` is the number expected, 0 to take levels until the bytes run out.
    bool splitLevels(const unsigned char* data, uint64_t length, unsigned levels);
    bool createGLTexture();

    ktPVRMipmap mipmaps[kKTPVRMipmapMax];
    unsigned numberOfMipmaps;
    unsigned width;
    unsigned height;
    unsigned name;
    bool alpha;
    bool premultipliedAlpha;
    bool forcePremultipliedAlpha;
    bool retainName;
    KTTexture2DPixelFormat format;
    const ktPVRTexturePixelFormatInfo* pixelFormatInfo;
};

} // namespace kite

#endif
