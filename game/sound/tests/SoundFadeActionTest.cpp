/*
 * Runs volume fades on one looping player and reads its volume and state after a known number of
 * frames. The fixture starts the shared sound system, takes a player and logs its finish
 * callbacks; a test then hands an action to the sound system and steps time by hand. The expected
 * figures rest on an action's first frame counting as zero elapsed time.
 */
#include "game/sound/ChangeValueAction.h"
#include "game/sound/SoundActions.h"
#include "game/sound/SoundFadeAction.h"
#include "game/sound/tests/SoundTestSupport.h"

namespace ashvale {
namespace test {
namespace {

class SoundFadeActionTest : public SoundSystemTest {
protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        player = sound->createPlayer("sfx_menu_tank_move");
        ASSERT_NE(player, nullptr);
        // The autorelease pool is drained at the end of a frame, so the test needs its own
        // reference to use the player across frames; TearDown gives it back.
        player->retain();
        // A looping player does not run out by itself, so a stopped state seen in a test comes
        // from the fade.
        player->setIsLooping(true);
        player->setFinishCallback(&log, audioplayer_selector(FinishLog::onFinished));
    }
    void TearDown() override
    {
        // The fades go first, so none is left to act on the player. The callback is cleared before
        // stop(), so nothing is reported to `log` during the tear-down.
        sound->stopAllActions();
        player->setFinishCallback(nullptr, nullptr);
        player->stop();
        player->release();
        SoundSystemTest::TearDown();
    }

    qvutil::AudioPlayer* player = nullptr;
    FinishLog log;
};

TEST_F(SoundFadeActionTest, AFadeInStartsAStoppedPlayerAtItsFirstFrameAndReachesFullVolume)
{
    sound->runAction(SoundFadeAction::createFadeInAction(player, 0.75f, true));
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_STOPPED);
    frame();
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_PLAYING);
    EXPECT_FLOAT_EQ(player->getVolume(), 0.0f);
    // 24 frames after the one at zero: 0.4 / 0.75 is about 0.53 of full volume. The next 24 bring
    // the total to 0.8 s, past the end of the fade.
    seconds(0.4f);
    EXPECT_NEAR(player->getVolume(), 0.4f / 0.75f, 0.03f);
    seconds(0.4f);
    EXPECT_FLOAT_EQ(player->getVolume(), 1.0f);
}

TEST_F(SoundFadeActionTest, AFadeOutWithTheStopFlagStopsThePlayerAndRunsItsCallbackOnce)
{
    player->play();
    sound->runAction(SoundFadeAction::createFadeOutAction(player, 0.25f, true));
    frame();
    EXPECT_FLOAT_EQ(player->getVolume(), 1.0f);
    seconds(0.3f);
    EXPECT_FLOAT_EQ(player->getVolume(), 0.0f);
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_STOPPED);
    // Half a second more would show a second callback, if there were one.
    seconds(0.5f);
    EXPECT_EQ(log.names, std::vector<std::string>{"sfx_menu_tank_move"});
}

TEST_F(SoundFadeActionTest, AFadeOutWithoutTheFlagLeavesThePlayerPlayingSilently)
{
    player->play();
    sound->runAction(SoundFadeAction::createFadeOutAction(player, 0.25f, false));
    seconds(0.5f);
    EXPECT_FLOAT_EQ(player->getVolume(), 0.0f);
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_PLAYING);
    EXPECT_TRUE(log.names.empty());
}

TEST_F(SoundFadeActionTest, AFadeOutOfNoDurationEndsOnTheNextFrame)
{
    player->play();
    sound->runAction(SoundFadeAction::createFadeOutAction(player, 0.0f, true));
    // The first frame starts the fade and leaves the volume alone, so even a zero duration needs a
    // second frame to end.
    frame();
    EXPECT_FLOAT_EQ(player->getVolume(), 1.0f);
    frame();
    EXPECT_FLOAT_EQ(player->getVolume(), 0.0f);
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_STOPPED);
}

TEST_F(SoundFadeActionTest, StartAndFadeInSilencesAtOnceThenStartsAndRisesToItsTarget)
{
    // A volume that is neither 0 nor the target shows that creating the action, before it runs,
    // already silences the player.
    player->setVolume(0.9f);
    kite::KTActionInterval* action = ostrevia::SoundActions::createStartAndFadeInAction(2.0f, player, 0.8f);
    EXPECT_FLOAT_EQ(player->getVolume(), 0.0f);
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_STOPPED);
    sound->runAction(action);
    frames(2);
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_PLAYING);
    seconds(2.1f);
    EXPECT_FLOAT_EQ(player->getVolume(), 0.8f);

    sound->runAction(ostrevia::SoundActions::createFadeOutAndStopAction(1.0f, player));
    // Half of a one-second fade from 0.8 leaves about 0.4.
    seconds(0.5f);
    EXPECT_NEAR(player->getVolume(), 0.4f, 0.03f);
    seconds(0.6f);
    EXPECT_FLOAT_EQ(player->getVolume(), 0.0f);
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_STOPPED);
    // Unlike the fade-out with the stop flag, this one stops the player without a finish callback.
    EXPECT_TRUE(log.names.empty());
}

TEST_F(SoundFadeActionTest, AFadeKeepsItsPlayerAliveWhileItRuns)
{
    // Nobody else holds these players once the frame's pool is drained; the sanitizer would
    // catch a fade that reaches a freed one.
    sound->runAction(ostrevia::SoundActions::createFadeInAction(0.5f, sound->createPlayer("move_truck"), 0.5f));
    sound->runAction(SoundFadeAction::createFadeOutAction(sound->createPlayer("move_tank"), 0.5f, false));
    seconds(0.6f);
    EXPECT_EQ(sound->numberOfRunningActions(), 0u);
}

TEST_F(SoundFadeActionTest, AChangeValueActionFeedsALinearValue)
{
    std::vector<float> values;
    sound->runAction(ostrevia::ChangeValueAction<float>::create(1.0f, [&values](float v) { values.push_back(v); },
                                                                 2.0f, 4.0f));
    seconds(1.1f);
    ASSERT_GE(values.size(), 3u);
    EXPECT_FLOAT_EQ(values.front(), 2.0f);
    // Index 0 holds the value at zero elapsed time, so index 30 lies 30 frames or 0.5 s in: 2 + (4
    // - 2) * 0.5 = 3.
    EXPECT_NEAR(values[30], 3.0f, 0.05f);
    EXPECT_FLOAT_EQ(values.back(), 4.0f);
}

} // namespace
} // namespace test
} // namespace ashvale
