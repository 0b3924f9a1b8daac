/*
 * Plays short generated sounds through three pools of the engine and checks player states, finish
 * callbacks and the mixed output itself. Players come from makePlayer, which retains them and
 * connects them to one shared FinishCounter; TearDown releases them before the engine is purged.
 * Time moves only with tick(), which mixes a frame first and then runs the framework updates, so
 * the tests can state exactly in which frame something must happen.
 */
#include <memory>

#include "engine/base/KTNode.h"
#include "framework/audio/PlaySoundAction.h"

#include "framework/audio/SoundPool.h"
#include "framework/audio/SoundResource.h"
#include "framework/audio/tests/AudioTestSupport.h"

namespace qvutil {
namespace test {
namespace {

class SoundEngineTest : public AudioTest {
protected:
    static void SetUpTestSuite()
    {
        // The base creates the sounds folder and the search path, so it must run before the first
        // writeSound.
        AudioTest::SetUpTestSuite();
        // A tenth of a second of 440 Hz, a second of 330 Hz, both mono.
        writeSound("blip", 1, kRate / 10, [](int i, int) { return sine(440, i); });
        writeSound("hum", 1, kRate, [](int i, int) { return sine(330, i); });
    }

    void SetUp() override
    {
        // The base sets the engine pointer that the pool allocations below use.
        AudioTest::SetUp();
        engine->allocateSoundPool("fx", 8, AUDIO_TYPE_SFX, kRate, 1);
        engine->allocateSoundPool("solo", 1, AUDIO_TYPE_SFX, kRate, 1);
        engine->allocateSoundPool("tracks", 2, AUDIO_TYPE_MUSIC, kRate, 2);
    }

    // Holds one reference to each player made by makePlayer, given back in TearDown.
    std::vector<AudioPlayer*> players;

    AudioPlayer* makePlayer(const char* pool, const char* name)
    {
        AudioPlayer* player = keep(engine->createAudioPlayer(pool, name));
        if (player != nullptr) {
            player->setFinishCallback(&finished, audioplayer_selector(FinishCounter::onFinished));
            players.push_back(player);
        }
        return player;
    }

    void TearDown() override
    {
        for (AudioPlayer* player : players) {
            // The callback is cleared first because AudioTest::TearDown still runs queued
            // finishes, and those must not reach the counter.
            player->setFinishCallback(nullptr, nullptr);
            player->release();
        }
        AudioTest::TearDown();
    }

    // Shared by all players of a test, so its count is the sum over them.
    FinishCounter finished;
};

TEST_F(SoundEngineTest, InitOnceKeepsVolumesAndClampsThem)
{
    EXPECT_FLOAT_EQ(engine->getVolume(AUDIO_TYPE_MUSIC), 0.75f);
    engine->setVolume(AUDIO_TYPE_MUSIC, 1.5f);
    engine->setVolume(AUDIO_TYPE_SFX, -2.0f);
    // A second init must change nothing; if it set the defaults again, music would be back at 0.75
    // instead of the clamped 1.0.
    engine->init();
    EXPECT_FLOAT_EQ(engine->getVolume(AUDIO_TYPE_MUSIC), 1.0f);
    EXPECT_FLOAT_EQ(engine->getVolume(AUDIO_TYPE_SFX), 0.0f);
    EXPECT_STREQ(SoundEngine::getAPIVersion(), "1.0.0");
}

TEST_F(SoundEngineTest, PoolsAndResourcesAreKeptByNameAndPool)
{
    EXPECT_EQ(engine->getAllocatedSoundPools(), (std::set<std::string>{"fx", "solo", "tracks"}));
    engine->allocateResource("fx", "blip");
    SoundResource* first = engine->getSoundResource("fx", "blip");
    ASSERT_NE(first, nullptr);
    engine->allocateResource("fx", "blip");
    EXPECT_EQ(engine->getSoundResource("fx", "blip"), first);
    engine->allocateResource("solo", "blip");
    EXPECT_NE(engine->getSoundResource("solo", "blip"), first);
    EXPECT_EQ(engine->getSoundResource("nowhere", "blip"), nullptr);
    EXPECT_EQ(engine->getAllocatedSoundResources("fx"), (std::set<std::string>{"blip"}));

    // A sound that cannot load leaves no entry and says so.
    testing::internal::CaptureStdout();
    engine->allocateResource("fx", "missing");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: QVAUDIO: unable to load file: missing"),
              std::string::npos);
    EXPECT_EQ(engine->getSoundResource("fx", "missing"), nullptr);
    EXPECT_EQ(engine->createAudioPlayer("fx", "missing"), nullptr);

