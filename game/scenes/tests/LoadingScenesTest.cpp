/*
 * Steps the loading scenes through their states frame by frame and checks what each state shows
 * and which scene runs afterwards. A game loading ends in STEP_READY, with a built match behind
 * the play button, or in STEP_BACK, with a button that leads to the menu loading. The tests take
 * the match pointer from the loading scene before they press the button, then let 1.2 seconds pass
 * and compare that pointer with the director's running scene. The menu loading is driven the same
 * way up to STEP_LEAVE, after which one more frame creates the main menu.
 */
#include "game/scenes/tests/LoadingScenesFixture.h"

#include "engine/render/ktGLStateCache.h"
#include "game/match/GameEndHandler.h"

namespace ashvale {
namespace {

using test::Phase;
using LoadingScenesTest = test::LoadingScenesFixture;

TEST_F(LoadingScenesTest, TheMatchStartsOnlyWhenThePlayButtonIsPressed)
{
    // A save has to exist beforehand, or the later check that the new match removed it would pass
    // without proving anything.
    writeSave(test::kFixtureLevel, "the old match");
    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN), false));
    EXPECT_EQ(text(loading->getSubtitle()).rfind("T_LOADING_HINT_", 0), 0u) << "a campaign shows a hint at once";
    EXPECT_TRUE(loading->getSubtitle()->isVisible());

    frame();
    // After a single frame the loading has no button yet, so this tap must neither be remembered
    // nor change the scene.
    tap();
    EXPECT_EQ(loading->getFirstButton(), nullptr) << "a tap before the play button does nothing";
    EXPECT_EQ(director->getRunningScene(), loading);

    runTo(loading, LoadingSceneGame::STEP_READY);
    ASSERT_EQ(loading->getState(), LoadingSceneGame::STEP_READY);
    ASSERT_NE(loading->getGameScene(), nullptr);
    EXPECT_EQ(PlayerProfile::sharedInstance()->getLastPlayedLevel(), test::kFixtureLevel);
    EXPECT_FALSE(std::filesystem::exists(savePath(test::kFixtureLevel))) << "the new match replaces the saved one";
    ASSERT_NE(loading->getFirstButton(), nullptr);
    EXPECT_TRUE(loading->getFirstButton()->isVisible());
    // Half a second without input shows that the finished loading does not move on by a timer.
    seconds(0.5f);
    EXPECT_EQ(director->getRunningScene(), loading) << "the button waits for the player";

    // The pointer is read while the loading scene still runs; after the change of scenes that
    // scene can no longer be relied on to answer.
    GameScene* match = loading->getGameScene();
    tap();
    EXPECT_FALSE(loading->isButtonActive());
    seconds(1.2f);
    EXPECT_EQ(director->getRunningScene(), match);
}

// A match waiting on its player, drawn as the game draws it (only what changed), asks GL almost
// nothing a frame: the state the engine draws with is known to it.
TEST_F(LoadingScenesTest, AMatchAtRestAsksGLAlmostNothing)
{
    // Drawing only what changed builds on the picture of the frame before, so the view has to keep
    // its pixels from one frame to the next.
    kite::test::KeepingView keeping(&log);
    director->setOpenGLView(&keeping);
    director->setProjection(kite::kKTDirectorProjection2D);
    LoadingSceneGame* loading = show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN), false));
    runTo(loading, LoadingSceneGame::STEP_READY);
    GameScene* match = loading->getGameScene();
    ASSERT_NE(match, nullptr);
    tap();
    seconds(1.2f);
    ASSERT_EQ(director->getRunningScene(), match);
    director->setDrawsChangesOnly(true);
    // The wait comes before the counters are read, so that the work of the scene change and the
    // match's first frames is not counted as rest.
    seconds(4.0f);
    const unsigned int partialBefore = director->getPartialFrames();
    const unsigned int unchangedBefore = director->getUnchangedFrames();
    for (int i = 0; i < 60; ++i) {
        // The query counter runs on across frames, so the cost of one frame is the difference
        // around it; nine queries pass and ten fail.
        const unsigned long before = kite::ktGLStateQueries();
        frame();
        EXPECT_LT(kite::ktGLStateQueries() - before, 10u) << "GL state queries in frame " << i;
    }
    // A frame at rest may count as partial or as unchanged, so the two counters are summed.
    // Without this check, low query counts could be reached with no frame drawn by its changes.
    EXPECT_GT(director->getPartialFrames() + director->getUnchangedFrames(), partialBefore + unchangedBefore)
        << "the frames were drawn by their changes";
    // The director gets the fixture's view back while `keeping` still exists; the local view is
    // destroyed at the end of this scope.
    director->setDrawsChangesOnly(false);
    director->setOpenGLView(view);
}

