/*
 * Draws short texts into memory bitmaps and checks their size, position and coverage, mostly by
 * comparing one drawing with another so that no pixel values need to be stored. rasterize() wraps
 * the engine call and hands back a Bitmap that owns the pixels and can measure them. The other
 * tests look at the fonts behind it: which names are found, which letters they can draw, and
 * whether cached glyphs draw like fresh ones. They need the DejaVu and Vollkorn files at the paths
 * given here.
 */
#include "engine/render/ktTextRasterizer.h"

#include "engine/base/KTDirector.h"
#include "engine/render/CustomFontTextHelper.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace {

// Owns the pixels through a unique_ptr, so it can be moved but not copied. The pixels are four
// bytes each, row by row without padding.
struct Bitmap {
    bool ok = false;
    std::unique_ptr<unsigned char[]> data;
    unsigned width = 0;
    unsigned height = 0;

    // The fourth byte of a pixel is its alpha. At width 10, pixel (2, 1) is at (1 * 10 + 2) * 4 +
    // 3 = 51. The coordinates are not checked, so they must lie inside the bitmap.
    unsigned char alpha(unsigned x, unsigned y) const { return data[(y * width + x) * 4 + 3]; }

    long coveredPixels() const
    {
        long n = 0;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                // Any alpha above 0 counts, so the soft edges of a glyph are included.
                n += alpha(x, y) > 0;
            }
        }
        return n;
    }

    // Mean column and row of the coverage, weighted by it; -1 when nothing is drawn.
    void centroid(double& cx, double& cy) const
    {
        double sum = 0, sx = 0, sy = 0;
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                sum += alpha(x, y);
                // The half puts the weight at the pixel's centre: a single covered pixel in column
                // 3 gives 3.5.
                sx += alpha(x, y) * (x + 0.5);
                sy += alpha(x, y) * (y + 0.5);
            }
        }
        cx = sum > 0 ? sx / sum : -1;
        cy = sum > 0 ? sy / sum : -1;
    }
};

Bitmap rasterize(const char* text, int width, int height, int align, const char* font, int size, int outline = 0)
{
    Bitmap bitmap;
    KTTextBitmap out;
    bitmap.ok = ktRasterizeText(text, width, height, align, font, size, outline, out);
    // The Bitmap takes over the buffer here and later frees it with delete[].
    bitmap.data.reset(out.data);
    bitmap.width = out.width;
    bitmap.height = out.height;
    return bitmap;
}

const char* const kDejaVuFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(TextRasterizer, PlatformNamesMapToShippedFonts)
{
    for (const char* name : {"Helvetica", "GillSans", "Marker Felt", "MarkerFelt-Wide", "DejaVu Sans"}) {
        EXPECT_NE(CustomFontTextHelper::platformFontWithName(name, 16), nullptr) << name;
    }
    // Both lookups answer null for a font they cannot find; the fallback to another font happens
    // in the rasterizer, as the last test shows.
    EXPECT_EQ(CustomFontTextHelper::platformFontWithName("No Such Typeface", 16), nullptr);
    EXPECT_EQ(CustomFontTextHelper::customFontWithName("fonts/missing.ttf", 16), nullptr);
    const CustomFont* file = CustomFontTextHelper::customFontWithName(kDejaVuFile, 16);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isCustom());
    EXPECT_FALSE(CustomFontTextHelper::platformFontWithName("Helvetica", 16)->isCustom());
}

// Whether `font` draws `code` from a real glyph: its own, or the system font's when it lacks one.
bool drawsLetter(const CustomFont& font, char32_t code)
{
    // FreeType returns index 0 for a character the face has no glyph for.
    if (FT_Get_Char_Index(font.getFace(), code) != 0) {
        return true;
    }
    // The system font is taken at the same pixel size, since the coverage of both glyphs is
    // compared for equality below.
    const CustomFont* system = CustomFontTextHelper::systemFont(font.getPixelSize());
    return system != nullptr && FT_Get_Char_Index(system->getFace(), code) != 0 &&
           font.glyph(code).coverage == system->glyph(code).coverage && font.glyph(code).loaded;
}

