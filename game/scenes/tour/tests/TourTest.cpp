#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <iostream>
#include <string>

#include "engine/base/KTLogFilter.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "framework/platform/ServiceOverlay.h"
#include "game/cloud/AshvaleCloudManager.h"
#include "game/core/Utility.h"
#include "game/hud/PausePopup.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/GameScene.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/EndScene.h"
#include "game/scenes/FactionButton.h"
#include "game/scenes/FactionSelectionNode.h"
#include "game/scenes/AbstractLevelSelectionScene.h"
#include "game/scenes/AbstractLevelSelectorNode.h"
#include "game/scenes/LevelButton.h"
#include "game/scenes/LevelSelectionSceneLocalMP.h"
#include "game/scenes/LoadingSceneMenu.h"
#include "game/scenes/LevelSelectionSceneSP.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MainMenuButton.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/ShellApplication.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/tour/tests/TourDriver.h"
#include "game/scenes/tour/tests/TourPlayer.h"
#include "game/shop/ShopItem.h"
#include "game/shop/ShopData.h"
#include "game/shop/ShopScene.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/MenuButton.h"
#include "game/ui/Popup.h"
#include "game/ui/QuestPopup.h"
#include "game/ui/RankPopup.h"
#include "game/ui/RankSprite.h"
#include "game/ui/RenamePlayerPopup.h"
#include "game/ui/SettingsPopup.h"
#include "game/units/Unit.h"

extern char** environ;

namespace ashvale {
namespace tour {
namespace {

constexpr unsigned long kTourSeed = 1;
// The second run's pictures follow the first run's.
constexpr int kSecondRunFirstStop = 50;
// The window shapes' pictures come after both copies of the online tour, the run by keys after
// the window shapes'.
constexpr int kShapesRunFirstStop = 120;
constexpr int kKeysRunFirstStop = 400;
// Each shape's pictures in a range of its own.
constexpr int kShapeStops = 35;
// The desktop's window shapes, each opened at the start as `--window` opens it: the game's own
// 3:2, a 16:9 window (and fullscreen on a 16:9 display), the 4:3 of fullscreen on a 4:3 display,
// a 16:10 laptop's 1280x800, a window of 1200x700, narrower than 16:9 and wider than 16:10, as a
// desktop's windows often are, and two windows taller than 4:3, as a window on a portrait display
// or one beside another is. The offscreen driver draws into a surface of the first size only, so
// the tour does not resize a running window.
const struct {
    const char* name;
    int width;
    int height;
} kShapes[] = {{"3x2", 960, 640},     {"16x9", 1280, 720},    {"4x3", 1024, 768}, {"16x10", 1280, 800},
               {"1200x700", 1200, 700}, {"800x1000", 800, 1000}, {"600x960", 600, 960}};
// The pass-and-play map the shapes look at: larger than any window shows at once.
constexpr int kLargeMapLevel = 24665;
// The first campaign's first two levels.
constexpr int kFirstLevel = 1111;
constexpr int kSecondLevel = 1112;
// The first mission's primary objective: the depot at the valley's crossroads.
constexpr int kDepotColumn = 9;
constexpr int kDepotRow = 6;


// The runs of the tour, each in a process of its own (the application is one per process); they
// are started by the Tour test below and skip when run alone.
class TourRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("ASHVALE_TOUR_HOME");
        if (home == nullptr) {
            GTEST_SKIP() << "started by Tour.*";
        }
        const char* shots = std::getenv("ASHVALE_TOUR_SHOTS");
        driver = std::make_unique<TourDriver>(home, shots != nullptr ? shots : "", kTourSeed);
        const std::string run = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (run == "Second") {
            driver->numberStopsFrom(kSecondRunFirstStop);
        } else if (run == "Keys") {
            driver->numberStopsFrom(kKeysRunFirstStop);
            // A first start as the program makes it without --verbose, read from its first line.
            kite::KTLogFilter::setVerbose(false);
            testing::internal::CaptureStdout();
            capturingStart = true;
        } else if (run == "Shapes") {
            const char* shape = std::getenv("ASHVALE_TOUR_SHAPE");
            shapeIndex = shape != nullptr ? std::atoi(shape) : 0;
            ASSERT_TRUE(shapeIndex >= 0 && shapeIndex < int(std::size(kShapes)));
            qvplatform::WindowOptions window;
            window.width = kShapes[shapeIndex].width;
            window.height = kShapes[shapeIndex].height;
            driver->setWindowOptions(window);
            driver->numberStopsFrom(kShapesRunFirstStop + kShapeStops * shapeIndex);
        }
        ASSERT_TRUE(driver->start()) << driver->failure();
    }

    void TearDown() override
    {
        if (capturingStart) {
            testing::internal::GetCapturedStdout();
        }
        if (driver != nullptr) {
            EXPECT_EQ("", driver->overflowReport()) << "texts wider than their boxes";
            EXPECT_EQ("", driver->layoutReport()) << "overlapping buttons or texts cut by the window";
        }
        driver.reset();
    }

    // A stop: waits for the scene, lets its entrance settle and takes the picture.
    template <class Scene>
    Scene* reach(const std::string& name, int frameLimit)
    {
        Scene* scene = driver->waitForScene<Scene>(frameLimit);
        // Screens block input while they come in; a player waits for them.
        if (scene != nullptr && driver->waitFor([] { return !Utility::isUIBlocked(); }, 600, "the screen's entrance") &&
            driver->waitForStillButtons(600)) {
            driver->step(30);
            driver->shot(name);
            if (std::getenv("ASHVALE_TOUR_DESCRIBE") != nullptr) {
                std::cout << "== " << name << "\n" << driver->describe();
            }
        }
        return driver->failure().empty() ? scene : nullptr;
    }

    // The level's button on the campaign pages, when one shows.
    LevelButton* shownLevel(int levelId) const
    {
        return static_cast<LevelButton*>(driver->find([levelId](kite::KTNode* node) {
            auto* button = dynamic_cast<LevelButton*>(node);
            return button != nullptr && button->getLevelId() == levelId;
        }));
    }

