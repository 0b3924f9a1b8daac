/*
 * Checks Framework's static calls from a caller's side: HTTP requests, dialogs, permissions,
 * gallery, info text, fixed platform answers, notifications and locale. Calls that take a callback
 * do not answer on the spot; the answer waits for processFrameworkUpdates, so the tests look at
 * their variables only after pumping a frame. HTTP answers come from the worker thread and need
 * finishWorkerAndPump, which waits for the worker first. Language, the default locale and the
 * environment are shared by the whole process, so a test that changes them affects what runs after
 * it.
 */
#include "framework/core/Framework.h"
#include "framework/platform/tests/FrameworkRequestTest.h"

#include "framework/core/KTData.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/tests/LoopbackHttpServer.h"

#include <fstream>
#include <string>
#include <vector>

namespace qvutil {
namespace {

using FrameworkFacadeTest = qvtest::FrameworkRequestTest;

TEST_F(FrameworkFacadeTest, HttpAnswerIsDecodedOnTheGLThread)
{
    struct Case {
        int status;
        std::string body;
    };
    // An ordinary body, an empty one, and an error status whose body must still reach the caller.
    const Case cases[] = {{200, "{\"a\":1}"}, {200, ""}, {500, "failed"}};
    for (const Case& c : cases) {
        qvtest::LoopbackHttpServer server(qvtest::LoopbackHttpServer::response(c.status, c.body));
        int status = -1;
        std::string body;
        // The starting values -1 and 99 match no case, so a callback that never runs fails even
        // where the expected body is empty.
        unsigned long size = 99;
        Framework::httpGetRequest(server.url("/x"), [&](int answerStatus, KTData* data) {
            status = answerStatus;
            size = data->getSize();
            // An empty answer may carry a null pointer, which a string must not be built from.
            // Passing the size keeps zero bytes inside a body.
            body.assign(data->getData() != nullptr ? data->getData() : "", data->getSize());
        });
        // The callback holds references to this iteration's locals, so it must have run before the
        // loop goes on.
        finishWorkerAndPump();
        server.finish();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(size, c.body.size());
        EXPECT_EQ(body, c.body);
    }
    // A refused connection arrives as status 0.
    int status = -1;
    // Nothing is expected to listen on port 1. The callback leaves the data argument alone and
    // looks at the status.
    Framework::httpGetRequest("http://127.0.0.1:1/", [&](int answerStatus, KTData*) { status = answerStatus; });
    finishWorkerAndPump();
    EXPECT_EQ(status, 0);
}

TEST_F(FrameworkFacadeTest, AnswersComeInALaterFrame)
{
    bool consent = false;
    std::string permission;
    bool granted = false;
    bool positive = false;
    bool negative = false;
    // These two start out opposite to the expected failure answer, false and an empty path, so the
    // checks prove that the callback ran.
    bool gallery = true;
    std::string galleryPath = "x";
    Framework::displayGDPRDialog(true, false, [&](bool value) { consent = value; });
    // A null callback must be accepted and must not disturb the other answers in the same frame.
    Framework::displayGDPRDialog(true, false, nullptr);
    Framework::requestPermission("camera", "to take photos", [&](std::string name, bool value) {
        permission = name;
        granted = value;
    });
    Framework::displaySystemDialog("T", "M", "Yes", [&]() { positive = true; }, "No", [&]() { negative = true; });
    // A null texture is reported as a failed save, and that answer waits for the next frame like
    // the others.
    Framework::saveToGallery(nullptr, "album", "file", [&](bool saved, std::string path) {
        gallery = saved;
        galleryPath = path;
    });
    EXPECT_FALSE(consent);
    EXPECT_TRUE(permission.empty());
    EXPECT_FALSE(positive);
    EXPECT_TRUE(gallery);

    Framework::processFrameworkUpdates();
    EXPECT_TRUE(consent);
    EXPECT_EQ(permission, "camera");
    EXPECT_TRUE(granted);
    // Headless, the dialog answers with its default button.
    EXPECT_TRUE(positive);
    EXPECT_FALSE(negative);
    EXPECT_FALSE(gallery);
    EXPECT_EQ(galleryPath, "");

    // With an empty default button the dialog falls back to the cancel button, so the null
    // callback for the first one is not needed.
    Framework::displaySystemDialog("T", "M", "", nullptr, "No", [&]() { negative = true; });
    Framework::processFrameworkUpdates();
    EXPECT_TRUE(negative);
}

TEST_F(FrameworkFacadeTest, InfoTextListsTheTableLinesAndTheVersion)
{
    std::filesystem::path folder = root_ / "l10n";
    std::filesystem::create_directories(folder);
    // T_INFO_SUPPORT_EMAIL is left out on purpose: a key without a translation shows up as the key
    // itself in the text below.
    std::ofstream(folder / "en.strings") << "\"T_INFO_COPYRIGHT\" = \"(c) A\";\"T_INFO_VENDOR\" = \"V\";"
                                            "\"T_APPNAME\" = \"Game\";";
    LanguageParserOSXStrings parser;
    Language::setup(&parser, folder.string(), Locale::ENGLISH);
    // Read at run time, so a new version number does not break the expected text.
    const std::string version = Framework::getVersionNumber();
    EXPECT_EQ(Framework::getDefaultInfoText(""), "(c) A\nV\nGame\nT_INFO_SUPPORT_EMAIL\nv." + version + "\n\n");
    // Extra text goes after the version's blank line and is followed by a blank line of its own.
    EXPECT_EQ(Framework::getDefaultInfoText("Fonts"),
              "(c) A\nV\nGame\nT_INFO_SUPPORT_EMAIL\nv." + version + "\n\nFonts\n\n");
    Language::setup(&parser, (root_ / "none").string(), Locale::ENGLISH);
}

TEST_F(FrameworkFacadeTest, FixedAnswersOfThisPlatform)
{
    EXPECT_EQ(Framework::getLargeLiveTileSize().width, 0.0f);
    EXPECT_EQ(Framework::getMediumLiveTileSize().height, 0.0f);
    EXPECT_EQ(Framework::getViewState(), 0);
    EXPECT_EQ(Framework::getPlatform(), 5);
    EXPECT_FALSE(Framework::getAdsRequired());
    EXPECT_TRUE(Framework::getGDPRGeneralConsent());
    EXPECT_TRUE(Framework::checkPermission("anything"));
    // Features are given by number through a cast, so renumbering the enum would change what these
    // two lines test.
    EXPECT_TRUE(Framework::isFeatureSupported(static_cast<Framework::Feature>(32)));
    EXPECT_FALSE(Framework::isFeatureSupported(static_cast<Framework::Feature>(16)));
    // The installation ID must be the same on each call, while a random UUID must differ between
    // calls.
    EXPECT_EQ(Framework::getUniqueInstallationID(), Framework::getUniqueInstallationID());
    EXPECT_NE(Framework::getRandomUUID(), Framework::getRandomUUID());
}

TEST_F(FrameworkFacadeTest, ShortNotificationFormNeverRaisesTheBadge)
{
    Framework::scheduleNotification("Title", "Text", 60, "data", true);
    // Reads back the file that scheduling wrote into this test's writable folder.
    std::ifstream in(writablePath() + "notifications.plist");
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(stored.find("<key>badge</key>"), std::string::npos) << stored;
    EXPECT_NE(stored.find("<string>0</string>"), std::string::npos) << stored;
    // The search covers the whole file; this works because none of the values passed above is "1"
    // by itself.
    EXPECT_EQ(stored.find("<string>1</string>"), std::string::npos) << stored;
}

TEST_F(FrameworkFacadeTest, DefaultLocaleFollowsTheDevice)
{
    // Has to come before LC_ALL is changed, as it checks the starting value.
    EXPECT_EQ(Locale::defaultLocale, Locale("en", "EN"));
    setenv("LC_ALL", "de_AT.UTF-8", 1);
    // "de_AT.UTF-8" is split into language "de" and country "AT", and the encoding is dropped.
    // After this call defaultLocale holds the result too.
    EXPECT_EQ(Locale::getDefault(), Locale("de", "AT"));
    EXPECT_EQ(Locale::defaultLocale, Locale("de", "AT"));
    unsetenv("LC_ALL");
}

}  // namespace
}  // namespace qvutil