    engine->deallocateSoundPool("fx");
    EXPECT_EQ(engine->getSoundPool("fx"), nullptr);
    // The "blip" of "fx" went with its pool; the name is still listed because "solo" holds a
    // resource of its own for it.
    EXPECT_EQ(engine->getAllocatedSoundResources(), (std::set<std::string>{"blip"}));
}

TEST_F(SoundEngineTest, APoolRefusesVoicesBeyondItsLimitAndReusesThemAfterTheyEnd)
{
    std::vector<AudioPlayer*> shots;
    for (int i = 0; i < 9; ++i) {
        // The limit applies to playing, not to creating: the ninth player is made like the others,
        // and only its play() is refused.
        shots.push_back(makePlayer("fx", "blip"));
        shots.back()->play();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(shots[i]->getCurrentState(), AudioPlayer::STATE_PLAYING) << i;
    }
    EXPECT_EQ(shots[8]->getCurrentState(), AudioPlayer::STATE_STOPPED);
    EXPECT_FALSE(engine->getSoundPool("fx")->hasFreeAudioTrack());

    // A tenth of a second is six frames; the ends are reported the frame after.
    ticks(8);
    // Eight and not nine, because a refused play() never leads to a finish callback.
    EXPECT_EQ(finished.count, 8);
    EXPECT_TRUE(engine->getSoundPool("fx")->hasFreeAudioTrack());
    shots[8]->play();
    EXPECT_EQ(shots[8]->getCurrentState(), AudioPlayer::STATE_PLAYING);
    shots[0]->play();
    EXPECT_EQ(shots[0]->getCurrentState(), AudioPlayer::STATE_PLAYING);
}

TEST_F(SoundEngineTest, TheFinishCallbackComesOnceAFrameAfterTheEndAndNotAfterStop)
{
    AudioPlayer* player = makePlayer("solo", "blip");
    player->play();
    int frames = 0;
    // The limit of 60 frames makes a player that never ends fail the test instead of hanging it.
    while (player->getCurrentState() == AudioPlayer::STATE_PLAYING && frames < 60) {
        tick();
        ++frames;
    }
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_STOPPED);
    // The state changes in one update and the callback follows in the next, so a caller can see a
    // stopped player whose finish has not been reported yet.
    EXPECT_EQ(finished.count, 0);
    tick();
    EXPECT_EQ(finished.count, 1);
    EXPECT_EQ(finished.last, player);
    ticks(3);
    EXPECT_EQ(finished.count, 1);

    AudioPlayer* stopped = makePlayer("solo", "blip");
    stopped->play();
    stopped->stop();
    stopped->stop();
    // Ten frames outlast the six-frame sound, so a finish wrongly left pending by stop() would
    // show up here.
    ticks(10);
    EXPECT_EQ(finished.count, 1);
    EXPECT_TRUE(engine->getSoundPool("solo")->hasFreeAudioTrack());
}

TEST_F(SoundEngineTest, PlayResumesAPausedPlayerAndIgnoresAPlayingOne)
{
    AudioPlayer* player = makePlayer("solo", "hum");
    player->play();
    player->pause();
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PAUSED);
    std::vector<float> paused;
    ticks(5, &paused);
    // Exact silence can be expected because no frame was mixed between play() and pause().
    EXPECT_EQ(peak(paused, 0), 0.0f);
    player->play();
    EXPECT_EQ(player->getCurrentState(), AudioPlayer::STATE_PLAYING);
    player->play();
    std::vector<float> playing;
    ticks(5, &playing);
    EXPECT_GT(peak(playing, 0), 0.05f);
    EXPECT_NEAR(player->getDuration(), 1.0f, 0.01f);
}

