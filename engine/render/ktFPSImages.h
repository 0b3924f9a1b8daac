#ifndef KITE_RENDER_KTFPSIMAGES_H
#define KITE_RENDER_KTFPSIMAGES_H

#include <vector>

namespace kite {

// The statistics glyphs: cells 12 pixels wide and 32 high for '.', '/' and the digits 0 to 9, in
// character order, drawn as white seven-segment figures on a clear ground. PNG data, made once.
const std::vector<unsigned char>& kt_fps_images_png();
unsigned int kt_fps_images_len();

} // namespace kite

#endif
