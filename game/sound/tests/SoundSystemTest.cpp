/*
 * Checks the sound system through what can be seen from outside: which players of a pool are
 * playing after a given number of frames. It covers the loaded effects, background music and its
 * hand-over to a loop, the rotating atmosphere tracks, delays, volume changes and pausing. The
 * fixture gives a test a new sound system, and time moves only when the test steps it, so delays
 * and track lengths can be checked to within a few frames.
 */
#include <filesystem>
#include <set>

#include "engine/platform/KTFileUtils.h"
#include "framework/audio/SoundPool.h"
#include "game/profile/PlayerProfile.h"
#include "game/sound/tests/SoundTestSupport.h"

namespace ashvale {
namespace test {
namespace {

TEST_F(SoundSystemTest, WithoutASoundDeviceTheSilentFallbackLoadsEveryRegisteredEffect)
{
    EXPECT_NE(startLog.find("Failed to open OpenAL default device"), std::string::npos);
    EXPECT_EQ(startLog.find("QVAUDIO"), std::string::npos) << startLog;
    EXPECT_EQ(engine->getAllocatedSoundPools(),
              (std::set<std::string>{"buttons", "jingle", "mission_status", "music", "units"}));
    EXPECT_EQ(engine->getAllocatedSoundResources("units").size(), 77u);
    EXPECT_EQ(engine->getAllocatedSoundResources("buttons"),
              (std::set<std::string>{"sfx_button_big_1", "sfx_button_big_2", "sfx_button_big_3", "sfx_button_small_1",
                                     "sfx_button_small_2"}));
    EXPECT_EQ(engine->getAllocatedSoundResources("mission_status"),
              (std::set<std::string>{"jingle_mission_accomplished", "jingle_mission_failed"}));
    EXPECT_EQ(engine->getAllocatedSoundResources("jingle"), (std::set<std::string>{"atmo_music_1", "atmo_music_2"}));
    for (const std::string& name : engine->getAllocatedSoundResources()) {
        const std::string path = kite::KTFileUtils::sharedFileUtils()->fullPathForFilename(("sounds/" + name + ".ogg").c_str());
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
        // Two booleans that must differ: a name with the prefix atmo_music_ gets no player from
        // createPlayer, and a name without it gets one. rfind with position 0 tests the prefix
        // only.
        EXPECT_NE(sound->createPlayer(name.c_str()) != nullptr, name.rfind("atmo_music_", 0) == 0) << name;
    }
}

TEST_F(SoundSystemTest, EveryMusicTrackPlaysFromTheBundle)
{
    for (const char* track : {"main_theme", "menu_loop", "atmo_loop", "music_game_won", "music_game_lost"}) {
        sound->playBackgroundLoop(track, false, 0.0f);
        EXPECT_TRUE(sound->isBackgroundLoopPlaying(track)) << track;
    }
    // The last track of the list was music_game_lost, so a loop is playing here, but not the
    // menu's.
    EXPECT_FALSE(sound->isMenuBackgroundLoopPlaying());
    sound->playBackgroundLoop("menu_loop", false, 0.0f);
    EXPECT_TRUE(sound->isMenuBackgroundLoopPlaying());
    sound->stopBackgroundLoop();
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
}

TEST_F(SoundSystemTest, UnregisteredNamesDoNothingAndAFullPoolDropsTheEffect)
{
    testing::internal::CaptureStdout();
    sound->playSound("no_such_sound");
    sound->playSoundWithDelay("no_such_sound", 1.0f);
    EXPECT_EQ(sound->createPlayer("no_such_sound"), nullptr);
    EXPECT_EQ(sound->createPlayer("menu_loop"), nullptr);
    // An unregistered name is passed over without a line of output, by direct play, delayed play
    // and createPlayer alike.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The ninth shot finds the eight tracks of the pool taken and is dropped; it does not cut off
    // an earlier one.
    for (int i = 0; i < 9; ++i) {
        sound->playSound("shot_mg");
    }
    EXPECT_EQ(playing("units").size(), 8u);
    EXPECT_FALSE(engine->getSoundPool("units")->hasFreeAudioTrack());
    seconds(2.0f);
    EXPECT_TRUE(playing("units").empty());
}

TEST_F(SoundSystemTest, EndOfSoundCallbacksArriveWithoutASoundDevice)
{
    FinishLog log;
    qvutil::AudioPlayer* player = sound->createPlayer("kaching");
    ASSERT_NE(player, nullptr);
    player->retain();
    player->setFinishCallback(&log, audioplayer_selector(FinishLog::onFinished));
    player->play();
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_PLAYING);
    const float duration = player->getDuration();
    // Keeps the wait below positive, as it ends 0.05 s before the sound does.
    ASSERT_GT(duration, 0.1f);
    // The two waits bracket the end: nothing is reported three frames before it, and the callback
    // has come about three frames after it.
    seconds(duration - 0.05f);
    EXPECT_TRUE(log.names.empty());
    seconds(0.1f);
    EXPECT_EQ(log.names, std::vector<std::string>{"kaching"});
    EXPECT_EQ(player->getCurrentState(), qvutil::AudioPlayer::STATE_STOPPED);
    // `log` is a local, so the player must not keep a callback to it beyond this test.
    player->setFinishCallback(nullptr, nullptr);
    player->release();
}

TEST_F(SoundSystemTest, AOneTimeTrackHandsOverToItsLoop)
{
    sound->playMusicBeforeMusicLoop("music_game_won", "menu_loop", 0.0f);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("music_game_won"));
    int elapsed = 0;
    // The limit of 1800 frames, 30 s, ends the loop if the track never does; the checks below want
    // more than 300 frames, 5 s, and the loop playing afterwards.
    while (sound->isBackgroundLoopPlaying("music_game_won") && elapsed < 60 * 30) {
        frame();
        ++elapsed;
    }
    EXPECT_GT(elapsed, 60 * 5);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("menu_loop"));
    // The loop keeps going past its own length.
    seconds(60.0f);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("menu_loop"));
}

