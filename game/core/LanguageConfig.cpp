#include "game/core/LanguageConfig.h"

#include <string>

#include "framework/core/LanguageTable.h"
#include "framework/core/Locale.h"

namespace ashvale {

namespace {

bool usesSystemFont()
{
    // Read at every call: a language change applies to labels made afterwards. A code with a
    // script or region appended ("zh_Hans", "zh-Hant") counts by its language part, or those texts
    // would get the Latin-only family.
    const std::string& localeCode = qvutil::Locale::defaultLocale.getLanguage();
    const qvutil::LanguageInfo* language =
        qvutil::LanguageTable::find(localeCode.substr(0, localeCode.find_first_of("_-")));
    return language != nullptr && language->systemFont;
}

constexpr int kFontSizes[] = {16, 12, 16, 16, 9,  11, 9,  10, 9,  10, 24, 18, 16, 10, 14,
                              30, 14, 21, 14, 15, 20, 12, 12, 24, 16, 14, 14, 20, 14};

} // namespace

const char* LanguageConfig::getFontName(FontType type)
{
    static const char* const kFonts[] = {"fonts/Merriweather-Bold.ttf", "fonts/Merriweather-Regular.ttf",
                                         "fonts/Merriweather-Black.ttf", "GillSans"};
    const unsigned index = static_cast<unsigned>(type);
    if (index >= sizeof(kFonts) / sizeof(kFonts[0])) {
        return "";
    }
    return usesSystemFont() ? "GillSans" : kFonts[index];
}

int LanguageConfig::getFontSize(FontSize size)
{
    const unsigned index = static_cast<unsigned>(size);
    if (index >= sizeof(kFontSizes) / sizeof(kFontSizes[0])) {
        return 14;
    }
    return kFontSizes[index];
}

} // namespace ashvale
