/*
 * Checks base64 decoding through a helper that returns the bytes as a string, then calls
 * _base64Decode directly for its error code and length.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/base/base64.h"

namespace {

std::string decode(std::string text)
{
    // Still null after the call means failure, kept apart from input that decodes to nothing.
    unsigned char* out = nullptr;
    const int length =
        kite::base64Decode(reinterpret_cast<unsigned char*>(&text[0]), static_cast<unsigned int>(text.size()), &out);
    if (!out) {
        EXPECT_EQ(length, 0);
        return "<failed>";
    }
    std::string result(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    std::free(out);
    return result;
}

TEST(base64Test, DecodesGroupsAndPadding)
{
    // Decoding ends at the first '=', so "TWFu=TWFu" gives only "Man"; a last group without
    // padding is dropped, as in "TWFuTWE".
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTWE=", "ManMa"},
        {"TWFuTQ==", "ManM"},
        {"TWE", ""},
        {"TWFuTWE", "Man"},
        {"TW\nFu\r\n TQ ==", "ManM"},
        {"T*W@F!u", "Man"},
        {"AAECAw==", std::string("\0\1\2\3", 4)},
        {"/+/+", "\xff\xef\xfe"},
        {"TWFu=TWFu", "Man"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(decode(c.in), c.out);
    }
}

TEST(base64Test, SkipsZeroBytes)
{
    // The explicit length keeps the zero byte; a plain literal would end at "TW".
    EXPECT_EQ(decode(std::string("TW\0Fu", 5)), "Man");
}

TEST(base64Test, ASingleCharacterBeforePaddingIsAnError)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The lone T carries 6 bits, 2 short of a byte.
    EXPECT_EQ(decode("TWFuT="), "<failed>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "base64Decode: encoding incomplete: at least 2 bits missing\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Base64Utils: error decoding");

    unsigned char in[] = "T=";
    unsigned char out[4];
    // Seeded with 99 so that the 0 below proves a write.
    unsigned int outLength = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kite::_base64Decode(in, 2, out, &outLength), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(outLength, 0u);
}

} // namespace
