/*
 * Checks what a finished match earns and how the result screen shows it. The first tests give
 * MissionRewards plain input, or a profile and a small level table, and compare sums, unlocks and
 * plate order. The screen tests go through startCampaign(), which sets the old profile values and
 * starts a match, then addMission(), then open(), which builds the screen. The screen saves the
 * result at once and then counts up to it frame by frame, so values set after open() come too late
 * for the reckoning. Profile, notifications and sounds are shared by the whole process, so the
 * fixture purges them after each test.
 */
#include "game/scenes/EndScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/KTTransition.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTSet.h"
#include "engine/base/KTTouch.h"
#include "engine/base/KTTouchDispatcher.h"
#include "engine/platform/KTFileUtils.h"
#include "engine/render/KTSprite.h"
#include "engine/scene/KTLayerColor.h"
#include "engine/scene/KTLayerGradient.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/core/Language.h"
#include "framework/audio/AudioPlayer.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Utility.h"
#include "game/core/Message.h"
#include "game/match/KTEmptyTransition.h"
#include "game/units/Player.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/profile/PlayerProfile.h"
#include "game/scenes/MissionRewards.h"
#include "game/scenes/NotificationManager.h"
#include "game/scenes/SceneLinks.h"
#include "game/scenes/tests/CampaignFileBuilder.h"
#include "game/sound/SoundSystem.h"
#include "game/script/MissionLog.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptMission.h"
#include "game/ui/ControlHandler.h"
#include "game/ui/EdgeShade.h"
#include "game/ui/MenuButton.h"
#include "game/ui/NumberLabel.h"
#include "game/ui/tests/BundleSheets.h"