    // The main menu's game-services tab; the Online mode button shows the same icon.
    kite::KTNode* servicesTab() const
    {
        kite::KTSpriteFrame* services =
            kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("IconGamecenter");
        const auto shown = [services](kite::KTNode* node) {
            auto* sprite = dynamic_cast<kite::KTSprite*>(node);
            return sprite != nullptr && sprite->isFrameDisplayed(services);
        };
        for (kite::KTNode* node : driver->findAll(shown)) {
            kite::KTNode* up = node;
            while (up != nullptr && dynamic_cast<MainMenuButton*>(up) == nullptr) {
                up = up->getParent();
            }
            if (up == nullptr) {
                return node;
            }
        }
        return nullptr;
    }

    // Taps `open`, waits for the service screen it opens, keeps its picture and closes it with
    // Escape as a desktop player would.
    bool escapeServiceScreen(const std::function<bool()>& open, const std::string& name)
    {
        if (!open() ||
            !driver->waitFor([] { return qvplatform::ServiceOverlay::isAnyShown(); }, 300, "the screen " + name)) {
            return false;
        }
        driver->step(20);
        driver->shot(name);
        driver->pressEscape();
        return driver->waitFor([] { return !qvplatform::ServiceOverlay::isAnyShown(); }, 120,
                               "Escape closing " + name);
    }

    // The quest list's closing brings the open quests' notices, one after another, each taking
    // the next touch: a player taps them away. The first one risen is kept as a picture.
    bool dismissQuestNotices(const std::string& name = std::string())
    {
        // Done once none has come for three seconds.
        int quiet = 0;
        bool pictured = name.empty();
        for (int look = 0; look < 60 && quiet < 6; ++look) {
            driver->step(30);
            QuestPopup* shown = driver->findClass<QuestPopup>();
            quiet = shown == nullptr ? quiet + 1 : 0;
            if (shown != nullptr && !pictured) {
                driver->step(QuestPopup::kSlideTime * 60.0f);
                driver->shot(name);
                pictured = true;
            }
            if (shown != nullptr) {
                driver->tap(shown);
            }
        }
        if (quiet < 6) {
            ADD_FAILURE() << "quest notices keep coming";
        }
        return quiet >= 6;
    }

    // Escape until the main menu shows.
    bool backToMainMenu()
    {
        for (int press = 0; press < 4; ++press) {
            driver->pressEscape();
            if (driver->poll(
                    [] { return dynamic_cast<MainMenu*>(kite::KTDirector::sharedDirector()->getRunningScene()) != nullptr; },
                    120)) {
                // With a pad plugged in, the menu shows the controller help once: closed.
                driver->step(150);
                if (driver->findFrame("IconCancel") != nullptr) {
                    driver->shot("controller-help");
                    driver->tapFrame("IconCancel");
                }
                return reach<MainMenu>("main-menu-again", 300) != nullptr;
            }
        }
        return false;
    }

