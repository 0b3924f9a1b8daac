// Tile-map atlases: a grid stored as a TGA image over a tile image, built into atlas quads on an
// offscreen context. The first byte gives the tile size.

#include "FuzzSupport.h"

#include "engine/render/KTTileMapAtlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    static const std::string tiles = fuzzsupport::writeImage("tiles.png");
    fuzzsupport::Input input = fuzzsupport::split(data, size);
    std::string grid = fuzzsupport::writeFile("grid.tga", input.data, input.size);
    int tileSide = (input.selector % 64) + 1;
    kite::KTTileMapAtlas* atlas = kite::KTTileMapAtlas::create(tiles.c_str(), grid.c_str(), tileSide, tileSide);
    if (atlas) {
        atlas->tileAt(kite::KTPoint(0, 0));
        atlas->tileAt(kite::KTPoint(3, 2));
        atlas->setTile(kite::ktColor3B{1, 0, 0}, kite::KTPoint(1, 1));
    }
    fuzzsupport::drainPool();
    return 0;
}
