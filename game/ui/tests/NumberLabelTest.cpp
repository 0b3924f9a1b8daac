/*
 * Checks how a number becomes text cells of a character map: grouping by thousands, separator,
 * prefix, minus sign, widths and colours. The fixture writes plain white maps into a temporary
 * folder and puts it first in the search paths, so cell sizes are known and expected widths can be
 * added up by hand. The separator comes from the language, which tests replace through useTexts
 * before they set a value. The last test leaves these maps aside and measures the ink in the
 * bundled images.
 */
#include "game/ui/NumberLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/KTLayerColor.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTImage.h"
#include "engine/render/KTTextureCache.h"
#include "engine/render/ktPngEncoder.h"
#include "engine/text/KTLabelAtlas.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParser.h"
#include "framework/core/Locale.h"
#include "game/map/HexMap.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// Hands the language a fixed set of texts.
class Texts : public qvutil::LanguageParser {
public:
    explicit Texts(std::map<std::string, std::string> entries) : entries(std::move(entries)) {}
    // File name and locales are ignored; the stored entries are handed to the target one by one
    // through the member function it supplies.
    void parseLanguageFile(std::string, const qvutil::Locale&, const qvutil::Locale&, qvutil::Language* target,
                           Callback callback) override
    {
        for (const auto& entry : entries) {
            (target->*callback)(entry.first, entry.second);
        }
    }

private:
    std::map<std::string, std::string> entries;
};

// Character maps of 14 white cells in a temporary resource folder.
class NumberLabelTest : public test::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "numbers-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs the string's own writable
        // buffer, and the folder name is read from it afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        std::filesystem::create_directories(folder / "gfx");
        writeMap("gfx/numbers.PNG", 6, 9);
        writeMap("gfx/numbers4.PNG", 15, 23);
        kite::KTFileUtils* files = kite::KTFileUtils::sharedFileUtils();
        // Saved before the change, because TearDown has to put back the exact list.
        savedSearchPaths = files->getSearchPaths();
        // Ahead of the bundle's own maps.
        std::vector<std::string> paths = savedSearchPaths;
        paths.insert(paths.begin(), folder.string());
        files->setSearchPaths(paths);
        savedFactor = FONT_SIZE_FACTOR_NUMBER;
        // A global scale for number labels; at 1 a 6-pixel cell is 6 points wide, on which the
        // expected widths rely.
        FONT_SIZE_FACTOR_NUMBER = 1.0f;
        useTexts({});
    }

    void TearDown() override
    {
        useTexts({});
        FONT_SIZE_FACTOR_NUMBER = savedFactor;
        kite::KTFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
        // Textures loaded from the temporary maps share their names with the bundle's and would
        // otherwise be found in the cache by a later test.
        kite::KTTextureCache::purgeSharedTextureCache();
        UiSceneTest::TearDown();
        std::filesystem::remove_all(folder);
    }

    // The language's texts become exactly these.
    static void useTexts(std::map<std::string, std::string> texts)
    {
        // The parser is a local object, so the language can use it just for the duration of setup.
        Texts parser(std::move(texts));
        qvutil::Language::setup(&parser, "", qvutil::Locale::ENGLISH);
    }

    void writeMap(const std::string& name, int cellWidth, int cellHeight)
    {
        // A row of 14 cells, for instance 14 x 6 = 84 pixels wide. With 255 in all four channels
        // the cells are solid opaque white, so any point inside a drawn digit is white.
        const int width = cellWidth * 14;
        const std::vector<unsigned char> rgba(size_t(width) * cellHeight * 4, 255);
        const std::vector<unsigned char> png = kite::ktEncodePngRGBA(width, cellHeight, rgba);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    // Entries come lowest group first, with separators between them: 1234567 gives 567, =, 234, =,
    // 1.
    static std::vector<std::string> strings(NumberLabel* label)
    {
        std::vector<std::string> result;
        for (kite::KTLabelAtlas* entry : label->getGroupLabels()) {
            result.push_back(entry->getString());
        }
        return result;
    }

    std::filesystem::path folder;
    std::vector<std::string> savedSearchPaths;
    float savedFactor = 1.0f;
};

