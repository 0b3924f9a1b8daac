/*
 * Drives the screen that closes an online match, and the shutting frame behind it, with real
 * players, profile and sprites but a connector that answers from two static values. The fixture
 * feeds one match into the multiplayer manager, ties two players to its participants and builds
 * the scene from them; building it already books gold and wins, while showing it and stepping
 * frames plays the timeline. Tests therefore set the connector's values, the purse and the
 * settlement files first, build the scene next and step time last. The last tests put the
 * background layer or the menu header straight on the fixture's own scene and measure where the
 * pieces come to rest.
 */
#include "game/scenes/MultiplayerEndScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/KTArray.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/text/KTLabelTTF.h"
#include "engine/render/KTImage.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTextureCache.h"
#include "framework/core/Framework.h"
#include "framework/extensions/SpriteSheetParser.h"
#include "framework/services/multiplayer/MultiplayerConnector.h"
#include "framework/services/multiplayer/MultiplayerManager.h"
#include "framework/services/multiplayer/TurnbasedMatch.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "game/core/Context.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/match/HumanPlayer.h"
#include "game/match/OnlineStakes.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/EndSceneBackgroundLayer.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/tests/CampaignFileBuilder.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuStatusBarTop.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/PauseOverlay.h"
#include "game/ui/tests/ControllerSceneTest.h"

namespace ashvale {
namespace {

// SetUp announces the match under this id and the stakes test pays under it too. The two have to
// agree, or create() would find no stake paid for the match it settles.
constexpr const char* kMatch = "m-end";
// One frame of a 60 Hz clock. Every time a test steps through advance() is made of whole frames,
// so nothing can be pinned down more finely than about 16.7 ms.
constexpr float kStep = 1.0f / 60;

// The online service as this screen sees it: a participant that may have left and a rematch
// that may be allowed.
class EndScreenConnector : public qvinternal::MultiplayerConnector {
public:
    explicit EndScreenConnector(const std::string& module)
        : MultiplayerConnector(module, "endscreen", "", qvinternal::PlatformData())
    {
    }
    // The calls that would reach a service do nothing, so no answer ever arrives by itself.
    // Whatever the manager or the scene should hear is delivered by the tests, through
    // onNativeCallback() or by calling the scene's listener methods.
    void login() override {}
    void logout() override {}
    void checkGames() override {}
    void startTurnBasedGame(bool, int, int, unsigned long long, int) override {}
    void requestResumableMatches() override {}
    void cancelTurnBasedGame(const std::string&) override {}
    void leaveTurnBasedGame(const std::string&) override {}
    void finishTurnBasedGame(const std::string&, unsigned long, const char*,
                             const std::vector<qvutil::MultiplayerParticipantResult*>&) override
    {
    }
    void sendTurnData(const std::string&, const std::string&, unsigned long, const char*) override {}
    void requestAvatar(const std::string&, const std::string&, bool) override {}
    int getParticipantState(const std::string&, std::string participantId) override
    {
        // While leaver() is empty it equals neither "p-local" nor "p-other", so both count as
        // present with state 2. Setting it to "p-other" turns just the opponent's state into 3.
        return participantId == leaver() ? 3 : 2;
    }
    bool canRematch(const std::string&) override { return rematch(); }
    void requestRematch(const std::string&) override {}
    std::string getPendingMatch() override { return ""; }

    // The connector is made inside the manager's factory, so the tests hold no pointer to it and
    // reach its answers through statics. The reference lets them assign directly. The value
    // outlives a test, which is why SetUp clears it.
    static std::string& leaver()
    {
        static std::string id;
        return id;
    }
    // Read anew on each canRematch() call, so a test can change the answer while a scene is
    // already running. SetUp puts it back to false.
    static bool& rematch()
    {
        static bool allowed = false;
        return allowed;
    }
};

// Keeps one match, two players and a private data directory per test. create() builds the scene
// without running it, which is enough to check the money; show() makes it the running scene, which
// the timeline and layout checks need.
class MultiplayerEndSceneTest : public test::ControllerSceneTest {
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the six X's, so the pattern has to be a writable
        // array and not a string literal.
        char pattern[] = "/tmp/ashvale-mpend-XXXXXX";
        root = mkdtemp(pattern);
        // Both variables are set before the base fixture starts, and the file utilities are purged
        // after it, so that no path remembered from an earlier test is used. Saves, settlement
        // files and shared pictures then land below root, which TearDown deletes.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        setenv("ASHVALE_URL_OPENER", "/bin/true", 1);
        ControllerSceneTest::SetUp();
        kite::KTFileUtils::purgeFileUtils();
        Utility::resetBlockCount();
        // The scenes and some tests make sprites by frame name, so the three sheets have to be in
        // the caches first. A failed ASSERT here also keeps the test body from running, as gtest
        // skips it after a fatal failure in SetUp.
        for (const char* sheet : {"gfx/hudGame", "gfx/hudGlobal", "gfx/hudMenu"}) {
            const std::string file = std::string(sheet) + ".png";
            kite::KTTexture2D* texture = kite::KTTextureCache::sharedTextureCache()->addImage(file.c_str());
            ASSERT_NE(nullptr, texture) << sheet;
            ASSERT_TRUE(qvutil::SpriteSheetParser::loadSpriteSheet(sheet, texture, 0)) << sheet;
        }
        EndScreenConnector::leaver().clear();
        EndScreenConnector::rematch() = false;
        // The type has to be registered before createModule() asks for "endscreen". The purge that
        // follows gives the test a new manager, without matches or modules of the test before.
        qvutil::MultiplayerManager::registerModuleType(std::make_shared<qvutil::MultiplayerManager::Descriptor>(
            "endscreen", [](const std::string& module, const std::string&) -> qvinternal::MultiplayerConnector* {
                return new EndScreenConnector(module);
            }));
        qvutil::MultiplayerManager::purgeInstance();
        qvutil::MultiplayerManager* manager = qvutil::MultiplayerManager::sharedInstance();
        manager->createModule("End", "endscreen", qvutil::Framework::PLATFORM_ALL);
        manager->init();
        // The match comes in the way a platform would report it: first its id with both
        // participants, then one callback for each participant's name. getMatch() finds it only
        // after that. The name "Boris" given here is also what the header test expects once the
        // opposing player has no name of his own.
        manager->onNativeCallback(24, "End", {kMatch, "0", "2", "0", "p-local", "p-other"}, 0, nullptr);
        manager->onNativeCallback(25, "End", {kMatch, "local", "p-local", "Anna", ""}, 0, nullptr);
        manager->onNativeCallback(25, "End", {kMatch, "other", "p-other", "Boris", ""}, 0, nullptr);
        match = manager->getMatch(kMatch);
        ASSERT_NE(nullptr, match);

