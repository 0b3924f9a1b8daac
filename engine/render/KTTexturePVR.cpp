/*
 * Loads a PVR container, unwraps it if needed and uploads its mipmap levels as one GL texture.
 * initWithContentsOfFile drives the work: it gets the bytes, tries the version 2 parser, then the
 * version 3 parser, and ends with createGLTexture. Both parsers fill in size, alpha and
 * pixelFormatInfo before splitLevels records where the levels lie. Those records point into the
 * file buffer, so the upload has to happen before the buffer is freed. The GL texture belongs to
 * the object until setRetainName hands it on.
 */
#include "engine/render/KTTexturePVR.h"

#include "engine/base/KTConfiguration.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/ZipUtils.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kite {

namespace {

constexpr unsigned kHeaderSize = 52;
// Compared with the first four bytes of the file, read low byte first: 0x50, 0x56, 0x52, 0x03.
constexpr uint32_t kPVRv3Version = 0x03525650;
constexpr uint32_t kPVRv2FlipFlag = 0x10000;
constexpr GLenum kGLBGRA = 0x80E1;

// Row numbers of kFormatTable. The enumerators and the table rows must stay in the same order,
// because findFormat uses the value as an array index.
enum FormatRow {
    kRowBGRA8888,
    kRowRGBA8888,
    kRowRGBA4444,
    kRowRGBA5551,
    kRowRGB565,
    kRowRGB888,
    kRowA8,
    kRowI8,
    kRowAI88,
    kRowPVRTC2,
    kRowPVRTC2A,
    kRowPVRTC4,
    kRowPVRTC4A
};

// The compressed rows carry 0xFFFFFFFF as format and type; createGLTexture passes neither to GL
// for them. The BGRA row differs from the RGBA one in the client format alone: the internal format
// is GL_RGBA in both.
const ktPVRTexturePixelFormatInfo kFormatTable[] = {
    {GL_RGBA, kGLBGRA, GL_UNSIGNED_BYTE, 32, false, true, kKTTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kKTTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kKTTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kKTTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kKTTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kKTTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kKTTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kKTTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kKTTexture2DPixelFormat_AI88},
    {0x8C01, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, false, kKTTexture2DPixelFormat_PVRTC2},
    {0x8C03, 0xFFFFFFFF, 0xFFFFFFFF, 2, true, true, kKTTexture2DPixelFormat_PVRTC2},
    {0x8C00, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, false, kKTTexture2DPixelFormat_PVRTC4},
    {0x8C02, 0xFFFFFFFF, 0xFFFFFFFF, 4, true, true, kKTTexture2DPixelFormat_PVRTC4},
};

struct PixelTypeEntry {
    uint64_t type;
    FormatRow row;
};

// Search order; the PVRTC entries come last so that a GL without PVRTC stops before them.
constexpr unsigned kUncompressedEntries = 9;

// Keyed by the low byte of the version 2 flags. The first nine entries must be the uncompressed
// ones, here and in kV3Types, because one constant cuts both searches short. A new uncompressed
// format goes before the PVRTC entries, with that constant and both tables kept in step.
const PixelTypeEntry kV2Types[] = {
    {0x1A, kRowBGRA8888}, {0x12, kRowRGBA8888}, {0x10, kRowRGBA4444}, {0x11, kRowRGBA5551},
    {0x13, kRowRGB565},   {0x15, kRowRGB888},   {0x1B, kRowA8},       {0x16, kRowI8},
    {0x17, kRowAI88},     {0x18, kRowPVRTC2A},  {0x19, kRowPVRTC4A},
};

// Packs four channel letters into the low 32 bits and their bit counts into the high 32 bits, in
// the byte order readLittleEndian64 produces. For 'r','g','b','a' with 8 bits each the result is
// 0x0808080861626772.
constexpr uint64_t v3Format(char c1, char c2, char c3, char c4, unsigned b1, unsigned b2, unsigned b3,
                            unsigned b4)
{
    return static_cast<uint64_t>(static_cast<unsigned char>(c1)) |
           static_cast<uint64_t>(static_cast<unsigned char>(c2)) << 8 |
           static_cast<uint64_t>(static_cast<unsigned char>(c3)) << 16 |
           static_cast<uint64_t>(static_cast<unsigned char>(c4)) << 24 | static_cast<uint64_t>(b1) << 32 |
           static_cast<uint64_t>(b2) << 40 | static_cast<uint64_t>(b3) << 48 | static_cast<uint64_t>(b4) << 56;
}

// The PVRTC entries are plain numbers with the high 32 bits zero. They cannot clash with the
// packed ones, whose first bit count is nonzero.
const PixelTypeEntry kV3Types[] = {
    {v3Format('b', 'g', 'r', 'a', 8, 8, 8, 8), kRowBGRA8888},
    {v3Format('r', 'g', 'b', 'a', 8, 8, 8, 8), kRowRGBA8888},
    {v3Format('r', 'g', 'b', 'a', 4, 4, 4, 4), kRowRGBA4444},
    {v3Format('r', 'g', 'b', 'a', 5, 5, 5, 1), kRowRGBA5551},
    {v3Format('r', 'g', 'b', 0, 5, 6, 5, 0), kRowRGB565},
    {v3Format('r', 'g', 'b', 0, 8, 8, 8, 0), kRowRGB888},
    {v3Format('a', 0, 0, 0, 8, 0, 0, 0), kRowA8},
    {v3Format('l', 0, 0, 0, 8, 0, 0, 0), kRowI8},
    {v3Format('l', 'a', 0, 0, 8, 8, 0, 0), kRowAI88},
    {0, kRowPVRTC2},
    {1, kRowPVRTC2A},
    {2, kRowPVRTC4},
    {3, kRowPVRTC4A},
};

uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

uint64_t readLittleEndian64(const unsigned char* bytes)
{
    return static_cast<uint64_t>(readLittleEndian32(bytes)) | static_cast<uint64_t>(readLittleEndian32(bytes + 4)) << 32;
}

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 48 & 47 is 32. Zero
// would pass that test, so it is excluded separately.
bool isPowerOfTwo(unsigned value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

// Returns a pointer into the static table, so nothing has to free it, and splitLevels can
// recognise a row by its address. Null means an unknown type, or a PVRTC type when the device
// lacks PVRTC.
const ktPVRTexturePixelFormatInfo* findFormat(const PixelTypeEntry* entries, unsigned count, uint64_t type)
{
    unsigned searched = KTConfiguration::sharedConfiguration()->supportsPVRTC() ? count : kUncompressedEntries;
    for (unsigned i = 0; i < searched; ++i) {
        if (entries[i].type == type) {
            return &kFormatTable[entries[i].row];
        }
    }
    return nullptr;
}

} // namespace

KTTexturePVR::KTTexturePVR()
    : mipmaps(), numberOfMipmaps(0), width(0), height(0), name(0), alpha(false), premultipliedAlpha(false),
      forcePremultipliedAlpha(false), retainName(false), format(kKTTexture2DPixelFormat_RGBA8888),
      pixelFormatInfo(nullptr)
{
}

KTTexturePVR::~KTTexturePVR()
{
    // This also cleans up after a failed upload, where createGLTexture leaves the name set.
    if (name != 0 && !retainName) {
        ktGLDeleteTexture(name);
    }
}

KTTexturePVR* KTTexturePVR::create(const char* path)
{
    KTTexturePVR* pvr = new KTTexturePVR();
    // There is no release here: the failed init has already given up the reference, and a second
    // release would hit a dead object.
    if (!pvr->initWithContentsOfFile(path)) {
        return nullptr;
    }
    pvr->autorelease();
    return pvr;
}

bool KTTexturePVR::initWithContentsOfFile(const char* path)
{
    // The lower-case copy serves just to recognise the wrapper, so "A.PVR.KTZ" works too; the file
    // is opened under the path as given. The cast to unsigned char matters because tolower is
    // undefined for negative values.
    std::string lowerCase = path != nullptr ? path : "";
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                   [](unsigned char c) { return static_cast<char>(tolower(c)); });
    unsigned char* data = nullptr;
    long length = -1;
    // Records which allocator made the buffer, since the two sources need different ways of
    // freeing it. A null path leaves the data null, and free accepts that.
    bool fromZipUtils = true;
    if (path == nullptr) {
        length = -1;
    } else if (lowerCase.find(".ktz") != std::string::npos) {
        length = ZipUtils::ktInflateKTZFile(path, &data);
    } else if (lowerCase.find(".gz") != std::string::npos) {
        length = ZipUtils::ktInflateGZipFile(path, &data);
    } else {
        unsigned long size = 0;
        data = KTFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        length = data != nullptr ? static_cast<long>(size) : -1;
        fromZipUtils = false;
    }

