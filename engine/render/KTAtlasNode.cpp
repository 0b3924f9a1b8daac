/*
 * Draws the leading quads of a texture atlas with one tint, passed to the shader as a uniform.
 * Both create and initWithTileFile end in initWithTexture, which installs the atlas first because
 * the blend, opacity and cell count helpers read the texture through it. While opacityModifyRGB is
 * set, colour and opacity are coupled: the base class is given the colour scaled by opacity, and
 * colorUnmodified keeps the caller's own.
 */
#include "engine/render/KTAtlasNode.h"

#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktGLStateCache.h"

#include <GLES2/gl2.h>

namespace kite {

KTAtlasNode::KTAtlasNode()
    : itemsPerRow(0), itemsPerColumn(0), itemWidth(0), itemHeight(0), colorUnmodified{0, 0, 0},
      textureAtlas(nullptr), opacityModifyRGB(false), blendFunc{0, 0}, quadsToDraw(0), uniformColor(0),
      ignoreContentScaleFactor(false)
{
}

KTAtlasNode::~KTAtlasNode()
{
    if (textureAtlas) {
        textureAtlas->release();
    }
}

KTAtlasNode* KTAtlasNode::create(const char* tileFile, unsigned tileWidth, unsigned tileHeight, unsigned itemsToRender)
{
    KTAtlasNode* node = new KTAtlasNode();
    if (node->initWithTileFile(tileFile, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    // A failed init leaves the atlas pointer null, which the destructor allows for.
    node->release();
    return nullptr;
}

bool KTAtlasNode::initWithTileFile(const char* tileFile, unsigned tileWidth, unsigned tileHeight,
                                   unsigned itemsToRender)
{
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(tileFile);
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool KTAtlasNode::initWithTexture(KTTexture2D* texture, unsigned tileWidth, unsigned tileHeight,
                                  unsigned itemsToRender)
{
    // Without a texture there are no cells to cut and nothing to draw.
    if (!texture) {
        return false;
    }
    itemWidth = tileWidth;
    itemHeight = tileHeight;
    colorUnmodified = ktWHITE;
    opacityModifyRGB = true;
    blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    KTTextureAtlas* atlas = new KTTextureAtlas();
    if (!atlas->initWithTexture(texture, itemsToRender)) {
        atlas->release();
        return false;
    }
    setTextureAtlas(atlas);
    // setTextureAtlas took its own reference, so the one from new is dropped here.
    atlas->release();

    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    quadsToDraw = itemsToRender;
    setShaderProgram(KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTexture_uColor));
    uniformColor = getShaderProgram()->getUniformLocationForName("u_color");
    return true;
}

// Counts whole cells only: a texture 100 wide with cells 32 wide gives 3 per row. A zero cell size
// gives 0 instead of dividing by zero.
void KTAtlasNode::calculateMaxItems()
{
    KTTexture2D* texture = textureAtlas->getTexture();
    KTSize size = ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    itemsPerColumn = itemHeight > 0 ? static_cast<unsigned>(size.height / static_cast<float>(itemHeight)) : 0;
    itemsPerRow = itemWidth > 0 ? static_cast<unsigned>(size.width / static_cast<float>(itemWidth)) : 0;
}

// initWithTexture starts with the function for premultiplied colour; straight alpha needs the
// colour multiplied by alpha during blending.
void KTAtlasNode::updateBlendFunc()
{
    if (!textureAtlas->getTexture()->hasPremultipliedAlpha()) {
        blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void KTAtlasNode::updateOpacityModifyRGB()
{
    opacityModifyRGB = textureAtlas->getTexture()->hasPremultipliedAlpha();
}

void KTAtlasNode::draw()
{
    ktGLEnable(getGLServerState());
    KTGLProgram* program = getShaderProgram();
    program->use();
    program->setUniformsForBuiltins();
    ktGLBlendFunc(blendFunc.src, blendFunc.dst);
    program->setUniformLocationWith4f(uniformColor, displayedColor.r / 255.0f, displayedColor.g / 255.0f,
                                      displayedColor.b / 255.0f, displayedOpacity / 255.0f);
    textureAtlas->drawNumberOfQuads(quadsToDraw, 0);
}

void KTAtlasNode::setColor(const ktColor3B& color)
{
    colorUnmodified = color;
    // At opacity 128 a red of 200 goes to the base class as 200 * 128 / 255 = 100, while getColor
    // still reports 200.
    ktColor3B shown = color;
    if (opacityModifyRGB) {
        shown.r = static_cast<uint8_t>(color.r * displayedOpacity / 255);
        shown.g = static_cast<uint8_t>(color.g * displayedOpacity / 255);
        shown.b = static_cast<uint8_t>(color.b * displayedOpacity / 255);
    }
    KTNodeRGBA::setColor(shown);
}

const ktColor3B& KTAtlasNode::getColor()
{
    return opacityModifyRGB ? colorUnmodified : KTNodeRGBA::getColor();
}

// The base call comes first because setColor scales by displayedOpacity. Starting again from
// colorUnmodified keeps repeated changes from compounding.
void KTAtlasNode::setOpacity(uint8_t opacity)
{
    KTNodeRGBA::setOpacity(opacity);
    if (opacityModifyRGB) {
        setColor(colorUnmodified);
    }
}

void KTAtlasNode::setOpacityModifyRGB(bool value)
{
    // Read before the flag changes: going from true to false, getColor would otherwise return the
    // scaled colour.
    ktColor3B color = getColor();
    opacityModifyRGB = value;
    setColor(color);
}

bool KTAtlasNode::isOpacityModifyRGB()
{
    return opacityModifyRGB;
}

void KTAtlasNode::setTextureAtlas(KTTextureAtlas* atlas)
{
    // Retaining first keeps the atlas alive when the same one is set again and this node holds its
    // last reference.
    if (atlas) {
        atlas->retain();
    }
    if (textureAtlas) {
        textureAtlas->release();
    }
    textureAtlas = atlas;
}

KTTexture2D* KTAtlasNode::getTexture()
{
    return textureAtlas ? textureAtlas->getTexture() : nullptr;
}

// Requires an atlas, unlike getTexture, which returns null without one.
void KTAtlasNode::setTexture(KTTexture2D* texture)
{
    textureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

} // namespace kite
