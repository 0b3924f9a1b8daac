/*
 * Reduces a texture's pixels to two coarse grids, one of blocks that show something and one of
 * blocks that are fully opaque, and keeps the results by GL texture name. A footprint is built
 * once and handed out as const, so a holder of the shared pointer can go on reading it after its
 * registry entry is replaced or forgotten. The registry has no lock of its own, so its callers
 * must not overlap across threads.
 */
#include "engine/base/KTTexelFootprint.h"

#include <algorithm>
#include <unordered_map>

namespace kite {

namespace {

std::unordered_map<unsigned, std::shared_ptr<const KTTexelFootprint>>& registry()
{
    static std::unordered_map<unsigned, std::shared_ptr<const KTTexelFootprint>> footprints;
    return footprints;
}

} // namespace

std::shared_ptr<const KTTexelFootprint> KTTexelFootprint::fromPixels(const unsigned char* pixels, unsigned width,
                                                                     unsigned height, int channels)
{
    if (pixels == nullptr || width == 0 || height == 0 || (channels != 1 && channels != 4)) {
        return nullptr;
    }
    auto footprint = std::make_shared<KTTexelFootprint>();
    footprint->width = width;
    footprint->height = height;
    // Rounds up so that a partial block at the edge gets its own column: a width of 17 gives (17 +
    // 7) / 8 = 3, the last column covering one texel.
    footprint->columns = static_cast<int>((width + kBlock - 1) / kBlock);
    footprint->rows = static_cast<int>((height + kBlock - 1) / kBlock);
    const size_t count = static_cast<size_t>(footprint->columns) * static_cast<size_t>(footprint->rows);
    footprint->blocks.assign(count, 0);
    // A single channel may be alpha or luminance: no block of it is known to be opaque.
    footprint->opaque.assign(count, channels == 4 ? 1 : 0);
    const size_t stride = static_cast<size_t>(channels);
    // Sets `value` in the blocks of the texel (x, y) and of its neighbours, which filtering reaches
    // from it.
    auto spread = [&](std::vector<uint8_t>& blocks, unsigned x, unsigned y, uint8_t value) {
        // The coordinates are unsigned, so x - 1 at x = 0 would wrap around. A texel at x = 8
        // gives c0 = 7 / 8 = 0 and c1 = 9 / 8 = 1, and so reaches both blocks.
        const int c0 = static_cast<int>(x == 0 ? 0 : x - 1) / kBlock;
        const int c1 = static_cast<int>(std::min(x + 1, width - 1)) / kBlock;
        const int r0 = static_cast<int>(y == 0 ? 0 : y - 1) / kBlock;
        const int r1 = static_cast<int>(std::min(y + 1, height - 1)) / kBlock;
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                blocks[static_cast<size_t>(r) * static_cast<size_t>(footprint->columns) + static_cast<size_t>(c)] =
                    value;
            }
        }
    };
    for (unsigned y = 0; y < height; ++y) {
        const unsigned char* row = pixels + static_cast<size_t>(y) * width * stride;
        for (unsigned x = 0; x < width; ++x) {
            const unsigned char* texel = row + static_cast<size_t>(x) * stride;
            const bool shows = channels == 1 ? texel[0] != 0 : (texel[0] | texel[1] | texel[2] | texel[3]) != 0;
            if (shows) {
                spread(footprint->blocks, x, y, 1);
            }
            // Opaque blocks start at 1 and are only ever cleared, while marked blocks start at 0
            // and are only ever set, so the order of the texels does not matter.
            if (channels == 4 && texel[3] != 255) {
                spread(footprint->opaque, x, y, 0);
            }
        }
    }
    footprint->anyOpaque = std::find(footprint->opaque.begin(), footprint->opaque.end(), 1) != footprint->opaque.end();
    return footprint;
}

std::shared_ptr<const KTTexelFootprint> KTTexelFootprint::of(unsigned texture)
{
    const auto found = registry().find(texture);
    return found != registry().end() ? found->second : nullptr;
}

void KTTexelFootprint::set(unsigned texture, std::shared_ptr<const KTTexelFootprint> footprint)
{
    if (texture == 0) {
        return;
    }
    // Storing the null that fromPixels gives for an unsupported layout also drops the footprint of
    // the texture's earlier pixels.
    if (footprint == nullptr) {
        registry().erase(texture);
    } else {
        registry()[texture] = std::move(footprint);
    }
}

void KTTexelFootprint::forget(unsigned texture)
{
    registry().erase(texture);
}

} // namespace kite