    // Both parsers and createGLTexture start from this cleared state. The name has to be 0 so that
    // a failure before the upload gives the destructor nothing to delete.
    numberOfMipmaps = 0;
    name = 0;
    width = 0;
    height = 0;
    alpha = false;
    premultipliedAlpha = false;
    forcePremultipliedAlpha = false;
    // Loading clears this flag, so setRetainName takes effect only when called after a successful
    // load.
    retainName = false;
    pixelFormatInfo = nullptr;

    // The order counts: the size is checked before it is narrowed to unsigned, and the upload runs
    // once one parser has succeeded. When version 2 refuses the data for whatever reason, version
    // 3 is tried, so its mismatch message can follow a version 2 error.
    bool loaded = length >= 0 && data != nullptr && static_cast<unsigned long>(length) <= 0xFFFFFFFFul &&
                  (unpackPVRv2Data(data, static_cast<unsigned>(length)) ||
                   unpackPVRv3Data(data, static_cast<unsigned>(length))) &&
                  createGLTexture();
    if (fromZipUtils) {
        free(data);
    } else {
        delete[] data;
    }
    // The level addresses pointed into the freed buffer.
    for (ktPVRMipmap& level : mipmaps) {
        level.address = nullptr;
    }
    if (!loaded) {
        // Gives up the creator's reference, which may destroy the object, so no member may be
        // touched after this line.
        release();
        return false;
    }
    return true;
}

