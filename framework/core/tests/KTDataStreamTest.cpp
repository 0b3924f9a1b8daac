/*
 * Pins the byte format of the output stream, the way the input stream reads it back, and the
 * ownership rules of the byte buffer KTData. Tests write through one stream, copy its bytes out
 * with bytesOf and hand them to reader. The format carries no type marks, so reads must follow the
 * order and types of the writes. Failures show up in hasFailed and in neutral results: zero, empty
 * text or a null block. The streams come from create() and are not deleted by the tests; the pool
 * popped in TearDown ends their life.
 */
#include "framework/core/KTData.h"
#include "framework/core/KTDataInputStreamBuffer.h"
#include "framework/core/KTDataOutputStreamBuffer.h"

#include "engine/base/KTAutoreleasePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using qvutil::KTData;
using qvutil::KTDataInputStreamBuffer;
using qvutil::KTDataOutputStreamBuffer;

namespace {

class KTDataStreamTest : public ::testing::Test
{
protected:
    // Pointers from create() must not be kept past the test that made them.
    void TearDown() override { kite::KTPoolManager::sharedPoolManager()->pop(); }

    // Copies the bytes, so the result no longer depends on the stream. They are unsigned so that
    // 0xFE compares as 254 and not as a negative char.
    static std::vector<unsigned char> bytesOf(const KTDataOutputStreamBuffer* out)
    {
        const unsigned char* start = reinterpret_cast<const unsigned char*>(out->getBuffer());
        return std::vector<unsigned char>(start, start + out->getBufferSize());
    }

    // Callers pass temporaries that die before the first read, so the tests rely on create()
    // taking its own copy of the bytes.
    static KTDataInputStreamBuffer* reader(const std::vector<unsigned char>& bytes)
    {
        return KTDataInputStreamBuffer::create(bytes.size(), reinterpret_cast<const char*>(bytes.data()));
    }
};

} // namespace

