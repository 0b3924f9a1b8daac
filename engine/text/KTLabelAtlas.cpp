/*
 * Draws a string from an image of equal cells, one textured quad per byte. The create and init
 * variants lead to the one that takes a texture, which sets up the atlas node, stores the first
 * character and then sets the text. Setting the text makes room in the texture atlas, rebuilds the
 * quads and updates the content size and the number of quads to draw. Cell sizes are kept in
 * points and scaled to pixels only for the texture coordinates.
 */
#include "engine/text/KTLabelAtlas.h"

#include "engine/base/KTDictionary.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"

#include <cstring>

namespace kite {

KTLabelAtlas::KTLabelAtlas() : mapStartChar(0) {}

KTLabelAtlas::~KTLabelAtlas() = default;

KTLabelAtlas* KTLabelAtlas::create(const char* string, const char* charMapFile, unsigned itemWidth,
                                   unsigned itemHeight, unsigned startCharMap)
{
    KTLabelAtlas* label = new KTLabelAtlas();
    if (label->initWithString(string, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

KTLabelAtlas* KTLabelAtlas::create(const char* string, const char* fntFile)
{
    KTLabelAtlas* label = new KTLabelAtlas();
    if (label->initWithString(string, fntFile)) {
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

// Only fetches the texture through the shared cache; the texture overload does the rest and
// decides the result.
bool KTLabelAtlas::initWithString(const char* string, const char* charMapFile, unsigned itemWidth,
                                  unsigned itemHeight, unsigned startCharMap)
{
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(charMapFile);
    return initWithString(string, texture, itemWidth, itemHeight, startCharMap);
}

bool KTLabelAtlas::initWithString(const char* text, KTTexture2D* texture, unsigned itemWidth, unsigned itemHeight,
                                  unsigned startCharMap)
{
    const char* label = text ? text : "";
    // The base init comes first because setString uses the atlas and the item size. The initial
    // capacity is the byte count, so a multi-byte character counts once per byte.
    if (!KTAtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<unsigned>(std::strlen(label)))) {
        return false;
    }
    // Must be set before setString, which already computes cells from it.
    mapStartChar = startCharMap;
    setString(label);
    return true;
}

bool KTLabelAtlas::initWithString(const char* text, const char* fntFile)
{
    std::string fullPath = KTFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
    KTDictionary* dict = KTDictionary::createWithContentsOfFile(fullPath.c_str());
    const char* keys[] = {"version", "textureFilename", "itemWidth", "itemHeight", "firstChar"};
    for (const char* key : keys) {
        // A file that could not be read fails on the first key, so the message then names
        // "version". That key only has to be present; its value is not used here.
        if (!dict || !dict->objectForKey(key)) {
            KTLog("Error: %s", (std::string("kite: KTLabelAtlas: character map ") + (fntFile ? fntFile : "") +
                                " cannot be read or lacks the key " + key)
                                   .c_str());
            return false;
        }
    }
    size_t slash = fullPath.rfind('/');
    std::string folder = (slash == std::string::npos ? fullPath : fullPath.substr(0, slash)) + "/";
    // The image is looked up beside the property list: fonts/digits.plist with digits.png gives
    // fonts/digits.png.
    std::string texturePath = folder + dict->valueForKey("textureFilename")->getCString();
    const int itemWidth = dict->valueForKey("itemWidth")->intValue();
    const int itemHeight = dict->valueForKey("itemHeight")->intValue();
    const int firstChar = dict->valueForKey("firstChar")->intValue();
    // Cells of no or negative size cannot be cut from the image.
    if (itemWidth <= 0 || itemHeight <= 0 || firstChar < 0) {
        KTLog("Error: %s", (std::string("kite: KTLabelAtlas: character map ") + fntFile +
                            " has an item size or first character out of range")
                               .c_str());
        return false;
    }
    float scale = KTDirector::sharedDirector()->getContentScaleFactor();
    // The list gives sizes in pixels and the label wants points: 32 at a scale of 2 becomes 16.
    // Fractions are dropped, so 33 also becomes 16.
    unsigned width = static_cast<unsigned>(itemWidth / scale);
    unsigned height = static_cast<unsigned>(itemHeight / scale);
    return initWithString(text, texturePath.c_str(), width, height, static_cast<unsigned>(firstChar));
}

// Rewrites the quads of the whole string from the current text, colour and opacity. The atlas must
// already have room for every byte, which setString sees to before calling.
void KTLabelAtlas::updateAtlasValues()
{
    float scale = ignoreContentScaleFactor ? 1.0f : KTDirector::sharedDirector()->getContentScaleFactor();
    float cellWidth = static_cast<float>(itemWidth) * scale;
    float cellHeight = static_cast<float>(itemHeight) * scale;
    KTTexture2D* texture = textureAtlas->getTexture();
    float textureWide = static_cast<float>(texture->getPixelsWide());
    float textureHigh = static_cast<float>(texture->getPixelsHigh());
    unsigned cells = itemsPerRow * itemsPerColumn;
    ktColor4B color = {displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity};

    unsigned n = static_cast<unsigned>(string.size());
    if (n == 0) {
        return;
    }
    ktV3F_C4B_T2F_Quad* quads = textureAtlas->getQuads();
    for (unsigned i = 0; i < n; ++i) {
        ktV3F_C4B_T2F_Quad& quad = quads[i];
        // The cast back to a byte wraps characters below the first one to high numbers: with a map
        // starting at 48, '7' (55) gives cell 7 and '/' (47) gives 255, which a map of fewer cells
        // rejects below.
        unsigned c = static_cast<unsigned char>(static_cast<unsigned char>(string[i]) - mapStartChar);
        // A character outside the map takes its place in the line but draws nothing.
        if (c >= cells) {
            // With all corners at one point the quad covers no area, and no old glyph shows
            // through from an earlier text.
            std::memset(&quad, 0, sizeof quad);
            continue;
        }
        // Half a texel in from the cell's edges: a magnified label filtered linearly would otherwise
        // blend in the neighbouring cell's edge.
        float cellLeft = cellWidth * static_cast<float>(c % itemsPerRow);
        // Cells are numbered row by row from the top of the image: with 8 per row, cell 10 is
        // column 2 of row 1.
        float cellTop = cellHeight * static_cast<float>(c / itemsPerRow);
        // For a 16 pixel cell in column 1 of a 128 pixel image, left is 16.5 / 128 and right is
        // 31.5 / 128.
        float left = (cellLeft + 0.5f) / textureWide;
        float right = (cellLeft + cellWidth - 0.5f) / textureWide;
        float top = (cellTop + 0.5f) / textureHigh;
        float bottom = (cellTop + cellHeight - 0.5f) / textureHigh;
        quad.tl.texCoords = {left, top};
        quad.bl.texCoords = {left, bottom};
        quad.tr.texCoords = {right, top};
        quad.br.texCoords = {right, bottom};

        // Positions use the unscaled item size, and y grows upwards, so the top corners take the
        // item height.
        float x0 = static_cast<float>(i * itemWidth);
        float x1 = static_cast<float>((i + 1) * itemWidth);
        float y1 = static_cast<float>(itemHeight);
        quad.bl.vertices = {x0, 0, 0};
        quad.br.vertices = {x1, 0, 0};
        quad.tl.vertices = {x0, y1, 0};
        quad.tr.vertices = {x1, y1, 0};
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
    }
    textureAtlas->setDirty(true);
    unsigned total = textureAtlas->getTotalQuads();
    // The total is only ever raised here; after a shorter text it stays, and quadsToDraw limits
    // what is shown.
    if (n > total) {
        textureAtlas->increaseTotalQuadsWith(n - total);
    }
}

void KTLabelAtlas::setString(const char* label)
{
    // The copy is complete before `string` changes, so passing the pointer from getString() works.
    // Null counts as empty text.
    std::string text = label ? label : "";
    unsigned n = static_cast<unsigned>(text.size());
    // Has to come before updateAtlasValues, which writes n quads straight into the atlas's array.
    if (textureAtlas->getTotalQuads() < n) {
        textureAtlas->resizeCapacity(n);
    }
    string = text;
    updateAtlasValues();
    // Every byte counts towards the width, even one that draws nothing: 5 bytes at an item width
    // of 16 make 80.
    setContentSize(KTSize(static_cast<float>(n * itemWidth), static_cast<float>(itemHeight)));
    quadsToDraw = n;
}

const char* KTLabelAtlas::getString()
{
    // The pointer belongs to the label and holds only until the text is next changed.
    return string.c_str();
}

} // namespace kite
