#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <type_traits>

#include "engine/text/KTLabelTTF.h"
#include "engine/text/KTTextFieldTTF.h"
#include "framework/core/Language.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/MultiplayerTypes.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/multiplayer/platform/LocalMatchFile.h"
#include "framework/services/multiplayer/platform/LocalMatchFolder.h"
#include "game/core/Utility.h"
#include "game/match/GameScene.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/FactionSelector.h"
#include "game/scenes/LevelButton.h"
#include "game/scenes/LevelPopup.h"
#include "game/scenes/LevelSelectionSceneOnlineMP.h"
#include "game/scenes/MatchListScene.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MultiplayerEndScene.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/tour/tests/TourDriver.h"
#include "game/scenes/tour/tests/TourPlayer.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/RenamePlayerPopup.h"

extern char** environ;

namespace ashvale {
namespace tour {
namespace {

namespace fs = std::filesystem;

constexpr unsigned long kSeed = 1;
// The two copies' pictures follow the campaign tour's, each copy in a range of its own.
constexpr int kFirstCopyFirstStop = 70;
constexpr int kSecondCopyFirstStop = 95;
// Each copy's gold, more than the stake of the map played.
constexpr int kPurse = 5000;
// How long a copy waits for the other copy's steps, in its own frames.
constexpr int kOtherCopyFrameLimit = 40000;

// One copy of the game in an online match, in a process of its own with its own writable folder
// and the match folder it shares with the other copy; started by the Tour test below.
class OnlineTourRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = std::getenv("ASHVALE_TOUR_HOME");
        const char* matches = std::getenv("ASHVALE_TOUR_MATCHES");
        if (home == nullptr || matches == nullptr) {
            GTEST_SKIP() << "started by Tour.*";
        }
        matchFolder = fs::path(matches).string() + "/";
        // The copy's own setting names the shared match folder, as a player's would.
        const fs::path writable = fs::path(home) / "data" / "ashvale";
        fs::create_directories(writable);
        std::ofstream(writable / "framework.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "<key>multiplayer.folder</key><string>"
            << matchFolder << "</string>\n</dict>\n</plist>\n";
        // Each copy reads the folder beside its frames, as the game does.
        qvplatform::LocalMatchFolder::setBackgroundReads(true);
        qvutil::MultiplayerManager::setDecodesAvatarsInBackground(true);
        // The share sheet (a mail on the desktop) opens nothing.
        setenv("ASHVALE_URL_OPENER", "true", 1);
        const char* shots = std::getenv("ASHVALE_TOUR_SHOTS");
        driver = std::make_unique<TourDriver>(home, shots != nullptr ? shots : "", kSeed);
        const bool first = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) == "First";
        driver->numberStopsFrom(first ? kFirstCopyFirstStop : kSecondCopyFirstStop);
        side = first ? "german" : "soviet";
        commander = first ? "Anna" : "Boris";
        ASSERT_TRUE(driver->start()) << driver->failure();
    }

    void TearDown() override
    {
        if (driver != nullptr) {
            EXPECT_EQ("", driver->overflowReport()) << "texts wider than their boxes";
            EXPECT_EQ("", driver->layoutReport()) << "overlapping buttons, or texts and buttons cut by the window";
        }
        driver.reset();
    }

    template <class Scene>
    Scene* reach(const std::string& name, int frameLimit)
    {
        Scene* scene = driver->waitForScene<Scene>(frameLimit);
        if (scene != nullptr && driver->waitFor([] { return !Utility::isUIBlocked(); }, 600, "the screen's entrance") &&
            driver->waitForStillButtons(600)) {
            driver->step(30);
            if constexpr (std::is_same_v<Scene, MultiplayerEndScene>) {
                // The rows of figures slide up from below the window one after another, for more
                // than a second after the buttons stand still.
                driver->step(90);
            }
            shot(name);
        }
        return driver->failure().empty() ? scene : nullptr;
    }

