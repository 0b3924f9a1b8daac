/*
 * Turns encoded images, raw pixels or text into one heap buffer of 4-byte pixels, and writes that
 * buffer back out as PNG or JPEG. File loads read the whole file and join in-memory loads at
 * initWithImageData, which picks a decoder by format or by the leading bytes. Each decoder works
 * in a buffer of its own and hands it to setPixels once decoding has succeeded, so a failed load
 * leaves the previous image in place. The libpng and libjpeg decoders and the JPEG encoder report
 * errors by longjmp, which shapes the order of their allocations and cleanup. Saving encodes in
 * memory first and then swaps the finished file into place.
 */
#include "engine/render/KTImage.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/ktTextRasterizer.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace kite {

namespace {

bool premultiplyAlphaOnLoading = true;

// The sides are stored as uint16_t, so 65535 is the largest that setPixels can keep without
// wrapping.
constexpr unsigned kMaxSide = std::numeric_limits<uint16_t>::max();

bool isPng(const unsigned char* bytes, int length)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test comes first, so memcmp does not read past a shorter buffer.
    return length >= 8 && memcmp(bytes, signature, 8) == 0;
}

bool isJpeg(const unsigned char* bytes, int length)
{
    // FF D8 is the start-of-image marker, and the third FF begins the marker that follows it.
    return length >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Compressed images can claim sizes far beyond their data (17 GB from 100 bytes of WebP header):
// nothing larger than 4096 x 4096 pixels is decoded, which is beyond what a texture may hold.
constexpr size_t kMaxPixels = 4096u * 4096u;

// Whether a decoder may allocate pixels for a w x h image; logs the refusal.
bool decodableSize(unsigned w, unsigned h, const char* kind)
{
    // These refusals are silent; only the pixel limit below is logged.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
        return false;
    }
    // The limit is on area, not shape: 8192 x 2048 is exactly 16777216 pixels and passes, while
    // 5000 x 4000 is 20000000 and is refused. At 4 bytes per pixel a decoded image therefore takes
    // at most 64 MiB.
    if (static_cast<size_t>(w) * h > kMaxPixels) {
        KTLog("Error: kite: KTImage: %s image of %u x %u pixels is larger than %zu pixels", kind, w, h, kMaxPixels);
        return false;
    }
    return true;
}

unsigned char* allocatePixels(unsigned w, unsigned h, unsigned bytesPerPixel)
{
    // The nothrow form returns null when memory runs out, so callers must test the result. The
    // buffer has to be freed with delete[].
    return new (std::nothrow) unsigned char[static_cast<size_t>(w) * h * bytesPerPixel];
}

unsigned char unpremultiplied(unsigned char colour, unsigned char alpha)
{
    if (alpha == 0) {
        return 0;
    }
    // Adding half of alpha rounds to nearest: colour 100 at alpha 128 gives (25500 + 64) / 128 =
    // 199. A colour above its alpha would exceed 255, as 200 at alpha 100 gives 510, so the result
    // is clamped.
    unsigned value = (colour * 255u + alpha / 2u) / alpha;
    return static_cast<unsigned char>(value > 255u ? 255u : value);
}

