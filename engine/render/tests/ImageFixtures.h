/*
 * Turns raw pixels into small PNG, JPEG and WebP files held in memory, and reads a PNG back as
 * RGBA. Each encoder returns its bytes in a vector, copying them from the library's own buffer
 * where there is one and then releasing that buffer. The pixel vectors are read without a size
 * check, so the caller has to supply full, tightly packed rows.
 */
#ifndef KITE_RENDER_TESTS_IMAGEFIXTURES_H
#define KITE_RENDER_TESTS_IMAGEFIXTURES_H

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kite {
namespace test {

// Small encoded images written by the encoders of libpng, libjpeg and libwebp.
struct PngFixture {
    unsigned width = 1;
    unsigned height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    // Needs `height` rows of whole bytes: 3 x 2 pixels of 8-bit RGBA take 2 * 12 = 24 bytes, while
    // a row of 10 one-bit pixels takes 2 bytes.
    std::vector<unsigned char> pixels;   // rows as the colour type and depth store them
    std::vector<png_color> palette;
    std::vector<unsigned char> trnsAlpha; // palette alpha entries
    // Takes effect only while `trnsAlpha` is empty.
    bool trnsColor = false;               // a single transparent colour (grey or RGB)
    png_color_16 trnsValue = {};
};

inline void appendPngBytes(png_structp png, png_bytep data, png_size_t length)
{
    // libpng calls this repeatedly with pieces of the file; the I/O pointer is the vector that
    // encodePng registered.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

inline std::vector<unsigned char> encodePng(const PngFixture& fixture)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so an empty result means that
    // encoding failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPngBytes, nullptr);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes their chunks
    // ahead of the image data.
    if (!fixture.palette.empty()) {
        png_set_PLTE(png, info, fixture.palette.data(), static_cast<int>(fixture.palette.size()));
    }
    // The alpha list may be shorter than the palette; the remaining entries count as opaque.
    if (!fixture.trnsAlpha.empty()) {
        png_set_tRNS(png, info, fixture.trnsAlpha.data(), static_cast<int>(fixture.trnsAlpha.size()), nullptr);
    } else if (fixture.trnsColor) {
        png_set_tRNS(png, info, nullptr, 0, &fixture.trnsValue);
    }
    png_write_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    for (unsigned y = 0; y < fixture.height; ++y) {
        png_write_row(png, fixture.pixels.data() + y * rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// `components` 3 (RGB) or 1 (grey).
inline std::vector<unsigned char> encodeJpeg(unsigned width, unsigned height, int components,
                                             const std::vector<unsigned char>& pixels)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. Its default handler for fatal errors ends the process, so such an error does not
    // come back as an empty vector.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer with size 0 makes jpeg_mem_dest allocate and grow the memory itself; the
    // caller then owns it and releases it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&info);
    // Even quality 100 is lossy, so decoded pixels should be compared with a tolerance.
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        // jpeg_write_scanlines advances next_scanline. Row 2 of an RGB image 4 pixels wide starts
        // at byte 2 * 4 * 3 = 24.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + info.next_scanline * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> out(buffer, buffer + size);
    free(buffer);
    return out;
}

inline std::vector<unsigned char> encodeWebpLossless(unsigned width, unsigned height,
                                                     const std::vector<unsigned char>& rgba)
{
    // A failed encode returns size 0 and leaves this null, which gives an empty vector. The
    // default lossless settings may change the colour of fully transparent pixels.
    uint8_t* output = nullptr;
    size_t size = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height),
                                         static_cast<int>(width * 4), &output);
    std::vector<unsigned char> out(output, output + size);
    WebPFree(output);
    return out;
}

// Straight RGBA of a PNG file, as the simplified reader gives it.
inline std::vector<unsigned char> decodePngStraight(const std::vector<unsigned char>& bytes, unsigned* width,
                                                    unsigned* height, unsigned* channels)
{
    png_image image;
    // The simplified reader requires a zeroed structure with its version filled in.
    memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return {};
    }
    *channels = PNG_IMAGE_SAMPLE_CHANNELS(image.format);
    // The channel count has to be taken before this line replaces the file's own format: an RGB
    // file reports 3 channels although the output has 4 bytes per pixel. PNG_IMAGE_SIZE below
    // depends on the new format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> out(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    *width = image.width;
    *height = image.height;
    return out;
}

} // namespace test
} // namespace kite

#endif
