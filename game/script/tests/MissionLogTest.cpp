/*
 * Checks the layout, the status effects and the sounds of MissionLog, both as a panel over all
 * objectives and as a box for a single one. Objectives go into the shared MissionManager through
 * add(), a MissionLog is built from them, and its parts are looked up by tag: the objective's id
 * plus a constant for the part, or the bare id for the status icon. Animations are moved on by
 * advance(), so each expectation belongs to one moment in time. The managers, the context and the
 * frame cache are shared objects, which is why the fixture drops them after each test.
 */
#include "game/script/MissionLog.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "engine/render/KTTexture2D.h"
#include "engine/text/KTLabelTTF.h"
#include "framework/audio/AudioPlayer.h"
#include "framework/audio/SoundEngine.h"
#include "framework/core/Framework.h"
#include "framework/extensions/KTOutlineLabelTTF.h"
#include "game/core/Context.h"
#include "game/core/Utility.h"
#include "game/script/MissionManager.h"
#include "game/script/ScriptMission.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/tests/UiSceneTest.h"

namespace ashvale {
namespace {

// The mission log's frames cut from one white texture: frames 200 points wide and 20 high, so
// that one line of text fits between the top and the bottom.
class MissionLogTest : public test::UiSceneTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so that what it sets up is there
        // for as long as this class builds or clears its own things.
        UiSceneTest::SetUp();
        texture = new kite::KTTexture2D();
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        texture->initWithData(pixels.data(), kite::kKTTexture2DPixelFormat_RGBA8888, 64, 64, kite::KTSize(64, 64));
        // Twelve names result, from MissionFrameGoldTop1 to MissionFrameSilverBottom2. The middle
        // piece has no word between metal and suffix, as in MissionFrameGold1.
        for (const char* metal : {"Gold", "Silver"}) {
            for (const char* suffix : {"1", "2"}) {
                addFrame(std::string("MissionFrame") + metal + "Top" + suffix, 200, 20);
                addFrame(std::string("MissionFrame") + metal + suffix, 200, 20);
                addFrame(std::string("MissionFrame") + metal + "Bottom" + suffix, 200, 20);
            }
        }
        for (const char* icon : {"MissionDone", "MissionFailed", "MissionProgress"}) {
            addFrame(icon, 20, 20);
        }
        // The medal's width of 28 and the glow's height of 64 come back as numbers in the medal
        // and shine tests, so a change here must be made there too.
        addFrame("Medal", 28, 32);
        addFrame("GlowEffect", 64, 64);
        missions = MissionManager::sharedInstance();
    }

    void TearDown() override
    {
        // Nodes leave the scene before the managers they may use are purged, and the frame cache
        // is emptied before the fixture lets go of the texture its frames were cut from.
        scene->removeAllChildrenWithCleanup(true);
        MissionManager::purgeInstance();
        Utility::purgeApplicationContext();
        SoundSystem::purgeInstance();
        qvutil::Framework::processFrameworkUpdates();
        kite::KTSpriteFrameCache::purgeSharedSpriteFrameCache();
        texture->release();
        UiSceneTest::TearDown();
    }

