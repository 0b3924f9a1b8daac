/*
 * Shows text as one sprite per glyph, positioned from bitmap font metrics under a batch node. Two
 * texts are kept: initialString is what the caller asked for, and string is what is on screen,
 * with wrapping line feeds added. A change of text, width, alignment or scale leads to
 * updateLabel, which lays out initialString afresh, measures the sprites to choose line breaks,
 * lays out the wrapped text and shifts its lines. Sprite tags equal character indices in string,
 * and both wrapping and alignment depend on that link.
 */
#include "engine/text/KTLabelBMFont.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "engine/text/KTBMFontConfiguration.h"
#include "engine/base/ktUTF.h"

#include <algorithm>
#include <vector>

namespace kite {

namespace {

// Font metrics and the layout pen are in texture pixels, node positions and sizes in points.
// Dividing by this factor converts the first to the second.
float contentScale()
{
    return KTDirector::sharedDirector()->getContentScaleFactor();
}

KTRGBAProtocol* rgbaOf(KTObject* object)
{
    return dynamic_cast<KTRGBAProtocol*>(object);
}

} // namespace

KTLabelBMFont::KTLabelBMFont()
    : string(nullptr), initialString(nullptr), alignment(kKTTextAlignmentCenter), width(kKTLabelAutomaticWidth),
      configuration(nullptr), lineBreakWithoutSpaces(false), imageOffset(KTPointZero), displayedOpacity(255),
      realOpacity(255), displayedColor(ktWHITE), realColor(ktWHITE), cascadeColorEnabled(true),
      cascadeOpacityEnabled(true), opacityModifyRGB(false)
{
}

KTLabelBMFont::~KTLabelBMFont()
{
    delete[] string;
    delete[] initialString;
    if (configuration) {
        configuration->release();
    }
}

KTLabelBMFont* KTLabelBMFont::create()
{
    KTLabelBMFont* label = new KTLabelBMFont();
    if (label->init()) {
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

KTLabelBMFont* KTLabelBMFont::create(const char* text, const char* fntFile)
{
    return create(text, fntFile, kKTLabelAutomaticWidth, kKTTextAlignmentLeft, KTPointZero);
}

KTLabelBMFont* KTLabelBMFont::create(const char* text, const char* fntFile, float width)
{
    return create(text, fntFile, width, kKTTextAlignmentLeft, KTPointZero);
}

KTLabelBMFont* KTLabelBMFont::create(const char* text, const char* fntFile, float width, KTTextAlignment alignment)
{
    return create(text, fntFile, width, alignment, KTPointZero);
}

KTLabelBMFont* KTLabelBMFont::create(const char* text, const char* fntFile, float width, KTTextAlignment alignment,
                                     const KTPoint& imageOffset)
{
    KTLabelBMFont* label = new KTLabelBMFont();
    if (label->initWithString(text, fntFile, width, alignment, imageOffset)) {
        label->autorelease();
        return label;
    }
    label->release();
    return nullptr;
}

void KTLabelBMFont::purgeCachedData()
{
    FNTConfigRemoveCache();
}

bool KTLabelBMFont::init()
{
    return initWithString(nullptr, nullptr, kKTLabelAutomaticWidth, kKTTextAlignmentLeft, KTPointZero);
}

// The font and its page image are loaded before any field changes, so a bad file leaves the label
// as it was. A null file is accepted: the label gets an empty texture, and without a configuration
// createFontChars places nothing.
bool KTLabelBMFont::initWithString(const char* text, const char* file, float labelWidth, KTTextAlignment align,
                                   const KTPoint& offset)
{
    KTTexture2D* texture = nullptr;
    if (file) {
        KTBMFontConfiguration* loaded = FNTConfigLoadFile(file);
        if (!loaded) {
            KTLog("Warning: %s",
                  (std::string("kite: WARNING. KTLabelBMFont: Impossible to create font. Please check file: '") + file +
                   "'")
                      .c_str());
            return false;
        }
        texture = pageTexture(loaded, file);
        if (!texture) {
            return false;
        }
        // Retaining first matters when the new and the old configuration are the same object,
        // which could otherwise be destroyed in between.
        loaded->retain();
        if (configuration) {
            configuration->release();
        }
        configuration = loaded;
        fntFile = file;
    } else {
        texture = new KTTexture2D();
        texture->autorelease();
    }
    const char* shown = text ? text : "";
    // The UTF-8 byte count serves as sprite capacity. It is never below the number of UTF-16
    // units: a three-byte character takes one unit, a four-byte one two.
    if (!KTSpriteBatchNode::initWithTexture(texture, static_cast<unsigned>(std::string(shown).size()))) {
        return false;
    }
    width = labelWidth;
    alignment = align;
    displayedOpacity = realOpacity = 255;
    displayedColor = realColor = ktWHITE;
    cascadeOpacityEnabled = cascadeColorEnabled = true;
    setContentSize(KTSizeZero);
    opacityModifyRGB = getTexture()->hasPremultipliedAlpha();
    // Assigned directly, because setAnchorPoint could run updateLabel before imageOffset and the
    // text are set.
    anchorPoint = KTPoint(0.5f, 0.5f);
    imageOffset = offset;
    setString(shown, true);
    return true;
}

KTTexture2D* KTLabelBMFont::pageTexture(KTBMFontConfiguration* font, const char* file)
{
    KTTexture2D* texture = KTTextureCache::sharedTextureCache()->addImage(font->atlasName.c_str());
    if (!texture) {
        KTLog("Error: %s", ("kite: KTLabelBMFont: " + std::string(file) + ": page image '" + font->atlasName +
                            "' cannot be loaded")
                               .c_str());
    }
    return texture;
}

int KTLabelBMFont::kerningAmountForFirst(unsigned short first, unsigned short second)
{
    return configuration ? configuration->kerningAmount(first, second) : 0;
}

// Places a sprite for each drawable character of string. Line feeds and characters the font lacks
// get no sprite but still use up an index, so tags can have gaps: in "a\nb" the sprites have tags
// 0 and 2. Sprites are only shown here; setString hides the leftovers beforehand.
void KTLabelBMFont::createFontChars()
{
    int length = kt_wcslen(string);
    if (length == 0 || !configuration) {
        setContentSize(KTSizeZero);
        return;
    }
    float scale = contentScale();
    int commonHeight = configuration->commonHeight;
    int lines = 1;
    // The last character is left out of the count, so a closing line feed adds no height: "a\n" is
    // one line.
    for (int i = 0; i < length - 1; ++i) {
        if (string[i] == '\n') {
            ++lines;
        }
    }
    float totalHeight = static_cast<float>(commonHeight * lines);
    int penX = 0;
    // The pen holds the bottom of the current line, beginning with the top one. Three lines of
    // height 20 give 40, 20 and 0.
    int penY = commonHeight * lines - commonHeight;
    unsigned short previous = 0xFFFF;
    int longestLine = 0;
    const _BMFontDef* lastPlaced = nullptr;
    std::set<unsigned int>* characters = configuration->getCharacterSet();

    for (int i = 0; i < length; ++i) {
        unsigned short c = string[i];
        if (c == '\n') {
            penX = 0;
            penY -= commonHeight;
            continue;
        }
        // An unknown character moves neither the pen nor previous, so its neighbours close up and
        // kern with each other.
        if (characters->find(c) == characters->end()) {
            KTLog("Warning: %s",
                  ("kite::KTLabelBMFont: Attempted to use character not defined in this bitmap: " + std::to_string(c))
                      .c_str());
            continue;
        }
        int kerning = kerningAmountForFirst(previous, c);
        const _BMFontDef* definition = configuration->fontDefinition(c);
        if (!definition) {
            KTLog("Warning: %s", ("kite::KTLabelBMFont: characer not found " + std::to_string(c)).c_str());
            continue;
        }
        KTRect rect(definition->rect.origin.x / scale + imageOffset.x, definition->rect.origin.y / scale + imageOffset.y,
                    definition->rect.size.width / scale, definition->rect.size.height / scale);

        // A sprite from an earlier text is reused under its tag. Only new ones need colour and
        // opacity, because the updateDisplayed methods reach hidden children too.
        KTSprite* sprite = static_cast<KTSprite*>(getChildByTag(i));
        if (sprite) {
            sprite->setVisible(true);
        } else {
            sprite = new KTSprite();
            sprite->initWithTexture(getTexture(), rect);
            addChild(sprite, i, i);
            sprite->release();
            sprite->setOpacityModifyRGB(opacityModifyRGB);
            sprite->updateDisplayedColor(displayedColor);
            sprite->updateDisplayedOpacity(displayedOpacity);
        }
        sprite->setTextureRect(rect, false, rect.size);

        // x and y are the glyph's centre in pixels. With pen 30, xOffset 2, width 10 and kerning
        // -1, x is 36, or 18 points at scale 2.
        float x = penX + definition->xOffset + definition->rect.size.width * 0.5f + kerning;
        // yOffset counts down from the top of the line. The rect height is already in points, so
        // scale brings it back to pixels. Pen 0, line height 20, yOffset 4 and glyph height 10
        // give 16 - 5 = 11.
        float y = penY + (commonHeight - definition->yOffset) - rect.size.height * 0.5f * scale;
        sprite->setPosition(KTPoint(x / scale, y / scale));

        penX += definition->xAdvance + kerning;
        previous = c;
        longestLine = std::max(longestLine, penX);
        lastPlaced = definition;
    }

    float labelWidth = static_cast<float>(longestLine);
    // The pen stops at the advance, so a last glyph drawn wider than that would stick out of the
    // content size. With longestLine 50, advance 8 and width 11 the result is 53.
    if (lastPlaced && lastPlaced->rect.size.width > lastPlaced->xAdvance) {
        labelWidth = longestLine + lastPlaced->rect.size.width - lastPlaced->xAdvance;
    }
    setContentSize(KTSize(labelWidth / scale, totalHeight / scale));
}

void KTLabelBMFont::setString(const char* text)
{
    setString(text, true);
}

void KTLabelBMFont::setCString(const char* text)
{
    setString(text);
}

// Only a call with needUpdateLabel true replaces the UTF-8 copy, which is why getString returns
// the text without the line feeds added by wrapping. Null counts as an empty string.
void KTLabelBMFont::setString(const char* text, bool needUpdateLabel)
{
    const char* source = text ? text : "";
    if (needUpdateLabel) {
        initialStringUTF8 = source;
    }
    unsigned short* utf16 = kt_utf8_to_utf16(source);
    const unsigned short empty[] = {0};
    setString(utf16 ? utf16 : empty, needUpdateLabel);
    delete[] utf16;
}

// With true the text becomes initialString and updateLabel derives the shown text from it. With
// false it replaces string alone, which lets updateLabel and wrapLines call back in without
// endless recursion.
void KTLabelBMFont::setString(const unsigned short* text, bool needUpdateLabel)
{
    // Copied before the old buffer is freed; updateLabel passes the label's own initialString.
    unsigned short* copy = copyUTF16StringN(text);
    if (needUpdateLabel) {
        delete[] initialString;
        initialString = copy;
    } else {
        delete[] string;
        string = copy;
    }
    KTArray* childArray = getChildren();
    // createFontChars makes visible just the sprites it places, so without this the tail of a
    // longer earlier text would stay on screen.
    for (unsigned i = 0; childArray && i < childArray->count(); ++i) {
        static_cast<KTNode*>(childArray->objectAtIndex(i))->setVisible(false);
    }
    createFontChars();
    if (needUpdateLabel) {
        updateLabel();
    }
}

const char* KTLabelBMFont::getString()
{
    return initialStringUTF8.c_str();
}

// Edges include the label's scale so that they compare directly with width. Both helpers count on
// sprites anchored at the middle: x 50, width 10, scale 2 and anchor 0.5 give 90 and 110.
float KTLabelBMFont::getLetterPosXLeft(KTSprite* sprite)
{
    return sprite->getPositionX() * getScaleX() - sprite->getContentSize().width * getScaleX() * sprite->getAnchorPoint().x;
}

float KTLabelBMFont::getLetterPosXRight(KTSprite* sprite)
{
    return sprite->getPositionX() * getScaleX() + sprite->getContentSize().width * getScaleX() * sprite->getAnchorPoint().x;
}

// Starts from the unwrapped text each time. This drops line breaks chosen for an earlier width and
// puts the sprites back at unshifted positions, which alignLines needs because it adds to the
// current position. Wrapping comes before alignment, since it decides what the lines are.
void KTLabelBMFont::updateLabel()
{
    setString(initialString, false);
    if (width > 0) {
        wrapLines();
    }
    if (alignment != kKTTextAlignmentLeft) {
        alignLines();
    }
}

// Walks text and sprites side by side, with the positions of the unwrapped layout as a ruler: the
// distance from startOfLine to a glyph's right edge is the width the line would have. wrapped
// collects finished text, word the characters since the last possible break. The final setString
// lays out the result.
void KTLabelBMFont::wrapLines()
{
    std::vector<unsigned short> text = kt_utf16_vec_from_utf16_str(string);
    int length = static_cast<int>(text.size());
    std::vector<unsigned short> wrapped;
    std::vector<unsigned short> word;
    bool lineStarted = false;
    bool wordStarted = false;
    float startOfLine = -1;
    float startOfWord = -1;
    int index = 0;
    int skip = 0;
    // Handles characters without a sprite, which cannot be measured. A line feed closes word and
    // line, white space just the word, and anything else joins the word so that the text keeps it.
    auto takeGlyphless = [&](unsigned short c) {
        if (c == '\n') {
            kt_utf8_trim_ws(&word);
            wrapped.insert(wrapped.end(), word.begin(), word.end());
            wrapped.push_back('\n');
            word.clear();
            lineStarted = wordStarted = false;
            startOfWord = startOfLine = -1;
        } else if (isspace_unicode(c)) {
            word.push_back(c);
            wrapped.insert(wrapped.end(), word.begin(), word.end());
            word.clear();
            wordStarted = false;
            startOfWord = -1;
        } else {
            word.push_back(c);
        }
    };

    KTArray* childArray = getChildren();
    unsigned childCount = childArray ? childArray->count() : 0;
    int highestTag = 0;
    for (unsigned i = 0; i < childCount; ++i) {
        highestTag = std::max(highestTag, static_cast<KTNode*>(childArray->objectAtIndex(i))->getTag());
    }
    for (unsigned j = 0; j < childCount; ++j) {
        int skipped = 0;
        KTSprite* sprite = nullptr;
        // Looks for the next tag in use, while skip adds up the gaps passed. With tags 0, 2 and 3,
        // j = 1 finds nothing at 1, takes 2 and leaves skip at 1, so j = 2 goes straight to 3.
        while (!(sprite = static_cast<KTSprite*>(getChildByTag(static_cast<int>(j) + skip + skipped))) &&
               static_cast<int>(j) + skip + skipped < highestTag) {
            ++skipped;
        }
        if (!sprite) {
            break;
        }
        skip += skipped;
        // A hidden sprite is left from an earlier text and stands for no character of this one.
        if (!sprite->isVisible()) {
            continue;
        }
        if (index >= length) {
            break;
        }
        // Characters before this glyph that have none of their own: line feeds, and glyphs the
        // font lacks (they take no room, as in a label without a width).
        while (index < sprite->getTag() && index < length) {
            takeGlyphless(text[index++]);
        }
        if (index >= length) {
            break;
        }
        unsigned short c = text[index];
        if (!wordStarted) {
            startOfWord = getLetterPosXLeft(sprite);
        }
        // After a break before a word, startOfWord still holds that word's left edge, so the new
        // line is measured from there.
        if (!lineStarted) {
            startOfLine = startOfWord;
        }
        lineStarted = wordStarted = true;

        // White space skips the width test, so spaces at the end of a line may pass the limit
        // without causing a break.
        if (isspace_unicode(c)) {
            word.push_back(c);
            wrapped.insert(wrapped.end(), word.begin(), word.end());
            word.clear();
            wordStarted = false;
            startOfWord = -1;
            ++index;
            continue;
        }

        // Take width 100, a line starting at 0 and a word starting at 80. A glyph ending at 110
        // overflows, so the whole word moves down; the next glyph, ending at 120, is measured from
        // 80 and counts as 40.
        if (getLetterPosXRight(sprite) - startOfLine > width) {
            if (!lineBreakWithoutSpaces) {
                word.push_back(c);
                if (kt_utf8_find_last_not_char(wrapped, ' ') == -1) {
                    wrapped.clear();
                } else {
                    kt_utf8_trim_ws(&wrapped);
                }
                // With nothing before the word, a line feed would only add a blank line on top.
                // Words are not split in this mode, even when wider than width.
                if (!wrapped.empty()) {
                    wrapped.push_back('\n');
                }
                lineStarted = false;
                ++index;
            } else {
                kt_utf8_trim_ws(&word);
                wrapped.insert(wrapped.end(), word.begin(), word.end());
                wrapped.push_back('\n');
                word.clear();
                if (index >= length) {
                    break;
                }
                lineStarted = wordStarted = false;
                startOfWord = -1;
                // index has not advanced, so stepping j back visits the same glyph again, now as
                // the first of the new line.
                --j;
            }
            startOfLine = -1;
            continue;
        }

        word.push_back(c);
        ++index;
    }
    while (index < length) {
        takeGlyphless(text[index++]);
    }
    // The last word is still pending unless white space or a line feed followed it.
    wrapped.insert(wrapped.end(), word.begin(), word.end());
    wrapped.push_back(0);
    setString(wrapped.data(), false);
}

// Takes the right edge of a line's last glyph as its width and moves its sprites by the room left.
// In a label 100 wide, a line of 60 moves by 20 when centred and by 40 when aligned right.
void KTLabelBMFont::alignLines()
{
    int length = kt_wcslen(string);
    std::vector<unsigned short> line;
    int earlier = 0;
    int lineNumber = 0;
    for (int at = 0; at <= length; ++at) {
        unsigned short c = string[at];
        if (c != '\n' && c != 0) {
            line.push_back(c);
            continue;
        }
        int lineLength = static_cast<int>(line.size());
        if (lineLength == 0) {
            ++lineNumber;
            continue;
        }
        // earlier leaves out line feeds, so lineNumber adds one for each line passed. In "ab\ncde"
        // the second line has earlier 2, length 3 and lineNumber 1, giving 5, the index of e.
        int last = earlier + lineLength - 1 + lineNumber;
        KTNode* lastSprite = last < 0 ? nullptr : getChildByTag(last);
        if (!lastSprite) {
            continue;
        }
        float lineWidth = lastSprite->getPositionX() + lastSprite->getContentSize().width * 0.5f;
        float shift = 0;
        if (alignment == kKTTextAlignmentCenter) {
            shift = getContentSize().width * 0.5f - lineWidth * 0.5f;
        } else if (alignment == kKTTextAlignmentRight) {
            shift = getContentSize().width - lineWidth;
        }
        if (shift != 0) {
            for (int k = 0; k < lineLength; ++k) {
                int tag = earlier + lineNumber + k;
                KTNode* sprite = tag < 0 ? nullptr : getChildByTag(tag);
                if (sprite) {
                    sprite->setPosition(sprite->getPositionX() + shift, sprite->getPositionY());
                }
            }
        }
        earlier += lineLength;
        ++lineNumber;
        line.clear();
    }
}

void KTLabelBMFont::setAlignment(KTTextAlignment value)
{
    alignment = value;
    updateLabel();
}

// Zero or a negative value, such as kKTLabelAutomaticWidth, turns wrapping off.
void KTLabelBMFont::setWidth(float value)
{
    width = value;
    updateLabel();
}

void KTLabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    lineBreakWithoutSpaces = breakWithoutSpace;
    updateLabel();
}

// Wrapping measures glyphs at the label's horizontal scale, so a new scale can move the line
// breaks.
void KTLabelBMFont::setScale(float scale)
{
    KTSpriteBatchNode::setScale(scale);
    updateLabel();
}

void KTLabelBMFont::setScaleX(float scaleX)
{
    KTSpriteBatchNode::setScaleX(scaleX);
    updateLabel();
}

void KTLabelBMFont::setScaleY(float scaleY)
{
    KTSpriteBatchNode::setScaleY(scaleY);
    updateLabel();
}

void KTLabelBMFont::setAnchorPoint(const KTPoint& point)
{
    if (point.x != getAnchorPoint().x || point.y != getAnchorPoint().y) {
        KTSpriteBatchNode::setAnchorPoint(point);
        updateLabel();
    }
}

void KTLabelBMFont::setFntFile(const char* file)
{
    if (!file || fntFile == file) {
        return;
    }
    KTBMFontConfiguration* loaded = FNTConfigLoadFile(file);
    if (!loaded) {
        // The previous font stays.
        KTLog("Warning: %s",
              (std::string("kite: WARNING. KTLabelBMFont: Impossible to create font. Please check file: '") + file + "'")
                  .c_str());
        return;
    }
    // Without its page image the font cannot draw: the previous font stays.
    KTTexture2D* texture = pageTexture(loaded, file);
    if (!texture) {
        return;
    }
    fntFile = file;
    loaded->retain();
    if (configuration) {
        configuration->release();
    }
    configuration = loaded;
    // Comes before the layout, whose new sprites take getTexture() and whose rectangles belong to
    // the new font.
    setTexture(texture);
    createFontChars();
}

bool KTLabelBMFont::isOpacityModifyRGB()
{
    return opacityModifyRGB;
}

void KTLabelBMFont::setOpacityModifyRGB(bool value)
{
    opacityModifyRGB = value;
    KTArray* childArray = getChildren();
    for (unsigned i = 0; childArray && i < childArray->count(); ++i) {
        if (KTRGBAProtocol* child = rgbaOf(childArray->objectAtIndex(i))) {
            child->setOpacityModifyRGB(value);
        }
    }
}

uint8_t KTLabelBMFont::getOpacity()
{
    return realOpacity;
}

uint8_t KTLabelBMFont::getDisplayedOpacity()
{
    return displayedOpacity;
}

// realOpacity is the label's own value, displayedOpacity that value combined with the parent's. A
// parent that is missing or does not cascade counts as 255, which changes nothing.
void KTLabelBMFont::setOpacity(uint8_t opacity)
{
    displayedOpacity = realOpacity = opacity;
    if (cascadeOpacityEnabled) {
        uint8_t parentOpacity = 255;
        KTRGBAProtocol* parent = rgbaOf(getParent());
        if (parent && parent->isCascadeOpacityEnabled()) {
            parentOpacity = parent->getDisplayedOpacity();
        }
        updateDisplayedOpacity(parentOpacity);
    }
}

// Works from realOpacity, so repeated calls do not fade the label further. 128 under a parent of
// 128 gives 64.25, cut to 64.
void KTLabelBMFont::updateDisplayedOpacity(uint8_t parentOpacity)
{
    displayedOpacity = static_cast<uint8_t>(realOpacity * parentOpacity / 255.0);
    KTArray* childArray = getChildren();
    for (unsigned i = 0; childArray && i < childArray->count(); ++i) {
        if (KTRGBAProtocol* child = rgbaOf(childArray->objectAtIndex(i))) {
            child->updateDisplayedOpacity(displayedOpacity);
        }
    }
}

bool KTLabelBMFont::isCascadeOpacityEnabled()
{
    return false;
}

void KTLabelBMFont::setCascadeOpacityEnabled(bool enabled)
{
    cascadeOpacityEnabled = enabled;
}

const ktColor3B& KTLabelBMFont::getColor()
{
    return realColor;
}

const ktColor3B& KTLabelBMFont::getDisplayedColor()
{
    return displayedColor;
}

void KTLabelBMFont::setColor(const ktColor3B& color)
{
    displayedColor = realColor = color;
    if (cascadeColorEnabled) {
        ktColor3B parentColor = ktWHITE;
        KTRGBAProtocol* parent = rgbaOf(getParent());
        if (parent && parent->isCascadeColorEnabled()) {
            parentColor = parent->getDisplayedColor();
        }
        updateDisplayedColor(parentColor);
    }
}

// Each channel is scaled like the opacity: 200 under a parent channel of 100 gives 78. realColor
// stays untouched.
void KTLabelBMFont::updateDisplayedColor(const ktColor3B& parentColor)
{
    displayedColor.r = static_cast<uint8_t>(realColor.r * parentColor.r / 255.0);
    displayedColor.g = static_cast<uint8_t>(realColor.g * parentColor.g / 255.0);
    displayedColor.b = static_cast<uint8_t>(realColor.b * parentColor.b / 255.0);
    KTArray* childArray = getChildren();
    for (unsigned i = 0; childArray && i < childArray->count(); ++i) {
        if (KTRGBAProtocol* child = rgbaOf(childArray->objectAtIndex(i))) {
            child->updateDisplayedColor(displayedColor);
        }
    }
}

bool KTLabelBMFont::isCascadeColorEnabled()
{
    return false;
}

void KTLabelBMFont::setCascadeColorEnabled(bool enabled)
{
    cascadeColorEnabled = enabled;
}

} // namespace kite
