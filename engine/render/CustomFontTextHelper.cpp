/*
 * Finds fonts, measures text and draws it in white into a pixel buffer, with fontconfig for the
 * lookup and FreeType for the glyphs. A name becomes a file, a file and a pixel size become a
 * cached CustomFont, and that font renders each glyph on first use and keeps it. Measuring and
 * drawing share layoutLines and Pen, so both break and space the text alike. Drawing goes to the
 * canvas last given to setCurrentCanvas and does nothing without one. The caches and the canvas
 * pointer are shared by the process without locking here, so callers must not use them from
 * several threads at once.
 */
#include "engine/render/CustomFontTextHelper.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/ktUTF.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <strings.h>
#include <tuple>
#include <vector>

namespace kite {

namespace {

// The platform font names the game and the engine ask for, and the shipped fonts that stand in.
struct FontNameMapping {
    const char* platformName;
    const char* pattern;
};

// Names are compared exactly, with case. The patterns are in fontconfig's syntax, where ":bold"
// asks for the bold style.
const FontNameMapping kFontNameMappings[] = {
    {"Helvetica", "Liberation Sans"},
    {"Helvetica-Bold", "Liberation Sans:bold"},
    {"GillSans", "DejaVu Sans"},
    {"GillSans-Bold", "DejaVu Sans:bold"},
    {"Marker Felt", "Comic Neue"},
    {"MarkerFelt-Thin", "Comic Neue"},
    {"MarkerFelt-Wide", "Comic Neue:bold"},
};

// Owns the FreeType library, the faces and the fonts built on them. Fonts are kept until the
// program ends, so a CustomFont pointer handed out stays valid even after purge().
class FontRegistry {
public:
    static FontRegistry& shared()
    {
        static FontRegistry registry;
        return registry;
    }

    ~FontRegistry()
    {
        // Taken down in order of dependence: fonts point at faces, and faces belong to the
        // library.
        fonts.clear();
        for (FT_Face face : faces) {
            FT_Done_Face(face);
        }
        if (library) {
            FT_Done_FreeType(library);
        }
        if (fontconfigReady) {
            FcFini();
        }
    }

    // Keeps one font per path, size and flag. The same file at 12 and at 24 pixels gets two faces,
    // because a face carries its current size. A failure returns null and is not remembered, so
    // the next call tries again.
    const CustomFont* fontForFile(const std::string& path, int pixelSize, bool custom)
    {
        auto key = std::make_tuple(path, pixelSize, custom);
        auto found = fonts.find(key);
        if (found != fonts.end()) {
            return found->second.get();
        }
        // Sizes of 0 or less stop here, before the cast below could turn a negative one into a
        // huge unsigned number.
        if (!library || pixelSize <= 0) {
            return nullptr;
        }
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            return nullptr;
        }
        // A width of 0 means the same as the height. The face is not in `faces` yet, so on failure
        // it has to be released here.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        faces.push_back(face);
        CustomFont* font = new CustomFont(face, pixelSize, custom);
        fonts[key].reset(font);
        return font;
    }

    // The file of the installed font matching `pattern`; with `requireName`, only when the match's
    // family, full name or PostScript name equals that name (fontconfig always offers a match).
    // Answers are kept: matching is the dearest step of making a label, and the installed fonts do
    // not change while the program runs.
    const std::string& matchFile(const char* pattern, const char* requireName)
    {
        // The flag keeps a null requireName apart from an empty one, which would otherwise make
        // the same key.
        auto key = std::make_tuple(std::string(pattern), requireName != nullptr, std::string(requireName ? requireName : ""));
        auto found = matches.find(key);
        if (found == matches.end()) {
            found = matches.emplace(std::move(key), queryFile(pattern, requireName)).first;
        }
        // The reference survives later insertions, as map nodes do not move, but not purge(). A
        // query that found nothing is remembered too, as an empty string.
        return found->second;
    }

    // Drops lookups and glyph bitmaps but no fonts, since callers may still hold pointers to them.
    // Glyphs are rendered again when next needed.
    void purge()
    {
        matches.clear();
        for (auto& entry : fonts) {
            entry.second->purgeGlyphs();
        }
    }

private:
    FontRegistry()
    {
        if (FT_Init_FreeType(&library) != 0) {
            // A null library makes fontForFile refuse new fonts and the destructor skip its
            // release.
            library = nullptr;
        }
        fontconfigReady = FcInit() == FcTrue;
    }