        local = Player::createWithFraction<HumanPlayer>(PLAYER_FRACTION_GERMAN, 0, 1000, 0, 0);
        other = Player::createWithFraction<HumanPlayer>(PLAYER_FRACTION_SOVIET, 1, 1000, 0, 0);
        local->setName("Anna");
        other->setName("Boris");
        // These ids tie each player to a participant of the match. The same strings go to leaver()
        // and to payStake(), so a changed id has to be changed in all of these places.
        local->setTBMPParticipantId("p-local");
        other->setTBMPParticipantId("p-other");
        local->setKills(7);
        other->setKills(3);
        players = kite::KTArray::create();
        players->addObject(local);
        players->addObject(other);
        // The extra reference keeps the list alive across the frames a test runs; TearDown gives
        // it back.
        players->retain();
        // The list is put into the application context, and each player's own context gets that
        // one as its parent, so that a lookup starting at a player can reach it.
        Utility::getApplicationContext()->set("player.list", players);
        local->getContext()->setParent(Utility::getApplicationContext());
        other->getContext()->setParent(Utility::getApplicationContext());
        settings.gameMode = GAME_MODE_ONLINE;
    }

    // An empty scene takes over first and two frames run, so that the end screen is gone before
    // the singletons it uses are purged. The links are cleared because their lambdas may capture a
    // test's locals. The ignore flag is static and sharing a picture raises it. The directory goes
    // after the purges, and the environment is restored last.
    void TearDown() override
    {
        director->replaceScene(kite::KTScene::create());
        frame();
        frame();
        SceneLinks::mainMenu = nullptr;
        SceneLinks::loadingGame = nullptr;
        players->release();
        Utility::purgeApplicationContext();
        qvutil::MultiplayerManager::purgeInstance();
        qvutil::SocialGamingManager::purgeInstance();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        PlayerProfile::purgeInstance();
        PauseOverlay::setIgnoreFlag(false);
        Utility::resetBlockCount();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        kite::KTTextureCache::purgeSharedTextureCache();
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
        std::filesystem::remove_all(root);
        ControllerSceneTest::TearDown();
        unsetenv("ASHVALE_URL_OPENER");
        unsetenv("XDG_DATA_HOME");
    }

    // Building the scene settles the match at once: callers read gold, wins and the save file
    // right after this, without a single frame. The default level 7 suits tests without a stake;
    // the stakes test passes 51, the map it loaded.
    MultiplayerEndScene* create(bool won, float pot, bool claimed, int levelId = 7)
    {
        return MultiplayerEndScene::create(match, won, local, levelId, settings, pot, claimed);
    }

    // This device forgets that it paid and settled the match.
    void forgetSettlements()
    {
        const std::string writable = kite::KTFileUtils::sharedFileUtils()->getWritablePath();
        // Paying, settling and refunding each leave a file with one of these extensions. All cases
        // of a test use the same match, so a file left by one case would make the next find its
        // stake already paid or its reward already booked.
        for (const auto& entry : std::filesystem::directory_iterator(writable)) {
            const std::string extension = entry.path().extension().string();
            if (extension == ".settled" || extension == ".staked" || extension == ".refunded") {
                std::filesystem::remove(entry.path());
            }
        }
    }

    MultiplayerEndScene* show(bool won, float pot = 100.0f, bool claimed = false)
    {
        MultiplayerEndScene* scene = create(won, pot, claimed);
        // The method returns a value, and gtest's ASSERT macros compile only in functions
        // returning void, so a null scene is reported here without stopping.
        EXPECT_NE(nullptr, scene);
        director->replaceScene(scene);
        frame(kStep);
        return scene;
    }

    void advance(float seconds)
    {
        // Runs whole frames and rounds up: 0.42 s is 25.2 frames, so 26 run. The small threshold
        // absorbs the rounding left by repeated subtraction; without it 0.05 s could run a fourth
        // frame instead of three.
        for (; seconds > 1e-4f; seconds -= kStep) {
            frame(kStep);
        }
    }

    // Runs frames until the frame has shut and the screen's own timeline has begun.
    void untilIntro(MultiplayerEndScene* scene)
    {
        // Waits at most 120 frames, two seconds. Times given to advance() after this count from
        // the start of the screen's own timeline, not from show().
        for (int i = 0; i < 120 && !scene->isIntroStarted(); ++i) {
            frame(kStep);
        }
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(scene->isIntroStarted());
    }

