/*
 * Checks how matches run with no person at the controls: sound effects stay silenced while a
 * runner lives, a match keeps the modes it was made with, and a runner can start a match, step it
 * until a condition holds and stop it. The modes test opens and closes its matches through the
 * fixture, while the last test hands the runner a function that makes the match and reads it back
 * through current().
 */
#include <gtest/gtest.h>

#include "game/match/ActionRecorder.h"
#include "game/match/AiPlayer.h"
#include "game/match/GameScene.h"
#include "game/match/HeadlessRunner.h"
#include "game/match/MatchLauncher.h"
#include "game/match/TurnHandler.h"
#include "game/match/tests/GameSceneFixture.h"
#include "game/sound/SoundSystem.h"

namespace ashvale {
namespace test {

class HeadlessRunnerTest : public GameSceneTest {};

TEST_F(HeadlessRunnerTest, EachRunnerSilencesTheSoundAndGivesBackWhatWasBefore)
{
    EXPECT_FALSE(SoundSystem::areEffectsSilenced());
    {
        HeadlessRunner autoplay(HeadlessRunner::Purpose::kAutoplay);
        EXPECT_TRUE(SoundSystem::areEffectsSilenced());
        {
            // A runner made while another lives.
            HeadlessRunner check(HeadlessRunner::Purpose::kCheck);
            EXPECT_TRUE(SoundSystem::areEffectsSilenced());
        }
        // The inner runner has to put back the silence it found. One that simply switched the
        // effects on again would pass the last check but fail here.
        EXPECT_TRUE(SoundSystem::areEffectsSilenced()) << "autoplay after the inner runner";
    }
    EXPECT_FALSE(SoundSystem::areEffectsSilenced());
}

// The modes are the match's, given when it is made: a match made after an autoplay match with
// other modes plays as a person's, whatever ran before it.
TEST_F(HeadlessRunnerTest, AMatchPlaysByTheModesItWasMadeWith)
{
    writeTwoSideLevel();
    MatchModes computers;
    computers.autoplay = true;
    computers.watchReplays = true;
    computers.computerAllowances = false;
    computers.computerPlansHidden = true;
    int viewed = 0;
    // The counter is captured by reference, so it has to outlive the matches made with these
    // modes.
    computers.personView = [&viewed](SerializableUnit&) { ++viewed; };
    struct Row {
        const char* match;
        bool autoplay;
    };
    // The third row repeats the first after an autoplay match, so a mode left behind by that match
    // would show up there.
    for (const Row& row : {Row{"person's", false}, Row{"autoplay", true}, Row{"person's after autoplay", false}}) {
        SCOPED_TRACE(row.match);
        start(MatchLauncher::createPassAndPlayMatch(kFixtureLevel, row.autoplay ? computers : MatchModes()));
        EXPECT_EQ(scene->isAutoplay(), row.autoplay);
        EXPECT_EQ(scene->getModes().computerPlansHidden, row.autoplay);
        kite::KTArray* sides = scene->getPlayers();
        ASSERT_EQ(sides->count(), 2u);
        for (unsigned int i = 0; i < sides->count(); ++i) {
            auto* side = dynamic_cast<Player*>(sides->objectAtIndex(i));
            auto* computer = dynamic_cast<AiPlayer*>(side);
            EXPECT_EQ(computer != nullptr, row.autoplay);
            // A computer side of the autoplay match plays a person's side: no allowances.
            EXPECT_FALSE(side->hasComputerAllowances());
            if (computer != nullptr) {
                EXPECT_TRUE(computer->canSeeReplay());
            }
        }
        // Zeroed so that only calls made by recordOf count, not those from an earlier row or from
        // starting the match.
        viewed = 0;
        scene->recordOf(scene->getSaveVersion());
        EXPECT_EQ(viewed > 0, row.autoplay) << "records pass through the person view";
        closeMatch();
    }
}

TEST_F(HeadlessRunnerTest, AMatchStartsPlaysItsComputerTurnsAndStops)
{
    writeTwoSideLevel();
    HeadlessRunner runner(HeadlessRunner::Purpose::kAutoplay);
    // A function that yields no match makes start return false and leaves no current match. The
    // cast gives the lambda the return type GameScene* instead of nullptr_t.
    EXPECT_FALSE(runner.start([] { return static_cast<GameScene*>(nullptr); }));
    EXPECT_EQ(runner.current(), nullptr);
    MatchModes computers;
    computers.autoplay = true;
    ASSERT_TRUE(runner.start([computers] { return MatchLauncher::createPassAndPlayMatch(kFixtureLevel, computers); }));
    GameScene* match = runner.current();
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(match->isRunning());
    // The computer sides hand the turn on by themselves.
    EXPECT_TRUE(runner.runUntil([match] { return match->getTurnHandler()->getTurnCount() >= 2; }, 20000));
    // A condition that never holds ends in false once the limit of 3 is used up.
    EXPECT_FALSE(runner.runUntil([] { return false; }, 3));
    // The extra reference keeps the match alive past stop, so that isRunning can still be asked;
    // the release below balances it.
    match->retain();
    runner.stop();
    EXPECT_EQ(runner.current(), nullptr);
    EXPECT_FALSE(match->isRunning());
    match->release();
}

} // namespace test
} // namespace ashvale
