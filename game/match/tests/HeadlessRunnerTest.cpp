#include <gtest/gtest.h>

#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/match/HeadlessRunner.h"
#include "game/match/MatchLauncher.h"
#include "game/match/TurnHandler.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {
namespace test {

class HeadlessRunnerTest : public GameSceneTest {};

TEST_F(HeadlessRunnerTest, EachRunnerSetsTheFlagsOfItsPurposeAndGivesBackThoseBefore)
{
    struct Flags {
        bool autoplay;
        bool checking;
        bool silenced;
    };
    auto now = [] { return Flags{GameScene::isAutoplay(), GameScene::isChecking(), SoundSystem::areEffectsSilenced()}; };
    auto expect = [&now](const Flags& wanted, const char* when) {
        const Flags found = now();
        EXPECT_EQ(found.autoplay, wanted.autoplay) << when;
        EXPECT_EQ(found.checking, wanted.checking) << when;
        EXPECT_EQ(found.silenced, wanted.silenced) << when;
    };
    expect({false, false, false}, "before");
    {
        HeadlessRunner autoplay(HeadlessRunner::Purpose::kAutoplay);
        expect({true, false, true}, "autoplay");
        {
            // The online autoplay checks a side-turn between two frames of its own.
            HeadlessRunner check(HeadlessRunner::Purpose::kCheck);
            expect({false, true, true}, "a check inside autoplay");
        }
        expect({true, false, true}, "autoplay after the check");
    }
    expect({false, false, false}, "after");
}

TEST_F(HeadlessRunnerTest, AMatchStartsPlaysItsComputerTurnsAndStops)
{
    writeTwoSideLevel();
    HeadlessRunner runner(HeadlessRunner::Purpose::kAutoplay);
    EXPECT_FALSE(runner.start([] { return static_cast<GameScene*>(nullptr); }));
    EXPECT_EQ(runner.current(), nullptr);
    ASSERT_TRUE(runner.start([this] { return MatchLauncher::createPassAndPlayMatch(kFixtureLevel); }));
    GameScene* match = runner.current();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->isRunning());
    // The computer sides hand the turn on by themselves.
    EXPECT_TRUE(runner.runUntil([match] { return match->getTurnHandler()->getTurnCount() >= 2; }, 20000));
    EXPECT_FALSE(runner.runUntil([] { return false; }, 3));
    match->retain();
    runner.stop();
    EXPECT_EQ(runner.current(), nullptr);
    EXPECT_FALSE(match->isRunning());
    match->release();
}

} // namespace test
} // namespace ashvale
