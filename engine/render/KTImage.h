#ifndef KITE_RENDER_KTIMAGE_H
#define KITE_RENDER_KTIMAGE_H

#include "engine/base/KTObject.h"

#include <cstdint>
#include <vector>

namespace kite {

// One decoded bitmap: rows from the top, 4 bytes per pixel R, G, B, A in memory order.
// PNG and JPEG decode through libpng and libjpeg (the format is sniffed from the data), WebP
// through libwebp; an image whose source has alpha is premultiplied, an opaque one has A = 255.
class KTImage : public KTObject {
public:
    enum EImageFormat {
        kFmtJpg = 0,
        kFmtPng = 1,
        kFmtTiff = 2,
        kFmtWebp = 3,
        kFmtRawData = 5,
        kFmtUnKnown = 6
    };

    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble horizontal (1 left, 2 right,
    // 3 centre).
    enum ETextAlign {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11
    };

    KTImage();
    ~KTImage() override;

    virtual uint16_t getWidth() const { return width; }
    virtual uint16_t getHeight() const { return height; }
    virtual int getBitsPerComponent() const { return bitsPerComponent; }
    virtual int getChannels() const { return channels; }

    unsigned char* getData() const { return data; }
    int getDataLen() const { return static_cast<int>(width) * static_cast<int>(height); }
    bool hasAlpha() const { return alpha; }
    bool isPremultipliedAlpha() const { return premultipliedAlpha; }

    // Resolves `path` through the file lookup; `initWithImageFileThreadSafe` takes a full path
    // and touches nothing but the file, so the texture loader thread may call it.
    bool initWithImageFile(const char* path, EImageFormat format = kFmtPng);
    bool initWithImageFileThreadSafe(const char* fullPath, EImageFormat format = kFmtPng);
    // Width, height and bits per component are read only for raw data, which must hold
    // width x height x 4 bytes.
    bool initWithImageData(void* data, int length, EImageFormat format = kFmtUnKnown, int width = 0,
                           int height = 0, int bitsPerComponent = 8);

    // White text whose coverage fills every byte of each pixel (channels 1), laid out in a box of
    // `width` x `height` pixels (0 = the text's own size); the vertical part of `align` is not
    // used. The tint, shadow and stroke inputs are accepted and not used.
    bool initWithString(const char* text, int width = 0, int height = 0, ETextAlign align = kAlignCenter,
                        const char* fontName = nullptr, int fontSize = 0, int outlineSize = 0);
    bool initWithStringShadowStroke(const char* text, int width, int height, ETextAlign align, const char* fontName,
                                    int fontSize, int outlineSize, float tintR, float tintG, float tintB, bool shadow,
                                    float shadowOffsetX, float shadowOffsetY, float shadowOpacity, float shadowBlur,
                                    bool stroke, float strokeR, float strokeG, float strokeB, float strokeSize);

    // PNG when the path contains ".png" (case-sensitive), JPEG otherwise; `toRGB` drops the
    // alpha channel from a PNG. Colours are written un-premultiplied; the file appears at once,
    // written under a temporary name first.
    bool saveToFile(const char* path, bool toRGB = true);
    // The image as the bytes of a PNG file, for a caller that writes it its own way; `toRGB` as
    // for saveToFile. False (and `encoded` empty) when there is no image or it cannot be encoded.
    bool encodePNG(std::vector<unsigned char>& encoded, bool toRGB) const;

    // Kept for callers that set it; no decoding path reads it.
    static void setPremultiplyAlphaOnLoading(bool premultiply);
    static bool getPremultiplyAlphaOnLoading();

protected:
    bool initWithFileBytes(const char* fullPath, EImageFormat format);
    // The desktop stand-in of the platform decoder: PNG or JPEG, whichever the bytes are.
    bool _initWithPlatformData(const unsigned char* bytes, int length);
    bool _initWithPngData(const unsigned char* bytes, int length);
    bool _initWithJpgData(const unsigned char* bytes, int length);
    bool _initWithWebpData(const unsigned char* bytes, int length);
    bool _initWithRawData(const unsigned char* bytes, int length, int width, int height,
                          int bitsPerComponent);
    bool _saveImageToPNG(const char* path, bool toRGB);
    bool _saveImageToJPG(const char* path);
    // Takes over `pixels` (array new) as the image's 4-byte pixels.
    void setPixels(unsigned char* pixels, unsigned w, unsigned h);

    uint16_t width;
    uint16_t height;
    int bitsPerComponent;
    int channels;
    unsigned char* data;
    bool alpha;
    bool premultipliedAlpha;
};

} // namespace kite

#endif