// One label runs through the whole table, so the order of rows matters: after five entries for
// 1234567, the shorter numbers keep five and blank the spare ones. For 1234567 the width is 18 + 3
// + 18 + 3 + 6 and 6 for the prefix, 54. The prefix is hidden for zero and negative values; -1234
// has 18 + 3 + 6 and 5 for the sign with its gap, 32.
TEST_F(NumberLabelTest, GroupsOfThreeWithTheSeparatorAndThePrefix)
{
    struct Case {
        int value;
        std::vector<std::string> entries;
        bool prefixShown;
        float width;
    };
    // Cells of 6 points; a separator adds half its width; the prefix ":" is one cell.
    const Case cases[] = {
        {0, {"0"}, false, 6.0f},
        {7, {"7"}, true, 12.0f},
        {1000, {"000", "=", "1"}, true, 33.0f},
        {1234567, {"567", "=", "234", "=", "1"}, true, 54.0f},
        {12, {"12", "", "", "", ""}, true, 18.0f},
        {-1234, {"234", "=", "1", "", ""}, false, 32.0f},
    };
    NumberLabel* label = NumberLabel::create("gfx/numbers.PNG", ":");
    ASSERT_NE(nullptr, label);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        label->setValue(c.value);
        EXPECT_EQ(c.entries, strings(label));
        EXPECT_EQ(c.prefixShown, label->getPrefixLabel()->isVisible());
        EXPECT_FLOAT_EQ(c.width, label->getContentSize().width);
        EXPECT_FLOAT_EQ(9.0f, label->getContentSize().height);
        // The sign may not exist yet or may be hidden; both count as not shown.
        EXPECT_EQ(c.value < 0, label->getMinusSign() != nullptr && label->getMinusSign()->isVisible());
        // The digits end at the right edge of the label.
        EXPECT_FLOAT_EQ(c.width, label->getContainer()->getPositionX());
    }
}

// Positions are left edges measured back from the number's right end. The group 567 starts at -18,
// and the 6-point separator at -22.5 reaches to -16.5, 1.5 points into it. The group 234 runs from
// -39 to -21, again 1.5 points into the separator. This is why a separator adds 3 points and not
// 6.
TEST_F(NumberLabelTest, SeparatorsOverlapTheirNeighboursByAQuarter)
{
    NumberLabel* label = NumberLabel::create("gfx/numbers.PNG", "");
    label->setValue(1234567);
    const std::vector<kite::KTLabelAtlas*>& entries = label->getGroupLabels();
    const float expected[] = {-18.0f, -22.5f, -39.0f, -43.5f, -48.0f};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(expected[i], entries[i]->getPositionX()) << "entry " << i;
    }
    EXPECT_FLOAT_EQ(48.0f, label->getContentSize().width);
}

TEST_F(NumberLabelTest, ThePeriodOfTheLargeMapIsItsColonCell)
{
    useTexts({{"T_GAME_NRSEPERATOR", "."}});
    NumberLabel* label = NumberLabel::create("gfx/numbers4.PNG", "");
    label->setValue(1234);
    EXPECT_EQ((std::vector<std::string>{"234", ":", "1"}), strings(label));
    // Three digits of 15, half a separator cell and one more digit: 67.5 points.
    EXPECT_FLOAT_EQ(45.0f + 7.5f + 15.0f, label->getContentSize().width);
    EXPECT_FLOAT_EQ(23.0f, label->getContentSize().height);

    // Back to the small map: its period is "<"; the value is kept.
    label->reinit("gfx/numbers.PNG", "");
    // The character for a period depends on the map, so reinit has to build the texts again and
    // not just swap the picture.
    EXPECT_EQ((std::vector<std::string>{"234", "<", "1"}), strings(label));
    EXPECT_EQ(1234, label->getValue());

    // Russian groups with a no-break space: one blank cell, as wide as a separator cell.
    useTexts({{"T_GAME_NRSEPERATOR", "\u00A0"}});
    // The value is the one already held, yet the new separator must appear: setValue may not
    // return early on an equal number.
    label->setValue(1234);
    EXPECT_EQ((std::vector<std::string>{"234", " ", "1"}), strings(label));
}

