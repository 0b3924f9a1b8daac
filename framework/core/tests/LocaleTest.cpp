/*
 * Checks how a Locale is made from text, leniently by the constructor and strictly by parse(), and
 * how locales compare.
 */
#include "framework/core/Locale.h"

#include <gtest/gtest.h>

namespace qvutil {
namespace {

TEST(LocaleTest, TextConstructorTakesLanguageAndCountryBytes)
{
    struct Case {
        const char* text;
        const char* language;
        const char* country;
        const char* asText;
    };
    // The language is bytes 0 and 1, the country bytes 3 and 4; byte 2 is skipped and the rest
    // ignored. A text shorter than five bytes, such as "de_A", gives en_US.
    const Case cases[] = {
        {"en_US", "en", "US", "en_US"},
        {"de_AT", "de", "AT", "de_AT"},
        {"de_AT.UTF-8", "de", "AT", "de_AT"},
        // Three-letter languages are cut: the country slot catches the underscore.
        {"fil_PH", "fi", "_P", "fi__P"},
        {"de_A", "en", "US", "en_US"},
        {"", "en", "US", "en_US"},
    };
    for (const Case& c : cases) {
        Locale locale{std::string(c.text)};
        EXPECT_EQ(locale.getLanguage(), c.language) << c.text;
        EXPECT_EQ(locale.getCountry(), c.country) << c.text;
        EXPECT_EQ(locale.toString(), c.asText) << c.text;
    }
}

TEST(LocaleTest, ParseAcceptsOnlyTwoAndFiveBytes)
{
    // The fallback differs from the constructor's en_US, so a result shows which of the two was
    // used.
    Locale fallback("fr", "FR");
    EXPECT_EQ(Locale::parse("de", fallback), Locale("de", ""));
    EXPECT_EQ(Locale::parse("de", fallback).toString(), "de");
    EXPECT_EQ(Locale::parse("de_AT", fallback), Locale("de", "AT"));
    // Six bytes are refused here, while the constructor cuts the same text to fi and _P.
    EXPECT_EQ(Locale::parse("fil_PH", fallback), fallback);
    EXPECT_EQ(Locale::parse("d", fallback), fallback);
}

TEST(LocaleTest, ComparisonCountsCaseAndCountry)
{
    // Both ways of building a locale must give equal objects.
    EXPECT_EQ(Locale("en", "US"), Locale(std::string("en_US")));
    EXPECT_NE(Locale("en", "US"), Locale("en", "us"));
    EXPECT_NE(Locale("en", "US"), Locale("en", ""));
    EXPECT_EQ(Locale::ENGLISH, Locale("en", ""));
}

}  // namespace
}  // namespace qvutil
