/*
 * Checks the combat rules with fake units: the damage of one strike, the permission to attack, the
 * forecast of an exchange and the fight itself. The tests change the fixture's attacker, defender
 * and map, then ask CombatRules and compare the answer with worked numbers or with a second
 * question to the same rules. Damage is asked for in three ways: without a roll, with the middle
 * of the roll band, or with a roll from a draw function the test supplies. The exchange tests take
 * the damage of a single strike as their reference.
 */
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "game/model/CombatRules.h"
#include "game/model/tests/RulesFixture.h"

namespace ashvale {
namespace {

using test::FakeAirplane;
using test::FakeAttack;
using test::FakePlayer;
using test::RulesFixture;

class CombatRulesTest : public RulesFixture {
protected:
    // A healthy attacker firing 1-3 tiles far, its roll band 10 at the near end and 30 at the far.
    FakeAttack& giveRangedAttack()
    {
        FakeAttack& attack = *attacker.attack;
        attack.range = 3;
        attack.minRange = 1;
        attack.randomMin = 10;
        attack.randomMax = 30;
        // Full health takes the loss for wounds out of the damage, which leaves 60 before the roll
        // at the distances these tests use.
        attacker.health = 10;
        return attack;
    }
};

TEST_F(CombatRulesTest, DamageFollowsTheWorkedExamples)
{
    struct Case {
        const char* name;
        bool fortified;
        int health;
        float ratio;
        int expected;
    };
    // The numbers fit 48 * (1 - ratio * (1 - health / 10)): half health at ratio 0.5 gives 48 *
    // 0.75 = 36, and a fortified defender takes three quarters of that, 27. With ratio 0 even an
    // attacker at health 1 strikes with the full 48.
    const Case cases[] = {
        {"half health, ratio 0.5", false, 5, 0.5f, 36},
        {"defender fortified", true, 5, 0.5f, 27},
        {"full health leaves the base", false, 10, 0.5f, 48},
        {"ratio 0 leaves the base", false, 1, 0.0f, 48},
    };
    for (const Case& c : cases) {
        defender.fortified = c.fortified;
        attacker.health = c.health;
        attacker.ratio = c.ratio;
        EXPECT_EQ(CombatRules::calculateDamage(&attacker, &defender, DamageRoll::None).amount, c.expected) << c.name;
    }
}

TEST_F(CombatRulesTest, AircraftIgnoreTheTileFactorsOnTheirSide)
{
    // The halved factor of the attacker's tile turns the usual 36 into 18. An attacking aircraft
    // ignores it and is back at 36; a defending aircraft ignores its own tile as well, whose
    // factor of 0.8 is what separates 36 from 45.
    map.ground(2, 2).damageOutMultiplier = 0.5f;
    EXPECT_EQ(CombatRules::calculateDamage(&attacker, &defender), 18);
    attacker.category = UNIT_CATEGORY_AIRPLANES;
    EXPECT_EQ(CombatRules::calculateDamage(&attacker, &defender), 36);
    defender.category = UNIT_CATEGORY_AIRPLANES;
    EXPECT_EQ(CombatRules::calculateDamage(&attacker, &defender), 45);
}

TEST_F(CombatRulesTest, ExpectedRollDependsOnTheDistanceWithinTheFiringRange)
{
    FakeAttack& attack = giveRangedAttack();
    struct Case {
        int column;
        int expectedRoll;
    };
    // Distance 2 (k = 1) gives H = 10, distance 3 (k = range - min) gives H = 30.
    for (const Case& c : {Case{4, 95}, Case{5, 85}}) {
        // The attacker stays at column 2, so column 4 is distance 2 and column 5 distance 3. The
        // expected roll is the middle between 100 - H and 100: H = 10 gives 95 and H = 30 gives
        // 85, which leave 57 and 51 of the 60 damage.
        defender.placeOn(map, c.column, 2);
        const Damage damage = CombatRules::calculateDamage(&attacker, &defender, DamageRoll::Expected);
        EXPECT_EQ(damage.roll, c.expectedRoll) << c.column;
        EXPECT_EQ(damage.amount, 60 * c.expectedRoll / 100) << c.column;
    }
    // Between the ends t = k / (range - min + 1), turned round when the maximum is the lower.
    defender.placeOn(map, 5, 2);
    struct Between {
        int range, randomMin, randomMax, expectedRoll;
    };
    // At distance 3 with a minimum of 1, k is 2. Range 4 gives t = 2 / 4, H = 10 + 15 = 25 and the
    // middle of 75 and 100, cut down to 87. Range 8 gives t = 2 / 8, H = 10 and a roll of 95. With
    // 50 and 10 the share is counted up from the lower value: H = 10 + 10 = 20, roll 90.
    for (const Between& c : {Between{4, 10, 40, 87}, Between{8, 0, 40, 95}, Between{8, 50, 10, 90}}) {
        attack.range = c.range;
        attack.randomMin = c.randomMin;
        attack.randomMax = c.randomMax;
        EXPECT_EQ(CombatRules::calculateDamage(&attacker, &defender, DamageRoll::Expected).roll, c.expectedRoll)
            << c.range;
    }
}

TEST_F(CombatRulesTest, DrawnRollsStayInTheirBandAndRepeatWithTheGenerator)
{
    giveRangedAttack();
    std::minstd_rand generator(12345);
    // The lambda holds the generator by reference, so assigning a saved state to the generator
    // below rewinds this same draw function.
    const CombatRules::Draw draw = [&generator](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(generator);
    };
    struct Band {
        int column;
        int low;
    };
    // The lower end of a roll is 100 - H: 90 for H = 10 at distance 2, 70 for H = 30 at distance
    // 3. The upper end is 100 at both.
    for (const Band& band : {Band{4, 90}, Band{5, 70}}) {
        defender.placeOn(map, band.column, 2);
        for (int i = 0; i < 200; ++i) {
            const Damage damage = CombatRules::calculateDamage(&attacker, &defender, DamageRoll::Drawn, 0, draw);
            ASSERT_GE(damage.roll, band.low);
            ASSERT_LE(damage.roll, 100);
            ASSERT_EQ(damage.amount, damage.roll * 60 / 100);
        }
    }

    // The state is copied after the draws above, so the repeat starts in mid-sequence. Twenty
    // amounts from the same state come out alike only if the damage takes its chance from the draw
    // function alone.
    const std::minstd_rand saved = generator;
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(CombatRules::calculateDamage(&attacker, &defender, DamageRoll::Drawn, 0, draw).amount);
    }
    generator = saved;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(CombatRules::calculateDamage(&attacker, &defender, DamageRoll::Drawn, 0, draw).amount, first[i]) << i;
    }
}

