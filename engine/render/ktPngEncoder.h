#ifndef KITE_RENDER_KTPNGENCODER_H
#define KITE_RENDER_KTPNGENCODER_H

#include <vector>

namespace kite {

// Encodes straight RGBA pixels (rows top to bottom, 4 bytes a pixel) as PNG data for the images
// the engine makes itself; empty when compression fails or the pixel count does not match.
std::vector<unsigned char> ktEncodePngRGBA(unsigned int width, unsigned int height,
                                           const std::vector<unsigned char>& rgba);

} // namespace kite

#endif