    void addFrame(const std::string& name, float width, float height)
    {
        // The 200 point frames reach past the 64 by 64 texture, which does not matter because no
        // test looks at the pixels.
        kite::KTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
            kite::KTSpriteFrame::createWithTexture(texture, kite::KTRect(0, 0, width, height)), name.c_str());
    }

    ScriptMission* add(int id, bool primary, const std::string& text, ScriptMissionStatus status)
    {
        // Ids must be new within a test: for one already present the lookup would return the older
        // objective, and the status would go to that one. The status is set only after adding, so
        // the change happens on an objective the manager already holds.
        missions->createAndAddMission(id, primary, text);
        ScriptMission* mission = missions->getMissionById(id);
        mission->setStatus(status);
        return mission;
    }

    static bool shows(kite::KTNode* node, const char* frame)
    {
        // A null node or one that is no sprite gives null here, so a missing child makes the check
        // false instead of crashing.
        auto* sprite = dynamic_cast<kite::KTSprite*>(node);
        return sprite != nullptr &&
               sprite->isFrameDisplayed(kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frame));
    }

    static std::vector<std::string> playingSounds()
    {
        std::vector<std::string> names;
        // Players listed in a state other than STATE_PLAYING are skipped. The names keep the order
        // of the list, on which the comparisons rely.
        for (qvutil::AudioPlayer* player : qvutil::SoundEngine::sharedInstance()->getPlayingPlayers()) {
            if (player->getCurrentState() == qvutil::AudioPlayer::STATE_PLAYING) {
                names.push_back(player->getSoundFile());
            }
        }
        return names;
    }

    void advance(float seconds)
    {
        // Each frame() counts as a sixtieth of a second, so 0.15 seconds take 9 frames. The bound
        // lies just above zero so that the rounding left by the repeated subtraction does not cost
        // an extra frame.
        for (; seconds > 1e-4f; seconds -= 1.0f / 60) {
            frame();
        }
    }

    // The fixture holds the reference that new gave it until TearDown releases it.
    kite::KTTexture2D* texture = nullptr;
    // Borrowed from the singleton and no longer valid once TearDown has purged it.
    MissionManager* missions = nullptr;
};

TEST_F(MissionLogTest, PanelOfTwoPrimariesHasOneTitleAndTwoGoldBoxes)
{
    // Ids 1 and 2 get a box each. Ids 3 and 4 each miss one of the two conditions for a box, being
    // started and having a text.
    add(1, true, "Hold the bridge", SCRIPT_MISSION_IN_PROGRESS);
    add(2, true, "Take the town", SCRIPT_MISSION_ACCOMPLISHED);
    add(3, false, "Not started yet", SCRIPT_MISSION_NOT_STARTED);
    add(4, false, "", SCRIPT_MISSION_IN_PROGRESS);
    MissionLog* panel = MissionLog::create(1.0f);
    ASSERT_NE(panel, nullptr);
    // One title and five pieces per box: nothing of the unstarted and the textless objective.
    ASSERT_EQ(panel->getChildrenCount(), 11u);
    EXPECT_EQ(panel->getChildByTag(3 + MissionLog::kTagTopFrame), nullptr);
    EXPECT_EQ(panel->getChildByTag(4 + MissionLog::kTagTopFrame), nullptr);
    // The frame names expected end in 2 for the objective in progress and in 1 for the
    // accomplished one.
    EXPECT_TRUE(shows(panel->getChildByTag(1 + MissionLog::kTagTopFrame), "MissionFrameGoldTop2"));
    EXPECT_TRUE(shows(panel->getChildByTag(1 + MissionLog::kTagMiddleFrame), "MissionFrameGold2"));
    EXPECT_TRUE(shows(panel->getChildByTag(1 + MissionLog::kTagBottomFrame), "MissionFrameGoldBottom2"));
    EXPECT_TRUE(shows(panel->getChildByTag(2 + MissionLog::kTagTopFrame), "MissionFrameGoldTop1"));
    EXPECT_TRUE(shows(panel->getChildByTag(2 + MissionLog::kTagBottomFrame), "MissionFrameGoldBottom1"));
    EXPECT_TRUE(shows(panel->getChildByTag(1), "MissionProgress"));
    EXPECT_TRUE(shows(panel->getChildByTag(2), "MissionDone"));

    // Short texts: the top and bottom frames hold them, the middle vanishes.
    EXPECT_FLOAT_EQ(panel->getChildByTag(1 + MissionLog::kTagMiddleFrame)->getScaleY(), 0.0f);
    // The title is fetched by position, as the first child added, not by a tag.
    auto* title = dynamic_cast<kite::KTLabelTTF*>(panel->getChildren()->objectAtIndex(0));
    ASSERT_NE(title, nullptr);
    const float titleHeight = title->getContentSize().height;
    EXPECT_FLOAT_EQ(panel->getContentSize().width, 200.0f);
    // Two boxes of a top and a bottom frame make 2 * (20 + 20) = 80, with nothing added by the
    // middle frames.
    EXPECT_FLOAT_EQ(panel->getContentSize().height, titleHeight + 80.0f);
    // Built downwards and moved up: the title on top, the last box's bottom at the origin.
    EXPECT_FLOAT_EQ(title->getPositionY(), titleHeight + 80.0f);
    // A frame's position is its upper edge, so a frame 20 high and placed at 20 ends at 0.
    EXPECT_FLOAT_EQ(panel->getChildByTag(2 + MissionLog::kTagBottomFrame)->getPositionY(), 20.0f);
    // Label and icon share the line between the frames; the icon sits at the right edge.
    const float lineY = panel->getChildByTag(2 + MissionLog::kTagTopFrame)->getPositionY() - 20.0f;
    // The last box is 40 high with its top frame at 40, so lineY is 20, the seam between the top
    // and the bottom frame.
    EXPECT_FLOAT_EQ(panel->getChildByTag(2 + MissionLog::kTagLabel)->getPositionY(), lineY);
    // The result is 187.5: half the icon's width of 20 and a gap of 2.5 are taken off the right
    // edge.
    EXPECT_FLOAT_EQ(panel->getChildByTag(2)->getPositionX(), 200.0f - 0.25f * 10.0f - 10.0f);
    EXPECT_FLOAT_EQ(panel->getChildByTag(2 + MissionLog::kTagLabel)->getPositionX(), 10.0f);
}