// This is ordinary text, so the language's separator goes in unchanged, the no-break space
// included, and not as a map cell. Groups are counted from the right and the sign is not a digit:
// -4500 becomes -4,500.
TEST_F(NumberLabelTest, GroupedTextSeparatesThousandsInTheLanguagesWay)
{
    struct Case {
        const char* separator;
        int64_t value;
        const char* expected;
    };
    const Case cases[] = {
        {",", 0, "0"},           {",", 999, "999"},           {",", 1000, "1,000"},
        {",", 25300, "25,300"},  {",", 1234567, "1,234,567"}, {",", -4500, "-4,500"},
        {".", 25300, "25.300"},  {"\u00A0", 25300, "25\u00A0300"},
    };
    for (const Case& c : cases) {
        useTexts({{"T_GAME_NRSEPERATOR", c.separator}});
        EXPECT_EQ(c.expected, NumberLabel::groupedText(c.value)) << c.value << " with " << c.separator;
    }
}

TEST_F(NumberLabelTest, UpdateValueReportsAChange)
{
    NumberLabel* label = NumberLabel::create("gfx/numbers.PNG", "");
    // The fraction is cut off, not rounded: 7.9 is stored as 7, and so the following 7 is no
    // change.
    EXPECT_TRUE(label->updateValue(7.9f));
    EXPECT_EQ(7, label->getValue());
    EXPECT_FALSE(label->updateValue(7));
    EXPECT_EQ((std::vector<std::string>{"7"}), strings(label));
}

TEST_F(NumberLabelTest, ColourAndOpacityReachEveryPart)
{
    NumberLabel* label = NumberLabel::create("gfx/numbers.PNG", ":");
    // The negative value comes first so that the minus sign exists when its colour is read below;
    // the positive one then leaves it in place.
    label->setValue(-1234567);
    label->setValue(1234567);
    label->setColor(kite::ktColor3B{10, 20, 30});
    label->setOpacity(100);
    for (kite::KTLabelAtlas* entry : label->getGroupLabels()) {
        EXPECT_EQ(10, entry->getColor().r);
        EXPECT_EQ(100, entry->getOpacity());
    }
    EXPECT_EQ(30, label->getPrefixLabel()->getColor().b);
    EXPECT_EQ(20, label->getMinusSign()->getColor().g);
    EXPECT_EQ(100, label->getOpacity());
    EXPECT_EQ(20, label->getColor().g);
    // Groups a larger value adds later take the label's colour and opacity too.
    NumberLabel* growing = NumberLabel::create("gfx/numbers.PNG", "");
    // 27 needs a single group, so the other entries are created after the colour and opacity were
    // set.
    growing->setValue(27);
    growing->setColor(kite::ktColor3B{10, 20, 30});
    growing->setOpacity(100);
    growing->setValue(1234567);
    // Without this check the loop could pass by looking at the first group alone.
    ASSERT_GT(growing->getGroupLabels().size(), 1u);
    for (kite::KTLabelAtlas* entry : growing->getGroupLabels()) {
        EXPECT_EQ(10, entry->getColor().r);
        EXPECT_EQ(100, entry->getOpacity());
    }
}

TEST_F(NumberLabelTest, NegativeNumberDrawsItsSignBeforeAllGroups)
{
    NumberLabel* label = NumberLabel::create("gfx/numbers.PNG", "");
    label->setPosition(kite::KTPoint(100.0f, 100.0f));
    label->setValue(-1234);
    scene->addChild(label);
    frame();
    // "-" 4 points wide, a 1-point gap, "1", a separator, "234": 32 points in all.
    EXPECT_FLOAT_EQ(32.0f, label->getContentSize().width);
    // The sign covers x 100 to 104, so 102 is its middle. It is lit at 104.4 and dark at 101,
    // which a solid map cell of 9 points would not be: the sign is a thin bar. The digit 1 starts
    // at 105 after the gap, and 107 lies inside it.
    EXPECT_TRUE(pixelNear(at(102.0f, 104.4f), test::Pixel{255, 255, 255, 255}, 3));
    EXPECT_TRUE(pixelNear(at(102.0f, 101.0f), test::kBlack, 3));
    EXPECT_TRUE(pixelNear(at(107.0f, 104.0f), test::Pixel{255, 255, 255, 255}, 3));
}