TEST_F(LoadingScenesTest, EscapePressesThePlayButton)
{
    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY), false));
    runTo(loading, LoadingSceneGame::STEP_READY);
    ASSERT_TRUE(loading->isButtonActive());
    GameScene* match = loading->getGameScene();
    // The key goes through the dispatcher, not straight to the scene, so the scene's registration
    // for keys is covered too.
    director->getKeypadDispatcher()->dispatchKeypadMSG(kite::kTypeBackClicked);
    EXPECT_FALSE(loading->isButtonActive());
    seconds(1.2f);
    EXPECT_EQ(director->getRunningScene(), match);
}

TEST_F(LoadingScenesTest, AControllerButtonOtherThanADirectionPressesThePlayButton)
{
    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY), false));
    runTo(loading, LoadingSceneGame::STEP_READY);
    GameScene* match = loading->getGameScene();
    // Codes 1 to 4 are the directions. The handler is called with a null second argument
    // throughout, so it has to decide by the key code; code 6 below stands for the other buttons.
    for (int direction = 1; direction <= 4; ++direction) {
        loading->onGamepadButtonReleased("", nullptr, static_cast<qvutil::InputTypes::KeyCodes>(direction));
    }
    EXPECT_TRUE(loading->isButtonActive()) << "directions move nothing here";
    loading->onGamepadButtonReleased("", nullptr, static_cast<qvutil::InputTypes::KeyCodes>(6));
    EXPECT_FALSE(loading->isButtonActive());
    seconds(1.2f);
    EXPECT_EQ(director->getRunningScene(), match);
}

TEST_F(LoadingScenesTest, PassAndPlayNamesTheStartingArmyOnceTheMatchIsBuilt)
{
    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY), false));
    EXPECT_FALSE(loading->getSubtitle()->isVisible()) << "no hint in pass-and-play";
    // This stops with the build step still to be done, so the subtitle is hidden here and the
    // single frame below both builds the match and names the army.
    runTo(loading, LoadingSceneGame::STEP_BUILD);
    EXPECT_FALSE(loading->getSubtitle()->isVisible());
    frame();
    EXPECT_EQ(text(loading->getSubtitle()), "T_MULTIPLAYER_ARMY_X_STARTS");
    EXPECT_TRUE(loading->getSubtitle()->isVisible());
    GameScene* match = loading->getGameScene();
    tap();
    seconds(1.2f);
    EXPECT_EQ(director->getRunningScene(), match);
}

TEST_F(LoadingScenesTest, AMatchThatCannotBeBuiltShowsWhyAndLeadsBackToTheMenus)
{
    struct Case {
        const char* name;
        // Chooses between loading a saved match and starting a new one.
        bool resume;
        int level;
        const char* error;
        // The mode the menu loading must carry afterwards. The failed resume is expected to lead
        // to the online menus although it is created with GAME_MODE_CAMPAIGN.
        GameMode menuMode;
    };
    const Case cases[] = {
        {"level without data", false, 99, "T_MULTIPLAYER_ERROR_STARTING", GAME_MODE_CAMPAIGN},
        {"corrupt slot-0 save", true, test::kFixtureLevel, "T_MULTIPLAYER_ERROR_LOADING", GAME_MODE_ONLINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The length is given because the text begins with zero bytes, at which a plain C string
        // would end: 4 bytes and the 7 letters make 11. Both cases write the file, so the check
        // that a failed build keeps it also holds for the level without data.
        writeSave(c.level, std::string("\0\0\0\x08garbage", 11));
        LoadingSceneGame* loading =
            show(c.resume ? LoadingSceneGame::createWithSavegame(c.level, 0, GAME_MODE_CAMPAIGN, false, false)
                          : LoadingSceneGame::create(c.level, settings(GAME_MODE_CAMPAIGN), false));
        runTo(loading, LoadingSceneGame::STEP_BACK);
        ASSERT_EQ(loading->getState(), LoadingSceneGame::STEP_BACK);
        EXPECT_EQ(loading->getGameScene(), nullptr);
        EXPECT_EQ(text(dynamic_cast<Subtitle*>(loading->getChildByTag(LoadingSceneGame::kTagWarning))), c.error);
        EXPECT_TRUE(std::filesystem::exists(savePath(c.level))) << "a failed build keeps the player's save";
        ASSERT_NE(loading->getFirstButton(), nullptr);
        EXPECT_TRUE(loading->isButtonActive());

        // Leaving a failed loading takes one frame, unlike the way into a match, which is given
        // 1.2 seconds.
        tap();
        frame();
        auto* menu = dynamic_cast<LoadingSceneMenu*>(director->getRunningScene());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getGameMode(), c.menuMode);
        std::filesystem::remove(savePath(c.level));
    }
}

