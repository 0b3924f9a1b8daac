/*
 * Turns pixels, decoded images, compressed container files and rendered text into GL textures, and
 * draws them as quads. Text is rendered into an image, an image is repacked to a chosen pixel
 * format, and initWithData uploads the result; PVR, ETC and DXT files skip that path, their
 * readers making the GL texture and this object taking over its name. Two file-wide settings, the
 * format for images with alpha and the premultiplied flag for PVR, are read at load time, so they
 * must be set before loading. Drawing uses the texture's own shader program, or the plain one when
 * it has none.
 */
#include "engine/render/KTTexture2D.h"

#include "engine/base/KTConfiguration.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/base/KTTexelFootprint.h"
#include "engine/render/KTDrawNotes.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTextureDXT.h"
#include "engine/render/KTTextureETC.h"
#include "engine/render/KTTexturePVR.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace kite {

namespace {

// Applies only to images with alpha and more than one channel; textures already loaded keep the
// format they were made with.
KTTexture2DPixelFormat defaultAlphaFormat = kKTTexture2DPixelFormat_Default;
bool pvrHavePremultipliedAlpha = false;

// Highest index in kFormats; a format added to the enum after DXT5 needs both this constant and a
// new table row.
constexpr int kLastFormat = kKTTexture2DPixelFormat_DXT5;

// One row per pixel format. The bit count here is the figure reported to callers, not always the
// size uploaded: RGB888 is listed as 32, while initWithData computes its rows with 24. Zero GL
// fields mark the formats that glTexImage2D is not called for.
struct FormatInfo {
    const char* name;
    unsigned bitsPerPixel;
    GLenum glFormat;
    GLenum glType;
};

// Indexed by KTTexture2DPixelFormat; compressed formats are uploaded by their containers.
const FormatInfo kFormats[kLastFormat + 1] = {
    {"RGBA8888", 32, GL_RGBA, GL_UNSIGNED_BYTE},
    {"RGB888", 32, GL_RGB, GL_UNSIGNED_BYTE},
    {"RGB565", 16, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {"A8", 8, GL_ALPHA, GL_UNSIGNED_BYTE},
    {"I8", 8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {"AI88", 16, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    {"RGBA4444", 16, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {"RGB5A1", 16, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {"PVRTC4", 4, 0, 0},
    {"PVRTC2", 2, 0, 0},
    {"DTX1", 4, 0, 0},
    {"DTX3", 8, 0, 0},
    {"DTX5", 8, 0, 0},
};

// Guards each index into kFormats, refusing negative values as well as those past the last row.
bool isKnownFormat(KTTexture2DPixelFormat format)
{
    return format >= 0 && format <= kLastFormat;
}

void logError(const std::string& message)
{
    KTLog("Error: %s", message.c_str());
}

// Picks the largest alignment GL accepts that divides the row length, so GL expects no padding
// between tightly packed rows. An RGB888 image 10 pixels wide has 30-byte rows and gets 2; with
// GL's default of 4, each row would be read as starting 32 bytes after the last, skewing the
// picture.
GLint unpackAlignmentForRow(unsigned bytesPerRow)
{
    if (bytesPerRow % 8 == 0) {
        return 8;
    }
    if (bytesPerRow % 4 == 0) {
        return 4;
    }
    if (bytesPerRow % 2 == 0) {
        return 2;
    }
    return 1;
}

} // namespace

KTTexture2D::KTTexture2D()
    : pixelFormat(kKTTexture2DPixelFormat_RGBA8888), pixelsWide(0), pixelsHigh(0), name(0), maxS(0.0f),
      maxT(0.0f), contentSize(), premultipliedAlpha(false), mipmaps(false), shaderProgram(nullptr)
{
}

// A name of 0 means no GL texture was ever made or adopted, so there is nothing to delete.
KTTexture2D::~KTTexture2D()
{
    if (shaderProgram != nullptr) {
        shaderProgram->release();
    }
    if (name != 0) {
        ktGLDeleteTexture(name);
    }
}

// The stored size is in pixels; dividing by the director's scale factor gives points. A 200-pixel
// width at scale 2 returns 100.
KTSize KTTexture2D::getContentSize() const
{
    float scale = KTDirector::sharedDirector()->getContentScaleFactor();
    return KTSize(contentSize.width / scale, contentSize.height / scale);
}

// Retains the new program before releasing the old one, so passing the program already held cannot
// drop its last reference in between. Null is accepted and makes drawQuad fall back to the plain
// program.
void KTTexture2D::setShaderProgram(KTGLProgram* program)
{
    if (program != nullptr) {
        program->retain();
    }
    if (shaderProgram != nullptr) {
        shaderProgram->release();
    }
    shaderProgram = program;
}

// Copied into each texture by initWithPVRFile, so a change affects later PVR loads and not
// textures that exist already.
void KTTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied)
{
    pvrHavePremultipliedAlpha = haveAlphaPremultiplied;
}

bool KTTexture2D::PVRImagesHavePremultipliedAlpha()
{
    return pvrHavePremultipliedAlpha;
}

void KTTexture2D::setDefaultAlphaPixelFormat(KTTexture2DPixelFormat format)
{
    defaultAlphaFormat = format;
}

KTTexture2DPixelFormat KTTexture2D::defaultAlphaPixelFormat()
{
    return defaultAlphaFormat;
}

// For an unknown format the result is -1 cast to unsigned, a huge number, so callers must check
// for it before using it in size arithmetic.
unsigned KTTexture2D::bitsPerPixelForFormat(KTTexture2DPixelFormat format)
{
    if (!isKnownFormat(format)) {
        logError("bitsPerPixelForFormat: " + std::to_string(static_cast<int>(format)) +
                 ", cannot give useful result");
        return static_cast<unsigned>(-1);
    }
    return kFormats[format].bitsPerPixel;
}

unsigned KTTexture2D::bitsPerPixelForFormat() const
{
    return bitsPerPixelForFormat(pixelFormat);
}

// Returns a pointer into the static table, which the caller must not free, or null for an unknown
// format.
const char* KTTexture2D::stringForFormat() const
{
    if (!isKnownFormat(pixelFormat)) {
        logError("stringForFormat: " + std::to_string(static_cast<int>(pixelFormat)) +
                 ", cannot give useful result");
        return nullptr;
    }
    return kFormats[pixelFormat].name;
}

std::string KTTexture2D::description() const
{
    char text[160];
    snprintf(text, sizeof(text), "<KTTexture2D | Name = %u | Dimensions = %u x %u | Coordinates = (%.2f, %.2f)>",
             name, pixelsWide, pixelsHigh, static_cast<double>(maxS), static_cast<double>(maxT));
    return text;
}

// Uploads tightly packed pixels as a new GL texture and resets the fields that describe it. The
// wide and high arguments are the texture's dimensions, while size is the part holding content.
// The format is checked first, so a refused call leaves an existing texture untouched.
bool KTTexture2D::initWithData(const void* data, KTTexture2DPixelFormat format, unsigned wide, unsigned high,
                               const KTSize& size)
{
    if (!isKnownFormat(format)) {
        logError("bitsPerPixelForFormat: " + std::to_string(static_cast<int>(format)) +
                 ", cannot give useful result");
        return false;
    }
    // RGB888 data has three bytes per pixel, so the table's 32 would give the wrong row length and
    // possibly the wrong alignment.
    unsigned bitsPerPixel = format == kKTTexture2DPixelFormat_RGB888 ? 24 : kFormats[format].bitsPerPixel;
    unsigned bytesPerRow = bitsPerPixel * wide / 8;
    // Unpack alignment is GL context state, not part of the texture, so it is set for every upload
    // rather than relying on what an earlier one left.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(bytesPerRow));

    // A texture initialised again (a reload) gives its old GL texture back first.
    if (name != 0) {
        ktGLDeleteTexture(name);
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    name = texture;
    ktGLBindTexture2D(name);
    // GL's default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and sample as black. Clamping to the edge is likewise what OpenGL ES 2 requires
    // for sizes that are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Formats after RGB5A1 have no GL format or type in the table, so no pixels are uploaded for
    // them here.
    if (format <= kKTTexture2DPixelFormat_RGB5A1) {
        const FormatInfo& info = kFormats[format];
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.glFormat), static_cast<GLsizei>(wide),
                     static_cast<GLsizei>(high), 0, info.glFormat, info.glType, data);
    }
    ktGLTextureChanged(name);
    // Which texels show, for the screen's change tracking.
    if (format == kKTTexture2DPixelFormat_RGBA8888) {
        KTTexelFootprint::set(name, KTTexelFootprint::fromPixels(static_cast<const unsigned char*>(data), wide, high, 4));
    }

    contentSize = size;
    pixelsWide = wide;
    pixelsHigh = high;
    pixelFormat = format;
    // The fraction of the texture that holds content, used as the far texture coordinate. Content
    // 100 wide in a texture 128 wide gives 0.78125; a zero dimension gives 0 instead of a division
    // by zero.
    maxS = wide > 0 ? size.width / static_cast<float>(wide) : 0.0f;
    maxT = high > 0 ? size.height / static_cast<float>(high) : 0.0f;
    // Both flags describe the previous contents and are cleared here, so a caller that knows the
    // alpha is premultiplied must set that flag after this call.
    premultipliedAlpha = false;
    mipmaps = false;
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTexture));
    return true;
}

// Refuses an image with either side over the GPU's limit; a side exactly equal to the limit
// passes.
bool KTTexture2D::initWithImage(KTImage* image)
{
    if (image == nullptr) {
        logError("kite: KTTexture2D. Can't create Texture. UIImage is nil");
        return false;
    }
    unsigned imageWidth = image->getWidth();
    unsigned imageHeight = image->getHeight();
    unsigned maxTextureSize = static_cast<unsigned>(KTConfiguration::sharedConfiguration()->getMaxTextureSize());
    if (imageWidth > maxTextureSize || imageHeight > maxTextureSize) {
        logError("kite: WARNING: Image (" + std::to_string(imageWidth) + " x " + std::to_string(imageHeight) +
                 ") is bigger than the supported " + std::to_string(maxTextureSize) + " x " +
                 std::to_string(maxTextureSize));
        return false;
    }
    return initPremultipliedATextureWithImage(image, imageWidth, imageHeight);
}

// Converts pixels to the target format in a new array, or returns the input pointer itself when no
// conversion applies. The caller must therefore compare pointers to know whether it has a buffer
// to free.
unsigned char* KTTexture2D::repackPixels(const unsigned char* pixels, bool fourBytePixels, unsigned width,
                                         unsigned height, KTTexture2DPixelFormat format)
{
    size_t count = static_cast<size_t>(width) * height;
    size_t stride = fourBytePixels ? 4 : 3;
    switch (format) {
    case kKTTexture2DPixelFormat_RGB565:
    case kKTTexture2DPixelFormat_RGBA4444:
    case kKTTexture2DPixelFormat_RGB5A1: {
        // The 4444 and 5551 layouts read a fourth byte for alpha, which three-byte pixels lack, so
        // such input is returned as it came.
        if (format != kKTTexture2DPixelFormat_RGB565 && !fourBytePixels) {
            break;
        }
        // The nothrow form reports exhausted memory as null, which the caller turns into a failed
        // load.
        uint16_t* packed = new (std::nothrow) uint16_t[count > 0 ? count : 1];
        if (packed == nullptr) {
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = pixels + i * stride;
            unsigned r = p[0];
            unsigned g = p[1];
            unsigned b = p[2];
            unsigned value = 0;
            // Keeps the top bits of each channel and packs red highest. Red 255, green 128, blue
            // 64 and alpha 192 become 0xFC08 in 565, 0xF84C in 4444 and 0xFC11 in 5551. In 5551
            // alpha is a single bit, so 127 turns fully transparent and 128 fully opaque.
            if (format == kKTTexture2DPixelFormat_RGB565) {
                value = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
            } else if (format == kKTTexture2DPixelFormat_RGBA4444) {
                value = ((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (p[3] >> 4);
            } else {
                value = ((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (p[3] >> 7);
            }
            packed[i] = static_cast<uint16_t>(value);
        }
        return reinterpret_cast<unsigned char*>(packed);
    }
    case kKTTexture2DPixelFormat_A8:
    case kKTTexture2DPixelFormat_RGB888: {
        // Three-byte pixels already have the RGB888 layout and need no copy.
        if (!fourBytePixels) {
            break;
        }
        size_t outStride = format == kKTTexture2DPixelFormat_A8 ? 1 : 3;
        unsigned char* packed = new (std::nothrow) unsigned char[count > 0 ? count * outStride : 1];
        if (packed == nullptr) {
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = pixels + i * 4;
            // A8 keeps only the fourth byte of each pixel; RGB888 keeps the first three and drops
            // alpha.
            if (outStride == 1) {
                packed[i] = p[3];
            } else {
                memcpy(packed + i * 3, p, 3);
            }
        }
        return packed;
    }
    default:
        break;
    }
    return const_cast<unsigned char*>(pixels);
}

// Chooses the format from the image, repacks, uploads, then corrects what initWithData assumed.
// One-channel images become A8, images with alpha take the default alpha format, and opaque ones
// become RGB565 at 7 bits per component or fewer, otherwise RGB888.
bool KTTexture2D::initPremultipliedATextureWithImage(KTImage* image, unsigned width, unsigned height)
{
    bool oneChannel = image->getChannels() == 1;
    KTTexture2DPixelFormat format;
    if (oneChannel) {
        format = kKTTexture2DPixelFormat_A8;
    } else if (image->hasAlpha()) {
        format = defaultAlphaFormat;
    } else {
        format = image->getBitsPerComponent() <= 7 ? kKTTexture2DPixelFormat_RGB565 : kKTTexture2DPixelFormat_RGB888;
    }
    // One-channel images are read as four bytes per pixel too, since the A8 repack takes its value
    // from the fourth byte.
    bool fourBytePixels = image->hasAlpha() || oneChannel;
    unsigned char* pixels = image->getData();
    unsigned char* repacked = repackPixels(pixels, fourBytePixels, width, height, format);
    // A null result alone does not prove a failed allocation, because null input that needs no
    // conversion also comes back as null.
    if (repacked == nullptr && pixels != nullptr) {
        logError("kite: KTTexture2D. Can't create Texture. Out of memory");
        return false;
    }
    initWithData(repacked, format, width, height, KTSize(static_cast<float>(image->getWidth()),
                                                         static_cast<float>(image->getHeight())));
    // Which texels show, from the image's own pixels: a texel that a narrower format with alpha
    // rounds to zero counts as shown (a format without alpha shows every texel).
    if (!oneChannel && fourBytePixels &&
        (format == kKTTexture2DPixelFormat_RGBA4444 || format == kKTTexture2DPixelFormat_RGB5A1)) {
        // Must follow initWithData, which creates the GL name this is stored under.
        KTTexelFootprint::set(name, KTTexelFootprint::fromPixels(pixels, width, height, 4));
    }
    // When nothing was converted, both pointers are the image's own buffer, which must not be
    // deleted here.
    if (repacked != pixels) {
        delete[] repacked;
    }
    premultipliedAlpha = image->isPremultipliedAlpha();
    return true;
}

// Takes over a GL texture made by a container reader. Content fills the whole texture, so both far
// coordinates are 1. No shader program is assigned, and the alpha flag and pixel format are left
// to the caller.
void KTTexture2D::adoptContainerTexture(unsigned glName, unsigned width, unsigned height)
{
    name = glName;
    ktGLTextureChanged(name);
    pixelsWide = width;
    pixelsHigh = height;
    maxS = 1.0f;
    maxT = 1.0f;
    contentSize = KTSize(static_cast<float>(width), static_cast<float>(height));
}

bool KTTexture2D::initWithPVRFile(const char* path)
{
    KTTexturePVR* pvr = new KTTexturePVR();
    // A reader that fails has released itself.
    if (!pvr->initWithContentsOfFile(path)) {
        logError(std::string("kite: Couldn't load PVR image ") + (path != nullptr ? path : ""));
        return false;
    }
    // Comes before the release below, because this object goes on using the reader's GL name after
    // the reader is let go.
    pvr->setRetainName(true);
    adoptContainerTexture(pvr->getName(), pvr->getWidth(), pvr->getHeight());
    premultipliedAlpha = pvrHavePremultipliedAlpha;
    pixelFormat = pvr->getFormat();
    // A count of 1 is just the base level, so only a higher one lets the filter setters choose
    // mipmap filters.
    mipmaps = pvr->getNumberOfMipmaps() > 1;
    pvr->release();
    return true;
}

bool KTTexture2D::initWithETCFile(const char* path)
{
    KTTextureETC* etc = new KTTextureETC();
    bool loaded = etc->initWithFile(path);
    if (loaded) {
        adoptContainerTexture(etc->getName(), etc->getWidth(), etc->getHeight());
        premultipliedAlpha = true;
    } else {
        logError(std::string("kite: Couldn't load ETC image ") + (path != nullptr ? path : ""));
    }
    // Unlike the PVR reader, this one is released here on success and failure alike, and so is the
    // DXT reader.
    etc->release();
    return loaded;
}

bool KTTexture2D::initWithDXTFile(const char* path)
{
    KTTextureDXT* dxt = new KTTextureDXT();
    bool loaded = dxt->initWithFile(path);
    if (loaded) {
        adoptContainerTexture(dxt->getName(), dxt->getWidth(), dxt->getHeight());
        premultipliedAlpha = true;
        pixelFormat = dxt->getPixelFormat();
    } else {
        logError(std::string("kite: Couldn't load DXT image ") + (path != nullptr ? path : ""));
    }
    dxt->release();
    return loaded;
}

// Builds the smaller levels but leaves the minifying filter alone. After initWithData that filter
// is GL_LINEAR, which ignores them, so call setAntiAliasTexParameters or setAliasTexParameters
// afterwards to have them sampled.
void KTTexture2D::generateMipmap()
{
    ktGLBindTexture2D(name);
    glGenerateMipmap(GL_TEXTURE_2D);
    ktGLTextureChanged(name);
    mipmaps = true;
}

// Applies the caller's values unchecked against the mipmaps flag; a mipmap filter on a texture
// with only its base level would leave it incomplete.
void KTTexture2D::setTexParameters(ktTexParams* params)
{
    ktGLBindTexture2D(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params->minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params->magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params->wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params->wrapT));
    ktGLTextureChanged(name);
}

// Smooth sampling. The mipmap filter is used only when the flag says the levels exist.
void KTTexture2D::setAntiAliasTexParameters()
{
    ktGLBindTexture2D(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ktGLTextureChanged(name);
}

// Nearest-texel sampling, which keeps hard pixel edges when the texture is scaled.
void KTTexture2D::setAliasTexParameters()
{
    ktGLBindTexture2D(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    ktGLTextureChanged(name);
}

// Draws the content at its pixel size with the point as its lower-left corner. Multiplying by the
// far coordinate undoes the division in initWithData: 128 times 0.78125 is 100 again. The scale
// factor is not applied.
void KTTexture2D::drawAtPoint(const KTPoint& point)
{
    float width = static_cast<float>(pixelsWide) * maxS;
    float height = static_cast<float>(pixelsHigh) * maxT;
    const float vertices[8] = {point.x,         point.y,          width + point.x, point.y,
                               point.x,         height + point.y, width + point.x, height + point.y};
    drawQuad(vertices);
}

void KTTexture2D::drawInRect(const KTRect& rect)
{
    float left = rect.origin.x;
    float bottom = rect.origin.y;
    float right = left + rect.size.width;
    float top = bottom + rect.size.height;
    // Corners run bottom-left, bottom-right, top-left, top-right, the order drawQuad's triangle
    // strip and texture coordinates rely on.
    const float vertices[8] = {left, bottom, right, bottom, left, top, right, top};
    drawQuad(vertices);
}

void KTTexture2D::drawQuad(const float vertices[8])
{
    // Container textures come without a program of their own; they draw with the plain one.
    KTGLProgram* plain = KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTexture);
    KTGLProgram* program = shaderProgram != nullptr ? shaderProgram : plain;
    if (program == nullptr) {
        return;
    }
    // The bottom corners get maxT and the top ones 0, because the first uploaded row, the image's
    // top, lies at coordinate 0.
    const float coordinates[8] = {0.0f, maxT, maxS, maxT, 0.0f, 0.0f, maxS, 0.0f};
    ktGLEnableVertexAttribs(kKTVertexAttribFlag_Position | kKTVertexAttribFlag_TexCoords);
    // The program has to be current before its uniforms are set, since GL writes uniforms to the
    // program in use.
    program->use();
    program->setUniformsForBuiltins();
    ktGLBindTexture2D(name);
    // The plain program keeps every fragment.
    if (program == plain) {
        ktNoteCover(vertices);
    }
    // When this returns true the quad is not submitted, but the program, texture binding and
    // enabled attributes set above stay in effect.
    if (ktSkipDraw(program, 1, vertices, 4, 2, 2 * sizeof(float), {{coordinates, sizeof(coordinates)}})) {
        return;
    }
    // These are client-memory pointers that GL reads during glDrawArrays, so local arrays live
    // long enough. They work only with no buffer bound to GL_ARRAY_BUFFER; otherwise GL would take
    // them as offsets into it.
    glVertexAttribPointer(kKTVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    glVertexAttribPointer(kKTVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Hands back the same pointer without copying, so the caller's buffer must stay alive as long as
// the result is used.
void* KTTexture2D::keepData(void* data, unsigned)
{
    return data;
}

// Uses free, so the pointer must come from malloc or be null; memory from new[] does not belong
// here.
void KTTexture2D::releaseData(void* data)
{
    free(data);
}

// Shorthand for centred, top-aligned text with zero dimensions and no outline.
bool KTTexture2D::initWithString(const char* text, const char* fontName, float fontSize)
{
    return initWithString(text, fontName, fontSize, KTSize(0, 0), kKTTextAlignmentCenter, kKTVerticalTextAlignmentTop,
                          0);
}

bool KTTexture2D::initWithString(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                                 KTTextAlignment hAlignment, KTVerticalTextAlignment vAlignment, int outlineSize)
{
    _ktFontDefinition definition;
    definition.m_fontName = fontName ? fontName : "";
    // Truncates the size to whole units, so 12.9 becomes 12.
    definition.m_fontSize = static_cast<int>(fontSize);
    definition.m_outlineSize = outlineSize;
    definition.m_alignment = hAlignment;
    definition.m_vertAlignment = vAlignment;
    definition.m_dimensions = dimensions;
    return initWithString(text, &definition);
}

// Renders the text into a temporary image and loads that through initWithImage, so text obeys the
// same size limit and format choice as other images.
bool KTTexture2D::initWithString(const char* text, _ktFontDefinition* definition)
{
    // High nibble vertical (1 top, 3 centre, 2 bottom), low nibble horizontal (1 left, 3 centre, 2 right).
    static const int kVerticalCodes[] = {0x10, 0x30, 0x20};
    int vertical = static_cast<int>(definition->m_vertAlignment);
    // Keeps the index inside the three-entry table, and returns before the image is created so
    // there is nothing to release.
    if (vertical < 0 || vertical > 2) {
        return false;
    }
    // Combined with the vertical code by a bitwise or: centre in both directions is 0x30 | 0x3, or
    // 0x33. A horizontal value that is neither left nor centre counts as right.
    int horizontal = definition->m_alignment == kKTTextAlignmentLeft     ? 0x1
                     : definition->m_alignment == kKTTextAlignmentCenter ? 0x3
                                                                         : 0x2;
    const _ktFontShadow& shadow = definition->m_shadow;
    const _ktFontStroke& stroke = definition->m_stroke;
    KTImage* image = new KTImage();
    // Colour bytes are scaled to the 0 to 1 range, so 51 becomes 0.2. Shadow and stroke values are
    // passed as zeros when their effect is off, whatever the definition holds.
    bool rendered = image->initWithStringShadowStroke(
        text, static_cast<int>(definition->m_dimensions.width), static_cast<int>(definition->m_dimensions.height),
        static_cast<KTImage::ETextAlign>(kVerticalCodes[vertical] | horizontal), definition->m_fontName.c_str(),
        definition->m_fontSize, definition->m_outlineSize, definition->m_fontFillColor.r / 255.0f,
        definition->m_fontFillColor.g / 255.0f, definition->m_fontFillColor.b / 255.0f, shadow.m_shadowEnabled,
        shadow.m_shadowEnabled ? shadow.m_shadowOffset.width : 0, shadow.m_shadowEnabled ? shadow.m_shadowOffset.height : 0,
        shadow.m_shadowEnabled ? shadow.m_shadowOpacity : 0, shadow.m_shadowEnabled ? shadow.m_shadowBlur : 0,
        stroke.m_strokeEnabled, stroke.m_strokeEnabled ? stroke.m_strokeColor.r / 255.0f : 0,
        stroke.m_strokeEnabled ? stroke.m_strokeColor.g / 255.0f : 0,
        stroke.m_strokeEnabled ? stroke.m_strokeColor.b / 255.0f : 0, stroke.m_strokeEnabled ? stroke.m_strokeSize : 0);
    // A failed rendering skips the upload, and the image is released either way, as the texture
    // has its own copy of the pixels by then.
    bool result = rendered && initWithImage(image);
    image->release();
    return result;
}

} // namespace kite
