#ifndef KITE_RENDER_POLYGONDATA_H
#define KITE_RENDER_POLYGONDATA_H

#include <cstdint>
#include <vector>

namespace kite {

// A triangle mesh covering only the visible pixels of a sprite frame; owned by one frame.
struct PolygonData {
    // Position in points inside the frame's untrimmed image (origin bottom left, y up), and the
    // final texture coordinate (any rotation of the image in its sheet already applied).
    struct Vertex {
        float x;
        float y;
        float u;
        float v;
    };

    std::vector<Vertex> vertices;
    // Three per triangle; drawn as unsigned 16-bit values.
    std::vector<int16_t> indices;
};

static_assert(sizeof(PolygonData::Vertex) == 16, "a polygon vertex is four floats");

} // namespace kite

#endif
