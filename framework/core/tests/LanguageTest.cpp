/*
 * Checks the string tables of Language: parsing of .strings files, choice of a file by locale, and
 * filling of placeholders, along with the helpers for hex digits, UTF-8 and bits. The table is
 * shared by the whole process, so each fixture test writes files into a temporary folder, calls
 * Language::setup and then reads through the static getters. A missing key comes back as itself,
 * which is how the tests recognise an absent entry.
 */
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace qvutil {
namespace {

// Parses `file` into the shared table, as start-up does, from a folder of its own.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string and not a
        // constant.
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-language-XXXXXX").string();
        folder_ = mkdtemp(&pattern[0]);
    }
    void TearDown() override
    {
        // The folder goes first, so the setup below finds no file and this test's entries do not
        // reach the next test.
        std::filesystem::remove_all(folder_);
        LanguageParserOSXStrings parser;
        Language::setup(&parser, folder_.string(), Locale::ENGLISH);
    }

    void writeTable(const std::string& name, const std::string& content)
    {
        // Binary mode keeps zero bytes and line ends as given. The temporary stream closes at the
        // end of the statement, so the file is complete before setup() reads it.
        std::ofstream(folder_ / (name + ".strings"), std::ios::binary) << content;
    }

    void setup(const Locale& locale)
    {
        // The parser lives for this call alone; later lookups must not need it.
        LanguageParserOSXStrings parser;
        Language::setup(&parser, folder_.string(), locale);
    }

    void setupFrom(const std::string& content)
    {
        writeTable("en", content);
        setup(Locale::ENGLISH);
    }

    std::filesystem::path folder_;
};

TEST_F(LanguageTest, StatementsWithCommentsAndEscapes)
{
    // A statement ends at a quote directly followed by a semicolon, so the semicolon in the
    // comment and the one in a;b end nothing, and inner quotes stay in the value. An unknown
    // escape loses its backslash and the character behind it: x\"y\qz gives xyz. A single
    // backslash before the closing quote is kept.
    setupFrom("/* a comment; with a semicolon */\n"
              "\"T_INFO_OK\" = \"OK\";\n"
              "// line comment\n"
              "\"T_LINES\" = \"one\\ntwo\\tthree\\\\\";\n"
              "\"T_UMLAUT\" = \"\\u00e4 \\u20AC \\u0041\";\n"
              "\"T_QUOTES\" = \"say \"hi\" a;b\";\n"
              "\"T_DROPPED\" = \"x\\\"y\\qz\";\n"
              "\"T_TRAILING\" = \"end\\\";\n");
    EXPECT_EQ(Language::getString("T_INFO_OK"), "OK");
    EXPECT_EQ(Language::getString("T_LINES"), "one\ntwo\tthree\\");
    EXPECT_EQ(Language::getString("T_UMLAUT"), "\xC3\xA4 \xE2\x82\xAC A");
    EXPECT_EQ(Language::getString("T_QUOTES"), "say \"hi\" a;b");
    EXPECT_EQ(Language::getString("T_DROPPED"), "xyz");
    EXPECT_EQ(Language::getString("T_TRAILING"), "end\\");
    // The keys come back sorted, not in the order of the file.
    const std::vector<std::string> keys = {"T_DROPPED", "T_INFO_OK", "T_LINES", "T_QUOTES", "T_TRAILING", "T_UMLAUT"};
    EXPECT_EQ(Language::getKeys(), keys);
}

TEST_F(LanguageTest, MalformedStatementsFollowTheQuoteRule)
{
    struct Case {
        const char* name;
        std::string file;
        std::map<std::string, std::string> entries;
    };
    // The key lies between the first two quotes of a statement, the value between the third and
    // the last. With a quote in the comment, the key is therefore the text from there to the quote
    // before A, and the value starts right behind A. With two quotes in all, the value starts at
    // the beginning of the statement, which gives x"K.
    const Case cases[] = {
        {"blank before the semicolon swallows the next entry",
         "\"A\" = \"one\" ;\n\"B\" = \"two\";",
         {{"A", "one\" ;\n\"B\" = \"two"}}},
        {"comment with a quote shifts key and value",
         "/* \" */ \"A\" = \"one\";",
         {{" */ ", " = \"one"}}},
        {"one quote", "abc\";", {{"", ""}}},
        {"two quotes", "x\"K\";", {{"K", "x\"K"}}},
        {"three quotes", "\"K\" \";", {{"K", ""}}},
        {"semicolon first and text after the last statement",
         ";\"A\" = \"1\"; \"B\" = \"2\"", {{"A", "1"}}},
        {"first entry of a key wins", "\"A\" = \"1\";\"A\" = \"2\";", {{"A", "1"}}},
        {"UTF-16 bytes never end a statement", std::string("\"\0A\0\"\0;\0", 8), {}},
        {"escape without its digits", "\"A\" = \"x\\u4\";", {{"A", "x4"}}},
    };
    for (const Case& c : cases) {
        // Each setup must start from an empty table. The first entry of a key wins, so a leftover
        // A from the first case would hide the later ones.
        setupFrom(c.file);
        for (const auto& entry : c.entries) {
            EXPECT_EQ(Language::getString(entry.first), entry.second) << c.name;
        }
        // Every expected entry and nothing else: a missing key comes back as itself.
        EXPECT_EQ(Language::getString("B"), c.entries.count("B") ? c.entries.at("B") : "B") << c.name;
    }
}