namespace ashvale {
namespace {

// An objective with a fixed text, so that plates and perfect finishes do not depend on the
// language tables.
class TextMission : public ScriptMission {
public:
    // The mission comes back autoreleased, so a caller that keeps the pointer has to retain it, as
    // the tests with a map of missions do. The status is set last, when text and experience are in
    // place, because a status change is announced.
    static TextMission* create(int id, bool primary, const std::string& text, int xp, ScriptMissionStatus status)
    {
        auto* mission = new TextMission();
        mission->initByFactory(id, primary, "", {});
        mission->text = text;
        mission->setXp(xp);
        mission->setStatus(status);
        mission->autorelease();
        return mission;
    }
    // Gives the fixed text whatever the flag. A mission with an empty text is left out of the
    // reckoning and of the plates.
    std::string getMissionString(bool) override { return text; }
    std::string text;
};

// The one place that names the save file; the clean-up adds ".bak" to it for the second file.
std::string profileFile() { return kite::KTFileUtils::sharedFileUtils()->getWritablePath() + "user.sav"; }

// The old instance goes first, then its files, and only then is the new one made, so the new
// profile finds neither file to load. Pointers taken before the call belong to the purged
// instance, which is why the fixtures store the returned one. remove() on a missing file just
// returns false, so a first run needs no check.
PlayerProfile* freshProfile()
{
    PlayerProfile::purgeInstance();
    std::filesystem::remove(profileFile());
    std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
    return PlayerProfile::sharedInstance();
}

// ---- the reckoning alone

struct RewardCase {
    const char* name;
    MissionRewards::Input input;
    // id, primary, has text, xp, status
    std::vector<std::tuple<int, bool, bool, int, ScriptMissionStatus>> missions;
    // The expected result starts here. `lost` is the outcome after the missions are looked at,
    // which can differ from input.lost, and `medalXp` is reported even when a lost match leaves it
    // out of `total`.
    bool lost;
    bool perfect;
    int missionXp;
    int matchXp;
    int medalXp;
    int total;
    int goldToAdd;
};

TEST(MissionRewardsTest, RewardsFollowTheOutcome)
{
    auto input = [](int xp, int matchXp, int localGold, int medalOverride, bool lost, bool tutorial,
                    bool finishedBefore, bool perfectBefore) {
        MissionRewards::Input in;
        in.xp = xp;
        in.matchXp = matchXp;
        in.localGold = localGold;
        in.medalXPOverride = medalOverride;
        in.lost = lost;
        in.tutorial = tutorial;
        in.finishedBefore = finishedBefore;
        in.perfectBefore = perfectBefore;
        return in;
    };
    const auto done = SCRIPT_MISSION_ACCOMPLISHED;
    const auto failed = SCRIPT_MISSION_FAILED;
    // The worked example adds up as 950 + 100 + 300 + 300 = 1650: old experience, match, mission,
    // and a medal worth the mission experience again. In the lost case the medal is 20 but the
    // total is 50 + 20 = 70, and the 40 gold is not paid. With an override of 70 in a replayed
    // tutorial, match and missions give 0 and the total is 70.
    const std::vector<RewardCase> cases = {
        {"worked example", input(950, 100, 40, -1, false, false, false, false), {{1, true, true, 300, done}},
         false, true, 300, 100, 300, 1650, 40},
        {"lost keeps mission and match experience", input(0, 50, 40, -1, true, false, false, false),
         {{1, true, true, 300, failed}, {2, false, true, 20, done}}, true, false, 20, 50, 20, 70, 0},
        {"failed primary turns into a loss", input(0, 0, 40, -1, false, false, false, false),
         {{1, true, true, 300, failed}}, true, false, 0, 0, 0, 0, 0},
        {"replayed tutorial earns nothing", input(0, 80, 40, -1, false, true, true, false),
         {{1, true, true, 300, done}}, false, true, 0, 0, 0, 0, 0},
        {"already perfect pays no medal", input(0, 10, 40, -1, false, false, true, true),
         {{1, true, true, 300, done}}, false, true, 300, 10, 0, 310, 40},
        {"mission without text neither pays nor spoils", input(0, 0, 0, -1, false, false, false, false),
         {{1, true, true, 100, done}, {2, true, false, 500, failed}}, false, true, 100, 0, 100, 200, 0},
        {"override -1 pays the mission experience", input(0, 0, 0, -1, false, false, false, false),
         {{1, true, true, 100, done}}, false, true, 100, 0, 100, 200, 0},
        {"override 0 pays nothing", input(0, 0, 0, 0, false, false, false, false), {{1, true, true, 100, done}},
         false, true, 100, 0, 0, 100, 0},
        {"override is paid in a replayed tutorial", input(0, 0, 0, 70, false, true, true, false),
         {{1, true, true, 100, done}}, false, true, 0, 0, 70, 70, 0},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, ScriptMission*> missions;
        for (const auto& m : c.missions) {
            // Created as not started and retained, since an autoreleased pointer is kept in the
            // map. The loop at the end of the case gives the references back.
            auto* mission = TextMission::create(std::get<0>(m), std::get<1>(m), std::get<2>(m) ? "text" : "",
                                                std::get<3>(m), SCRIPT_MISSION_NOT_STARTED);
            mission->retain();
            missions[std::get<0>(m)] = mission;
        }
        for (const auto& m : c.missions) {
            // Set apart from creation: a status change is announced.
            missions[std::get<0>(m)]->setStatus(std::get<4>(m));
        }
        const MissionRewards::Result r = MissionRewards::compute(c.input, missions);
        EXPECT_EQ(c.lost, r.lost);
        EXPECT_EQ(c.perfect, r.perfect);
        EXPECT_EQ(c.missionXp, r.missionXp);
        EXPECT_EQ(c.matchXp, r.matchXp);
        EXPECT_EQ(c.medalXp, r.medalXp);
        EXPECT_EQ(c.total, r.total);
        EXPECT_EQ(c.goldToAdd, r.goldToAdd);
        for (auto& entry : missions) {
            entry.second->release();
        }
    }
    // The manager outlives a test, so it is dropped here and the next test starts with a new one.
    MissionManager::purgeInstance();
}

TEST(MissionRewardsTest, StarGoldOfTheWorkedExampleAndTheTopOfTheScale)
{
    std::map<int, ScriptMission*> none;
    MissionRewards::Input in;
    in.xp = 950;
    in.matchXp = 700;
    // 950 + 700 ends at 1650, like the worked example with its missions. From rank 0 with 4 stars
    // to rank 1 with 2 stars three steps are passed, and they pay 850, 950 and 1000.
    EXPECT_EQ(850 + 950 + 1000, MissionRewards::compute(in, none).starGold);

    // At rank 6 with 4 stars the loop stops, the total is still counted in full.
    in.xp = Utility::getXpForStars(4, 6);
    in.matchXp = 200000;
    const MissionRewards::Result top = MissionRewards::compute(in, none);
    EXPECT_EQ(0, top.starGold);
    EXPECT_EQ(in.xp + 200000, top.total);

    // The bar at the top has no span; it shows full instead of dividing by zero.
    const MissionRewards::Bar bar = MissionRewards::displayBar(in.xp);
    EXPECT_EQ(6, bar.rank);
    EXPECT_EQ(4, bar.stars);
    EXPECT_EQ(bar.lower, bar.upper);
    EXPECT_EQ(20, MissionRewards::filledBullets(in.xp, bar, 20));
    EXPECT_EQ(20, MissionRewards::filledBullets(in.xp + 5, bar, 20));
    // A copy that may change, as `bar` is const. At rank 6 with 4 stars there is no further step,
    // so starStep() returns false.
    MissionRewards::Bar step = bar;
    EXPECT_FALSE(MissionRewards::starStep(step));
}

class MissionRewardsProfileTest : public ::testing::Test {
protected:
    // Campaigns follow each other by faction, the second value of a level. Level 23 is the last of
    // campaign 2, so a win there opens campaign 6 and passes over 3; campaigns 3 and 9 make the
    // same chain for faction 2.
    void SetUp() override
    {
        // Campaign 2 and 6 are German; 3 is Soviet; 6 follows 2.
        const std::vector<test::CampaignSpec> campaigns = {
            {2, true, false, {{21, 1, false}, {22, 1, false}, {23, 1, false}}},
            {3, false, false, {{31, 2, false}}},
            {6, false, false, {{61, 1, false}, {62, 1, false}}},
            {9, true, false, {{91, 2, false}}},
        };
        const std::vector<unsigned char> bytes = test::levelFile(campaigns);
        ASSERT_TRUE(LevelData::loadData(bytes.data(), bytes.size(), "rewards.dat"));
        profile = freshProfile();
    }
    // The profile is purged before its files are removed, and the level tables go last, so the
    // next test starts from its own table and profile.
    void TearDown() override
    {
        PlayerProfile::purgeInstance();
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
        LevelData::releaseLevelData();
        CampaignData::releaseCampaignData();
    }
    PlayerProfile* profile = nullptr;
};

// Each case starts from a fresh profile, since unlocks would add up from case to case. An expected
// -1 means that nothing new was unlocked: level 22 with 23 already open gives -1 twice, while
// level 23 with 61 already open still reports campaign 6 but no level.
TEST_F(MissionRewardsProfileTest, WinsUnlockTheNextLevelOrCampaign)
{
    struct Case {
        const char* name;
        int level;
        std::vector<int> alreadyUnlocked;
        int campaign;
        int unlockedLevel;
    };
    const std::vector<Case> cases = {
        {"middle level", 21, {}, -1, 22},
        {"next level already unlocked", 22, {23}, -1, -1},
        {"last level opens the next campaign", 23, {}, 6, 61},
        {"first level of the next campaign already unlocked", 23, {61}, 6, -1},
        {"last level of the last campaign", 62, {}, -1, -1},
        {"level missing from the tables", 99, {}, -1, -1},
        // The next campaign's first level is enabled by default when that campaign is.
        {"next level enabled by default", 31, {}, 9, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        profile = freshProfile();
        for (int id : c.alreadyUnlocked) {
            profile->addUnlockedLevel(id);
        }
        const MissionRewards::Unlocks unlocks = MissionRewards::unlockAfterWin(profile, c.level);
        EXPECT_EQ(c.campaign, unlocks.campaignId);
        EXPECT_EQ(c.unlockedLevel, unlocks.levelId);
        if (c.campaign >= 0) {
            EXPECT_TRUE(profile->hasUnlockedCampaign(c.campaign));
        }
        if (c.unlockedLevel >= 0) {
            EXPECT_TRUE(profile->hasUnlockedLevel(c.unlockedLevel));
        }
    }
}

// Level 21 is recorded three times: finished, then perfect, then not perfect. The last record must
// not take the perfect flag back, or a weaker replay would make the medal payable again.
TEST_F(MissionRewardsProfileTest, FinishedLevelRecordKeepsThePerfectFlag)
{
    MissionRewards::recordFinishedLevel(profile, 21, false, false);
    EXPECT_TRUE(profile->hasFinishedLevel(21));
    EXPECT_FALSE(profile->hasPerfectlyFinishedLevel(21));
    MissionRewards::recordFinishedLevel(profile, 21, true, true);
    EXPECT_TRUE(profile->hasPerfectlyFinishedLevel(21));
    MissionRewards::recordFinishedLevel(profile, 21, false, true);
    EXPECT_TRUE(profile->hasPerfectlyFinishedLevel(21));
}

// The expected ids stand in list order, and the screen takes plates from the end of the list, so
// the first id is shown last. In the lost case the failed primaries 2 and 4 lead the list and are
// therefore shown after 3 and 1.
TEST(MissionRewardsTest, PlateOrder)
{
    struct Case {
        const char* name;
        bool lost;
        // id, primary, has text, status
        std::vector<std::tuple<int, bool, bool, ScriptMissionStatus>> missions;
        std::vector<int> order;
    };
    const auto done = SCRIPT_MISSION_ACCOMPLISHED;
    const auto failed = SCRIPT_MISSION_FAILED;
    const std::vector<Case> cases = {
        // Shown from the back: 4, 3, 1, 2.
        {"won", false, {{1, true, true, done}, {2, true, true, done}, {3, false, true, done}, {4, false, true, done}},
         {2, 1, 3, 4}},
        {"lost: failed primaries first",
         true,
         {{1, true, true, done}, {2, true, true, failed}, {3, false, true, failed}, {4, true, true, failed}},
         {2, 4, 1, 3}},
        {"missions without text are skipped", false, {{1, true, false, done}, {2, false, false, done}, {3, false, true, done}},
         {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, ScriptMission*> missions;
        for (const auto& m : c.missions) {
            auto* mission = TextMission::create(std::get<0>(m), std::get<1>(m), std::get<2>(m) ? "text" : "", 0,
                                                std::get<3>(m));
            mission->retain();
            missions[std::get<0>(m)] = mission;
        }
        EXPECT_EQ(c.order, MissionRewards::plateOrder(missions, c.lost));
        for (auto& entry : missions) {
            entry.second->release();
        }
    }
    MissionManager::purgeInstance();
}

// ---- the screen after a campaign match on the fixture map

class EndSceneTest : public test::GameSceneTest {
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
        kite::KTSpriteFrame* frame = cache->spriteFrameByName("RedUnit");
        // The screen looks its art up by name, so these names are all put on the one RedUnit
        // frame, and the tests need no art of the game. Art that the screen newly asks for by name
        // needs an entry here too.
        for (const char* name :
             {"menuBackgroundright", "menuBackgroundMiddleUpper", "menuBackgroundMiddleLower",
              "Corporal", "Sergeant", "Leutenant", "Captain", "Major", "Colonel", "General", "RanksStar1", "RanksStar2",
              "xpBulletEmpty", "xpBullet", "numberBackground", "CurrencyInfoGermanMiddle", "CurrencyInfoGermanEdge",
              "GoldIcon", "Medal", "IconRestart", "IconRestartPressed", "IconMenu", "IconMenuPressed", "Spark1",
              "Spark2", "Spark3", "GlowEffect", "MissionDone", "MissionFailed", "MissionProgress"}) {
            cache->addSpriteFrame(frame, name);
        }
        // Twelve pieces, from MissionFrameGoldTop1 to MissionFrameSilverBottom2, each with a frame
        // of its own of 200 x 20, so that the plates are built from parts of a known size.
        for (const char* metal : {"Gold", "Silver"}) {
            for (const char* part : {"Top", "", "Bottom"}) {
                for (const char* suffix : {"1", "2"}) {
                    cache->addSpriteFrame(
                        kite::KTSpriteFrame::createWithTexture(frame->getTexture(), kite::KTRect(0, 0, 200, 20)),
                        (std::string("MissionFrame") + metal + part + suffix).c_str());
                }
            }
        }
        profile = freshProfile();
        // Instead of loading anything, the links note their arguments and hand back an empty
        // scene. A row of menuLoads is mode, faction, campaign, level; a row of gameLoads is
        // level, mode, faction, start gold. Both lambdas capture the fixture, so TearDown() has to
        // clear them before it goes away.
        SceneLinks::loadingMenu = [this](GameMode mode, int faction, int campaign, int levelId) {
            menuLoads.push_back({int(mode), faction, campaign, levelId});
            return kite::KTScene::create();
        };
        SceneLinks::loadingGame = [this](int levelId, const StartSettings& settings, bool) {
            gameLoads.push_back({levelId, settings.gameMode, settings.faction, settings.startGold});
            return kite::KTScene::create();
        };
    }

    void TearDown() override
    {
        // A test that closed its screen itself has set `end` to null. Otherwise the screen exits
        // before its release, which gives back the reference that open() took.
        if (end != nullptr) {
            if (end->isRunning()) {
                end->onExit();
            }
            end->release();
            end = nullptr;
        }
        SceneLinks::loadingMenu = nullptr;
        SceneLinks::loadingGame = nullptr;
        NotificationManager::purgeInstance();
        GameSceneTest::TearDown();
        // Each screen starts with fresh sounds, as the application's one sound system does.
        SoundSystem::purgeInstance();
        // These counts are static and outlive the screen, so what one test leaves in them would
        // carry over to the next.
        Utility::resetBlockCount();
        Utility::resetControllerBlockCount();
        PlayerProfile::purgeInstance();
        std::filesystem::remove(profileFile());
        std::filesystem::remove(profileFile() + ".bak");  // else it is read as the lost profile
    }

    // A German campaign match on the fixture level with the profile at `xp` and `gold`.
    void startCampaign(int xp, int gold, int matchXp, int localGold)
    {
        // The profile is filled before the screen is built, as these are the old values the count
        // starts from. The match experience belongs to the scene and the local gold and kills to
        // side 0, the player's own.
        profile->setXp(xp);
        profile->setGold(gold);
        addSide(PLAYER_FRACTION_GERMAN, 0, 0);
        addSide(PLAYER_FRACTION_SOVIET, 4, 4);
        start(GameScene::createWithLevelId(test::kFixtureLevel, settings(GAME_MODE_CAMPAIGN, 1), nullptr, false));
        scene->setXp(matchXp);
        side(0)->setLocalGold(localGold);
        side(0)->setKills(3);
    }

    void addMission(int id, bool primary, const std::string& text, int xp, ScriptMissionStatus status)
    {
        // Has to come before open(), because the missions are reckoned when the screen is built.
        MissionManager::sharedInstance()->addMission(TextMission::create(id, primary, text, xp, status));
    }

    void open(bool lost)
    {
        // The screen is not run by the director here, so retain() keeps it alive and onEnter() is
        // called by hand. When open() returns, the profile already holds the result, while the
        // screen still shows the old values.
        end = EndScene::create(scene, lost);
        ASSERT_NE(end, nullptr);
        end->retain();
        end->onEnter();
    }

    // Runs frames until the condition holds; false after `limit` frames.
    bool runUntil(const std::function<bool()>& condition, int limit = 60 * 60)
    {
        // The condition is asked before the first frame and once more after the last, so one that
        // already holds costs no frame. The default limit of 3600 frames is a minute at 60 frames
        // a second.
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            frame();
        }
        return condition();
    }

    // Rounds to whole frames, so 0.55 s is 33 frames. Without the added 0.5, a product just below
    // a whole number would lose a frame.
    void seconds(float time) { frames(int(time * 60.0f + 0.5f)); }

    struct EndState {
        int rank, stars, xp, filled, gold;
        bool buttons;
    };
    // Runs the screen to the point where two runs can be compared: buttons in and no gold left to
    // count. If that takes more than the frame limit, the expectation fails and the values are
    // returned as they stand.
    EndState finalState()
    {
        // The gold count ends on its own once the buttons are in.
        EXPECT_TRUE(runUntil([this] { return end->areButtonsShown() && end->getGoldToAdd() == 0; }));
        return {end->getRank(), end->getStars(), end->getXp(), end->getFilledBullets(), end->getGold(),
                end->areButtonsShown()};
    }

    PlayerProfile* profile = nullptr;
    EndScene* end = nullptr;
    std::vector<std::vector<int>> menuLoads;
    std::vector<std::vector<int>> gameLoads;
};

// Old 950 plus match 100, mission 300 and medal 300 make 1650, and the gold is 5000 plus 2800 for
// the stars plus 40 from the match. The profile is asked before any frame has run, which shows
// that saving does not wait for the animation.
TEST_F(EndSceneTest, WorkedExampleIsSavedAtOnceAndShownFromTheOldValues)
{
    startCampaign(950, 5000, 100, 40);
    addMission(1, true, "Take the bridge", 300, SCRIPT_MISSION_ACCOMPLISHED);
    open(false);

    EXPECT_EQ(1650, profile->getXp());
    EXPECT_EQ(5000 + 2800 + 40, profile->getGold());
    EXPECT_TRUE(profile->hasPerfectlyFinishedLevel(test::kFixtureLevel));
    // The screen starts from the old values: rank 0, 4 stars, bar 700 to 1000.
    EXPECT_EQ(950, end->getXp());
    EXPECT_EQ(5000, end->getGold());
    EXPECT_EQ(0, end->getRank());
    EXPECT_EQ(4, end->getStars());
    EXPECT_EQ(700, end->getBar().lower);
    EXPECT_EQ(1000, end->getBar().upper);
    // 250 of the bar's 300 points are 16.67 of 20 bullets, shown as 17.
    EXPECT_EQ(17, end->getFilledBullets());
    // Only the gold of the match so far; the 2800 for the stars joins it as the count reaches each
    // star.
    EXPECT_EQ(40, end->getGoldToAdd());
    EXPECT_EQ(300, end->getMedalXp());
    EXPECT_EQ(3, end->getKills());
    EXPECT_TRUE(end->getGoldToAddNumber()->isVisible());
    // Medal plate first in the list, the kills plate last: the kills plate shows first.
    ASSERT_EQ(3u, end->getPendingPlates().size());
    EXPECT_EQ(300, end->getPendingPlates().front()->getXp());
    EXPECT_FALSE(end->getPendingPlates().front()->isMission());
    EXPECT_EQ(100, end->getPendingPlates().back()->getXp());
    EXPECT_FALSE(end->getPendingPlates().back()->isMission());
    // Only the skip button takes presses until the sequence ends.
    EXPECT_TRUE(end->getSkipButton()->getIsEnabled());
    EXPECT_FALSE(end->getNextButton()->getIsEnabled());
    EXPECT_FALSE(end->getMenuButton()->getIsEnabled());
    EXPECT_EQ(end->getSkipButton(), end->getFocusedButton());

    // The counted end lands on the saved values.
    const EndState state = finalState();
    EXPECT_EQ(1650, state.xp);
    EXPECT_EQ(1, state.rank);
    EXPECT_EQ(2, state.stars);
    EXPECT_EQ(5000 + 2800 + 40, state.gold);
}

// The result screen shades its top and bottom as the menus do (each edge darkened by 70 %, the
// middle not at all, linearly in between, alike across the width), fading the shade in over its
// first second.
TEST_F(EndSceneTest, ShadesTheEdgesLikeTheMenusFadingInOverTheFirstSecond)
{
    startCampaign(950, 5000, 100, 40);
    open(false);
    const EdgeShade& shade = end->getEdgeShade();
    ASSERT_NE(nullptr, shade.top);
    ASSERT_NE(nullptr, shade.bottom);
    // The shade alone over a field of one colour.
    kite::KTArray* children = end->getChildren();
    // Runs before the field is added, so the field stays visible while the other children are
    // hidden.
    for (unsigned int i = 0; i < children->count(); ++i) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        child->setVisible(child == shade.top || child == shade.bottom);
    }
    constexpr kite::testing::Pixel kField = {200, 160, 120, 255};
    const kite::KTSize win = director->getWinSize();
    // The low order of -100 draws the field first, beneath the shade. Its size is in the window's
    // units, while the samples below are taken in pixels.
    end->addChild(kite::KTLayerColor::create(kite::ktColor4B{kField.r, kField.g, kField.b, 255}, win.width, win.height),
                  -100);
    // The window's pixels, through which the screen is drawn.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const kite::KTSize pixels(static_cast<float>(viewport[2]), static_cast<float>(viewport[3]));
    ASSERT_GT(pixels.height, 0.0f);
    const float middle = 0.5f * pixels.height;
    // The darkening rounded to a step of 1/255, as an opacity byte can hold it, so that the
    // expected colours carry the same rounding as the drawn ones.
    const float edge = std::lround(255.0f * EdgeShade::kEdgeDarkening) / 255.0f;

    // The fraction of the full shade reached: 0 at the start, half after half a second.
    for (const float reached : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(reached);
        // The times add up: no frame at first, then half a second twice, so the three rounds look
        // at 0, 0.5 and 1 s.
        if (reached > 0.0f) {
            seconds(0.5f);
        }
        glClear(GL_COLOR_BUFFER_BIT);
        end->visit();
        // One column near each side and one between them, because the shade must not change across
        // the width.
        for (const int x : {1, int(pixels.width) / 3, int(pixels.width) - 2}) {
            for (const float row : {0.0f, 0.1f, 0.3f, 0.49f, 0.5f, 0.7f, 0.9f, 1.0f}) {
                // Row 1.0 would lie one past the last pixel, so it is held at the last one.
                const int y = std::min(int(row * pixels.height), int(pixels.height) - 1);
                // y + 0.5 is the pixel's centre, and the fraction is its distance from the middle:
                // about 0 there and almost 1 at the edges. With a darkening of 0.7, the red of 200
                // is about 130 in the outermost rows at half strength and about 60 at full
                // strength.
                const float keep = 1.0f - reached * edge * std::fabs(y + 0.5f - middle) / middle;
                const kite::testing::Pixel expected = {static_cast<GLubyte>(std::lround(kField.r * keep)),
                                                       static_cast<GLubyte>(std::lround(kField.g * keep)),
                                                       static_cast<GLubyte>(std::lround(kField.b * keep)), 255};
                const kite::testing::Pixel seen = readPixel(viewport[0] + x, viewport[1] + y);
                EXPECT_TRUE(pixelNear(seen, expected, 3)) << "pixel (" << x << ", " << y << "): " << seen << " not " << expected;
            }
        }
    }
}

// The experience tally is an atlas of digits: drawn between pixels it blurs, at the start and
// after every step of the count.
TEST_F(EndSceneTest, TheExperienceTallyStandsOnWholePixels)
{
    startCampaign(950, 5000, 100, 40);
    addMission(1, true, "Take the bridge", 300, SCRIPT_MISSION_ACCOMPLISHED);
    open(false);
    const float scale = director->getContentScaleFactor();
    // The node's own origin, taken to world space and multiplied by the content scale, is its
    // corner in pixels. If both values are whole, the digits' pixels fall on the screen's pixels.
    const auto onPixels = [&](const char* when) {
        NumberLabel* tally = end->getXpNumber();
        const kite::KTPoint corner = tally->convertToWorldSpace(kite::KTPoint(0, 0)) * scale;
        EXPECT_FLOAT_EQ(corner.x, std::round(corner.x)) << when;
        EXPECT_FLOAT_EQ(corner.y, std::round(corner.y)) << when;
    };
    seconds(1.0f);
    onPixels("when the frame has shut");
    // The count goes from 950 to 1650, from three digits to four, so the second look is at a tally
    // with more digits.
    finalState();
    seconds(1.0f);
    onPixels("when the count has ended");
}

// With the art the game ships, the upper panel holds the rank plate across its middle and, between
// it and the experience bar, the outcome of the mission and its name; nothing of it leaves the
// panel or the window.
TEST_F(EndSceneTest, TheUpperPanelShowsTheOutcomeTheMissionAndTheRank)
{
    // SetUp() put these names on the RedUnit frame. They are taken out before the sheets are
    // loaded, so that a lookup finds the art of the sheets and the sizes measured below are those
    // of the game.
    kite::KTSpriteFrameCache* cache = kite::KTSpriteFrameCache::sharedSpriteFrameCache();
    for (const char* name :
         {"menuBackgroundright", "menuBackgroundMiddleUpper", "menuBackgroundMiddleLower", "Corporal", "Sergeant",
          "Leutenant", "Captain", "Major", "Colonel", "General", "RanksStar1", "RanksStar2", "xpBulletEmpty",
          "xpBullet", "numberBackground", "CurrencyInfoGermanMiddle", "CurrencyInfoGermanEdge", "GoldIcon"}) {
        cache->removeSpriteFrameByName(name);
    }
    ASSERT_TRUE(test::loadBundleSheets({"hudGlobal", "hudGame"}));
    // boundingBox() is in the parent's coordinates, so both corners go through the parent;
    // converting them with the node itself would count its position twice.
    const auto onScreen = [](kite::KTNode* node) {
        const kite::KTRect box = node->boundingBox();
        const kite::KTPoint low = node->getParent()->convertToWorldSpace(box.origin);
        const kite::KTPoint high = node->getParent()->convertToWorldSpace(
            kite::KTPoint(box.getMaxX(), box.getMaxY()));
        return kite::KTRect(low.x, low.y, high.x - low.x, high.y - low.y);
    };
    const kite::KTSize window = director->getWinSize();
    startCampaign(950, 5000, 100, 40);
    // One match serves both rounds, and the second screen starts from the profile that the first
    // one saved. That does no harm to the checks, which look at layout and the outcome text, not
    // at sums.
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "won");
        open(lost);
        seconds(1.0f);
        kite::KTLabelTTF* outcome = end->getOutcomeLabel();
        ASSERT_NE(nullptr, outcome);
        EXPECT_EQ(qvutil::Language::getString(lost ? "T_MULTIPLAYER_ENDSCREEN_LOST" : "T_MULTIPLAYER_ENDSCREEN_WON"),
                  outcome->getString());
        const kite::KTRect panel = onScreen(end->getUpperPanel());
        const kite::KTRect plate = onScreen(end->getRankPlate());
        EXPECT_GE(plate.size.width, 0.4f * panel.size.width) << "the rank plate fills the panel's middle";
        EXPECT_LE(plate.getMaxY(), window.height);
        // The top of the experience bar.
        float barTop = 0.0f;
        kite::KTSpriteFrame* empty = cache->spriteFrameByName("xpBulletEmpty");
        ASSERT_NE(nullptr, empty);
        kite::KTArray* children = end->getUpperContainer()->getChildren();
        // The top of the bar is the highest edge among the sprites that show the empty bullet.
        // Children of other types, for which the cast gives null, are passed over.
        for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
            auto* bullet = dynamic_cast<kite::KTSprite*>(static_cast<kite::KTObject*>(children->objectAtIndex(i)));
            if (bullet != nullptr && bullet->isFrameDisplayed(empty)) {
                barTop = std::max(barTop, onScreen(bullet).getMaxY());
            }
        }
        // If no bullet were found, barTop would stay 0 and the clearance checked below would prove
        // little.
        ASSERT_GT(barTop, 0.0f);
        int lines = 0;
        for (kite::KTLabelTTF* label : {outcome, end->getMissionNameLabel()}) {
            // The mission name may be missing or hidden. The count of lines makes sure that the
            // loop has checked at least one label.
            if (label == nullptr || !label->isVisible()) {
                continue;
            }
            ++lines;
            const kite::KTRect text = onScreen(label);
            EXPECT_GE(text.getMinX(), std::max(panel.getMinX(), 0.0f)) << label->getString();
            EXPECT_LE(text.getMaxX(), std::min(panel.getMaxX(), window.width)) << label->getString();
            EXPECT_GE(text.getMinY(), barTop) << label->getString() << ": clear of the experience bar";
            EXPECT_LE(text.getMaxY(), plate.getMinY()) << label->getString() << ": clear of the rank plate";
        }
        EXPECT_GE(lines, 1);
        // Closed by hand because the next round opens another screen; the null keeps TearDown()
        // from releasing this one again.
        end->onExit();
        end->release();
        end = nullptr;
    }
}

