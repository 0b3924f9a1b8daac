#ifndef OSTREVIA_UI_TESTS_BITMAPWIDGETTESTSUPPORT_H
#define OSTREVIA_UI_TESTS_BITMAPWIDGETTESTSUPPORT_H

// Drawing fixture for the bitmap font, label and stretch box: the engine's headless sprite
// fixture (480 x 320 points over 960 x 640 pixels, cleared to opaque black) with fixture
// images written into a temporary folder.

#include <string>
#include <vector>

#include "engine/base/KTDirector.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/render/tests/RenderTestFiles.h"
#include "engine/render/tests/SpriteTestSupport.h"
#include "game/ui/BitmapFont.h"

namespace ostrevia {
namespace test {

using kite::testing::Pixel;

class BitmapWidgetTest : public kite::test::SpriteDrawingTest
{
protected:
    void TearDown() override
    {
        kite::KTDirector::sharedDirector()->setContentScaleFactor(1.0f);
        SpriteDrawingTest::TearDown();
    }

    // A width x height image (pixels) where `paint` gives each pixel, rows from the top.
    template <typename Paint>
    static std::vector<unsigned char> image(int width, int height, Paint paint)
    {
        std::vector<unsigned char> rgba;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Pixel p = paint(x, y);
                rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
            }
        }
        return rgba;
    }

    std::string writePng(const std::string& name, int width, int height, const std::vector<unsigned char>& rgba)
    {
        return folder.write(name, kite::ktEncodePngRGBA(width, height, rgba));
    }

    // The image as a texture of its own (not cached), autoreleased.
    static kite::KTTexture2D* texture(int width, int height, const std::vector<unsigned char>& rgba)
    {
        auto* result = new kite::KTTexture2D();
        result->initWithData(rgba.data(), kite::kKTTexture2DPixelFormat_RGBA8888, width, height,
                             kite::KTSize(float(width), float(height)));
        result->setAliasTexParameters();
        result->autorelease();
        return result;
    }

    // A font over a 32 x 8 glyph sheet: "font_A" red (6 wide), "font_B" green (4 wide),
    // "font_period" blue (2 wide) and "icon" white (8 wide), all 8 high, transparent between.
    ostrevia::BitmapFont* glyphFont()
    {
        const std::string atlas = "glyphs.png\nsize: 32,8\nformat: RGBA8888\nfilter: Nearest,Nearest\n"
                                  "repeat: none\n"
                                  "font_A\n  rotate: false\n  xy: 0, 0\n  size: 6, 8\n"
                                  "font_B\n  rotate: false\n  xy: 8, 0\n  size: 4, 8\n"
                                  "font_period\n  rotate: false\n  xy: 16, 0\n  size: 2, 8\n"
                                  "icon\n  rotate: false\n  xy: 24, 0\n  size: 8, 8\n";
        folder.write("glyphs.atlas", std::vector<unsigned char>(atlas.begin(), atlas.end()));
        kite::KTTexture2D* sheet = texture(32, 8, image(32, 8, [](int x, int) {
            if (x < 6) {
                return kite::test::kRed;
            }
            if (x >= 8 && x < 12) {
                return kite::test::kGreen;
            }
            if (x >= 16 && x < 18) {
                return kite::test::kBlue;
            }
            return x >= 24 ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 0, 0};
        }));
        return ostrevia::BitmapFont::create(folder.file("glyphs"), sheet);
    }

    kite::test::TemporaryFolder folder;
};

} // namespace test
} // namespace ostrevia

#endif