TEST_F(MissionLogTest, APanelWithoutStartedObjectivesIsEmptyAndWidthScales)
{
    add(1, true, "Hold", SCRIPT_MISSION_NOT_STARTED);
    MissionLog* empty = MissionLog::create(1.0f);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(empty->getContentSize().height, 0.0f);

    // The stored objective itself changes, and a new panel is built to pick that up.
    missions->getMissionById(1)->setStatus(SCRIPT_MISSION_FAILED);
    add(7, false, "Spare the church", SCRIPT_MISSION_IN_PROGRESS);
    MissionLog* wide = MissionLog::create(1.5f);
    ASSERT_NE(wide, nullptr);
    // One primary and one secondary objective need a title each, so the sum is 2 titles and 2 * 5
    // pieces.
    EXPECT_EQ(wide->getChildrenCount(), 12u);
    EXPECT_FLOAT_EQ(wide->getContentSize().width, 300.0f);
    EXPECT_FLOAT_EQ(wide->getChildByTag(7 + MissionLog::kTagBottomFrame)->getScaleX(), 1.5f);
    EXPECT_TRUE(shows(wide->getChildByTag(7 + MissionLog::kTagTopFrame), "MissionFrameSilverTop2"));
    EXPECT_TRUE(shows(wide->getChildByTag(1), "MissionFailed"));
}

TEST_F(MissionLogTest, ALongTextStretchesTheMiddleFrame)
{
    ScriptMission* mission = add(5, true,
                                 "Hold every bridge over the river until the relief column arrives from the north, "
                                 "then drive the enemy out of the town and take its railway station",
                                 SCRIPT_MISSION_IN_PROGRESS);
    MissionLog* box = MissionLog::createSingleMissionBox(mission, missions->getMissions());
    ASSERT_NE(box, nullptr);
    const float labelHeight = box->getChildByTag(5 + MissionLog::kTagLabel)->getContentSize().height;
    // Up to this height the middle frame is not needed. The guard keeps the formula below from
    // being checked with a text too short to stretch anything.
    ASSERT_GT(labelHeight, 36.0f);
    const float scale = box->getChildByTag(5 + MissionLog::kTagMiddleFrame)->getScaleY();
    // The middle frame is 20 high and takes what goes beyond 36. A label 76 high would give a
    // scale of 2 and a box of 40 + 40 = 80.
    EXPECT_NEAR(scale, (labelHeight - 36.0f) / 20.0f, 1e-4f);
    EXPECT_NEAR(box->getContentSize().height, 40.0f + 20.0f * scale, 1e-3f);
}

