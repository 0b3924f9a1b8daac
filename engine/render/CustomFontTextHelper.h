#ifndef KITE_RENDER_CUSTOMFONTTEXTHELPER_H
#define KITE_RENDER_CUSTOMFONTTEXTHELPER_H

#include "engine/base/KTGeometry.h"

#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace kite {

// A glyph as FreeType loads and renders it at one size: its index (0 for a character the face
// lacks), advance in 1/64 pixel and coverage bitmap (one byte per pixel, rows from the top).
// `loaded` is false when FreeType could not load it; such a glyph neither draws nor advances.
struct KTCachedGlyph {
    unsigned index = 0;
    bool loaded = false;
    long advance = 0;
    int left = 0;
    int top = 0;
    unsigned width = 0;
    unsigned rows = 0;
    std::vector<unsigned char> coverage;
};

// One font face at one pixel size, owned by the helper's registry for the life of the process.
// Each glyph is loaded and rendered once and kept, so laying a text out and drawing it (many
// times over for an outline) costs one FreeType load per distinct character.
class CustomFont {
public:
    CustomFont(FT_FaceRec_* face, int pixelSize, bool custom);

    FT_FaceRec_* getFace() const { return face; }
    int getPixelSize() const { return pixelSize; }
    // True for a font file among the application's resources, false for an installed font.
    bool isCustom() const { return custom; }
    // Whole pixels from the top of a line to its baseline, and from line to line.
    int getAscender() const { return ascender; }
    int getLineHeight() const { return lineHeight; }
    const KTCachedGlyph& glyph(char32_t code) const;
    void purgeGlyphs() { glyphs.clear(); }

private:
    FT_FaceRec_* face;
    int pixelSize;
    bool custom;
    int ascender;
    int lineHeight;
    mutable std::unordered_map<char32_t, KTCachedGlyph> glyphs;
};

// A bitmap the helper draws into: rows from the top, 4 bytes per pixel, white premultiplied by
// coverage, so every byte of a pixel holds the same coverage.
struct KTTextCanvas {
    unsigned char* pixels;
    int width;
    int height;
};

// Text measuring and drawing with FreeType; installed fonts are found through fontconfig and
// the platform font names the game uses map to fonts we ship.
class CustomFontTextHelper {
public:
    enum LineBreakMode { kLineBreakModeWordWrap, kLineBreakModeCharacterWrap };
    enum Alignment { kAlignmentLeft, kAlignmentCenter, kAlignmentRight };

    // A font file among the resources (resolved through the file lookup); null when there is no
    // such file or FreeType cannot open it.
    static const CustomFont* customFontWithName(const char* name, int pixelSize);
    // An installed font whose family, full name or PostScript name is `name` after the platform
    // name mapping ("Helvetica", "GillSans", "Marker Felt", ...); null when none is installed.
    static const CustomFont* platformFontWithName(const char* name, int pixelSize);
    // The installed default sans-serif font; null only when fontconfig finds no font at all.
    static const CustomFont* systemFont(int pixelSize);

    // Sizes are rounded up to whole pixels. A text that does not decode as UTF-8 measures 0 x 0.
    static KTSize measureOneLine(const std::string& text, const CustomFont& font);
    static KTSize measureWrapped(const std::string& text, const CustomFont& font, float width);
    static KTSize measureInSize(const std::string& text, const CustomFont& font, const KTSize& size);

    // Draws into the current canvas, laid out within `rect` (canvas pixels, y down): lines wrap to
    // the rectangle's width when it is above 0 and stop at its bottom (the first line always
    // draws); pixels outside the canvas are dropped.
    static void drawInRect(const std::string& text, const CustomFont& font, const KTRect& rect,
                           LineBreakMode mode, Alignment alignment);

    // Forgets the kept font matches and glyphs (they are made again on use); fonts stay valid.
    static void purgeCachedData();

    // Makes `canvas` the current drawing target and returns the previous one (may be null).
    static KTTextCanvas* setCurrentCanvas(KTTextCanvas* canvas);
};

} // namespace kite

#endif
