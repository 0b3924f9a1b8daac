/*
 * Turns a text atlas into sprite frames in a frame cache. The file is copied into a private
 * buffer, and nextLine cuts it into zero-terminated lines in place, so the other methods work on
 * one current line through plain C string calls. The header is read first and may load the
 * texture; parseSprite is then called until no line is left. Each step leaves the line that ended
 * it current for the next one, so the calls must keep this order. Only one page per atlas is read.
 */
#include "framework/extensions/SpriteSheetParser_LibGDX.h"

#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "framework/core/Log.h"

#include <charconv>
#include <cstring>

namespace {

// Stops at the terminating zero, so it cannot run from one cut line into the next.
const char* skipBlanks(const char* text)
{
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    return text;
}

// from_chars does not skip blanks itself, hence the call first. It ignores the locale, and on text
// that is no number it leaves the value untouched, so the result is 0.
float readNumber(const char* begin, const char* end)
{
    begin = skipBlanks(begin);
    float value = 0.0f;
    std::from_chars(begin, end, value);
    return value;
}

} // namespace

SpriteSheetParser_LibGDX::SpriteSheetParser_LibGDX(kite::KTSpriteFrameCache* cache, kite::KTTexture2D* texture,
                                                   const std::string& path, uint32_t flags)
    : cache(cache), texture(texture), path(path), flags(flags), data(nullptr), size(0), cursor(nullptr),
      lineStart(nullptr), lineEnd(nullptr), dataEnd(nullptr)
{
    // Both objects are held for the parser's lifetime; the destructor gives back one reference
    // each.
    if (cache != nullptr) {
        cache->retain();
    }
    if (texture != nullptr) {
        texture->retain();
    }
}

SpriteSheetParser_LibGDX::~SpriteSheetParser_LibGDX()
{
    if (cache != nullptr) {
        cache->release();
    }
    if (texture != nullptr) {
        texture->release();
    }
    delete[] data;
}

bool SpriteSheetParser_LibGDX::parse(const char* name, kite::KTTexture2D* texture, kite::KTSpriteFrameCache* cache,
                                     uint32_t flags)
{
    if (cache == nullptr) {
        cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    }
    // Being a local object, the parser frees its buffer and references on each return below.
    SpriteSheetParser_LibGDX parser(cache, texture, std::string(name) + ".atlas", flags);
    if (!parser.readFile() || !parser.parseHeader()) {
        return false;
    }
    // The header leaves either the first sprite's name line current or, when the file ended there,
    // a null lineStart. An atlas without sprites thus succeeds and adds no frames.
    bool haveLine = parser.lineStart != nullptr;
    while (haveLine && parser.parseSprite(haveLine)) {
    }
    return true;
}

bool SpriteSheetParser_LibGDX::readFile()
{
    unsigned long fileSize = 0;
    unsigned char* bytes = kite::KTFileUtils::sharedFileUtils()->getFileData(path.c_str(), "r", &fileSize);
    if (bytes == nullptr || fileSize == 0) {
        // The bytes belong to this function; deleting null is harmless, so one branch serves both
        // failures.
        delete[] bytes;
        return false;
    }
    // One byte more so that the last line, too, can be cut with a zero.
    data = new char[fileSize + 1];
    // The copy is what nextLine writes its zeros into.
    std::memcpy(data, bytes, fileSize);
    data[fileSize] = '\0';
    delete[] bytes;
    size = fileSize;
    cursor = data;
    dataEnd = data + fileSize;
    return true;
}