    // From the pass-and-play selection: the small map, the gold slider moved, play, the match
    // fought to the last unit, the game-over popup and quit, back on the selection.
    bool passAndPlay()
    {
        // Quick Clash, the first level of the first page: its sides meet in the first round.
        if (!driver->tapWhenShown([this] { return driver->findClass<LevelButton>(); }, 300, "a level button")) {
            return false;
        }
        driver->step(30);
        driver->shot("pass-and-play-level-popup");
        if (!driver->tapFrame("IconPlay")) {
            return false;
        }
        kite::KTNode* knob = nullptr;
        if (!driver->waitFor([&] { return (knob = driver->findFrame("IconGoldSlider")) != nullptr; }, 300,
                             "the gold slider")) {
            return false;
        }
        driver->step(30);
        const kite::KTSize& size = knob->getContentSize();
        const kite::KTPoint from = knob->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2));
        driver->drag(from, from + kite::KTPoint(60, 0));
        driver->step(10);
        driver->shot("pass-and-play-gold");
        if (!driver->tapFrame("IconPlay")) {
            return false;
        }
        LoadingSceneGame* loading = reach<LoadingSceneGame>("pass-and-play-loading", 600);
        if (loading == nullptr ||
            !driver->waitFor([loading] { return loading->getFirstButton() != nullptr; }, 1200, "the play button")) {
            return false;
        }
        driver->pressPad(SDL_CONTROLLER_BUTTON_B);
        if (reach<GameScene>("pass-and-play-match", 900) == nullptr) {
            return false;
        }
        EXPECT_NE(nullptr, driver->findFrame("IconEndturn"));
        // The pause popup: its buttons apart, then continue.
        if (!driver->tapFrame("IconPause") ||
            !driver->waitFor([] { return dynamic_cast<PausePopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; },
                             300, "the pause popup")) {
            return false;
        }
        driver->step(40);
        driver->shot("pass-and-play-pause");
        if (!driver->tapFrame("IconCancel") ||
            !driver->waitFor([] { return NotificationManager::sharedInstance()->getTopPopup() == nullptr; }, 300,
                             "the pause popup closing")) {
            return false;
        }
        TourPlayer players(*driver, "pass-and-play");
        if (!players.playUntilOver(30)) {
            ADD_FAILURE() << players.failure();
            return false;
        }
        // The game-over popup: the winner and a new game or quit.
        if (!driver->waitFor([this] { return driver->findFrame("IconCancel") != nullptr; }, 900,
                             "the game-over popup")) {
            return false;
        }
        driver->step(60);
        driver->shot("pass-and-play-game-over");
        EXPECT_NE(nullptr, driver->findFrame("IconConfirm")) << "a new match is offered";
        return driver->tapFrame("IconCancel") &&
               reach<LevelSelectionSceneLocalMP>("pass-and-play-after-match", 900) != nullptr;
    }

    // A pass-and-play match of the large map, looked at and left by the pause menu back to the
    // selection: the match takes the window's shape and the map reaches every edge of it.
    bool lookAtMatch(const std::string& name)
    {
        if (!driver->tapWhenShown([this] { return shownLevel(kLargeMapLevel); }, 300, "the large map's button") ||
            !driver->tapFrame("IconPlay")) {
            return false;
        }
        // A new match asks for the start gold first.
        if (!driver->waitFor([this] { return driver->findFrame("IconGoldSlider") != nullptr; }, 300,
                             "the gold slider")) {
            return false;
        }
        driver->step(30);
        if (!driver->tapFrame("IconPlay")) {
            return false;
        }
        LoadingSceneGame* loading = driver->waitForScene<LoadingSceneGame>(600);
        if (loading == nullptr ||
            !driver->waitFor([loading] { return loading->getFirstButton() != nullptr; }, 1200, "the play button")) {
            return false;
        }
        driver->pressEscape();
        GameScene* match = reach<GameScene>(name + "-match", 900);
        if (match == nullptr) {
            return false;
        }
        const kite::KTSize design = kite::KTDirector::sharedDirector()->getWinSize();
        EXPECT_NEAR(float(kShapes[shapeIndex].width) / float(kShapes[shapeIndex].height), design.width / design.height,
                    0.01f)
            << "the match takes the window's shape";
        // The map's area on screen: the rectangle within its four corner tiles, wherever on the
        // window (or beyond it) the map stands, cut at the window's edges.
        HexMap* map = match->getMap();
        const auto mapArea = [map] {
            const int columns = map->getMapWidth() - 1;
            const int rows = map->getMapHeight() - 1;
            const kite::KTPoint corners[] = {TourDriver::tilePoint(map, 0, 0), TourDriver::tilePoint(map, columns, 0),
                                             TourDriver::tilePoint(map, 0, rows),
                                             TourDriver::tilePoint(map, columns, rows)};
            const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
            const float left = std::max({std::min(corners[0].x, corners[1].x), std::min(corners[2].x, corners[3].x), 0.0f});
            const float right =
                std::min({std::max(corners[0].x, corners[1].x), std::max(corners[2].x, corners[3].x), window.width});
            const float bottom = std::max({std::min(corners[0].y, corners[2].y), std::min(corners[1].y, corners[3].y), 0.0f});
            const float top =
                std::min({std::max(corners[0].y, corners[2].y), std::max(corners[1].y, corners[3].y), window.height});
            return kite::KTRect(left, bottom, right - left, top - bottom);
        };
        const kite::KTRect area = mapArea();
        EXPECT_GT(area.size.width, 0.0f);
        EXPECT_GT(area.size.height, 0.0f);
        EXPECT_EQ("", driver->repeatedRows(area)) << "rows of the window copied from the row above over the map";
        // The window resized during the match, to a wide strip, a tall one and back: each time
        // the match is laid out for the new shape at once, as one started in it.
        const int width = kShapes[shapeIndex].width;
        const int height = kShapes[shapeIndex].height;
        const struct {
            const char* name;
            int width;
            int height;
        } resized[] = {{"wide", width, height * 3 / 5}, {"tall", width * 11 / 20, height}, {"back", width, height}};
        for (const auto& shape : resized) {
            driver->resizeWindow(shape.width, shape.height);
            driver->step(45);
            const kite::KTSize now = kite::KTDirector::sharedDirector()->getWinSize();
            EXPECT_NEAR(float(shape.width) / float(shape.height), now.width / now.height, 0.01f)
                << "resized " << shape.name << ": the match takes the window's new shape";
            EXPECT_TRUE(match->getContentSize().equals(now)) << "resized " << shape.name;
            EXPECT_EQ("", driver->repeatedRows(mapArea())) << "resized " << shape.name << ": no streaks over the map";
            driver->shot(name + "-match-resized-" + shape.name);
        }
        if (!driver->tapFrame("IconPause") ||
            !driver->waitFor([] { return dynamic_cast<PausePopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; },
                             300, "the pause popup")) {
            return false;
        }
        driver->step(40);
        driver->shot(name + "-match-pause");
        // The focus on one of its icons, which says what it does.
        driver->pressKey(SDLK_LEFT);
        driver->step(10);
        EXPECT_NE(nullptr, ButtonHint::sharedInstance()->getShownFor()) << "the focused icon says what it does";
        resizeWithPopupOpen(name + "-match-pause", kShapes[shapeIndex].width, kShapes[shapeIndex].height);
        if (::testing::Test::HasFatalFailure()) {
            return false;
        }
        return driver->tapFrame("IconMenu") && driver->tapFrame("IconConfirm") &&
               reach<LevelSelectionSceneLocalMP>(name + "-pass-and-play-after-match", 900) != nullptr;
    }

    // The button that shows the icon, or null.
    MenuButton* iconButton(const std::string& icon) const
    {
        for (kite::KTNode* up = driver->findFrame(icon); up != nullptr; up = up->getParent()) {
            if (auto* button = dynamic_cast<MenuButton*>(up)) {
                return button;
            }
        }
        return nullptr;
    }

    // Where the popup's frame stands from the window's middle.
    static kite::KTPoint offsetFromMiddle(Popup* popup)
    {
        kite::KTNode* frame = popup->getFrameNode();
        const kite::KTSize& size = frame->getContentSize();
        const kite::KTPoint middle = frame->convertToWorldSpace(kite::KTPoint(size.width / 2, size.height / 2));
        const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
        return kite::KTPoint(middle.x - window.width / 2, middle.y - window.height / 2);
    }

    // The window resized to a wide strip, a tall one and back while the popup on top is open:
    // each time the popup stands whole where it stood from the middle of the window (the stops'
    // layout check finds a popup, button or hint cut by the window's edge), and a hint shown
    // stays with its button.
    void resizeWithPopupOpen(const std::string& name, int width, int height)
    {
        Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
        ASSERT_NE(nullptr, popup) << "a popup is open";
        const kite::KTPoint opened = offsetFromMiddle(popup);
        MenuButton* hinted = ButtonHint::sharedInstance()->getShownFor();
        const struct {
            const char* name;
            int width;
            int height;
        } resized[] = {{"wide", width, height * 3 / 5}, {"tall", width * 11 / 20, height}, {"back", width, height}};
        for (const auto& shape : resized) {
            driver->resizeWindow(shape.width, shape.height);
            driver->step(30);
            ASSERT_EQ(popup, NotificationManager::sharedInstance()->getTopPopup()) << shape.name;
            const kite::KTPoint offset = offsetFromMiddle(popup);
            EXPECT_NEAR(opened.x, offset.x, 1.0f) << name << " resized " << shape.name << ": the popup in the middle";
            EXPECT_NEAR(opened.y, offset.y, 1.0f) << name << " resized " << shape.name << ": the popup in the middle";
            EXPECT_EQ(hinted, ButtonHint::sharedInstance()->getShownFor()) << name << " resized " << shape.name;
            driver->shot(name + "-resized-" + shape.name);
        }
    }

    // The button that shows the focus, or null.
    MenuButton* focused() const
    {
        return static_cast<MenuButton*>(driver->find([](kite::KTNode* node) {
            auto* button = dynamic_cast<MenuButton*>(node);
            return button != nullptr && button->getHasFocus();
        }));
    }

    // Whether the focused button is `button` or holds it.
    bool focusIsOn(kite::KTNode* node) const
    {
        MenuButton* shown = focused();
        for (kite::KTNode* up = node; up != nullptr && shown != nullptr; up = up->getParent()) {
            if (up == shown) {
                return true;
            }
        }
        return false;
    }

    // Presses `key` until the focus is on what `target` finds, at most `presses` times; a player
    // looks where the focus went after each press.
    bool moveFocus(SDL_Keycode key, const std::function<kite::KTNode*()>& target, int presses, const std::string& what)
    {
        for (int press = 0; press <= presses; ++press) {
            if (kite::KTNode* node = target(); node != nullptr && focusIsOn(node)) {
                return true;
            }
            if (press < presses) {
                driver->pressKey(key);
                driver->step(10);
            }
        }
        ADD_FAILURE() << "the arrows did not bring the focus to " << what << " on " << driver->screen()
                      << "; it is on " << (focused() != nullptr ? TourDriver::className(typeid(*focused())) : "nothing");
        return false;
    }

    // Enter on the focused button, once the screen takes keys (half a second after it started).
    void confirm()
    {
        driver->step(35);
        driver->pressKey(SDLK_RETURN);
    }

    kite::KTNode* labelled(const char* key) const
    {
        kite::KTNode* label = driver->findLabel(key);
        return label != nullptr ? label->getParent() : nullptr;
    }

    // What the program printed from its first line until now, which ends the capture.
    std::string takeStartOutput()
    {
        capturingStart = false;
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<TourDriver> driver;
    int shapeIndex = 0;
    bool capturingStart = false;
};

