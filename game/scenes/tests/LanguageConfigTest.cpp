/*
 * Checks the font name LanguageConfig returns for a language and font type, the point size it
 * returns for a size class, and that SharedData keeps its own copy of the popup data. The font
 * cases assign the global default locale before each lookup, so the fixture saves that locale and
 * puts it back.
 */
#include <string>

#include <gtest/gtest.h>

#include "framework/core/Locale.h"
#include "game/scenes/LanguageConfig.h"
#include "game/scenes/SharedData.h"

namespace ashvale {
namespace {

class LanguageConfigTest : public ::testing::Test {
protected:
    void TearDown() override { qvutil::Locale::defaultLocale = saved; }

    // Read while the fixture is built, before the body assigns its first locale.
    qvutil::Locale saved = qvutil::Locale::defaultLocale;
};

TEST_F(LanguageConfigTest, ScriptsTheShippedFontsLackUseTheSystemFont)
{
    struct Case {
        const char* language;
        FontType type;
        const char* font;
    };
    // A language code counts as a whole: "ru" gives GillSans, while "rus" gets the same bold face
    // as "en".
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

TEST_F(LanguageConfigTest, SizeClassesOutsideTheTableGiveFourteenPoints)
{
    EXPECT_EQ(16, LanguageConfig::getFontSize(0));
    EXPECT_EQ(10, LanguageConfig::getFontSize(7));
    EXPECT_EQ(21, LanguageConfig::getFontSize(17));
    EXPECT_EQ(14, LanguageConfig::getFontSize(28));
    EXPECT_EQ(14, LanguageConfig::getFontSize(29));
    EXPECT_EQ(14, LanguageConfig::getFontSize(-1));
}

TEST(SharedDataTest, PopupDataIsCopiedIn)
{
    valeshare::PopupData data;
    data.leftNormalFrame = "ButtonRight1Front";
    data.flipRight = true;
    valeshare::SharedData::sharedInstance()->setPopupData(data);
    // Changing the caller's struct afterwards must not reach the stored one.
    data.leftNormalFrame = "changed";
    EXPECT_EQ("ButtonRight1Front", valeshare::SharedData::sharedInstance()->getPopupData().leftNormalFrame);
    EXPECT_TRUE(valeshare::SharedData::sharedInstance()->getPopupData().flipRight);
    valeshare::SharedData::purgeInstance();
}

} // namespace
} // namespace ashvale