TEST_F(MissionLogTest, AHiddenAccomplishedIconComesBackLargeAndShrinks)
{
    ScriptMission* mission = add(3, true, "Take the town", SCRIPT_MISSION_ACCOMPLISHED);
    MissionLog* box = MissionLog::createSingleMissionBox(mission, missions->getMissions());
    ASSERT_NE(box, nullptr);
    // The box joins the scene so that the frames run by advance() reach its animations.
    scene->addChild(box);
    box->hideMissionStatus();
    EXPECT_TRUE(box->missionIsHidden(3));
    EXPECT_TRUE(box->isOutlineHidden());
    auto* icon = dynamic_cast<kite::KTSprite*>(box->getChildByTag(3));
    ASSERT_NE(icon, nullptr);

    // The start values, four times the size and fully transparent, must be in place at once,
    // before the first frame runs.
    box->showMissionStatusAnimation();
    EXPECT_FALSE(box->missionIsHidden(3));
    EXPECT_FLOAT_EQ(icon->getScale(), 4.0f);
    EXPECT_EQ(icon->getOpacity(), 0);
    advance(0.15f);
    EXPECT_GT(icon->getScale(), 1.0f);
    EXPECT_LT(icon->getScale(), 4.0f);
    // Together with the step before, 0.4 seconds have passed, by which time the icon must be at
    // rest at its normal size.
    advance(0.25f);
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);
    EXPECT_EQ(icon->getOpacity(), 255);
    // Already visible: nothing more happens.
    box->showMissionStatus();
    EXPECT_FLOAT_EQ(icon->getScale(), 1.0f);
}

TEST_F(MissionLogTest, HiddenOutlinesStayHiddenUntilTheShineFadedThemIn)
{
    ScriptMission* mission = add(2, true, "Take the town", SCRIPT_MISSION_ACCOMPLISHED);
    add(6, true, "Hold", SCRIPT_MISSION_IN_PROGRESS);
    MissionLog* box = MissionLog::createSingleMissionBox(mission, missions->getMissions());
    ASSERT_NE(box, nullptr);
    scene->addChild(box);
    auto* label = dynamic_cast<qvutil::KTOutlineLabelTTF*>(box->getChildByTag(2 + MissionLog::kTagLabel));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getOutlineSprite(), nullptr);
    box->hideMissionStatus();
    // The box hands its opacity on to the label and the frames, but a hidden outline must stay at
    // 0, or any fade of the box would bring it back too early.
    box->setOpacity(100);
    EXPECT_EQ(label->getLabelSprite()->getOpacity(), 100);
    EXPECT_EQ(label->getOutlineSprite()->getOpacity(), 0);
    EXPECT_EQ(dynamic_cast<kite::KTSprite*>(box->getChildByTag(2 + MissionLog::kTagTopFrame))->getOpacity(), 100);

    // Only the accomplished primary of this box shines; id 6 has no frames here.
    box->primaryBoxShine();
    auto* shine = dynamic_cast<kite::KTSprite*>(box->getChildByTag(MissionLog::kTagShine));
    ASSERT_NE(shine, nullptr);
    EXPECT_EQ(shine->getBlendFunc().src, 1u);
    EXPECT_EQ(shine->getBlendFunc().dst, 1u);
    // The glow is 64 high and the box 40, so a scale of 0.625 fits it to the box.
    EXPECT_FLOAT_EQ(shine->getScaleY(), 40.0f / 64.0f);
    // The shine runs its own fade, so the opacity of the box must not be written over it.
    box->setOpacity(100);
    EXPECT_EQ(shine->getOpacity(), 0);
    // About halfway the shine is bright and has moved to the right, while the outlines are still
    // hidden.
    advance(0.65f);
    EXPECT_GT(shine->getOpacity(), 200);
    EXPECT_GT(shine->getPositionX(), 0.0f);
    EXPECT_TRUE(box->isOutlineHidden());
    // After 1.35 seconds in all the shine has removed itself. The outline ends at 255 although the
    // box was last set to 100, and it follows the box again only from the next setOpacity().
    advance(0.7f);
    EXPECT_EQ(box->getChildByTag(MissionLog::kTagShine), nullptr);
    EXPECT_FALSE(box->isOutlineHidden());
    EXPECT_EQ(label->getOutlineSprite()->getOpacity(), 255);
    box->setOpacity(100);
    EXPECT_EQ(label->getOutlineSprite()->getOpacity(), 100);
    EXPECT_EQ(box->getOpacity(), 100);
}

