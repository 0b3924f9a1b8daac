/*
 * Puts a main menu on stage over a fake clock and simulated pads and checks its popups, game
 * service pages, match polling and online submenu. The tests set the consent flag, the help flag
 * and the daily reward time before `show`, because the menu's start chain decides from them what
 * to raise. Then `run` lets time pass, and the result is read from the notification layer's top
 * popup and the UI block count. That count is shared state: a caller takes a unit before it asks
 * for a popup, and the menu gives the unit back when the popup is refused or closed.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTDirector.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTSprite.h"
#include "framework/core/Framework.h"
#include "framework/core/Language.h"
#include "framework/core/LanguageParserOSXStrings.h"
#include "framework/core/Locale.h"
#include "framework/core/Platform.h"
#include "framework/services/multiplayer/platform/MultiplayerBackendLocal.h"
#include "framework/services/multiplayer/tests/MultiplayerTestSupport.h"
#include "framework/services/socialgaming/SocialGamingManager.h"
#include "framework/services/socialgaming/platform/GameServiceScreen.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/hud/ControlsHelpNode.h"
#include "game/ui/DailyRewardNode.h"
#include "game/ui/tests/RewardVideoTestSupport.h"
#include "game/scenes/MainMenu.h"
#include "game/scenes/MainMenuButton.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/tests/MainMenuTestFrames.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/FoldingMenu.h"
#include "game/ui/Popup.h"

namespace ashvale {
namespace {

// User default that says the tracking consent was already asked for. Tests that are not about the
// consent set it to true before the menu is shown, because asking for it uses up the whole visit.
const char* const kConsentKey = "framework.privacy.trackingRequested";

// The main menu on stage over the popups' frames, a fresh profile on a fake calendar and the
// game's controller stack.
class MainMenuPopupsTest : public test::RewardVideoTest {
protected:
    void SetUp() override
    {
        // The base comes first because `frames` and `profile`, used below, are set up by it.
        RewardVideoTest::SetUp();
        // Drops the user defaults held in memory, so that values set by an earlier test are not
        // read here.
        kite::KTUserDefault::purgeSharedUserDefault();
        menuFrames = std::make_unique<test::MenuFrames>();
        // The consent and device-reward panels.
        for (const char* frame : {"ButtonMiddleGreen", "ButtonMiddle"}) {
            // Each button needs one frame per look, named by its base name and a suffix, such as
            // ButtonMiddleGreenPressed.
            for (const char* look : {"", "Pressed", "Select"}) {
                frames->addFrame((std::string(frame) + look).c_str(), 50, 24);
            }
        }
        for (const char* look : {"", "Select", "Pressed"}) {
            frames->addFrame((std::string("ButtonLongEdge") + look).c_str(), 10, 30);
            frames->addFrame((std::string("ButtonLongBody") + look).c_str(), 20, 30);
        }
        frames->addFrame("GoldIcon", 20, 20);
        // A saved profile no longer counts as a first start, in which a mode button would ask for
        // a name.
        profile->save();
        // Pressing a mode button would build a real loading scene; the factory notes the mode and
        // returns an empty scene instead. It captures the fixture, so TearDown has to take it out
        // again.
        MainMenu::setModeSceneFactory([this](int mode) {
            modes.push_back(mode);
            return kite::KTScene::create();
        });
    }

    void TearDown() override
    {
        // The menu must be off the stage before the managers and frames it uses are destroyed. The
        // replacement takes effect in a frame, hence the frame that follows.
        director->replaceScene(kite::KTScene::create());
        frame();
        MainMenu::setModeSceneFactory(nullptr);
        qvutil::MultiplayerManager::purgeInstance();
        qvutil::SocialGamingManager::purgeInstance();
        // Released by hand because the base's TearDown comes next, while a member would otherwise
        // live until the fixture is destroyed.
        menuFrames.reset();
        RewardVideoTest::TearDown();
        kite::KTUserDefault::purgeSharedUserDefault();
    }

    MainMenu* show(bool skipIntro = true)
    {
        MainMenu* menu = MainMenu::create(false, skipIntro);
        // EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and
        // cannot be used in a function that returns one.
        EXPECT_NE(nullptr, menu);
        director->replaceScene(menu);
        step();
        return menu;
    }

    // What the top popup shows: "controller" (the help screen of the pad, the keys and the mouse),
    // "daily", "other" or "" for none.
    static std::string topPopupKind()
    {
        Popup* popup = NotificationManager::sharedInstance()->getTopPopup();
        if (popup == nullptr) {
            return "";
        }
        // The kind is told by the class of the content node, as these popups differ in what they
        // hold and not in their own type.
        kite::KTNode* content = popup->getCurrentContentNode();
        if (dynamic_cast<ControlsHelpNode*>(content) != nullptr) {
            return "controller";
        }
        if (dynamic_cast<DailyRewardNode*>(content) != nullptr) {
            return "daily";
        }
        return "other";
    }

    std::unique_ptr<test::MenuFrames> menuFrames;
    // Modes handed to the scene factory, in the order the menu asked for them.
    std::vector<int> modes;
    // Notes the multiplayer callbacks as lines of text; the polling test counts the failed answers
    // in it.
    qvtest::MultiplayerRecorder recorder;
};

TEST_F(MainMenuPopupsTest, TheStartChainShowsWhatIsDueOneSecondApart)
{
    // One visit to the menu. The flags set the conditions and `popups` lists what must appear, in
    // order.
    struct Case {
        const char* name;
        bool consentAsked;
        bool pad;
        bool helpWanted;
        bool rewardDue;
        std::vector<std::string> popups;
    };
    // In the first row help and reward are both due, yet nothing is expected, because the consent
    // takes that visit. The other rows leave out one condition after another, so that each popup
    // is seen to depend on its own flag and the help on a connected pad as well.
    const std::vector<Case> cases = {
        {"consent first, nothing else on that visit", false, true, true, true, {}},
        {"all due", true, true, true, true, {"controller", "daily"}},
        {"no controller: the help waits", true, false, true, true, {"daily"}},
        {"help already seen", true, true, false, true, {"daily"}},
        {"reward taken today", true, true, true, false, {"controller"}},
        {"nothing due", true, false, false, false, {}},
    };
    int64_t day = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, c.consentAsked);
        if (c.helpWanted) {
            profile->enableControllerPopup();
        } else {
            profile->disableControllerPopup();
        }
        // Pads are plugged in or removed only when the case differs from the one before, as they
        // stay connected across cases. The step lets the controller stack notice the change.
        if (c.pad && pads.empty()) {
            plugPad();
            step();
        } else if (!c.pad && !pads.empty()) {
            pads.clear();
            step();
        }
        // A new day for every case; the reward is taken on it when it is not to be due.
        day += 3;
        // The first case runs at 1700000000 + 3 * 86400 = 1700259200. Steps of three days keep a
        // reward taken in one case from counting as taken in the next.
        clock.now = 1700000000 + day * 24 * 3600;
        if (!c.rewardDue) {
            // Must follow the change of the clock, or the reward would be noted for the day of the
            // case before.
            profile->updateLastDailyRewardTime();
        }
        // As from the start-up scene: the intro plays.
        MainMenu* menu = show(false);
        std::vector<std::string> shown;
        // No case expects more than two popups, so the loop normally ends at the break; the bound
        // stops a chain that keeps raising them.
        for (int guard = 0; guard < 4; ++guard) {
            // Nothing shows before its second is up.
            run(0.9);
            EXPECT_EQ("", topPopupKind());
            // 0.9 s and 0.2 s bracket the one-second delay: nothing may show at 0.9 s, and
            // whatever is due must show at 1.1 s. The count starts again once a popup is closed.
            run(0.2);
            const std::string kind = topPopupKind();
            if (kind.empty()) {
                break;
            }
            shown.push_back(kind);
            EXPECT_TRUE(menu->isShowingPopup());
            EXPECT_GE(Utility::getUIBlockCount(), 1);
            // Both popups take the back key: cancel, or the plain reward.
            EXPECT_TRUE(NotificationManager::sharedInstance()->handleBackKey());
            if (kind == "daily") {
                // Taking the reward plays on for a while. The next round expects an empty layer
                // from its beginning, so this has to be over first.
                run(3.5);
            }
        }
        run(1.5);
        EXPECT_EQ(c.popups, shown);
        EXPECT_EQ("", topPopupKind());
        EXPECT_EQ(0, Utility::getUIBlockCount());
        EXPECT_FALSE(menu->isShowingPopup());
        EXPECT_TRUE(menu->getControlHandler()->getIsStarted());
        EXPECT_TRUE(qvutil::Framework::hasRequestedTrackingAuth());
        // The wish for the help is used up only when the help was shown, which takes a pad and a
        // visit without the consent. In "no controller" it is still set afterwards, in "all due"
        // it is not.
        EXPECT_EQ(c.helpWanted && !(c.pad && c.consentAsked), profile->showControllerPopup());
        // A due reward stays due only on the consent visit; in the other cases with one due, the
        // loop has taken it.
        EXPECT_EQ(c.rewardDue && !c.consentAsked, profile->getShowDailyRewardPopup());
        director->replaceScene(kite::KTScene::create());
        step();
    }
}

TEST_F(MainMenuPopupsTest, GamepadHelpOverAnotherPopupOnlyGivesBackItsBlock)
{
    kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, true);
    // With the help unwanted, the reward taken and the consent given, the start chain raises
    // nothing of its own that could be mistaken for the popup under test.
    profile->disableControllerPopup();
    profile->updateLastDailyRewardTime();
    MainMenu* menu = show();
    // Longer than the chain's one-second delay, so the menu is settled and the block count is back
    // at zero.
    run(1.6);
    ASSERT_EQ(0, Utility::getUIBlockCount());
    Popup* other = Popup::createWithNode(kite::KTNode::create());
    other->show(true);
    // Two units are taken so that the result tells one returned unit (2 to 1) from a count that
    // was reset to 0.
    Utility::incrementBlockCount();
    Utility::incrementBlockCount();
    menu->showControllerPopup(menu->getGamepadHelpButton());
    // The refused help returns the caller's unit at once and leaves the other popup on top.
    EXPECT_EQ(1, Utility::getUIBlockCount());
    EXPECT_EQ(other, NotificationManager::sharedInstance()->getTopPopup());
    // Settings and rename ask the layer too and stay away.
    menu->onClickedMenu(nullptr);
    EXPECT_EQ(other, NotificationManager::sharedInstance()->getTopPopup());
}

TEST_F(MainMenuPopupsTest, UnwiredPopupsShowOverNothingAndGiveTheirBlockBack)
{
    kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, true);
    profile->disableControllerPopup();
    profile->updateLastDailyRewardTime();
    profile->setAnalyticsPopupState(true);
    MainMenu* menu = show();
    run(1.6);
    ASSERT_EQ(0, Utility::getUIBlockCount());
    using Show = void (MainMenu::*)();
    // The methods share one signature, so a pointer to member lets one loop put each through the
    // same two rounds.
    struct Case {
        const char* name;
        Show show;
    };
    for (const Case& c : {Case{"analytics", &MainMenu::showAnalyticsPopup},
                          Case{"special reward", &MainMenu::showSpecialRewardsPopup},
                          Case{"cloud offer", &MainMenu::showCloudSavePopup}}) {
        SCOPED_TRACE(c.name);
        // Over another popup only the unit goes back.
        Popup* other = Popup::createWithNode(kite::KTNode::create());
        other->show(true);
        // Stands for the unit a caller takes before it asks for a popup. The layer is occupied, so
        // the count must fall from 1 to 0 at once.
        Utility::incrementBlockCount();
        (menu->*c.show)();
        EXPECT_EQ(0, Utility::getUIBlockCount());
        EXPECT_EQ(other, NotificationManager::sharedInstance()->getTopPopup());
        // The second round needs an empty layer; the short run lets the removal finish.
        other->remove();
        run(0.1);

        // With the layer empty the popup does open, and the unit stays taken until the popup is
        // closed: 1 while it shows, 0 after the back key.
        Utility::incrementBlockCount();
        (menu->*c.show)();
        run(0.5);
        Popup* shown = NotificationManager::sharedInstance()->getTopPopup();
        ASSERT_NE(nullptr, shown);
        EXPECT_EQ(1, Utility::getUIBlockCount());
        // The back key declines the consent or the cloud offer, or takes the reward.
        EXPECT_TRUE(NotificationManager::sharedInstance()->handleBackKey());
        run(0.5);
        EXPECT_EQ(nullptr, NotificationManager::sharedInstance()->getTopPopup());
        EXPECT_EQ(0, Utility::getUIBlockCount());
    }
    EXPECT_FALSE(profile->isAnalyticsEnabled());
    // The saved profile is asked as well as the live one, since a refusal kept only in memory
    // would be lost at the next start.
    EXPECT_FALSE(saved()->isAnalyticsEnabled());
    // Declining the cloud offer is remembered, and the start chain went on (nothing else was due).
    EXPECT_TRUE(saved()->getCloudSaveEnabledPopupShown());
    EXPECT_FALSE(profile->getCloudSaveEnabled());
    EXPECT_FALSE(menu->isShowingPopup());

    // Either answer ends the offer to sign in and returns the unit, but accepting also raises the
    // pause overlay's ignore flag.
    for (bool accept : {false, true}) {
        Utility::incrementBlockCount();
        // The flag is static and outlives a pass, so it is lowered before each one.
        PauseOverlay::setIgnoreFlag(false);
        if (accept) {
            menu->onGooglePopupAccept();
        } else {
            menu->onGooglePopupCancel();
        }
        EXPECT_FALSE(profile->showSocialGamingLoginPopup());
        EXPECT_EQ(accept, PauseOverlay::getIgnoreFlag());
        EXPECT_EQ(0, Utility::getUIBlockCount());
    }
}

TEST_F(MainMenuPopupsTest, GameServiceScreensWithoutAPlayerStartTheSignIn)
{
    // The shipped local game service, signed out.
    qvutil::SocialGamingManager::purgeInstance();
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    // The manager was just made anew; the short run after this lets its start finish before the
    // menu is built.
    social->init();
    run(0.2);
    kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, true);
    profile->updateLastDailyRewardTime();
    MainMenu* menu = show();
    run(1.6);
    using Click = void (MainMenu::*)(MenuButton*);
    // The pages of three handlers need a player and the fourth is the sign-in button itself;
    // signed out, each of them must end in a sign-in.
    for (Click click : {&MainMenu::onClickedAchievements, &MainMenu::onClickedLeaderboard, &MainMenu::onClickedQuests,
                        &MainMenu::onClickedGameCenter}) {
        // The click of the round before signed a player in, so each round signs out again first.
        social->logout("");
        run(0.2);
        ASSERT_EQ(nullptr, social->getActivePlayer(""));
        PauseOverlay::setIgnoreFlag(false);
        (menu->*click)(menu->getSettingsButton());
        run(0.2);
        EXPECT_NE(nullptr, social->getActivePlayer("")) << "signed in";
        EXPECT_TRUE(ControllerManager::sharedInstance()->inputEnabled) << "no platform screen took the pad";
        EXPECT_FALSE(menu->getFoldingMenu()->isActive());
        // The three page handlers raise the ignore flag on the way to the sign-in; the game centre
        // button leaves it down.
        EXPECT_EQ(click != &MainMenu::onClickedGameCenter, PauseOverlay::getIgnoreFlag());
    }
}

// A new player has sent no score yet (only a won campaign mission does): the leaderboard page says
// so in the player's language instead of showing an empty page.
TEST_F(MainMenuPopupsTest, ANewPlayersLeaderboardSaysThereAreNoScoresYet)
{
    qvutil::SocialGamingManager::purgeInstance();
    qvutil::SocialGamingManager* social = qvutil::SocialGamingManager::sharedInstance();
    social->init();
    // With a player signed in, the click opens the leaderboard page instead of starting a sign-in.
    social->login("");
    run(0.2);
    kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, true);
    profile->updateLastDailyRewardTime();
    MainMenu* menu = show();
    run(1.6);
    ASSERT_NE(nullptr, social->getActivePlayer(""));
    // The tables are looked up beside the test program, found through Linux's /proc/self/exe, so
    // the working directory does not matter.
    const std::filesystem::path tables =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "resources" / "l10n";
    std::vector<std::string> shown;
    for (const char* language : {"en", "de", "ru"}) {
        SCOPED_TRACE(language);
        qvutil::LanguageParserOSXStrings parser;
        qvutil::Language::setup(&parser, tables.string(), qvutil::Locale(language, ""));
        menu->onClickedLeaderboard(menu->getSettingsButton());
        run(0.2);
        kite::KTNode* overlay = director->getOverlayNode();
        ASSERT_NE(nullptr, overlay);
        ASSERT_GT(overlay->getChildrenCount(), 0u);
        // Children are appended, so the screen opened by this click is the last one in the
        // overlay.
        auto* screen = dynamic_cast<qvplatform::GameServiceScreen*>(overlay->getChildren()->lastObject());
        ASSERT_NE(nullptr, screen);
        EXPECT_TRUE(screen->getShownRows().empty());
        kite::KTLabelTTF* line = screen->getEmptyLabel();
        ASSERT_NE(nullptr, line);
        EXPECT_EQ(qvutil::Language::getString("T_GAMESERVICE_NO_SCORES"), line->getString());
        EXPECT_TRUE(line->isVisible());
        // Translations differ in length, so the label's box is measured against the page in each
        // language; a line that is too wide or too low fails here.
        const kite::KTRect box = line->boundingBox();
        const kite::KTSize page = screen->getContentSize();
        EXPECT_TRUE(box.getMinX() >= 0.0f && box.getMaxX() <= page.width && box.getMinY() > 0.0f &&
                    box.getMaxY() < page.height)
            << "the whole line is on the page";
        shown.push_back(line->getString());
        // The page is closed so that the next language finds its own screen and not this one.
        screen->finishScreen();
        run(0.2);
    }
    // The language set-up is global to the process and would otherwise stay at the loop's last
    // language for later tests.
    qvutil::LanguageParserOSXStrings parser;
    qvutil::Language::setup(&parser, "", qvutil::Locale::ENGLISH);
    ASSERT_EQ(3u, shown.size());
    // The comparison with getString inside the loop would also pass if an untranslated key came
    // back both times. Lines that differ between languages and from the key rule that out.
    EXPECT_TRUE(shown[0] != shown[1] && shown[1] != shown[2] && shown[0] != "T_GAMESERVICE_NO_SCORES")
        << "each language has its own line";
}

TEST_F(MainMenuPopupsTest, TheMenuPollsResumableMatchesEveryFiveSecondsAndLogoutClearsTheCount)
{
    // The shipped local match service, signed out: every poll is answered, with a failure.
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, root + "/matches");
    // The manager is made anew after the folder is set, so its backend starts with this test's own
    // folder.
    qvutil::MultiplayerManager::purgeInstance();
    qvutil::MultiplayerManager* multiplayer = qvutil::MultiplayerManager::sharedInstance();
    // The recorder is added before init, so that it misses none of the answers that follow.
    multiplayer->addDelegate(&recorder, "");
    multiplayer->init();
    kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, true);
    profile->updateLastDailyRewardTime();
    MainMenu* menu = show();
    int polls = 0;
    // Adds the failed answers that arrived since the last call to a running total. This relies on
    // `take` handing out each line once; otherwise the polls would be counted again.
    auto answered = [this, &polls]() {
        for (const std::string& line : recorder.take()) {
            polls += line == "failedResumable" ? 1 : 0;
        }
        return polls;
    };
    run(0.2);
    EXPECT_EQ(1, answered()) << "once on enter";
    // Poll times are bracketed from the entry on: at 0.2 s there is one answer, at 4.9 s still
    // one, at 5.1 s two and at 10.1 s three.
    run(4.7);
    EXPECT_EQ(1, answered());
    run(0.2);
    EXPECT_EQ(2, answered());
    run(5.0);
    EXPECT_EQ(3, answered());

    // A multiplayer sign-in without a game-services player starts that sign-in too, and polls.
    PauseOverlay::setIgnoreFlag(false);
    menu->onLoginSuccess("MultiplayerPlugin", nullptr);
    EXPECT_TRUE(menu->isLoggedInToMultiplayer());
    EXPECT_TRUE(PauseOverlay::getIgnoreFlag());
    run(0.2);
    // The sign-in polls at once; the regular poll would not be due until about 15 s after the
    // entry.
    EXPECT_EQ(4, answered());

    // Two loaded matches and the one match received below make three open games. The load reports
    // a total, the single match adds one.
    menu->onResumableMatchesLoaded("MultiplayerPlugin", 2);
    menu->onTurnbasedMatchReceived("MultiplayerPlugin", nullptr);
    EXPECT_EQ(3, menu->getOpenGamesCount());
    menu->onLogout("");
    EXPECT_EQ(0, menu->getOpenGamesCount());
    EXPECT_FALSE(menu->isLoggedInToMultiplayer());

    // Off stage the poll stops.
    director->replaceScene(kite::KTScene::create());
    // Six seconds are more than one interval, so a poll that was still scheduled would raise the
    // count above 4.
    run(6.0);
    EXPECT_EQ(4, answered());
    // The configuration is shared by the process, so the folder setting is taken back.
    qvinternal::Platform::setConfigurationKey(qvplatform::MultiplayerBackendLocal::kFolderSetting, "");
}

TEST_F(MainMenuPopupsTest, TheOnlineSubmenuOpensAndClosesOnItsTimelineWithItsBadges)
{
    kite::KTUserDefault::sharedUserDefault()->setBoolForKey(kConsentKey, true);
    profile->updateLastDailyRewardTime();
    MainMenu* menu = show();
    run(1.6);
    ASSERT_EQ(0, Utility::getUIBlockCount());
    MainMenuButton* campaign = menu->getCampaignButton();
    const kite::KTPoint campaignPlace = campaign->getPosition();
    // The way that takes a button wholly below the window: starting at y, moving down by y plus
    // its height leaves it at minus its height, whatever y is.
    const float travel = campaignPlace.y + campaign->getContentSize().height;

    menu->openTBMPMenu(nullptr);
    EXPECT_EQ(1, Utility::getUIBlockCount());
    kite::KTNode* submenu = menu->getOnlineSubmenu();
    ASSERT_NE(nullptr, submenu);
    // Held by the test so that it can be examined after the menu has let go of it on closing.
    submenu->retain();
    // Continue, Start and Back; Continue is found by its tag and the others through the focus
    // links.
    ASSERT_EQ(3u, submenu->getChildrenCount());
    auto* resume = dynamic_cast<MainMenuButton*>(submenu->getChildByTag(MainMenu::kContinueTag));
    ASSERT_NE(nullptr, resume);
    EXPECT_FLOAT_EQ(campaignPlace.y - travel, resume->getPositionY());
    EXPECT_EQ(resume, menu->getTopMiddleButton());
    EXPECT_FALSE(campaign->getIsEnabled());
    EXPECT_EQ(nullptr, resume->getChildByTag(MainMenu::kBadgeCopyTag)) << "no open games, no badge";
    // The back key waits while the submenu moves.
    menu->keyBackClicked();
    EXPECT_EQ(submenu, menu->getOnlineSubmenu());
    // After 0.5 s the buttons have arrived, but the screen is still blocked; the block falls
    // within the next 0.3 s. Input must not be expected before the 0.8 s are over.
    run(0.5);
    EXPECT_FLOAT_EQ(campaignPlace.y, resume->getPositionY());
    EXPECT_EQ(255, resume->getOpacity());
    EXPECT_FLOAT_EQ(0.0f, campaign->getScale());
    EXPECT_EQ(1, Utility::getUIBlockCount());
    run(0.3);
    EXPECT_EQ(0, Utility::getUIBlockCount());
    auto* start = resume->getNextFocusDown();
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(resume, start->getNextFocusUp());
    const ControlHandler* handler = menu->getControlHandler();
    // A selection may still wait to take effect, so either the current or the pending one may be
    // Continue.
    EXPECT_TRUE(handler->getSelection() == resume || handler->getPendingSelection() == resume);

    // The first open game puts a badge copy on Continue; later changes pop it; none go below.
    menu->onResumableMatchesLoaded("", 1);
    ASSERT_NE(nullptr, menu->getOpenGamesBadge());
    // This is a second node beside the menu's own badge, and both have to follow the count. Its
    // label carries the same tag as the copy itself, which is why the tag is looked up twice.
    kite::KTNode* copy = resume->getChildByTag(MainMenu::kBadgeCopyTag);
    ASSERT_NE(nullptr, copy);
    auto copyText = [copy]() {
        return std::string(static_cast<kite::KTLabelTTF*>(copy->getChildByTag(MainMenu::kBadgeCopyTag))->getString());
    };
    EXPECT_EQ("1", copyText());
    // The first appearance has no pop; the invitation below raises the count from 1 to 2 and
    // starts exactly one action.
    EXPECT_EQ(0u, copy->numberOfRunningActions());
    // The badges sit on the buttons' icons, clear of their words.
    for (kite::KTNode* badge : {static_cast<kite::KTNode*>(menu->getOpenGamesBadge()), copy}) {
        auto* holder = static_cast<MainMenuButton*>(badge->getParent());
        const kite::KTRect word = holder->getLabel()->boundingBox();
        const kite::KTRect mark = badge->boundingBox();
        EXPECT_FALSE(mark.intersectsRect(word)) << "the badge covers the word " << holder->getLabel()->getString();
    }
    menu->onInvitationReceived("", nullptr);
    EXPECT_EQ("2", copyText());
    EXPECT_EQ(1u, copy->numberOfRunningActions());
    run(0.3);
    EXPECT_FLOAT_EQ(1.0f, copy->getScale());

    // The back key closes it: buttons sink away and the mode buttons come back.
    menu->keyBackClicked();
    EXPECT_EQ(nullptr, menu->getOnlineSubmenu());
    // The links and the enabled state change back at once, while the buttons are still moving;
    // only the block waits for the end of the movement.
    EXPECT_EQ(campaign, menu->getTopMiddleButton());
    EXPECT_TRUE(campaign->getIsEnabled());
    EXPECT_EQ(1, Utility::getUIBlockCount());
    run(0.8);
    EXPECT_EQ(0, Utility::getUIBlockCount());
    // The submenu is detached from the menu when its buttons have sunk away, 0.8 s later, and not
    // at the key press. The test's own reference keeps the pointer valid here.
    EXPECT_EQ(nullptr, submenu->getParent());
    EXPECT_EQ(0u, submenu->getChildrenCount());
    EXPECT_FLOAT_EQ(1.0f, campaign->getScale());
    EXPECT_EQ(255, campaign->getOpacity());
    EXPECT_TRUE(handler->getSelection() == campaign || handler->getPendingSelection() == campaign);
    submenu->release();

    menu->onLogout("");
    EXPECT_EQ(nullptr, menu->getOpenGamesBadge());
    // With nothing open the back key leaves the menu as it is.
    menu->keyBackClicked();
    EXPECT_EQ(nullptr, menu->getOnlineSubmenu());
    EXPECT_EQ(0, Utility::getUIBlockCount());
}

TEST_F(MainMenuPopupsTest, AMenuThatNeverComesOnStageLeavesNothingBehind)
{
    for (bool skip : {false, true}) {
        // The created menu is autoreleased into this inner pool, so popping the pool drops it at a
        // known point without a scene change.
        kite::KTPoolManager::sharedPoolManager()->push();
        MainMenu* menu = MainMenu::create(false, skip);
        ASSERT_NE(nullptr, menu);
        kite::KTSprite* logo = menu->getLogo();
        // Keeps the logo beyond the menu. Its count afterwards shows whether an action or a parent
        // still holds it: 1 is the test's own reference.
        logo->retain();
        kite::KTPoolManager::sharedPoolManager()->pop();
        // The menu is gone, and its children's queued actions with it.
        EXPECT_EQ(nullptr, logo->getParent()) << "skip " << skip;
        EXPECT_EQ(1u, logo->retainCount()) << "skip " << skip;
        logo->release();
    }
}

} // namespace
} // namespace ashvale
