#ifndef ASHVALE_SCENES_IMAGESLOADER_H
#define ASHVALE_SCENES_IMAGESLOADER_H

#include <string>
#include <utility>
#include <vector>

#include "engine/render/KTTexture2D.h"

namespace ashvale {

// 0 standard, 2 HD; no list depends on it.
enum GraphicsSet : int32_t {
    GRAPHICS_SET_STANDARD = 0,
    GRAPHICS_SET_HD = 2,
};

typedef std::vector<std::pair<std::string, kite::KTTexture2DPixelFormat>> ImageList;

// The fixed groups of sprite sheets that scenes load and unload together: a sheet path without
// extension and the pixel format of its texture.
class ImagesLoader {
public:
    static ImageList getTilesetImages(GraphicsSet set);
    static ImageList getGameImages(GraphicsSet set);
    static ImageList getMenuImages(GraphicsSet set);
    static ImageList getGlobalImages(GraphicsSet set);
    static ImageList getMenuAndGlobalImages(GraphicsSet set);
    static ImageList getAllImages(GraphicsSet set);
    static ImageList getMissionImages(GraphicsSet set);
    static ImageList getUnitImages(GraphicsSet set);
};

} // namespace ashvale

#endif