bool SpriteSheetParser_LibGDX::nextLine()
{
    // After the end there is no current line. lineIsEmpty and lineIsIndented read through
    // lineStart, so they may be called only after a true result.
    if (cursor >= dataEnd) {
        lineStart = lineEnd = nullptr;
        return false;
    }
    lineStart = cursor;
    char* end = cursor;
    while (end < dataEnd && *end != '\n' && *end != '\r') {
        ++end;
    }
    lineEnd = end;
    // The cursor moves past the line break before the zero is written, because the zero replaces
    // the very '\r' that the "\r\n" test looks at. For "a\r\nb" the line ends at offset 1 and the
    // cursor goes on to offset 3.
    cursor = end;
    if (cursor < dataEnd) {
        // "\r", "\n" and "\r\n" each end one line.
        if (*cursor == '\r' && cursor + 1 < dataEnd && cursor[1] == '\n') {
            ++cursor;
        }
        ++cursor;
    }
    *lineEnd = '\0';
    return true;
}

bool SpriteSheetParser_LibGDX::parseHeader()
{
    bool found = false;
    // Skips blank lines ahead of the texture line. The order of the two operands matters:
    // lineIsEmpty must not run once nextLine has failed.
    while ((found = nextLine()) && lineIsEmpty()) {
    }
    if (!found) {
        return false;
    }
    const std::string textureName(lineStart);
    // Stays in force when the header has no format entry or one not listed below.
    int pixelFormat = kite::kKTTexture2DPixelFormat_RGBA8888;
    bool haveLine;
    while ((haveLine = nextLine())) {
        if (lineIsEmpty()) {
            continue;
        }
        // A line without a colon is the first sprite's name. It is left current for parseSprite,
        // so it must not be consumed here.
        if (std::strchr(lineStart, ':') == nullptr) {
            break;
        }
        const char* value = nullptr;
        if (isOnSymbol("format", value)) {
            if (valueIs(value, "RGBA8888")) {
                pixelFormat = kite::kKTTexture2DPixelFormat_RGBA8888;
            } else if (valueIs(value, "RGBA4444")) {
                pixelFormat = kite::kKTTexture2DPixelFormat_RGBA4444;
            } else if (valueIs(value, "RGB888")) {
                pixelFormat = kite::kKTTexture2DPixelFormat_RGB888;
            } else if (valueIs(value, "RGB565")) {
                pixelFormat = kite::kKTTexture2DPixelFormat_RGB565;
            }
        }
    }
    // A texture passed in by the caller wins; the atlas's texture line and format then have no
    // effect.
    if (texture == nullptr) {
        loadTexture(textureName, pixelFormat);
    }
    return true;
}

void SpriteSheetParser_LibGDX::loadTexture(const std::string& textureName, int pixelFormat)
{
    // The texture sits beside the atlas; an atlas in the resource root names it directly.
    const size_t slash = path.rfind('/');
    // For example, "ui/menu.atlas" with texture line "menu.png" gives "ui/menu.png".
    const std::string texturePath =
        slash == std::string::npos ? textureName : path.substr(0, slash) + "/" + textureName;
    const kite::KTTexture2DPixelFormat previous = kite::KTTexture2D::defaultAlphaPixelFormat();
    // The default format is a global setting of the texture class, so it is changed for this one
    // load and then restored.
    kite::KTTexture2D::setDefaultAlphaPixelFormat(static_cast<kite::KTTexture2DPixelFormat>(pixelFormat));
    texture = kite::KTTextureCache::sharedTextureCache()->addImage(texturePath.c_str());
    kite::KTTexture2D::setDefaultAlphaPixelFormat(previous);
    if (texture != nullptr) {
        // Matches the release in the destructor, which does not distinguish a loaded texture from
        // one passed in.
        texture->retain();
    }
}