    std::string queryFile(const char* pattern, const char* requireName)
    {
        if (!fontconfigReady) {
            return std::string();
        }
        FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
        if (!query) {
            return std::string();
        }
        // fontconfig expects both steps before a match: first the configured substitutions, then
        // defaults for what is still unset.
        FcConfigSubstitute(nullptr, query, FcMatchPattern);
        FcDefaultSubstitute(query);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, query, &result);
        // The match is a pattern of its own, so the query can be released now.
        FcPatternDestroy(query);
        std::string file;
        if (match) {
            if (!requireName || patternHasName(match, requireName)) {
                FcChar8* path = nullptr;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
                    // `path` points into `match`, so the text is copied before that pattern is
                    // destroyed.
                    file = reinterpret_cast<const char*>(path);
                }
            }
            FcPatternDestroy(match);
        }
        return file;
    }

    static bool patternHasName(FcPattern* pattern, const char* name)
    {
        static const char* const kObjects[] = {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME};
        for (const char* object : kObjects) {
            FcChar8* value = nullptr;
            // A font can carry several names of one kind, for example in different languages, so
            // the index runs until none is left.
            for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
                if (strcasecmp(reinterpret_cast<const char*>(value), name) == 0) {
                    return true;
                }
            }
        }
        return false;
    }

    FT_Library library = nullptr;
    bool fontconfigReady = false;
    std::vector<FT_Face> faces;
    std::map<std::tuple<std::string, int, bool>, std::unique_ptr<CustomFont>> fonts;
    std::map<std::tuple<std::string, bool, std::string>, std::string> matches;
};

// Borrowed, not owned: whoever sets a canvas keeps it alive while it is current.
KTTextCanvas* currentCanvas = nullptr;

// A range of code points from `begin` up to but not including `end`, with its width in pixels
// rounded up.
struct Line {
    size_t begin;
    size_t end;
    float width;
};

// The pen along a text: kerning and advances added glyph by glyph, as drawing places them.
class Pen {
public:
    explicit Pen(const CustomFont& font) : font(font), kerning(FT_HAS_KERNING(font.getFace())) {}

    // Moves past `code`; returns its glyph (check `loaded`) with the pen position before it in `before`.
    const KTCachedGlyph& advance(char32_t code, float& before)
    {
        const KTCachedGlyph& glyph = font.glyph(code);
        // Kerning needs a real index on both sides. Index 0 marks a letter that this face lacks,
        // including one borrowed from the fallback font.
        if (kerning && previous && glyph.index) {
            FT_Vector delta;
            if (FT_Get_Kerning(font.getFace(), previous, glyph.index, FT_KERNING_DEFAULT, &delta) == 0) {
                // FreeType counts in 64ths of a pixel here, so a delta of -96 moves the pen back
                // by 1.5 pixels.
                position += delta.x / 64.0f;
            }
        }
        previous = glyph.index;
        // Taken after the kerning and before the advance, which is where the glyph is to be drawn.
        before = position;
        if (glyph.loaded) {
            position += glyph.advance / 64.0f;
        }
        return glyph;
    }

    float getPosition() const { return position; }

private:
    const CustomFont& font;
    bool kerning;
    FT_UInt previous = 0;
    float position = 0;
};

float advanceOf(const std::u32string& text, size_t begin, size_t end, const CustomFont& font)
{
    // A fresh pen, so the first character is not kerned against the one before `begin`, just as
    // when a line is drawn.
    Pen pen(font);
    float before;
    for (size_t i = begin; i < end; ++i) {
        pen.advance(text[i], before);
    }
    return pen.getPosition();
}

size_t trimmedEnd(const std::u32string& text, size_t begin, size_t end)
{
    // Stops at `begin`, so a range of blanks alone becomes empty and never negative.
    while (end > begin && (text[end - 1] == U' ' || text[end - 1] == U'\t')) {
        --end;
    }
    return end;
}

