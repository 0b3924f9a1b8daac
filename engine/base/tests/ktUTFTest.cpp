/*
 * Checks conversion between UTF-8 and UTF-16 and the helpers for strings and vectors of units.
 * Text goes to UTF-16 and back to show that nothing is lost, and malformed input must give null.
 * Returned buffers belong to the caller, so array unique_ptrs hold them.
 */
#include "engine/base/ktUTF.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kite {
namespace {

std::vector<unsigned short> units(const std::u16string& text)
{
    return std::vector<unsigned short>(text.begin(), text.end());
}

TEST(UTF, CountsCharactersNotBytes)
{
    EXPECT_EQ(kt_utf8_strlen(nullptr), 0);
    EXPECT_EQ(kt_utf8_strlen(""), 0);
    EXPECT_EQ(kt_utf8_strlen("abc"), 3);
    EXPECT_EQ(kt_utf8_strlen("\xC3\xA9t\xC3\xA9"), 3);
    // Three bytes and then four make two characters, though the second takes two units in UTF-16.
    EXPECT_EQ(getCharacterCountInUTF8String("\xE2\x80\xA2\xF0\x9F\x98\x80"), 2);
    const unsigned short text[] = {'a', 0x00E9, 0};
    EXPECT_EQ(kt_wcslen(text), 2);
}

TEST(UTF, ConvertsBothWaysWithSurrogatePairs)
{
    // Characters of 1, 2, 3 and 4 bytes: 10 bytes in all, but 1 + 1 + 1 + 2 = 5 units, since
    // U+1F600 splits into 0xD83D and 0xDE00.
    const char* utf8 = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    int length = -1;
    std::unique_ptr<unsigned short[]> utf16(kt_utf8_to_utf16(utf8, &length));
    ASSERT_NE(utf16, nullptr);
    ASSERT_EQ(length, 5);
    const unsigned short expected[] = {0x41, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0};
    // Six units, one past the length, to cover the terminator.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(utf16[i], expected[i]) << i;
    }
    long bytes = -1;
    std::unique_ptr<char[]> back(kt_utf16_to_utf8(utf16.get(), &bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back.get(), utf8);
    EXPECT_EQ(bytes, 10);
}

TEST(UTF, InvalidInputGivesNull)
{
    // In order: a cut-off sequence, an overlong '/', a surrogate, a value above U+10FFFF, a byte
    // UTF-8 never uses, and another cut-off sequence.
    const char* invalid[] = {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF", "\xE2\x82"};
    for (const char* text : invalid) {
        EXPECT_EQ(kt_utf8_to_utf16(text), nullptr) << text;
    }
    EXPECT_EQ(kt_utf8_to_utf16(nullptr), nullptr);
    // A low surrogate with no high one before it.
    const unsigned short lonely[] = {'a', 0xDC00, 0};
    EXPECT_EQ(kt_utf16_to_utf8(lonely), nullptr);
    EXPECT_EQ(kt_utf16_to_utf8(nullptr), nullptr);
}

TEST(UTF, CopiesAndVectors)
{
    const unsigned short text[] = {'h', 'i', 0};
    std::unique_ptr<unsigned short[]> copy(copyUTF16StringN(text));
    EXPECT_EQ(copy[0], 'h');
    EXPECT_EQ(copy[2], 0);
    // Null copies to an empty string, not to null as in the converters.
    std::unique_ptr<unsigned short[]> empty(copyUTF16StringN(nullptr));
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(kt_utf16_vec_from_utf16_str(text), units(u"hi"));
}

TEST(UTF, WhitespaceAndCJKClasses)
{
    for (unsigned short c : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                             0x3000}) {
        EXPECT_TRUE(isspace_unicode(c)) << c;
    }
    // 0x200B lies one past the accepted 0x200A, and 0x3001 one past 0x3000.
    for (unsigned short c : {0x08, 0x0E, 0x61, 0x200B, 0x3001}) {
        EXPECT_FALSE(isspace_unicode(c)) << c;
    }
    for (unsigned short c : {0x2E80, 0x4E2D, 0x9FBF, 0xAC00, 0xF900, 0xFE30}) {
        EXPECT_TRUE(iscjk_unicode(c)) << c;
    }
    for (unsigned short c : {0x61, 0x2FE0, 0x9FC0, 0xD7B0, 0xFE50}) {
        EXPECT_FALSE(iscjk_unicode(c)) << c;
    }
}

TEST(UTF, TrimAndFindLast)
{
    std::vector<unsigned short> text = units(u"ab  ");
    kt_utf8_trim_ws(&text);
    EXPECT_EQ(text, units(u"ab"));
    std::vector<unsigned short> blanks = units(u" \u3000 ");
    kt_utf8_trim_ws(&blanks);
    EXPECT_TRUE(blanks.empty());
    EXPECT_EQ(kt_utf8_find_last_not_char(units(u"   "), ' '), -1);
    EXPECT_EQ(kt_utf8_find_last_not_char({}, ' '), -1);
    // The space at 1 does not matter: the last unit that is not a space is 'b' at 2.
    EXPECT_EQ(kt_utf8_find_last_not_char(units(u"a b  "), ' '), 2);
}

} // namespace
} // namespace kite
