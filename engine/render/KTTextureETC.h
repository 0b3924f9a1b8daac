#ifndef KITE_RENDER_KTTEXTUREETC_H
#define KITE_RENDER_KTTEXTUREETC_H

#include "engine/base/KTObject.h"

namespace kite {

// The ETC (".pkm") loader. This platform does not load ETC files: both loaders refuse.
class KTTextureETC : public KTObject {
public:
    KTTextureETC();

    bool initWithFile(const char* path);
    bool loadTexture(const char* fullPath);

    unsigned getName() const { return name; }
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }

private:
    unsigned name;
    unsigned width;
    unsigned height;
};

} // namespace kite

#endif