    void shot(const std::string& name)
    {
        driver->shot("online-" + side + "-" + name);
        if (std::getenv("ASHVALE_TOUR_DESCRIBE") != nullptr) {
            std::cout << "== " << name << "\n" << driver->describe();
        }
    }

    // A new player's purse is empty, and a match is played for the map's stake: each copy's player
    // holds gold as if bought in the shop. Not saved here: the first start's naming of the
    // commander is still to come.
    void fillPurse() { PlayerProfile::sharedInstance()->setGold(kPurse); }

    // The first match file of the shared folder that passes `match`, read as any copy reads it;
    // its id, or empty.
    std::string findMatch(const std::function<bool(const qvplatform::LocalMatchFile&)>& match) const
    {
        std::error_code error;
        for (fs::directory_iterator at(matchFolder, error), end; !error && at != end; at.increment(error)) {
            if (at->path().extension() != qvplatform::LocalMatchFile::kExtension) {
                continue;
            }
            qvplatform::LocalMatchFile file;
            if (file.read(matchFolder, at->path().stem().string(), nullptr) && match(file)) {
                return file.matchId;
            }
        }
        return std::string();
    }

    // Runs frames until the other copy has brought the shared match to where `match` holds; the
    // other copy's steps take many of this copy's frames.
    std::string waitForMatch(const std::function<bool(const qvplatform::LocalMatchFile&)>& match,
                             const std::string& what)
    {
        std::string id;
        driver->waitFor(
            [&] {
                id = findMatch(match);
                return !id.empty();
            },
            kOtherCopyFrameLimit, what);
        return id;
    }

    // The main menu's Online button opens its submenu; `key` names the submenu's button to tap.
    void openOnlineSubmenu(const char* key)
    {
        MainMenu* menu = driver->waitForScene<MainMenu>(900);
        ASSERT_NE(nullptr, menu) << driver->failure();
        ASSERT_TRUE(driver->waitFor([] { return !Utility::isUIBlocked(); }, 600, "the menu's entrance"))
            << driver->failure();
        ASSERT_TRUE(driver->tapLabel("T_GAMEMODE_ONLINE")) << driver->failure();
        ASSERT_TRUE(driver->waitFor(
            [menu] { return menu->getOnlineSubmenu() != nullptr && !Utility::isUIBlocked(); }, 600,
            "the online submenu"))
            << driver->failure();
        driver->step(10);
        shot("online-submenu");
        ASSERT_TRUE(driver->tapLabel(key)) << driver->failure();
    }

    // From the main menu as a player goes: Online, Start, a level, the side's flag and play, through
    // the loading scene's versus screen into the match. `joinAs` names the army the level popup
    // says this copy joins a waiting match as (empty: it opens a match of its own); the popup then
    // shows that side's `flag` in place of the army choice, which a join would not use.
    void playOnline(const char* flag, const std::string& opponent = std::string(), const char* joinAs = nullptr)
    {
        openOnlineSubmenu("T_GAME_ONLINE_START");
        // A new player is asked for a commander's name first: the offered one is erased and the
        // copy's own typed, the name the other player sees.
        RenamePlayerPopup* rename = nullptr;
        if (driver->poll(
                [&rename] {
                    rename = dynamic_cast<RenamePlayerPopup*>(NotificationManager::sharedInstance()->getTopPopup());
                    return rename != nullptr;
                },
                90)) {
            driver->step(30);
            for (size_t i = std::string(rename->getTextField()->getString()).size(); i > 0; --i) {
                driver->pressKey(SDLK_BACKSPACE);
            }
            driver->typeText(commander);
            driver->step(10);
            shot("rename");
            ASSERT_TRUE(driver->tap(rename->getOkButton())) << driver->failure();
        }
        ASSERT_NE(nullptr, reach<LevelSelectionSceneOnlineMP>("selection", 900)) << driver->failure();
        ASSERT_TRUE(driver->tapWhenShown([this] { return driver->findClass<LevelButton>(); }, 300, "a level button"))
            << driver->failure();
        driver->step(30);
        shot("level-popup");
        ASSERT_TRUE(driver->tapFrame("IconPlay")) << driver->failure();
        if (joinAs == nullptr) {
            ASSERT_TRUE(driver->tapFrame(flag)) << driver->failure();
        }
        driver->step(30);
        shot("faction-page");
        if (joinAs != nullptr) {
            LevelPopup* popup = driver->findClass<LevelPopup>();
            ASSERT_NE(nullptr, popup);
            ASSERT_NE(nullptr, popup->getSideLabel());
            EXPECT_TRUE(popup->getSideLabel()->isVisible());
            EXPECT_NE(std::string::npos, std::string(popup->getSideLabel()->getString())
                                             .find(qvutil::Language::getString(joinAs)))
                << "the popup names the side left free: " << popup->getSideLabel()->getString();
            EXPECT_FALSE(popup->getFactionSelector()->isVisible()) << "no army to choose";
            EXPECT_NE(nullptr, driver->findFrame(flag)) << "the flag of the side left free";
        }
        ASSERT_TRUE(driver->tapFrame("IconPlay")) << driver->failure();
        enterMatch("versus", opponent);
    }

