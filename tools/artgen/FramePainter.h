#ifndef ARTGEN_FRAMEPAINTER_H
#define ARTGEN_FRAMEPAINTER_H

#include "tools/artgen/ArtSource.h"

#include <cairo.h>

namespace artgen {

// Draws one frame into a new ARGB surface of its size times `scale` pixels; the caller destroys it.
// Null (with a message on stderr) for an unknown style.
cairo_surface_t* paintFrame(const FrameSpec& frame, int scale);

} // namespace artgen

#endif