bool KTTexturePVR::splitLevels(const unsigned char* data, uint64_t length, unsigned levels)
{
    // width, height and pixelFormatInfo must be set by the caller. A level count above the size of
    // the mipmaps array is refused before anything is written.
    if (width == 0 || height == 0 || levels > kKTPVRMipmapMax) {
        return false;
    }
    // Tested here because both parsers come through this method. It compares addresses, since the
    // RGBA8888 row has the same engine format and could not be told apart by that.
    if (pixelFormatInfo == &kFormatTable[kRowBGRA8888] && !KTConfiguration::sharedConfiguration()->supportsBGRA8888()) {
        logError("kite: TexturePVR. BGRA8888 not supported on this device");
        return false;
    }
    uint64_t offset = 0;
    uint64_t levelWidth = width;
    uint64_t levelHeight = height;
    numberOfMipmaps = 0;
    // With a known count the loop runs that many times. With 0 it goes on until the bytes are used
    // up, and the test below then stops it from running past the mipmaps array.
    while (levels > 0 ? numberOfMipmaps < levels : offset < length) {
        if (numberOfMipmaps == kKTPVRMipmapMax) {
            return false;
        }
        uint64_t blockSize = 1;
        uint64_t blocksAcross = levelWidth;
        uint64_t blocksDown = levelHeight;
        // PVRTC is stored in blocks of 8x4 pixels at 2 bits or 4x4 pixels at 4 bits, with at least
        // 2 blocks each way. A 4x4 level at 4 bits therefore still counts as 2 x 2 blocks.
        if (pixelFormatInfo->compressed) {
            bool twoBit = pixelFormatInfo->bitsPerPixel == 2;
            blockSize = twoBit ? 32 : 16;
            blocksAcross = std::max<uint64_t>(levelWidth / (twoBit ? 8 : 4), 2);
            blocksDown = std::max<uint64_t>(levelHeight / 4, 2);
        }
        // The last factor is the bytes per block: 32 * 2 / 8 and 16 * 4 / 8 both give 8, so the
        // smallest PVRTC level takes 32 bytes. Uncompressed data has one-pixel blocks, so 64x64 at
        // 32 bits takes 64 * 64 * 4 = 16384 bytes.
        uint64_t size = blocksAcross * blocksDown * (blockSize * pixelFormatInfo->bitsPerPixel / 8);
        // A level cut short by the end of the data would be read past its end by the upload.
        if (offset > length || size > length - offset || size > 0xFFFFFFFFu) {
            return false;
        }
        mipmaps[numberOfMipmaps].address = data + offset;
        mipmaps[numberOfMipmaps].len = static_cast<uint32_t>(size);
        ++numberOfMipmaps;
        offset += size;
        // A side stops at 1 while the other goes on shrinking: 8x2 is followed by 4x1, 2x1 and
        // 1x1.
        levelWidth = std::max<uint64_t>(levelWidth / 2, 1);
        levelHeight = std::max<uint64_t>(levelHeight / 2, 1);
    }
    return true;
}