    std::string root;
    qvutil::TurnbasedMatch* match = nullptr;
    Player* local = nullptr;
    Player* other = nullptr;
    kite::KTArray* players = nullptr;
    StartSettings settings;
};

TEST_F(MultiplayerEndSceneTest, RewardsFollowTheResultTheClaimAndALeaver)
{
    // Each case gives the input of create() and what it must book. potShown and potValue concern
    // the picture of the pot, which differs from the money: a claimed pot of 120 is still shown as
    // 120 although nothing is paid.
    struct Case {
        const char* name;
        bool won;
        bool claimed;
        bool leaverGone;
        float pot;
        int goldChange;
        int winsChange;
        bool saved;
        bool potShown;
        int potValue;
        bool refunded;
    };
    // The pot is rounded to whole gold, halves upwards: 120.4 pays 120, 0.4 pays 0 and 0.5 pays 1.
    // A win counts even when its pot rounds to nothing. When the opponent left, the pot reads 0
    // and the 75 spent in the match comes back instead, unless the reward was claimed before.
    const Case cases[] = {
        {"won", true, false, false, 120.4f, 120, 1, true, true, 120, false},
        {"won, claimed", true, true, false, 120.4f, 0, 0, false, true, 120, false},
        {"lost", false, false, false, 120.0f, 0, 0, false, false, 0, false},
        {"won, opponent left", true, false, true, 120.0f, 75, 1, true, true, 0, true},
        {"won, opponent left, claimed", true, true, true, 120.0f, 0, 0, false, true, 0, false},
        {"pot of 0.4", true, false, false, 0.4f, 0, 1, true, true, 0, false},
        {"pot of 0.5", true, false, false, 0.5f, 1, 1, true, true, 1, false},
    };
    // The player has spent 75 of his own gold in this match. Only the case with a departed
    // opponent and an unclaimed reward returns it.
    local->addLocalGold(-75);
    const std::string saveFile = kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndScreenConnector::leaver() = c.leaverGone ? "p-other" : "";
        // Each case needs a fresh start in this order: the settlement files go, the profile in
        // memory is dropped, its save file is deleted, and only then is a new profile made.
        // Otherwise the new profile could load the gold and wins of the case before, and the check
        // for a written save would find the old file.
        forgetSettlements();
        PlayerProfile::purgeInstance();
        std::filesystem::remove(saveFile);
        PlayerProfile* profile = PlayerProfile::sharedInstance();
        const int gold = profile->getGold();
        const int wins = profile->getWonMaps();
        MultiplayerEndScene* scene = create(c.won, c.pot, c.claimed);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(gold + c.goldChange, profile->getGold());
        EXPECT_EQ(wins + c.winsChange, profile->getWonMaps());
        EXPECT_EQ(c.saved, std::filesystem::exists(saveFile));
        EXPECT_EQ(c.refunded, scene->isRefunded());
        EXPECT_EQ(c.potShown, scene->getPotSprite() != nullptr);
        if (c.potShown) {
            EXPECT_EQ(c.potValue, scene->getPotLabel()->getValue());
        }
        EXPECT_EQ(c.won, scene->getResourceBar()->isVisible());
        // Never shown: its waiting timeline would keep it alive.
        scene->cleanup();
    }
}

// A stake goes from the purse into the match once, when its player first plays in it, and only
// what the purse holds; the pot holds what was paid, and the end settles each side once, whatever
// the match data claims.
TEST_F(MultiplayerEndSceneTest, StakesComeFromThePurseOnceAndThePotPaysWhatWasPaid)
{
    // The last number of the map entry, 50, is the stake stakeOf(51) reads back. Map 52 is left
    // out on purpose, to show a stake of 0.
    const std::vector<unsigned char> bytes = test::levelFile({{5, true, true, {{51, 1, false, 0, 200, 50}}}});
    ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "stakes.dat"));
    EXPECT_EQ(50, OnlineStakes::stakeOf(51));
    EXPECT_EQ(0, OnlineStakes::stakeOf(52)) << "an unknown level is played for nothing";
    PlayerProfile* profile = PlayerProfile::sharedInstance();

    // A purse shorter than the stake cannot start a match, and pays what it holds into one it
    // joined; each stake is taken once and given back once.
    profile->setGold(20);
    EXPECT_FALSE(OnlineStakes::canCover(51));
    EXPECT_EQ(20, OnlineStakes::payStake("short", "p-local", 51));
    EXPECT_EQ(0, OnlineStakes::payStake("short", "p-local", 51)) << "once";
    EXPECT_EQ(0, profile->getGold());
    EXPECT_EQ(20, OnlineStakes::paidStake("short", "p-local"));
    EXPECT_EQ(20, OnlineStakes::refundStake("short", "p-local"));
    EXPECT_EQ(0, OnlineStakes::refundStake("short", "p-local")) << "once";
    EXPECT_EQ(20, profile->getGold());
    profile->setGold(50);
    EXPECT_TRUE(OnlineStakes::canCover(51));

    // goldAfter is the purse once the match is settled. It begins at 500 and the stake leaves 450;
    // a win adds the pot, 450 + 130 = 580; a departed opponent brings back stake and spending, 450
    // + 50 + 75 = 575. barStart is what the gold bar shows first, the purse after the stake and
    // before the reward.
    struct Case {
        const char* name;
        bool won;
        bool claimed;
        bool leaverGone;
        int goldAfter;
        int barStart;
    };
    // This player paid 50 of the pot of 130: the other's stake of 50, and 30 from what was bought
    // during the match. A loser has paid his stake already; a winner whose opponent left gets back
    // his stake and the 75 he spent, and no pot.
    const Case cases[] = {
        {"lost", false, false, false, 450, 0},
        {"lost, the winner's data says claimed", false, true, false, 450, 0},
        {"won", true, false, false, 580, 450},
        {"won, the opponent left", true, false, true, 575, 450},
    };
    local->addLocalGold(-75);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndScreenConnector::leaver() = c.leaverGone ? "p-other" : "";
        // The files go before payStake(), which takes nothing for a match already marked as paid.
        // With the purse at 500 it takes 50, and the check of 450 makes sure that the case really
        // starts with a paid stake.
        forgetSettlements();
        profile->setGold(500);
        OnlineStakes::payStake(kMatch, "p-local", 51);
        EXPECT_EQ(450, profile->getGold());
        MultiplayerEndScene* scene = create(c.won, 130.0f, c.claimed, 51);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.goldAfter, profile->getGold());
        // The gold bar is visible to a winner only, so its first value is checked for him alone.
        if (c.won) {
            EXPECT_EQ(c.barStart, scene->getResourceLabel()->getValue());
        }
        scene->cleanup();
        // Shown again (the match list's result button): this side is settled already.
        scene = create(c.won, 130.0f, false, 51);
        ASSERT_NE(nullptr, scene);
        EXPECT_EQ(c.goldAfter, profile->getGold());
        scene->cleanup();
    }
    // The level data is shared by the whole process, so map 51 would otherwise stay loaded for the
    // tests that follow.
    LevelData::releaseLevelData();
}

