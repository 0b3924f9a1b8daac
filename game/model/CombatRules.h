#ifndef ASHVALE_MODEL_COMBATRULES_H
#define ASHVALE_MODEL_COMBATRULES_H

#include <functional>

namespace ashvale {

class ICombatUnit;

// One strike's damage and the roll that scaled it, in percent of the unrolled damage (100 when no
// roll was drawn or expected).
struct Damage {
    int amount = 0;
    int roll = 100;
};

// How a strike's damage takes the weapon's roll, the percentage its band at this distance allows.
enum class DamageRoll {
    // No roll: the damage as the computer weighs its moves.
    None,
    // The middle of the band: the preview of the health bars.
    Expected,
    // Drawn from the match's generator: the strike itself.
    Drawn,
};

// The exchange of one attack as the rules foresee it, before it is made: the computer and the
// mission player weigh shots by it, and the HUD shows it as the health bars' preview. Whether the
// defender strikes back is `CombatRules::strikesBack`, which the exchange itself
// (`AbstractAttackable`) asks with the health the drawn damage left.
struct CombatForecast {
    // The attack's damage to the defender.
    int damage = 0;
    // The damage takes all of the defender's health.
    bool kills = false;
    // The defender may strike at the attacker now (`CombatRules::canAttack`).
    bool canAnswer = false;
    // The defender's damage to the attacker when it strikes back; 0 when its weapon cannot reach the
    // attacker's kind of unit at all.
    int answerDamage = 0;
    // The defender strikes back at once (`CombatRules::strikesBack` with the health the damage
    // leaves).
    bool counterAttack = false;

    // What the counter-attack takes from the attacker; 0 when none comes.
    int counterDamage() const { return counterAttack ? answerDamage : 0; }
};

// What a unit's death may drop into its killer's match gold: the chance in percent, and the
// range the amount is drawn from.
struct GoldDrop {
    int chance = 0;
    int min = 0;
    int max = 0;
};

// One strike of an exchange as it was drawn: its damage and roll, whether it took the target's last
// health, and the gold the target's death dropped (0 when it survived or dropped nothing).
struct Strike {
    Damage damage;
    bool kills = false;
    int gold = 0;
};

// An attack as it happened: the attacker's strike and, when the defender survived and could, its
// answer. Every draw of the match's generator the attack takes is made in it, in the order the
// strikes come: the roll, the dead defender's gold, or the answer's roll and the dead attacker's
// gold. The match of values applies it at once; the scene shows each strike as its impact comes.
struct CombatResult {
    Strike attack;
    bool answered = false;
    Strike answer;
};

// The combat rules: what a strike deals, who may strike whom, and the exchange an attack brings.
// They read the units and the cells they stand on in their match's grid; asking changes nothing.
class CombatRules {
public:
    // A draw of the match's generator: a whole number from low up to high.
    using Draw = std::function<int(int low, int high)>;

    // The damage of a strike: the weapon against the defender's kind, the ground of both cells,
    // the attacker's health (less healthLoss, the health it is expected to lose first), the
    // defender's fortification, and the roll as asked (a drawn roll draws from `draw`).
    static Damage calculateDamage(ICombatUnit* attacker, ICombatUnit* defender, DamageRoll roll, int healthLoss = 0,
                                  const Draw& draw = Draw());
    // The damage of a strike without a roll, as the computer weighs its moves.
    static int calculateDamage(ICombatUnit* attacker, ICombatUnit* defender);

    // Whether the attacker may strike the defender now: armed, with shots and ammunition left, the
    // defender alive, an enemy, not hidden and within the attacker's fire range (FireRange).
    static bool canAttack(ICombatUnit* attacker, ICombatUnit* defender);
    // Whether the attacker's weapon can hit the defender's kind of unit at all (aircraft in flight
    // and anti-aircraft guns), whatever the distance.
    static bool canTechnicallyAttack(ICombatUnit* attacker, ICombatUnit* defender);

    // The rule of the counter-attack: a defender left with healthLeft strikes back at its attacker
    // at once when it survives and may strike the attacker now (`canAttack`, asked of a survivor
    // only). Both the exchange and its forecasts ask this; a change to it is made here alone.
    static bool strikesBack(ICombatUnit* defender, ICombatUnit* attacker, int healthLeft);

    // The exchange with the damage without a roll, as the computer and the mission player weigh it.
    static CombatForecast forecast(ICombatUnit* attacker, ICombatUnit* defender);
    // The exchange with the middle of each roll, the answer struck with the health the attack is
    // expected to leave: the preview of the health bars.
    static CombatForecast expectedForecast(ICombatUnit* attacker, ICombatUnit* defender);

    // The attack itself, drawn from the match's generator: the strike, a kill's gold by the
    // victim's drop, the counter-attack's rule with the health the strike left, and the answer,
    // struck with that health. Asking changes no unit; the caller applies what it returns.
    static CombatResult fight(ICombatUnit* attacker, ICombatUnit* defender, const GoldDrop& attackerDrop,
                              const GoldDrop& defenderDrop, const Draw& draw);
    // The gold a death drops: whether (one draw in a hundred against the chance), then how much.
    static int drawGoldDrop(const GoldDrop& drop, const Draw& draw);
};

} // namespace ashvale

#endif
