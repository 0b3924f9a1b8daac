/*
 * Exercises start-up, stored configuration, identifiers, folder creation, file reading and locale
 * choice against the real file system and the process environment. The PlatformTest fixture runs
 * Framework::startup() before each of its tests, so these rely on start-up being repeatable within
 * one process. DeviceLocaleTest does without start-up: it clears the locale variables, lets each
 * test set its own, and puts the old values back. The SDK version check needs neither fixture.
 */
#include "framework/core/Platform.h"

#include "engine/base/KTDictionary.h"
#include "engine/platform/KTFileUtils.h"
#include "framework/core/Compatibility.h"
#include "framework/core/Framework.h"
#include "framework/core/LambdaReceiver.h"
#include "framework/core/PluginRegistry.h"
#include "framework/platform/FrameworkWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>
#include <string>

namespace qvinternal {
namespace {

namespace fs = std::filesystem;

// Upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, version 4.
bool isUuid(const std::string& text)
{
    // The size test comes first so that text[14] exists. Index 14 opens the third group: 8 digits,
    // a dash, 4 digits and a dash come before it.
    if (text.size() != 36 || text[14] != '4') {
        return false;
    }
    for (size_t index = 0; index < text.size(); ++index) {
        const bool dash = index == 8 || index == 13 || index == 18 || index == 23;
        const char c = text[index];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

class PlatformTest : public ::testing::Test {
protected:
    // Runs once per test, not once per suite, so in a shared process all but the first call are
    // repeated start-ups.
    void SetUp() override { qvutil::Framework::startup(); }
};

TEST_F(PlatformTest, StartUpWritesTheSettingsFileAndCachesTheDeviceFacts)
{
    const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
    EXPECT_EQ(writable + "framework.plist", Platform::getConfigurationPath());
    ASSERT_TRUE(fs::exists(Platform::getConfigurationPath()));
    kite::KTDictionary* stored = kite::KTDictionary::createWithContentsOfFile(Platform::getConfigurationPath().c_str());
    ASSERT_NE(nullptr, stored);

    EXPECT_EQ("com.qv.ashvale", Platform::getPackageName());
    EXPECT_EQ("1.12.10", Platform::getVersionNumber());
    EXPECT_FALSE(Platform::getModelName().empty());
    EXPECT_FALSE(Platform::getVendorName().empty());
    EXPECT_EQ(writable, Platform::getExternalStorageDirectory());
    EXPECT_EQ(Platform::getExternalStorageDirectory(), Platform::getExternalImageDirectory());
    EXPECT_EQ(1.0f, Platform::getCanvasScaleFactor());
    EXPECT_GT(Platform::getSystemMemory(), 0);
    EXPECT_EQ(5, Platform::getPlatform());
    EXPECT_EQ(5, qvutil::Framework::getPlatform());
}

TEST_F(PlatformTest, ASecondStartUpChangesNothing)
{
    const std::string installation = Platform::getUniqueInstallationID();
    const int lambdaId = LambdaReceiver::sharedInstance()->getReceiverId();
    const size_t plugins = qvutil::PluginRegistry::getRegisteredPlugins().size();
    // Set between the two start-ups, so the last check shows that an in-memory value outlives the
    // second one.
    Platform::setConfigurationKey("kept", "value");

    qvutil::Framework::startup();
    EXPECT_EQ(installation, Platform::getUniqueInstallationID());
    EXPECT_EQ(1, lambdaId);
    EXPECT_EQ(lambdaId, LambdaReceiver::sharedInstance()->getReceiverId());
    EXPECT_EQ(plugins, qvutil::PluginRegistry::getRegisteredPlugins().size());
    EXPECT_EQ("value", Platform::getConfigurationKey("kept", "other"));
}

TEST_F(PlatformTest, AnAbsentKeyKeepsItsFirstDefaultInMemory)
{
    EXPECT_EQ("first", Platform::getConfigurationKey("absent.key", "first"));
    // The first read stored its default, so the key now counts as present and "second" is ignored.
    // Only an explicit set replaces it.
    EXPECT_EQ("first", Platform::getConfigurationKey("absent.key", "second"));
    Platform::setConfigurationKey("absent.key", "set");
    EXPECT_EQ("set", Platform::getConfigurationKey("absent.key", "second"));
}

TEST_F(PlatformTest, OnlyFeature32IsSupported)
{
    // Stops at bit 30 because 1 << 31 does not fit a positive int. Bit 5 gives 32, the one value
    // expected to be supported.
    for (int bit = 0; bit < 31; ++bit) {
        const int value = 1 << bit;
        EXPECT_EQ(value == 32, Platform::isFeatureSupported(qvutil::Framework::Feature{value})) << value;
    }
}

TEST_F(PlatformTest, InstallationIdIsKeptAndRandomIdentifiersAreFresh)
{
    EXPECT_TRUE(isUuid(Platform::getUniqueInstallationID()));
    EXPECT_EQ(Platform::getUniqueInstallationID(), FrameworkWrapper_getUniqueInstallationID());
    const std::string first = Platform::getRandomUUID();
    EXPECT_TRUE(isUuid(first)) << first;
    // Unlike the installation id, which reads the same on both calls above, each call here must
    // produce a new value.
    EXPECT_NE(first, Platform::getRandomUUID());
}

TEST_F(PlatformTest, CreateDictoryMakesTheFoldersBeforeEachSlash)
{
    const fs::path root = fs::path(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) / "folders";
    // Text after the last slash is taken as a file name: "a/b/c" makes a and a/b but not c, while
    // "a/b/c/" makes c too. A path with no slash succeeds and makes nothing.
    EXPECT_TRUE(Platform::createDictory((root / "a/b/c").string()));
    EXPECT_TRUE(fs::is_directory(root / "a/b"));
    EXPECT_FALSE(fs::exists(root / "a/b/c"));
    EXPECT_TRUE(Platform::createDictory((root / "a/b/c/").string()));
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    EXPECT_TRUE(Platform::createDictory("nofolder"));
    EXPECT_FALSE(fs::exists("nofolder"));

    // The temporary stream closes at the end of this statement, leaving a plain file where the
    // next call needs a folder, which makes that call fail.
    std::ofstream(root / "file") << "x";
    EXPECT_FALSE(Platform::createDictory((root / "file/inner/").string()));
}

TEST_F(PlatformTest, WholeFileReading)
{
    const fs::path path = fs::path(kite::KTFileUtils::sharedFileUtils()->getWritablePath()) / "whole.bin";
    // The explicit length 5 keeps the zero byte and what follows it; building the string from the
    // literal alone would stop after "ab". The read must likewise report 5 bytes, not 2.
    std::ofstream(path, std::ios::binary) << std::string("ab\0cd", 5);
    // Starts at -1 so that a size left unwritten would show. Failed reads must set it to 0, hence
    // the second reset further down.
    long size = -1;
    unsigned char* data = qvutil::Compatibility::readFileData(path.string(), &size, false);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(5, size);
    EXPECT_EQ(std::string("ab\0cd", 5), std::string(reinterpret_cast<char*>(data), 5));
    qvutil::Compatibility::destroyFileData(data);

    EXPECT_EQ(nullptr, qvutil::Compatibility::readFileData("", &size, false));
    EXPECT_EQ(0, size);

    kite::KTFileUtils* fileUtils = kite::KTFileUtils::sharedFileUtils();
    // Turned on beforehand so the later check can tell that a failed read leaves the popup setting
    // as it found it.
    fileUtils->setPopupNotify(true);
    size = -1;
    // Keeps anything the failed read prints out of the test log; the captured text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, qvutil::Compatibility::readFileData((path.string() + ".missing"), &size, true));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(0, size);
    EXPECT_TRUE(fileUtils->isPopupNotify());
    qvutil::Compatibility::destroyFileData(nullptr);
}

class DeviceLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied into a string before unsetenv, since the pointer from getenv may
            // not survive changes to the environment. An unset variable is saved as nullopt,
            // distinct from one set to empty text.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                // A variable that was absent at the start is removed again rather than left behind
                // as an empty one.
                unsetenv(name);
            }
        }
    }
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

TEST_F(DeviceLocaleTest, DeviceLocaleTexts)
{
    // LANGUAGE supplies the language and LANG the region, so "fr" with de_CH gives fr_CH. A region
    // in LANGUAGE wins over LANG's, and only the first entry of a colon list counts: "pt_BR:en"
    // gives pt_BR. With LANG empty or "C" the result is en_US, even when LANGUAGE is "it".
    const struct {
        const char* language;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"", "de_DE.UTF-8", "de_DE"},
        {"fr", "de_CH.UTF-8", "fr_CH"},
        {"zh_Hant_HK", "en_GB.UTF-8", "zh_TW"},
        {"", "C", "en_US"},
        {"", "", "en_US"},
        {"it", "", "en_US"},
        {"pt_BR:en", "de_DE", "pt_BR"},
    };
    for (const auto& entry : cases) {
        setenv("LANGUAGE", entry.language, 1);
        setenv("LANG", entry.lang, 1);
        EXPECT_EQ(entry.expected, Platform::getCurrentLocale()) << entry.language << " / " << entry.lang;
    }
}