bool SpriteSheetParser_LibGDX::parseSprite(bool& haveLine)
{
    // Besides blank lines this passes over property lines left behind when the previous sprite
    // ended early at an indented line without a colon.
    while (haveLine && (lineIsIndented() || lineIsEmpty())) {
        haveLine = nextLine();
    }
    if (!haveLine) {
        return false;
    }
    if (std::strchr(lineStart, ':') != nullptr) {
        // A "key: value" line where a sprite name belongs starts another page.
        qvutil::logError("Text atlas " + path + ": a second page is not supported");
        haveLine = false;
        return false;
    }
    const std::string name(lineStart);
    bool rotated = false;
    kite::KTPoint xy = kite::KTPointZero;
    kite::KTPoint spriteSize = kite::KTPointZero;
    kite::KTPoint orig = kite::KTPointZero;
    kite::KTPoint offset = kite::KTPointZero;
    bool haveOrig = false;
    // Properties may come in any order and unknown keys are ignored. The first unindented line, a
    // blank one included, ends the sprite and stays current for the next call.
    while ((haveLine = nextLine()) && lineIsIndented()) {
        if (std::strchr(lineStart, ':') == nullptr) {
            haveLine = nextLine();
            break;
        }
        const char* value = nullptr;
        if (isOnSymbol("rotate", value)) {
            rotated = valueIs(value, "true");
        } else if (isOnSymbol("xy", value)) {
            xy = readPoint(value);
        } else if (isOnSymbol("size", value)) {
            spriteSize = readPoint(value);
        } else if (isOnSymbol("orig", value)) {
            orig = readPoint(value);
            haveOrig = true;
        } else if (isOnSymbol("offset", value)) {
            offset = readPoint(value);
        }
    }
    if (haveLine && !lineIsIndented() && std::strchr(lineStart, ':') != nullptr) {
        // The "name" was the texture line of another page, and this its header.
        qvutil::logError("Text atlas " + path + ": a second page is not supported");
        // Clearing haveLine ends the loop in parse. No frame has been made yet, so the image name
        // does not end up in the cache as a sprite.
        haveLine = false;
        return false;
    }
    // Without an original size the sprite counts as untrimmed; with a zero offset the frame offset
    // then works out to zero too.
    if (!haveOrig) {
        orig = spriteSize;
    }
    const kite::KTRect rect(xy.x, xy.y, spriteSize.x, spriteSize.y);
    // Distance from the centre of the untrimmed sprite to the centre of the trimmed one, with y
    // negated. Size 20 by 10, orig 32 by 32 and offset 4, 6 give x = 4 + 10 - 16 = -2 and y = -(6
    // + 5 - 16) = 5.
    const kite::KTPoint frameOffset(offset.x + spriteSize.x * 0.5f - orig.x * 0.5f,
                                    -(offset.y + spriteSize.y * 0.5f - orig.y * 0.5f));
    kite::KTSpriteFrame* frame = new kite::KTSpriteFrame();
    frame->initWithTexture(texture, rect, rotated, frameOffset, kite::KTSize(orig.x, orig.y));
    cache->addSpriteFrame(frame, name.c_str());
    // Gives up the reference that came with new; from here on the frame is the cache's.
    frame->release();
    // False after the last sprite only means that no line is left; its frame has been added.
    return haveLine;
}

bool SpriteSheetParser_LibGDX::isOnSymbol(const char* key, const char*& value) const
{
    const char* colon = std::strchr(lineStart, ':');
    if (colon == nullptr) {
        return false;
    }
    const char* keyStart = skipBlanks(lineStart);
    const size_t keyLength = std::strlen(key);
    // Comparing the length as well keeps "size" from matching a longer key that starts the same. A
    // blank before the colon counts towards the key, so "xy : 1,2" does not match "xy".
    if (static_cast<size_t>(colon - keyStart) != keyLength || std::strncmp(keyStart, key, keyLength) != 0) {
        return false;
    }
    value = skipBlanks(colon + 1);
    return true;
}

bool SpriteSheetParser_LibGDX::valueIs(const char* value, const char* word)
{
    // The whole rest of the line must match, case included: "True" or "true" with a trailing blank
    // is not "true".
    return std::strcmp(value, word) == 0;
}

kite::KTPoint SpriteSheetParser_LibGDX::readPoint(const char* value)
{
    // "2, 130" gives (2, 130). A value without a comma gives the zero point, and anything after
    // the second number is ignored.
    const char* comma = std::strchr(value, ',');
    if (comma == nullptr) {
        return kite::KTPointZero;
    }
    return kite::KTPoint(readNumber(value, comma), readNumber(comma + 1, comma + std::strlen(comma)));
}