TEST_F(SoundSystemTest, StoppingBeforeTheOneTimeTrackEndsPreventsTheLoop)
{
    sound->playMusicBeforeMusicLoop("music_game_lost", "menu_loop", 0.0f);
    seconds(1.0f);
    // An explicit stop drops the waiting loop as well, whereas a fade-out lets it follow.
    sound->stopBackgroundLoop();
    seconds(30.0f);
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
    EXPECT_TRUE(playing("music").empty());
}

TEST_F(SoundSystemTest, FadingOutTheOneTimeTrackStartsTheLoop)
{
    sound->playMusicBeforeMusicLoop("main_theme", "menu_loop", 0.0f);
    sound->fadeOutBackgroundLoop(0.5f);
    // 36 frames cover the 30 of the fade, which counts as the end of the one-time track and so
    // brings on the loop.
    seconds(0.6f);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("menu_loop"));
}

TEST_F(SoundSystemTest, WithMusicVolumeZeroTheLoopWaitsForTheVolumeToRise)
{
    ashvale::PlayerProfile* profile = ashvale::PlayerProfile::sharedInstance();
    profile->setMusicVolume(0.0f);
    sound->playBackgroundLoop("menu_loop", false, 0.0f);
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
    // The request made at volume zero is remembered, and raising the volume starts the loop at
    // once, with no frame in between.
    profile->setMusicVolume(0.5f);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("menu_loop"));
    sound->onMusicVolumeChanged(0.0f);
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
    sound->onMusicVolumeChanged(0.2f);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying());
}

// Which atmosphere tracks start, in order, over `time` seconds.
std::vector<std::string> atmosphereStarts(const std::function<std::vector<std::string>()>& now, float time,
                                          std::vector<int>* startFrames = nullptr)
{
    std::vector<std::string> starts;
    // Tracks already playing at the call belong to the starting state and are not reported.
    std::vector<std::string> before = now();
    const int count = static_cast<int>(time * 60.0f);
    for (int i = 0; i < count; ++i) {
        SoundSystemTest::frame();
        const std::vector<std::string> after = now();
        // A start shows as a list longer than in the frame before. The newest track is the last
        // one, because playing() lists them in starting order.
        if (after.size() > before.size()) {
            starts.push_back(after.back());
            if (startFrames != nullptr) {
                // Counted from 1, so a start after exactly 15 s is noted as 900.
                startFrames->push_back(i + 1);
            }
        }
        before = after;
    }
    return starts;
}