TEST_F(DeviceLocaleTest, ChosenLanguageOverridesTheEnvironment)
{
    // A chosen language takes LANG's region only when LANG has the same language: "de" with de_AT
    // gives de_AT, but "ru" with en_GB gives ru_RU.
    const struct {
        const char* chosen;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"de", "de_AT.UTF-8", "de_AT"},
        {"ru", "en_GB.UTF-8", "ru_RU"},
        {"de", "", "de_DE"},
        {"en", "de_DE.UTF-8", "en_US"},
        // No choice: the environment's LANGUAGE again.
        {"", "de_DE.UTF-8", "fr_DE"},
    };
    // Stays set for all rows, so the first four show the choice beating it and the last shows it
    // taking effect again.
    setenv("LANGUAGE", "fr", 1);
    for (const auto& entry : cases) {
        setenv("LANG", entry.lang, 1);
        Platform::setPreferredLanguage(entry.chosen);
        EXPECT_EQ(entry.expected, Platform::getCurrentLocale()) << entry.chosen << " / " << entry.lang;
    }
    // The choice outlives this test and TearDown restores only environment variables, so it is
    // cleared here.
    Platform::setPreferredLanguage("");
}

TEST(CompareSDKVersionTest, ComparesWithTheSystemVersionNumerically)
{
    // The result is 1 when the system is newer than the argument and -1 when it is older. The two
    // versions lie far apart so that the outcome does not hang on the machine.
    EXPECT_EQ(1, Platform::compareSDKVersion("0.1"));
    EXPECT_EQ(-1, Platform::compareSDKVersion("99999"));
}

}  // namespace
}  // namespace qvinternal
