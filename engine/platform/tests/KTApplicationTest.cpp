/*
 * Tests how an application launches and what it reports about its surroundings. run() brings up
 * the framework, calls applicationDidFinishLaunching() and starts the main loop of the shared
 * KTDirectorCaller only if that handler returns true. The director caller outlives the application
 * object, so the fixture destroys it after each test to keep a running loop or an interval from
 * reaching the next one.
 */
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTDirectorCaller.h"
#include "engine/platform/tests/TemporaryFolders.h"
#include "framework/core/Framework.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kite {
namespace {

// Counts launches and answers the launch handler with the value it was made with.
class TestApplication : public KTApplication {
public:
    explicit TestApplication(bool accept) : accept_(accept) {}

    bool applicationDidFinishLaunching() override
    {
        ++launches;
        // The framework is up before the launch handler: its queue accepts work.
        bool ran = false;
        // The task may refer to the local flag because processFrameworkUpdates() has run it before
        // this handler returns.
        qvutil::Framework::runOnGLThread([&ran]() { ran = true; });
        qvutil::Framework::processFrameworkUpdates();
        frameworkReady = ran;
        return accept_;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void applicationWillTerminate() override {}

    int launches = 0;
    bool frameworkReady = false;

private:
    bool accept_;
};

// The framework's start-up writes its settings into the writable folder: a temporary one here.
class KTApplicationTest : public kitetest::TemporaryFoldersTest {
protected:
    void TearDown() override
    {
        // Goes before the base class takes down the temporary folders.
        KTDirectorCaller::destroy();
        kitetest::TemporaryFoldersTest::TearDown();
    }
};

TEST_F(KTApplicationTest, SharedApplicationIsTheLiveInstance)
{
    EXPECT_EQ(nullptr, KTApplication::sharedApplication());
    {
        TestApplication application(true);
        EXPECT_EQ(&application, KTApplication::sharedApplication());
    }
    EXPECT_EQ(nullptr, KTApplication::sharedApplication());
}

TEST_F(KTApplicationTest, AcceptedLaunchStartsTheMainLoop)
{
    TestApplication application(true);
    // run() returns while the loop is still marked as running: it starts the loop and leaves the
    // frames to others.
    EXPECT_EQ(0, application.run());
    EXPECT_EQ(1, application.launches);
    EXPECT_TRUE(application.frameworkReady);
    EXPECT_TRUE(KTDirectorCaller::sharedDirectorCaller()->isMainLoopRunning());
}

TEST_F(KTApplicationTest, RefusedLaunchLeavesNoMainLoop)
{
    TestApplication application(false);
    // A refused launch also returns 0, so only the state of the main loop tells the two outcomes
    // apart.
    EXPECT_EQ(0, application.run());
    EXPECT_EQ(1, application.launches);
    EXPECT_FALSE(KTDirectorCaller::sharedDirectorCaller()->isMainLoopRunning());
}

TEST_F(KTApplicationTest, AnimationIntervalReachesTheFrameDriver)
{
    TestApplication application(true);
    // The interval is counted in refreshes of 1/60 s, so 1/30 s becomes 2.
    application.setAnimationInterval(1.0 / 30);
    EXPECT_EQ(2, KTDirectorCaller::sharedDirectorCaller()->interval());
}

TEST_F(KTApplicationTest, PlatformIsLinux)
{
    TestApplication application(true);
    EXPECT_EQ(kTargetLinux, application.getTargetPlatform());
}

TEST_F(KTApplicationTest, LanguageComesFromTheUsersLocale)
{
    struct Case {
        const char* language;
        const char* lang;
        LanguageType expected;
    };
    // The first entry of LANGUAGE wins over LANG: "de_AT:en" gives German although LANG is en_US.
    // Territory, encoding and modifier do not matter, as in "ja_JP.eucJP@x", and a locale without
    // a match, such as sv_SE or C, falls back to English.
    const Case cases[] = {
        {"", "pt_BR.UTF-8", kLanguagePortuguese}, {"", "sv_SE.UTF-8", kLanguageEnglish},
        {"de_AT:en", "en_US.UTF-8", kLanguageGerman}, {"", "C", kLanguageEnglish},
        {"", "zh_CN", kLanguageChinese},          {"", "ar", kLanguageArabic},
        {"", "ja_JP.eucJP@x", kLanguageJapanese}, {"", "", kLanguageEnglish},
    };
    TestApplication application(true);
    // Both take precedence over LANG in the usual locale rules, so a value from the user's
    // environment would hide the cases.
    for (const char* name : {"LC_ALL", "LC_MESSAGES"}) {
        unsetenv(name);
    }
    for (const Case& c : cases) {
        setenv("LANGUAGE", c.language, 1);
        setenv("LANG", c.lang, 1);
        // One application serves all cases, so the environment has to be read anew at each call.
        EXPECT_EQ(c.expected, application.getCurrentLanguage()) << c.language << " / " << c.lang;
    }
}

}  // namespace
}  // namespace kite