    // The loading scene finds the match through the service and shows both players (the
    // `opponent` by name once known); its play button leads on.
    void enterMatch(const std::string& name, const std::string& opponent = std::string())
    {
        LoadingSceneGame* loading = driver->waitForScene<LoadingSceneGame>(900);
        ASSERT_NE(nullptr, loading) << driver->failure();
        ASSERT_TRUE(driver->waitFor([loading] { return loading->getFirstButton() != nullptr; }, 1800,
                                    "the versus screen's play button"))
            << driver->failure();
        driver->step(30);
        shot(name);
        EXPECT_NE(nullptr, driver->findFrame("Vs")) << "both players face each other";
        EXPECT_NE(nullptr, driver->findLabel(commander)) << "this copy's player carries the profile's name";
        if (!opponent.empty()) {
            EXPECT_NE(nullptr, driver->findLabel(opponent)) << "the other copy's player by its profile's name";
        }
        ASSERT_TRUE(driver->tap(loading->getFirstButton())) << driver->failure();
    }

    // Plays a turn by taps (each unit moves toward the enemy and attacks one in reach) and ends
    // it: the turn goes to the shared folder, and the overlay's button leads to the menu.
    void playTurn()
    {
        TourPlayer player(*driver, "online-" + side);
        ASSERT_TRUE(player.playOneTurn()) << player.failure();
        ASSERT_TRUE(driver->waitFor([this] { return driver->findFrame("IconPlay") != nullptr; }, 900,
                                    "the turn sent"))
            << driver->failure();
        driver->step(30);
        shot("turn-sent");
        ASSERT_TRUE(driver->tapFrame("IconPlay")) << driver->failure();
        ASSERT_NE(nullptr, reach<MainMenu>("menu-after-turn", 900)) << driver->failure();
    }

    // The submenu's Continue button lists this player's matches; the row's button `key` (play on
    // this player's turn, the result of an ended match) opens the only one.
    void openLobby(const char* key)
    {
        openOnlineSubmenu("T_GAME_ONLINE_CONTINUE");
        ASSERT_NE(nullptr, reach<MatchListScene>("match-list", 900)) << driver->failure();
        ASSERT_TRUE(driver->tapLabel(key)) << driver->failure();
    }

