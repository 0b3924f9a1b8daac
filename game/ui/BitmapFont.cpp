/*
 * Turns text into glyph frames in two steps: parseCharacter decodes one UTF-8 character, and
 * findFrameForCharacter builds a frame name from prefix and character and looks it up in the
 * font's cache. parseSpriteSheet fills that cache and must have succeeded before lookups can find
 * anything; create does this for a new font. The character mapping supplies names for characters
 * that do not stand for themselves. The font holds references to both cache and texture until it
 * is destroyed.
 */
#include "game/ui/BitmapFont.h"

#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTTexture2D.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "game/ui/BitmapFontSpriteFrameCache.h"
#include "game/util/UtfUtil.h"

namespace ostrevia {

namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;

} // namespace

BitmapFont::BitmapFont()
    : characterMapping({{L'.', "period"},
                        {L':', "colon"},
                        {L',', "comma"},
                        {L'=', "equal"},
                        {L'-', "minus"},
                        {L'+', "plus"},
                        // The byte 0xD7 read as a signed char; decoded text never yields it.
                        {-41, "multiply"},
                        {L'%', "percent"},
                        {L'/', "slash"},
                        {0xD7, "x"},
                        {0x221E, "infinite"}}),
      defaultWhitespaceSize(1.0f), baselineOffset(0.0f), characterSpacing(0.0f), lineSpacing(0.0f),
      frameCache(BitmapFontSpriteFrameCache::create()), texture(nullptr)
{
    // create returns an autoreleased cache, which would vanish with the pool without this
    // reference.
    frameCache->retain();
}

BitmapFont::~BitmapFont()
{
    frameCache->release();
    if (texture != nullptr) {
        texture->release();
    }
}

BitmapFont* BitmapFont::create(const std::string& sheetName, kite::KTTexture2D* texture)
{
    auto* font = new BitmapFont();
    if (!font->parseSpriteSheet(sheetName, texture)) {
        delete font;
        return nullptr;
    }
    font->autorelease();
    return font;
}

bool BitmapFont::parseSpriteSheet(const std::string& sheetName, kite::KTTexture2D* newTexture)
{
    if (newTexture != nullptr) {
        // The new texture is retained before the old one is released, so passing the current
        // texture again cannot destroy it in between.
        newTexture->retain();
    }
    if (texture != nullptr) {
        texture->release();
    }
    texture = newTexture;
    // The old frames go before the load, so a failed load does not bring them back.
    clear();
    return qvutil::SpriteSheetParser::loadSpriteSheet(sheetName.c_str(), texture, frameCache, 0);
}

void BitmapFont::clear()
{
    frameCache->removeSpriteFrames();
}

void BitmapFont::addCharacterMapping(wchar_t character, const std::string& name)
{
    characterMapping[character] = name;
}

// Replaces the whole table including the defaults: without a "period" entry, '.' is looked up as
// "font_.".
void BitmapFont::setCharacterMapping(const std::map<wchar_t, std::string>& mapping)
{
    characterMapping = mapping;
}

void BitmapFont::setWhitespaceSize(wchar_t character, float size)
{
    whitespaceSizes[character] = size;
}

float BitmapFont::getWhitespaceSize(wchar_t character) const
{
    auto found = whitespaceSizes.find(character);
    return found != whitespaceSizes.end() ? found->second : defaultWhitespaceSize;
}

int BitmapFont::parseCharacter(const char* text, wchar_t* out)
{
    *out = 0;
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    const int length = UtfUtil::getMultibyteCharacterLength(static_cast<char>(lead));
    if (length == 1) {
        // A stray continuation byte stands alone with its payload bits.
        *out = static_cast<wchar_t>(lead < 0x80 ? lead : (lead & 0x3F));
        return 1;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three. For C3 A9, 0xC3
    // gives 3, then 3 << 6 | 0x29 is 0xE9, and 2 is returned.
    wchar_t code = lead & ((1 << (7 - length)) - 1);
    for (int i = 1; i < length; ++i) {
        if (text[i] == '\0') {
            *out = kReplacementCharacter;
            // Returns only the bytes before the terminator, so the caller's cursor lands on it and
            // the next call returns 0.
            return i;
        }
        code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    *out = code;
    return length;
}

std::string BitmapFont::makeFrameName(const std::string& prefix, wchar_t character) const
{
    std::string name = prefix;
    if (!prefix.empty()) {
        name += '_';
    }
    auto mapped = characterMapping.find(character);
    if (mapped != characterMapping.end()) {
        name += mapped->second;
    } else {
        // Only the low byte is used, so U+0141 yields the same name as 'A' unless a mapping is
        // added for it.
        name += static_cast<char>(character & 0xFF);
    }
    return name;
}

kite::KTSpriteFrame* BitmapFont::findFrameForCharacter(const std::string& prefix, wchar_t character) const
{
    return findFrame(makeFrameName(prefix, character));
}

kite::KTSpriteFrame* BitmapFont::findFrame(const std::string& name) const
{
    return frameCache->spriteFrameByName(name.c_str());
}

} // namespace ostrevia
