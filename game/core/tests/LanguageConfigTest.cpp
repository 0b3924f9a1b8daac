/*
 * Checks which font name and point size the configuration gives. The font depends on the global
 * default locale, so each case sets that just before asking, and the fixture puts the old value
 * back for the tests that follow.
 */
#include <string>

#include <gtest/gtest.h>

#include "framework/core/Locale.h"
#include "game/core/LanguageConfig.h"

namespace ashvale {
namespace {

class LanguageConfigTest : public ::testing::Test {
protected:
    void TearDown() override { qvutil::Locale::defaultLocale = saved; }

    qvutil::Locale saved = qvutil::Locale::defaultLocale;
};

TEST_F(LanguageConfigTest, ScriptsTheShippedFontsLackUseTheSystemFont)
{
    struct Case {
        const char* language;
        FontType type;
        const char* font;
    };
    // The language part is compared whole: ru gets the system font, rus does not. The last row
    // passes a type past the known ones, which gives an empty name whatever the language.
    const Case cases[] = {
        {"en", FONT_TYPE_DEFAULT, "fonts/Merriweather-Bold.ttf"},
        {"de", FONT_TYPE_REGULAR, "fonts/Merriweather-Regular.ttf"},
        {"fr", FONT_TYPE_BLACK, "fonts/Merriweather-Black.ttf"},
        {"ru", FONT_TYPE_DEFAULT, "GillSans"},
        {"zh", FONT_TYPE_BLACK, "GillSans"},
        {"rus", FONT_TYPE_DEFAULT, "fonts/Merriweather-Bold.ttf"},
        {"en", FONT_TYPE_SYSTEM, "GillSans"},
        {"ko", static_cast<FontType>(4), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        qvutil::Locale::defaultLocale = qvutil::Locale(c.language, "");
        EXPECT_EQ(std::string(c.font), LanguageConfig::getFontName(c.type));
    }
}

TEST_F(LanguageConfigTest, EveryTypeInEveryLanguage)
{
    // A code with a script appended counts by its language: Chinese texts get the wide family.
    const char* const latin[] = {"fonts/Merriweather-Bold.ttf", "fonts/Merriweather-Regular.ttf",
                                 "fonts/Merriweather-Black.ttf", "GillSans", ""};
    // Both tables are indexed by the type's number, so their last slot is the answer for the
    // out-of-range type 4.
    const char* const wide[] = {"GillSans", "GillSans", "GillSans", "GillSans", ""};
    struct Case {
        const char* language;
        const char* const* fonts;
    };
    const Case cases[] = {{"en", latin}, {"ru", wide}, {"zh_Hans", wide}, {"zh-Hant", wide}, {"tr", wide}};
    for (const Case& c : cases) {
        qvutil::Locale::defaultLocale = qvutil::Locale(c.language, "");
        for (int type = 0; type <= 4; ++type) {
            SCOPED_TRACE(std::string(c.language) + " type " + std::to_string(type));
            EXPECT_EQ(std::string(c.fonts[type]), LanguageConfig::getFontName(static_cast<FontType>(type)));
        }
    }
}

// A class past the end and a negative one both fall back to 14, so the lookup has to check both
// bounds.
TEST_F(LanguageConfigTest, SizeClassesOutsideTheTableGiveFourteenPoints)
{
    EXPECT_EQ(16, LanguageConfig::getFontSize(0));
    EXPECT_EQ(10, LanguageConfig::getFontSize(7));
    EXPECT_EQ(21, LanguageConfig::getFontSize(17));
    EXPECT_EQ(14, LanguageConfig::getFontSize(28));
    EXPECT_EQ(14, LanguageConfig::getFontSize(29));
    EXPECT_EQ(14, LanguageConfig::getFontSize(-1));
}

} // namespace
} // namespace ashvale