TEST_F(TourRun, First)
{
    ASSERT_NE(nullptr, reach<SplashScene>("splash", 120)) << driver->failure();
    ASSERT_NE(nullptr, reach<MainMenu>("main-menu", 600)) << driver->failure();
    // Cloud: the game-services tabs fold out, the fourth offers cloud saving the first time; yes
    // finds the local cloud folder empty and uploads this device's saves to it.
    EXPECT_TRUE(driver->cloudFiles().empty()) << "the cloud folder holds nothing before the first upload";
    ASSERT_TRUE(driver->tapWhenShown([this] { return servicesTab(); }, 300, "the game-services tab"))
        << driver->failure();
    ASSERT_TRUE(driver->tapFrame("IconCloudSave")) << driver->failure();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findLabel("T_CLOUD_FIRST_START") != nullptr; }, 300,
                                "the cloud offer"))
        << driver->failure();
    driver->step(30);
    driver->shot("cloud-offer");
    ASSERT_TRUE(driver->tapFrame("IconConfirm")) << driver->failure();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("CloudSaved") != nullptr; }, 600, "the upload"))
        << driver->failure();
    driver->step(30);
    driver->shot("cloud-uploaded");
    EXPECT_TRUE(PlayerProfile::sharedInstance()->getCloudSaveEnabled());
    const std::vector<std::string> uploaded = driver->cloudFiles();
    EXPECT_EQ(1, std::count_if(uploaded.begin(), uploaded.end(), [](const std::string& name) {
                  return name.size() > 9 && name.compare(name.size() - 9, 9, ".snapshot") == 0;
              })) << "the upload left one snapshot in the cloud folder";
    // The end says what was done and where: the cloud folder is named, and a tick closes it.
    EXPECT_NE(nullptr, driver->findLabel("T_CLOUD_CONFLICT_STORED"));
    EXPECT_NE(nullptr, driver->find([](kite::KTNode* node) {
        auto* label = dynamic_cast<kite::KTLabelTTF*>(node);
        return label != nullptr && label->getString() != nullptr &&
               std::string(label->getString()).find(AshvaleCloudManager::getCloudFolderInUse()) != std::string::npos;
    })) << "the cloud folder is named";
    ASSERT_TRUE(driver->tapFrame("IconConfirm")) << driver->failure();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("CloudSaved") == nullptr; }, 300, "the popup closing"))
        << driver->failure();
    ASSERT_NE(nullptr, reach<MainMenu>("main-menu-after-cloud", 300)) << driver->failure();
    // Cloud saving is on: the cloud tab now opens the settings, this device's save beside the
    // cloud's. Closed with Escape, the next tap goes at once to the menu beneath, as a quick
    // player's does, while the settings' frame still shrinks away over it.
    // The tabs the offer came from are still folded out.
    ASSERT_TRUE(driver->tapFrame("IconCloudSave")) << driver->failure();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findLabel("T_CLOUD_UPLOAD") != nullptr; }, 300,
                                "the cloud settings"))
        << driver->failure();
    driver->step(60);
    driver->shot("cloud-settings");
    const std::vector<kite::KTNode*> settingsButtons = driver->findAll([](kite::KTNode* node) {
        if (dynamic_cast<MenuButton*>(node) == nullptr) {
            return false;
        }
        for (kite::KTNode* up = node->getParent(); up != nullptr; up = up->getParent()) {
            if (dynamic_cast<Popup*>(up) != nullptr) {
                return true;
            }
        }
        return false;
    });
    EXPECT_GE(settingsButtons.size(), 3u) << "upload, download, the folder and close";
    driver->pressEscape();
    for (kite::KTNode* button : settingsButtons) {
        driver->tap(button);
    }
    ASSERT_TRUE(driver->waitFor([] { return NotificationManager::sharedInstance()->getTopPopup() == nullptr; }, 300,
                                "the cloud settings closing"))
        << driver->failure();
    ASSERT_NE(nullptr, reach<MainMenu>("main-menu-after-cloud-settings", 300)) << driver->failure();
    // The profile was saved with the cloud choice, so this is no longer the first start: the
    // commander's name is not asked (the offered one stands).
    ASSERT_TRUE(driver->tapLabel("T_GAMEMODE_CAMPAIGN")) << driver->failure();
    ASSERT_NE(nullptr, reach<LevelSelectionSceneSP>("campaign-sides", 300)) << driver->failure();
    // The side's tile, at its middle: its name sits at the lower edge.
    ASSERT_TRUE(driver->tapWhenShown(
        [this] {
            kite::KTNode* name = driver->findLabel("T_MULTIPLAYER_ARMYNAME_GERMANY");
            return name != nullptr ? name->getParent() : nullptr;
        },
        300, "the German tile"))
        << driver->failure();
    // A new player is offered the tutorial first; the tour goes to the campaign.
    ASSERT_TRUE(driver->tapFrame("IconCancel")) << driver->failure();
    // Every page of the side's campaigns, swiped through as a player does and back: each page's
    // texts stay in their boxes and clear of the side's mark.
    auto* sides = dynamic_cast<AbstractLevelSelectionScene*>(kite::KTDirector::sharedDirector()->getRunningScene());
    ASSERT_TRUE(driver->poll([sides] { return sides != nullptr && sides->getLevelSelectorNode() != nullptr; }, 120));
    if (AbstractLevelSelectorNode* pager = sides->getLevelSelectorNode()) {
        driver->step(60);
        const size_t pages = pager->getCampaignBoxes().size();
        const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
        const kite::KTPoint right(window.width * 0.75f, window.height * 0.45f);
        const kite::KTPoint left(window.width * 0.25f, window.height * 0.45f);
        for (size_t page = 0; page < pages; ++page) {
            driver->shot("campaign-page-" + std::to_string(page + 1));
            if (page + 1 < pages) {
                driver->drag(right, left);
                driver->step(60);
            }
        }
        for (size_t page = 1; page < pages; ++page) {
            driver->drag(left, right);
            driver->step(40);
        }
        driver->step(30);
    }
    ASSERT_TRUE(driver->tapWhenShown([this] { return driver->findClass<LevelButton>(); }, 300, "a level button"))
        << driver->failure();
    driver->step(30);
    driver->shot("campaign-level-popup");
    ASSERT_TRUE(driver->tapFrame("IconPlay")) << driver->failure();
    LoadingSceneGame* loading = reach<LoadingSceneGame>("campaign-loading", 600);
    ASSERT_NE(nullptr, loading) << driver->failure();
    ASSERT_TRUE(driver->waitFor([loading] { return loading->getFirstButton() != nullptr; }, 1200, "the play button"))
        << driver->failure();
    driver->pressEscape();
    ASSERT_NE(nullptr, driver->waitForScene<GameScene>(900)) << driver->failure();
    // The mission opens with its briefing; the tour watches a moment, then skips it as a player may.
    driver->step(120);
    driver->shot("campaign-briefing");
    ASSERT_TRUE(driver->tapFrame("IconSkip")) << driver->failure();
    ASSERT_NE(nullptr, reach<GameScene>("campaign-match", 900)) << driver->failure();

    // The mission is won by its primary objective, the crossroads depot: the units that can
    // capture make for it and take it, the others fight what comes; the computer plays the other
    // side.
    GameScene* mission = dynamic_cast<GameScene*>(kite::KTDirector::sharedDirector()->getRunningScene());
    ASSERT_NE(nullptr, mission);
    auto* depot = dynamic_cast<Unit*>(mission->getMap()->getTile(kDepotColumn, kDepotRow)->getFirstUnit());
    ASSERT_NE(nullptr, depot) << "the depot of the first mission";
    TourPlayer commander(*driver, "campaign");
    ASSERT_TRUE(commander.playUntilOver(12, depot->getID())) << commander.failure();
    EndScene* result = reach<EndScene>("campaign-result", 1800);
    ASSERT_NE(nullptr, result) << driver->failure();
    EXPECT_FALSE(result->isLost()) << "the mission is won";
    // The count of the rewards is skipped; the menu button comes once the totals stand.
    driver->pressPad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(result->getSkipButton()->getIsEnabled()) << "pad A reached the skip button";
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconMenu") != nullptr; }, 1200, "the menu button"))
        << driver->failure();
    driver->step(30);
    EXPECT_TRUE(result->getPendingPlates().empty()) << "the skip showed every plate";
    driver->shot("campaign-result-skipped");
    ASSERT_TRUE(driver->tapFrame("IconMenu")) << driver->failure();
    ASSERT_NE(nullptr, driver->waitForScene<LoadingSceneMenu>(300)) << driver->failure();
    driver->shot("menu-loading");
    ASSERT_NE(nullptr, reach<LevelSelectionSceneSP>("campaign-after-mission", 900)) << driver->failure();
    // The next level unlocks before the player's eyes.
    ASSERT_TRUE(driver->waitFor(
        [this] { return shownLevel(kSecondLevel) != nullptr && !shownLevel(kSecondLevel)->isLocked(); }, 600,
        "the next level's unlocking"))
        << driver->failure();
    driver->step(30);
    driver->shot("campaign-next-level-unlocked");

    // Escape is the way back, one screen at a time.
    ASSERT_TRUE(backToMainMenu()) << driver->failure();
    ASSERT_TRUE(driver->tapLabel("T_GAMEMODE_PASS_AND_PLAY")) << driver->failure();
    ASSERT_NE(nullptr, reach<LevelSelectionSceneLocalMP>("pass-and-play", 300)) << driver->failure();
    ASSERT_TRUE(passAndPlay()) << driver->failure();
    ASSERT_TRUE(backToMainMenu()) << driver->failure();
}

