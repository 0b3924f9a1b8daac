#include "framework/platform/AlertView.h"

#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTScene.h"
#include "engine/platform/KTApplication.h"
#include "engine/platform/KTEGLView.h"
#include "engine/platform/KTSDLView.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/platform/AppController.h"
#include "framework/platform/MainQueue.h"
#include "framework/platform/UrlOpener.h"
#include "framework/platform/tests/TemporaryWritableFolder.h"
#include "framework/services/dialog/DialogManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using qvplatform::AlertView;
using qvutil::Framework;

class SceneApplication : public kite::KTApplication {
public:
    bool applicationDidFinishLaunching() override
    {
        kite::KTDirector* director = kite::KTDirector::sharedDirector();
        director->setOpenGLView(kite::KTEGLView::sharedOpenGLView());
        director->runWithScene(kite::KTScene::create());
        director->drawScene();
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void applicationWillTerminate() override {}
};

kite::KTApplication* createSceneApplication(int*, int*)
{
    return new SceneApplication();
}

class Heard : public qvutil::DialogDelegate {
public:
    void onDialogButtonClicked(const std::string& moduleIdentifier, int button) override
    {
        log.push_back(moduleIdentifier + " " + std::to_string(button));
    }
    std::vector<std::string> log;
};

// A window over an empty scene; alerts are driven with the platform's own key and touch events.
class AlertViewTest : public qvtest::TemporaryWritableFolderTest {
protected:
    void SetUp() override
    {
        TemporaryWritableFolderTest::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ASHVALE_URL_OPENER", "true", 1);
        Framework::startup();
        ASSERT_TRUE(controller.didFinishLaunching(createSceneApplication, nullptr));
    }
    void TearDown() override
    {
        qvutil::DialogManager::purgeInstance();
        frames(2);
        unsetenv("ASHVALE_URL_OPENER");
        TemporaryWritableFolderTest::TearDown();
    }

    static void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            qvplatform::MainQueue::run();
            Framework::processFrameworkUpdates();
        }
    }

    // The alert on top of the top layer, or null.
    static AlertView* shownAlert()
    {
        kite::KTNode* layer = kite::KTDirector::sharedDirector()->getOverlayNode();
        if (layer == nullptr || layer->getChildrenCount() == 0) {
            return nullptr;
        }
        return dynamic_cast<AlertView*>(layer->getChildren()->lastObject());
    }

    // A key as the window hands it on (down, then up).
    static void key(int code)
    {
        kite::KTEGLView::sharedOpenGLView()->keyDown(code);
        kite::KTEGLView::sharedOpenGLView()->keyUp(code);
    }

    void tap(kite::KTNode* node)
    {
        const kite::KTPoint point = node->getParent()->convertToWorldSpace(node->getPosition());
        const kite::KTSize& window = kite::KTDirector::sharedDirector()->getWinSize();
        for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
            SDL_Event event{};
            event.type = type;
            event.tfinger.fingerId = 7;
            event.tfinger.x = point.x / window.width;
            event.tfinger.y = (window.height - point.y) / window.height;
            controller.window()->handleEvent(event);
        }
    }

    AppController controller;
};