TEST_F(LanguageTest, TableIsChosenByLanguageAndCountryThenLanguageThenEnglish)
{
    // Each value names its own file, so the looked-up text tells which table was chosen. For de_CH
    // the search goes past the missing de_CH file to de.
    writeTable("en", "\"T\" = \"en\";");
    writeTable("de", "\"T\" = \"de\";");
    writeTable("de_AT", "\"T\" = \"de_AT\";");
    writeTable("fr", "");

    struct Case {
        Locale locale;
        const char* expected;
    };
    const Case cases[] = {
        {Locale("de", "AT"), "de_AT"},
        {Locale("de", "CH"), "de"},
        {Locale("de", ""), "de"},
        // An empty file counts as missing.
        {Locale("fr", "FR"), "en"},
        {Locale("it", "IT"), "en"},
    };
    for (const Case& c : cases) {
        setup(c.locale);
        EXPECT_EQ(Language::getString("T"), c.expected) << c.locale.toString();
    }

    // Without the English file there is no table left to fall back to, and the key itself is
    // returned.
    std::filesystem::remove(folder_ / "en.strings");
    setup(Locale("it", "IT"));
    EXPECT_EQ(Language::getString("T"), "T");
}

TEST_F(LanguageTest, PlaceholdersAreFilledInOrder)
{
    // Names count case, so {gold} is not filled by GOLD. In T_SELF the search has to go on behind
    // the inserted text, since {X} replaced by {X}{X} would otherwise grow without end.
    setupFrom("\"T_GOLD\" = \"{GOLD} and {GOLD} for {gold} by {NAME}\";"
              "\"T_CHAIN\" = \"{A}\";"
              "\"T_SELF\" = \"[{X}]\";");
    // The arguments are pairs of name and value closed by nullptr; without the closing nullptr the
    // call would read past its arguments.
    EXPECT_EQ(Language::getStringWithParams("T_GOLD", "GOLD", "5", nullptr), "5 and 5 for {gold} by {NAME}");
    EXPECT_EQ(Language::getStringWithParams("T_GOLD", "GOLD", "5", "NAME", "Ann", nullptr),
              "5 and 5 for {gold} by Ann");
    // Pairs apply in the order given; a value may bring a placeholder of a later pair.
    EXPECT_EQ(Language::getStringWithParams("T_CHAIN", "A", "{B}", "B", "b", nullptr), "b");
    // When B is applied there is no {B} in the text yet; A brings it in too late.
    EXPECT_EQ(Language::getStringWithParams("T_CHAIN", "B", "b", "A", "{B}", nullptr), "{B}");
    // The map form applies names in byte order.
    EXPECT_EQ(Language::getStringWithParams(std::string("T_CHAIN"), {{"B", "b"}, {"A", "{B}"}}), "b");
    // A value holding its own placeholder ends.
    EXPECT_EQ(Language::getStringWithParams("T_SELF", "X", "{X}{X}", nullptr), "[{X}{X}]");
    // A missing key comes back untouched.
    EXPECT_EQ(Language::getStringWithParams("T_{GOLD}", "GOLD", "5", nullptr), "T_{GOLD}");
    EXPECT_EQ(Language::getStringWithParams(std::string("T_{GOLD}"), {{"GOLD", "5"}}), "T_{GOLD}");
}

TEST(LanguageFunctionsTest, HexDigitsAndUtf8)
{
    EXPECT_EQ(charToInt('0'), 0);
    EXPECT_EQ(charToInt('9'), 9);
    EXPECT_EQ(charToInt('a'), 10);
    EXPECT_EQ(charToInt('F'), 15);
    struct Case {
        int code;
        std::string bytes;
    };
    // 0x7FF is the last code of two bytes and 0xFFFF the last of three. 0xE4 splits into the bits
    // 00011 and 100100, giving C3 A4. Code 0 adds one zero byte, so its expected string needs an
    // explicit length.
    const Case cases[] = {
        {0x41, "A"}, {0, std::string(1, '\0')}, {0x7FF, "\xDF\xBF"}, {0xE4, "\xC3\xA4"}, {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string text;
        addUTFSequence(c.code, &text);
        EXPECT_EQ(text, c.bytes) << c.code;
    }
    int value = 0;
    setBit(1, &value);
    // Bits are numbered from 1 to 32; counted from zero, 32 would lie outside a 32-bit int.
    setBit(32, &value);
    EXPECT_TRUE(isBitSet(1, value));
    EXPECT_TRUE(isBitSet(32, value));
    EXPECT_FALSE(isBitSet(2, value));
}

}  // namespace
}  // namespace qvutil
