#ifndef KITE_RENDER_KTPARTICLEDOT_H
#define KITE_RENDER_KTPARTICLEDOT_H

#include <vector>

namespace kite {

constexpr int kKTParticleDotSize = 32;
// Texture cache key of the default particle texture.
constexpr const char* kKTParticleDotKey = "__particleDotPngData";

// The default particle texture as PNG data: a 32 x 32 white RGBA dot whose alpha is highest
// (240) at the centre and falls off smoothly to 0 at the edge. Encoded once, on first use.
const std::vector<unsigned char>& ktParticleDotPngData();

} // namespace kite

#endif