// The encoders get a file that appears complete or not at all.
bool writeFileAtomically(const char* path, const void* bytes, size_t length)
{
    // The temporary file sits beside the target, which keeps both on one file system as rename
    // requires.
    std::string temporary = std::string(path) + ".XXXXXX";
    int descriptor = mkstemp(&temporary[0]);
    if (descriptor < 0) {
        return false;
    }
    // mkstemp makes the file private; a saved image gets the usual permissions.
    mode_t mask = umask(0);
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // file gets 0644.
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    FILE* file = fdopen(descriptor, "wb");
    // Until fdopen succeeds the descriptor is still ours to close; afterwards fclose closes it.
    if (file == nullptr) {
        close(descriptor);
        unlink(temporary.c_str());
        return false;
    }
    bool written = fwrite(bytes, 1, length, file) == length;
    // Each call stands left of the &&, so it runs even after an earlier failure. The stream is
    // thus closed on every path, and one failure is enough to keep `written` false.
    written = (fflush(file) == 0) && written;
    written = (fsync(fileno(file)) == 0) && written;
    written = (fclose(file) == 0) && written;
    // Rename replaces an existing target in one step, and only after the data has been synced. On
    // failure the old target stays and the temporary file is removed.
    if (!written || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// `base` must stay the first member: libjpeg holds a pointer to it, and jpegErrorExit casts that
// pointer back to the whole struct.
struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// Replaces libjpeg's default handler, which ends the process. It must not return, so it jumps to
// the setjmp of the method that is running.
void jpegErrorExit(j_common_ptr info)
{
    longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Keeps libjpeg from printing to stderr. Problems it treats as warnings do not stop the decoding.
void jpegSilentMessage(j_common_ptr) {}

// A read cursor over memory owned by the caller; `offset` never passes `length`.
struct PngSource {
    const unsigned char* bytes;
    size_t length;
    size_t offset;
};

void readPngBytes(png_structp png, png_bytep target, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with the remaining bytes avoids the overflow that offset + count could have.
    // png_error does not return, so the copy below runs only when enough data is left.
    if (count > source->length - source->offset) {
        png_error(png, "truncated");
    }
    memcpy(target, source->bytes + source->offset, count);
    source->offset += count;
}

// Drops the message and returns control to the setjmp in _initWithPngData.
void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

} // namespace

KTImage::KTImage()
    : width(0), height(0), bitsPerComponent(0), channels(0), data(nullptr), alpha(false),
      premultipliedAlpha(false)
{
}

KTImage::~KTImage()
{
    // The image owns its pixels, whichever path made them; deleting null in an empty image does
    // nothing.
    delete[] data;
}

void KTImage::setPremultiplyAlphaOnLoading(bool premultiply)
{
    premultiplyAlphaOnLoading = premultiply;
}

bool KTImage::getPremultiplyAlphaOnLoading()
{
    return premultiplyAlphaOnLoading;
}

bool KTImage::initWithImageFile(const char* path, EImageFormat format)
{
    if (path == nullptr) {
        return false;
    }
    std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(path);
    return initWithFileBytes(fullPath.c_str(), format);
}

bool KTImage::initWithImageFileThreadSafe(const char* fullPath, EImageFormat format)
{
    if (fullPath == nullptr) {
        return false;
    }
    return initWithFileBytes(fullPath, format);
}

bool KTImage::initWithFileBytes(const char* fullPath, EImageFormat format)
{
    unsigned long size = 0;
    unsigned char* bytes = KTFileUtils::sharedFileUtils()->getFileData(fullPath, "rb", &size);
    bool result = false;
    // initWithImageData takes an int length, so a file of 2 GiB or more is refused rather than
    // having its size wrap.
    if (bytes != nullptr && size > 0 && size <= static_cast<unsigned long>(std::numeric_limits<int>::max())) {
        // The zero sides mean that kFmtRawData cannot be loaded from a file: _initWithRawData
        // refuses them.
        result = initWithImageData(bytes, static_cast<int>(size), format, 0, 0, 8);
    }
    delete[] bytes;
    return result;
}

bool KTImage::initWithImageData(void* bytes, int length, EImageFormat format, int w, int h,
                                int bitsPerComponentIn)
{
    if (bytes == nullptr || length <= 0) {
        return false;
    }
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    // Only WebP and raw data depend on the stated format. The rest go by their leading bytes, so a
    // JPEG passed as kFmtPng still loads, while WebP data passed as kFmtPng fails.
    switch (format) {
    case kFmtWebp:
        return _initWithWebpData(source, length);
    case kFmtRawData:
        return _initWithRawData(source, length, w, h, bitsPerComponentIn);
    default:
        return _initWithPlatformData(source, length);
    }
}

void KTImage::setPixels(unsigned char* pixels, unsigned w, unsigned h)
{
    // Frees the previous pixels, so an image can be loaded again. Callers must have checked the
    // sides, as the casts below would turn 65536 into 0, and they set the remaining fields
    // themselves.
    delete[] data;
    data = pixels;
    width = static_cast<uint16_t>(w);
    height = static_cast<uint16_t>(h);
}

bool KTImage::_initWithPlatformData(const unsigned char* bytes, int length)
{
    if (isPng(bytes, length)) {
        return _initWithPngData(bytes, length);
    }
    if (isJpeg(bytes, length)) {
        return _initWithJpgData(bytes, length);
    }
    return false;
}

bool KTImage::_initWithPngData(const unsigned char* bytes, int length)
{
    PngSource source{bytes, static_cast<size_t>(length), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    // `info` stays null if either creation fails, so one test covers both.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Everything longjmp may skip over is plain data, released in the handler.
    unsigned char* volatile pixels = nullptr;
    png_bytep* volatile rows = nullptr;
    // An error in any libpng call below lands here. The two pointers are volatile because they
    // change after setjmp, and ordinary locals would then have indeterminate values. Deleting them
    // while still null is harmless.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] pixels;
        delete[] rows;
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    // Colour type and transparency are read before the transforms below, which give every image an
    // alpha channel and would hide whether the source had one.
    int colorType = png_get_color_type(png, info);
    // Palette transparency (tRNS) counts as alpha too.
    bool sourceHasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (!decodableSize(w, h, "PNG")) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // No gamma handling: the samples are taken as they are stored, like an untagged sRGB image.
    png_set_expand(png);
    // Together with the expansion above, these settings bring every PNG to 8-bit RGBA: palettes
    // and low bit depths are expanded, 16-bit samples reduced, grey repeated in R, G and B, and a
    // missing alpha filled with 0xFF.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow all the transforms, because the row size tested below is that of the transformed
    // output.
    png_read_update_info(png, info);
    pixels = allocatePixels(w, h, 4);
    rows = new (std::nothrow) png_bytep[h];
    // Rows are laid out exactly w * 4 bytes apart, so a longer row would overwrite the next one or
    // run past the buffer.
    if (pixels == nullptr || rows == nullptr || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] pixels;
        delete[] rows;
        return false;
    }
    for (png_uint_32 y = 0; y < h; ++y) {
        rows[y] = pixels + static_cast<size_t>(y) * w * 4;
    }
    png_read_image(png, rows);
    // Reading the end can still raise an error, and the handler would then free `pixels`. That is
    // why ownership passes to the image only after libpng is finished.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] rows;
    // Opaque images skip this because multiplying by 255 / 255 changes nothing.
    if (sourceHasAlpha) {
        size_t count = static_cast<size_t>(w) * h;
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = pixels + i * 4;
            unsigned a = p[3];
            // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            p[0] = static_cast<unsigned char>((p[0] * a + 127u) / 255u);
            p[1] = static_cast<unsigned char>((p[1] * a + 127u) / 255u);
            p[2] = static_cast<unsigned char>((p[2] * a + 127u) / 255u);
        }
    }
    setPixels(pixels, w, h);
    bitsPerComponent = 8;
    channels = 4;
    // True even for an opaque source, since the pixels now carry an alpha byte; premultipliedAlpha
    // tells whether the multiplication was done.
    alpha = true;
    premultipliedAlpha = sourceHasAlpha;
    return true;
}

bool KTImage::_initWithJpgData(const unsigned char* bytes, int length)
{
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    // The error manager has to be in place before jpeg_create_decompress, which can fail itself.
    // jpeg_std_error fills in the defaults, so the overrides come after it.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegSilentMessage;
    // Everything longjmp may skip over is plain data, released in the handler.
    unsigned char* volatile pixels = nullptr;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        delete[] pixels;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(length));
    jpeg_read_header(&info, TRUE);
    // libjpeg converts YCCK to CMYK but not CMYK to RGB, so both kinds are read as CMYK and
    // converted by hand below. Other images come out as RGBA with an opaque alpha. The choice must
    // be made between reading the header and starting decompression.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // Checked before decompression starts: a progressive image's coefficients are allocated then.
    if (!decodableSize(info.image_width, info.image_height, "JPEG")) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    pixels = allocatePixels(info.output_width, info.output_height, 4);
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (info.output_scanline < info.output_height) {
        JSAMPROW target = pixels + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
        jpeg_read_scanlines(&info, &target, 1);
    }
    if (cmyk) {
        // Adobe writes CMYK JPEGs inverted, so each channel times K gives the colour.
        size_t count = static_cast<size_t>(info.output_width) * info.output_height;
        for (size_t i = 0; i < count; ++i) {
            unsigned char* p = pixels + i * 4;
            unsigned k = p[3];
            // For example a stored 200 with K 128 gives (25600 + 127) / 255 = 100. K shares the
            // fourth byte with alpha, so it is saved in `k` and replaced by 255 once it has been
            // used.
            p[0] = static_cast<unsigned char>((p[0] * k + 127u) / 255u);
            p[1] = static_cast<unsigned char>((p[1] * k + 127u) / 255u);
            p[2] = static_cast<unsigned char>((p[2] * k + 127u) / 255u);
            p[3] = 255;
        }
    }
    // Finishing can still jump to the handler, which frees `pixels`, so setPixels has to wait
    // until after it.
    jpeg_finish_decompress(&info);
    setPixels(pixels, info.output_width, info.output_height);
    jpeg_destroy_decompress(&info);
    bitsPerComponent = 8;
    channels = 4;
    alpha = true;
    premultipliedAlpha = false;
    return true;
}