// The match pays 50 and the secondary 20, so the experience is 70. That is short of the first star
// at 100, and a lost match does not pay its 40 local gold, so the gold stays at 100.
TEST_F(EndSceneTest, LostMissionShowsRestartUnlocksNothingAndRestartsTheSameMatch)
{
    startCampaign(0, 100, 50, 40);
    addMission(1, true, "Hold the line", 300, SCRIPT_MISSION_FAILED);
    addMission(2, false, "Spare the town", 20, SCRIPT_MISSION_ACCOMPLISHED);
    open(true);
    EXPECT_TRUE(end->isLost());
    EXPECT_EQ(70, profile->getXp());
    EXPECT_EQ(100, profile->getGold());
    EXPECT_FALSE(profile->hasFinishedLevel(test::kFixtureLevel));
    EXPECT_EQ(-1, end->getUnlockedCampaignId());
    EXPECT_EQ(-1, end->getUnlockedLevelId());
    // Queued: the failed primary, the secondary, the kills; shown from the back.
    ASSERT_EQ(3u, end->getPendingPlates().size());
    EXPECT_EQ(0, end->getPendingPlates().front()->getXp());
    EXPECT_EQ(20, (*std::next(end->getPendingPlates().begin()))->getXp());
    EXPECT_EQ(50, end->getPendingPlates().back()->getXp());

    end->skip();
    ASSERT_TRUE(end->getNextButton()->getIsEnabled());
    // After a loss the next button's place is used for the restart. The load repeats the match
    // just played: its level, campaign mode 0, faction 1 and start gold 0. The button is off
    // afterwards, so a second press cannot start a second load.
    end->onRestartLevelClicked(end->getNextButton());
    ASSERT_EQ(1u, gameLoads.size());
    EXPECT_EQ((std::vector<int>{test::kFixtureLevel, 0, 1, 0}), gameLoads[0]);
    EXPECT_FALSE(end->getNextButton()->getIsEnabled());
}

