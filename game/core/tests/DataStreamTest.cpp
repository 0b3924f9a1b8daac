/*
 * Checks the big-endian format that DataOutputStream writes and DataInputStream reads: exact
 * bytes, round trips, and short or damaged input. Each test works in a temporary folder of its
 * own. Two rules recur: a failed read answers zero or an empty string and leaves the stream
 * failed, and an output file replaces the old one only on a successful close, so tests close the
 * output before they read the file back.
 */
#include "game/core/DataInputStream.h"
#include "game/core/DataOutputStream.h"

#include "engine/base/KTAutoreleasePool.h"
#include "game/util/FileUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using ashvale::DataInputStream;
using ashvale::DataOutputStream;

namespace {

// Gives each test an empty folder, with helpers that write and read raw bytes there without going
// through the streams under test.
class DataStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/datastream-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }

    void TearDown() override
    {
        // The pool goes first, so that streams it still holds are let go before their folder is
        // deleted.
        kite::KTPoolManager::sharedPoolManager()->pop();
        ostrevia::FileUtils::deleteDirectory(root);
    }

    std::string path(const std::string& name) const { return root + "/" + name; }

    void writeBytes(const std::string& name, const std::vector<unsigned char>& bytes) const
    {
        // Opening truncates an existing file, and leaving the function closes it, so the bytes are
        // complete when a stream opens it next.
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<unsigned char> readBytes(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    DataInputStream* open(const std::vector<unsigned char>& bytes)
    {
        writeBytes("input", bytes);
        DataInputStream* in = DataInputStream::createWithFileName(path("input"));
        // A fatal ASSERT returns without a value and so cannot be used in a function that returns
        // a pointer.
        EXPECT_NE(in, nullptr);
        return in;
    }

    std::string root;
};

TEST_F(DataStreamTest, ItemEncodingIsBigEndian)
{
    struct Case {
        std::function<void(DataOutputStream*)> write;
        std::vector<unsigned char> bytes;
    };
    // writeInt8 keeps the low eight bits, so 0x1FF becomes 0xFF. A float is stored as its IEEE 754
    // bits, 0x3F800000 for 1.0f. A string follows its length as an int32; the explicit length of 3
    // keeps the zero byte inside "A\0B".
    const std::vector<Case> cases = {
        {[](DataOutputStream* s) { s->writeInt8(-1); }, {0xFF}},
        {[](DataOutputStream* s) { s->writeInt8(0x1FF); }, {0xFF}},
        {[](DataOutputStream* s) { s->writeInt16(-2); }, {0xFF, 0xFE}},
        {[](DataOutputStream* s) { s->writeInt32(1); }, {0x00, 0x00, 0x00, 0x01}},
        {[](DataOutputStream* s) { s->writeInt64(0x0102030405060708ull); },
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}},
        {[](DataOutputStream* s) { s->writeFloat32(1.0f); }, {0x3F, 0x80, 0x00, 0x00}},
        {[](DataOutputStream* s) { s->writeSizedString("abc"); }, {0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x63}},
        {[](DataOutputStream* s) { s->writeSizedString(std::string("A\0B", 3)); },
         {0x00, 0x00, 0x00, 0x03, 0x41, 0x00, 0x42}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        DataOutputStream* out = DataOutputStream::createWithFileName(path("out"));
        ASSERT_NE(out, nullptr);
        cases[i].write(out);
        EXPECT_TRUE(out->close());
        EXPECT_EQ(readBytes("out"), cases[i].bytes) << "case " << i;
    }
}

TEST_F(DataStreamTest, RoundTripOfEveryItem)
{
    DataOutputStream* out = DataOutputStream::createWithFileName(path("save"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getPosition(), 0);
    out->writeInt8(-128);
    out->writeInt8(127);
    out->writeInt16(std::numeric_limits<int16_t>::min());
    out->writeInt32(std::numeric_limits<int32_t>::min());
    out->writeInt32(123456789);
    // The writer takes unsigned bits; the signed read below turns the same eight bytes back into
    // -5.
    out->writeInt64(static_cast<uint64_t>(-5LL));
    out->writeFloat32(-2.75f);
    out->writeSizedString("Plains of \xC3\x89vr");
    out->writeSizedString("");
    // The length counts bytes, not letters: the accented letter takes two, which makes 14. With
    // its prefix the first string takes 18 bytes and the empty one 4, for a total of 46.
    EXPECT_EQ(out->getPosition(), 1 + 1 + 2 + 4 + 4 + 8 + 4 + 4 + 14 + 4);
    EXPECT_TRUE(out->close());
    EXPECT_EQ(out->getPosition(), -1);

    DataInputStream* in = DataInputStream::createWithFileName(path("save"));
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->readInt8(), -128);
    EXPECT_EQ(in->readInt8(), 127);
    EXPECT_EQ(in->readInt16(), std::numeric_limits<int16_t>::min());
    EXPECT_EQ(in->readInt32(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in->readInt32(), 123456789);
    EXPECT_EQ(in->readInt64(), -5);
    EXPECT_EQ(in->readFloat32(), -2.75f);
    EXPECT_EQ(in->readSizedString(), "Plains of \xC3\x89vr");
    EXPECT_EQ(in->readSizedString(), "");
    EXPECT_FALSE(in->hasFailed());
    EXPECT_NE(in->getIstream(), nullptr);
    in->close();
    EXPECT_EQ(in->getIstream(), nullptr);
    // Reading after close answers 0 and marks the stream as failed, though each read before it
    // succeeded.
    EXPECT_EQ(in->readInt32(), 0);
    EXPECT_TRUE(in->hasFailed());
}

TEST_F(DataStreamTest, SignedReadsAndZeroInsideAString)
{
    DataInputStream* in = open({0xFF, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x03, 0x41, 0x00, 0x42, 0x7F});
    EXPECT_EQ(in->readInt8(), -1);
    EXPECT_EQ(in->readInt16(), -2);
    // The length 3 consumes 0x41, 0x00 and 0x42, but the result ends at the zero byte. The 0x7F
    // read next shows that the whole string was passed over.
    EXPECT_EQ(in->readSizedString(), "A");
    EXPECT_EQ(in->readInt8(), 0x7F);
    EXPECT_FALSE(in->hasFailed());
}

TEST_F(DataStreamTest, ReadsPastTheEndFail)
{
    DataInputStream* empty = open({});
    EXPECT_EQ(empty->readInt32(), 0);
    EXPECT_TRUE(empty->hasFailed());

    // Two of four bytes left: the read fails instead of inventing the missing bytes.
    DataInputStream* partial = open({0x12, 0x34});
    EXPECT_EQ(partial->readInt32(), 0);
    EXPECT_TRUE(partial->hasFailed());
    // Failure is lasting: this gives 0, not one of the two bytes that were there.
    EXPECT_EQ(partial->readInt8(), 0);
}

TEST_F(DataStreamTest, BytesInMemoryReadLikeAFile)
{
    const unsigned char bytes[] = {0x00, 0x00, 0x00, 0x02, 0x41, 0x42, 0xFF, 0xFE, 0x01};
    DataInputStream* in = DataInputStream::createWithData(bytes, sizeof bytes, "memory");
    ASSERT_NE(in, nullptr);
    // Four bytes of length, two of text, two for the int16 and one left over make 9.
    EXPECT_EQ(in->remaining(), 9);
    EXPECT_EQ(in->readSizedString(), "AB");
    EXPECT_EQ(in->readInt16(), -2);
    EXPECT_EQ(in->remaining(), 1);
    EXPECT_TRUE(in->getFailureReason().empty());
    // The next failure is intended, so it is kept out of the log.
    in->setLogsFailures(false);
    EXPECT_EQ(in->readInt32(), 0);
    EXPECT_TRUE(in->hasFailed());
    EXPECT_EQ(in->getFailureReason(), "read of an int32 past the end of the file");
    // The failed read leaves nothing to read, although one byte was left before it.
    EXPECT_EQ(in->remaining(), 0);

    // No data with length 0 is a valid, empty stream; only its first read fails.
    DataInputStream* empty = DataInputStream::createWithData(nullptr, 0, "empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->readInt8(), 0);
    EXPECT_TRUE(empty->hasFailed());
}

TEST_F(DataStreamTest, EveryTruncationOfASaveFails)
{
    DataOutputStream* out = DataOutputStream::createWithFileName(path("full"));
    out->writeInt8(1);
    out->writeInt16(2);
    out->writeInt32(3);
    out->writeInt64(4);
    out->writeFloat32(5.0f);
    out->writeSizedString("six");
    ASSERT_TRUE(out->close());
    const std::vector<unsigned char> full = readBytes("full");

    // The items take 26 bytes, so the cuts run from 0 to 25. The string comes last, so each cut
    // reaches it: at 25 its length says 3 but only "si" is left, and the answer must be empty, not
    // "si".
    for (size_t cut = 0; cut < full.size(); ++cut) {
        DataInputStream* in = open(std::vector<unsigned char>(full.begin(), full.begin() + cut));
        in->readInt8();
        in->readInt16();
        in->readInt32();
        in->readInt64();
        in->readFloat32();
        EXPECT_EQ(in->readSizedString(), "") << "cut at " << cut;
        EXPECT_TRUE(in->hasFailed()) << "cut at " << cut;
    }
}

TEST_F(DataStreamTest, ImpossibleStringLengthsFail)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // The lengths are -2, then 5 with two bytes left, then the largest int32 with one byte left,
    // and last a length that is itself cut short.
    const std::vector<Case> cases = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFE, 'a', 'b'}},
        {"beyond the file", {0x00, 0x00, 0x00, 0x05, 'a', 'b'}},
        {"huge", {0x7F, 0xFF, 0xFF, 0xFF, 'a'}},
        {"truncated length", {0x00, 0x00}},
    };
    for (const Case& c : cases) {
        DataInputStream* in = open(c.bytes);
        EXPECT_EQ(in->readSizedString(), "") << c.name;
        EXPECT_TRUE(in->hasFailed()) << c.name;
        // The bytes after a bad length must not be read as the next item: 'a' would give 97.
        EXPECT_EQ(in->readInt8(), 0) << c.name;
    }
}