// Splits at line feeds and, with a width above 0, wraps each paragraph greedily: at the last
// blank that keeps the line within the width, or (word wrap with no blank on the line, or
// character wrap) before the first character that does not fit. A line holds at least one
// character, so a single glyph wider than the width still shows.
std::vector<Line> layoutLines(const std::u32string& text, const CustomFont& font, float width,
                              CustomFontTextHelper::LineBreakMode mode)
{
    std::vector<Line> lines;
    size_t paragraphStart = 0;
    while (true) {
        // An empty text gives one line, and a text ending in a line feed gets an empty last line:
        // "a\n" makes two.
        size_t paragraphEnd = text.find(U'\n', paragraphStart);
        if (paragraphEnd == std::u32string::npos) {
            paragraphEnd = text.size();
        }
        size_t start = paragraphStart;
        // Runs at least once, so an empty paragraph still takes up a line.
        do {
            size_t cut = paragraphEnd;
            size_t next = paragraphEnd;
            if (width > 0) {
                size_t lastBlank = std::u32string::npos;
                // The pen runs one character ahead of `end`: its position is the width of [start, end].
                Pen pen(font);
                float before;
                for (size_t end = start; end < paragraphEnd; ++end) {
                    pen.advance(text[end], before);
                    // A blank never forces a break, even beyond the width, because it is trimmed
                    // if the line ends there. Only spaces are break points; a tab is treated as an
                    // ordinary character.
                    if (text[end] == U' ') {
                        lastBlank = end;
                        continue;
                    }
                    // `end > start` keeps one character on the line. Without it a glyph wider than
                    // the width would cut at `start`, and the outer loop would never move on.
                    if (end > start && pen.getPosition() > width) {
                        // With glyphs 10 wide and a width of 45, "ab cdef" overflows at "d", where
                        // the pen is at 50. Word wrap cuts at the blank into "ab" and "cdef";
                        // character wrap cuts into "ab c" and "def". A blank with nothing but
                        // blanks before it does not count, as it would leave an empty line.
                        bool atBlank = mode == CustomFontTextHelper::kLineBreakModeWordWrap &&
                                       lastBlank != std::u32string::npos &&
                                       trimmedEnd(text, start, lastBlank) > start;
                        cut = atBlank ? lastBlank : end;
                        next = cut;
                        break;
                    }
                }
            }
            // Blanks are trimmed only where the line was wrapped; at the end of a paragraph they
            // stay and count in the width.
            size_t shownEnd = cut < paragraphEnd ? trimmedEnd(text, start, cut) : cut;
            // Measured again, because the pen above had already run past the cut.
            lines.push_back({start, shownEnd, std::ceil(advanceOf(text, start, shownEnd, font))});
            // The blank at the break belongs to neither line, so the next one does not start with
            // it.
            while (next < paragraphEnd && text[next] == U' ') {
                ++next;
            }
            start = next;
        } while (start < paragraphEnd);
        if (paragraphEnd >= text.size()) {
            break;
        }
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

// `count` may be smaller than the number of lines but not larger; lines beyond it add neither
// width nor height.
KTSize sizeOfLines(const std::vector<Line>& lines, size_t count, const CustomFont& font)
{
    float width = 0;
    for (size_t i = 0; i < count; ++i) {
        width = std::max(width, lines[i].width);
    }
    return KTSize(width, static_cast<float>(count * font.getLineHeight()));
}

bool decode(const std::string& text, std::u32string& out)
{
    return kt_utf8_decode(text.data(), text.size(), out);
}

// Clips pixel by pixel, so a glyph may hang over any edge of the canvas.
void blendGlyph(KTTextCanvas& canvas, const KTCachedGlyph& glyph, int left, int top)
{
    for (unsigned row = 0; row < glyph.rows; ++row) {
        int y = top + static_cast<int>(row);
        if (y < 0 || y >= canvas.height) {
            continue;
        }
        const unsigned char* source = glyph.coverage.data() + static_cast<size_t>(row) * glyph.width;
        for (unsigned column = 0; column < glyph.width; ++column) {
            int x = left + static_cast<int>(column);
            if (x < 0 || x >= canvas.width) {
                continue;
            }
            unsigned coverage = source[column];
            if (coverage == 0) {
                continue;
            }
            unsigned char* pixel = canvas.pixels + (static_cast<long>(y) * canvas.width + x) * 4;
            // White drawn over what is there (source over, premultiplied).
            unsigned value = coverage + pixel[3] * (255 - coverage) / 255;
            // Coverage 128 over an alpha of 128 gives 128 + 128 * 127 / 255 = 191, and the sum
            // never exceeds 255. Only alpha is read back, so the canvas has to hold nothing but
            // white text, with its four bytes equal.
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = static_cast<unsigned char>(value);
        }
    }
}

} // namespace

CustomFont::CustomFont(FT_FaceRec_* face, int pixelSize, bool custom)
    : face(face), pixelSize(pixelSize), custom(custom)
{
    // These metrics belong to the size set on the face, so FT_Set_Pixel_Sizes has to come before
    // the constructor.
    const FT_Size_Metrics& metrics = face->size->metrics;
    ascender = static_cast<int>(std::ceil(metrics.ascender / 64.0));
    // The descender is negative, so floor rounds it away from the baseline. An ascender of 14.5
    // and a descender of -3.5 become 15 and -4, a line of 19 unless the face's own height is
    // larger.
    int descender = static_cast<int>(std::floor(metrics.descender / 64.0));
    lineHeight = std::max(ascender - descender, static_cast<int>(std::ceil(metrics.height / 64.0)));
}

const KTCachedGlyph& CustomFont::glyph(char32_t code) const
{
    auto found = glyphs.find(code);
    if (found != glyphs.end()) {
        return found->second;
    }
    // The entry is made before loading, so a glyph that fails to load is cached as well and not
    // tried again until the glyphs are purged.
    KTCachedGlyph& glyph = glyphs[code];
    glyph.index = FT_Get_Char_Index(face, code);
    // Control characters below 0x20 are not looked up in the fallback font.
    if (glyph.index == 0 && code >= 0x20) {
        // A letter the face lacks (Cyrillic in a Latin-only stand-in) comes from the system font at
        // the same size rather than as a missing-glyph box; without an index it takes no kerning.
        const CustomFont* fallback = CustomFontTextHelper::systemFont(pixelSize);
        // The system font gets itself back here for a letter it lacks too. The comparison stops it
        // from calling itself without end, and its own missing-glyph shape is then loaded.
        if (fallback != nullptr && fallback != this) {
            glyph = fallback->glyph(code);
            // The copied index belongs to the fallback's face and would pick wrong kerning pairs
            // in this one.
            glyph.index = 0;
            return glyph;
        }
    }
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
        return glyph;
    }
    // The slot belongs to the face and is overwritten by the next load, so everything needed is
    // copied out of it.
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.loaded = true;
    glyph.advance = slot->advance.x;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = bitmap.width;
    glyph.rows = bitmap.rows;
    glyph.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.rows);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        // `pitch` is the distance in bytes between rows and can differ from the width, so the rows
        // are packed tightly one at a time.
        const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        unsigned char* target = glyph.coverage.data() + static_cast<size_t>(row) * bitmap.width;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, highest bit first: column 10 is in byte 1 under the mask 0x80
                // >> 2 = 0x20. Each bit becomes full or no coverage.
                target[column] = (source[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            } else {
                target[column] = source[column];
            }
        }
    }
    return glyph;
}