TEST_F(EndSceneTest, NextMissionOnTheLastLevelLeavesForTheMenu)
{
    startCampaign(0, 0, 0, 0);
    open(false);
    end->skip();
    end->onNextLevelClicked(end->getNextButton());
    // The fixture level is its campaign's only level.
    EXPECT_TRUE(gameLoads.empty());
    // 36 frames cover the exit slide, after which the menu is loaded. Campaign and level are both
    // -1, so the menu is not sent to a particular one.
    seconds(0.6f);
    ASSERT_EQ(1u, menuLoads.size());
    EXPECT_EQ((std::vector<int>{0, profile->getLastPlayedFraction(), -1, -1}), menuLoads[0]);
}

TEST_F(EndSceneTest, BackKeySkipsThenLeavesAndThePopupLayerComesFirst)
{
    startCampaign(0, 0, 10, 0);
    open(false);
    seconds(0.5f);

    // A panel of the notification layer takes the key.
    kite::KTNode* panel = kite::KTNode::create();
    NotificationManager::sharedInstance()->displayCloudSync(panel);
    end->keyBackClicked();
    // A skip brings the buttons within 0.3 s, so after 0.5 s a key that had got through to the
    // screen would show. The sequence itself is only a second old and has not reached its first
    // plate.
    seconds(0.5f);
    EXPECT_FALSE(end->areButtonsShown());
    NotificationManager::sharedInstance()->removeChild(panel, true);

    // Skip: the white flash, then the end state.
    end->keyBackClicked();
    EXPECT_FALSE(end->getSkipButton()->getIsEnabled());
    seconds(0.3f);
    EXPECT_TRUE(end->areButtonsShown());
    EXPECT_TRUE(end->getMenuButton()->getIsEnabled());

    // Then the key leaves for the menus after the exit slide.
    end->keyBackClicked();
    // Off from the start of the slide, while the menu is not yet loaded, so that leaving cannot be
    // started twice.
    EXPECT_FALSE(end->getMenuButton()->getIsEnabled());
    EXPECT_TRUE(menuLoads.empty());
    seconds(0.6f);
    EXPECT_EQ(1u, menuLoads.size());
}