// The profile the first run left: the name and the tutorial question are not asked again, and the
// side choice offers to continue the level last played.
TEST_F(TourRun, Second)
{
    ASSERT_NE(nullptr, reach<MainMenu>("second-main-menu", 720)) << driver->failure();
    // The settings panel and the About page, each looked at and closed with Escape.
    ASSERT_TRUE(driver->tapFrame("IconSettings")) << driver->failure();
    ASSERT_TRUE(driver->waitFor([] { return dynamic_cast<SettingsPopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; },
                                300, "the settings panel"))
        << driver->failure();
    driver->step(40);
    driver->shot("settings");
    // The match folder's question: the field shows before anything is typed, and a path typed in
    // stays under the question.
    ASSERT_TRUE(driver->tapLabel("T_OPTIONS_MATCH_FOLDER")) << driver->failure();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findLabel("T_MATCH_FOLDER_QUESTION") != nullptr; }, 300,
                                "the match folder question"))
        << driver->failure();
    driver->step(40);
    driver->shot("match-folder");
    driver->typeText("/media/shared/ashvale/matches");
    driver->step(10);
    driver->shot("match-folder-typed");
    driver->pressEscape();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findLabel("T_MATCH_FOLDER_QUESTION") == nullptr; }, 300,
                                "the match folder question closing"))
        << driver->failure();
    driver->pressEscape();
    ASSERT_TRUE(driver->waitFor([] { return NotificationManager::sharedInstance()->getTopPopup() == nullptr; }, 300,
                                "the settings panel closing"))
        << driver->failure();
    ASSERT_TRUE(driver->tapFrame("IconInfo")) << driver->failure();
    driver->step(60);
    driver->shot("about");
    driver->pressEscape();
    ASSERT_TRUE(driver->waitFor(
        [] {
            return NotificationManager::sharedInstance()->getTopPopup() == nullptr &&
                   !qvplatform::ServiceOverlay::isAnyShown();
        },
        300, "the About page closing"))
        << driver->failure();
    ASSERT_TRUE(driver->tapLabel("T_GAMEMODE_CAMPAIGN")) << driver->failure();
    LevelSelectionSceneSP* campaign = reach<LevelSelectionSceneSP>("second-campaign-sides", 300);
    ASSERT_NE(nullptr, campaign) << driver->failure();
    // The rank insignia opens the rank's card.
    ASSERT_TRUE(driver->tapWhenShown([this] { return driver->findClass<RankSprite>(); }, 300, "the rank insignia"))
        << driver->failure();
    ASSERT_TRUE(driver->waitFor([] { return dynamic_cast<RankPopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; },
                                300, "the rank card"))
        << driver->failure();
    driver->step(40);
    driver->shot("rank");
    driver->pressEscape();
    ASSERT_TRUE(driver->waitFor([] { return NotificationManager::sharedInstance()->getTopPopup() == nullptr; }, 300,
                                "the rank card closing"))
        << driver->failure();
    ASSERT_NE(nullptr, campaign->getFactionSelectionNode());
    EXPECT_NE(0, campaign->getFactionSelectionNode()->getContinueButton()->getOpacity())
        << "the level last played can be continued";
    ASSERT_TRUE(driver->tapWhenShown(
        [this] {
            kite::KTNode* name = driver->findLabel("T_MULTIPLAYER_ARMYNAME_GERMANY");
            return name != nullptr ? name->getParent() : nullptr;
        },
        300, "the German tile"))
        << driver->failure();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findClass<LevelButton>() != nullptr; }, 300,
                                "the campaign pages"))
        << driver->failure();
    EXPECT_EQ(nullptr, driver->findFrame("IconCancel")) << "the tutorial is offered once";
    driver->step(30);
    driver->shot("second-campaign-pages");
    // The mission won in the first run: its level rests as finished, the next one is open and
    // wobbles to be played.
    LevelButton* finished = shownLevel(kFirstLevel);
    LevelButton* next = shownLevel(kSecondLevel);
    ASSERT_NE(nullptr, finished);
    ASSERT_NE(nullptr, next);
    EXPECT_FALSE(finished->isLocked());
    EXPECT_FALSE(finished->isWobbling()) << "a finished level no longer asks to be played";
    EXPECT_FALSE(next->isLocked()) << "the next level is unlocked";
    EXPECT_TRUE(next->isWobbling()) << "the next level asks to be played";
    ASSERT_TRUE(backToMainMenu()) << driver->failure();
}

