#ifndef OSTREVIA_BITMAPFONT_H
#define OSTREVIA_BITMAPFONT_H

#include <map>
#include <string>

#include "engine/base/KTObject.h"

namespace kite {
class KTSpriteFrame;
class KTTexture2D;
}

namespace ostrevia {

class BitmapFontSpriteFrameCache;

// A font whose glyphs are named frames of one sprite sheet: a character is drawn with the frame
// named after a prefix and the character ("font_A", "font_period"). The frames live in the
// font's own cache; the spacing metrics are applied by the labels that use the font.
class BitmapFont : public kite::KTObject
{
public:
    BitmapFont();
    ~BitmapFont() override;

    // Null when the sheet cannot be loaded.
    static BitmapFont* create(const std::string& sheetName, kite::KTTexture2D* texture);

    // Replaces the font's frames and texture with those of the sheet.
    bool parseSpriteSheet(const std::string& sheetName, kite::KTTexture2D* texture);
    void clear();

    void addCharacterMapping(wchar_t character, const std::string& name);
    void setCharacterMapping(const std::map<wchar_t, std::string>& mapping);
    const std::map<wchar_t, std::string>& getCharacterMapping() const { return characterMapping; }

    void setWhitespaceSize(wchar_t character, float size);
    void setWhitespaceSize(float size) { defaultWhitespaceSize = size; }
    // The character's own width, else the default.
    float getWhitespaceSize(wchar_t character) const;

    void setBaselineOffset(float offset) { baselineOffset = offset; }
    float getBaselineOffset() const { return baselineOffset; }
    void setCharacterSpacing(float spacing) { characterSpacing = spacing; }
    float getCharacterSpacing() const { return characterSpacing; }
    void setLineSpacing(float spacing) { lineSpacing = spacing; }
    float getLineSpacing() const { return lineSpacing; }

    BitmapFontSpriteFrameCache* getSpriteFrameCache() const { return frameCache; }
    kite::KTTexture2D* getTexture() const { return texture; }

    // Decodes one UTF-8 character into `out` and returns the bytes it covers, 0 at the end of the
    // text. A sequence cut short by the end of the text ends there and decodes as U+FFFD.
    static int parseCharacter(const char* text, wchar_t* out);
    std::string makeFrameName(const std::string& prefix, wchar_t character) const;
    kite::KTSpriteFrame* findFrameForCharacter(const std::string& prefix, wchar_t character) const;
    // The frame of exactly that name (no prefix applied).
    kite::KTSpriteFrame* findFrame(const std::string& name) const;

private:
    std::map<wchar_t, std::string> characterMapping;
    std::map<wchar_t, float> whitespaceSizes;
    float defaultWhitespaceSize;
    float baselineOffset;
    float characterSpacing;
    float lineSpacing;
    BitmapFontSpriteFrameCache* frameCache;
    kite::KTTexture2D* texture;
};

} // namespace ostrevia

#endif