// A tap on the skip button while the first plate is still counting brings the totals at once:
// every plate done, the experience and the rank at their saved values, the end buttons in.
TEST_F(EndSceneTest, TapOnSkipDuringTheCountJumpsToTheTotals)
{
    startCampaign(0, 0, 150, 0);
    addMission(1, true, "Take the bridge", 300, SCRIPT_MISSION_ACCOMPLISHED);
    open(false);
    // The match brings 150, the mission 300 and the medal 300, so the total is 750. The first
    // plate comes at about two seconds, so at 2.6 s the count has begun and is far from its end.
    seconds(2.6f);
    ASSERT_EQ(1u, end->getShownPlates().size()) << "the kills plate is counting";
    ASSERT_LT(end->getXp(), profile->getXp());

    MenuButton* skip = end->getSkipButton();
    const kite::KTSize& size = skip->getContentSize();
    const kite::KTPoint centre = skip->convertToWorldSpace(kite::KTPoint(size.width / 2.0f, size.height / 2.0f));
    kite::KTTouch* finger = new kite::KTTouch();
    // Touch positions count from the top of the screen and node positions from the bottom, so y is
    // turned over.
    finger->setTouchInfo(0, centre.x, kite::testing::kTestDesignHeight - centre.y);
    kite::KTSet* touches = kite::KTSet::create();
    touches->addObject(finger);
    kite::KTTouchDispatcher* dispatcher = kite::KTDirector::sharedDirector()->getTouchDispatcher();
    dispatcher->touchesBegan(touches, nullptr);
    // Keeps press and release in separate frames, as a real tap would have them.
    frame();
    dispatcher->touchesEnded(touches, nullptr);
    // Gives back the reference that came from new, once the dispatcher has had the touch for the
    // last time.
    finger->release();
    seconds(0.3f);

    EXPECT_TRUE(end->getPendingPlates().empty());
    EXPECT_EQ(profile->getXp(), end->getXp());
    EXPECT_EQ(Utility::getRank(profile->getXp()), end->getRank());
    EXPECT_EQ(Utility::getStars(profile->getXp()), end->getStars());
    EXPECT_TRUE(end->areButtonsShown());
    // The star's gold then counts into the gold number.
    seconds(1.0f);
    EXPECT_EQ(profile->getGold(), end->getGold());
}

