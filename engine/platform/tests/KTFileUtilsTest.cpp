/*
 * Check the shared file utilities: turning a file name into a full path, reading files and zip
 * entries, finding the user's folders and replacing files atomically. A lookup first applies the
 * rename dictionary, then tries the search paths in order and, within each, the resolution
 * folders, and remembers what it found. Those settings live in one shared object, so the tests set
 * them through sharedFileUtils() on top of the temporary folders that the base fixture provides.
 * Buffers returned by the read calls belong to the caller, which has to free them in the matching
 * way.
 */
#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/tests/TemporaryFolders.h"

using kite::KTFileUtils;
using kitetest::readFile;
using kitetest::TemporaryFoldersTest;
using kitetest::writeFile;

namespace {

class KTFileUtilsTest : public TemporaryFoldersTest {
protected:
    // Gives the full path expected for a file that the lookup finds below the temporary bundle.
    std::string inBundle(const std::string& relative) const { return (bundle / relative).string(); }
};

// One lookup with its settings: both lists are given in order of preference, and name is what the
// caller asks for.
struct LookupCase {
    std::vector<std::string> searchPaths;
    std::vector<std::string> resolutions;
    const char* name;
    const char* expected; // relative to the bundle; null: not found, the name comes back
};

TEST_F(KTFileUtilsTest, ResolvesThroughSearchPathsThenResolutionDirectories)
{
    for (const char* file : {"x/y.png", "A/x/hd/y.png", "B/x/y.png", "B/x/hd/z.png", "A/x/z.png", "w.png"}) {
        writeFile(bundle / file, file);
    }
    const LookupCase cases[] = {
        {{"A", "B"}, {"hd"}, "x/y.png", "A/x/hd/y.png"},
        {{"B", "A"}, {"hd"}, "x/y.png", "B/x/y.png"},
        {{"A", "B"}, {}, "x/y.png", "B/x/y.png"},
        {{"A", "B"}, {"hd"}, "x/z.png", "A/x/z.png"},
        {{"B"}, {"hd"}, "x/z.png", "B/x/hd/z.png"},
        {{}, {"hd"}, "x/y.png", "x/y.png"},
        {{"A/"}, {"hd/", ""}, "w.png", "w.png"},
        {{"A", "B"}, {"hd"}, "missing.png", nullptr},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The name x/y.png is asked for in four cases with differing answers, so the loop also
        // shows that a path found earlier does not outlast a change of settings.
        KTFileUtils::sharedFileUtils()->setSearchPaths(c.searchPaths);
        KTFileUtils::sharedFileUtils()->setSearchResolutionsOrder(c.resolutions);
        const std::string found = KTFileUtils::sharedFileUtils()->fullPathForFilename(c.name);
        // A name that is not found comes back unchanged rather than as an empty string, so callers
        // cannot tell a miss by testing for emptiness.
        EXPECT_EQ(found, c.expected ? inBundle(c.expected) : std::string(c.name));
    }
}

TEST_F(KTFileUtilsTest, AbsoluteNamesAndSearchPathsBypassTheBundle)
{
    const std::filesystem::path outside = kitetest::TemporaryRoot::path() / "data" / "abs";
    writeFile(outside / "x" / "y.png", "outside");
    writeFile(bundle / "x" / "y.png", "inside");
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();
    // An absolute search path is used as it stands instead of being placed below the bundle. The
    // bundle copy of the same name would match through the bundle root, but that entry comes later
    // in the order.
    utils->setSearchPaths({outside.string()});
    EXPECT_EQ(utils->fullPathForFilename("x/y.png"), (outside / "x" / "y.png").string());
    // An absolute name is returned as given, without a check that the file exists.
    EXPECT_EQ(utils->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
}

TEST_F(KTFileUtilsTest, NormalisesSearchPathsAndResolutionDirectories)
{
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();
    EXPECT_EQ(utils->getSearchPaths(), std::vector<std::string>({""}));
    EXPECT_EQ(utils->getSearchResolutionsOrder(), std::vector<std::string>({""}));

    // Setting the list adds a trailing slash to each entry and appends the bundle root as an empty
    // entry when it is not in the list already.
    utils->setSearchPaths({"shared/gfx-hd", "gfx-hd"});
    EXPECT_EQ(utils->getSearchPaths(), std::vector<std::string>({"shared/gfx-hd/", "gfx-hd/", ""}));
    // Adding puts the new path at the end, behind the bundle root, so files in the root win over
    // those in the added path.
    utils->addSearchPath("/abs");
    // Removal takes the name without its slash and compares whole entries: shared/gfx-hd/ stays
    // although it ends in the same text.
    utils->removeSearchPath("gfx-hd");
    EXPECT_EQ(utils->getSearchPaths(), std::vector<std::string>({"shared/gfx-hd/", "", "/abs/"}));
    // Unlike setting a list, this leaves no bundle root entry behind.
    utils->removeAllPaths();
    EXPECT_TRUE(utils->getSearchPaths().empty());

    utils->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(utils->getSearchResolutionsOrder(), std::vector<std::string>({"hd/", ""}));
    // An empty entry given by the caller is not doubled.
    utils->setSearchResolutionsOrder({"hd", ""});
    EXPECT_EQ(utils->getSearchResolutionsOrder(), std::vector<std::string>({"hd/", ""}));
    utils->addSearchResolutionsOrder("sd");
    EXPECT_EQ(utils->getSearchResolutionsOrder(), std::vector<std::string>({"hd/", "", "sd"}));
}

TEST_F(KTFileUtilsTest, CachesFoundPathsUntilPurged)
{
    writeFile(bundle / "a.png", "a");
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();
    EXPECT_EQ(utils->fullPathForFilename("a.png"), inBundle("a.png"));
    // The file is gone, yet the next lookup still answers from the cache: a cached path is not
    // checked against the disk again. Code that adds or deletes files at run time has to purge the
    // cache to see the change.
    std::filesystem::remove(bundle / "a.png");
    EXPECT_EQ(utils->fullPathForFilename("a.png"), inBundle("a.png"));
    utils->purgeCachedEntries();
    EXPECT_EQ(utils->fullPathForFilename("a.png"), "a.png");

    // A miss is not cached: the file is found once it appears.
    writeFile(bundle / "a.png", "a");
    EXPECT_EQ(utils->fullPathForFilename("a.png"), inBundle("a.png"));
}

TEST_F(KTFileUtilsTest, LookupDictionaryRenamesAndCachesUnderTheRequestedName)
{
    writeFile(bundle / "b.png", "b");
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();
    kite::KTDictionary* lookup = kite::KTDictionary::create();
    lookup->setObject(kite::KTString::create("b.png"), "a.png");
    lookup->setObject(kite::KTString::create(""), "c.png");
    utils->setFilenameLookupDictionary(lookup);

    EXPECT_EQ(utils->fullPathForFilename("a.png"), inBundle("b.png"));
    EXPECT_EQ(utils->fullPathForFilename("c.png"), "c.png");
    // With the target deleted, the second lookup of a.png can succeed from the cache alone.
    std::filesystem::remove(bundle / "b.png");
    EXPECT_EQ(utils->fullPathForFilename("a.png"), inBundle("b.png"));
    // The renamed file is placed in the folder of the second argument without looking at the disk:
    // neither sheets/hd nor b.png exists at this point. A second argument without a folder part
    // leaves just the name.
    EXPECT_STREQ(utils->fullPathFromRelativeFile("a.png", "sheets/hd/sheet.plist"), "sheets/hd/b.png");
    EXPECT_STREQ(utils->fullPathFromRelativeFile("d.png", "sheet.plist"), "d.png");
    // Dropping the dictionary must also drop the paths cached through it, or a.png would still
    // lead to b.png.
    utils->setFilenameLookupDictionary(nullptr);
    EXPECT_EQ(utils->fullPathForFilename("a.png"), "a.png");
    // This fixture does not pop the pool in its teardown, so tests that create pooled objects do
    // it themselves.
    kite::KTPoolManager::sharedPoolManager()->pop();
}

TEST_F(KTFileUtilsTest, LoadsLookupDictionaryOnlyFromVersionOneFiles)
{
    // Builds a file that renames old.png to new.png. The version that decides is the integer under
    // metadata, not the version attribute of the plist element.
    const auto lookupFile = [](const char* version) {
        return std::string("<plist version=\"1.0\"><dict><key>metadata</key><dict><key>version</key><integer>") +
               version + "</integer></dict><key>filenames</key><dict><key>old.png</key><string>new.png</string>"
               "</dict></dict></plist>";
    };
    writeFile(bundle / "new.png", "n");
    writeFile(bundle / "lookup2.plist", lookupFile("2"));
    writeFile(bundle / "lookup1.plist", lookupFile("1"));
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();

    // The files that must be ignored come first, while no mapping is loaded yet, so a rename taken
    // from them would show up as new.png.
    utils->loadFilenameLookupDictionaryFromFile("lookup2.plist");
    EXPECT_EQ(utils->fullPathForFilename("old.png"), "old.png");
    utils->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(utils->fullPathForFilename("old.png"), "old.png");
    utils->loadFilenameLookupDictionaryFromFile("lookup1.plist");
    EXPECT_EQ(utils->fullPathForFilename("old.png"), inBundle("new.png"));
    kite::KTPoolManager::sharedPoolManager()->pop();
}

TEST_F(KTFileUtilsTest, ReadsWholeFiles)
{
    // The length is passed because the text contains a zero byte; without it the string would end
    // after two characters.
    writeFile(bundle / "text.txt", std::string("ab\0cd", 5));
    writeFile(bundle / "empty.bin", "");
    std::filesystem::create_directories(bundle / "folder.png");
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();

    unsigned long size = 99;
    // The last argument selects the allocator: with false the buffer is released by delete[], with
    // true by free(). Mixing the two is undefined behaviour.
    unsigned char* data = utils->getFileData("text.txt", "rb", &size, false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::memcmp(data, "ab\0cd", 5), 0);
    delete[] data;

    data = utils->getFileData("text.txt", "rb", &size, true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 5u);
    std::free(data);

    data = utils->getFileData("empty.bin", "rb", &size, false);
    // An empty file gives a valid pointer with size zero, which sets it apart from a failed read,
    // where the pointer is null. The buffer still has to be deleted.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;

    for (const char* unreadable : {"missing.bin", "folder.png"}) {
        SCOPED_TRACE(unreadable);
        // Starting from 99 proves that the call itself writes zero on failure; the size left by
        // the previous read was already zero.
        size = 99;
        testing::internal::CaptureStdout();
        EXPECT_EQ(utils->getFileData(unreadable, "rb", &size, false), nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("Kite: Warning: Get data from file(") + unreadable + ") failed!\n");
    }
}

TEST_F(KTFileUtilsTest, ExistenceAndWritableFolderFollowTheEnvironment)
{
    writeFile(bundle / "sub" / "file.txt", "x");
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();
    EXPECT_TRUE(utils->isFileExist("sub/file.txt"));
    EXPECT_TRUE(utils->isFileExist(inBundle("sub/file.txt")));
    EXPECT_FALSE(utils->isFileExist("sub/other.txt"));
    EXPECT_FALSE(utils->isFileExist(""));
    EXPECT_TRUE(utils->isAbsolutePath("/a"));
    EXPECT_FALSE(utils->isAbsolutePath("a/b"));

    // The writable path ends in a slash so a file name can be appended directly, while the caches
    // folder has none.
    EXPECT_EQ(utils->getWritablePath(), writable.string() + "/");
    EXPECT_TRUE(std::filesystem::is_directory(writable));
    EXPECT_EQ(kite::KTFileUtilsLinux::getCachesDirectory(), caches.string());

    // Without the XDG variables (or with relative ones) the folders sit under the home folder.
    const std::filesystem::path home = kitetest::TemporaryRoot::path() / "data" / "home";
    // The value is copied into a string because the pointer from getenv may become invalid once
    // setenv changes the variable.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    const std::string fallbackWritable = utils->getWritablePath();
    const std::string fallbackCaches = kite::KTFileUtilsLinux::getCachesDirectory();
    // Both results are taken before this line, so the home folder is already restored when they
    // are compared.
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_EQ(fallbackWritable, (home / ".local/share/ashvale/").string());
    EXPECT_EQ(fallbackCaches, (home / ".cache/ashvale").string());
}

TEST_F(KTFileUtilsTest, ReportsTheClassIdentifierOfTheFileUtilities)
{
    // The identifier is a hash of the type name of KTFileUtils itself, whatever class the shared
    // object has.
    EXPECT_EQ(KTFileUtils::sharedFileUtils()->getClassTypeInfo(),
              kite::getHashCodeByString(typeid(KTFileUtils).name()));
}

TEST_F(KTFileUtilsTest, PopupNotifyFlagIsProcessWide)
{
    EXPECT_TRUE(KTFileUtils::sharedFileUtils()->isPopupNotify());
    KTFileUtils::sharedFileUtils()->setPopupNotify(false);
    // Discards the shared object. The next call works with a fresh one, so the flag can only
    // survive if it is kept outside the instance.
    KTFileUtils::purgeFileUtils();
    EXPECT_FALSE(KTFileUtils::sharedFileUtils()->isPopupNotify());
    // Puts the default back, since the flag would otherwise stay off for later tests in the same
    // process.
    KTFileUtils::sharedFileUtils()->setPopupNotify(true);
}

// Packs the name and content pairs into a new archive; method 0 stores the bytes as they are and
// Z_DEFLATED compresses them. A failed ASSERT only leaves this helper, so the calling test carries
// on, and the assertions also require the void return type.
void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries, int method)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        ASSERT_EQ(zipOpenNewFileInZip(zip, entry.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.second.data(), static_cast<unsigned>(entry.second.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

TEST_F(KTFileUtilsTest, ReadsZipEntriesByExactName)
{
    const std::string archive = inBundle("pack.zip");
    // Ten thousand equal bytes deflate to very few, so this is an honest entry with a high
    // compression ratio. The size check that refuses overstated entries must let it through.
    const std::string big(10000, 'q');
    writeZip(archive, {{"dir/entry.txt", "hello zip"}, {"big.bin", big}, {"empty", ""}}, Z_DEFLATED);
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();

    unsigned long size = 99;
    unsigned char* data = utils->getFileDataFromZip(archive.c_str(), "dir/entry.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "hello zip");
    delete[] data;
    data = utils->getFileDataFromZip(archive.c_str(), "big.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), big);
    delete[] data;
    data = utils->getFileDataFromZip(archive.c_str(), "empty", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;

    const struct {
        const char* zip;
        // Entry names are case sensitive, and null or unusable arguments are treated like a
        // missing entry: a null result and a size of zero.
        const char* entry;
    } misses[] = {
        {archive.c_str(), "DIR/entry.txt"}, {archive.c_str(), "missing"}, {archive.c_str(), nullptr},
        {"", "dir/entry.txt"},              {nullptr, "dir/entry.txt"}, {"/no/such.zip", "dir/entry.txt"},
    };
    for (const auto& miss : misses) {
        size = 99;
        EXPECT_EQ(utils->getFileDataFromZip(miss.zip, miss.entry, &size), nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST_F(KTFileUtilsTest, RejectsDamagedZipArchivesAndEntries)
{
    KTFileUtils* utils = KTFileUtils::sharedFileUtils();
    const std::string garbage = inBundle("garbage.zip");
    writeFile(garbage, "PK this is not really a zip archive");
    unsigned long size = 99;
    EXPECT_EQ(utils->getFileDataFromZip(garbage.c_str(), "a", &size), nullptr);
    EXPECT_EQ(size, 0u);

    // A stored entry whose bytes changed after packing fails its checksum.
    const std::string archive = inBundle("damaged.zip");
    // Method 0 keeps the text readable inside the archive, so it can be found and altered below.
    // Swapping one letter for another keeps all lengths and offsets valid, leaving the checksum as
    // the only thing that disagrees.
    writeZip(archive, {{"a.txt", "the original content"}}, 0);
    std::string bytes = readFile(archive);
    const size_t at = bytes.find("original");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'O';
    writeFile(archive, bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(utils->getFileDataFromZip(archive.c_str(), "a.txt", &size), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Kite: Error: damaged zip entry a.txt"), std::string::npos);
    EXPECT_EQ(size, 0u);

    // An entry whose headers claim 2 GB from a few bytes is refused before its buffer is allocated.
    const std::string claiming = inBundle("claiming.zip");
    writeZip(claiming, {{"a.txt", std::string(300, 'a')}}, Z_DEFLATED);
    bytes = readFile(claiming);
    const std::string claim("\xF0\xFF\xFF\x7F", 4);
    // The uncompressed size is stored twice in a zip file: at offset 22 of the local header, which
    // starts the file for the first entry, and at offset 24 of the central directory record. Both
    // get the same value, so the entry is not turned down merely because its two headers disagree.
    bytes.replace(22, 4, claim);
    const size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    bytes.replace(central + 24, 4, claim);
    writeFile(claiming, bytes);
    testing::internal::CaptureStdout();
    EXPECT_EQ(utils->getFileDataFromZip(claiming.c_str(), "a.txt", &size), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("zip entry a.txt in " + claiming +
                                                          " claims more bytes than its data holds"),
              std::string::npos);
    EXPECT_EQ(size, 0u);
}

TEST_F(KTFileUtilsTest, WritesFilesAtomically)
{
    const std::string target = (writable / "save.bin").string();
    std::filesystem::create_directories(writable);
    ASSERT_TRUE(KTFileUtils::writeFileAtomically(target, "first", 5));
    // The second write replaces the whole file: its content is the new text, with nothing left of
    // the old.
    ASSERT_TRUE(KTFileUtils::writeFileAtomically(target, "second", 6));
    EXPECT_EQ(readFile(target), "second");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));

    // A target that cannot be replaced reports failure and leaves no temporary file behind.
    std::filesystem::create_directories(writable / "occupied");
    testing::internal::CaptureStdout();
    // A folder stands at the target, so a file cannot be moved over it. The next call fails for
    // another reason, as its parent folder does not exist.
    EXPECT_FALSE(KTFileUtils::writeFileAtomically((writable / "occupied").string(), "x", 1));
    EXPECT_FALSE(KTFileUtils::writeFileAtomically((writable / "no" / "folder").string(), "x", 1));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::filesystem::is_directory(writable / "occupied"));
    EXPECT_FALSE(std::filesystem::exists(writable / "occupied.tmp"));
}

} // namespace