TEST_F(DataStreamTest, OpeningAndPositions)
{
    EXPECT_EQ(DataInputStream::createWithFileName(path("missing")), nullptr);
    // Missing folders are not created on the way.
    EXPECT_EQ(DataOutputStream::createWithFileName(path("no/such/dir/file")), nullptr);

    DataOutputStream* out = DataOutputStream::createWithFileName(path("pos"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getPosition(), 0);
    out->writeInt32(7);
    out->writeSizedString("ab");
    // Four bytes for the int32, four for the length and two for the text.
    EXPECT_EQ(out->getPosition(), 10);
    EXPECT_TRUE(out->close());
    // Closing again does no harm and repeats the first result.
    EXPECT_TRUE(out->close());

    // A stream that was never opened reports -1 and must survive a write.
    DataOutputStream closed;
    EXPECT_EQ(closed.getPosition(), -1);
    closed.writeInt32(1);
}

TEST_F(DataStreamTest, FileIsReplacedOnlyWhenComplete)
{
    writeBytes("slot", {0xAA});
    DataOutputStream* out = DataOutputStream::createWithFileName(path("slot"));
    ASSERT_NE(out, nullptr);
    out->writeInt32(42);
    // Until the stream closes the old save stays in place.
    EXPECT_EQ(readBytes("slot"), std::vector<unsigned char>{0xAA});
    EXPECT_TRUE(out->close());
    EXPECT_EQ(readBytes("slot"), (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x2A}));
    // The bytes were gathered under this temporary name, which is gone once the file is in place.
    EXPECT_EQ(access(path("slot.tmp").c_str(), F_OK), -1);
}

TEST_F(DataStreamTest, FailedWritesAreReportedAndKeepTheOldFile)
{
    // Writes to this Linux device fail as if the disk were full; systems without it skip the test.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    writeBytes("slot", {0xAA});
    // The stream writes to the temporary name, so this link sends its output to the full device
    // while the slot keeps its old byte.
    ASSERT_EQ(symlink("/dev/full", path("slot.tmp").c_str()), 0);
    DataOutputStream* out = DataOutputStream::createWithFileName(path("slot"));
    ASSERT_NE(out, nullptr);
    // These 400,000 bytes are far more than a usual stream buffer, so the failure shows before
    // close.
    for (int i = 0; i < 100000; ++i) {
        out->writeInt32(i);
    }
    EXPECT_TRUE(out->hasFailed());
    EXPECT_EQ(out->getPosition(), -1);
    EXPECT_FALSE(out->close());
    EXPECT_EQ(readBytes("slot"), std::vector<unsigned char>{0xAA});
}

} // namespace
