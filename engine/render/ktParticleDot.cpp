#include "engine/render/ktParticleDot.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace kite {

namespace {

constexpr float kCentreAlpha = 240.0f;

void appendBigEndian(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void appendChunk(std::vector<unsigned char>& out, const char type[4], const std::vector<unsigned char>& data)
{
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    appendBigEndian(out, static_cast<uint32_t>(crc32(0L, body.data(), static_cast<uInt>(body.size()))));
}

// Filter byte 0 and then the RGBA pixels, for every row.
std::vector<unsigned char> dotScanlines()
{
    std::vector<unsigned char> rows;
    const float centre = kKTParticleDotSize / 2.0f;
    for (int y = 0; y < kKTParticleDotSize; ++y) {
        rows.push_back(0);
        for (int x = 0; x < kKTParticleDotSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - centre;
            const float dy = static_cast<float>(y) + 0.5f - centre;
            // Zero by the outermost pixel centres of the middle rows.
            const float edge = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / (centre - 0.5f));
            // Smoothstep: flat at the centre, soft towards the rim.
            const float alpha = kCentreAlpha * edge * edge * (3.0f - 2.0f * edge);
            rows.insert(rows.end(), {255, 255, 255, static_cast<unsigned char>(std::lround(alpha))});
        }
    }
    return rows;
}

std::vector<unsigned char> encodeDot()
{
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<unsigned char> header;
    appendBigEndian(header, kKTParticleDotSize);
    appendBigEndian(header, kKTParticleDotSize);
    // 8 bits per channel, RGBA, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(png, "IHDR", header);

    const std::vector<unsigned char> rows = dotScanlines();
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

} // namespace

const std::vector<unsigned char>& ktParticleDotPngData()
{
    static const std::vector<unsigned char> data = encodeDot();
    return data;
}

} // namespace kite
