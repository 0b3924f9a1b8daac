// TMX maps with their tile sets, built into a tiled map (layers drawn on an offscreen context).
// Up to the first zero byte the input is the map "map.tmx"; the rest is "tiles.tsx", the external
// tile set a map may name. "tiles.png" and "sub/tiles.png" are there for tile sets to use.

#include "FuzzSupport.h"

#include "engine/render/KTTMXTiledMap.h"
#include "engine/render/KTTextureCache.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    static const bool images = [] {
        std::filesystem::create_directories(fuzzsupport::folder() / "sub");
        fuzzsupport::writeImage("tiles.png");
        fuzzsupport::writeImage("sub/tiles.png", 32, 32);
        return true;
    }();
    (void)images;
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t mapSize = end ? static_cast<size_t>(end - data) : size;
    std::string map = fuzzsupport::writeFile("map.tmx", data, mapSize);
    if (end) {
        fuzzsupport::writeFile("tiles.tsx", end + 1, size - mapSize - 1);
    } else {
        fuzzsupport::writeFile("tiles.tsx", nullptr, 0);
    }
    kite::KTTMXTiledMap* tiled = kite::KTTMXTiledMap::create(map.c_str());
    (void)tiled;
    fuzzsupport::drainPool();
    return 0;
}