TEST_F(AlertViewTest, SystemDialogsAnswerByKeyTouchAndController)
{
    struct Case {
        const char* how;
        std::string expected;
    };
    const std::vector<Case> cases = {{"escape", "negative"}, {"return", "positive"}, {"tap yes", "positive"},
                                     {"tap no", "negative"}, {"pad B", "negative"}, {"pad A", "positive"}};
    for (const Case& c : cases) {
        std::string answer;
        Framework::displaySystemDialog(
            "Title", "Message", "Yes", [&]() { answer = "positive"; }, "No", [&]() { answer = "negative"; });
        EXPECT_EQ(nullptr, shownAlert()) << c.how;
        frames(1);
        AlertView* alert = shownAlert();
        ASSERT_NE(nullptr, alert) << c.how;
        ASSERT_EQ(2, alert->getButtonCount());
        // The cancel button is on the left, at index 0.
        EXPECT_EQ(std::string("No"), alert->getButton(0)->getString());
        const std::string how = c.how;
        if (how == "escape") {
            key(SDLK_ESCAPE);
        } else if (how == "return") {
            key(SDLK_RETURN);
        } else if (how == "tap yes") {
            tap(alert->getButton(1));
        } else if (how == "tap no") {
            tap(alert->getButton(0));
        } else {
            alert->onGamepadButtonPressed("InputProvider", nullptr,
                                          how == "pad A" ? qvutil::InputTypes::KEY_BUTTON_A
                                                         : qvutil::InputTypes::KEY_BUTTON_B);
        }
        EXPECT_EQ(nullptr, shownAlert()) << c.how;
        EXPECT_EQ("", answer) << c.how;
        frames(1);
        EXPECT_EQ(c.expected, answer) << c.how;
    }
    // One button: either key presses it, and it is the positive one.
    std::string answer;
    Framework::displaySystemDialog("Title", "Message", "OK", [&]() { answer = "positive"; });
    frames(1);
    ASSERT_NE(nullptr, shownAlert());
    EXPECT_EQ(1, shownAlert()->getButtonCount());
    key(SDLK_ESCAPE);
    frames(1);
    EXPECT_EQ("positive", answer);
}

TEST_F(AlertViewTest, ALongMessageScrollsByLines)
{
    std::string message;
    for (int line = 0; line < 60; ++line) {
        message += "Line " + std::to_string(line) + "\n";
    }
    AlertView* alert = AlertView::create("Title", message, "Back", "");
    alert->show();
    ASSERT_GT(alert->getLineCount(), alert->getVisibleLineCount());
    EXPECT_EQ(0u, alert->getVisibleText().find("Line 0\n"));
    key(SDLK_DOWN);
    EXPECT_EQ(1u, alert->getFirstVisibleLine());
    EXPECT_EQ(0u, alert->getVisibleText().find("Line 1\n"));
    alert->scrollBy(1000);
    EXPECT_EQ(alert->getLineCount() - alert->getVisibleLineCount(), alert->getFirstVisibleLine());
    key(SDLK_UP);
    alert->scrollBy(-1000);
    EXPECT_EQ(0u, alert->getFirstVisibleLine());
    // Words wrap at the line length; a word longer than a line is cut.
    EXPECT_EQ((std::vector<std::string>{"one two", "three", "abcdefgh", "ij", ""}),
              AlertView::wrapText("one two three abcdefghij\n", 8));
    alert->dismiss();
}

// A message one line longer than the panel holds at the usual size is set smaller and shown
// whole instead of being cut.
TEST_F(AlertViewTest, AMessageThatFitsSmallerIsShownWhole)
{
    AlertView* shortAlert = AlertView::create("Title", "One line", "Back", "");
    const size_t room = shortAlert->getVisibleLineCount();
    std::string message;
    for (size_t line = 0; line <= room; ++line) {
        message += "Line " + std::to_string(line) + (line < room ? "\n" : "");
    }
    AlertView* alert = AlertView::create("Title", message, "Back", "");
    alert->show();
    EXPECT_EQ(room + 1, alert->getLineCount());
    EXPECT_GE(alert->getVisibleLineCount(), alert->getLineCount());
    EXPECT_NE(std::string::npos, alert->getVisibleText().find("Line " + std::to_string(room)));
    alert->dismiss();
}

// A window lower than the panel's title and buttons (dragged small) still shows the message, a
// line at a time.
TEST_F(AlertViewTest, AWindowTooLowForThePanelStillShowsALine)
{
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    const kite::KTSize saved = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    director->reshapeProjection(kite::KTSize(480.0f / scale, 60.0f / scale));
    AlertView* alert = AlertView::create("Title", "First line\nSecond line", "Back", "");
    director->reshapeProjection(kite::KTSize(saved.width / scale, saved.height / scale));
    ASSERT_NE(nullptr, alert);
    EXPECT_EQ(1u, alert->getVisibleLineCount());
    EXPECT_EQ(2u, alert->getLineCount());
}