TEST_F(LoadingScenesTest, APassAndPlayRestartBuildsTheNewMatchThroughTheLoading)
{
    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY), false));
    runTo(loading, LoadingSceneGame::STEP_READY);
    GameScene* match = loading->getGameScene();
    ASSERT_NE(match, nullptr);
    tap();
    seconds(1.2f);
    ASSERT_EQ(director->getRunningScene(), match);

    // The handler is called directly, so the match does not have to be played to its end first.
    match->getGameEndHandler()->onMultiplayerRestartClicked();
    seconds(1.2f);
    auto* again = dynamic_cast<LoadingSceneGame*>(director->getRunningScene());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getLevelId(), test::kFixtureLevel);
    EXPECT_EQ(again->getStartSettings().startGold, 500);
    // A restart must be a fresh start, not the loading of a save.
    EXPECT_FALSE(again->isResuming());
    runTo(again, LoadingSceneGame::STEP_READY);
    EXPECT_NE(again->getGameScene(), nullptr) << "the old match is gone before the new one is built";
}

TEST_F(LoadingScenesTest, AMatchBuiltButNeverShownGoesWithTheLoadingScene)
{
    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_PASS_AND_PLAY), false));
    runTo(loading, LoadingSceneGame::STEP_READY);
    GameScene* match = loading->getGameScene();
    ASSERT_NE(match, nullptr);
    // The extra reference keeps the match alive after both scenes are gone, so its count can still
    // be read. A count of 1 then means that the loading scene gave up its own.
    match->retain();
    director->replaceScene(kite::KTScene::create());
    seconds(0.2f);
    EXPECT_EQ(match->retainCount(), 1u) << "nothing but the test holds the match";
    match->release();
}

TEST_F(LoadingScenesTest, TheMenuLoadingFadesAfterFourteenFrames)
{
    LoadingSceneMenu* menu = show(LoadingSceneMenu::create(GAME_MODE_ONLINE, SELECTED_FACTION_NONE, -1, -1));
    // Neither sheet list is in the texture cache: every entry still takes its frame.
    EXPECT_EQ(runTo(menu, LoadingSceneMenu::STEP_LEAVE), 13);
    // After 13 frames the scene stands in STEP_LEAVE and no main menu has been made; the next
    // frame, the fourteenth, makes it.
    EXPECT_TRUE(mainMenus.empty());
    frame();
    EXPECT_EQ(menu->getState(), LoadingSceneMenu::STEP_LEFT);
    EXPECT_EQ(mainMenus, (std::vector<std::pair<bool, bool>>{{true, true}})) << "mode 2 not from a match's end";
    seconds(0.7f);
    EXPECT_NE(director->getRunningScene(), menu);
}

TEST_F(LoadingScenesTest, TheMenuSheetsFramesComeBackAfterAMatch)
{
    const char* const menuFrames[] = {"LSmenuPlate", "LSCampainGerman", "FactionTileLeft", "ButtonLS"};
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    LoadingSceneMenu* menu = show(LoadingSceneMenu::create(GAME_MODE_CAMPAIGN, SELECTED_FACTION_NONE, -1, -1));
    runTo(menu, LoadingSceneMenu::STEP_LEAVE);
    for (const char* name : menuFrames) {
        // Checked before the match as well, since a frame that was never loaded would say nothing
        // about its return.
        ASSERT_NE(cache->spriteFrameByName(name), nullptr) << name << " before the match";
    }

    LoadingSceneGame* loading =
        show(LoadingSceneGame::create(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN), false));
    runTo(loading, LoadingSceneGame::STEP_READY);
    GameScene* match = loading->getGameScene();
    ASSERT_NE(match, nullptr);
    // The gap in between matters: if the sheets had stayed loaded, finding their frames at the end
    // would not show that the second menu loading brings them back.
    EXPECT_EQ(cache->spriteFrameByName("LSmenuPlate"), nullptr) << "the match unloads the menu sheets";
    tap();
    seconds(1.2f);
    ASSERT_EQ(director->getRunningScene(), match);

    LoadingSceneMenu* back = show(LoadingSceneMenu::create(GAME_MODE_CAMPAIGN, SELECTED_FACTION_NONE, -1, -1));
    runTo(back, LoadingSceneMenu::STEP_LEAVE);
    ASSERT_EQ(back->getState(), LoadingSceneMenu::STEP_LEAVE);
    for (const char* name : menuFrames) {
        EXPECT_NE(cache->spriteFrameByName(name), nullptr) << name << " after the match";
    }
}

} // namespace
} // namespace ashvale