TEST_F(SoundEngineTest, GainFollowsPlayerAndEngineVolumeAndMute)
{
    // Measures a fresh player over ten frames, well within the one-second sound, and adds the
    // peaks of both channels. Stopping it and mixing one more frame keeps its sound out of the
    // next measurement.
    auto loudness = [this](float playerVolume) {
        AudioPlayer* player = makePlayer("fx", "hum");
        player->setVolume(playerVolume);
        player->play();
        std::vector<float> out;
        ticks(10, &out);
        player->stop();
        ticks(1);
        return peak(out, 0) + peak(out, 1);
    };
    const float full = loudness(1.0f);
    // Guards the division below: with silent output the ratio would mean nothing.
    ASSERT_GT(full, 0.1f);
    // Engine 0.75 with player 0.5 is a gain of 0.375, half of 0.75.
    EXPECT_NEAR(loudness(0.5f) / full, 0.5f, 0.05f);
    engine->setMute(AUDIO_TYPE_SFX, true);
    EXPECT_EQ(loudness(1.0f), 0.0f);
}

TEST_F(SoundEngineTest, StereoPositionIsClampedAndMirroredByReverseStereo)
{
    AudioPlayer* player = makePlayer("fx", "hum");
    player->setStereoPosition(2.0f);
    EXPECT_FLOAT_EQ(player->getStereoPosition(), 1.0f);
    player->play();
    std::vector<float> right;
    ticks(10, &right);
    // The factor of two leaves room for some sound in the far channel.
    EXPECT_GT(peak(right, 1), 2 * peak(right, 0));
    engine->setReverseStereoEnabled(true);
    // These two frames are not recorded, so sound from before the switch does not count towards
    // the peaks of the new side.
    ticks(2);
    std::vector<float> left;
    ticks(10, &left);
    EXPECT_GT(peak(left, 0), 2 * peak(left, 1));
}

TEST_F(SoundEngineTest, PauseTwiceThenResumeRestartsOnlyWhatWasPlaying)
{
    AudioPlayer* running = makePlayer("fx", "hum");
    AudioPlayer* heldByCaller = makePlayer("fx", "hum");
    running->play();
    heldByCaller->play();
    heldByCaller->pause();
    engine->pause(true);
    // The second pause finds nothing playing. It must not replace what the first one remembered,
    // or resume would leave the running player paused.
    engine->pause(true);
    EXPECT_EQ(running->getCurrentState(), AudioPlayer::STATE_PAUSED);
    engine->resume(true);
    EXPECT_EQ(running->getCurrentState(), AudioPlayer::STATE_PLAYING);
    EXPECT_EQ(heldByCaller->getCurrentState(), AudioPlayer::STATE_PAUSED);
}

