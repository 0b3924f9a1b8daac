#ifndef KITE_RENDER_KTTEXTUREDXT_H
#define KITE_RENDER_KTTEXTUREDXT_H

#include "engine/base/KTObject.h"
#include "engine/render/KTTexture2D.h"

#include <string>

namespace kite {

// A DDS file with DXT1 to DXT5 blocks; level 0 is uploaded. The GL name is handed to the
// texture that asked for it, so the destructor leaves it alone.
class KTTextureDXT : public KTObject {
public:
    KTTextureDXT();

    // Resolves the path through the file lookup and loads it.
    bool initWithFile(const char* path);
    bool loadTexture(const char* fullPath);

    unsigned getName() const { return name; }
    unsigned getWidth() const { return width; }
    unsigned getHeight() const { return height; }
    KTTexture2DPixelFormat getPixelFormat() const { return pixelFormat; }

private:
    bool uploadLevel0(const unsigned char* data, unsigned long length, const std::string& path);

    unsigned name;
    unsigned width;
    unsigned height;
    KTTexture2DPixelFormat pixelFormat;
};

} // namespace kite

#endif