    std::unique_ptr<TourDriver> driver;
    std::string matchFolder;
    std::string side;
    std::string commander;
};

bool hasPlayers(const qvplatform::LocalMatchFile& match)
{
    return std::none_of(match.participants.begin(), match.participants.end(),
                        [](const qvplatform::LocalMatchParticipant& player) { return player.playerId.empty(); });
}

// The first copy opens the match as the Germans and moves first, then surrenders in its second turn.
TEST_F(OnlineTourRun, First)
{
    ASSERT_NE(nullptr, reach<MainMenu>("main-menu", 720)) << driver->failure();
    fillPurse();
    playOnline("ToggleFlagGermanInactive");
    ASSERT_NE(nullptr, reach<GameScene>("match", 1800)) << driver->failure();
    playTurn();

    // The Soviet copy joins and plays its turn. Meanwhile this copy looks on at the board as its
    // own turn left it, until the other copy's turn comes in; a turn already back is played at once.
    ASSERT_FALSE(waitForMatch(
                     [](const qvplatform::LocalMatchFile& match) {
                         return hasPlayers(match) && match.status == qvplatform::LocalMatchFile::STATUS_ACTIVE;
                     },
                     "the other copy joining")
                     .empty())
        << driver->failure();
    openOnlineSubmenu("T_GAME_ONLINE_CONTINUE");
    ASSERT_NE(nullptr, reach<MatchListScene>("match-list", 900)) << driver->failure();
    if (driver->findLabel("T_ONLINE_LIST_VIEW") != nullptr) {
        ASSERT_TRUE(driver->tapLabel("T_ONLINE_LIST_VIEW")) << driver->failure();
        enterMatch("versus-watch", "Boris");
        GameScene* watched = reach<GameScene>("watching", 1800);
        ASSERT_NE(nullptr, watched) << driver->failure();
        EXPECT_TRUE(watched->isWatchingTBMPMatch()) << "the board of the other copy's turn is only looked at";
        ASSERT_NE(nullptr, driver->waitForScene<LoadingSceneGame>(kOtherCopyFrameLimit)) << driver->failure();
    } else {
        ASSERT_TRUE(driver->tapLabel("T_ONLINE_LIST_PLAY")) << driver->failure();
    }
    enterMatch("versus-again", "Boris");
    // The other copy's moves and attacks replay before this turn starts.
    ASSERT_NE(nullptr, driver->waitForScene<GameScene>(1800)) << driver->failure();
    ASSERT_TRUE(driver->waitFor([] { return !Utility::isUIBlocked(); }, 3600, "the other copy's turn replayed"))
        << driver->failure();
    driver->step(30);
    shot("second-turn");
    ASSERT_TRUE(driver->tapFrame("IconPause")) << driver->failure();
    ASSERT_TRUE(driver->tapFrame("IconSurrender")) << driver->failure();
    driver->step(30);
    ASSERT_TRUE(driver->tapFrame("IconConfirm")) << driver->failure();
    ASSERT_NE(nullptr, reach<MultiplayerEndScene>("result", 1800)) << driver->failure();
    driver->step(600);
    shot("result-settled");
    EXPECT_NE(nullptr, driver->findLabel("T_MULTIPLAYER_ENDSCREEN_LOST")) << "the copy that surrendered lost";
}

// Once the first copy has moved, the second copy's match list offers its match to join. The second
// copy starts the same map: it joins the first copy's match on the side left free, the Soviets,
// whose flag its level popup shows in place of the army choice; it plays its turn and sees the
// result of the match the first copy ended.
TEST_F(OnlineTourRun, Second)
{
    ASSERT_NE(nullptr, reach<MainMenu>("main-menu", 720)) << driver->failure();
    fillPurse();
    ASSERT_FALSE(waitForMatch(
                     [](const qvplatform::LocalMatchFile& match) {
                         return match.status == qvplatform::LocalMatchFile::STATUS_OPEN && !match.data.empty();
                     },
                     "the first copy's opened match")
                     .empty())
        << driver->failure();
    openOnlineSubmenu("T_GAME_ONLINE_CONTINUE");
    ASSERT_NE(nullptr, reach<MatchListScene>("match-list-open", 900)) << driver->failure();
    EXPECT_NE(nullptr, driver->findLabel("T_ONLINE_LIST_JOIN")) << "the first copy's match, to join";
    ASSERT_TRUE(driver->tapLabel("T_ONLINE_LIST_BACK")) << driver->failure();
    playOnline("ToggleFlagSovietActive", "Anna", "T_MULTIPLAYER_ARMYNAME_SOVIETS");
    ASSERT_NE(nullptr, reach<GameScene>("match", 1800)) << driver->failure();
    playTurn();

    const std::string id = waitForMatch(
        [](const qvplatform::LocalMatchFile& match) { return match.isOver(); }, "the match ended by the first copy");
    ASSERT_FALSE(id.empty()) << driver->failure();
    // The service has seen it end, at its next look at the folder.
    ASSERT_TRUE(driver->waitFor(
        [&id] {
            qvutil::TurnbasedMatch* match = qvutil::MultiplayerManager::sharedInstance()->getMatch(id);
            return match != nullptr && match->getGameState() == qvutil::MultiplayerTypes::GAME_STATE_OVER;
        },
        kOtherCopyFrameLimit, "the service's look at the ended match"))
        << driver->failure();
    // Result leads straight to the result screen, not to the players facing each other again.
    openLobby("T_ONLINE_LIST_RESULT");
    MultiplayerEndScene* result = reach<MultiplayerEndScene>("result", 1800);
    ASSERT_NE(nullptr, result) << driver->failure();
    driver->step(600);
    shot("result-settled");
    EXPECT_NE(nullptr, driver->findLabel("T_MULTIPLAYER_ENDSCREEN_WON")) << "the other copy surrendered";
    // The share picture, which the result screen's share handler draws into the gallery.
    result->onShareButtonClicked(nullptr);
    const fs::path gallery = fs::path(std::getenv("ASHVALE_TOUR_HOME")) / "data";
    fs::path picture;
    ASSERT_TRUE(driver->waitFor(
        [&] {
            std::error_code error;
            for (fs::recursive_directory_iterator at(gallery, error), end; !error && at != end; at.increment(error)) {
                if (at->path().filename().string().rfind("Ashvale_", 0) == 0) {
                    picture = at->path();
                    return true;
                }
            }
            return false;
        },
        300, "the share picture"))
        << driver->failure();
    // The gallery's answer reaches the result screen a few frames later.
    driver->step(60);
    driver->keepPicture(picture.string(), "online-" + side + "-share");
}

// Starts one OnlineTourRun test in a child process; its id, or -1.
pid_t startCopy(const std::string& test, const std::string& home, const std::string& matches)
{
    setenv("ASHVALE_TOUR_HOME", home.c_str(), 1);
    setenv("ASHVALE_TOUR_MATCHES", matches.c_str(), 1);
    const std::string filter = "--gtest_filter=OnlineTourRun." + test;
    char* const arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                               const_cast<char*>("--gtest_color=no"), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environ);
    unsetenv("ASHVALE_TOUR_HOME");
    unsetenv("ASHVALE_TOUR_MATCHES");
    return spawned == 0 ? child : -1;
}