TEST_F(MultiplayerEndSceneTest, TheGoldBarStartsBeforeTheRewardAndCountsUpWithTheFlight)
{
    PlayerProfile::sharedInstance()->setGold(500);
    MultiplayerEndScene* scene = show(true, 80.0f, false);
    // The profile holds 580 from the moment the scene was built, so the bar cannot simply show the
    // purse: it has to start at the amount before the reward and count up.
    EXPECT_EQ(500, scene->getResourceLabel()->getValue());
    untilIntro(scene);
    // The pot label lands at 1.328 s, the flight takes 1.2 s more.
    advance(1.4f);
    EXPECT_TRUE(scene->getBackgroundLayer()->isShaking());
    EXPECT_GT(scene->getPotSprite()->getChildrenCount(), 0u) << "sparks";
    // This reaches 2.7 s, past the end of the flight at 1.328 + 1.2 = 2.528 s, when the bar must
    // show 500 + 80.
    advance(1.3f);
    EXPECT_EQ(580, scene->getResourceLabel()->getValue());
    // The bar comes down by its middle piece's height.
    kite::KTSprite* middle = kite::KTSprite::createWithSpriteFrameName("CurrencyInfoGermanMiddle");
    EXPECT_NEAR(320.0f - 5.0f - middle->getContentSize().height - PlayerProfile::sharedInstance()->getButtonBorderUD(),
                scene->getResourceBar()->getPositionY(), 0.01f);
}

TEST_F(MultiplayerEndSceneTest, AClaimedPotAppearsWithoutSparksShakeOrFlight)
{
    PlayerProfile::sharedInstance()->setGold(500);
    MultiplayerEndScene* scene = show(true, 80.0f, true);
    untilIntro(scene);
    // Flying gold would be added to the scene as further children, so an unchanged count after the
    // landing time shows that none set off.
    const unsigned int children = scene->getChildrenCount();
    advance(1.4f);
    EXPECT_FALSE(scene->getBackgroundLayer()->isShaking());
    EXPECT_EQ(0u, scene->getPotSprite()->getChildrenCount());
    EXPECT_EQ(children, scene->getChildrenCount());
    EXPECT_NEAR(1.0f, scene->getPotLabel()->getScale(), 1e-4f);
    // At 2.9 s an unclaimed pot would have finished counting up, so a bar still at 500 means that
    // it never will.
    advance(1.5f);
    EXPECT_EQ(500, scene->getResourceLabel()->getValue());
}

