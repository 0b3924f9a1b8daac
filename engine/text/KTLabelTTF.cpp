/*
 * Draws a whole text into one texture and shows it as a single sprite. The setters store a
 * property and, when it really changed, call updateTexture, which gathers the fields into a font
 * definition, has KTTexture2D render it and swaps the result in. That method draws with whatever
 * the fields hold, so the init methods set the text last.
 */
#include "engine/text/KTLabelTTF.h"

#include "engine/base/KTDirector.h"
#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTTexture2D.h"

#include <cstdio>

namespace kite {

namespace {

template <class T>
bool differs(const T& a, const T& b)
{
    return a != b;
}

// Compares sizes field by field. Overload resolution prefers this to the template when
// replaceProperty works on dimensions.
bool differs(const KTSize& a, const KTSize& b)
{
    return a.width != b.width || a.height != b.height;
}

bool sameColor(const ktColor3B& a, const ktColor3B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

KTGLProgram* alphaTextProgram()
{
    return KTShaderCache::sharedShaderCache()->programForKey(kKTShader_PositionTextureA8Color);
}

// Shared by the create methods, which pass their init call as a callable. The label comes back
// autoreleased; when init reports failure it is released and the result is null.
template <class Label, class Init>
Label* createLabel(Init init)
{
    Label* label = new Label();
    if (init(label)) {
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

} // namespace

KTLabelTTF::KTLabelTTF()
    : hAlignment(kKTTextAlignmentCenter), vAlignment(kKTVerticalTextAlignmentTop), fontName(nullptr), fontSize(0),
      shadowEnabled(false), shadowOpacity(0), shadowBlur(0), strokeEnabled(false), strokeColor{0, 0, 0},
      strokeSize(0), textFillColor{255, 255, 255}
{
}

KTLabelTTF::~KTLabelTTF()
{
    delete fontName;
}

KTLabelTTF* KTLabelTTF::create()
{
    return createLabel<KTLabelTTF>([](KTLabelTTF* label) { return label->init(); });
}

// This form centres the text, whereas initWithString with the same arguments aligns it left.
KTLabelTTF* KTLabelTTF::create(const char* text, const char* fontName, float fontSize)
{
    return create(text, fontName, fontSize, KTSizeZero, kKTTextAlignmentCenter, kKTVerticalTextAlignmentTop);
}

KTLabelTTF* KTLabelTTF::create(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                               KTTextAlignment hAlignment)
{
    return create(text, fontName, fontSize, dimensions, hAlignment, kKTVerticalTextAlignmentTop);
}

KTLabelTTF* KTLabelTTF::create(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                               KTTextAlignment hAlignment, KTVerticalTextAlignment vAlignment)
{
    return createLabel<KTLabelTTF>([&](KTLabelTTF* label) {
        return label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

KTLabelTTF* KTLabelTTF::createWithFontDefinition(const char* text, _ktFontDefinition& definition)
{
    return createLabel<KTLabelTTF>(
        [&](KTLabelTTF* label) { return label->initWithStringAndTextDefinition(text, definition); });
}

// The empty text equals the initial value of string, so on a new label setString returns early and
// draws no texture yet.
bool KTLabelTTF::init()
{
    return initWithString("", "Helvetica", 12, KTSizeZero, kKTTextAlignmentLeft, kKTVerticalTextAlignmentTop);
}

bool KTLabelTTF::initWithString(const char* text, const char* fontName, float fontSize)
{
    return initWithString(text, fontName, fontSize, KTSizeZero, kKTTextAlignmentLeft, kKTVerticalTextAlignmentTop);
}

bool KTLabelTTF::initWithString(const char* text, const char* fontName, float fontSize, const KTSize& dimensions,
                                KTTextAlignment hAlignment)
{
    return initWithString(text, fontName, fontSize, dimensions, hAlignment, kKTVerticalTextAlignmentTop);
}

bool KTLabelTTF::initWithString(const char* text, const char* name, float size, const KTSize& dim,
                                KTTextAlignment hAlign, KTVerticalTextAlignment vAlign)
{
    if (!KTSprite::init()) {
        return false;
    }
    setShaderProgram(alphaTextProgram());
    dimensions = dim;
    hAlignment = hAlign;
    vAlignment = vAlign;
    delete fontName;
    fontName = new std::string(name ? name : "");
    fontSize = size;
    // Has to follow the assignments above, because it may draw at once.
    setString(text);
    return true;
}

bool KTLabelTTF::initWithStringAndTextDefinition(const char* text, _ktFontDefinition& definition)
{
    if (!KTSprite::init()) {
        return false;
    }
    setShaderProgram(alphaTextProgram());
    // Passing false leaves the drawing to setString below, so a new label is not rendered twice.
    _updateWithTextDefinition(definition, false);
    setString(text);
    return true;
}

// The program is applied again after the base call, so it is in force whatever the base class
// selected.
void KTLabelTTF::setTexture(KTTexture2D* texture)
{
    KTSprite::setTexture(texture);
    setShaderProgram(alphaTextProgram());
}

// Null counts as empty, and an unchanged text costs no redraw. Going from some text to none does
// redraw, to replace the old picture, while the property setters skip drawing as long as the text
// is empty.
void KTLabelTTF::setString(const char* text)
{
    std::string next = text ? text : "";
    if (next == string) {
        return;
    }
    string = next;
    updateTexture();
}

const char* KTLabelTTF::getString()
{
    return string.c_str();
}

void KTLabelTTF::setFontName(const char* name)
{
    // Copied before the old string is freed, so the name may point into fontName itself.
    // replaceProperty does not fit here, as it would compare pointers.
    std::string next = name ? name : "";
    if (fontName && *fontName == next) {
        return;
    }
    delete fontName;
    fontName = new std::string(next);
    if (!string.empty()) {
        updateTexture();
    }
}

// A value set while the text is empty is only stored; the next non-empty text is drawn with it.
template <class T>
void KTLabelTTF::replaceProperty(T& property, const T& value)
{
    if (differs(property, value)) {
        property = value;
        if (!string.empty()) {
            updateTexture();
        }
    }
}

void KTLabelTTF::setFontSize(float size)
{
    replaceProperty(fontSize, size);
}

void KTLabelTTF::setDimensions(const KTSize& dim)
{
    replaceProperty(dimensions, dim);
}

void KTLabelTTF::setHorizontalAlignment(KTTextAlignment alignment)
{
    replaceProperty(hAlignment, alignment);
}

void KTLabelTTF::setVerticalAlignment(KTVerticalTextAlignment alignment)
{
    replaceProperty(vAlignment, alignment);
}

// Switching the shadow on counts as a change even with the same values. With mustUpdateTexture
// false the values are only stored, so several changes can share one redraw. Nothing records the
// postponed redraw: repeating the call with true finds no difference and draws nothing, so
// something else has to trigger it.
void KTLabelTTF::enableShadow(const KTSize& offset, float opacity, float blur, bool mustUpdateTexture)
{
    bool changed = !shadowEnabled;
    shadowEnabled = true;
    if (offset.width != shadowOffset.width || offset.height != shadowOffset.height) {
        shadowOffset = offset;
        changed = true;
    }
    if (opacity != shadowOpacity) {
        shadowOpacity = opacity;
        changed = true;
    }
    if (blur != shadowBlur) {
        shadowBlur = blur;
        changed = true;
    }
    if (changed && mustUpdateTexture) {
        updateTexture();
    }
}

void KTLabelTTF::disableShadow(bool mustUpdateTexture)
{
    if (shadowEnabled) {
        shadowEnabled = false;
        if (mustUpdateTexture) {
            updateTexture();
        }
    }
}

// Follows enableShadow, including the rule on postponed redraws.
void KTLabelTTF::enableStroke(const ktColor3B& color, float size, bool mustUpdateTexture)
{
    bool changed = !strokeEnabled;
    strokeEnabled = true;
    if (!sameColor(color, strokeColor)) {
        strokeColor = color;
        changed = true;
    }
    if (size != strokeSize) {
        strokeSize = size;
        changed = true;
    }
    if (changed && mustUpdateTexture) {
        updateTexture();
    }
}

void KTLabelTTF::disableStroke(bool mustUpdateTexture)
{
    if (strokeEnabled) {
        strokeEnabled = false;
        if (mustUpdateTexture) {
            updateTexture();
        }
    }
}

void KTLabelTTF::setFontFillColor(const ktColor3B& tintColor, bool mustUpdateTexture)
{
    if (!sameColor(tintColor, textFillColor)) {
        textFillColor = tintColor;
        if (mustUpdateTexture) {
            updateTexture();
        }
    }
}

void KTLabelTTF::setTextDefinition(_ktFontDefinition* definition)
{
    if (definition) {
        _updateWithTextDefinition(*definition, true);
    }
}

// The caller owns the returned object and has to delete it. Its lengths are unscaled, so it can be
// handed back to setTextDefinition, though a fractional font size comes back cut to a whole
// number.
_ktFontDefinition* KTLabelTTF::getTextDefinition()
{
    return new _ktFontDefinition(_prepareTextDefinition(false));
}

std::string KTLabelTTF::description() const
{
    char text[512];
    std::snprintf(text, sizeof text, "<KTLabelTTF | FontName = %s, FontSize = %.1f>", fontName ? fontName->c_str() : "",
                  fontSize);
    return text;
}

bool KTLabelTTF::updateTexture()
{
    KTTexture2D* texture = new KTTexture2D();
    _ktFontDefinition definition = _prepareTextDefinition(true);
    texture->initWithString(string.c_str(), &definition);
    setTexture(texture);
    // Gives back the reference from new. The sprite's own reference keeps the texture valid for
    // the size query below.
    texture->release();
    KTRect rect(0, 0, 0, 0);
    rect.size = texture->getContentSize();
    // The rectangle must follow the new texture's size, or the sprite would go on showing the area
    // of the former text.
    setTextureRect(rect);
    return true;
}

_ktFontDefinition KTLabelTTF::_prepareTextDefinition(bool adjustForResolution)
{
    float scale = adjustForResolution ? KTDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
    _ktFontDefinition definition;
    definition.m_fontSize = static_cast<int>(fontSize * scale);
    definition.m_fontName = fontName ? *fontName : "";
    definition.m_alignment = hAlignment;
    definition.m_vertAlignment = vAlignment;
    definition.m_dimensions = KTSize(dimensions.width * scale, dimensions.height * scale);
    definition.m_stroke.m_strokeEnabled = strokeEnabled;
    if (strokeEnabled) {
        definition.m_stroke.m_strokeColor = strokeColor;
        definition.m_stroke.m_strokeSize = strokeSize * scale;
    }
    definition.m_shadow.m_shadowEnabled = shadowEnabled;
    if (shadowEnabled) {
        definition.m_shadow.m_shadowBlur = shadowBlur;
        definition.m_shadow.m_shadowOpacity = shadowOpacity;
        definition.m_shadow.m_shadowOffset = KTSize(shadowOffset.width * scale, shadowOffset.height * scale);
    }
    definition.m_fontFillColor = textFillColor;
    return definition;
}

// Expects unscaled values. The helpers get false so that the whole set leads to at most one
// redraw, at the end.
void KTLabelTTF::_updateWithTextDefinition(_ktFontDefinition& definition, bool mustUpdateTexture)
{
    dimensions = definition.m_dimensions;
    hAlignment = definition.m_alignment;
    vAlignment = definition.m_vertAlignment;
    delete fontName;
    fontName = new std::string(definition.m_fontName);
    fontSize = static_cast<float>(definition.m_fontSize);
    if (definition.m_shadow.m_shadowEnabled) {
        enableShadow(definition.m_shadow.m_shadowOffset, definition.m_shadow.m_shadowOpacity,
                     definition.m_shadow.m_shadowBlur, false);
    }
    if (definition.m_stroke.m_strokeEnabled) {
        enableStroke(definition.m_stroke.m_strokeColor, definition.m_stroke.m_strokeSize, false);
    }
    if (!sameColor(definition.m_fontFillColor, textFillColor)) {
        textFillColor = definition.m_fontFillColor;
    }
    if (mustUpdateTexture) {
        updateTexture();
    }
}

} // namespace kite
