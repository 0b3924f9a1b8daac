// DDS texture files with DXT blocks, uploaded to an offscreen GL context.

#include "FuzzSupport.h"

#include "engine/render/KTTextureDXT.h"

#include <GLES2/gl2.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!fuzzsupport::ensureGL()) {
        return 0;
    }
    std::string path = fuzzsupport::writeFile("input.dds", data, size);
    kite::KTTextureDXT* texture = new kite::KTTextureDXT();
    if (texture->loadTexture(path.c_str()) && texture->getName() != 0) {
        unsigned name = texture->getName();
        glDeleteTextures(1, &name);
    }
    texture->release();
    return 0;
}