// A player with the keyboard alone: the arrows move the focus the pad moves, Enter confirms and
// Escape goes back. From the main menu into the first mission and back, then into a match of
// pass and play.
TEST_F(TourRun, Keys)
{
    ASSERT_NE(nullptr, reach<MainMenu>("keys-main-menu", 720)) << driver->failure();
    // A clean start tells the window it opened, and nothing else.
    const std::string start = takeStartOutput();
    EXPECT_EQ(1, std::count(start.begin(), start.end(), '\n')) << start;
    EXPECT_EQ(0u, start.find("Kite: Ashvale: a window of 960x640 pixels")) << start;
    EXPECT_EQ(nullptr, focused()) << "no focus shows before a key is pressed";
    // The first arrow shows the focus where it stands, the campaign.
    driver->pressKey(SDLK_UP);
    driver->step(10);
    ASSERT_TRUE(focusIsOn(labelled("T_GAMEMODE_CAMPAIGN"))) << driver->describe();
    ASSERT_TRUE(moveFocus(SDLK_DOWN, [this] { return labelled("T_GAMEMODE_ONLINE"); }, 1, "Online"));
    ASSERT_TRUE(moveFocus(SDLK_UP, [this] { return labelled("T_GAMEMODE_CAMPAIGN"); }, 1, "the campaign"));
    confirm();
    // The first start asks for the commander's name; Enter takes the offered one.
    ASSERT_TRUE(driver->waitFor(
        [] { return dynamic_cast<RenamePlayerPopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; },
        300, "the name popup"))
        << driver->failure();
    driver->step(40);
    driver->shot("keys-name");
    ASSERT_TRUE(focusIsOn(static_cast<RenamePlayerPopup*>(NotificationManager::sharedInstance()->getTopPopup())
                              ->getOkButton()));
    confirm();
    ASSERT_NE(nullptr, reach<LevelSelectionSceneSP>("keys-campaign-sides", 600)) << driver->failure();
    ASSERT_TRUE(moveFocus(SDLK_RIGHT, [this] { return labelled("T_MULTIPLAYER_ARMYNAME_GERMANY"); }, 3,
                          "the German side"));
    driver->shot("keys-german-side");
    confirm();
    // A new player is offered the tutorial first: the arrows reach "no".
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconCancel") != nullptr; }, 300,
                                "the tutorial question"))
        << driver->failure();
    driver->step(40);
    ASSERT_TRUE(moveFocus(SDLK_RIGHT, [this] { return driver->findFrame("IconCancel"); }, 2, "no to the tutorial"));
    confirm();
    ASSERT_TRUE(driver->waitFor([this] { return shownLevel(kFirstLevel) != nullptr; }, 300, "the campaign pages"))
        << driver->failure();
    ASSERT_TRUE(driver->waitForStillButtons(600)) << driver->failure();
    ASSERT_TRUE(moveFocus(SDLK_LEFT, [this] { return shownLevel(kFirstLevel); }, 6, "the first level"));
    driver->shot("keys-campaign-pages");
    confirm();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconPlay") != nullptr; }, 300, "the level popup"))
        << driver->failure();
    driver->step(40);
    ASSERT_TRUE(moveFocus(SDLK_RIGHT, [this] { return driver->findFrame("IconPlay"); }, 2, "play"));
    driver->shot("keys-level-popup");
    confirm();
    LoadingSceneGame* loading = driver->waitForScene<LoadingSceneGame>(600);
    ASSERT_NE(nullptr, loading) << driver->failure();
    ASSERT_TRUE(driver->waitFor([loading] { return loading->getFirstButton() != nullptr; }, 1200, "the play button"))
        << driver->failure();
    confirm();
    ASSERT_NE(nullptr, driver->waitForScene<GameScene>(900)) << driver->failure();
    // Escape skips the briefing, then opens the pause menu; its exit leaves the mission.
    driver->step(120);
    driver->pressEscape();
    ASSERT_NE(nullptr, reach<GameScene>("keys-mission", 900)) << driver->failure();
    driver->pressEscape();
    ASSERT_TRUE(driver->waitFor(
        [] { return dynamic_cast<PausePopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; }, 300,
        "the pause popup"))
        << driver->failure();
    driver->step(40);
    ASSERT_TRUE(moveFocus(SDLK_LEFT, [this] { return driver->findFrame("IconSettings"); }, 2, "the settings"));
    ASSERT_TRUE(moveFocus(SDLK_DOWN, [this] { return driver->findFrame("IconMenu"); }, 2, "exit"));
    driver->shot("keys-pause");
    confirm();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconConfirm") != nullptr; }, 300,
                                "the question whether to leave"))
        << driver->failure();
    driver->step(40);
    ASSERT_TRUE(moveFocus(SDLK_LEFT, [this] { return driver->findFrame("IconConfirm"); }, 2, "yes"));
    confirm();
    ASSERT_NE(nullptr, reach<LevelSelectionSceneSP>("keys-campaign-again", 1200)) << driver->failure();
    // Escape goes back one screen at a time, to the main menu.
    ASSERT_TRUE(backToMainMenu()) << driver->failure();
    ASSERT_TRUE(moveFocus(SDLK_DOWN, [this] { return labelled("T_GAMEMODE_PASS_AND_PLAY"); }, 3, "pass and play"));
    confirm();
    ASSERT_NE(nullptr, reach<LevelSelectionSceneLocalMP>("keys-pass-and-play", 600)) << driver->failure();
    ASSERT_TRUE(moveFocus(SDLK_LEFT, [this] { return driver->findClass<LevelButton>(); }, 6, "the first map"));
    confirm();
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconPlay") != nullptr; }, 300, "the level popup"))
        << driver->failure();
    driver->step(40);
    ASSERT_TRUE(moveFocus(SDLK_RIGHT, [this] { return driver->findFrame("IconPlay"); }, 2, "play"));
    confirm();
    // The start-gold page: the slider may stay as it is; Enter on it plays, as the play button does.
    ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconGoldSlider") != nullptr; }, 300,
                                "the gold slider"))
        << driver->failure();
    driver->step(40);
    driver->shot("keys-pass-and-play-gold");
    ASSERT_TRUE(moveFocus(SDLK_UP, [this] { return driver->findFrame("IconGoldSlider"); }, 2, "the gold slider"));
    confirm();
    loading = driver->waitForScene<LoadingSceneGame>(600);
    ASSERT_NE(nullptr, loading) << driver->failure();
    ASSERT_TRUE(driver->waitFor([loading] { return loading->getFirstButton() != nullptr; }, 1200, "the play button"))
        << driver->failure();
    confirm();
    ASSERT_NE(nullptr, reach<GameScene>("keys-pass-and-play-match", 900)) << driver->failure();
}