// The panel hides the screen under it as the game's own popups do: nothing of the menu shows
// through the text.
TEST_F(AlertViewTest, ThePanelHidesWhatLiesUnderIt)
{
    AlertView* alert = AlertView::create("About", "Text", "Back", "");
    ASSERT_NE(nullptr, alert);
    ASSERT_NE(nullptr, alert->getChildren());
    auto* panel = dynamic_cast<kite::KTLayerColor*>(alert->getChildren()->objectAtIndex(0));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(255, panel->getOpacity());
    // The panel lies inside the dimmed screen, which alone lets the menu show.
    EXPECT_LT(alert->getOpacity(), 255);
    EXPECT_GT(panel->getContentSize().width, 0.5f * alert->getContentSize().width);
}

TEST_F(AlertViewTest, TheInformationDialogShowsAndReportsItsButtons)
{
    qvutil::DialogManager* manager = qvutil::DialogManager::sharedInstance();
    manager->init();
    Heard heard;
    manager->addDelegate(&heard, "");
    for (int key : {SDLK_RETURN, SDLK_ESCAPE}) {
        EXPECT_TRUE(manager->requestDialog(qvutil::DIALOG_REQUEST_FORCED, "InfoDialog"));
        frames(1);
        AlertView* alert = shownAlert();
        ASSERT_NE(nullptr, alert);
        EXPECT_EQ(qvutil::Language::getString("T_INFO_PRIVACY_POLICY"), alert->getButton(1)->getString());
        this->key(key);
        EXPECT_EQ(nullptr, shownAlert());
        frames(2);
    }
    // The privacy button (the action) first, then the back button.
    EXPECT_EQ((std::vector<std::string>{"InfoDialog 0", "InfoDialog 1"}), heard.log);
    manager->removeDelegate(&heard, "");
}

// The privacy policy on a desktop where no web browser opens it (the opener fails): an alert
// says so and where the page is, with one button that closes it.
TEST_F(AlertViewTest, APrivacyPolicyThatNoBrowserOpensSaysSoAndWhereItIs)
{
    // The shipped English table: the message names the page's file.
    qvutil::LanguageParserOSXStrings parser;
    const std::filesystem::path tables =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n";
    qvutil::Language::setup(&parser, tables.string(), qvutil::Locale("en", ""));
    qvutil::DialogManager* manager = qvutil::DialogManager::sharedInstance();
    manager->init();
    setenv("ASHVALE_URL_OPENER", "false", 1);
    ASSERT_TRUE(manager->requestDialog(qvutil::DIALOG_REQUEST_FORCED, "InfoDialog"));
    frames(1);
    ASSERT_NE(nullptr, shownAlert());
    key(SDLK_RETURN);
    EXPECT_EQ(nullptr, shownAlert());
    // The opener's process ends on its own; the queue hears of it then.
    AlertView* told = nullptr;
    for (int turn = 0; turn < 1000000 && told == nullptr; ++turn) {
        frames(1);
        told = shownAlert();
        std::this_thread::yield();
    }
    ASSERT_NE(nullptr, told) << "the failure is told";
    ASSERT_EQ(1, told->getButtonCount());
    EXPECT_EQ(qvutil::Language::getString("T_INFO_OK"), told->getButton(0)->getString());
    std::string shown = told->getVisibleText();
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    EXPECT_NE(std::string::npos, shown.find("privacy.html")) << "where the page is: " << shown;
    key(SDLK_ESCAPE);
    EXPECT_EQ(nullptr, shownAlert());
    qvutil::Language::setup(&parser, std::string(), qvutil::Locale("en", ""));
}

}  // namespace