TEST_F(MissionLogTest, AMedalTextBoxReservesTheMedalsWidthWithoutShowingIt)
{
    // The two boxes differ only in the third argument, so a difference in label width comes from
    // the medal alone.
    MissionLog* plain = MissionLog::createSingleMissionBox("All objectives", true, false, {});
    MissionLog* medal = MissionLog::createSingleMissionBox("All objectives", true, true, {});
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(medal, nullptr);
    EXPECT_FALSE(medal->isMission());
    // Frames and label only, all with the tags of id 0.
    EXPECT_EQ(medal->getChildrenCount(), 4u);
    // A status icon would carry the bare id as its tag, here 0, and a plain text has none.
    EXPECT_EQ(medal->getChildByTag(0), nullptr);
    auto* plainLabel = dynamic_cast<qvutil::KTOutlineLabelTTF*>(plain->getChildByTag(MissionLog::kTagLabel));
    auto* medalLabel = dynamic_cast<qvutil::KTOutlineLabelTTF*>(medal->getChildByTag(MissionLog::kTagLabel));
    ASSERT_NE(plainLabel, nullptr);
    ASSERT_NE(medalLabel, nullptr);
    EXPECT_NEAR(plainLabel->getContentSize().width - medalLabel->getContentSize().width, 28.0f, 1.0f);
    EXPECT_TRUE(shows(medal->getChildByTag(MissionLog::kTagTopFrame), "MissionFrameGoldTop1"));
    MissionLog* silver = MissionLog::createSingleMissionBox("Kills: 12", false, true, {});
    ASSERT_NE(silver, nullptr);
    EXPECT_TRUE(shows(silver->getChildByTag(MissionLog::kTagMiddleFrame), "MissionFrameSilver1"));
}

TEST_F(MissionLogTest, BoxesSoundTheirStatusOnlyWhileAMatchRuns)
{
    ScriptMission* failed = add(1, false, "Spare the church", SCRIPT_MISSION_FAILED);
    ScriptMission* open = add(2, true, "Hold", SCRIPT_MISSION_IN_PROGRESS);
    // The sound system exists before the first box is built, so the silence expected next is not
    // due to its absence.
    SoundSystem::sharedInstance();
    ASSERT_NE(MissionLog::createSingleMissionBox(failed, missions->getMissions()), nullptr);
    EXPECT_TRUE(playingSounds().empty());

    Utility::getApplicationContext()->setInt("game.state", 1);
    ASSERT_NE(MissionLog::createSingleMissionBox(failed, missions->getMissions()), nullptr);
    EXPECT_EQ(playingSounds(), std::vector<std::string>{"jingle_mission_failed"});
    ASSERT_NE(MissionLog::createSingleMissionBox(open, missions->getMissions()), nullptr);
    // No frame has run since the first jingle, so it is still playing and stands ahead of the new
    // sound.
    EXPECT_EQ(playingSounds(), (std::vector<std::string>{"jingle_mission_failed", "sfx_mission_objective"}));
    // With every primary accomplished the level's music speaks instead.
    open->setStatus(SCRIPT_MISSION_ACCOMPLISHED);
    SoundSystem::sharedInstance()->stopBackgroundLoop();
    // Taken after the status change and the stopped loop, so that only a sound started by the box
    // itself could make the lists differ.
    const std::vector<std::string> before = playingSounds();
    ASSERT_NE(MissionLog::createSingleMissionBox(open, missions->getMissions()), nullptr);
    EXPECT_EQ(playingSounds(), before);
}

} // namespace
} // namespace ashvale
