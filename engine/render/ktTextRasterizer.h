#ifndef KITE_RENDER_KTTEXTRASTERIZER_H
#define KITE_RENDER_KTTEXTRASTERIZER_H

#include "engine/base/KTGeometry.h"

namespace kite {

class CustomFont;

// White text rendered into a bitmap: 4 bytes per pixel, coverage in every byte, rows from the
// top. `data` is array-new and belongs to the caller.
struct KTTextBitmap {
    unsigned char* data = nullptr;
    unsigned width = 0;
    unsigned height = 0;
};

// The system's text rasteriser: `align` is an image alignment code (high nibble vertical, which
// is not used; low nibble 1 left, 2 right, 3 centre). The font is the installed or mapped font of
// that name, else a font file among the resources, else the "MarkerFelt-Wide" stand-in, else the
// system font. Every glyph is thickened by `outlineSize` pixels on each side; a negative outline
// size gives an empty bitmap of the full size. False for a null text or when no font exists.
bool ktRasterizeText(const char* text, int width, int height, int align, const char* fontName, int fontSize,
                     int outlineSize, KTTextBitmap& out);

// The font the rasteriser draws `fontName` with at `fontSize` pixels, by the order above.
const CustomFont* ktFindFont(const char* fontName, int fontSize);

// The size of `text` laid out within `constraint` (0 = unlimited), lines split at "\n".
KTSize ktMeasureText(const char* text, const CustomFont& font, const KTSize& constraint);

} // namespace kite

#endif
