/*
 * Draws the statistics glyphs in code instead of loading them. glyphPixels fills one RGBA strip,
 * 144 by 32 pixels, with rectangles through fill, and kt_fps_images_png encodes it on the first
 * call and keeps the result for later ones.
 */
#include "engine/render/ktFPSImages.h"

#include "engine/render/ktPngEncoder.h"

#include <cstddef>

namespace kite {

namespace {

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr int kCells = 12;

// Segments a b c d e f g (top, top right, bottom right, bottom, bottom left, top left, middle).
constexpr unsigned char kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Coordinates count from the cell's top left corner; x1 and y1 are exclusive, and a rectangle must
// stay within its cell or it runs into the neighbour.
void fill(std::vector<unsigned char>& pixels, int cell, int x0, int y0, int x1, int y1)
{
    const int width = kCellWidth * kCells;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + cell * kCellWidth + x) * 4;
            pixels[at] = pixels[at + 1] = pixels[at + 2] = pixels[at + 3] = 255;
        }
    }
}

std::vector<unsigned char> glyphPixels()
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kCellWidth) * kCells * kCellHeight * 4, 0);
    // '.': a square at the bottom middle.
    fill(pixels, 0, 5, 25, 8, 28);
    // '/': a staircase from bottom left to top right.
    for (int step = 0; step < 8; ++step) {
        // Step 0 covers x 2-3 and y 25-27, step 7 covers x 9-10 and y 4-6.
        fill(pixels, 1, 2 + step, 25 - step * 3, 4 + step, 28 - step * 3);
    }
    for (int digit = 0; digit < 10; ++digit) {
        const int cell = 2 + digit;
        const unsigned char segments = kDigitSegments[digit];
        // Bit 0 is segment a and bit 6 is g: the digit 1 has 0x06, so only b and c, the two right
        // bars, are drawn.
        if (segments & 0x01) fill(pixels, cell, 3, 4, 9, 6);
        if (segments & 0x02) fill(pixels, cell, 8, 5, 10, 16);
        if (segments & 0x04) fill(pixels, cell, 8, 16, 10, 27);
        if (segments & 0x08) fill(pixels, cell, 3, 26, 9, 28);
        if (segments & 0x10) fill(pixels, cell, 2, 16, 4, 27);
        if (segments & 0x20) fill(pixels, cell, 2, 5, 4, 16);
        if (segments & 0x40) fill(pixels, cell, 3, 15, 9, 17);
    }
    return pixels;
}

} // namespace

const std::vector<unsigned char>& kt_fps_images_png()
{
    static const std::vector<unsigned char> data =
        ktEncodePngRGBA(kCellWidth * kCells, kCellHeight, glyphPixels());
    return data;
}

unsigned int kt_fps_images_len()
{
    return static_cast<unsigned int>(kt_fps_images_png().size());
}

} // namespace kite