// Once no player has played for a while the engine leaves its outputs idle (a real device stops
// mixing); every way a sound begins wakes them before the next frame mixes.
TEST_F(SoundEngineTest, TheOutputIdlesWhileNothingPlaysAndWakesBeforeASoundBegins)
{
    const int quiet = SoundEngine::kSilentUpdatesBeforeIdle;
    writeSound("theme", 2, kRate, [](int i, int) { return sine(220, i); });
    enum Start { PLAY, PLAY_AFTER_PAUSE, ENGINE_RESUME };
    const struct {
        const char* pool;
        const char* name;
        Start start;
    } cases[] = {
        {"fx", "hum", PLAY},
        {"tracks", "theme", PLAY},
        {"fx", "hum", PLAY_AFTER_PAUSE},
        {"tracks", "theme", PLAY_AFTER_PAUSE},
        {"fx", "hum", ENGINE_RESUME},
    };
    AudioPlayer* blip = makePlayer("solo", "blip");
    blip->play();
    // The blip ends after about six of these frames, and the quiet updates count only from then
    // on, so the output is still awake afterwards. The second round of ticks completes the count.
    ticks(quiet);
    ASSERT_EQ(finished.count, 1);
    EXPECT_FALSE(engine->isOutputIdle());
    ticks(quiet);
    EXPECT_TRUE(engine->isOutputIdle());

    // Each case starts with idle outputs and leaves them idle for the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " start " + std::to_string(c.start));
        AudioPlayer* player = makePlayer(c.pool, c.name);
        if (c.start != PLAY) {
            player->play();
            tick();
            EXPECT_FALSE(engine->isOutputIdle());
            if (c.start == PLAY_AFTER_PAUSE) {
                player->pause();
            } else {
                // Going to the background does not wait.
                engine->pause(false);
                EXPECT_TRUE(engine->isOutputIdle());
            }
        }
        // A paused player does not keep the outputs awake.
        ticks(quiet);
        ASSERT_TRUE(engine->isOutputIdle());
        if (c.start == ENGINE_RESUME) {
            engine->resume(false);
        } else {
            player->play();
        }
        // Checked before any tick: the start itself must wake the outputs, not the next update.
        EXPECT_FALSE(engine->isOutputIdle());
        std::vector<float> first;
        tick(&first);
        // A late wake-up would lose the beginning of the sound and leave this first frame silent.
        EXPECT_GT(peak(first, 0), 0.05f);
        player->stop();
        // Pins the exact limit: one update short of the count the outputs are still awake, and the
        // next update makes them idle.
        ticks(quiet - 1);
        EXPECT_FALSE(engine->isOutputIdle());
        tick();
        EXPECT_TRUE(engine->isOutputIdle());
    }
}

TEST_F(SoundEngineTest, SwitchingATypeOffStopsOnlyItsPlayersAndRefusesNewOnes)
{
    writeSound("theme", 2, kRate, [](int i, int) { return sine(220, i); });
    AudioPlayer* music = makePlayer("tracks", "theme");
    AudioPlayer* effect = makePlayer("fx", "hum");
    music->play();
    effect->play();
    engine->setIsActive(AUDIO_TYPE_MUSIC, false);
    EXPECT_EQ(music->getCurrentState(), AudioPlayer::STATE_STOPPED);
    EXPECT_EQ(effect->getCurrentState(), AudioPlayer::STATE_PLAYING);
    music->play();
    EXPECT_EQ(music->getCurrentState(), AudioPlayer::STATE_STOPPED);
    engine->setIsActive(AUDIO_TYPE_MUSIC, true);
    // Switching the type on again only permits playing; it does not restart players that were
    // stopped by switching it off.
    EXPECT_EQ(music->getCurrentState(), AudioPlayer::STATE_STOPPED);
    EXPECT_EQ(effect->getCurrentState(), AudioPlayer::STATE_PLAYING);
}

TEST_F(SoundEngineTest, BadSoundFilesAreRefusedWithALogLine)
{
    writeRawFile("noise.ogg", std::string(4000, 'x'));
    writeRawFile("empty.ogg", "");
    for (const char* name : {"noise", "empty"}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(engine->createAudioPlayer("fx", name), nullptr) << name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Error: "), std::string::npos) << name;
    }
    // A music player of a bad file exists but never plays.
    testing::internal::CaptureStdout();
    AudioPlayer* music = makePlayer("tracks", "noise");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(music, nullptr);
    music->play();
    EXPECT_EQ(music->getCurrentState(), AudioPlayer::STATE_STOPPED);
}

TEST_F(SoundEngineTest, APlaySoundActionPlaysItsSoundAtItsVolumeWhenItStarts)
{
    kite::KTNode* node = kite::KTNode::create();
    node->runAction(PlaySoundAction::action("fx", "hum", 0.25f));
    // No tick has run yet, so the action must start its sound within runAction itself.
    ASSERT_EQ(engine->getPlayingPlayers().size(), 1u);
    // The player is not retained here; that suffices because no tick pops the autorelease pool
    // before its last use.
    AudioPlayer* player = engine->getPlayingPlayers()[0];
    EXPECT_EQ(player->getSoundFile(), "hum");
    EXPECT_FLOAT_EQ(player->getVolume(), 0.25f);
    node->stopAllActions();
    player->stop();
}

} // namespace
} // namespace test
} // namespace qvutil