// The bundle's maps draw a comma a reader tells from a period: as in a font, the period sits on
// the digits' baseline and the comma's tail reaches below it (lifted onto the baseline with its
// tail cut to a pixel, the comma read as a period: "Gold 1.500"). The cells are the ones the
// labels write.
TEST_F(NumberLabelTest, TheBundlesCommaCellShowsACommaNotAPeriod)
{
    // Resources are looked up beside the running executable, found through Linux's /proc, so the
    // working directory does not matter.
    const std::filesystem::path resources = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources";
    // Writes 1000 with the given separator and turns its second character into a cell index,
    // counting from the character 0: < is cell 12 and = is cell 13. A text of another length
    // returns 0, which keeps the index in bounds.
    auto separatorCell = [](const char* separator, const std::string& file) {
        useTexts({{"T_GAME_NRSEPERATOR", separator}});
        const std::string text = NumberLabel::atlasText(1000, file);
        EXPECT_EQ(5u, text.size()) << text;
        return text.size() == 5 ? text[1] - '0' : 0;
    };
    for (const char* folder : {"", "gfx-hd"}) {
        for (const char* file : {"gfx/numbers.PNG", "gfx/numbers4.PNG", "gfx/numbersOutlined.PNG",
                                 "gfx/numbersOutlinedBig.PNG"}) {
            SCOPED_TRACE(std::string(folder) + " " + file);
            const int period = separatorCell(".", file);
            const int comma = separatorCell(",", file);
            ASSERT_NE(period, comma);
            kite::KTImage* image = new kite::KTImage();
            ASSERT_TRUE(image->initWithImageFile((resources / folder / file).string().c_str()));
            // The pixel loop below steps 4 bytes per pixel and reads the fourth as alpha, which
            // holds for 8-bit channels with alpha.
            ASSERT_EQ(8, image->getBitsPerComponent());
            ASSERT_TRUE(image->hasAlpha());
            // Fourteen cells in a row: digits, signs and separators.
            const int width = image->getWidth();
            const int height = image->getHeight();
            const int cell = width / 14;
            // The lowest and highest rows with ink in the cell.
            auto inkRows = [&](int index) {
                // Rows count downwards from the top. An empty cell keeps top at the height and
                // bottom at -1, which the two order checks after the scan catch.
                int top = height;
                int bottom = -1;
                for (int y = 0; y < height; ++y) {
                    for (int x = index * cell; x < (index + 1) * cell; ++x) {
                        // Ink means more than half opaque, so faint smoothed rims do not move the
                        // measured rows.
                        if (image->getData()[(size_t(y) * width + x) * 4 + 3] > 128) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                    }
                }
                return std::pair<int, int>(top, bottom);
            };
            const std::pair<int, int> dot = inkRows(period);
            const std::pair<int, int> tail = inkRows(comma);
            ASSERT_GE(dot.second, dot.first);
            ASSERT_GE(tail.second, tail.first);
            // The digits' baseline: the lowest ink of the flat-footed "1".
            const int baseline = inkRows(1).second;
            // One row of slack either way for smoothing at the foot of the glyph.
            EXPECT_LE(std::abs(dot.second - baseline), 1) << "the period on the baseline";
            // Beyond the baseline by at least a point of the map's own scale.
            EXPECT_GE(tail.second - baseline, height / 9) << "the comma's tail below the baseline";
            // The comma must also be at least 2 rows taller than the period, so a period merely
            // moved down would fail.
            EXPECT_GE(tail.second - tail.first, dot.second - dot.first + 2);
            image->release();
        }
    }
}

} // namespace
} // namespace ashvale