TEST(Tour, PlaysAnOnlineMatchBetweenTwoCopiesOnOneMatchFolder)
{
    if (std::getenv("ASHVALE_TOUR_HOME") != nullptr) {
        GTEST_SKIP() << "a run of the tour";
    }
    char pattern[] = "/tmp/ashvale-online-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const fs::path folder = pattern;
    const fs::path matches = folder / "matches";
    fs::create_directories(matches);
    pid_t copies[] = {startCopy("First", (folder / "first").string(), matches.string()),
                      startCopy("Second", (folder / "second").string(), matches.string())};
    const char* const names[] = {"the first copy", "the second copy"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(copies[i], 0) << names[i] << " did not start";
    }
    // A copy that fails ends the match for both: the other would wait for it in vain (and takes a
    // polite signal for a quit event that the driver does not read).
    for (int running = (copies[0] > 0) + (copies[1] > 0); running > 0; --running) {
        int status = 0;
        const pid_t ended = wait(&status);
        if (ended <= 0) {
            break;
        }
        const int i = ended == copies[0] ? 0 : 1;
        copies[i] = -1;
        const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(passed) << names[i] << " failed";
        if (!passed && copies[1 - i] > 0) {
            kill(copies[1 - i], SIGKILL);
        }
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace tour
} // namespace ashvale
