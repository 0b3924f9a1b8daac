/*
 * Checks the checksum class against known values and the byte buffer for who owns its memory after
 * each way of creating it. The checksum is fed as blocks, single bytes and single bits, which must
 * agree. The buffer's own crc32 is compared with constants that are the bitwise complement of what
 * CRC32::value gives for the same bytes.
 */
#include "game/util/CRC32.h"
#include "game/util/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using ostrevia::CRC32;
using ostrevia::DataBuffer;

TEST(CRC32, CheckValues)
{
    // Published CRC-32/ISO-HDLC check values.
    struct Case {
        std::string text;
        unsigned value;
    };
    const std::vector<Case> cases = {
        {"", 0x00000000u},
        {"123456789", 0xCBF43926u},
        {"a", 0xE8B7BE43u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) {
        CRC32 crc;
        crc.addData(c.text.data(), c.text.size());
        EXPECT_EQ(crc.value(), c.value) << c.text;
        CRC32 ranged;
        ranged.addData(c.text.data(), c.text.data() + c.text.size());
        EXPECT_EQ(ranged.value(), c.value) << c.text;
    }
}

TEST(CRC32, BitsBytesAndStartingRegister)
{
    CRC32 byBits;
    for (int i = 0; i < 8; ++i) {
        // Bits go in from the lowest up: 'a' is 0x61, fed as 1, 0, 0, 0, 0, 1, 1, 0.
        byBits.addBit((('a' >> i) & 1) != 0);
    }
    CRC32 byByte;
    byByte.addByte('a');
    EXPECT_EQ(byBits.value(), byByte.value());

    // A register taken as given continues a running checksum.
    CRC32 first;
    first.addData("12345", 5);
    // value() returns the complement of the register, so it has to be inverted back before it can
    // seed another run.
    CRC32 resumed(~first.value());
    resumed.addData("6789", 4);
    EXPECT_EQ(resumed.value(), 0xCBF43926u);
    EXPECT_EQ(CRC32(0).value(), 0xFFFFFFFFu);
}

TEST(DataBuffer, ConstructionCopyAndMove)
{
    const DataBuffer digits(std::string("123456789"));
    EXPECT_EQ(digits.size(), 9u);
    EXPECT_EQ(digits.str(), "123456789");
    // This is ~0xCBF43926, the register without the final inversion; the empty buffer below
    // accordingly gives 0xFFFFFFFF, not 0.
    EXPECT_EQ(digits.crc32(), 0x340BC6D9u);

    DataBuffer copy(digits);
    // Fatal on purpose: with shared memory, the write below would go through to the const
    // original.
    ASSERT_NE(copy.begin(), digits.begin());
    copy.begin()[0] = 'x';
    EXPECT_EQ(digits.str(), "123456789");
    EXPECT_EQ(copy.str(), "x23456789");

    DataBuffer moved(std::move(copy));
    EXPECT_EQ(moved.str(), "x23456789");
    EXPECT_EQ(copy.begin(), nullptr);
    EXPECT_EQ(copy.begin(), copy.end());
    EXPECT_EQ(copy.str(), "");

    DataBuffer assigned;
    assigned = digits;
    EXPECT_EQ(assigned.str(), "123456789");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.str(), "x23456789");
    EXPECT_EQ(moved.cbegin(), moved.cend());

    const DataBuffer empty;
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.str(), "");
    EXPECT_EQ(empty.crc32(), 0xFFFFFFFFu);
}

TEST(DataBuffer, CopyFromTakeoverAndSized)
{
    const char bytes[] = {'a', '\0', 'b'};
    const DataBuffer copied = DataBuffer::copyFrom(bytes, sizeof bytes);
    // The explicit length keeps the zero byte in the middle from ending the expected string.
    EXPECT_EQ(copied.str(), std::string(bytes, 3));

    unsigned char* owned = new unsigned char[2]{'o', 'k'};
    const DataBuffer taken = DataBuffer::takeover(owned, 2);
    // The same address shows that the array was adopted, not copied, so the test must not delete
    // it.
    EXPECT_EQ(taken.begin(), owned);
    EXPECT_EQ(taken.str(), "ok");

    std::unique_ptr<unsigned char[]> array(new unsigned char[3]{'x', 'y', 'z'});
    const DataBuffer adopted(std::move(array), 3);
    EXPECT_EQ(adopted.str(), "xyz");

    DataBuffer sized(16ul);
    EXPECT_EQ(sized.size(), 16u);
    EXPECT_EQ(sized.end() - sized.begin(), 16);
    std::memset(sized.begin(), 'q', 16);
    EXPECT_EQ(sized.str(), std::string(16, 'q'));

    // A null source wins over the stated length of 5.
    const DataBuffer nothing = DataBuffer::copyFrom(nullptr, 5);
    EXPECT_EQ(nothing.size(), 0u);
    EXPECT_EQ(nothing.cbegin(), nothing.cend());
}
