/*
 * Prepares and clears the global state that tests of the loading scenes share: singletons, level
 * and unit tables, sprite frames and the main menu link. SetUp builds a small level in memory and
 * replaces the link with one that records its calls; TearDown leaves the stage first and then
 * takes the globals apart. In between, a test puts a scene on stage, advances it by frames of a
 * sixtieth of a second on a manual clock, and checks its state, the recorded menu calls or save
 * files in the temporary folder.
 */
#ifndef ASHVALE_SCENES_TESTS_LOADINGSCENESFIXTURE_H
#define ASHVALE_SCENES_TESTS_LOADINGSCENESFIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/KTAutoreleasePool.h"
#include "engine/base/KTKeypadDispatcher.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/platform/KTUserDefault.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/render/KTTextureCache.h"
#include "game/model/CampaignData.h"
#include "game/model/LevelData.h"
#include "game/core/Utility.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/match/GameScene.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/LoadingSceneGame.h"
#include "game/scenes/LoadingSceneMenu.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/SceneLinks.h"
#include "game/script/Subtitle.h"
#include "game/script/tests/SubtitleTestFrames.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/MenuButtonSprite.h"
#include "game/ui/tests/UiSceneTest.h"
#include "game/units/Unit.h"
#include "game/units/tests/UnitTestSupport.h"

namespace ashvale {
namespace test {

// The small fixture level on a temporary writable folder, the loading scenes' frames, and a main
// menu link that notes its flags.
class LoadingScenesFixture : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        // A writable array is needed because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/ashvale-loading-XXXXXX";
        root = mkdtemp(pattern);
        // Set before the base set-up, and the file utilities are purged after it, so that a
        // writable path cached earlier isn't kept.
        setenv("XDG_DATA_HOME", root.c_str(), 1);
        UiSceneTest::SetUp();
        kite::KTFileUtils::purgeFileUtils();
        Utility::resetBlockCount();
        PlayerProfile::sharedInstance()->disableTutorialHint();
        subtitleFrames = new test::SubtitleTestFrames();
        test::addFixtureFrames();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSpriteFrame* plain = cache->spriteFrameByName("BlueUnit");
        // All of these names share the BlueUnit frame; lookups by name succeed, but the pictures
        // can't tell the buttons apart.
        for (const char* name : {"ButtonLSPlay", "ButtonLSPlayPressed", "ButtonLSPlaySelect", "IconPlay",
                                 "IconPlayPressed", "IconBack", "IconBackPressed"}) {
            cache->addSpriteFrame(plain, name);
        }
        // multiplayerCampaign is read here, so a derived test has to set it before this SetUp
        // runs.
        const std::vector<unsigned char> bytes =
            test::fixtureLevelFile(test::kMapWidth, test::kMapHeight, nullptr, multiplayerCampaign);
        // A fatal assertion leaves SetUp at once and skips the test body, but TearDown still runs,
        // so it must cope with a half-finished set-up.
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "loading-fixture.dat"));
        test::installTileTable();
        test::installUnitTypes();
        LevelData* level = LevelData::getLevelDataById(test::kFixtureLevel);
        ASSERT_NE(level, nullptr);
        level->getPlayerData() = {{0, 0, PLAYER_FRACTION_GERMAN}, {4, 4, PLAYER_FRACTION_SOVIET}};
        level->getUnitData().clear();
        // The lambda holds this fixture's pointer, which is why TearDown resets the link before
        // the fixture is destroyed.
        SceneLinks::mainMenu = [this](bool fromGame, bool second) {
            mainMenus.push_back({fromGame, second});
            return kite::KTScene::create();
        };
    }

    void TearDown() override
    {
        // An empty scene takes the stage and several frames pass, so the tested scene is gone
        // before the data it uses is released.
        director->replaceScene(kite::KTScene::create());
        for (int i = 0; i < 8; ++i) {
            frame();
        }
        // Popping the pool releases what was waiting in it; the push provides a fresh pool for the
        // frame that follows.
        kite::KTPoolManager::sharedPoolManager()->pop();
        kite::KTPoolManager::sharedPoolManager()->push();
        frame();
        SceneLinks::mainMenu = nullptr;
        Utility::purgeApplicationContext();
        Unit::resetUnitList();
        sUnitData = nullptr;
        sUnitDataSize = 0;
        test::removeTileTable();
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
        delete subtitleFrames;
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        NotificationManager::purgeInstance();
        SoundSystem::purgeInstance();
        PlayerProfile::purgeInstance();
        Utility::resetBlockCount();
        kite::KTUserDefault::purgeSharedUserDefault();
        kite::KTFileUtils::purgeFileUtils();
        // Deleted only after the profile, user defaults and file utilities are purged, so none of
        // them outlives the folder.
        std::filesystem::remove_all(root);
        UiSceneTest::TearDown();
        unsetenv("XDG_DATA_HOME");
    }

    static StartSettings settings(GameMode mode)
    {
        StartSettings result;
        result.gameMode = mode;
        result.faction = PLAYER_FRACTION_GERMAN;
        result.startGold = 500;
        return result;
    }

    // Puts the scene on stage and runs the frame that enters it.
    template <class Scene>
    Scene* show(Scene* loading)
    {
        EXPECT_NE(loading, nullptr);
        director->replaceScene(loading);
        frame();
        return loading;
    }

    // Frames until the scene reaches `step`, at most `limit`; the frames it took.
    static int runTo(LoadingScene* loading, int step, int limit = 40)
    {
        // The state is tested before each frame, so a scene already at the step returns 0. A
        // result equal to the limit is ambiguous: the step came on the last frame or not at all,
        // so check getState() as well. The match is exact, and a step passed within one frame is
        // missed.
        int count = 0;
        while (loading->getState() != step && count < limit) {
            frameStatic();
            ++count;
        }
        return count;
    }

    static void frameStatic()
    {
        // The clock moves before the loop runs, so that the loop sees a sixtieth of a second gone
        // by.
        kite::test::manualSeconds() += 1.0 / 60;
        kite::KTDirector::sharedDirector()->mainLoop();
    }

    void seconds(float duration)
    {
        // A part frame counts as a whole one: 0.04 seconds runs three frames, at t = 0, 0.0167 and
        // 0.0333. Zero runs none.
        for (float t = 0.0f; t < duration; t += 1.0f / 60) {
            frame();
        }
    }

    void tap()
    {
        touch(Phase::Began, 1, 240.0f, 40.0f);
        touch(Phase::Ended, 1, 240.0f, 40.0f);
    }

    static std::string savePath(int level)
    {
        return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + Utility::getSavegameFileName(level, 0);
    }

    static void writeSave(int level, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. An existing save is overwritten, and zero bytes in the string are written too.
        std::ofstream(savePath(level), std::ios::binary) << bytes;
    }

    // The placeholder lets a comparison fail with readable text when there is no subtitle, instead
    // of dereferencing null.
    static std::string text(Subtitle* subtitle) { return subtitle != nullptr ? subtitle->getString() : "(none)"; }

    std::string root;
    // Owned by the fixture: created in SetUp, deleted in TearDown before the frame cache is
    // emptied.
    test::SubtitleTestFrames* subtitleFrames = nullptr;
    // The fixture level belongs to a multiplayer campaign, a map online matches may be played on.
    bool multiplayerCampaign = false;
    // One {fromGame, second} pair for each call of the link, in call order.
    std::vector<std::pair<bool, bool>> mainMenus;
};

} // namespace test
} // namespace ashvale

#endif