// Looks for a font file through the file utilities and returns null if there is none or it does
// not load, so the caller can try another source.
const CustomFont* CustomFontTextHelper::customFontWithName(const char* name, int pixelSize)
{
    if (!name || !*name) {
        return nullptr;
    }
    KTFileUtils* files = KTFileUtils::sharedFileUtils();
    std::string path = files->fullPathForFilename(name);
    if (path.empty() || !files->isFileExist(path)) {
        return nullptr;
    }
    return FontRegistry::shared().fontForFile(path, pixelSize, true);
}

const CustomFont* CustomFontTextHelper::platformFontWithName(const char* name, int pixelSize)
{
    if (!name || !*name) {
        return nullptr;
    }
    FontRegistry& registry = FontRegistry::shared();
    for (const FontNameMapping& mapping : kFontNameMappings) {
        if (std::string(mapping.platformName) == name) {
            const std::string& file = registry.matchFile(mapping.pattern, nullptr);
            return file.empty() ? nullptr : registry.fontForFile(file, pixelSize, false);
        }
    }
    // A name holding fontconfig's pattern characters is not a font name.
    if (std::string(name).find_first_of(":,=\\") != std::string::npos) {
        return nullptr;
    }
    // The name is both the pattern and the condition. Without the condition an unknown name would
    // get fontconfig's nearest font instead of null.
    const std::string& file = registry.matchFile(name, name);
    return file.empty() ? nullptr : registry.fontForFile(file, pixelSize, false);
}

