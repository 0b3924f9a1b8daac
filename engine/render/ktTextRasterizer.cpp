/*
 * Renders a string into a newly allocated bitmap, falling back to other fonts when the named one
 * is not found. ktRasterizeText finds the font, measures the text, adds room for outline and
 * padding, allocates the pixels and draws through CustomFontTextHelper. The drawing call takes no
 * canvas argument, so the target travels through the helper's current canvas, which has to be set
 * before drawing and put back afterwards.
 */
#include "engine/render/ktTextRasterizer.h"

#include "engine/base/KTDirector.h"
#include "engine/render/CustomFontTextHelper.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace kite {

const CustomFont* ktFindFont(const char* fontName, int fontSize)
{
    // A null name becomes an empty one, so the lookups below get a valid string.
    const char* name = fontName ? fontName : "";
    if (const CustomFont* font = CustomFontTextHelper::platformFontWithName(name, fontSize)) {
        return font;
    }
    if (const CustomFont* font = CustomFontTextHelper::customFontWithName(name, fontSize)) {
        return font;
    }
    if (const CustomFont* font = CustomFontTextHelper::platformFontWithName("MarkerFelt-Wide", fontSize)) {
        return font;
    }
    // The system font may be null as well, so callers check the result before using it.
    return CustomFontTextHelper::systemFont(fontSize);
}

namespace {

CustomFontTextHelper::Alignment horizontalAlignment(int align)
{
    // Masking drops the vertical nibble: 0x33 becomes 3 and centres, and a low nibble other than 2
    // or 3 falls back to left.
    switch (align & 0x0F) {
    case 3:
        return CustomFontTextHelper::kAlignmentCenter;
    case 2:
        return CustomFontTextHelper::kAlignmentRight;
    default:
        return CustomFontTextHelper::kAlignmentLeft;
    }
}

} // namespace

KTSize ktMeasureText(const char* text, const CustomFont& font, const KTSize& constraint)
{
    // Building a string from a null pointer is undefined, so `text` must not be null here;
    // ktRasterizeText tests it first.
    std::string whole(text);
    float width = 0;
    float height = 0;
    size_t start = 0;
    while (true) {
        size_t end = whole.find('\n', start);
        // Empty lines count too: "a\n\nb" runs the loop three times, and an empty text runs it
        // once.
        std::string line = whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (font.isCustom()) {
            KTSize oneLine = CustomFontTextHelper::measureOneLine(whole, font);
            width = std::fmax(width, oneLine.width);
            if (constraint.width > 0 && constraint.width < oneLine.width) {
                KTSize wrapped = CustomFontTextHelper::measureWrapped(whole, font, constraint.width);
                width = wrapped.width;
                height = wrapped.height;
            } else {
                height += oneLine.height;
            }
        } else {
            // FLT_MAX leaves the height open, so only the width limits how a line is laid out.
            KTSize lineSize = constraint.width > 0
                                  ? CustomFontTextHelper::measureInSize(line, font, KTSize(constraint.width, FLT_MAX))
                                  : CustomFontTextHelper::measureOneLine(line, font);
            width = std::fmax(width, lineSize.width);
            if (constraint.width > 0 && constraint.width < lineSize.width) {
                height = lineSize.height;
            } else {
                height += lineSize.height;
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // A constrained side comes back as the constraint itself, not as the extent of the text: text
    // 50 wide in a box of 200 gives 200.
    return KTSize(constraint.width > 0 ? constraint.width : width, constraint.height > 0 ? constraint.height : height);
}

bool ktRasterizeText(const char* text, int width, int height, int align, const char* fontName, int fontSize,
                     int outlineSize, KTTextBitmap& out)
{
    if (!text) {
        return false;
    }
    const CustomFont* font = ktFindFont(fontName, fontSize);
    if (!font) {
        return false;
    }
    float boxWidth = static_cast<float>(static_cast<unsigned>(width));
    float boxHeight = static_cast<float>(static_cast<unsigned>(height));
    KTSize measured = ktMeasureText(text, *font, KTSize(boxWidth, boxHeight));
    float w = boxWidth > measured.width && boxWidth > 0 ? boxWidth : measured.width;
    float h = boxHeight > measured.height && boxHeight > 0 ? boxHeight : measured.height;
    float y0 = boxHeight > measured.height ? static_cast<float>(static_cast<int>((boxHeight - measured.height) / 2)) : 0;

    // Custom fonts get room for glyphs that reach past their advance.
    float padding = 0;
    if (font->isCustom()) {
        padding = std::ceil(KTDirector::sharedDirector()->getContentScaleFactor() * 4);
    }
    int n = outlineSize;
    w += padding + 2 * n;
    h += padding + 2 * n;
    // A negative outline size can push a side below zero, for example 10 wide with outline -6
    // gives -2; leaving here keeps that out of the allocation size. `out` is still untouched.
    if (w < 0 || h < 0) {
        return false;
    }

    // A side sized by the text is made even, the spare column or row left clear: the bitmap
    // centred on a whole point then starts on a whole pixel, so stems stay one pixel sharp. A
    // box the caller gives keeps its size.
    KTTextCanvas canvas;
    canvas.width = static_cast<int>(w);
    canvas.height = static_cast<int>(h);
    // With a system font, text 31 wide and outline 1 give 33, raised to 34 when the caller sets no
    // width; a box of 31 also gives 33 but stays odd.
    if (boxWidth <= 0) {
        canvas.width += canvas.width % 2;
    }
    if (boxHeight <= 0) {
        canvas.height += canvas.height % 2;
    }
    // Widening before multiplying keeps the product out of int arithmetic, which could overflow on
    // a large bitmap.
    size_t bytes = static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height) * 4;
    // The trailing parentheses zero the buffer, so pixels that no drawing pass touches stay
    // transparent.
    canvas.pixels = new unsigned char[bytes]();

    KTTextCanvas* previous = CustomFontTextHelper::setCurrentCanvas(&canvas);
    CustomFontTextHelper::Alignment alignment = horizontalAlignment(align);
    // Half the padding goes on each side. A custom font at scale factor 1 with outline 1 turns a
    // width of 31 into 31 + 4 + 2 = 37: the passes start at x 2, 3 and 4, each 31 wide, and end at
    // 35, which leaves 2 on the right as well.
    float inset = padding / 2;
    // Drawing the text at every offset of a (2n + 1) square thickens each glyph by n pixels.
    for (int i = 0; i <= 2 * n; ++i) {
        for (int j = 0; j <= 2 * n; ++j) {
            KTRect rect(inset + i, inset + y0 + j, w - 2 * n - padding, h - 2 * n - padding);
            CustomFontTextHelper::drawInRect(text, *font, rect, CustomFontTextHelper::kLineBreakModeWordWrap,
                                             alignment);
        }
    }
    // `canvas` is a local, so leaving it current would keep a dangling pointer in the helper after
    // the return.
    CustomFontTextHelper::setCurrentCanvas(previous);

    out.data = canvas.pixels;
    out.width = static_cast<unsigned>(canvas.width);
    out.height = static_cast<unsigned>(canvas.height);
    return true;
}

} // namespace kite
