/*
 * Draws a level on an RGBA canvas in memory and saves it as an image. loadSheets has to succeed
 * first: it fills the sheets and the table of frames by name, which stay in place for later calls
 * of draw. draw sizes and clears the canvas, turns map cells into picture coordinates and lays
 * down its layers from back to front through paste and ring. The canvas stays after drawing, so
 * pixel reads the latest picture.
 */
#include "tools/leveldata/LevelPicture.h"

#include "engine/render/KTImage.h"
#include "game/map/HexGeometry.h"
#include "tools/leveldata/HexGrid.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>

namespace ashvale {
namespace tools {

namespace {

// The game's tile: a frame 34 points wide, a hexagon of radius 20.
const float TILE_RADIUS = 20.0f;
const float FRAME_WIDTH = 34.0f;
// Indexed by a player's fraction, so fractions 0 to 2 have a colour.
const unsigned char SIDE_COLOURS[][3] = {{235, 235, 235}, {40, 40, 40}, {200, 30, 30}};
const unsigned char OBJECTIVE_COLOUR[3] = {255, 210, 0};

} // namespace

// The sheets share one table of frame names. If two of them hold the same name, the sheet later in
// this list wins.
const std::vector<std::string> LevelPicture::SHEETS = {"tileset", "mapobjects", "units-german", "units-soviet"};

bool LevelPicture::readSheet(const std::string& resources, const std::string& name)
{
    const std::string base = resources + "/gfx/" + name;
    std::ifstream in(base + ".xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    kite::KTImage* image = new kite::KTImage();
    const bool decoded = image->initWithImageFileThreadSafe((base + ".png").c_str());
    Sheet sheet;
    if (decoded) {
        sheet.width = image->getWidth();
        sheet.height = image->getHeight();
        // Four bytes per pixel are copied, so a 512 by 256 sheet takes 524288 bytes. The copy is
        // made before the image is released below.
        sheet.pixels.assign(image->getData(), image->getData() + static_cast<size_t>(sheet.width) * sheet.height * 4);
    }
    // Released ahead of the check, so the early return needs no cleanup of its own.
    image->release();
    if (text.empty() || !decoded) {
        std::cerr << base << ": cannot read the sheet" << std::endl;
        return false;
    }
    // <sprite n="Name" x=".." y=".." w=".." h=".." oX=".." oY=".." oW=".." oH=".."> per frame.
    const auto attribute = [&text](size_t tag, size_t end, const std::string& key, std::string& value) {
        // The leading space keeps a key from matching the tail of a longer attribute name. A hit
        // beyond the tag's end belongs to a later tag and counts as missing.
        const size_t at = text.find(" " + key + "=\"", tag);
        if (at == std::string::npos || at > end) {
            return false;
        }
        // Three characters surround the key: the space, the equals sign and the quote. With " oX="
        // found at 50, the value starts at 50 + 2 + 3 = 55.
        const size_t first = at + key.size() + 3;
        const size_t last = text.find('"', first);
        value = text.substr(first, last - first);
        return last != std::string::npos && last < end;
    };
    for (size_t tag = text.find("<sprite "); tag != std::string::npos; tag = text.find("<sprite ", tag + 1)) {
        const size_t end = text.find('>', tag);
        Frame frame;
        // The index this sheet will have once it is appended at the end of the method.
        frame.sheet = sheets.size();
        std::string frameName;
        bool ok = end != std::string::npos && attribute(tag, end, "n", frameName);
        // The two arrays run in parallel: keys[i] is stored through fields[i], so they must keep
        // the same order.
        const char* const keys[] = {"x", "y", "w", "h", "oX", "oY", "oW", "oH"};
        int* const fields[] = {&frame.x, &frame.y, &frame.w, &frame.h, &frame.offsetX, &frame.offsetY, &frame.fullW, &frame.fullH};
        for (size_t i = 0; ok && i < 8; ++i) {
            std::string value;
            // Digits alone are accepted, so a negative number is refused, and at most five of
            // them, which keeps std::stoi within range.
            ok = attribute(tag, end, keys[i], value) && !value.empty() && value.size() < 6 &&
                 value.find_first_not_of("0123456789") == std::string::npos;
            *fields[i] = ok ? std::stoi(value) : 0;
        }
        // paste reads sheet pixels without a bounds check and relies on this one: a frame at x 500
        // with width 20 is refused on a sheet 512 wide.
        if (!ok || frame.x + frame.w > sheet.width || frame.y + frame.h > sheet.height) {
            std::cerr << base << ".xml: a frame description cannot be read or lies outside the sheet" << std::endl;
            return false;
        }
        frames[frameName] = frame;
    }
    sheets.push_back(std::move(sheet));
    return true;
}

bool LevelPicture::loadSheets(const std::string& resources)
{
    for (const std::string& name : SHEETS) {
        if (!readSheet(resources, name)) {
            return false;
        }
    }
    return true;
}

// Mixes a plain, not premultiplied, colour into the canvas. A channel of 255 at alpha 90 over 100
// gives (22950 + 16500) / 255 = 154. The canvas alpha is left alone, and points off the canvas are
// dropped, so callers need not clip.
void LevelPicture::blend(int x, int y, const unsigned char* colour, int alpha)
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    unsigned char* d = &canvas[(static_cast<size_t>(y) * width + x) * 4];
    for (int c = 0; c < 3; ++c) {
        d[c] = static_cast<unsigned char>((colour[c] * alpha + d[c] * (255 - alpha)) / 255);
    }
}

bool LevelPicture::paste(const std::string& frameName, float cx, float cy, const unsigned char* tint, int alpha)
{
    const auto found = frames.find(frameName);
    if (found == frames.end()) {
        std::cerr << "the sheets hold no frame " << frameName << std::endl;
        return false;
    }
    const Frame& frame = found->second;
    const Sheet& sheet = sheets[frame.sheet];
    // The trim offset puts the cut-out rectangle back where it sat in the full frame. With cx 100,
    // a full width of 34 and an offset of 3, left is 100 - 17 + 3 = 86.
    const int left = static_cast<int>(std::lround(cx - frame.fullW / 2.0f)) + frame.offsetX;
    const int top = static_cast<int>(std::lround(cy - frame.fullH / 2.0f)) + frame.offsetY;
    for (int y = 0; y < frame.h; ++y) {
        for (int x = 0; x < frame.w; ++x) {
            // Sheets are premultiplied: laying a pixel over the canvas is its colour plus what shows through.
            const unsigned char* s = &sheet.pixels[(static_cast<size_t>(frame.y + y) * sheet.width + frame.x + x) * 4];
            // The pixel's own alpha scaled by the requested one: 200 at alpha 90 gives 70.
            const int coverage = s[3] * alpha / 255;
            if (coverage == 0) {
                continue;
            }
            if (tint != nullptr) {
                blend(left + x, top + y, tint, coverage);
                continue;
            }
            const int px = left + x;
            const int py = top + y;
            if (px < 0 || py < 0 || px >= width || py >= height) {
                continue;
            }
            unsigned char* d = &canvas[(static_cast<size_t>(py) * width + px) * 4];
            for (int c = 0; c < 3; ++c) {
                // A premultiplied 100 with alpha 128 over a canvas value of 200 gives 100 + 99 =
                // 199. The cap matters for a pixel whose colour exceeds its alpha, which could
                // otherwise wrap round in the cast.
                d[c] = static_cast<unsigned char>(std::min(255, s[c] * alpha / 255 + d[c] * (255 - coverage) / 255));
            }
        }
    }
    return true;
}

// Tests the pixels of a square around the rounded centre and colours those whose distance is
// within half the thickness of the radius. Radius 17 and thickness 3 cover distances from 15.5 to
// 18.5.
void LevelPicture::ring(float cx, float cy, float radius, float thickness, const unsigned char* colour)
{
    const int reach = static_cast<int>(std::ceil(radius + thickness));
    for (int y = -reach; y <= reach; ++y) {
        for (int x = -reach; x <= reach; ++x) {
            const float d = std::sqrt(static_cast<float>(x * x + y * y));
            if (std::fabs(d - radius) <= thickness / 2.0f) {
                blend(static_cast<int>(std::lround(cx)) + x, static_cast<int>(std::lround(cy)) + y, colour, 255);
            }
        }
    }
}

bool LevelPicture::draw(const ContentSet& content, const LevelSource& level, const std::string& file)
{
    HexGeometry geometry;
    geometry.calculateTileDimensions(TILE_RADIUS, FRAME_WIDTH);
    // The extra half tile makes room for the rows shifted to the right. Rows overlap in height, so
    // the picture needs one row step for each row but one, plus a whole tile.
    width = static_cast<int>(level.width * geometry.getTileWidth() + geometry.getHalfTileWidth());
    height = static_cast<int>((level.height - 1) * geometry.getRowHeight() + geometry.getTileHeight());
    canvas.assign(static_cast<size_t>(width) * height * 4, 0);
    // Sets the alpha bytes, which makes the background opaque black; blend and paste leave them as
    // they are.
    for (size_t i = 3; i < canvas.size(); i += 4) {
        canvas[i] = 255;
    }
    // The map's rows grow upwards; the picture's downwards.
    const auto centre = [&](float x, float y) {
        // Subtracting p.y turns the direction round. A cell whose p.y equals (height - 1) row
        // steps has its centre one radius below the top edge.
        const kite::KTPoint p = geometry.getPixelCoordinates(x, y);
        return kite::KTPoint(p.x + geometry.getHalfTileWidth(),
                             (level.height - 1) * geometry.getRowHeight() + TILE_RADIUS - p.y);
    };
    bool ok = true;
    // Higher rows first, so the lower rows overlap them as in the game.
    for (int y = level.height - 1; y >= 0; --y) {
        for (int x = 0; x < level.width; ++x) {
            const kite::KTPoint c = centre(static_cast<float>(x), static_cast<float>(y));
            // paste stands before "&& ok" so that it runs even after a failure; one run then logs
            // the missing frames of the whole level.
            ok = paste(content.terrainFrames[static_cast<size_t>(level.terrain[x][y])], c.x, c.y) && ok;
        }
    }
    // A separate pass after the terrain, so that neighbouring tiles do not cover the tint. The
    // cell's own frame serves as the stencil. Radius 0 tints one tile, and a tile inside two areas
    // is tinted twice.
    for (const ObjectiveSource& objective : level.objectives) {
        for (int y = level.height - 1; y >= 0; --y) {
            for (int x = 0; x < level.width; ++x) {
                if (HexGrid::distance({x, y}, {objective.x, objective.y}) <= objective.radius) {
                    const kite::KTPoint c = centre(static_cast<float>(x), static_cast<float>(y));
                    ok = paste(content.terrainFrames[static_cast<size_t>(level.terrain[x][y])], c.x, c.y,
                               OBJECTIVE_COLOUR, 90) && ok;
                }
            }
        }
    }
    // Decorations are placed relative to the centre of cell (0, 0), with y counted upwards, hence
    // the minus.
    const kite::KTPoint origin = centre(0.0f, 0.0f);
    for (const DecorationSource& decoration : level.decorations) {
        ok = paste(content.objectFrames[static_cast<size_t>(decoration.frameId)], origin.x + decoration.x,
                   origin.y - decoration.y) && ok;
    }
    // The rings come before the units, so a unit on a start lies over its ring.
    for (size_t p = 0; p < level.players.size(); ++p) {
        const kite::KTPoint c = centre(static_cast<float>(level.players[p].startX), static_cast<float>(level.players[p].startY));
        ring(c.x, c.y, TILE_RADIUS - 3.0f, 3.0f, SIDE_COLOURS[level.players[p].fraction]);
    }
    for (const LevelDataUnit& unit : level.units) {
        const kite::KTPoint c = centre(static_cast<float>(unit.x), static_cast<float>(unit.y));
        ok = paste(content.units[static_cast<size_t>(unit.unitType)].spriteName, c.x, c.y) && ok;
    }
    // With a frame missing no file is written, though the canvas keeps what was drawn.
    if (!ok) {
        return false;
    }
    kite::KTImage* image = new kite::KTImage();
    bool written = image->initWithImageData(canvas.data(), static_cast<int>(canvas.size()), kite::KTImage::kFmtRawData,
                                            width, height, 8) &&
                   image->saveToFile(file.c_str(), true);
    image->release();
    if (!written) {
        std::cerr << file << ": cannot write the picture" << std::endl;
    }
    return written;
}

// Packs red, green and blue from high to low: 200, 30, 30 gives 0xC81E1E. Points outside give 0,
// the same value as black.
uint32_t LevelPicture::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    const unsigned char* p = &canvas[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

} // namespace tools
} // namespace ashvale