TEST_F(CombatRulesTest, AttackPermissionStopsAtTheFirstFailingRule)
{
    FakePlayer own;
    FakePlayer enemy;
    attacker.player = &own;
    defender.player = &enemy;
    defender.health = 10;
    EXPECT_TRUE(CombatRules::canAttack(&attacker, &defender));
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each case breaks one rule between two units that may otherwise fight, so the refusal can be
    // laid to that rule. The lambdas hold units and players by reference and run later, in the
    // loop.
    const Case cases[] = {
        {"dead target", [&] { defender.health = 0; }},
        {"computer may not attack it",
         [&] {
             own.ai = true;
             defender.attackableByAI = false;
         }},
        {"no player", [&] { attacker.player = nullptr; }},
        {"off the map", [&] { attacker.column = -1; }},
        {"same player", [&] { defender.player = &own; }},
        {"hidden", [&] { defender.hidden = true; }},
        {"no attack left", [&] { attacker.attack->attacks = 0; }},
        {"no ammunition", [&] { attacker.attack->ammunition = 0; }},
        {"out of the fire range", [&] { defender.placeOn(map, 5, 5); }},
        {"anti-aircraft at a ground unit", [&] { attacker.category = UNIT_CATEGORY_ANTI_AIRPLANES; }},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_FALSE(CombatRules::canAttack(&attacker, &defender)) << c.name;
        // Undoes whatever a case may have changed, without asking which one ran. A new case that
        // touches another field needs its restoring line here, or the cases after it could be
        // refused for the wrong reason.
        defender.health = 10;
        own.ai = false;
        defender.attackableByAI = true;
        attacker.player = &own;
        defender.player = &enemy;
        defender.hidden = false;
        attacker.attack->attacks = 1;
        attacker.attack->ammunition = 1;
        defender.placeOn(map, 3, 2);
        attacker.placeOn(map, 2, 2);
        attacker.category = UNIT_CATEGORY_TANK;
    }
    // Shows that the restoring was complete: a leftover change would keep the attack refused.
    EXPECT_TRUE(CombatRules::canAttack(&attacker, &defender));
}