TEST_F(KTDataStreamTest, ItemEncoding)
{
    struct Case {
        std::function<void(KTDataOutputStreamBuffer*)> write;
        std::vector<unsigned char> bytes;
    };
    // Numbers go out with the low byte first: 0x12345678 becomes 78 56 34 12. Texts and blocks
    // start with a 32-bit byte count and have no terminator, so "abc" takes 4 + 3 = 7 bytes. A
    // negative block size is written as it is, with no bytes behind it and without setting the
    // failed flag.
    const std::vector<Case> cases = {
        {[](KTDataOutputStreamBuffer* s) { s->writeChar('A'); }, {0x41}},
        {[](KTDataOutputStreamBuffer* s) { s->writeInt16(-2); }, {0xFE, 0xFF}},
        {[](KTDataOutputStreamBuffer* s) { s->writeInt32(1); }, {0x01, 0x00, 0x00, 0x00}},
        {[](KTDataOutputStreamBuffer* s) { s->writeInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}},
        {[](KTDataOutputStreamBuffer* s) { s->writeInt64(-2); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {[](KTDataOutputStreamBuffer* s) { s->writeFloat32(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {[](KTDataOutputStreamBuffer* s) { s->writeString("abc"); }, {0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}},
        {[](KTDataOutputStreamBuffer* s) { s->writeString(""); }, {0x00, 0x00, 0x00, 0x00}},
        {[](KTDataOutputStreamBuffer* s) { s->writeData(2, "xy"); }, {0x02, 0x00, 0x00, 0x00, 0x78, 0x79}},
        {[](KTDataOutputStreamBuffer* s) { s->writeData(0, "xy"); }, {0x00, 0x00, 0x00, 0x00}},
        {[](KTDataOutputStreamBuffer* s) { s->writeData(-3, "xy"); }, {0xFD, 0xFF, 0xFF, 0xFF}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // A fresh stream for each case makes the expected list the whole output.
        KTDataOutputStreamBuffer* out = KTDataOutputStreamBuffer::create();
        ASSERT_NE(out, nullptr);
        cases[i].write(out);
        EXPECT_EQ(bytesOf(out), cases[i].bytes) << "case " << i;
        EXPECT_FALSE(out->hasFailed());
    }
}

TEST_F(KTDataStreamTest, RoundTripOfEveryItem)
{
    KTDataOutputStreamBuffer* out = KTDataOutputStreamBuffer::create();
    // The smallest value of each width has just its top bit set, so a lost sign or a wrong byte
    // order shows.
    out->writeInt16(std::numeric_limits<int16_t>::min());
    out->writeInt16(12345);
    out->writeInt32(std::numeric_limits<int32_t>::min());
    out->writeInt32(-7);
    out->writeInt64(std::numeric_limits<int64_t>::min());
    out->writeInt64(0x0123456789ABCDEFLL);
    // -0.15625 is -5/32, which a float holds exactly, so plain equality works.
    out->writeFloat32(-0.15625f);
    out->writeString("Ashvale \xC3\xA9");
    out->writeString("");
    out->writeData(3, "\x00\x01\xFF");
    // A null pointer is accepted here because the count is zero; with a count above zero it makes
    // the write fail.
    out->writeData(0, nullptr);
    // The explicit length 8 keeps the zero byte and "here" in the string; without it the text
    // would end at "cut" before it was written.
    out->writeString(std::string("cut\0here", 8));

    KTDataInputStreamBuffer* in = reader(bytesOf(out));
    EXPECT_EQ(in->readInt16(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(in->readInt16(), 12345);
    EXPECT_EQ(in->readInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in->readInt32(), -7);
    EXPECT_EQ(in->readInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(in->readInt64(), 0x0123456789ABCDEFLL);
    EXPECT_EQ(in->readFloat32(), -0.15625f);
    EXPECT_EQ(in->readString(), "Ashvale \xC3\xA9");
    EXPECT_EQ(in->readString(), "");
    // Starts at -1 so that the check proves readData has set it.
    int length = -1;
    // The caller owns the returned block and must free it with delete[].
    std::unique_ptr<char[]> block(in->readData(&length));
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::memcmp(block.get(), "\x00\x01\xFF", 3), 0);
    // The length pointer may be null. An empty block still comes back as a non-null pointer, which
    // tells it from a failed read.
    std::unique_ptr<char[]> empty(in->readData(nullptr));
    EXPECT_NE(empty, nullptr);
    // A zero byte cuts the text; the bytes behind it are consumed.
    EXPECT_EQ(in->readString(), "cut");
    EXPECT_FALSE(in->hasFailed());
    // The stream is used up now. Had the last text read stopped at its zero byte, the bytes of
    // "here" would still satisfy this read.
    EXPECT_EQ(in->readInt16(), 0);
    EXPECT_TRUE(in->hasFailed());
}

TEST_F(KTDataStreamTest, NumberReadPastTheEndFailsAndKeepsThePosition)
{
    // Two bytes cannot fill 32 bits, so the first read returns 0 and takes nothing. The 16-bit
    // read then still finds FF FF, which is -1, and the next one meets the end.
    KTDataInputStreamBuffer* in = reader({0xFF, 0xFF});
    EXPECT_EQ(in->readInt32(), 0);
    EXPECT_TRUE(in->hasFailed());
    EXPECT_EQ(in->readInt16(), -1);
    EXPECT_EQ(in->readInt16(), 0);

    KTDataInputStreamBuffer* none = KTDataInputStreamBuffer::create(0, nullptr);
    EXPECT_EQ(none->readInt64(), 0);
    EXPECT_EQ(none->readFloat32(), 0.0f);
    EXPECT_TRUE(none->hasFailed());
    // A size without bytes counts as an empty stream; the null pointer must not be read through.
    KTDataInputStreamBuffer* nullBytes = KTDataInputStreamBuffer::create(5, nullptr);
    EXPECT_EQ(nullBytes->readInt16(), 0);
    EXPECT_TRUE(nullBytes->hasFailed());
}

TEST_F(KTDataStreamTest, EveryTruncationOfAStreamFails)
{
    KTDataOutputStreamBuffer* out = KTDataOutputStreamBuffer::create();
    out->writeInt16(1);
    out->writeInt32(2);
    out->writeInt64(3);
    out->writeFloat32(4.0f);
    out->writeString("five");
    out->writeData(3, "six");
    // The full stream has 2 + 4 + 8 + 4 + (4 + 4) + (4 + 3) = 33 bytes, so the loop tries the
    // lengths 0 to 32. At 32 all items but the last fit, and the block's count of 3 meets two
    // bytes.
    const std::vector<unsigned char> full = bytesOf(out);

    for (size_t cut = 0; cut < full.size(); ++cut) {
        KTDataInputStreamBuffer* in =
            KTDataInputStreamBuffer::create(cut, reinterpret_cast<const char*>(full.data()));
        in->readInt16();
        in->readInt32();
        in->readInt64();
        in->readFloat32();
        in->readString();
        int length = -1;
        std::unique_ptr<char[]> block(in->readData(&length));
        EXPECT_TRUE(in->hasFailed()) << "cut at " << cut;
        EXPECT_EQ(block, nullptr) << "cut at " << cut;
        EXPECT_EQ(length, 0) << "cut at " << cut;
    }
}

TEST_F(KTDataStreamTest, ImpossibleCountsFail)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // FF FF FF FF reads as -1 and FF FF FF 7F as 2147483647, a count that would overflow a 32-bit
    // sum with the read position. In the last case the count itself has two of its four bytes.
    const std::vector<Case> cases = {
        {"count beyond the bytes left", {0x05, 0x00, 0x00, 0x00, 'a', 'b'}},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}},
        {"huge count", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"truncated count", {0x01, 0x00}},
    };
    for (const Case& c : cases) {
        KTDataInputStreamBuffer* strings = reader(c.bytes);
        EXPECT_EQ(strings->readString(), "") << c.name;
        EXPECT_TRUE(strings->hasFailed()) << c.name;

        // A second reader is needed because the failed text read has already moved the first one.
        KTDataInputStreamBuffer* blocks = reader(c.bytes);
        int length = -1;
        EXPECT_EQ(blocks->readData(&length), nullptr) << c.name;
        EXPECT_EQ(length, 0) << c.name;
        EXPECT_TRUE(blocks->hasFailed()) << c.name;
    }
    // A bad count leaves nothing readable behind it.
    KTDataInputStreamBuffer* in = reader({0x09, 0x00, 0x00, 0x00, 0x01, 0x00});
    // The count says 9 but two bytes follow. If the position stayed behind the count, the next
    // read would give 1 instead of 0. This differs from a failed number read, which keeps its
    // position.
    in->readString();
    EXPECT_EQ(in->readInt16(), 0);
}

TEST_F(KTDataStreamTest, MissingBytesForADataBlockAreNotWritten)
{
    KTDataOutputStreamBuffer* out = KTDataOutputStreamBuffer::create();
    // Not even the count goes out, since a count of 4 without its bytes would make a reader take
    // the following items for block data.
    out->writeData(4, nullptr);
    EXPECT_TRUE(out->hasFailed());
    EXPECT_EQ(out->getBufferSize(), 0u);
}

TEST_F(KTDataStreamTest, DataBufferOwnership)
{
    char own[] = {'a', 'b', 'c'};
    // With true the buffer takes its own copy. That is required here, because `own` lies on the
    // stack and could not be freed by the buffer.
    KTData* copied = KTData::create(3, own, true);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied->getData(), own);
    own[0] = 'z';
    EXPECT_EQ(std::string(copied->getData(), copied->getSize()), "abc");

    // Adopted bytes are freed by the buffer; the sanitizer catches a leak or a double free.
    char* adopted = new char[2]{'o', 'k'};
    KTData* taken = KTData::create(2, adopted, false);
    EXPECT_EQ(taken->getData(), adopted);
    EXPECT_EQ(taken->getSize(), 2u);

    // The source is the buffer's own memory, so it has to be copied before the old block is freed.
    taken->setData(taken->getSize(), taken->getData(), true);
    EXPECT_EQ(std::string(taken->getData(), 2), "ok");
    // Adopting the pointer it already holds must not free that block first.
    taken->setData(taken->getSize(), taken->getData(), false);
    EXPECT_EQ(std::string(taken->getData(), 2), "ok");

    KTData* empty = KTData::create(0, nullptr, true);
    EXPECT_EQ(empty->getSize(), 0u);
    EXPECT_EQ(empty->getData(), nullptr);
    // A size of 10 without bytes is reported as 0, so getSize() does not promise bytes that
    // getData() lacks.
    KTData* missing = KTData::create(10, nullptr, false);
    EXPECT_EQ(missing->getSize(), 0u);
    EXPECT_EQ(missing->getData(), nullptr);

    KTData fresh;
    EXPECT_EQ(fresh.getSize(), 0u);
    EXPECT_EQ(fresh.getData(), nullptr);
}
