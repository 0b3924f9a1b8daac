/*
 * Exercises ZipUtils on data built in memory: inflating zlib and gzip streams, reading gzip and
 * KTZ files, and running the word cipher. pattern supplies the content, deflateBytes compresses
 * it, ktz puts a header in front and enciphered scrambles that result, so the expected bytes are
 * known beforehand. Buffers that ZipUtils hands back are released with free. The cipher key is
 * kept between static calls, so changing it affects the decoding that follows.
 */
#include "engine/render/ZipUtils.h"

#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kite {
namespace test {
namespace {

using Bytes = std::vector<unsigned char>;

// Fills a repeatable sequence: i * 7 alone would recur every 256 bytes, and i / 251 shifts it by
// one after each 251. Byte 1 is 7, and byte 251 is (1757 + 1) & 0xFF, or 222.
Bytes pattern(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// zlib (windowBits 15) or gzip (31) stream of `data`.
Bytes deflateBytes(const Bytes& data, int windowBits)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // The bound plus 32 spare bytes lets a single Z_FINISH call complete the stream.
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<unsigned char*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Runs either inflate call and returns an empty vector for a length of zero, which counts as
// failure. input is taken by value because the calls get a writable pointer.
Bytes inflated(Bytes input, unsigned hint, bool useHint)
{
    // Starting from a non-null address shows that a failing call really stores null in out.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    unsigned length = useHint ? ZipUtils::ktInflateMemoryWithHint(input.data(), static_cast<unsigned>(input.size()), &out, hint)
                              : ZipUtils::ktInflateMemory(input.data(), static_cast<unsigned>(input.size()), &out);
    if (length == 0) {
        EXPECT_EQ(out, nullptr);
        return {};
    }
    Bytes result(out, out + length);
    free(out);
    return result;
}

TEST(ZipUtilsInflate, ZlibAndGzipStreamsOfAnySize)
{
    // hint reaches ZipUtils only when useHint is set. A hint of 16 or 0 for 5000 bytes must still
    // give the whole output.
    struct Case {
        const char* name;
        size_t size;
        int windowBits;
        unsigned hint;
        bool useHint;
    };
    const Case cases[] = {
        {"small zlib", 100, 15, 0, false},
        {"small gzip", 100, 31, 0, false},
        // Grows the default buffer four times.
        {"4 MB zlib", 4 * 1024 * 1024, 15, 0, false},
        {"tiny hint", 5000, 15, 16, true},
        {"zero hint", 5000, 31, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes data = pattern(c.size);
        EXPECT_EQ(inflated(deflateBytes(data, c.windowBits), c.hint, c.useHint), data);
    }
}

TEST(ZipUtilsInflate, CorruptOrTruncatedStreamsFail)
{
    Bytes stream = deflateBytes(pattern(300000), 15);
    Bytes corrupt = stream;
    // The low four bits of a zlib stream's first byte name the method, and 2 is not deflate's 8.
    corrupt[0] = 0x12;
    Bytes flipped = stream;
    flipped[flipped.size() / 2] ^= 0xFF;
    // After the wrong method come a stream cut in half, one that lacks just its four-byte closing
    // checksum, and ten zeros without a valid header. The third holds all its compressed data but
    // never reaches its end, so it must fail too.
    const Bytes cases[] = {
        corrupt,
        Bytes(stream.begin(), stream.begin() + stream.size() / 2),
        Bytes(stream.begin(), stream.end() - 4),
        Bytes(10, 0),
    };
    for (const Bytes& c : cases) {
        EXPECT_TRUE(inflated(c, 0, false).empty());
    }
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::ktInflateMemory(nullptr, 0, &out), 0u);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtilsGZip, ReadsGzipAndPlainFilesOfAnySize)
{
    TemporaryFolder folder;
    // The extra 17 bytes keep the size from being a whole number of kilobytes.
    Bytes large = pattern(3 * 1024 * 1024 + 17);
    struct Case {
        const char* name;
        Bytes file;
        Bytes expected;
    };
    // The plain case starts with bytes 0 and 7, not with gzip's 1F 8B, so it must come back
    // unchanged.
    const Case cases[] = {
        {"gzip larger than the first chunks", deflateBytes(large, 31), large},
        {"plain data passes through", pattern(1000), pattern(1000)},
        {"empty file", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write("data.gz", c.file);
        unsigned char* out = nullptr;
        int length = ZipUtils::ktInflateGZipFile(path.c_str(), &out);
        // Stops the test on a wrong length before out is read over that range.
        ASSERT_EQ(length, static_cast<int>(c.expected.size()));
        EXPECT_EQ(Bytes(out, out + length), c.expected);
        free(out);
    }
    unsigned char* out = nullptr;
    // A missing file gives -1, which tells it apart from an empty one, whose length is 0.
    EXPECT_EQ(ZipUtils::ktInflateGZipFile(folder.file("missing.gz").c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST(ZipUtilsGZip, CorruptGzipFails)
{
    TemporaryFolder folder;
    Bytes stream = deflateBytes(pattern(100000), 31);
    // Half a stream still begins with the gzip header, so it must not pass through as plain data.
    stream.resize(stream.size() / 2);
    std::string path = folder.write("cut.gz", stream);
    unsigned char* out = nullptr;
    EXPECT_EQ(ZipUtils::ktInflateGZipFile(path.c_str(), &out), -1);
    EXPECT_EQ(out, nullptr);
}

void putBigEndian16(Bytes& bytes, size_t offset, unsigned value)
{
    bytes[offset] = static_cast<unsigned char>(value >> 8);
    bytes[offset + 1] = static_cast<unsigned char>(value);
}

// Stores the highest byte first: 5000 is 0x1388 and becomes 00 00 13 88.
void putBigEndian32(Bytes& bytes, size_t offset, unsigned value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
    }
}

// Lays out a 16-byte header before a zlib stream: signature at 0, compression at 4, version at 6,
// zeros at 8 and the stated length at 12. statedLength is separate from data so that a test can
// promise a wrong size. signature needs at least four characters.
Bytes ktz(const char* signature, unsigned compression, unsigned version, const Bytes& data, unsigned statedLength)
{
    Bytes file(16, 0);
    memcpy(file.data(), signature, 4);
    putBigEndian16(file, 4, compression);
    putBigEndian16(file, 6, version);
    putBigEndian32(file, 12, statedLength);
    Bytes stream = deflateBytes(data, 15);
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

// The cipher is an XOR with the key stream, so enciphering is deciphering again.
Bytes enciphered(Bytes file)
{
    // Pads the part after byte 12 with zeros to whole 32-bit words. A 30-byte file has 18 bytes
    // there, rounded up to 20, so it grows to 32. The file must have at least 12 bytes, or the
    // unsigned subtraction would wrap.
    file.resize(12 + (file.size() - 12 + 3) / 4 * 4, 0);
    std::vector<unsigned> words((file.size() - 12) / 4);
    // The words start at 12, so the stated length is enciphered along with the stream.
    memcpy(words.data(), file.data() + 12, words.size() * 4);
    ZipUtils::ktDecodeEncodedPvr(words.data(), static_cast<int>(words.size()));
    memcpy(file.data() + 12, words.data(), words.size() * 4);
    return file;
}

TEST(ZipUtilsKTZ, AcceptsTheKnownHeadersOnly)
{
    TemporaryFolder folder;
    Bytes data = pattern(5000);
    const unsigned size = static_cast<unsigned>(data.size());
    Bytes cut = ktz("KTZ!", 0, 0, data, size);
    // Drops the last 20 bytes of the stream, checksum included, while the header still states the
    // full size.
    cut.resize(cut.size() - 20);
    struct Case {
        const char* name;
        Bytes file;
        bool loads;
    };
    const Case cases[] = {
        {"plain version 2", ktz("KTZ!", 0, 2, data, size), true},
        {"plain version 0", ktz("KTZ!", 0, 0, data, size), true},
        {"enciphered version 0", enciphered(ktz("KTZp", 0, 0, data, size)), true},
        {"plain version 3", ktz("KTZ!", 0, 3, data, size), false},
        {"enciphered version 1", enciphered(ktz("KTZp", 0, 1, data, size)), false},
        {"compression type 1", ktz("KTZ!", 1, 0, data, size), false},
        {"unknown signature", ktz("PVR!", 0, 0, data, size), false},
        {"header cut short", Bytes(10, 'K'), false},
        {"empty", {}, false},
        {"stream cut short", cut, false},
        {"more data promised than stored", ktz("KTZ!", 0, 0, data, size + 1), false},
        {"less data promised than stored", ktz("KTZ!", 0, 0, data, size - 1), false},
        // A header alone must not allocate what it promises.
        {"2 GB promised from a short stream", ktz("KTZ!", 0, 0, data, 0x7FFFFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.write("image.pvr.ktz", c.file);
        unsigned char* out = nullptr;
        int length = ZipUtils::ktInflateKTZFile(path.c_str(), &out);
        if (c.loads) {
            ASSERT_EQ(length, static_cast<int>(size));
            EXPECT_EQ(Bytes(out, out + length), data);
        } else {
            EXPECT_EQ(length, -1);
            EXPECT_EQ(out, nullptr);
        }
        // out is null after a failed load, and free then does nothing.
        free(out);
    }
}

// XOR on zero words leaves the key stream itself, so a non-zero word is one the cipher touched.
// Past the first 512, steps of 64 reach words 512 and 576; the next, 640, lies beyond the 600
// given.
TEST(ZipUtilsCipher, DecodesTheFirst512WordsThenEvery64th)
{
    std::vector<unsigned> words(600, 0);
    ZipUtils::ktDecodeEncodedPvr(words.data(), 600);
    for (unsigned i = 0; i < words.size(); ++i) {
        bool touched = i < 512 || i == 512 || i == 576;
        EXPECT_EQ(words[i] != 0, touched) << "word " << i;
    }
}

TEST(ZipUtilsCipher, ANewKeyChangesTheStream)
{
    std::vector<unsigned> first(4, 0);
    std::vector<unsigned> second(4, 0);
    ZipUtils::ktDecodeEncodedPvr(first.data(), 4);
    ZipUtils::ktSetPvrEncryptionKey(1, 2, 3, 4);
    ZipUtils::ktDecodeEncodedPvr(second.data(), 4);
    EXPECT_NE(first, second);
    // Setting the same parts again keeps the stream.
    std::vector<unsigned> third(4, 0);
    // Index 2 is the third part, which already holds 3, so the stream must come out the same.
    ZipUtils::ktSetPvrEncryptionKeyPart(2, 3);
    ZipUtils::ktDecodeEncodedPvr(third.data(), 4);
    EXPECT_EQ(second, third);
    ZipUtils::ktSetPvrEncryptionKeyPart(7, 1);
    ZipUtils::ktSetPvrEncryptionKey(0, 0, 0, 0);
}

} // namespace
} // namespace test
} // namespace kite
