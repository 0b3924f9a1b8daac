/*
 * Plays out the struck side of a combat, from the attack's finish task to the answering blow or
 * the end. handleTask passes a decided strike to startImpact, which takes a reference on both
 * units, lowers the health at once and leaves a delayed action on the defender. That action, or
 * skipImpact in its place, goes on to scheduleCounterAttack or scheduleEndOfCombat. Both clear the
 * attacker and defender fields, which mark an impact as running, so a second call finds nothing
 * and returns.
 */
#include "game/units/AbstractAttackable.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IUnitDeeds.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The continuation after the impact time runs as an action with this tag, so a skip stops it.
const int kImpactActionTag = 3;

float animationSpeedOf(Unit* unit)
{
    return unit->getContext() != nullptr ? unit->getContext()->getFloat("animation.speed") : 0.0f;
}

bool activePlayerIsHuman()
{
    auto* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    return active != nullptr && !active->getIsAI();
}

} // namespace

AbstractAttackable::AbstractAttackable()
    : owner(nullptr), attacker(nullptr), defender(nullptr), isCounterAttack(false), counterAttackPending(false)
{
}

AbstractAttackable::~AbstractAttackable()
{
    releaseUnits();
}

bool AbstractAttackable::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    owner = dynamic_cast<Unit*>(object);
    if (owner == nullptr) {
        return false;
    }
    owner->addTaskHandler(kTaskFinishInstantly, this);
    owner->addTaskHandler(kTaskAttackFinished, this);
    initComponent();
    return true;
}

void AbstractAttackable::removeComponent()
{
    releaseUnits();
}

void AbstractAttackable::releaseUnits()
{
    for (Unit** unit : {&attacker, &defender}) {
        if (*unit != nullptr) {
            // The field is emptied before the release, so code that runs as the unit goes finds no
            // stale pointer here, and a repeated call does nothing.
            Unit* held = *unit;
            *unit = nullptr;
            held->release();
        }
    }
}

void AbstractAttackable::handleTask(const TaskData& task)
{
    if (task.getTaskId() == kTaskAttackFinished) {
        const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
        if (combat != nullptr && combat->getActiveUnit() != nullptr && combat->getPassiveUnit() != nullptr &&
            combat->getDecided() != nullptr) {
            startImpact(combat->getActiveUnit(), combat->getPassiveUnit(), combat->getIsCounterAttack(),
                        *combat->getDecided());
        }
    } else if (task.getTaskId() == kTaskFinishInstantly) {
        skipImpact();
    }
}

void AbstractAttackable::startImpact(Unit* attackingUnit, Unit* defendingUnit, bool counterAttack,
                                     const CombatResult& decided)
{
    // The new units are retained before the old ones are released, as they may be the same objects
    // and could otherwise lose their last reference in between.
    attackingUnit->retain();
    defendingUnit->retain();
    releaseUnits();
    attacker = attackingUnit;
    defender = defendingUnit;
    isCounterAttack = counterAttack;

    // A counter-attack answers an attack, never another counter-attack.
    const Strike& blow = decided.attack;
    counterAttackPending = !counterAttack && decided.answered;
    answer = decided.answer;
    impactRoll = blow.damage.roll;
    const int plain = CombatRules::calculateDamage(attacker, defender);
    const int before = defender->getCurrentHealth();
    IUnitDeeds* deeds = IUnitDeeds::get();
    // Both damages are compared with the health from before the blow. With health 5, plain damage
    // 6 and a drawn amount of 4 the deed counts, as 5 <= 6 and 5 > 4; with a drawn amount of 5 the
    // unit dies and it does not.
    if (deeds != nullptr && before <= plain && before > blow.damage.amount &&
        deeds->countsForProfile(defender->getPlayer(), activePlayerIsHuman())) {
        deeds->onSurvivedCertainDeath();
    }
    defender->reduceHealth(blow.damage.amount);
    defender->scheduleTask(TaskData(kTaskRefresh));

    const bool show = !(attacker->getIsHidden() && defender->getIsHidden());
    const int health = defender->getCurrentHealth();
    const float duration = calculateImpactDuration(attacker, defender, show, counterAttackPending, health > 0);
    if (health <= 0) {
        defender->setCurrentHealth(0);
        defender->setIsAttackable(false);
        attacker->setKilledUnits(attacker->getKilledUnits() + 1);
        Context* context = Utility::getApplicationContext();
        const bool campaignKill = context->get("active.player") != nullptr && context->getInt("game.tutorial") != 1;
        if (deeds != nullptr && deeds->countsForProfile(attacker->getPlayer(), campaignKill)) {
            deeds->onUnitKilled(attacker, defender);
        }
        defender->scheduleTask(TaskData(kTaskKilled));
        defender->scheduleTask(CombatTaskData(kTaskDying, attacker, defender, counterAttack, false));
        payGoldDrop(attacker, defender, blow.gold);
    }
    if (duration != 0.0f && show) {
        startImpactAnimation(attacker, defender, health > 0);
    }
    // The continuation is chosen now and waits as an action on the defender, even when the
    // duration is 0 or nothing is shown, so the combat goes on in those cases too. skipImpact has
    // to look for it on the same unit.
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(duration),
        kite::KTCallFunc::create(this, counterAttackPending
                                           ? static_cast<kite::SEL_CallFunc>(&AbstractAttackable::scheduleCounterAttack)
                                           : static_cast<kite::SEL_CallFunc>(&AbstractAttackable::scheduleEndOfCombat)));
    wait->setTag(kImpactActionTag);
    defender->runAction(wait);
}

