#ifndef ASHVALE_CORE_LANGUAGECONFIG_H
#define ASHVALE_CORE_LANGUAGECONFIG_H

namespace ashvale {

// Kinds of text by font: 0 is the font of nearly every menu and popup text.
enum FontType : int { FONT_TYPE_DEFAULT = 0, FONT_TYPE_REGULAR = 1, FONT_TYPE_BLACK = 2, FONT_TYPE_SYSTEM = 3 };

// Size classes of text, 0 to 28; getFontSize turns a class into points.
typedef int FontSize;

// The font file and the point size of each kind of text. Languages whose scripts the shipped
// fonts lack use the system font.
class LanguageConfig {
public:
    // A font file path or a system font name; empty for an unknown type.
    static const char* getFontName(FontType type);
    // Points of a size class; 14 for a class outside the table.
    static int getFontSize(FontSize size);
};

} // namespace ashvale

#endif
