/*
 * Check how Kite object trees (dictionaries, arrays, strings) are read from and written to
 * property list files. Each test builds or loads a tree, and most flatten it with dump() so that
 * one string comparison covers contents and nesting together. File names are either full paths
 * into the test data folder or names written into the temporary bundle and found by the file
 * lookup. Factory results stay in the autorelease pool, which TearDown pops, while the ThreadSafe
 * factories hand over an object the test must release itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/KTArray.h"
#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDictionary.h"
#include "engine/base/KTInteger.h"
#include "engine/base/KTString.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/tests/TemporaryFolders.h"

using kite::KTArray;
using kite::KTDictionary;
using kite::KTObject;
using kite::KTString;
using kitetest::readFile;
using kitetest::writeFile;

namespace {

// A compact text of an engine object tree: dictionaries in entry order, arrays, quoted strings.
std::string dump(KTObject* object)
{
    // The casts decide the kind, and an object that is none of the three prints as a question
    // mark, so an unexpected leaf type makes a comparison fail instead of passing unseen.
    if (KTString* string = dynamic_cast<KTString*>(object)) {
        return "'" + std::string(string->getCString()) + "'";
    }
    std::string text;
    if (KTArray* array = dynamic_cast<KTArray*>(object)) {
        for (unsigned int i = 0; i < array->count(); ++i) {
            text += (i ? "," : "") + dump(array->objectAtIndex(i));
        }
        return "[" + text + "]";
    }
    if (KTDictionary* dictionary = dynamic_cast<KTDictionary*>(object)) {
        // allKeys() may yield null, which the loop condition tolerates, so such a dictionary
        // prints as an empty pair of braces. Keys are assumed to be strings: the static_cast would
        // be wrong for a dictionary keyed by integers.
        KTArray* keys = dictionary->allKeys();
        for (unsigned int i = 0; keys && i < keys->count(); ++i) {
            const char* key = static_cast<KTString*>(keys->objectAtIndex(i))->getCString();
            text += std::string(i ? "," : "") + key + "=" + dump(dictionary->objectForKey(key));
        }
        return "{" + text + "}";
    }
    return object ? "?" : "null";
}

// The expected object tree of nested.plist. Numbers and booleans have become strings: the real 3
// reads '3', true reads '1' and false reads '0'. The fixture also holds the keys created (a date)
// and blob (binary data), which are absent here because those two kinds do not reach the object
// tree.
const char* const kNestedDump =
    "{name='Ashvale & \"friends\" <3',count='7',negative='-12',ratio='0.5',whole='3',enabled='1',"
    "disabled='0',empty='',spaces='  padded  ',unicode='Grüße, 東京',"
    "frames=[{frame='{{0,0},{32,32}}',rotated='0'},'second',['1','2']],"
    "metadata={format='3',textureFileName='sheet.png'}}";

class KTFileUtilsLinuxTest : public kitetest::TemporaryFoldersTest {
protected:
    void TearDown() override
    {
        // The pop comes before the base class teardown, so objects a test left in the pool are
        // dealt with first. Tests on this fixture therefore need no pop of their own.
        kite::KTPoolManager::sharedPoolManager()->pop();
        TemporaryFoldersTest::TearDown();
    }

    // The data folder macro must expand to a string literal, since it is joined to the slash at
    // compile time.
    std::string fixture(const char* name) const { return std::string(ASHVALE_TEST_DATA_DIR "/") + name; }
};

TEST_F(KTFileUtilsLinuxTest, LoadsPropertyListsAsStringTrees)
{
    KTDictionary* dictionary = KTDictionary::createWithContentsOfFile(fixture("nested.plist").c_str());
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dump(dictionary), kNestedDump);

    KTArray* array = KTArray::createWithContentsOfFile(fixture("list.plist").c_str());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(dump(array), "['one','2',{three='3.25'}]");

    // Bundle-relative names resolve through the lookup.
    writeFile(bundle / "config.plist", readFile(fixture("nested.plist")));
    KTDictionary* owned = KTDictionary::createWithContentsOfFileThreadSafe("config.plist");
    ASSERT_NE(owned, nullptr);
    // A count of one means the caller holds the sole reference and no pool will drop it later,
    // hence the explicit release() below.
    EXPECT_EQ(owned->retainCount(), 1u);
    EXPECT_EQ(dump(owned), kNestedDump);
    owned->release();
    KTArray* ownedArray = KTArray::createWithContentsOfFileThreadSafe(fixture("list.plist").c_str());
    EXPECT_EQ(ownedArray->retainCount(), 1u);
    ownedArray->release();
}

TEST_F(KTFileUtilsLinuxTest, RoundTripsANestedDictionaryThroughAFile)
{
    KTDictionary* original = KTDictionary::createWithContentsOfFile(fixture("nested.plist").c_str());
    ASSERT_NE(original, nullptr);
    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "copy.plist";
    ASSERT_TRUE(original->writeToFile(path.c_str()));
    // The write goes through a neighbouring file with the suffix .tmp, which must be gone once the
    // write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    KTDictionary* copy = KTDictionary::createWithContentsOfFile(path.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dump(copy), kNestedDump);
    // Writing the reloaded copy must reproduce the first file byte for byte, so entry order and
    // number texts do not drift over repeated load and save cycles.
    const std::string firstWrite = readFile(path);
    ASSERT_TRUE(copy->writeToFile(path.c_str()));
    EXPECT_EQ(readFile(path), firstWrite);
}

// Boxed integers are skipped on writing while the rest is kept, and the write still reports
// success. The entry boxed vanishes, the list of 'a' and 1 shrinks to ['a'], and the dictionary
// with integer keys is written as an empty one because its keys are not strings.
TEST_F(KTFileUtilsLinuxTest, WritesOnlyDictionariesArraysAndStrings)
{
    KTDictionary* dictionary = KTDictionary::create();
    dictionary->setObject(KTString::create("kept"), "text");
    dictionary->setObject(kite::KTInteger::create(5), "boxed");
    KTDictionary* byNumber = KTDictionary::create();
    byNumber->setObject(KTString::create("lost"), 3);
    dictionary->setObject(byNumber, "numbered");
    KTArray* list = KTArray::create();
    list->addObject(KTString::create("a"));
    list->addObject(kite::KTInteger::create(1));
    dictionary->setObject(list, "list");

    const std::string path = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "mixed.plist";
    ASSERT_TRUE(dictionary->writeToFile(path.c_str()));
    EXPECT_EQ(dump(KTDictionary::createWithContentsOfFile(path.c_str())), "{text='kept',numbered={},list=['a']}");
}

TEST_F(KTFileUtilsLinuxTest, ReportsAFailedWrite)
{
    KTDictionary* dictionary = KTDictionary::create();
    dictionary->setObject(KTString::create("v"), "k");
    testing::internal::CaptureStdout();
    // Writing does not create missing parent folders, so this path has to fail, and the failure is
    // both returned and printed.
    EXPECT_FALSE(dictionary->writeToFile((bundle / "no" / "such" / "folder.plist").c_str()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Kite: Error: could not write"), std::string::npos);
    // A null dictionary is refused with false.
    EXPECT_FALSE(kite::KTFileUtils::sharedFileUtils()->writeToFile(nullptr, (bundle / "null.plist").string()));
}

// The factories differ in how they report failure, and callers depend on it: a dictionary from a
// file is null, while an array from a file and a dictionary from memory are valid but empty
// objects. A null check alone therefore misses a bad array file.
TEST_F(KTFileUtilsLinuxTest, MalformedOrTruncatedFilesGiveNoTree)
{
    const std::string nested = readFile(fixture("nested.plist"));
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"truncated.plist", nested.substr(0, nested.size() / 2)},
        {"cut-tag.plist", nested.substr(0, nested.size() - 4)},
        {"garbage.plist", "\x01\x02 binary junk"},
        {"empty.plist", ""},
        {"dangling-key.plist", "<plist><dict><key>a</key></dict></plist>"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        writeFile(bundle / file.name, file.content);
        // The capture spans both file loads, so an error line from either of them satisfies the
        // check that follows.
        testing::internal::CaptureStdout();
        EXPECT_EQ(KTDictionary::createWithContentsOfFile(file.name), nullptr);
        KTArray* array = KTArray::createWithContentsOfFile(file.name);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(array->count(), 0u);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Kite: Error: "), std::string::npos);

        KTDictionary* fromData = KTDictionary::createWithData(file.content.data(),
                                                              static_cast<unsigned int>(file.content.size()));
        ASSERT_NE(fromData, nullptr);
        EXPECT_EQ(fromData->count(), 0u);
    }

    // Missing files and a root of the other kind are quietly empty.
    testing::internal::CaptureStdout();
    EXPECT_EQ(KTDictionary::createWithContentsOfFile("missing.plist"), nullptr);
    EXPECT_EQ(KTArray::createWithContentsOfFile("missing.plist")->count(), 0u);
    EXPECT_EQ(KTDictionary::createWithContentsOfFile(fixture("list.plist").c_str()), nullptr);
    EXPECT_EQ(KTArray::createWithContentsOfFile(fixture("nested.plist").c_str())->count(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(KTFileUtilsLinuxTest, ParsesPropertyListsInMemory)
{
    const std::string text = "<plist><dict><key>n</key><integer>7</integer><key>b</key><true/></dict></plist>";
    KTDictionary* dictionary = KTDictionary::createWithData(text.data(), static_cast<unsigned int>(text.size()));
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dump(dictionary), "{n='7',b='1'}");
    // The leaves are strings, so the number and the flag are converted from the texts '7' and '1'
    // at the time of the call.
    EXPECT_EQ(dictionary->valueForKey("n")->intValue(), 7);
    EXPECT_TRUE(dictionary->valueForKey("b")->boolValue());
}

TEST_F(KTFileUtilsLinuxTest, ReadsStringsFromFiles)
{
    writeFile(bundle / "shader.fsh", "void main() {}\n");
    KTString* text = KTString::createWithContentsOfFile("shader.fsh");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getCString(), "void main() {}\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(KTString::createWithContentsOfFile("missing.fsh"), nullptr);
    // Ends the capture and discards its text. Googletest allows one stdout capture at a time, so
    // one left open would break the next test that starts its own.
    testing::internal::GetCapturedStdout();
}

} // namespace
