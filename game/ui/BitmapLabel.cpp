/*
 * Draws a line of text as textured quads from a BitmapFont's sheet. Changes to text, prefix, font,
 * colour or opacity go through markDirty, which has refreshLabelContent lay out the whole text
 * again and refill the texture atlas. draw then only sets up the GL state and submits the atlas.
 * The label shares the font's texture through its atlas, so the two must be switched together.
 */
#include "game/ui/BitmapLabel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/render/KTGLProgram.h"
#include "engine/render/KTShaderCache.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureAtlas.h"
#include "engine/render/ktGLStateCache.h"
#include "game/ui/BitmapFont.h"
#include "game/util/UtfUtil.h"

namespace ostrevia {

namespace {

// Zero-width characters: whitespace that advances nothing.
bool isZeroWidth(wchar_t character)
{
    return character == 0x200B || character == 0xFEFF;
}

} // namespace

BitmapLabel::BitmapLabel() : font(nullptr), atlas(nullptr), dirty(true) {}

BitmapLabel::~BitmapLabel()
{
    if (atlas != nullptr) {
        atlas->release();
    }
    if (font != nullptr) {
        font->release();
    }
}

BitmapLabel* BitmapLabel::create(const std::string& text, BitmapFont* font, const std::string& prefix)
{
    auto* label = new BitmapLabel();
    // Prefix and text are set before init, because init already lays out the text through
    // markDirty.
    label->fontPrefix = prefix;
    label->text = text;
    if (!label->init(font)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

BitmapLabel* BitmapLabel::create(BitmapFont* font)
{
    return create(std::string(), font, std::string());
}

BitmapLabel* BitmapLabel::create(BitmapFont* font, const std::string& prefix)
{
    return create(std::string(), font, prefix);
}

bool BitmapLabel::init(BitmapFont* newFont)
{
    if (newFont == nullptr || !kite::KTNode::init()) {
        return false;
    }
    // Room for one quad is enough to begin with; refreshLabelContent enlarges the atlas when
    // needed.
    kite::KTTextureAtlas* newAtlas = kite::KTTextureAtlas::createWithTexture(newFont->getTexture(), 1);
    if (newAtlas == nullptr) {
        return false;
    }
    newAtlas->retain();
    if (atlas != nullptr) {
        atlas->release();
    }
    atlas = newAtlas;
    // Retaining the new font before releasing the old one keeps it alive if both are the same
    // object.
    newFont->retain();
    if (font != nullptr) {
        font->release();
    }
    font = newFont;
    setShaderProgram(kite::KTShaderCache::sharedShaderCache()->programForKey(kite::kKTShader_PositionTextureColor));
    markDirty();
    return true;
}

void BitmapLabel::setBitmapFont(BitmapFont* newFont)
{
    if (newFont == font) {
        return;
    }
    // The quads' texture coordinates belong to the font's sheet, so the atlas must switch to its
    // texture before the layout is rebuilt.
    if (newFont != nullptr && atlas != nullptr && atlas->getTexture() != newFont->getTexture()) {
        atlas->setTexture(newFont->getTexture());
    }
    if (newFont != nullptr) {
        newFont->retain();
    }
    if (font != nullptr) {
        font->release();
    }
    font = newFont;
    markDirty();
}

void BitmapLabel::setFontPrefix(const std::string& prefix)
{
    if (prefix == fontPrefix) {
        return;
    }
    fontPrefix = prefix;
    markDirty();
}

void BitmapLabel::setString(const std::string& newText)
{
    if (newText == text) {
        return;
    }
    text = newText;
    markDirty();
}

void BitmapLabel::setString(const char* newText)
{
    setString(std::string(newText != nullptr ? newText : ""));
}

const char* BitmapLabel::getString()
{
    return text.c_str();
}

// The colour is baked into each quad's vertices, so a change means building the quads again.
void BitmapLabel::updateDisplayedColor(const kite::ktColor3B& parentColor)
{
    DefaultRGBAProtocol::updateDisplayedColor(parentColor);
    markDirty();
}

void BitmapLabel::updateDisplayedOpacity(uint8_t parentOpacity)
{
    DefaultRGBAProtocol::updateDisplayedOpacity(parentOpacity);
    markDirty();
}

// Rebuilds at once rather than at the next draw, so the content size is already right when a
// setter returns. Without a font or atlas the flag stays set and a later call does the work.
void BitmapLabel::markDirty()
{
    dirty = true;
    refreshLabelContent();
}

void BitmapLabel::refreshLabelContent()
{
    if (!dirty || font == nullptr || atlas == nullptr) {
        return;
    }
    std::vector<kite::ktV3F_C4B_T2F_Quad> quads;
    float penX = 0.0f;
    float height = 0.0f;
    const float baseline = font->getBaselineOffset();
    // An empty text or prefix shows nothing, so whatever the last text left must go.
    if (!text.empty() && !fontPrefix.empty()) {
        // Never added to the scene: it only works out each frame's quad with the label's colour
        // and opacity.
        kite::KTSprite* scratch = kite::KTSprite::createWithTexture(font->getTexture());
        scratch->setOpacity(displayedOpacity);
        scratch->setColor(displayedColor);
        bool glyphBefore = false;
        const char* cursor = text.c_str();
        for (;;) {
            wchar_t character = 0;
            const int length = BitmapFont::parseCharacter(cursor, &character);
            if (length == 0 || character == 0) {
                break;
            }
            const char* next = cursor + length;
            kite::KTSpriteFrame* glyph = nullptr;
            // Text in braces names a frame directly, without the prefix: "{coin}" shows the frame
            // "coin" and skips past the closing brace. If the brace is not closed or no such frame
            // exists, '{' is treated as an ordinary character and the text after it is laid out as
            // usual.
            if (character == L'{') {
                const char* close = std::strchr(next, '}');
                if (close != nullptr) {
                    glyph = font->findFrame(std::string(next, close));
                    if (glyph != nullptr) {
                        next = close + 1;
                    }
                }
            }
            if (glyph == nullptr) {
                glyph = font->findFrameForCharacter(fontPrefix, character);
            }
            cursor = next;
            if (glyph != nullptr) {
                // Spacing goes only between glyphs: two glyphs 10 wide with spacing 2 end at 22.
                // With a space 5 wide between them they end at 25, because the space clears
                // glyphBefore.
                if (glyphBefore) {
                    penX += font->getCharacterSpacing();
                }
                scratch->setDisplayFrame(glyph);
                kite::ktV3F_C4B_T2F_Quad quad = scratch->getQuad();
                for (kite::ktV3F_C4B_T2F* vertex : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
                    vertex->vertices.x += penX;
                    vertex->vertices.y -= baseline;
                }
                quads.push_back(quad);
                // Advances by the frame's original size, so a trimmed sprite still takes up its
                // full width.
                penX += glyph->getOriginalSize().width;
                height = std::max(height, glyph->getOriginalSize().height - baseline);
                glyphBefore = true;
            } else if (UtfUtil::isWhitespace(character)) {
                // A zero-width character adds no width, yet it still clears glyphBefore, so the
                // spacing between its neighbours is dropped. A character with neither glyph nor
                // whitespace meaning is passed over and leaves the flag alone.
                if (!isZeroWidth(character)) {
                    penX += font->getWhitespaceSize(character);
                }
                glyphBefore = false;
            }
        }
    }
    atlas->removeAllQuads();
    if (quads.size() > atlas->getCapacity()) {
        atlas->resizeCapacity(static_cast<unsigned>(quads.size()));
    }
    // The second bound keeps the writes inside the atlas if it could not be enlarged; the glyphs
    // beyond it are then left out.
    for (unsigned i = 0; i < quads.size() && i < atlas->getCapacity(); ++i) {
        atlas->updateQuad(&quads[i], i);
    }
    // Trailing whitespace counts towards the width; an empty text or prefix gives a size of zero.
    setContentSize(kite::KTSize(penX, height));
    dirty = false;
}

void BitmapLabel::draw()
{
    if (dirty) {
        refreshLabelContent();
    }
    kite::ktGLEnable(getGLServerState());
    kite::KTGLProgram* program = getShaderProgram();
    program->use();
    // Uniforms are set on the program in use, so use() has to come first.
    program->setUniformsForBuiltins();
    kite::KTTexture2D* texture = atlas->getTexture();
    const bool premultiplied = texture != nullptr && texture->hasPremultipliedAlpha();
    // Premultiplied texture colours already contain their alpha, so GL_ONE avoids applying it
    // twice: white at half opacity is stored as 0.5 and would otherwise be drawn as 0.25.
    kite::ktGLBlendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    atlas->drawQuads();
}

} // namespace ostrevia