// Equal sizes give the same pointer, which CustomFont::glyph relies on to recognise itself as the
// fallback.
const CustomFont* CustomFontTextHelper::systemFont(int pixelSize)
{
    FontRegistry& registry = FontRegistry::shared();
    const std::string& file = registry.matchFile("sans-serif", nullptr);
    return file.empty() ? nullptr : registry.fontForFile(file, pixelSize, false);
}

// Text that does not decode measures 0 by 0, while an empty text is 0 wide and still one line
// high.
KTSize CustomFontTextHelper::measureOneLine(const std::string& text, const CustomFont& font)
{
    std::u32string points;
    if (!decode(text, points)) {
        return KTSize(0, 0);
    }
    // One line: the widest paragraph, one line high.
    std::vector<Line> lines = layoutLines(points, font, 0, kLineBreakModeWordWrap);
    KTSize size = sizeOfLines(lines, lines.size(), font);
    return KTSize(size.width, static_cast<float>(font.getLineHeight()));
}

// A width of 0 or less turns wrapping off, leaving only the breaks at line feeds.
KTSize CustomFontTextHelper::measureWrapped(const std::string& text, const CustomFont& font, float width)
{
    std::u32string points;
    if (!decode(text, points)) {
        return KTSize(0, 0);
    }
    std::vector<Line> lines = layoutLines(points, font, width, kLineBreakModeWordWrap);
    return sizeOfLines(lines, lines.size(), font);
}

KTSize CustomFontTextHelper::measureInSize(const std::string& text, const CustomFont& font, const KTSize& size)
{
    std::u32string points;
    if (!decode(text, points)) {
        return KTSize(0, 0);
    }
    std::vector<Line> lines = layoutLines(points, font, size.width, kLineBreakModeWordWrap);
    size_t count = lines.size();
    float fitting = size.height / static_cast<float>(font.getLineHeight());
    if (size.height > 0 && fitting < static_cast<float>(count)) {
        count = std::max<size_t>(static_cast<size_t>(fitting), 1);
    }
    return sizeOfLines(lines, count, font);
}

void CustomFontTextHelper::drawInRect(const std::string& text, const CustomFont& font, const KTRect& rect,
                                      LineBreakMode mode, Alignment alignment)
{
    std::u32string points;
    if (!currentCanvas || !decode(text, points)) {
        return;
    }
    std::vector<Line> lines = layoutLines(points, font, rect.size.width, mode);
    int lineHeight = font.getLineHeight();
    for (size_t n = 0; n < lines.size(); ++n) {
        float lineTop = rect.origin.y + static_cast<float>(n * lineHeight);
        // Later lines are drawn only if they fit whole; the first is drawn even when the rectangle
        // is lower than a line, matching the minimum of one in measureInSize.
        if (n > 0 && lineTop + static_cast<float>(lineHeight) > rect.origin.y + rect.size.height) {
            break;
        }
        const Line& line = lines[n];
        float x = rect.origin.x;
        if (alignment == kAlignmentCenter) {
            // For a line wider than the rectangle this is negative, so the line hangs over both
            // sides equally.
            x += (rect.size.width - line.width) / 2;
        } else if (alignment == kAlignmentRight) {
            x += rect.size.width - line.width;
        }
        // Rounded once per line, so that its glyphs share one baseline.
        int baseline = static_cast<int>(std::lround(lineTop)) + font.getAscender();
        Pen pen(font);
        for (size_t i = line.begin; i < line.end; ++i) {
            float before;
            const KTCachedGlyph& glyph = pen.advance(points[i], before);
            if (glyph.loaded) {
                // The pen keeps its fraction and only the drawing position is rounded, so rounding
                // errors do not add up along the line.
                int left = static_cast<int>(std::lround(x + before)) + glyph.left;
                blendGlyph(*currentCanvas, glyph, left, baseline - glyph.top);
            }
        }
    }
}

void CustomFontTextHelper::purgeCachedData()
{
    FontRegistry::shared().purge();
}

// Returns the earlier canvas so that a caller can put it back when done; null switches drawing
// off.
KTTextCanvas* CustomFontTextHelper::setCurrentCanvas(KTTextCanvas* canvas)
{
    KTTextCanvas* previous = currentCanvas;
    currentCanvas = canvas;
    return previous;
}

} // namespace kite