// One of the desktop's window shapes. The main menu's edge buttons show whole, every service
// screen (the game service's lists, the store's purchase sheet) closes with Escape, and F11 takes
// the window to fullscreen and back.
TEST_F(TourRun, Shapes)
{
    const std::string name = kShapes[shapeIndex].name;
    ASSERT_NE(nullptr, reach<MainMenu>(name + "-main-menu", 720)) << driver->failure();
    const kite::KTSize design = kite::KTDirector::sharedDirector()->getWinSize();
    // The menus are laid out for the shapes from 4:3 to 16:9: a window between them is filled,
    // one beyond them shows the nearest of them whole.
    const kite::KTSize menus = ShellApplication::designSizeForFrame(float(kShapes[shapeIndex].width),
                                                                    float(kShapes[shapeIndex].height));
    EXPECT_NEAR(menus.width / menus.height, design.width / design.height, 0.02f)
        << "the menus' design area takes the window's shape as far as they are laid out for it";
    // An icon says what it does under the mouse.
    MenuButton* settings = iconButton("IconSettings");
    ASSERT_TRUE(driver->hover(settings)) << "the settings icon";
    EXPECT_EQ(settings, ButtonHint::sharedInstance()->getShownFor()) << "the settings icon says what it does";
    driver->shot(name + "-main-menu-hint");
    // The settings popup open while the window is resized.
    ASSERT_TRUE(driver->tap(settings));
    ASSERT_TRUE(driver->waitFor(
        [] { return dynamic_cast<SettingsPopup*>(NotificationManager::sharedInstance()->getTopPopup()) != nullptr; }, 300,
        "the settings panel"))
        << driver->failure();
    driver->step(40);
    resizeWithPopupOpen(name + "-settings", kShapes[shapeIndex].width, kShapes[shapeIndex].height);
    driver->pressEscape();
    ASSERT_TRUE(driver->waitFor([] { return NotificationManager::sharedInstance()->getTopPopup() == nullptr; }, 300,
                                "the settings panel closing"))
        << driver->failure();
    ASSERT_TRUE(driver->tapWhenShown([this] { return servicesTab(); }, 300, "the game-services tab"))
        << driver->failure();
    driver->step(40);
    driver->shot(name + "-services-tabs");
    for (const char* tab : {"IconAchievements", "IconLeaderboard", "IconMenu"}) {
        EXPECT_TRUE(escapeServiceScreen([this, tab] { return driver->tapFrame(tab); }, name + "-" + tab))
            << driver->failure();
    }
    ASSERT_TRUE(driver->tapWhenShown([this] { return servicesTab(); }, 300, "the game-services tab"))
        << driver->failure();
    ASSERT_TRUE(dismissQuestNotices(name + "-quest-notice")) << driver->failure();
    ASSERT_TRUE(driver->tapLabel("T_GAMEMODE_PASS_AND_PLAY")) << driver->failure();
    // A new player is asked for a commander's name; the offered one stands.
    RenamePlayerPopup* rename = nullptr;
    ASSERT_TRUE(driver->waitFor(
        [&rename] {
            rename = dynamic_cast<RenamePlayerPopup*>(NotificationManager::sharedInstance()->getTopPopup());
            return rename != nullptr;
        },
        90, "the name popup"))
        << driver->failure();
    driver->step(30);
    driver->shot(name + "-name");
    ASSERT_TRUE(driver->tap(rename->getOkButton())) << driver->failure();
    ASSERT_NE(nullptr, reach<LevelSelectionSceneLocalMP>(name + "-pass-and-play", 300)) << driver->failure();
    ASSERT_TRUE(dismissQuestNotices()) << driver->failure();
    ASSERT_TRUE(lookAtMatch(name)) << driver->failure();
    ASSERT_TRUE(dismissQuestNotices()) << driver->failure();
    ASSERT_TRUE(driver->tapFrame("IconShop")) << driver->failure();
    ASSERT_NE(nullptr, reach<ShopScene>(name + "-shop", 600)) << driver->failure();
    // A gold pack's price button asks the store, whose sheet comes up over the shop.
    const auto goldPack = [this]() -> kite::KTNode* {
        for (kite::KTNode* node :
             driver->findAll([](kite::KTNode* n) { return dynamic_cast<ShopItem*>(n) != nullptr; })) {
            auto* item = static_cast<ShopItem*>(node);
            if (item->getItemIdentifier() != std::string(ShopItemData::kLikeItem)) {
                return item->getBuyButton();
            }
        }
        return nullptr;
    };
    EXPECT_TRUE(escapeServiceScreen([this, goldPack] { return driver->tapWhenShown(goldPack, 300, "a gold pack"); },
                                    name + "-purchase-sheet"))
        << driver->failure();
    ASSERT_TRUE(backToMainMenu()) << driver->failure();

    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(nullptr, window);
    // The offscreen surface keeps its size, as a display without a window manager keeps the
    // window's: the layout stays as it was both ways.
    for (const bool fullscreen : {true, false}) {
        driver->pressKey(SDLK_F11);
        driver->step(10);
        EXPECT_EQ(fullscreen, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) << "F11";
        const kite::KTSize after = kite::KTDirector::sharedDirector()->getWinSize();
        EXPECT_EQ(design.width, after.width) << "F11";
        EXPECT_EQ(design.height, after.height) << "F11";
    }
}