TEST_F(MultiplayerEndSceneTest, ButtonsWakeAt3577MillisecondsWithTheirFocusLinks)
{
    struct Case {
        const char* name;
        bool won;
        bool rematch;
    };
    for (const Case& c : {Case{"won, no rematch", true, false}, Case{"won, replay", true, true},
                          Case{"lost, no rematch", false, false}, Case{"lost, rematch", false, true}}) {
        SCOPED_TRACE(c.name);
        // The answer has to stand before the scene is built, because the extra button must be
        // there when the others wake.
        EndScreenConnector::rematch() = c.rematch;
        MultiplayerEndScene* scene = show(c.won);
        untilIntro(scene);
        // 3.55 s lies 27 ms before the waking time and the 3.6 s reached below lies 23 ms after
        // it. Both gaps are longer than a frame, so being one frame off at the start of the intro
        // does not upset the checks.
        advance(3.55f);
        MenuButton* menu = scene->getMenuButton();
        MenuButton* lobby = scene->getLobbyButton();
        EXPECT_FALSE(menu->getIsEnabled());
        EXPECT_FALSE(lobby->getIsEnabled());
        EXPECT_FALSE(scene->getOpenGamesBadge()->isVisible());
        advance(0.05f);
        EXPECT_TRUE(menu->getIsEnabled());
        EXPECT_TRUE(lobby->getIsEnabled());
        EXPECT_TRUE(scene->getOpenGamesBadge()->isVisible());
        EXPECT_EQ(lobby, menu->getNextFocusRight());
        EXPECT_EQ(menu, lobby->getNextFocusLeft());
        // No pad is plugged in: the menu button waits as the selection to come.
        EXPECT_EQ(menu, scene->getControlHandler()->getPendingSelection());
        // A winner may get the replay button and a loser the rematch button, never both. Without a
        // rematch this is null, and the lobby button must then lead nowhere downwards.
        MenuButton* extra = c.won ? scene->getReplayButton() : scene->getRematchButton();
        EXPECT_EQ(c.won && c.rematch, scene->getReplayButton() != nullptr);
        EXPECT_EQ(!c.won && c.rematch, scene->getRematchButton() != nullptr);
        EXPECT_EQ(extra, lobby->getNextFocusDown());
        // The two extra buttons sit in different places, so their links differ. Down from the
        // lobby button reaches either one, but the way back is up from the replay and right from
        // the rematch, and only the rematch is also reached by going down from the menu button.
        if (extra != nullptr) {
            EXPECT_TRUE(extra->getIsEnabled());
            EXPECT_EQ(lobby, c.won ? extra->getNextFocusUp() : extra->getNextFocusRight());
            EXPECT_EQ(menu, extra->getNextFocusLeft());
            EXPECT_EQ(c.won ? nullptr : extra, menu->getNextFocusDown());
        }
        // In the window, beside the borders.
        const float border = PlayerProfile::sharedInstance()->getButtonBorderLR();
        EXPECT_NEAR(menu->getContentSize().width + border, menu->getPositionX(), 0.01f);
        EXPECT_NEAR(480.0f - lobby->getContentSize().width - border, lobby->getPositionX(), 0.01f);
    }
}

// Once the intro has settled, the four statistic rows and the loser's rematch button lie whole
// inside the window, at the won and the lost split.
TEST_F(MultiplayerEndSceneTest, StatisticsAndTheRematchButtonStayInsideTheWindow)
{
    // Converts two opposite corners to the window's coordinates, so that the scale and position of
    // every parent count. Taking the smaller and larger value keeps the check right for a node
    // mirrored by a negative scale. The window is 480 by 320 points.
    const auto expectInside = [](kite::KTNode* node, const std::string& what) {
        const kite::KTSize& size = node->getContentSize();
        const kite::KTPoint low = node->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
        const kite::KTPoint high = node->convertToWorldSpace(kite::KTPoint(size.width, size.height));
        EXPECT_GE(std::min(low.x, high.x), 0.0f) << what;
        EXPECT_GE(std::min(low.y, high.y), 0.0f) << what;
        EXPECT_LE(std::max(low.x, high.x), 480.0f) << what;
        EXPECT_LE(std::max(low.y, high.y), 320.0f) << what;
    };
    EndScreenConnector::rematch() = true;
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        MultiplayerEndScene* scene = show(won);
        untilIntro(scene);
        advance(4.0f);
        ASSERT_EQ(4u, scene->getStatisticRows().size());
        for (size_t row = 0; row < scene->getStatisticRows().size(); ++row) {
            // The parts are measured one by one, since a child can reach beyond the content size
            // of the row that holds it.
            kite::KTArray* parts = scene->getStatisticRows()[row]->getChildren();
            for (unsigned int i = 0; i < parts->count(); ++i) {
                expectInside(static_cast<kite::KTNode*>(parts->objectAtIndex(i)),
                             "row " + std::to_string(row) + " part " + std::to_string(i));
            }
        }
        if (!won) {
            ASSERT_NE(nullptr, scene->getRematchButton());
            expectInside(scene->getRematchButton(), "rematch button");
        }
    }
}