// 90 points stay below the first star at 100, so the counter has no pause of its own here and a
// halt can only come from the event. Message 94 freezes the count, the controls and the counter's
// sound, and 95 lets them go on.
TEST_F(EndSceneTest, PopupEventsFreezeAndResumeTheScreen)
{
    startCampaign(0, 0, 90, 0);
    open(false);
    ASSERT_TRUE(runUntil([this] { return end->getXp() > 10; }));
    GameEventDispatcher* events = GameEventDispatcher::sharedInstance();
    ASSERT_NE(nullptr, end->getXpCounterSound());
    ASSERT_EQ(qvutil::AudioPlayer::STATE_PLAYING, end->getXpCounterSound()->getCurrentState());
    events->sendMessage(Message(94, 0, 0));
    EXPECT_TRUE(end->isFrozen());
    EXPECT_FALSE(end->getControlHandler()->getIsStarted());
    const int xp = end->getXp();
    const int pending = end->getPendingXp();
    seconds(3.0f);
    EXPECT_EQ(xp, end->getXp());
    EXPECT_EQ(pending, end->getPendingXp());
    // The looping counter sound holds with the screen.
    EXPECT_EQ(qvutil::AudioPlayer::STATE_PAUSED, end->getXpCounterSound()->getCurrentState());
    events->sendMessage(Message(95, 0, 0));
    EXPECT_FALSE(end->isFrozen());
    EXPECT_TRUE(end->getControlHandler()->getIsStarted());
    ASSERT_TRUE(runUntil([this, xp] { return end->getXp() != xp; }, 3));
    // A single step of 2: the three frozen seconds are not made up for when the screen goes on.
    EXPECT_EQ(xp + 2, end->getXp());
    EXPECT_EQ(qvutil::AudioPlayer::STATE_PLAYING, end->getXpCounterSound()->getCurrentState());
}