TEST_F(CombatRulesTest, TechnicalAttackDependsOnAircraftInFlight)
{
    struct Case {
        const char* name;
        int attackerCategory;
        int attackMode;
        bool attackerFlies;
        bool attackerLanded;
        bool defenderFlies;
        bool defenderLanded;
        bool expected;
    };
    // A unit counts as flying when it has an airplane part and that part is not landed. A landed
    // plane is thus a target for a tank and none for anti-aircraft, and cannot itself attack.
    const Case cases[] = {
        {"tank at tank", 5, 0, false, false, false, false, true},
        {"anti-aircraft at tank", 2, 0, false, false, false, false, false},
        {"anti-aircraft at flying plane", 2, 0, false, false, true, false, true},
        {"anti-aircraft at landed plane", 2, 0, false, false, true, true, false},
        {"tank at flying plane", 5, 0, false, false, true, false, false},
        {"air-attack mode at flying plane", 5, 1, false, false, true, false, true},
        {"tank at landed plane", 5, 0, false, false, true, true, true},
        {"flying plane at tank", 1, 0, true, false, false, false, true},
        {"landed plane at tank", 1, 0, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        attacker.category = static_cast<UnitCategory>(c.attackerCategory);
        attacker.attackMode = c.attackMode;
        // The airplane part is made anew or taken away for each case, so no landed mark carries
        // over from the one before.
        attacker.airplane.reset(c.attackerFlies ? new FakeAirplane() : nullptr);
        if (c.attackerFlies) {
            attacker.airplane->landed = c.attackerLanded;
        }
        defender.airplane.reset(c.defenderFlies ? new FakeAirplane() : nullptr);
        if (c.defenderFlies) {
            defender.airplane->landed = c.defenderLanded;
        }
        EXPECT_EQ(CombatRules::canTechnicallyAttack(&attacker, &defender), c.expected) << c.name;
    }
    attacker.attack.reset();
    EXPECT_FALSE(CombatRules::canTechnicallyAttack(&attacker, &defender));
}

// The exchange: whether the defender strikes back and what its answer costs, as the computer, the
// mission player and the preview read it.
TEST_F(CombatRulesTest, TheForecastAnswersOnlyWhenTheDefenderSurvivesAndMayStrike)
{
    FakePlayer own;
    FakePlayer enemy;
    attacker.player = &own;
    defender.player = &enemy;
    defender.maxHealth = 100;
    // The defender's weapon reaches the attacker's cell unless the case takes its range.
    struct Case {
        const char* name;
        int defenderHealth;
        bool armed;
        bool reaches;
        UnitCategory category;
        // Whether the rules let the defender strike at the attacker, its survival left aside: the
        // killed defender has this true and the counter-attack false. The answer's damage goes
        // further still and is named even when the attacker is out of range.
        bool canAnswer;
        bool counterAttack;
        bool answers;
    };
    const Case cases[] = {
        {"survives and strikes back", 100, true, true, UNIT_CATEGORY_TANK, true, true, true},
        {"killed", 10, true, true, UNIT_CATEGORY_TANK, true, false, true},
        {"out of its range", 100, true, false, UNIT_CATEGORY_TANK, false, false, true},
        {"unarmed", 100, false, true, UNIT_CATEGORY_TANK, false, false, false},
        {"anti-aircraft at a tank", 100, true, true, UNIT_CATEGORY_ANTI_AIRPLANES, false, false, false},
    };
    for (const Case& c : cases) {
        defender.health = c.defenderHealth;
        defender.attack.reset(c.armed ? new FakeAttack() : nullptr);
        if (c.armed) {
            defender.attack->range = c.reaches ? 1 : 0;
        }
        defender.category = c.category;
        const CombatForecast forecast = CombatRules::forecast(&attacker, &defender);
        EXPECT_EQ(forecast.damage, CombatRules::calculateDamage(&attacker, &defender)) << c.name;
        EXPECT_EQ(forecast.kills, forecast.damage >= c.defenderHealth) << c.name;
        EXPECT_EQ(forecast.canAnswer, c.canAnswer) << c.name;
        EXPECT_EQ(forecast.counterAttack, c.counterAttack) << c.name;
        EXPECT_EQ(forecast.counterAttack,
                  CombatRules::strikesBack(&defender, &attacker, c.defenderHealth - forecast.damage))
            << c.name;
        EXPECT_EQ(forecast.answerDamage, c.answers ? CombatRules::calculateDamage(&defender, &attacker) : 0) << c.name;
        EXPECT_EQ(forecast.counterDamage(), c.counterAttack ? forecast.answerDamage : 0) << c.name;
        if (c.answers) {
            EXPECT_GT(forecast.answerDamage, 0) << c.name;
        }
    }
}

// The preview takes the middle of each roll, and the answer comes from a defender already hit.
TEST_F(CombatRulesTest, TheExpectedForecastWeakensTheAnswerByTheAttacksDamage)
{
    FakePlayer own;
    FakePlayer enemy;
    attacker.player = &own;
    defender.player = &enemy;
    // Equal ends make the band the same at any distance: rolls from 80 to 100, with 90 in the
    // middle. That keeps the expected damage below the unrolled one, as a check below needs.
    attacker.attack->randomMin = 20;
    attacker.attack->randomMax = 20;
    defender.maxHealth = 100;
    defender.health = 100;
    defender.attack = std::make_unique<FakeAttack>();

    const CombatForecast forecast = CombatRules::expectedForecast(&attacker, &defender);
    EXPECT_EQ(forecast.damage, CombatRules::calculateDamage(&attacker, &defender, DamageRoll::Expected).amount);
    EXPECT_LT(forecast.damage, CombatRules::calculateDamage(&attacker, &defender));
    ASSERT_TRUE(forecast.counterAttack);
    // The last argument is the damage the striking unit has already taken: the defender answers
    // with its health lowered by the attack, hence weaker than when it is whole.
    EXPECT_EQ(forecast.answerDamage,
              CombatRules::calculateDamage(&defender, &attacker, DamageRoll::Expected, forecast.damage).amount);
    EXPECT_LT(forecast.answerDamage, CombatRules::calculateDamage(&defender, &attacker, DamageRoll::Expected).amount);
}

// The attack itself draws everything it takes from the generator at once, in the order its strikes
// come, and the answer is struck with the health the attack left: the scene shows what this returns
// and the match of values applies it, so both draw alike.
TEST_F(CombatRulesTest, TheFightDrawsTheWholeExchangeInTheOrderOfItsStrikes)
{
    FakePlayer own;
    FakePlayer enemy;
    attacker.player = &own;
    defender.player = &enemy;
    attacker.maxHealth = 100;
    defender.maxHealth = 100;
    // Every draw takes the top of its range: the strongest roll, and a drop's amount at its top.
    std::vector<std::pair<int, int>> draws;
    const CombatRules::Draw draw = [&draws](int low, int high) {
        draws.emplace_back(low, high);
        return high;
    };
    const GoldDrop attackerDrop{100, 10, 20};
    const GoldDrop defenderDrop{100, 30, 30};
    struct Case {
        const char* name;
        int attackerHealth;
        int defenderHealth;
        bool defenderArmed;
        // How many draws the exchange takes.
        int draws;
        bool answered;
        bool attackerKilled;
    };
    // The attack's roll is one draw and the answer's roll another. The defender's drop, with both
    // bounds at 30, adds one draw, and the attacker's drop of 10 to 20 adds two. That makes 1 + 1
    // for the killed defender, 1 + 1 for the answer, 2 + 2 for the killed attacker and a single
    // draw when nobody answers.
    const Case cases[] = {
        {"the defender dies and drops its gold", 100, 10, true, 2, false, false},
        {"the defender survives and answers", 100, 100, true, 2, true, false},
        {"the answer kills the attacker", 5, 100, true, 4, true, true},
        {"an unarmed defender does not answer", 100, 100, false, 1, false, false},
    };
    for (const Case& c : cases) {
        draws.clear();
        attacker.health = c.attackerHealth;
        defender.health = c.defenderHealth;
        defender.attack.reset(c.defenderArmed ? new FakeAttack() : nullptr);
        const CombatResult result = CombatRules::fight(&attacker, &defender, attackerDrop, defenderDrop, draw);
        // Counted before the answer is recomputed below, because that uses the same draw function
        // and adds to the list.
        ASSERT_EQ(static_cast<int>(draws.size()), c.draws) << c.name;
        EXPECT_EQ(draws[0].second, 100) << c.name;
        EXPECT_EQ(result.attack.damage.amount, CombatRules::calculateDamage(&attacker, &defender)) << c.name;
        EXPECT_EQ(result.attack.kills, result.attack.damage.amount >= c.defenderHealth) << c.name;
        EXPECT_EQ(result.attack.gold, result.attack.kills ? 30 : 0) << c.name;
        EXPECT_EQ(result.answered, c.answered) << c.name;
        EXPECT_EQ(result.answer.kills, c.attackerKilled) << c.name;
        if (c.answered) {
            EXPECT_EQ(result.answer.damage.amount,
                      CombatRules::calculateDamage(&defender, &attacker, DamageRoll::Drawn, result.attack.damage.amount,
                                                   draw)
                          .amount)
                << c.name;
            // A drop of 10 to 20 gives 19 when its draws are at their top, so the upper bound is
            // not reached when the bounds differ, while equal bounds of 30 give 30.
            EXPECT_EQ(result.answer.gold, c.attackerKilled ? 19 : 0) << c.name;
        }
    }
}

} // namespace
} // namespace ashvale
