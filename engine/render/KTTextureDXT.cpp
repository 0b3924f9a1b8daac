/*
 * Turns a DDS file with DXT blocks into one GL texture. initWithFile resolves the path and passes
 * it to loadTexture, which reads the file into a buffer, lets uploadLevel0 work on it and frees it
 * again. uploadLevel0 has findFormat check the header, then records size and pixel format and
 * creates the texture. Failure is reported by returning false along the same path.
 */
#include "engine/render/KTTextureDXT.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kite {

namespace {

// The 4 bytes of "DDS " plus the 124-byte header that findFormat insists on; the blocks of level 0
// start right after.
constexpr unsigned long kDDSHeaderEnd = 128;
constexpr uint32_t kFourCCFlag = 0x4;

uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

struct DXTFormat {
    const char* fourCC;
    KTTexture2DPixelFormat pixelFormat;
    GLenum glFormat;
    unsigned blockBytes;
};

// DXT2 shares its values with DXT3, and DXT4 with DXT5, so callers see three pixel formats.
// blockBytes is the size of one block of 4x4 pixels.
const DXTFormat kDXTFormats[] = {
    {"DXT1", kKTTexture2DPixelFormat_DXT1, 0x83F1, 8},
    {"DXT2", kKTTexture2DPixelFormat_DXT3, 0x83F2, 16},
    {"DXT3", kKTTexture2DPixelFormat_DXT3, 0x83F2, 16},
    {"DXT4", kKTTexture2DPixelFormat_DXT5, 0x83F3, 16},
    {"DXT5", kKTTexture2DPixelFormat_DXT5, 0x83F3, 16},
};

const DXTFormat* findFormat(const unsigned char* header, unsigned long length)
{
    // The length is tested first so that the header reads below stay inside the buffer.
    // uploadLevel0 also relies on it when it subtracts the header size from the length.
    if (length < kDDSHeaderEnd || memcmp(header, "DDS ", 4) != 0 || readLittleEndian32(header + 4) != 124 ||
        readLittleEndian32(header + 76) != 32 || (readLittleEndian32(header + 80) & kFourCCFlag) == 0) {
        return nullptr;
    }
    for (const DXTFormat& format : kDXTFormats) {
        if (memcmp(header + 84, format.fourCC, 4) == 0) {
            return &format;
        }
    }
    return nullptr;
}

} // namespace

KTTextureDXT::KTTextureDXT() : name(0), width(0), height(0), pixelFormat(kKTTexture2DPixelFormat_RGBA8888) {}

bool KTTextureDXT::initWithFile(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(path);
    return loadTexture(fullPath.c_str());
}

bool KTTextureDXT::loadTexture(const char* fullPath)
{
    if (fullPath == nullptr) {
        return false;
    }
    // The setting belongs to the shared file object, so the old value is put back right after the
    // read, whether or not that gave data.
    KTFileUtils* fileUtils = KTFileUtils::sharedFileUtils();
    bool popup = fileUtils->isPopupNotify();
    fileUtils->setPopupNotify(false);
    unsigned long length = 0;
    unsigned char* data = fileUtils->getFileData(fullPath, "rb", &length);
    fileUtils->setPopupNotify(popup);
    if (data == nullptr) {
        return false;
    }
    bool loaded = uploadLevel0(data, length, fullPath);
    delete[] data;
    return loaded;
}

bool KTTextureDXT::uploadLevel0(const unsigned char* data, unsigned long length, const std::string& path)
{
    const DXTFormat* format = findFormat(data, length);
    if (format == nullptr) {
        return false;
    }
    // The header holds the height ahead of the width. Both are rounded up to whole blocks: a 6x6
    // DXT1 image takes 2 x 2 blocks of 8 bytes, so 32 bytes.
    uint32_t headerHeight = readLittleEndian32(data + 12);
    uint32_t headerWidth = readLittleEndian32(data + 16);
    // GL wants exactly the bytes of level 0, not the further levels the file may hold.
    uint64_t levelSize = std::max<uint64_t>((static_cast<uint64_t>(headerWidth) + 3) / 4, 1) *
                         std::max<uint64_t>((static_cast<uint64_t>(headerHeight) + 3) / 4, 1) * format->blockBytes;
    // The rounding above turns a zero side into one block, so zero needs a test of its own.
    if (headerWidth == 0 || headerHeight == 0 || levelSize > length - kDDSHeaderEnd) {
        return false;
    }
    pixelFormat = format->pixelFormat;
    width = headerWidth;
    height = headerHeight;

    // Errors left by earlier GL calls are cleared, or the check after the upload would blame this
    // texture for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    name = texture;
    ktGLBindTexture2D(name);
    // GL's default minifying filter expects mipmaps. With level 0 alone the texture would be
    // incomplete, so a filter without mipmaps is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format->glFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height), 0, static_cast<GLsizei>(levelSize), data + kDDSHeaderEnd);
    ktGLBindTexture2D(0);

    GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return true;
    }
    char hex[16];
    snprintf(hex, sizeof(hex), "%04X", error);
    KTLog("Error: %s", ("width " + std::to_string(width) + ", height " + std::to_string(height) + ", lenght " +
                        std::to_string(length)).c_str());
    KTLog("Error: %s", ("kite: TextureDXT: Error uploading compressed texture " + path + " glError: 0x" + hex).c_str());
    // The texture that would have taken the name over never gets it.
    ktGLDeleteTexture(name);
    // The name goes back to 0, while width, height and pixelFormat keep the values of the refused
    // file.
    name = 0;
    return false;
}

} // namespace kite