void AbstractAttackable::payGoldDrop(Unit* attackingUnit, Unit* defendingUnit, int gold)
{
    if (gold == 0) {
        return;
    }
    // A replayed turn neither pays nor announces the gold again.
    HexMap* map = attackingUnit->getMap();
    if (map == nullptr || !map->isReplaying()) {
        if (Player* receiver = attackingUnit->getPlayer()) {
            receiver->addLocalGold(gold);
        }
        GameEventDispatcher::sharedInstance()->sendMessage(
            UnitMessage(kGameEventGoldCollected, gold, 0, defendingUnit));
    }
    if (attackingUnit->getIsMyTurn()) {
        defendingUnit->scheduleTask(TaskData(kTaskShowGold, static_cast<float>(gold), 0.25f));
    }
}

void AbstractAttackable::scheduleCounterAttack()
{
    if (attacker == nullptr || defender == nullptr) {
        return;
    }
    // The two references move from the fields to these locals without a retain. With the fields
    // empty the impact counts as over before the counter-attack task goes out, and the releases at
    // the end balance the retains of startImpact.
    Unit* attacking = attacker;
    Unit* defending = defender;
    attacker = nullptr;
    defender = nullptr;
    // The answer was drawn with the attack: the counter-attack strikes it and is answered by none.
    CombatResult answered;
    answered.attack = answer;
    // The roles swap: the unit just hit is now the active one. The true flag marks a
    // counter-attack, for which startImpact sets counterAttackPending to false, so the exchange
    // ends after two blows.
    CombatTaskData counter(kTaskAttack, defending, attacking, true, false);
    counter.setDecided(answered);
    defending->scheduleTask(counter);
    onImpactAnimationFinished();
    attacking->release();
    defending->release();
}

void AbstractAttackable::scheduleEndOfCombat()
{
    if (attacker == nullptr || defender == nullptr) {
        return;
    }
    // If A attacks B and B strikes back, the last impact has B as attacker and A as defender, so
    // the initiator of the whole combat is the defender here.
    Unit* initiator = isCounterAttack ? defender : attacker;
    Unit* other = isCounterAttack ? attacker : defender;
    // These extra references outlast releaseUnits, since the message sent after it still carries
    // both units; its listeners then find isImpactRunning false.
    initiator->retain();
    other->retain();
    for (Unit* unit : {initiator, other}) {
        unit->setIsVisibleForTask(false, animationSpeedOf(unit) * 0.3f);
    }
    other->scheduleTask(CombatTaskData(kTaskEndOfCombat, initiator, other, isCounterAttack, false));
    initiator->scheduleTask(CombatTaskData(kTaskEndOfCombat, initiator, other, isCounterAttack, false));
    releaseUnits();
    GameEventDispatcher::sharedInstance()->sendMessage(
        UnitInteractionMessage(kGameEventCombatEnded, initiator, other, 1));
    onImpactAnimationFinished();
    initiator->release();
    other->release();
}

void AbstractAttackable::skipImpact()
{
    if (attacker == nullptr || defender == nullptr) {
        return;
    }
    skipAnimation();
    // A continuation left running could come due during a later impact on this unit and cut it
    // short.
    defender->stopActionByTag(kImpactActionTag);
    if (counterAttackPending) {
        // scheduleCounterAttack empties the fields and drops their references, so the defender is
        // held here to receive one more task. That task hurries the answer it now has to strike;
        // should it reach this component, skipImpact returns at once, as no impact is running any
        // more.
        Unit* defending = defender;
        defending->retain();
        scheduleCounterAttack();
        defending->scheduleTask(TaskData(kTaskFinishInstantly));
        defending->release();
    } else {
        scheduleEndOfCombat();
    }
}

} // namespace ashvale
