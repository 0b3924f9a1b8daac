/*
 * Holds a zero name and size throughout, since loadTexture returns false without reading its path.
 */
#include "engine/render/KTTextureETC.h"

namespace kite {

KTTextureETC::KTTextureETC() : name(0), width(0), height(0) {}

bool KTTextureETC::initWithFile(const char* path)
{
    return loadTexture(path);
}

bool KTTextureETC::loadTexture(const char*)
{
    return false;
}

} // namespace kite
