/*
 * Renders a text into one or two sprites and draws them as a single node. The init methods store
 * font, size, alignment and outline width, then call setString, which rebuilds the sprites through
 * renderText from those stored fields. Colour and opacity calls are passed on to the sprites that
 * exist at that moment, and the getters read them back from there. The sprites are not added as
 * children, so draw calls them by hand.
 */
#include "framework/extensions/KTOutlineLabelTTF.h"

#include "engine/base/KTDirector.h"
#include "engine/base/kmGLMatrixStack.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"

#include <cmath>

namespace qvutil {

namespace {

const kite::ktColor3B kBlack = {0, 0, 0};

} // namespace

KTOutlineLabelTTF::KTOutlineLabelTTF()
    : fontSize(0.0f), outlineWidth(0), dimensions(0.0f, 0.0f), alignment(kite::kKTTextAlignmentCenter),
      outlineColor(kBlack), labelSprite(nullptr), outlineSprite(nullptr)
{
}

KTOutlineLabelTTF::~KTOutlineLabelTTF()
{
    if (labelSprite != nullptr) {
        labelSprite->release();
    }
    if (outlineSprite != nullptr) {
        outlineSprite->release();
    }
}

// Hands on the stored alignment, which is centred unless an earlier init changed it, with zero
// dimensions.
bool KTOutlineLabelTTF::initWithString(const char* newText, const char* newFontName, float newFontSize,
                                       int newOutlineWidth)
{
    return initWithString(newText, kite::KTSize(0.0f, 0.0f), alignment, newFontName, newFontSize, newOutlineWidth);
}

bool KTOutlineLabelTTF::initWithString(const char* newText, const kite::KTSize& newDimensions,
                                       kite::KTTextAlignment newAlignment, const char* newFontName,
                                       float newFontSize, int newOutlineWidth)
{
    // Sizes are stored in pixels: at a content scale of 2 a font size of 20 becomes 40. The
    // outline width stays as given, since setString scales it for rendering while draw uses it
    // unscaled.
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    dimensions = kite::KTSize(newDimensions.width * scale, newDimensions.height * scale);
    alignment = newAlignment;
    fontName = newFontName != nullptr ? newFontName : "";
    fontSize = newFontSize * scale;
    outlineWidth = newOutlineWidth;
    setAnchorPoint(kite::KTPoint(0.5f, 0.5f));
    // Has to follow the assignments above, because renderText reads the font, size, alignment and
    // outline width from the fields.
    setString(newText);
    // Puts the outline back to black when a label is initialised again, as the field would
    // otherwise carry the earlier colour over.
    if (outlineWidth >= 1) {
        setOutlineColor(kBlack);
    }
    return true;
}

// The caller owns one reference to the returned sprite and must release it. Each call also sets
// the node's content size, so after setString the size is that of the last sprite rendered: the
// outline if there is one, else the plain text.
kite::KTSprite* KTOutlineLabelTTF::renderText(int strokeWidth)
{
    kite::KTTexture2D* texture = new kite::KTTexture2D();
    texture->initWithString(text.c_str(), fontName.c_str(), fontSize, dimensions, alignment,
                            kite::kKTVerticalTextAlignmentTop, strokeWidth);
    kite::KTSprite* sprite = kite::KTSprite::createWithTexture(texture);
    texture->release();
    sprite->retain();
    sprite->setShaderProgram(
        kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTextureA8Color));
    setContentSize(sprite->getContentSize());
    return sprite;
}

void KTOutlineLabelTTF::setString(const char* newText)
{
    text = newText != nullptr ? newText : "";
    if (labelSprite != nullptr) {
        labelSprite->release();
    }
    labelSprite = renderText(0);
    // Cleared as well as released, because the return below may leave the label without an outline
    // and the other methods test this pointer.
    if (outlineSprite != nullptr) {
        outlineSprite->release();
        outlineSprite = nullptr;
    }
    if (outlineWidth < 1) {
        return;
    }
    const float scale = kite::KTDirector::sharedDirector()->getContentScaleFactor();
    // The stroke is given in whole pixels, halves rounding away from zero: a width of 3 at scale
    // 1.5 is 4.5 and renders as 5. The new sprite knows nothing of the old one's colour, hence the
    // stored one is applied again.
    outlineSprite = renderText(static_cast<int>(std::lround(outlineWidth * scale)));
    outlineSprite->setColor(outlineColor);
}

const char* KTOutlineLabelTTF::getString()
{
    return text.c_str();
}

// The shift is applied after the outline is drawn, so it moves the plain text alone, and the push
// and pop keep it from reaching nodes drawn later.
void KTOutlineLabelTTF::draw()
{
    kmGLPushMatrix();
    if (outlineWidth >= 1 && outlineSprite != nullptr) {
        outlineSprite->draw();
    }
    kmGLTranslatef(static_cast<float>(outlineWidth), static_cast<float>(outlineWidth), 0.0f);
    if (labelSprite != nullptr) {
        labelSprite->draw();
    }
    kmGLPopMatrix();
}

// Colours the text sprite alone; the outline has its own setter.
void KTOutlineLabelTTF::setColor(const kite::ktColor3B& color)
{
    if (labelSprite != nullptr) {
        labelSprite->setColor(color);
    }
}

const kite::ktColor3B& KTOutlineLabelTTF::getColor()
{
    return labelSprite != nullptr ? labelSprite->getColor() : kBlack;
}

const kite::ktColor3B& KTOutlineLabelTTF::getDisplayedColor()
{
    return getColor();
}

// Without an outline sprite the call is ignored and the stored colour stays as it was.
void KTOutlineLabelTTF::setOutlineColor(const kite::ktColor3B& color)
{
    if (outlineSprite != nullptr) {
        outlineColor = color;
        outlineSprite->setColor(color);
    }
}

const kite::ktColor3B& KTOutlineLabelTTF::getOutlineColor()
{
    return outlineSprite != nullptr ? outlineSprite->getColor() : kBlack;
}

void KTOutlineLabelTTF::setOpacity(uint8_t opacity)
{
    if (labelSprite != nullptr) {
        labelSprite->setOpacity(opacity);
    }
    if (outlineSprite != nullptr) {
        outlineSprite->setOpacity(opacity);
    }
}

// Reads the text sprite, to which setOpacity gives the same value as to the outline; 0 before any
// text has been rendered.
uint8_t KTOutlineLabelTTF::getOpacity()
{
    return labelSprite != nullptr ? labelSprite->getOpacity() : 0;
}

uint8_t KTOutlineLabelTTF::getDisplayedOpacity()
{
    return getOpacity();
}

// The cascading part of the colour protocol is inert from here on: setters do nothing and queries
// answer false, so a parent's colour or opacity handed to these methods leaves the label
// unchanged.
void KTOutlineLabelTTF::setOpacityModifyRGB(bool) {}
bool KTOutlineLabelTTF::isOpacityModifyRGB() { return false; }
bool KTOutlineLabelTTF::isCascadeColorEnabled() { return false; }
void KTOutlineLabelTTF::setCascadeColorEnabled(bool) {}
void KTOutlineLabelTTF::updateDisplayedColor(const kite::ktColor3B&) {}
bool KTOutlineLabelTTF::isCascadeOpacityEnabled() { return false; }
void KTOutlineLabelTTF::setCascadeOpacityEnabled(bool) {}
void KTOutlineLabelTTF::updateDisplayedOpacity(uint8_t) {}
void KTOutlineLabelTTF::setDisplayedColor(const kite::ktColor3B&) {}

} // namespace qvutil