TEST(TextRasterizer, EveryFaceDrawsGermanAndRussianLetters)
{
    // A u32string holds one code point per element, so the loop below sees whole letters and not
    // UTF-8 bytes.
    const std::u32string letters = U"ÄÖÜäöüß„“«»—ЁЖЩЯёжщяЫы";
    std::vector<const CustomFont*> faces;
    for (const char* name : {"Helvetica", "Helvetica-Bold", "GillSans", "GillSans-Bold", "Marker Felt",
                             "MarkerFelt-Thin", "MarkerFelt-Wide"}) {
        faces.push_back(CustomFontTextHelper::platformFontWithName(name, 20));
        ASSERT_NE(faces.back(), nullptr) << name;
    }
    // The shipped menu fonts (the bundle copies them from here).
    for (const char* file : {"Vollkorn-Regular.ttf", "Vollkorn-Bold.ttf", "Vollkorn-Black.ttf"}) {
        faces.push_back(CustomFontTextHelper::customFontWithName(
            (std::string("/usr/share/fonts/truetype/vollkorn/") + file).c_str(), 20));
        ASSERT_NE(faces.back(), nullptr) << file;
    }
    for (const CustomFont* face : faces) {
        for (char32_t letter : letters) {
            EXPECT_TRUE(drawsLetter(*face, letter))
                << face->getFace()->family_name << " lacks U+" << std::hex << unsigned(letter);
        }
    }
    // A fallen-back letter measures like the system font's.
    const CustomFont* marker = CustomFontTextHelper::platformFontWithName("Marker Felt", 20);
    EXPECT_EQ(CustomFontTextHelper::measureOneLine("Жж", *marker).width,
              CustomFontTextHelper::measureOneLine("Жж", *CustomFontTextHelper::systemFont(20)).width);
}

TEST(TextRasterizer, WhiteCoverageInEveryByte)
{
    Bitmap b = rasterize("Ag", 0, 0, 0x11, "Helvetica", 24);
    ASSERT_TRUE(b.ok);
    // Without this, an empty bitmap would pass the loop below, as all its bytes are equal.
    ASSERT_GT(b.coveredPixels(), 20);
    // White with premultiplied alpha has the same value in all four bytes: a pixel covered by half
    // is grey at half alpha.
    for (unsigned i = 0; i < b.width * b.height; ++i) {
        const unsigned char* p = &b.data[i * 4];
        ASSERT_EQ(p[0], p[3]);
        ASSERT_EQ(p[1], p[3]);
        ASSERT_EQ(p[2], p[3]);
    }
}

TEST(TextRasterizer, TwoLinesAreAsWideAsTheWiderAndTwoLinesHigh)
{
    // A box of 0 by 0 lets the bitmap take its size from the text.
    Bitmap wide = rasterize("Hello there", 0, 0, 0x13, "Helvetica", 20);
    Bitmap narrow = rasterize("Hi", 0, 0, 0x13, "Helvetica", 20);
    Bitmap both = rasterize("Hi\nHello there", 0, 0, 0x13, "Helvetica", 20);
    ASSERT_TRUE(wide.ok && narrow.ok && both.ok);
    EXPECT_GT(wide.width, narrow.width);
    EXPECT_EQ(both.width, wide.width);
    EXPECT_EQ(wide.height, narrow.height);
    EXPECT_EQ(both.height, 2 * wide.height);
    EXPECT_GE(wide.height, 20u);
    // The empty line between the two breaks takes up a full line's height.
    EXPECT_EQ(rasterize("a\n\nb", 0, 0, 0x11, "Helvetica", 20).height, 3 * wide.height);
}

TEST(TextRasterizer, BoxSizeIsKeptAndVerticalAlignmentIgnored)
{
    // The high digit of the alignment differs while the low digit stays 1. The text must sit at
    // the top each time: in a box 90 high, centred text would have its middle near 45, well beyond
    // the limit of 25.
    for (int align : {0x11, 0x31, 0x21}) {
        Bitmap b = rasterize("Top", 120, 90, align, "Helvetica", 20);
        ASSERT_TRUE(b.ok);
        EXPECT_EQ(b.width, 120u);
        EXPECT_EQ(b.height, 90u);
        double cx, cy;
        b.centroid(cx, cy);
        EXPECT_LT(cy, 25) << std::hex << align;
    }
}

TEST(TextRasterizer, HorizontalAlignmentPlacesTheLine)
{
    struct Case {
        int align;
        double low;
        double high;
    };
    // The low digit decides: 1 is left, 2 right and 3 centre, and the 5 is expected to act as
    // left. In a box 200 wide, centred text must have its middle within 15 of 100. 0x12 and 0x22
    // differ in the high digit alone and share one range.
    const Case cases[] = {{0x11, 0, 30}, {0x33, 85, 115}, {0x12, 170, 200}, {0x22, 170, 200}, {0x15, 0, 30}};
    for (const Case& c : cases) {
        Bitmap b = rasterize("III", 200, 30, c.align, "Helvetica", 20);
        ASSERT_TRUE(b.ok);
        double cx, cy;
        b.centroid(cx, cy);
        EXPECT_GE(cx, c.low) << std::hex << c.align;
        EXPECT_LE(cx, c.high) << std::hex << c.align;
    }
}

TEST(TextRasterizer, TextWiderThanTheBoxWraps)
{
    Bitmap one = rasterize("word", 0, 0, 0x11, "Helvetica", 20);
    // A width of 70 leaves room for one word per line, so four words make four lines. The width
    // given is kept, while the height of 0 grows with the text.
    Bitmap wrapped = rasterize("word word word word", 70, 0, 0x11, "Helvetica", 20);
    ASSERT_TRUE(one.ok && wrapped.ok);
    EXPECT_EQ(wrapped.width, 70u);
    EXPECT_EQ(wrapped.height, 4 * one.height);
    // Nothing is drawn past the box's right edge.
    for (unsigned y = 0; y < wrapped.height; ++y) {
        EXPECT_EQ(wrapped.alpha(wrapped.width - 1, y), 0);
    }
}