// Runs one TourRun test in a child process with the tour's folder; true when it passed.
bool runChild(const std::string& test, const std::string& home)
{
    setenv("ASHVALE_TOUR_HOME", home.c_str(), 1);
    const std::string filter = "--gtest_filter=TourRun." + test;
    char* const arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                               const_cast<char*>("--gtest_color=no"), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environ);
    unsetenv("ASHVALE_TOUR_HOME");
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One window shape's run in a folder of its own: each shape is a test of its own, so that the
// shapes run side by side.
void showsEveryScreenWholeInShape(size_t shape)
{
    if (std::getenv("ASHVALE_TOUR_HOME") != nullptr) {
        GTEST_SKIP() << "a run of the tour";
    }
    char pattern[] = "/tmp/ashvale-shapes-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string home = pattern;
    setenv("ASHVALE_TOUR_SHAPE", std::to_string(shape).c_str(), 1);
    EXPECT_TRUE(runChild("Shapes", home)) << "the run in the window shape " << kShapes[shape].name << " failed";
    unsetenv("ASHVALE_TOUR_SHAPE");
    std::filesystem::remove_all(home);
}

TEST(Tour, ShowsEveryScreenWholeInA3x2Window)
{
    showsEveryScreenWholeInShape(0);
}

TEST(Tour, ShowsEveryScreenWholeInA16x9Window)
{
    showsEveryScreenWholeInShape(1);
}

TEST(Tour, ShowsEveryScreenWholeInA4x3Window)
{
    showsEveryScreenWholeInShape(2);
}

TEST(Tour, ShowsEveryScreenWholeInA16x10Window)
{
    showsEveryScreenWholeInShape(3);
}

TEST(Tour, ShowsEveryScreenWholeInA1200x700Window)
{
    showsEveryScreenWholeInShape(4);
}

TEST(Tour, ShowsEveryScreenWholeInAn800x1000Window)
{
    showsEveryScreenWholeInShape(5);
}

TEST(Tour, ShowsEveryScreenWholeInA600x960Window)
{
    showsEveryScreenWholeInShape(6);
}

TEST(Tour, GoesIntoAMissionAndBackAndIntoAPassAndPlayMatchByKeysAlone)
{
    if (std::getenv("ASHVALE_TOUR_HOME") != nullptr) {
        GTEST_SKIP() << "a run of the tour";
    }
    char pattern[] = "/tmp/ashvale-keys-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string home = pattern;
    EXPECT_TRUE(runChild("Keys", home)) << "the run by keys failed";
    std::filesystem::remove_all(home);
}

TEST(Tour, PlaysThroughTheGameThenAgainOnTheProfileItLeft)
{
    if (std::getenv("ASHVALE_TOUR_HOME") != nullptr) {
        GTEST_SKIP() << "a run of the tour";
    }
    char pattern[] = "/tmp/ashvale-tour-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string home = pattern;
    const bool first = runChild("First", home);
    EXPECT_TRUE(first) << "the first run failed";
    if (first) {
        EXPECT_TRUE(runChild("Second", home)) << "the second run failed";
    }
    std::filesystem::remove_all(home);
}

} // namespace
} // namespace tour
} // namespace ashvale