bool KTTexturePVR::unpackPVRv2Data(const unsigned char* data, unsigned length)
{
    // The length test comes first, as the tag and the header fields are read from the first 52
    // bytes. A missing tag is not logged, because the data may be version 3.
    if (length < kHeaderSize || memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    uint32_t headerHeight = readLittleEndian32(data + 4);
    uint32_t headerWidth = readLittleEndian32(data + 8);
    uint32_t flags = readLittleEndian32(data + 16);
    uint32_t dataLength = readLittleEndian32(data + 20);
    uint32_t alphaMask = readLittleEndian32(data + 40);
    if (flags & kPVRv2FlipFlag) {
        KTLog("Warning: %s", "kite: WARNING: Image is flipped. Regenerate it using PVRTexTool");
    }
    // Refused before any member is set. A zero side counts as not a power of two and is refused
    // here as well.
    if (!KTConfiguration::sharedConfiguration()->supportsNPOT() &&
        (!isPowerOfTwo(headerWidth) || !isPowerOfTwo(headerHeight))) {
        logError("kite: ERROR: Loading an NPOT texture (" + std::to_string(headerWidth) + "x" +
                 std::to_string(headerHeight) + ") but is not supported on this device");
        return false;
    }
    // The low byte of the flags selects the format; the higher bits hold options such as the flip
    // flag, which gives a warning but does not stop the load.
    unsigned pixelType = flags & 0xFFu;
    pixelFormatInfo = findFormat(kV2Types, sizeof(kV2Types) / sizeof(kV2Types[0]), pixelType);
    if (pixelFormatInfo == nullptr) {
        char hex[16];
        snprintf(hex, sizeof(hex), "%02X", pixelType);
        logError(std::string("kite: WARNING: Unsupported PVR Pixel Format: 0x") + hex +
                 ". Re-encode it with a OpenGL pixel format variant");
        return false;
    }
    width = headerWidth;
    height = headerHeight;
    // Version 2 takes alpha from the mask in the header, whereas version 3 takes it from the
    // format table.
    alpha = alphaMask != 0;
    format = pixelFormatInfo->ktPixelFormat;
    numberOfMipmaps = 0;
    // No level data still counts as success. It must not reach the upload as a level, and
    // createGLTexture then makes no texture.
    if (dataLength == 0) {
        return true;
    }
    // The data must all be there: a truncated file is refused.
    if (dataLength > length - kHeaderSize) {
        return false;
    }
    // The header's level count is not used: 0 makes splitLevels take levels until dataLength is
    // used up.
    return splitLevels(data + kHeaderSize, dataLength, 0);
}

bool KTTexturePVR::unpackPVRv3Data(const unsigned char* data, unsigned length)
{
    if (length < kHeaderSize) {
        return false;
    }
    if (readLittleEndian32(data) != kPVRv3Version) {
        logError("kite: WARNING: pvr file version mismatch");
        return false;
    }
    uint32_t flags = readLittleEndian32(data + 4);
    uint64_t pixelType = readLittleEndian64(data + 8);
    pixelFormatInfo = findFormat(kV3Types, sizeof(kV3Types) / sizeof(kV3Types[0]), pixelType);
    if (pixelFormatInfo == nullptr) {
        logError("kite: WARNING: unsupported pvr pixelformat: " + std::to_string(pixelType));
        return false;
    }
    alpha = pixelFormatInfo->alpha;
    // Tells users of this object that premultipliedAlpha comes from the file itself. The version 2
    // parser leaves both flags false.
    forcePremultipliedAlpha = true;
    premultipliedAlpha = (flags & 0x2u) != 0;
    height = readLittleEndian32(data + 24);
    width = readLittleEndian32(data + 28);
    format = pixelFormatInfo->ktPixelFormat;
    unsigned levels = readLittleEndian32(data + 44);
    // Metadata of variable length sits between header and pixels. The sum is made in 64 bits so
    // that a huge metadata size cannot wrap round and pass the test below.
    uint64_t dataStart = static_cast<uint64_t>(kHeaderSize) + readLittleEndian32(data + 48);
    // Handled here because splitLevels would read a count of 0 as "take levels until the bytes run
    // out".
    if (levels == 0) {
        numberOfMipmaps = 0;
        return true;
    }
    if (dataStart > length) {
        return false;
    }
    return splitLevels(data + dataStart, length - dataStart, levels);
}

bool KTTexturePVR::createGLTexture()
{
    // Without levels the load succeeds with name 0, so a caller that needs pixels has to look at
    // the name or the level count.
    if (numberOfMipmaps == 0) {
        return true;
    }
    if (name != 0) {
        ktGLDeleteTexture(name);
        name = 0;
    }
    // Rows are packed without padding. With GL's default alignment of 4, an RGB888 row 2 pixels
    // wide would be read as 8 bytes instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    name = texture;
    ktGLBindTexture2D(name);
    // A mipmap filter on a texture with a single level would leave it incomplete, so that case
    // gets GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, numberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // An error left behind by earlier code must not be taken for an upload failure.
    while (glGetError() != GL_NO_ERROR) {
    }

    // The sides are halved just as in splitLevels, so that the size given to GL matches the byte
    // count stored for the level.
    unsigned levelWidth = width;
    unsigned levelHeight = height;
    for (unsigned i = 0; i < numberOfMipmaps; ++i) {
        const ktPVRMipmap& level = mipmaps[i];
        if (pixelFormatInfo->compressed) {
            if (!KTConfiguration::sharedConfiguration()->supportsPVRTC()) {
                logError("kite: WARNING: PVRTC images are not supported");
                return false;
            }
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), pixelFormatInfo->internalFormat,
                                   static_cast<GLsizei>(levelWidth), static_cast<GLsizei>(levelHeight), 0,
                                   static_cast<GLsizei>(level.len), level.address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(pixelFormatInfo->internalFormat),
                         static_cast<GLsizei>(levelWidth), static_cast<GLsizei>(levelHeight), 0,
                         pixelFormatInfo->format, pixelFormatInfo->type, level.address);
        }
        // This warns without failing. A 64x32 texture triggers it at level 1, which is 32x16;
        // level 0 is exempt.
        if (i > 0 && (levelWidth != levelHeight || !isPowerOfTwo(levelWidth))) {
            logError("kite: TexturePVR. WARNING. Mipmap level " + std::to_string(i) +
                     " is not squared. Texture won't render correctly. width=" + std::to_string(levelWidth) +
                     " != height=" + std::to_string(levelHeight));
        }
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            char hex[16];
            snprintf(hex, sizeof(hex), "%04X", error);
            logError("kite: TexturePVR: Error uploading compressed texture level: " + std::to_string(i) +
                     " . glError: 0x" + hex);
            // The name stays set on purpose of cleanup: the caller releases the object, and the
            // destructor deletes the half-filled texture.
            return false;
        }
        levelWidth = std::max(levelWidth / 2, 1u);
        levelHeight = std::max(levelHeight / 2, 1u);
    }
    ktGLTextureChanged(name);
    return true;
}

} // namespace kite
