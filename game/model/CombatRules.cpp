/*
 * Works out what a strike deals, who may strike whom, and how an attack and its answer play out.
 * Forecasts and the real fight share the same damage formula and the same counter-attack rule;
 * they differ in how the roll is taken. The units are read and not changed, so health lost earlier
 * in an exchange is handed on as a number instead of being read back from the unit. A fight takes
 * its draws in a fixed order, which callers sharing one generator depend on.
 */
#include "game/model/CombatRules.h"

#include <cmath>
#include <cstdlib>

#include "game/model/FireRange.h"
#include "game/model/HexCell.h"
#include "game/model/HexGrid.h"
#include "game/model/HexRange.h"
#include "game/model/IAirplaneState.h"
#include "game/model/IAttackStats.h"
#include "game/model/ICombatUnit.h"
#include "game/model/IMatchPlayer.h"

namespace ashvale {

namespace {

const UnitCategory kCategoryAirplanes = UNIT_CATEGORY_AIRPLANES;
const UnitCategory kCategoryAntiAirplanes = UNIT_CATEGORY_ANTI_AIRPLANES;

// The cell the unit stands on in its match; null off the map.
const HexCell* cellOf(ICombatUnit* unit)
{
    HexGrid* grid = unit->getRulesGrid();
    return grid != nullptr ? grid->getCell(unit->getMapColumn(), unit->getMapRow()) : nullptr;
}

// A unit without an airplane component counts as being on the ground, and so does a landed
// aircraft.
bool isFlying(ICombatUnit* unit)
{
    IAirplaneState* airplane = unit->getAirplaneComp();
    return airplane != nullptr && !airplane->isLanded();
}

} // namespace

int CombatRules::calculateDamage(ICombatUnit* attacker, ICombatUnit* defender)
{
    return calculateDamage(attacker, defender, DamageRoll::None).amount;
}

Damage CombatRules::calculateDamage(ICombatUnit* attacker, ICombatUnit* defender, DamageRoll roll, int healthLoss,
                                    const Draw& draw)
{
    Damage result;
    IAttackStats* attack = attacker->getCombatComp();
    if (attack == nullptr) {
        return result;
    }
    const HexCell* attackerTile = cellOf(attacker);
    const HexCell* defenderTile = cellOf(defender);

    const float strong = attack->getStrongAgainst(defender->getCategory());
    const int damage = attack->getDamage();
    // Aircraft take and deal damage regardless of the ground; a unit off the map has no factor.
    const float out = attacker->getCategory() == kCategoryAirplanes || attackerTile == nullptr
                          ? 1.0f
                          : attackerTile->getDamageOutMultiplier();
    const float in = defender->getCategory() == kCategoryAirplanes || defenderTile == nullptr
                         ? 1.0f
                         : defenderTile->getDamageInMultiplier();
    float p = strong * static_cast<float>(damage);
    p = p * out;
    p = p * in;
    // The fraction is dropped here and again after later steps, so the order of the steps affects
    // the result: 25 x 1.5 x 0.9 = 33.75 counts as 33.
    const int base = static_cast<int>(p);

    // The inverse of the share of health left, so 1 / q below is that share. At 50 of 100 health q
    // is 2; with a health ratio of 0.5, f is 1 - 0.5 x 0.5 = 0.75, and a base of 40 becomes 30.
    const float q = static_cast<float>(attacker->getMaxHealth()) /
                    static_cast<float>(attacker->getCurrentHealth() - healthLoss);
    const float f = 1.0f - attacker->getHealthDamageRatio() * (1.0f - 1.0f / q);
    int d = static_cast<int>(f * static_cast<float>(base));

    if (roll != DamageRoll::None) {
        const int distance = std::abs(HexRange::getDistance(attacker->getMapColumn(), attacker->getMapRow(),
                                                            defender->getMapColumn(), defender->getMapRow()));
        const int range = attack->getFiringRange();
        const int minRange = attack->getMinFiringRange();
        const int rmax = attack->getDamageRandomizationMax();
        const int rmin = attack->getDamageRandomizationMin();
        const int k = distance - minRange;
        float t;
        // The nearest step past the minimum range takes rmin and the full range takes rmax. Where
        // both are the same step, this first test wins.
        if (k == 1) {
            t = 0.0f;
        } else if (k == range - minRange) {
            t = 1.0f;
        } else {
            // In between, t is a share of the span: with minimum 0, range 3 and distance 2 it is 2
            // / 4 = 0.5, and bounds of 10 and 30 then give h = 20.
            t = static_cast<float>(k) / static_cast<float>(range - minRange + 1);
            if (rmax < rmin) {
                t = 1.0f - t;
            }
        }
        const int h = static_cast<int>(std::fma(static_cast<float>(rmax - rmin), t, static_cast<float>(rmin)));
        // h is the width of the band below 100. For h = 20 a drawn roll lies between 80 and 100
        // and the expected one is (200 - 20) / 2 = 90. A drawn roll without a draw function also
        // takes the middle.
        result.roll = roll == DamageRoll::Drawn && draw ? draw(100 - h, 100) : (200 - h) / 2;
        d = static_cast<int>(static_cast<float>(result.roll * d) / 100.0f);
    }
    // Fortification comes last, on damage already rolled and truncated: 27 becomes 20.25 and
    // counts as 20.
    result.amount = static_cast<int>((defender->getIsFortified() ? 0.75f : 1.0f) * static_cast<float>(d));
    return result;
}

bool CombatRules::canAttack(ICombatUnit* attacker, ICombatUnit* defender)
{
    if (defender->getCurrentHealth() < 1) {
        return false;
    }
    IMatchPlayer* player = attacker->getPlayer();
    // The limit on targets applies to computer players alone; an attacker without a player passes
    // here and is refused below.
    if (player != nullptr && player->getIsAI() && !defender->IsAttackableByAI()) {
        return false;
    }
    IAttackStats* attack = attacker->getCombatComp();
    if (attack == nullptr || player == nullptr || defender->getPlayer() == player || defender->getIsHidden()) {
        return false;
    }
    if (attack->getCurrentNumAttacks() < 1 || attack->getCurrentAmmunition() < 1 ||
        !canTechnicallyAttack(attacker, defender)) {
        return false;
    }
    return FireRange::reaches(attacker, cellOf(defender));
}

bool CombatRules::canTechnicallyAttack(ICombatUnit* attacker, ICombatUnit* defender)
{
    if (attacker->getCombatComp() == nullptr) {
        return false;
    }
    // Anti-aircraft guns fire at aircraft in flight only.
    bool ok = attacker->getCategory() != kCategoryAntiAirplanes;
    if (isFlying(defender)) {
        // This replaces the answer above instead of adding to it: against a flying target, an
        // attacker needs to be an anti-aircraft gun or have attack mode 1.
        ok = attacker->getCategory() == kCategoryAntiAirplanes || attacker->getAttackMode() == 1;
    }
    if (attacker->getAirplaneComp() != nullptr) {
        // An aircraft must itself be in the air to strike, whatever its target.
        return ok && !attacker->getAirplaneComp()->isLanded();
    }
    return ok;
}

bool CombatRules::strikesBack(ICombatUnit* defender, ICombatUnit* attacker, int healthLeft)
{
    // canAttack looks at the health of its target, here the attacker, so the survival of the one
    // striking back has to be tested separately.
    return healthLeft >= 1 && canAttack(defender, attacker);
}

namespace {

// The answer is weighed only where the defender's weapon reaches the attacker's kind; whether it
// may strike now is canAnswer's. The expected answer comes from a defender already hit.
CombatForecast exchange(ICombatUnit* attacker, ICombatUnit* defender, DamageRoll roll)
{
    CombatForecast forecast;
    forecast.damage = CombatRules::calculateDamage(attacker, defender, roll).amount;
    // The defender still has its full health at this point; the subtraction stands in for the hit.
    const int healthLeft = defender->getCurrentHealth() - forecast.damage;
    forecast.kills = healthLeft < 1;
    forecast.counterAttack = CombatRules::strikesBack(defender, attacker, healthLeft);
    // The counter-attack's rule asked a survivor already whether it may strike: only a destroyed
    // defender is asked here.
    forecast.canAnswer = forecast.kills ? CombatRules::canAttack(defender, attacker) : forecast.counterAttack;
    // Distance and ammunition are not asked here, so there can be an answer's damage even when
    // canAnswer is false.
    if (CombatRules::canTechnicallyAttack(defender, attacker)) {
        forecast.answerDamage =
            CombatRules::calculateDamage(defender, attacker, roll, roll == DamageRoll::Expected ? forecast.damage : 0)
                .amount;
    }
    return forecast;
}

} // namespace

CombatForecast CombatRules::forecast(ICombatUnit* attacker, ICombatUnit* defender)
{
    return exchange(attacker, defender, DamageRoll::None);
}

CombatForecast CombatRules::expectedForecast(ICombatUnit* attacker, ICombatUnit* defender)
{
    return exchange(attacker, defender, DamageRoll::Expected);
}

int CombatRules::drawGoldDrop(const GoldDrop& drop, const Draw& draw)
{
    // The draw covers 0 to 99, so a chance of 30 succeeds on 0 to 29, 0 never does and 100 always
    // does.
    if (draw(0, 99) >= drop.chance) {
        return 0;
    }
    // An empty range yields the minimum without a second draw.
    if (drop.min >= drop.max) {
        return drop.min;
    }
    // The maximum itself is not reached: 10 to 15 gives 10 to 14.
    return drop.min + draw(0, drop.max - drop.min - 1);
}

CombatResult CombatRules::fight(ICombatUnit* attacker, ICombatUnit* defender, const GoldDrop& attackerDrop,
                                const GoldDrop& defenderDrop, const Draw& draw)
{
    CombatResult result;
    // Whether the attacker may strike at all is not checked here; that is left to the caller.
    result.attack.damage = calculateDamage(attacker, defender, DamageRoll::Drawn, 0, draw);
    const int defenderLeft = defender->getCurrentHealth() - result.attack.damage.amount;
    if (defenderLeft <= 0) {
        result.attack.kills = true;
        result.attack.gold = drawGoldDrop(defenderDrop, draw);
        return result;
    }
    // A counter-attack answers an attack, never another counter-attack.
    result.answered = strikesBack(defender, attacker, defenderLeft);
    if (!result.answered) {
        return result;
    }
    // The defender's health has not been reduced yet, so the damage just dealt is passed as its
    // loss and weakens the answer.
    result.answer.damage = calculateDamage(defender, attacker, DamageRoll::Drawn, result.attack.damage.amount, draw);
    if (attacker->getCurrentHealth() - result.answer.damage.amount <= 0) {
        result.answer.kills = true;
        result.answer.gold = drawGoldDrop(attackerDrop, draw);
    }
    return result;
}

} // namespace ashvale
