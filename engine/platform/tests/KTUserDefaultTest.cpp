/*
 * Checks a key-value store kept as a typed property list in the writable folder, and the move of
 * entries from an older XML file in the caches folder. Values set through the shared store reach
 * the disk on flush or when the store is purged, and reopen() makes the next access load them
 * again. A lookup also consults the XML file, taking the entry it finds into the store and out of
 * the file. The fixture gives each test empty folders.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/KTPropertyList.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/platform/tests/TemporaryFolders.h"

using kite::KTUserDefault;
using kitetest::readFile;
using kitetest::writeFile;

namespace {

class KTUserDefaultTest : public kitetest::TemporaryFoldersTest {
protected:
    // Asked for anew each time, because reopen() drops the shared store and a kept pointer would
    // dangle.
    static KTUserDefault* defaults() { return KTUserDefault::sharedUserDefault(); }

    std::filesystem::path storeFile() const { return writable / "UserDefaults.plist"; }
    std::filesystem::path oldFile() const { return caches / "UserDefault.xml"; }

    // Simulates the next run of the program: everything in memory is dropped.
    static void reopen() { KTUserDefault::purgeSharedUserDefault(); }

    // The entries are inserted as raw XML, so a caller has to pass well-formed elements.
    void writeOldFile(const std::string& entries)
    {
        writeFile(oldFile(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" + entries +
                                 "</userDefaultRoot>\n");
    }
};

TEST_F(KTUserDefaultTest, StoresEveryTypedValue)
{
    defaults()->setBoolForKey("bool", true);
    defaults()->setIntegerForKey("int", -42);
    // 0.1 has no exact binary form and differs between float and double. The exact comparisons
    // below therefore show that neither is narrowed or rounded on the way.
    defaults()->setFloatForKey("float", 0.1f);
    defaults()->setDoubleForKey("double", 0.1);
    defaults()->setStringForKey("string", "h\xC3\xA9llo <&> ");
    defaults()->setStringForKey("blank", "   ");

    EXPECT_TRUE(defaults()->getBoolForKey("bool"));
    EXPECT_EQ(defaults()->getIntegerForKey("int"), -42);
    EXPECT_EQ(defaults()->getFloatForKey("float"), 0.1f);
    EXPECT_EQ(defaults()->getDoubleForKey("double"), 0.1);
    EXPECT_EQ(defaults()->getStringForKey("string"), "h\xC3\xA9llo <&> ");

    // Values read across types as the platform's number and string objects answer them.
    EXPECT_EQ(defaults()->getStringForKey("int"), "-42");
    EXPECT_EQ(defaults()->getStringForKey("bool"), "1");
    // Reading a double as an integer drops the fraction, so 0.1 gives 0.
    EXPECT_EQ(defaults()->getIntegerForKey("double"), 0);
    defaults()->setStringForKey("numeric", " 17 apples");
    // Leading blanks are skipped and digits are read up to the first other character, which makes
    // " 17 apples" 17.
    EXPECT_EQ(defaults()->getIntegerForKey("numeric"), 17);
    EXPECT_TRUE(defaults()->getBoolForKey("numeric"));
    defaults()->setStringForKey("yes", "YES");
    // Here and for "no" the default is the opposite of the expected answer, so a word that was not
    // understood would fail.
    EXPECT_TRUE(defaults()->getBoolForKey("yes", false));
    defaults()->setStringForKey("no", "no");
    EXPECT_FALSE(defaults()->getBoolForKey("no", true));
}

TEST_F(KTUserDefaultTest, AnswersDefaultsForAbsentKeysWithoutWriting)
{
    EXPECT_FALSE(defaults()->getBoolForKey("absent"));
    EXPECT_TRUE(defaults()->getBoolForKey("absent", true));
    EXPECT_EQ(defaults()->getIntegerForKey("absent"), 0);
    EXPECT_EQ(defaults()->getIntegerForKey("absent", 5), 5);
    EXPECT_EQ(defaults()->getFloatForKey("absent", 2.5f), 2.5f);
    EXPECT_EQ(defaults()->getDoubleForKey("absent", -1.25), -1.25);
    EXPECT_EQ(defaults()->getStringForKey("absent"), "");
    EXPECT_EQ(defaults()->getStringForKey("absent", "fallback"), "fallback");
    // A null key counts as absent and gets the default.
    EXPECT_EQ(defaults()->getIntegerForKey(nullptr, 3), 3);
    // Neither a flush nor closing the store may create a file when nothing has been set.
    defaults()->flush();
    reopen();
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(KTUserDefaultTest, PersistsAcrossRuns)
{
    defaults()->setIntegerForKey("level.save.3-0", 12);
    defaults()->setStringForKey("name", "Erika");
    defaults()->setFloatForKey("volume", 0.75f);
    defaults()->flush();
    ASSERT_TRUE(std::filesystem::exists(storeFile()));
    EXPECT_FALSE(std::filesystem::exists(writable / "UserDefaults.plist.tmp"));

    // Values set after the last flush are written when the store closes.
    defaults()->setBoolForKey("late", true);
    reopen();
    EXPECT_EQ(defaults()->getIntegerForKey("level.save.3-0"), 12);
    EXPECT_EQ(defaults()->getStringForKey("name"), "Erika");
    EXPECT_EQ(defaults()->getFloatForKey("volume"), 0.75f);
    EXPECT_TRUE(defaults()->getBoolForKey("late"));

    // The store is a typed property list.
    kite::KTPropertyList stored;
    ASSERT_TRUE(kite::KTPropertyList::readFromFile(storeFile().string(), stored));
    // The dots in the key are plain characters and not a path: the value sits under its full name
    // at the top level.
    EXPECT_EQ(stored.objectForKey("level.save.3-0")->getType(), kite::KTPropertyList::Type::kInteger);
    EXPECT_EQ(stored.objectForKey("late")->getType(), kite::KTPropertyList::Type::kBoolean);
}

TEST_F(KTUserDefaultTest, DamagedStoreStartsEmpty)
{
    writeFile(storeFile(), "<plist><dict><key>half");
    // Capturing starts before this test first touches the store, because the warning comes when
    // the damaged file is loaded.
    testing::internal::CaptureStdout();
    EXPECT_EQ(defaults()->getIntegerForKey("anything", 8), 8);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Kite: Warning: user defaults in"), std::string::npos);
    // The damaged file does not block saving: the new value is written over it when the store
    // closes.
    defaults()->setIntegerForKey("anything", 9);
    reopen();
    EXPECT_EQ(defaults()->getIntegerForKey("anything"), 9);
}

TEST_F(KTUserDefaultTest, OldFileLivesInTheCachesFolder)
{
    EXPECT_EQ(KTUserDefault::getXMLFilePath(), oldFile().string());
    EXPECT_FALSE(KTUserDefault::isXMLFileExist());
    EXPECT_FALSE(KTUserDefault::createXMLFile());
    EXPECT_FALSE(KTUserDefault::isXMLFileExist());
    writeOldFile("<a>1</a>");
    EXPECT_TRUE(KTUserDefault::isXMLFileExist());
}

TEST_F(KTUserDefaultTest, MigratesOldEntriesOnFirstRead)
{
    writeOldFile("<count>12</count><flag>yes</flag><on>true</on><ratio>0.25</ratio><name>old name</name>"
                 "<blank/><kept>1</kept>");

    EXPECT_EQ(defaults()->getIntegerForKey("count", 5), 12);
    // Reading an entry moves it, so the element has left the file as soon as the lookup returns.
    EXPECT_EQ(readFile(oldFile()).find("<count>"), std::string::npos);
    // In the old file "yes" is not a true value, although a string "YES" set in the store reads as
    // true. The entry still counts as present, so the default of true is not used.
    EXPECT_FALSE(defaults()->getBoolForKey("flag", true));
    EXPECT_TRUE(defaults()->getBoolForKey("on"));
    EXPECT_EQ(defaults()->getDoubleForKey("ratio"), 0.25);
    EXPECT_EQ(defaults()->getStringForKey("name"), "old name");
    // An empty element holds no value, so the default is answered, yet the element is removed like
    // the others.
    EXPECT_EQ(defaults()->getIntegerForKey("blank", 4), 4);
    EXPECT_EQ(readFile(oldFile()).find("<blank"), std::string::npos);
    // Entries that nobody has asked for stay in the file.
    EXPECT_NE(readFile(oldFile()).find("<kept>1</kept>"), std::string::npos);

    // Migrated values are in the store for good, even when the old file changes later.
    reopen();
    // The rewritten file lacks the migrated keys, so the answers below can come only from the
    // store.
    writeOldFile("<kept>1</kept>");
    EXPECT_EQ(defaults()->getIntegerForKey("count"), 12);
    EXPECT_FALSE(defaults()->getBoolForKey("flag", true));
    EXPECT_EQ(defaults()->getStringForKey("name"), "old name");
}

TEST_F(KTUserDefaultTest, SettingAKeyDropsItsOldEntry)
{
    writeOldFile("<level>3</level><other>x</other>");
    defaults()->setIntegerForKey("level", 7);
    // The old entry goes at once. If it stayed, a later lookup could bring 3 back over the new 7.
    EXPECT_EQ(readFile(oldFile()).find("<level>"), std::string::npos);
    EXPECT_EQ(defaults()->getIntegerForKey("level"), 7);
    EXPECT_EQ(defaults()->getStringForKey("other"), "x");

    // The root has no entries left: the next lookup deletes the file.
    EXPECT_TRUE(std::filesystem::exists(oldFile()));
    EXPECT_EQ(defaults()->getStringForKey("other"), "x");
    EXPECT_FALSE(std::filesystem::exists(oldFile()));
}

TEST_F(KTUserDefaultTest, UnreadableOldFileIsLoggedAndLeftAlone)
{
    const std::string damaged = "<userDefaultRoot><count>12</count><unclosed>";
    writeFile(oldFile(), damaged);
    // Done before the capture starts, so that the exact output compared below comes from the
    // lookup alone.
    defaults()->setIntegerForKey("count", 1);
    testing::internal::CaptureStdout();
    // The lookup tries the old file even though the store has the key. The file does not parse, so
    // its 12 is not taken, and the stored 1 is answered instead of the default 5.
    EXPECT_EQ(defaults()->getIntegerForKey("count", 5), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Kite: Warning: can not read xml file\n");
    EXPECT_EQ(readFile(oldFile()), damaged);
}

} // namespace