// The header shows both players whole, side by side in its band: each picture inside the window,
// each name inside its plate (a long one smaller), the plates clear of the pictures, of each other
// and of the winner's gold bar; an opponent the match's side does not name is named from the
// match. The open matches' badge stands clear of the button that leads on.
TEST_F(MultiplayerEndSceneTest, TheHeaderShowsBothPlayersWholeAndTheBadgeClearOfItsButton)
{
    const auto box = [](kite::KTNode* node) {
        const kite::KTSize& size = node->getContentSize();
        const kite::KTPoint low = node->convertToWorldSpace(kite::KTPoint(0.0f, 0.0f));
        const kite::KTPoint high = node->convertToWorldSpace(kite::KTPoint(size.width, size.height));
        return kite::KTRect(std::min(low.x, high.x), std::min(low.y, high.y), std::abs(high.x - low.x),
                            std::abs(high.y - low.y));
    };
    // Both comparisons allow half a point for rounding. Here the inner box may stick out by that
    // much on each side; below, two boxes count as apart when they overlap by no more than that
    // along one axis, such as one ending at 100.4 and the next starting at 100.
    const auto within = [](const kite::KTRect& inner, const kite::KTRect& outer) {
        return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
               inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    };
    const auto apart = [](const kite::KTRect& a, const kite::KTRect& b) {
        return a.getMaxX() <= b.getMinX() + 0.5f || b.getMaxX() <= a.getMinX() + 0.5f ||
               a.getMaxY() <= b.getMinY() + 0.5f || b.getMaxY() <= a.getMinY() + 0.5f;
    };
    const kite::KTRect window(0.0f, 0.0f, 480.0f, 320.0f);
    // The long name cannot fit its plate at full size and so forces the label to shrink. The empty
    // one forces the fallback to the name the match carries.
    local->setName("Oberleutnant Friedrich von Kessler");
    other->setName("");
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        MultiplayerEndScene* scene = show(won);
        untilIntro(scene);
        advance(4.0f);
        ASSERT_EQ(2u, scene->getNameBanners().size());
        ASSERT_EQ(2u, scene->getAvatarFrames().size());
        std::vector<kite::KTRect> parts;
        for (int side = 0; side < 2; ++side) {
            kite::KTSprite* plate = scene->getNameBanners()[side];
            kite::KTSprite* picture = scene->getAvatarFrames()[side];
            const kite::KTRect plateBox = box(plate);
            const kite::KTRect pictureBox = box(picture);
            EXPECT_TRUE(within(pictureBox, window)) << "picture " << side;
            EXPECT_GT(pictureBox.size.height, 30.0f) << "a picture large enough to know the player by";
            // The name has to be the plate's first child, as the cast is not checked. Another
            // child added before it would break this line and the check for "Boris" below.
            auto* name = static_cast<kite::KTLabelTTF*>(plate->getChildren()->objectAtIndex(0));
            EXPECT_TRUE(within(box(name), plateBox)) << "name " << side << ": " << name->getString();
            EXPECT_NE(std::string(), name->getString()) << "name " << side;
            // The plate is stretched sideways and its child label inherits that, so the label has
            // to cancel it: on a plate scaled by 2 its own horizontal scale must be half its
            // vertical one.
            EXPECT_NEAR(name->getScaleX() * plate->getScaleX(), name->getScaleY(), 1e-3f) << "not squeezed";
            parts.push_back(plateBox);
            parts.push_back(pictureBox);
        }
        EXPECT_EQ(std::string("Boris"),
                  static_cast<kite::KTLabelTTF*>(scene->getNameBanners()[1]->getChildren()->objectAtIndex(0))
                      ->getString());
        if (won) {
            parts.push_back(box(scene->getResourceBar()));
        }
        // Starting j after i compares each pair once and no box with itself.
        for (size_t i = 0; i < parts.size(); ++i) {
            for (size_t j = i + 1; j < parts.size(); ++j) {
                EXPECT_TRUE(apart(parts[i], parts[j])) << "parts " << i << " and " << j;
            }
        }

        // The connector never answers a request for resumable matches, so the test reports one
        // open match itself.
        scene->onResumableMatchesLoaded("", 1);
        advance(0.5f);
        kite::KTSprite* badge = scene->getOpenGamesBadge();
        ASSERT_TRUE(badge->isVisible());
        const kite::KTRect badgeBox = box(badge);
        EXPECT_TRUE(within(badgeBox, window));
        // Coordinates grow upwards, so moving the origin by 6 and shortening both sides by 6 cuts
        // a strip off the left and the top. The badge may touch the button there and nowhere else.
        kite::KTRect face = box(scene->getLobbyButton());
        // The button's corner may hold the badge's edge, not its face.
        face = kite::KTRect(face.origin.x + 6.0f, face.origin.y, face.size.width - 6.0f, face.size.height - 6.0f);
        EXPECT_TRUE(apart(badgeBox, face)) << "the badge over the button that leads on";
    }
}

TEST_F(MultiplayerEndSceneTest, BackDuringTheIntroLeadsToTheMainMenu)
{
    kite::KTScene* menu = nullptr;
    SceneLinks::mainMenu = [&menu](bool fromGame, bool skipIntro) {
        EXPECT_TRUE(fromGame);
        EXPECT_FALSE(skipIntro);
        menu = kite::KTScene::create();
        return menu;
    };
    MultiplayerEndScene* scene = show(false);
    // One second in, the menu button is still disabled, so leaving here shows that the back key
    // does not depend on it. The half second after the key gives the change of scene time to
    // finish.
    advance(1.0f);
    EXPECT_FALSE(scene->getMenuButton()->getIsEnabled());
    director->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
    advance(0.5f);
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(menu, director->getRunningScene());
}

TEST_F(MultiplayerEndSceneTest, TheLobbyWithoutASignedInPlayerKeepsTheScreen)
{
    int lobbies = 0;
    SceneLinks::loadingTBMPLobby = [&lobbies]() {
        ++lobbies;
        return kite::KTScene::create();
    };
    MultiplayerEndScene* scene = show(true);
    untilIntro(scene);
    advance(3.7f);
    // The position is remembered because a refused click must leave the button where it was, not
    // just keep the scene.
    const kite::KTPoint before = scene->getLobbyButton()->getPosition();
    scene->onClickedMPLobby(scene->getLobbyButton());
    advance(0.6f);
    EXPECT_EQ(scene, director->getRunningScene());
    EXPECT_EQ(0, lobbies);
    EXPECT_EQ(before.x, scene->getLobbyButton()->getPositionX());
    // TearDown does not clear this link, and its lambda refers to a local counter, so it has to be
    // cleared before the test returns.
    SceneLinks::loadingTBMPLobby = nullptr;
}