bool KTImage::_initWithWebpData(const unsigned char* bytes, int length)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        return false;
    }
    // Reads only the header, so the size can be checked before pixels are allocated.
    if (WebPGetFeatures(bytes, static_cast<size_t>(length), &config.input) != VP8_STATUS_OK) {
        return false;
    }
    unsigned w = static_cast<unsigned>(config.input.width);
    unsigned h = static_cast<unsigned>(config.input.height);
    if (!decodableSize(w, h, "WebP")) {
        return false;
    }
    unsigned char* pixels = allocatePixels(w, h, 4);
    if (pixels == nullptr) {
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    // With external memory libwebp writes straight into `pixels`, and WebPFreeDecBuffer leaves
    // that buffer alone. It is therefore freed here on failure and handed to the image on success.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = static_cast<int>(w * 4);
    config.output.u.RGBA.size = static_cast<size_t>(w) * h * 4;
    if (WebPDecode(bytes, static_cast<size_t>(length), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        delete[] pixels;
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    setPixels(pixels, w, h);
    bitsPerComponent = 8;
    channels = 4;
    alpha = true;
    return true;
}

bool KTImage::_initWithRawData(const unsigned char* bytes, int length, int w, int h,
                               int bitsPerComponentIn)
{
    // The pixel limit of the decoders is not applied here: the size is bounded by the bytes the
    // caller already holds.
    if (w <= 0 || h <= 0 || static_cast<unsigned>(w) > kMaxSide || static_cast<unsigned>(h) > kMaxSide) {
        return false;
    }
    size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // A buffer shorter than its stated size would be read past its end.
    if (static_cast<size_t>(length) < size) {
        return false;
    }
    unsigned char* pixels = allocatePixels(static_cast<unsigned>(w), static_cast<unsigned>(h), 4);
    if (pixels == nullptr) {
        return false;
    }
    // Bytes beyond the stated size are ignored: a 2 x 2 image takes the first 16 of 20 bytes, and
    // with 15 it is refused above.
    memcpy(pixels, bytes, size);
    setPixels(pixels, static_cast<unsigned>(w), static_cast<unsigned>(h));
    bitsPerComponent = bitsPerComponentIn;
    alpha = true;
    return true;
}

bool KTImage::saveToFile(const char* path, bool toRGB)
{
    if (path == nullptr || data == nullptr || width == 0 || height == 0) {
        return false;
    }
    // The text may stand anywhere in the path, so "a.png.bak" is written as PNG too. JPEG has no
    // alpha, so `toRGB` does not matter there.
    if (strstr(path, ".png") != nullptr) {
        return _saveImageToPNG(path, toRGB);
    }
    return _saveImageToJPG(path);
}

bool KTImage::encodePNG(std::vector<unsigned char>& encoded, bool toRGB) const
{
    encoded.clear();
    if (data == nullptr || width == 0 || height == 0) {
        return false;
    }
    // Pixels are 4 bytes each whatever the alpha flag says, so the RGB form is always a copy.
    bool keepAlpha = alpha && !toRGB;
    unsigned bytesPerPixel = keepAlpha ? 4 : 3;
    size_t count = static_cast<size_t>(width) * height;
    std::vector<unsigned char> pixels(count * bytesPerPixel);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* s = data + i * 4;
        unsigned char* d = pixels.data() + i * bytesPerPixel;
        if (keepAlpha) {
            d[0] = unpremultiplied(s[0], s[3]);
            d[1] = unpremultiplied(s[1], s[3]);
            d[2] = unpremultiplied(s[2], s[3]);
            d[3] = s[3];
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    png_image png;
    // libpng's simplified interface expects a zeroed struct with the version set.
    memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = keepAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t encodedSize = 0;
    // The first call only works out the encoded size and the second one writes. The zero stride
    // means that rows are packed without gaps.
    if (!png_image_write_get_memory_size(png, encodedSize, 0, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    encoded.resize(encodedSize);
    if (!png_image_write_to_memory(&png, encoded.data(), &encodedSize, 0, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        encoded.clear();
        return false;
    }
    // Trims the buffer to the number of bytes actually written.
    encoded.resize(encodedSize);
    return true;
}

bool KTImage::_saveImageToPNG(const char* path, bool toRGB)
{
    std::vector<unsigned char> encoded;
    // The file is not touched unless encoding succeeded.
    return encodePNG(encoded, toRGB) && writeFileAtomically(path, encoded.data(), encoded.size());
}

bool KTImage::_saveImageToJPG(const char* path)
{
    jpeg_compress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.output_message = jpegSilentMessage;
    // The memory destination keeps `encoded` pointing at its current buffer, which we free.
    unsigned char* encoded = nullptr;
    unsigned long encodedSize = 0;
    // Allocated before setjmp and not reassigned, so the error handler can free it at any point.
    unsigned char* volatile row = new (std::nothrow) unsigned char[static_cast<size_t>(width) * 3];
    if (row == nullptr) {
        return false;
    }
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        // libjpeg allocates this buffer with malloc, hence free here and delete[] for `row`.
        free(encoded);
        delete[] row;
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &encoded, &encodedSize);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The order matters: the defaults depend on the input colour space, and they would reset a
    // quality set earlier.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const unsigned char* source = data + static_cast<size_t>(info.next_scanline) * width * 4;
        // Drops the fourth byte of each pixel, as the encoder takes 3-byte RGB. The row buffer can
        // be reused because each row is consumed before the next is filled.
        for (unsigned x = 0; x < width; ++x) {
            row[x * 3] = source[x * 4];
            row[x * 3 + 1] = source[x * 4 + 1];
            row[x * 3 + 2] = source[x * 4 + 2];
        }
        JSAMPROW rows[1] = {const_cast<unsigned char*>(row)};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Flushes the last data and sets the final `encoded` and `encodedSize`, so the file can be
    // written only after this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    delete[] row;
    bool written = writeFileAtomically(path, encoded, encodedSize);
    free(encoded);
    return written;
}

bool KTImage::initWithString(const char* text, int width, int height, ETextAlign align, const char* fontName,
                             int fontSize, int outlineSize)
{
    // The trailing tint, shadow and stroke values are placeholders; the callee leaves those
    // parameters unnamed.
    return initWithStringShadowStroke(text, width, height, align, fontName, fontSize, outlineSize, 1, 1, 1, false, 0, 0,
                                      0, 0, false, 1, 1, 1, 1);
}

bool KTImage::initWithStringShadowStroke(const char* text, int width, int height, ETextAlign align,
                                         const char* fontName, int fontSize, int outlineSize, float, float, float, bool,
                                         float, float, float, float, bool, float, float, float, float)
{
    KTTextBitmap bitmap;
    if (!ktRasterizeText(text, width, height, align, fontName, fontSize, outlineSize, bitmap)) {
        return false;
    }
    // The image's sides are 16-bit.
    if (bitmap.width > 0xFFFF || bitmap.height > 0xFFFF) {
        // The pixels have not been handed to setPixels yet, so they must be freed here.
        delete[] bitmap.data;
        return false;
    }
    // `width` and `height` in this method are the requested box and hide the fields of the same
    // name. The fields get the bitmap's real size through setPixels.
    setPixels(bitmap.data, bitmap.width, bitmap.height);
    bitsPerComponent = 8;
    channels = 1;
    alpha = true;
    premultipliedAlpha = false;
    return true;
}

} // namespace kite
