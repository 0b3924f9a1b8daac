#include "engine/render/ktParticleDot.h"

#include "engine/render/ktPngEncoder.h"

#include <algorithm>
#include <cmath>

namespace kite {

namespace {

constexpr float kCentreAlpha = 240.0f;

// The RGBA pixels, row by row.
std::vector<unsigned char> dotPixels()
{
    std::vector<unsigned char> rows;
    const float centre = kKTParticleDotSize / 2.0f;
    for (int y = 0; y < kKTParticleDotSize; ++y) {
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

} // namespace

const std::vector<unsigned char>& ktParticleDotPngData()
{
    static const std::vector<unsigned char> data =
        ktEncodePngRGBA(kKTParticleDotSize, kKTParticleDotSize, dotPixels());
    return data;
}

} // namespace kite