TEST_F(MultiplayerEndSceneTest, OnlyThisMatchsEndWithARematchAllowedAddsTheReplay)
{
    MultiplayerEndScene* scene = show(true);
    // It has the same module and participants as the real match, so only its id can tell the two
    // apart. Each of the first two calls lacks one condition, the right match or the permission;
    // the third has both.
    auto* stranger = qvutil::TurnbasedMatch::create("End", "m-other", {"p-local", "p-other"}, 0,
                                                     static_cast<qvutil::MultiplayerTypes::TurnbasedGameState>(2),
                                                     nullptr, 0, false);
    EndScreenConnector::rematch() = true;
    scene->onFinishedMatch("End", stranger);
    EXPECT_EQ(nullptr, scene->getReplayButton());
    EndScreenConnector::rematch() = false;
    scene->onFinishedMatch("End", match);
    EXPECT_EQ(nullptr, scene->getReplayButton());
    EndScreenConnector::rematch() = true;
    scene->onFinishedMatch("End", match);
    EXPECT_NE(nullptr, scene->getReplayButton());
    // This match was created by the test, which therefore releases it; the fixture's own match
    // comes from the manager and is not released.
    stranger->release();
}

TEST_F(MultiplayerEndSceneTest, TheShareFileNameCarriesTheLocalTime)
{
    const char* zone = getenv("TZ");
    // Copied before setenv() runs, because the pointer from getenv() may no longer be valid
    // afterwards.
    const std::string saved = zone != nullptr ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // 3 March 2026, 14:05:30 UTC.
    EXPECT_EQ("Ashvale_20260303_1405.jpg", MultiplayerEndScene::shareFilenameAt(1772546730));
    // An unset zone is removed again rather than set to an empty string, since an empty TZ selects
    // UTC instead of the system's zone.
    if (zone != nullptr) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(MultiplayerEndSceneTest, TheSharedPictureIsWrittenAndNotBlank)
{
    MultiplayerEndScene* scene = show(true);
    // The loser never shares.
    MultiplayerEndScene* lost = create(false, 10.0f, false);
    lost->onShareButtonClicked(nullptr);
    // Sharing goes on in framework updates after the click. Two rounds are enough to raise the
    // flag for the winner below, so a flag still down after two rounds here means that the loser's
    // click started nothing.
    qvutil::Framework::processFrameworkUpdates();
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_FALSE(PauseOverlay::getIgnoreFlag());
    lost->cleanup();

    scene->createShareButton();
    MenuButton* share = scene->getShareButton();
    ASSERT_NE(nullptr, share);
    // The timeline has not woken the button yet, so it is enabled by hand; only then does finding
    // it disabled after the click prove something.
    share->setIsEnabled(true);
    scene->onShareButtonClicked(share);
    EXPECT_FALSE(share->getIsEnabled());
    qvutil::Framework::processFrameworkUpdates();
    qvutil::Framework::processFrameworkUpdates();
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    advance(1.05f);
    EXPECT_TRUE(share->getIsEnabled());

    std::string picture;
    // The name contains the time and the folder is up to the platform code, so the file is looked
    // for by its prefix. Since root is new for each test, a match can only come from this click.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().rfind("Ashvale_", 0) == 0) {
            picture = entry.path().string();
        }
    }
    ASSERT_FALSE(picture.empty());
    auto* image = new kite::KTImage();
    ASSERT_TRUE(image->initWithImageFile(picture.c_str()));
    // The window's size, in pixels of the surface.
    EXPECT_GE(image->getWidth(), 480);
    // The window is 3 to 2, and whatever the pixel density the picture must be too: 960 by 640
    // gives 1920 on both sides.
    EXPECT_EQ(image->getWidth() * 2, image->getHeight() * 3);
    const unsigned char* data = image->getData();
    const int stride = image->hasAlpha() ? 4 : 3;
    int differing = 0;
    // Compares every 97th pixel with the first one by colour alone, leaving out alpha, and counts
    // a pixel once however many channels differ. At 480 by 320 that is 1584 samples, of which more
    // than 100 must differ; a picture of one colour gives 0.
    for (int i = 0; i < image->getWidth() * image->getHeight(); i += 97) {
        for (int k = 0; k < 3; ++k) {
            if (data[i * stride + k] != data[k]) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_GT(differing, 100);
    image->release();
}

// Inherits the sprite sheets and the frame stepping but builds no end screen. The tests of the
// parent fixture are not run again, because gtest ties each TEST_F to the class it names.
class EndSceneBackgroundLayerTest : public MultiplayerEndSceneTest {
protected:
    static void expectAt(kite::KTNode* node, float x, float y)
    {
        EXPECT_FLOAT_EQ(x, node->getPositionX());
        EXPECT_FLOAT_EQ(y, node->getPositionY());
    }
};

TEST_F(EndSceneBackgroundLayerTest, ItStartsOutsideShutsAfterItsShakeAndAShakeIsNotExtended)
{
    EndSceneBackgroundLayer* layer = EndSceneBackgroundLayer::create(160.0f);
    ASSERT_NE(nullptr, layer);
    std::vector<kite::KTSprite*> pieces = {layer->getTopBackground(), layer->getBottomBackground(),
                                           layer->getLeftBackground(), layer->getRightBackground(),
                                           layer->getHeader()};
    for (kite::KTSprite* piece : pieces) {
        // A piece counts as outside when its box lies wholly beyond one edge of the window;
        // touching the edge is allowed.
        const kite::KTRect box = piece->boundingBox();
        EXPECT_TRUE(box.getMaxX() <= 0.0f || box.getMinX() >= 480.0f || box.getMaxY() <= 0.0f ||
                    box.getMinY() >= 320.0f)
            << box.origin.x << "," << box.origin.y << " " << box.size.width << "x" << box.size.height;
    }
    scene->addChild(layer);
    layer->startIntroAnimation(nullptr, nullptr);
    // Runs 26 frames, about 0.43 s, which falls into the shake. The 0.17 s below adds 11 more and
    // goes past its end, so the resting places can be compared exactly.
    advance(0.42f);
    EXPECT_TRUE(layer->isShaking());
    EXPECT_TRUE(layer->isShakingVertically());
    EXPECT_FALSE(layer->isShakingHorizontally());
    advance(0.17f);
    EXPECT_FALSE(layer->isShaking());
    const float tw = layer->getTopBackground()->getContentSize().width;
    // With the split at 160 the upper piece rests one point below it and the lower piece two. The
    // side pieces are centred on the left and right ends of the upper one, 240 minus and plus half
    // its width.
    expectAt(layer->getTopBackground(), 240.0f, 159.0f);
    expectAt(layer->getBottomBackground(), 240.0f, 158.0f);
    expectAt(layer->getLeftBackground(), 240.0f - tw / 2.0f, 160.0f);
    expectAt(layer->getRightBackground(), 240.0f + tw / 2.0f, 160.0f);
    expectAt(layer->getHeader(), 240.0f, 320.0f - layer->getHeader()->getContentSize().height);
    EXPECT_TRUE(layer->isShakingHorizontally()) << "later shakes go both ways";

    // The second start comes during the first shake and must not prolong it. At the check 11
    // frames, about 0.18 s, have passed since the first start but only 5 since the second, so a
    // restarted shake would still be running.
    layer->startShaking();
    advance(0.1f);
    layer->startShaking();
    advance(0.07f);
    EXPECT_FALSE(layer->isShaking());
}

TEST_F(EndSceneBackgroundLayerTest, TheShutFrameCoversTheWindowAtEverySplitTheScreensUse)
{
    // Won and lost splits of the end-of-match screen.
    for (const float split : {160.0f, 182.4f}) {
        EndSceneBackgroundLayer* layer = EndSceneBackgroundLayer::create(split);
        ASSERT_NE(nullptr, layer);
        scene->addChild(layer);
        layer->startIntroAnimation(nullptr, nullptr);
        advance(0.6f);
        const kite::KTRect top = layer->getTopBackground()->boundingBox();
        const kite::KTRect bottom = layer->getBottomBackground()->boundingBox();
        const kite::KTRect left = layer->getLeftBackground()->boundingBox();
        const kite::KTRect right = layer->getRightBackground()->boundingBox();
        EXPECT_GE(top.getMaxY(), 320.0f) << split;
        EXPECT_LE(bottom.getMinY(), 0.0f) << split;
        // The upper and lower pieces may leave a gap of one point at most where they meet, while
        // the sides must cover the full height by themselves.
        EXPECT_LE(top.getMinY(), bottom.getMaxY() + 1.0f) << split;
        for (const kite::KTRect& side : {left, right}) {
            EXPECT_LE(side.getMinY(), 0.0f) << split;
            EXPECT_GE(side.getMaxY(), 320.0f) << split;
        }
        EXPECT_LE(left.getMinX(), 0.0f) << split;
        EXPECT_GE(right.getMaxX(), 480.0f) << split;
        // The statistic rows, two number plates and a caption wide, fit on the lower panel.
        EXPECT_GE(top.size.width, 240.0f);
        // The next split gets a scene without the pieces of this one.
        layer->removeFromParentAndCleanup(true);
    }
}

TEST_F(EndSceneBackgroundLayerTest, TheMenuHeaderFillsItsBandAndKeepsTheStatusBarOnScreen)
{
    // As the level selection and the shop place them.
    kite::KTSprite* header = kite::KTSprite::createWithSpriteFrameName("LSmenuHeader");
    ASSERT_NE(nullptr, header);
    const kite::KTSize hs = header->getContentSize();
    // Anchored at its lower edge and placed at 320 - 62 = 258, the header has to be at least 62
    // points high after scaling to reach the top. The scale widens a narrow picture and never
    // shrinks a wide one: 400 points wide gives 1.2, 600 gives 1.
    header->setAnchorPoint(kite::KTPoint(0.5f, 0.0f));
    header->setPosition(kite::KTPoint(240.0f, 320.0f - 62.0f));
    header->setScale(std::max(480.0f / hs.width, 1.0f));
    scene->addChild(header);
    MenuStatusBarTop* bar = MenuStatusBarTop::create();
    ASSERT_NE(nullptr, bar);
    bar->setAnchorPoint(kite::KTPoint(0.5f, 0.65f));
    bar->setPosition(kite::KTPoint(hs.width / 2.0f, 0.0f));
    // As a child the bar is placed in the header's own coordinates and scaled with it, and the
    // negative order draws it behind the header. Its box therefore has to go through the header's
    // conversion before it can be compared with the window.
    header->addChild(bar, -1);
    bar->updateWithData("Commander", 0);

    EXPECT_GE(header->boundingBox().getMaxY(), 320.0f) << "the header covers its 62-point band";
    const kite::KTRect barBox = bar->boundingBox();
    const kite::KTPoint left = header->convertToWorldSpace(barBox.origin);
    const kite::KTPoint right = header->convertToWorldSpace(kite::KTPoint(barBox.getMaxX(), barBox.getMaxY()));
    EXPECT_GE(left.x, 0.0f);
    EXPECT_LE(right.x, 480.0f);
    const kite::KTPoint name = bar->getNameLabel()->convertToWorldSpace(kite::KTPoint(0, 0));
    EXPECT_GE(name.x, 0.0f);
    EXPECT_LT(name.y, 320.0f - 62.0f) << "the name shows below the header";
    scene->removeChild(header, true);
}

} // namespace
} // namespace ashvale