// Takes the whole way from the game-over message to the screen, with no call of EndScene::create()
// in the test. The match scene is given to the director and run for two frames first, so the
// transition starts from a running scene.
TEST_F(EndSceneTest, CampaignGameOverReachesTheScreenThroughThePlainTransition)
{
    startCampaign(0, 0, 0, 0);
    kite::KTDirector* director = kite::KTDirector::sharedDirector();
    director->replaceScene(scene);
    frames(2);
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventGameOver, 1, 0));
    auto* transition = dynamic_cast<KTEmptyTransition*>(director->getNextScene());
    ASSERT_NE(transition, nullptr);
    EXPECT_FLOAT_EQ(0.5f, transition->getDuration());
    auto* shown = dynamic_cast<EndScene*>(transition->getInScene());
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isLost());
    // The profile already holds the result.
    EXPECT_TRUE(profile->hasFinishedLevel(test::kFixtureLevel));
    // Leaves the director with an empty scene in place of the transition and the screen inside it.
    director->replaceScene(kite::KTScene::create());
}

// ---- the animated sequence

TEST_F(EndSceneTest, CounterStepsTwoAFrameAndStopsShortOfTheStar)
{
    startCampaign(0, 0, 90, 0);
    open(false);
    // The first value above 0 is itself the first step, so it goes into the list as it is. Only
    // changes are noted, so the loop checks the size of the steps and not that one comes in every
    // frame.
    ASSERT_TRUE(runUntil([this] { return end->getXp() > 0; }));
    std::vector<int> steps;
    int last = end->getXp();
    steps.push_back(last);
    while (!end->isXpIdle()) {
        frame();
        if (end->getXp() != last) {
            steps.push_back(end->getXp() - last);
            last = end->getXp();
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(2, steps[i]) << i;
    }
    EXPECT_EQ(90, end->getXp());
    EXPECT_EQ(0, end->getStars());
    // 90 of the first star's 100 points are 18 of 20 bullets.
    EXPECT_EQ(18, end->getFilledBullets());
}

// Steps of 2 land exactly on the star at 100, and 20 points are left waiting. After the pause the
// step is 3, and the last one is cut to 2, so the count ends on 120 and not on 121.
TEST_F(EndSceneTest, CounterStopsAtTheStarPausesThenStepsThree)
{
    startCampaign(0, 0, 120, 0);
    open(false);
    ASSERT_TRUE(runUntil([this] { return end->getXp() == 100; }));
    EXPECT_EQ(1, end->getStars());
    EXPECT_EQ(20, end->getPendingXp());
    EXPECT_EQ(100, end->getBar().lower);
    EXPECT_EQ(250, end->getBar().upper);
    // The star's gold is paid half a second after the star.
    EXPECT_EQ(0, end->getGoldToAdd());
    seconds(0.55f);
    // The gold may begin to count as soon as it is added, so a part can already have moved from
    // one number to the other. The sum of both is what the star paid.
    EXPECT_EQ(Utility::getGoldForStars(1, 0), end->getGoldToAdd() + (end->getGold() - 0));
    // Together with the wait above this is 1.25 s after the star, and the count must still stand.
    // It then has ten frames to move on, which sets the length of the pause from both sides.
    seconds(0.7f);
    EXPECT_EQ(100, end->getXp());
    ASSERT_TRUE(runUntil([this] { return end->getXp() != 100; }, 10));
    EXPECT_EQ(103, end->getXp());
    std::vector<int> seen = {103};
    while (end->getXp() < 120) {
        frame();
        seen.push_back(end->getXp());
    }
    EXPECT_EQ((std::vector<int>{103, 106, 109, 112, 115, 118, 120}), seen);
}

// The expected steps are a quarter of what is left, rounded down, but at most 50 and at least 1.
// From 150 that gives 37, leaving 113, then 28, leaving 85, then 21. From 3 on the quarter would
// be 0, so the lower limit is what brings the count to its end.
TEST_F(EndSceneTest, GoldCountsFiftyAFrameThenAQuarterThenOnes)
{
    startCampaign(0, 0, 0, 1000);
    open(false);
    ASSERT_TRUE(runUntil([this] { return end->areButtonsShown(); }));
    std::vector<int> steps;
    int last = 0;
    // The condition also does the recording: runUntil() asks it between frames, so each change of
    // the gold is seen.
    ASSERT_TRUE(runUntil([this, &steps, &last] {
        if (end->getGold() != last) {
            steps.push_back(end->getGold() - last);
            last = end->getGold();
        }
        return end->getGoldToAdd() == 0;
    }));
    EXPECT_EQ(1000, end->getGold());
    EXPECT_FALSE(end->getGoldToAddNumber()->isVisible());
    // 1000 - 16 x 50 = 200: still 50 while the quarter is 50, then a quarter, then ones.
    std::vector<int> expected(17, 50);
    for (int step : {37, 28, 21, 16, 12, 9, 6, 5, 4, 3, 2, 1, 1, 1, 1, 1, 1, 1}) {
        expected.push_back(step);
    }
    EXPECT_EQ(expected, steps);
    EXPECT_EQ(nullptr, end->getGoldCounterSound());
}

// Above rank 6 with 4 stars there is no star left to stop at, and the bar has no span. The count
// must still run its 100 points, from top + 10 to top + 110, and come to rest without a skip.
TEST_F(EndSceneTest, TopOfTheScaleFinishesWithoutSkip)
{
    const int top = Utility::getXpForStars(4, 6);
    startCampaign(top + 10, 0, 100, 0);
    open(false);
    EXPECT_EQ(20, end->getFilledBullets());
    ASSERT_TRUE(runUntil([this] { return end->areButtonsShown(); }));
    EXPECT_EQ(top + 110, end->getXp());
    EXPECT_EQ(6, end->getRank());
    EXPECT_EQ(4, end->getStars());
    EXPECT_TRUE(end->isXpIdle());
    EXPECT_TRUE(end->getNextButton()->getIsEnabled());
}

TEST_F(EndSceneTest, TimelineShowsPlatesInOrderAndFinishesOnce)
{
    startCampaign(0, 0, 10, 30);
    addMission(1, true, "First", 20, SCRIPT_MISSION_ACCOMPLISHED);
    addMission(2, false, "Second", 5, SCRIPT_MISSION_ACCOMPLISHED);
    open(false);
    // Copied before the first plate leaves the queue, and from its back, which is the order of
    // showing: the kills first, the two missions next, the medal last.
    std::vector<MissionLog*> order(end->getPendingPlates().rbegin(), end->getPendingPlates().rend());
    ASSERT_EQ(4u, order.size());
    // The two looks put the first plate between 1.9 and 2.1 s.
    seconds(1.9f);
    EXPECT_TRUE(end->getShownPlates().empty());
    seconds(0.2f);
    ASSERT_EQ(1u, end->getShownPlates().size());
    EXPECT_EQ(order[0], end->getShownPlates().front());
    // The buttons come with the last plate; the gold waits for the experience still counting.
    ASSERT_TRUE(runUntil([this] { return end->areButtonsShown(); }));
    EXPECT_GT(end->getPendingXp(), 0);
    // The 30 gold of the match must not move while experience is pending, so the gold is checked
    // in every frame until none is left.
    while (end->getPendingXp() > 0) {
        EXPECT_EQ(0, end->getGold());
        frame();
    }
    std::vector<MissionLog*> shown(end->getShownPlates().begin(), end->getShownPlates().end());
    EXPECT_EQ(order, shown);
    // skip, next, menu: the end buttons were registered once.
    finalState();
    // Two more seconds give a second finish the time to show itself; it would register the end
    // buttons again and raise the count above 3.
    seconds(2.0f);
    EXPECT_EQ(3u, end->getControlHandler()->getButtons().size());
    EXPECT_EQ(end->getNextButton(), end->getFocusedButton());
}

// The run without a skip is the measure, and each skipped run must end with the same values. With
// both missions done the total is 950 + 100 + 380 + 380 = 1810, the last 380 being the medal.
TEST_F(EndSceneTest, SkipAtAnyMomentReachesTheUnskippedEnd)
{
    // A negative skipAt plays the sequence through. Of the other times, 0.2 s falls before the
    // first plate, which comes at about 2 s, and 3.0 and 5.5 s fall after it.
    auto run = [this](float skipAt) {
        startCampaign(950, 500, 100, 40);
        addMission(1, true, "Take the bridge", 300, SCRIPT_MISSION_ACCOMPLISHED);
        addMission(2, false, "Spare the town", 80, SCRIPT_MISSION_ACCOMPLISHED);
        open(false);
        if (skipAt >= 0.0f) {
            seconds(skipAt);
            end->onSkipClicked(end->getSkipButton());
        }
        const EndState state = finalState();
        if (skipAt >= 0.0f) {
            // After a skip a single plate stays in the shown list, whichever of the three moments
            // it came at.
            EXPECT_EQ(1u, end->getShownPlates().size());
        }
        end->onExit();
        end->release();
        end = nullptr;
        closeMatch();
        // The run has saved the level as perfectly finished, which startCampaign() does not undo.
        // With the old profile the next run would get no medal, and its total would be 380 lower.
        profile = freshProfile();
        return state;
    };
    const EndState unskipped = run(-1.0f);
    EXPECT_EQ(1, unskipped.rank);
    for (float at : {0.2f, 3.0f, 5.5f}) {
        SCOPED_TRACE(at);
        const EndState skipped = run(at);
        EXPECT_EQ(unskipped.rank, skipped.rank);
        EXPECT_EQ(unskipped.stars, skipped.stars);
        EXPECT_EQ(unskipped.xp, skipped.xp);
        EXPECT_EQ(unskipped.filled, skipped.filled);
        EXPECT_EQ(unskipped.gold, skipped.gold);
        EXPECT_EQ(unskipped.buttons, skipped.buttons);
    }
}

// Without missions the kills plate is the only one, and it is shown even though it brings no
// experience. A plate worth 0 must leave the counter idle, with nothing pending.
TEST_F(EndSceneTest, PlateWithoutExperienceLeavesTheCounterIdle)
{
    startCampaign(0, 0, 0, 0);
    open(false);
    seconds(2.4f);
    ASSERT_EQ(1u, end->getShownPlates().size());
    frames(2);
    EXPECT_TRUE(end->isXpIdle());
    EXPECT_EQ(0, end->getXp());
    EXPECT_EQ(0, end->getPendingXp());
}

} // namespace
} // namespace ashvale
