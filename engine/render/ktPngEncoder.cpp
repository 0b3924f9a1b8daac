/*
 * Builds a PNG in memory from RGBA pixels: the signature, then a header chunk, one chunk with all
 * rows compressed by zlib, and an empty end chunk. Each chunk goes through appendChunk, which adds
 * its length and checksum.
 */
#include "engine/render/ktPngEncoder.h"

#include <zlib.h>

#include <cstdint>

namespace kite {

namespace {

// PNG stores integers with the high byte first: 32 becomes 0, 0, 0, 32.
void appendBigEndian(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void appendChunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& data)
{
    // The length counts the data alone, while the checksum below also covers the four type bytes.
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    appendBigEndian(out, static_cast<uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
}

} // namespace

std::vector<unsigned char> ktEncodePngRGBA(unsigned int width, unsigned int height,
                                           const std::vector<unsigned char>& rgba)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (rgba.size() != rowBytes * height) {
        return {};
    }
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<unsigned char> header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    // 8 bits per channel, RGBA, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header);

    // Every row starts with filter type 0 (none).
    std::vector<unsigned char> rows;
    // One extra byte per row for the filter type: 32 x 32 pixels take (128 + 1) * 32 = 4128 bytes.
    rows.reserve((rowBytes + 1) * height);
    for (unsigned int y = 0; y < height; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), rgba.begin() + static_cast<long>(y * rowBytes),
                    rgba.begin() + static_cast<long>((y + 1) * rowBytes));
    }
    // The length goes into compress2 as the room available and comes back as the bytes written, so
    // the buffer is cut to it afterwards.
    uLongf compressedLength = compressBound(static_cast<uLong>(rows.size()));
    std::vector<unsigned char> compressed(compressedLength);
    if (compress2(compressed.data(), &compressedLength, rows.data(), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    compressed.resize(compressedLength);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

} // namespace kite