TEST(TextRasterizer, OutlineThickensGlyphsAndGrowsTheBitmap)
{
    Bitmap plain = rasterize("O", 0, 0, 0x11, "Helvetica", 24);
    Bitmap outlined = rasterize("O", 0, 0, 0x11, "Helvetica", 24, 2);
    ASSERT_TRUE(plain.ok && outlined.ok);
    // An outline of 2 needs 2 more pixels on each side, 4 in each direction.
    EXPECT_EQ(outlined.width, plain.width + 4);
    EXPECT_EQ(outlined.height, plain.height + 4);
    EXPECT_GT(outlined.coveredPixels(), plain.coveredPixels() * 3 / 2);

    // A negative outline still succeeds, but the bitmap comes out blank.
    Bitmap negative = rasterize("O", 0, 0, 0x11, "Helvetica", 24, -1);
    ASSERT_TRUE(negative.ok);
    EXPECT_EQ(negative.coveredPixels(), 0);
}

TEST(TextRasterizer, CustomFontFilesArePadded)
{
    KTDirector::sharedDirector()->setContentScaleFactor(1);
    // The name and the path lead to the same typeface, so the difference in size is the padding
    // that a font file gets: 2 pixels on each side.
    Bitmap platform = rasterize("Kite", 0, 0, 0x11, "DejaVu Sans", 20);
    Bitmap custom = rasterize("Kite", 0, 0, 0x11, kDejaVuFile, 20);
    ASSERT_TRUE(platform.ok && custom.ok);
    EXPECT_EQ(custom.width, platform.width + 4);
    EXPECT_EQ(custom.height, platform.height + 4);
    EXPECT_GT(custom.coveredPixels(), 0);

    // The padding follows the scale factor, 4 becoming 8 in all, while the text keeps its size.
    KTDirector::sharedDirector()->setContentScaleFactor(2);
    Bitmap scaled = rasterize("Kite", 0, 0, 0x11, kDejaVuFile, 20);
    // The director is shared with the other tests, so the factor is put back before the check.
    KTDirector::sharedDirector()->setContentScaleFactor(1);
    EXPECT_EQ(scaled.width, platform.width + 8);
}

// Glyphs and font matches are kept after first use; what a kept glyph draws must be exactly what
// a freshly loaded one draws, kerning, wrapping, alignment and outline included.
TEST(TextRasterizer, KeptGlyphsDrawTheSamePixelsAsFreshOnes)
{
    const char* const fonts[] = {"Helvetica", "GillSans-Bold", "Marker Felt", kDejaVuFile, "No Such Typeface"};
    const struct {
        const char* text;
        int box;
        int outline;
    } texts[] = {{"AV To Wa, fly!", 0, 0}, {"Turn 12\nVictory: AVAWAY", 0, 1}, {"a long line of words that wraps", 90, 0}};
    for (const char* font : fonts) {
        for (int size : {9, 16, 33}) {
            for (int align : {0x11, 0x13, 0x12}) {
                for (const auto& t : texts) {
                    // Purging before each pair makes the first drawing load its glyphs and the
                    // second one reuse them. Purging once, outside the loops, would leave nearly
                    // all the first drawings using kept glyphs as well.
                    CustomFontTextHelper::purgeCachedData();
                    Bitmap fresh = rasterize(t.text, t.box, 0, align, font, size, t.outline);
                    Bitmap kept = rasterize(t.text, t.box, 0, align, font, size, t.outline);
                    ASSERT_TRUE(fresh.ok && kept.ok);
                    ASSERT_EQ(fresh.width, kept.width);
                    ASSERT_EQ(fresh.height, kept.height);
                    // Two blank bitmaps would also compare equal, so the text must have left
                    // something.
                    EXPECT_GT(fresh.coveredPixels(), 0);
                    EXPECT_EQ(0, memcmp(fresh.data.get(), kept.data.get(), size_t{fresh.width} * fresh.height * 4))
                        << font << " " << size << " " << std::hex << align << " \"" << t.text << "\"";
                }
            }
        }
    }
}

TEST(TextRasterizer, UnknownFontFallsBackAndNullTextFails)
{
    Bitmap fallback = rasterize("abc", 0, 0, 0x11, "No Such Typeface", 18);
    ASSERT_TRUE(fallback.ok);
    EXPECT_GT(fallback.coveredPixels(), 0);
    // Null text is an error, but a null font name falls back like an unknown one.
    EXPECT_FALSE(rasterize(nullptr, 0, 0, 0x11, "Helvetica", 18).ok);
    EXPECT_TRUE(rasterize("x", 0, 0, 0x11, nullptr, 18).ok);
}

} // namespace
} // namespace kite
