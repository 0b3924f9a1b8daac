/*
 * Checks ZipFile against archives written on the spot with minizip: filtered lookup and reading,
 * archives that cannot be opened, and entries whose data or stated size was altered. writeZip
 * makes the archive in a TemporaryFolder, and read fetches one entry and frees it. The tests that
 * damage an entry patch the archive's bytes and write them back before they construct the ZipFile.
 */
#include "engine/render/ZipFile.h"

#include "engine/render/tests/RenderTestFiles.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kite {
namespace test {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Stores the entries deflated, in the given order. zipClose writes the central directory, so the
// archive is complete only after that call.
std::string writeZip(const TemporaryFolder& folder, const std::string& name, const Entries& entries)
{
    std::string path = folder.file(name);
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        zipOpenNewFileInZip(zip, entry.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION);
        zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    return path;
}

// Reports found separately from the text, since an empty entry and a missing one both give an
// empty string.
std::string read(ZipFile& zip, const std::string& name, bool* found)
{
    // Starting from a value other than zero shows that getFileData itself resets the size when it
    // fails.
    unsigned long size = 99;
    unsigned char* bytes = zip.getFileData(name, &size);
    *found = bytes != nullptr;
    std::string text = bytes != nullptr ? std::string(reinterpret_cast<char*>(bytes), size) : std::string();
    if (bytes == nullptr) {
        EXPECT_EQ(size, 0u);
    }
    // The buffer belongs to the caller and was allocated as an array; deleting null does nothing.
    delete[] bytes;
    return text;
}

TEST(ZipFile, ReadsEntriesThatMatchTheFilter)
{
    TemporaryFolder folder;
    // The 70000-byte entry is larger than 64 KB, and the empty one must still be found, with a
    // non-null buffer of size zero.
    std::string path = writeZip(folder, "archive.zip",
                                {{"assets/a.txt", "alpha"}, {"assets/b.txt", std::string(70000, 'b')}, {"other.txt", "o"},
                                 {"assets/empty", ""}});
    ZipFile zip(path, "assets/");
    EXPECT_TRUE(zip.fileExists("assets/a.txt"));
    EXPECT_FALSE(zip.fileExists("other.txt"));
    bool found = false;
    EXPECT_EQ(read(zip, "assets/a.txt", &found), "alpha");
    EXPECT_TRUE(found);
    EXPECT_EQ(read(zip, "assets/b.txt", &found), std::string(70000, 'b'));
    EXPECT_EQ(read(zip, "assets/empty", &found), "");
    EXPECT_TRUE(found);
    read(zip, "other.txt", &found);
    EXPECT_FALSE(found);
    read(zip, "", &found);
    EXPECT_FALSE(found);

    EXPECT_TRUE(zip.setFilter(""));
    EXPECT_EQ(read(zip, "other.txt", &found), "o");
    // Only file entries were written, so the bare folder prefix names nothing even with the filter
    // gone.
    EXPECT_FALSE(zip.fileExists("assets/"));
}

TEST(ZipFile, MissingOrDamagedArchivesReadNothing)
{
    TemporaryFolder folder;
    // A hundred x characters hold no zip signature, so this file exists but cannot be opened as an
    // archive.
    folder.write("broken.zip", std::vector<unsigned char>(100, 'x'));
    for (const std::string& name : {std::string("missing.zip"), std::string("broken.zip")}) {
        SCOPED_TRACE(name);
        ZipFile zip(folder.file(name));
        EXPECT_FALSE(zip.setFilter(""));
        EXPECT_FALSE(zip.fileExists("a.txt"));
        bool found = true;
        read(zip, "a.txt", &found);
        EXPECT_FALSE(found);
    }
}

TEST(ZipFile, DamagedEntryGivesNothing)
{
    TemporaryFolder folder;
    std::string content(5000, 'z');
    for (size_t i = 0; i < content.size(); ++i) {
        // Since 31 % 26 is 5, the letters step by five (a, f, k and so on) and repeat after 26.
        content[i] = static_cast<char>('a' + (i * 31) % 26);
    }
    std::string path = writeZip(folder, "archive.zip", {{"data.bin", content}});
    std::vector<unsigned char> bytes = folder.read("archive.zip");
    // Flip bytes inside the compressed data (after the 30-byte local header and the name).
    for (size_t i = 60; i < 80; ++i) {
        // The eight-letter name puts the data at offset 38. fileExists below must still find the
        // entry, so the failure comes from its data and not from the listing.
        bytes[i] ^= 0x5A;
    }
    folder.write("archive.zip", bytes);
    ZipFile zip(path);
    ASSERT_TRUE(zip.fileExists("data.bin"));
    bool found = true;
    read(zip, "data.bin", &found);
    EXPECT_FALSE(found);
}

// An entry whose header claims 2 GB from a few compressed bytes is refused before its buffer is
// allocated.
TEST(ZipFile, EntryClaimingMoreThanItsDataCanHoldGivesNothing)
{
    TemporaryFolder folder;
    std::string path = writeZip(folder, "archive.zip", {{"small.txt", std::string(200, 'h')}});
    std::vector<unsigned char> bytes = folder.read("archive.zip");
    // Overwrites four bytes in place, lowest first, as zip headers store their numbers.
    auto putLittleEndian32 = [&bytes](size_t offset, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    // The uncompressed size in the local header and in the central directory entry.
    putLittleEndian32(22, 0x7FFFFFF0);
    // These four bytes open a central directory entry, which keeps the uncompressed size at offset
    // 24. A reader can compare the two copies of the size, so both get the same value.
    const unsigned char central[4] = {'P', 'K', 1, 2};
    auto entry = std::search(bytes.begin(), bytes.end(), central, central + 4);
    ASSERT_NE(entry, bytes.end());
    putLittleEndian32(static_cast<size_t>(entry - bytes.begin()) + 24, 0x7FFFFFF0);
    folder.write("archive.zip", bytes);

    ZipFile zip(path);
    ASSERT_TRUE(zip.fileExists("small.txt"));
    bool found = true;
    ::testing::internal::CaptureStdout();
    // Output is captured only around this read, which must report the refused size: 0x7FFFFFF0 is
    // 2147483632.
    read(zip, "small.txt", &found);
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(found);
    EXPECT_NE(output.find("ZipFile: entry small.txt claims 2147483632 bytes"), std::string::npos) << output;
}

} // namespace
} // namespace test
} // namespace kite