TEST_F(SoundSystemTest, AtmosphereTracksRotateFifteenSecondsApartOverTheMatchLoop)
{
    sound->playBackgroundLoop("atmo_loop", true, 0.0f);
    std::vector<int> startFrames;
    const auto starts = atmosphereStarts([this] { return playing("jingle"); }, 115.0f, &startFrames);
    // Stops the test here if there are too few starts, since the range below reads four of them.
    ASSERT_GE(starts.size(), 4u);
    // The rotation has three players, with tracks 1, 1 and 2; the fourth start is the first
    // player's again.
    EXPECT_EQ(std::vector<std::string>(starts.begin(), starts.begin() + 4),
              (std::vector<std::string>{"atmo_music_1", "atmo_music_1", "atmo_music_2", "atmo_music_1"}));
    EXPECT_NEAR(startFrames[0], 15 * 60, 2);
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("atmo_loop"));
}

TEST_F(SoundSystemTest, WithMusicVolumeZeroAtmosphereTracksPassTheirTurnAndComeBackWithTheVolume)
{
    ashvale::PlayerProfile* profile = ashvale::PlayerProfile::sharedInstance();
    profile->setMusicVolume(0.0f);
    sound->playBackgroundLoop("atmo_loop", true, 0.0f);
    // 40 s hold the turns at 15 and 30 s. The 6 s watched further down reach 46 s and so take in
    // the one at 45.
    EXPECT_TRUE(atmosphereStarts([this] { return playing("jingle"); }, 40.0f).empty());
    profile->setMusicVolume(0.5f);
    // Turns at 15 and 30 seconds passed; the one at 45 plays the third player's track.
    EXPECT_EQ(atmosphereStarts([this] { return playing("jingle"); }, 6.0f), std::vector<std::string>{"atmo_music_2"});
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("atmo_loop"));
}

TEST_F(SoundSystemTest, StoppingTheLoopCancelsThePendingAtmosphereAndTheRotationGoesOnLater)
{
    sound->playBackgroundLoop("atmo_loop", true, 0.0f);
    // Stops 5 s before the first atmosphere track is due; the 20 s after it would show a start
    // that had not been cancelled.
    seconds(10.0f);
    sound->stopBackgroundLoop();
    seconds(20.0f);
    EXPECT_TRUE(playing("jingle").empty());
    sound->playBackgroundLoop("atmo_loop", true, 0.0f);
    // A new loop waits its own 15 s, so 16 s are enough for exactly one start.
    const auto starts = atmosphereStarts([this] { return playing("jingle"); }, 16.0f);
    // The first track was used up by the cancelled start; the second player comes next.
    EXPECT_EQ(starts, std::vector<std::string>{"atmo_music_1"});
    const auto more = atmosphereStarts([this] { return playing("jingle"); }, 40.0f);
    EXPECT_EQ(more, std::vector<std::string>{"atmo_music_2"});
}

TEST_F(SoundSystemTest, DelayedEffectsAndDelayedMusicAreCancelledApart)
{
    sound->playSoundWithDelay("shot_mg", 1.0f);
    sound->playBackgroundLoop("menu_loop", false, 1.0f);
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
    // Cancels the waiting shot only; the music asked for with the same delay still starts.
    sound->cancelDelayedSounds();
    seconds(1.1f);
    EXPECT_TRUE(playing("units").empty());
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("menu_loop"));

    sound->playBackgroundLoop("main_theme", false, 1.0f);
    sound->playSoundWithDelay("shot_mg", 1.0f);
    sound->cancelDelayedMusic();
    seconds(1.1f);
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
    EXPECT_EQ(playing("units"), std::vector<std::string>{"shot_mg"});
}

TEST_F(SoundSystemTest, APausedSoundSystemHoldsItsDelaysAndPlayers)
{
    sound->playBackgroundLoop("menu_loop", false, 0.0f);
    sound->playSoundWithDelay("kaching", 1.0f);
    // Half of the one-second delay is used up before the pause. The 5 s while paused do not count,
    // so after the resume the effect is still waiting at 0.9 s and playing at 1.1 s.
    seconds(0.5f);
    SoundSystem::pause();
    EXPECT_FALSE(sound->isBackgroundLoopPlaying());
    seconds(5.0f);
    EXPECT_TRUE(playing("units").empty());
    SoundSystem::resume();
    EXPECT_TRUE(sound->isBackgroundLoopPlaying("menu_loop"));
    seconds(0.4f);
    EXPECT_TRUE(playing("units").empty());
    seconds(0.2f);
    EXPECT_EQ(playing("units"), std::vector<std::string>{"kaching"});
}

} // namespace
} // namespace test
} // namespace ashvale
