/*
 * Builds lists of sprite sheets from fixed names. Basic groups pair their names with one pixel
 * format, and larger groups are joined from them, so a sheet added to a basic group reaches the
 * combined lists too. Nothing is loaded here.
 */
#include "game/scenes/ImagesLoader.h"

namespace ashvale {

namespace {

ImageList sheets(std::initializer_list<const char*> names, kite::KTTexture2DPixelFormat format)
{
    ImageList list;
    for (const char* name : names) {
        list.emplace_back(name, format);
    }
    return list;
}

// Takes `first` by value, so appending changes only the local copy; order is kept and duplicates
// are not dropped.
ImageList joined(ImageList first, const ImageList& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

constexpr kite::KTTexture2DPixelFormat kPlain = kite::kKTTexture2DPixelFormat_RGBA8888;

} // namespace

ImageList ImagesLoader::getTilesetImages(GraphicsSet)
{
    return sheets({"gfx/tileset", "gfx/mapobjects"}, kPlain);
}

ImageList ImagesLoader::getGameImages(GraphicsSet set)
{
    return joined(getTilesetImages(set), sheets({"gfx/units-german", "gfx/units-soviet", "gfx/tileSelection"}, kPlain));
}

ImageList ImagesLoader::getMenuImages(GraphicsSet)
{
    return sheets({"gfx/hudMenu", "gfx/explosions", "gfx/hudGame", "gfx/factions", "gfx/playMore", "gfx/missions",
                   "gfx/missions2", "gfx/missions3"},
                  kPlain);
}

ImageList ImagesLoader::getGlobalImages(GraphicsSet)
{
    return sheets({"gfx/hudGlobal", "gfx/artwork"}, kPlain);
}

ImageList ImagesLoader::getMenuAndGlobalImages(GraphicsSet set)
{
    return joined(getMenuImages(set), getGlobalImages(set));
}

// Gives 8 menu, 2 global and 5 game sheets, 15 in all; the mission and unit lists are left out
// because their sheets are already among these.
ImageList ImagesLoader::getAllImages(GraphicsSet set)
{
    return joined(getMenuAndGlobalImages(set), getGameImages(set));
}

ImageList ImagesLoader::getMissionImages(GraphicsSet)
{
    return sheets({"gfx/playMore", "gfx/factions", "gfx/missions", "gfx/missions2", "gfx/missions3"}, kPlain);
}

ImageList ImagesLoader::getUnitImages(GraphicsSet)
{
    return sheets({"gfx/units-german", "gfx/units-soviet"}, kite::kKTTexture2DPixelFormat_RGBA4444);
}

} // namespace ashvale
