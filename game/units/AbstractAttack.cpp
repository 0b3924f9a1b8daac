/*
 * Runs a unit's part in combat as a component driven by tasks: it lists the units in reach, keeps
 * the chosen target with its preview, and carries an exchange from start to result. A first tap on
 * a listed unit chooses it and a second gives the attack order. An attack task enters startAttack,
 * which spends ammunition, settles the result and starts a timed action; its end,
 * onAttackFinished, hands the result to the defender, and skipAttack reaches the same end at once.
 * Listed units, target and both fighters are retained for as long as they are held here.
 */
#include "game/units/AbstractAttack.h"
#include "game/units/UnitOrders.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/base/KTArray.h"
#include "game/model/CombatRules.h"
#include "game/core/CombatTaskData.h"
#include "game/model/CombatUnitData.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/ObjectTaskData.h"
#include "game/core/TaskData.h"
#include "game/model/UnitData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/core/Utility.h"
#include "game/map/HexTile.h"
#include "game/units/Player.h"
#include "game/model/SerializableUnit.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The pending end of the attack time runs as an action with this tag, so that a skip stops it.
const int kAttackActionTag = 3;

// The exchange an attack brings, drawn from the match's generator as the match of values draws it.
CombatResult drawCombat(Unit* attacker, Unit* defender)
{
    // Each draw moves the match's generator on, so this must run once for an exchange and not at
    // all when the result is already decided.
    return CombatRules::fight(attacker, defender, attacker->getGoldDrop(), defender->getGoldDrop(),
                              [](int low, int high) { return random.inRange(low, high); });
}

// The getters below read through this on each call and keep no copy, so they need the owner that
// initForObject sets.
const CombatUnitData& combatOf(const Unit* unit)
{
    return unit->getUnitData().combat;
}

} // namespace

AbstractAttack::AbstractAttack()
    : owner(nullptr), attacker(nullptr), defender(nullptr), isCounterAttack(false), targetUnit(nullptr),
      currentAmmunition(0), currentNumAttacks(0)
{
}

AbstractAttack::~AbstractAttack()
{
    // In a destructor this runs the class's own version, even if a subclass overrides it. After an
    // earlier removal it finds an empty list and null pointers and has nothing left to release.
    removeComponent();
}

bool AbstractAttack::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    // The component works only on units. Any other object is turned down before a handler is
    // registered for it.
    owner = dynamic_cast<Unit*>(object);
    if (owner == nullptr) {
        return false;
    }
    // handleTask sees only the tasks registered here, so a new case there needs its identifier in
    // this list too.
    for (TaskIdentifier task :
         {kTaskFinishInstantly, kTaskAttack, kTaskEndOfCombat, kTaskRefresh, kTaskSelected, kTaskUnselected,
          kTaskObjectTapped, kTaskTileTapped, kTaskAirplaneLands, kTaskMovementStarted, kTaskMovementFinished,
          kTaskClearSelectionTargets, kTaskInteractionButton, kTaskInteractionModeLeft, kTaskFortifyCycleEnded,
          kTaskCargoLoadingFinished, kTaskSaveState, kTaskLoadState}) {
        owner->addTaskHandler(task, this);
    }
    owner->setCombatComp(this);
    // The maxima come from the owner's data, so this has to follow the owner's assignment. Loading
    // a saved unit later overwrites both counters through onLoad.
    currentAmmunition = getMaxAmmunition();
    currentNumAttacks = getMaxNumAttacks();
    // Runs last, so that it finds the owner and the counters already set.
    initComponent();
    return true;
}

void AbstractAttack::removeComponent()
{
    // Silent, so the owner is not sent a task while its component is being taken away; the units
    // still marked are told all the same.
    clearAttackTargets(true);
    // The loop goes over the addresses of the members so that it can null the members themselves,
    // not copies of them.
    for (Unit** unit : {&attacker, &defender}) {
        if (*unit != nullptr) {
            (*unit)->release();
            *unit = nullptr;
        }
    }
}

int AbstractAttack::getMaxAmmunition() const
{
    return combatOf(owner).maxAmmunition;
}

int AbstractAttack::getMaxNumAttacks() const
{
    return combatOf(owner).maxAttacks;
}

int AbstractAttack::getAmmoPerSupply() const
{
    return combatOf(owner).ammoPerSupply;
}

int AbstractAttack::getDamage()
{
    return combatOf(owner).damage;
}

int AbstractAttack::getDamageRandomizationMax()
{
    return combatOf(owner).damageRandomizationMax;
}

int AbstractAttack::getDamageRandomizationMin()
{
    return combatOf(owner).damageRandomizationMin;
}

float AbstractAttack::getStrongAgainst(UnitCategory category)
{
    return combatOf(owner).getStrongAgainst(category);
}

int AbstractAttack::getFiringRange()
{
    return combatOf(owner).firingRange;
}

int AbstractAttack::getMinFiringRange()
{
    return combatOf(owner).minFiringRange;
}

bool AbstractAttack::getHasDirectFiring() const
{
    return combatOf(owner).hasDirectFiring;
}

bool AbstractAttack::getHasAutoFire() const
{
    return combatOf(owner).hasAutoFire;
}

bool AbstractAttack::getHasSplashDamage() const
{
    return combatOf(owner).hasSplashDamage;
}

int AbstractAttack::getAttackAnimationOffsetX() const
{
    return combatOf(owner).attackAnimationOffsetX;
}

int AbstractAttack::getAttackAnimationOffsetY() const
{
    return combatOf(owner).attackAnimationOffsetY;
}

int AbstractAttack::getAttackAnimationRotation() const
{
    return combatOf(owner).attackAnimationRotation;
}

bool AbstractAttack::getAttackAnimationBelowObject() const
{
    return combatOf(owner).attackAnimationBelowObject;
}

float AbstractAttack::getAttackDurationMax() const
{
    return combatOf(owner).attackDurationMax;
}

float AbstractAttack::getAttackDurationMin() const
{
    return combatOf(owner).attackDurationMin;
}

int AbstractAttack::getImpactExplosionCount() const
{
    return combatOf(owner).impactExplosionCount;
}

// Keeps the count between 0 and the maximum: with a maximum of 5, a 7 becomes 5 and a -1 becomes
// 0. For a player with computer allowances any value means a full store, so taking one shot off
// leaves such a unit full. A unit without a player follows the plain range.
void AbstractAttack::setCurrentAmmunition(int ammunition)
{
    Player* player = owner->getPlayer();
    if (player != nullptr && player->hasComputerAllowances()) {
        currentAmmunition = getMaxAmmunition();
        return;
    }
    currentAmmunition = ammunition > getMaxAmmunition() ? getMaxAmmunition() : (ammunition < 0 ? 0 : ammunition);
}

void AbstractAttack::onSave(SerializableUnit* record)
{
    record->ammunition = currentAmmunition;
    record->numAttacks = currentNumAttacks;
}

void AbstractAttack::onLoad(SerializableUnit* record)
{
    // Takes the saved numbers as they are, without the range or the allowances that
    // setCurrentAmmunition applies.
    currentAmmunition = record->ammunition;
    currentNumAttacks = record->numAttacks;
}

void AbstractAttack::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskSaveState:
    case kTaskLoadState: {
        const auto* storage = dynamic_cast<const UnitSorageTaskData*>(&task);
        // A task with this identifier but of another type, or without a record, is passed over.
        if (storage != nullptr && storage->getSerializableUnit() != nullptr) {
            if (task.getTaskId() == kTaskSaveState) {
                onSave(storage->getSerializableUnit());
            } else {
                onLoad(storage->getSerializableUnit());
            }
        }
        break;
    }
    case kTaskSelected:
    case kTaskInteractionModeLeft:
    case kTaskCargoLoadingFinished:
        // calculateAttackableUnits only appends, so the old list goes first; otherwise a unit
        // still in reach would be listed and retained twice.
        clearAttackTargets(false);
        calculateAttackableUnits(false);
        break;
    case kTaskUnselected:
    case kTaskMovementStarted:
    case kTaskAirplaneLands:
        // The list was made for the position and selection that end here, so nothing replaces it
        // until a later task lists anew.
        clearAttackTargets(false);
        break;
    case kTaskObjectTapped:
        onObjectTapped(task);
        break;
    case kTaskTileTapped:
    case kTaskClearSelectionTargets:
        dropTarget();
        break;
    case kTaskAttack: {
        const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
        if (combat != nullptr && combat->getActiveUnit() != nullptr && combat->getPassiveUnit() != nullptr) {
            // getDecided may be null, in which case startAttack draws the exchange itself.
            startAttack(combat->getActiveUnit(), combat->getPassiveUnit(), combat->getIsCounterAttack(),
                        combat->getDecided());
        }
        break;
    }
    case kTaskEndOfCombat:
    case kTaskMovementFinished:
        refreshAfterCombat();
        break;
    case kTaskFinishInstantly:
        skipAttack();
        break;
    case kTaskFortifyCycleEnded:
        if (targetUnit != nullptr) {
            // Both previews are cleared first because showPreview updates the owner's only when a
            // counter-attack is expected. An outdated loss would otherwise stay on the owner.
            owner->scheduleTask(TaskData(kTaskClearAttackPreview));
            targetUnit->scheduleTask(TaskData(kTaskClearAttackPreview));
            showPreview(targetUnit);
        }
        break;
    case kTaskInteractionButton:
        // Buttons 0 and 1 list the ordinary targets, 3 turns on the attack mode, which adds
        // buildings that could be captured, and any other button takes the targets away.
        if (task.getArg1() == 0 || task.getArg1() == 1) {
            calculateAttackableUnits(false);
        } else if (task.getArg1() == 3) {
            calculateAttackableUnits(true);
        } else {
            clearAttackTargets(false);
        }
        break;
    default:
        break;
    }
}

void AbstractAttack::calculateAttackableUnits(bool attackMode)
{
    // Outside the owner's turn nothing is listed, so taps on other units find no match in
    // onObjectTapped.
    if (!owner->getIsMyTurn()) {
        return;
    }
    for (HexTile* tile : owner->getFireTilesFrom(owner->getMapPositionX(), owner->getMapPositionY(), true)) {
        // Only the first unit of a tile is considered. An empty tile gives null, which the cast
        // passes on to the check below.
        auto* unit = dynamic_cast<Unit*>(tile->getFirstUnit());
        if (unit == nullptr || !owner->mayAttack(unit)) {
            continue;
        }
        // Such buildings are captured or occupied, not attacked, unless the attack mode is on.
        if (!attackMode && (owner->isCaptureTarget(unit) || (unit->getPlayer() == nullptr && owner->isBoardTarget(unit)))) {
            continue;
        }
        // This reference is given back in clearAttackTargets.
        unit->retain();
        attackableUnits.push_back(unit);
        unit->scheduleTask(TaskData(kTaskShowAttackMarkers, 0, 0));
    }
}

// Drops the chosen target and the whole list, while dropTarget gives up the target alone.
void AbstractAttack::clearAttackTargets(bool silent)
{
    if (!silent && owner != nullptr) {
        owner->scheduleTask(TaskData(kTaskClearAttackPreview));
    }
    if (targetUnit != nullptr) {
        Unit* target = targetUnit;
        // The member is nulled before any task goes out, so a handler that leads back here finds
        // no target and cannot release it a second time. The local pointer keeps the reference
        // until the messages are sent.
        targetUnit = nullptr;
        target->scheduleTask(TaskData(kTaskClearAttackMarkers, 0, 0));
        target->scheduleTask(TaskData(kTaskClearAttackPreview));
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, target));
        target->release();
    }
    std::vector<Unit*> listed;
    // Swapping empties the member first, so tasks sent from the loop can neither disturb the
    // iteration nor find units that are about to be released.
    listed.swap(attackableUnits);
    for (Unit* unit : listed) {
        unit->scheduleTask(TaskData(kTaskClearAttackMarkers, 0, 0));
        unit->scheduleTask(TaskData(kTaskClearAttackPreview));
        unit->release();
    }
}

void AbstractAttack::dropTarget()
{
    if (targetUnit == nullptr) {
        return;
    }
    Unit* target = targetUnit;
    targetUnit = nullptr;
    // The argument 1 goes with the chosen target's marker, as in onObjectTapped. The list of
    // attackable units is untouched, so another one can still be tapped.
    target->scheduleTask(TaskData(kTaskClearAttackMarkers, 1, 0));
    owner->scheduleTask(TaskData(kTaskClearAttackPreview));
    target->scheduleTask(TaskData(kTaskClearAttackPreview));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsCleared, 0, 0, target));
    target->release();
}

void AbstractAttack::onObjectTapped(const TaskData& task)
{
    const auto* tapped = dynamic_cast<const ObjectTaskData*>(&task);
    // A tap that another handler has taken is left alone.
    if (tapped == nullptr || tapped->isTaken()) {
        return;
    }
    auto* unit = dynamic_cast<Unit*>(tapped->getObject());
    bool listed = false;
    for (Unit* candidate : attackableUnits) {
        listed = listed || candidate == unit;
    }
    if (unit == nullptr || !listed) {
        return;
    }
    // The second tap on the same unit confirms it. The markers go first, then the order, which
    // names both units by their IDs.
    if (unit == targetUnit) {
        clearAttackTargets(false);
        UnitOrders::give(UnitOrders::of(Order::kAttack, owner->getID(), unit->getID()));
    } else {
        if (targetUnit != nullptr) {
            targetUnit->scheduleTask(TaskData(kTaskClearAttackMarkers, 1, 0));
            owner->scheduleTask(TaskData(kTaskClearAttackPreview));
            targetUnit->scheduleTask(TaskData(kTaskClearAttackPreview));
        }
        // This task is also one of this component's own and leads to dropTarget, which can release
        // and null targetUnit. Hence the second null check below, and the new target is stored
        // only after it.
        owner->scheduleTask(TaskData(kTaskClearSelectionTargets));
        unit->retain();
        if (targetUnit != nullptr) {
            targetUnit->release();
        }
        targetUnit = unit;
        unit->scheduleTask(TaskData(kTaskShowAttackMarkers, 1, 0));
        showPreview(unit);
        GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventActionTargetsShown, 0, 0, unit));
    }
    // Reached only for a listed unit, so taps on anything else stay free for other handlers.
    tapped->take();
}

// The target's expected loss, and the owner's from the expected counter-attack: none from a target
// the attack is expected to destroy.
void AbstractAttack::showPreview(Unit* target)
{
    target->scheduleTask(CombatTaskData(kTaskAttackPreview, owner, target, false, false, 0, 0));
    const CombatForecast forecast = CombatRules::expectedForecast(owner, target);
    if (forecast.counterAttack) {
        // Owner and target keep their places; the true flag alone marks this as the
        // counter-attack, and the damage expected from the first blow goes along with it.
        owner->scheduleTask(CombatTaskData(kTaskAttackPreview, owner, target, true, false, forecast.damage, 0));
    }
}

void AbstractAttack::startAttack(Unit* attackingUnit, Unit* defendingUnit, bool counterAttack,
                                 const CombatResult* decided)
{
    // A replayed attack was allowed by the rules before it was replayed.
    if (!attackingUnit->isInReplay() && !attackingUnit->mayAttack(defendingUnit)) {
        return;
    }
    // The new pair is retained before the old one is released, since a unit may be in both and
    // could otherwise lose its last reference in between.
    attackingUnit->retain();
    defendingUnit->retain();
    for (Unit** unit : {&attacker, &defender}) {
        if (*unit != nullptr) {
            (*unit)->release();
        }
    }
    attacker = attackingUnit;
    defender = defendingUnit;
    isCounterAttack = counterAttack;
    attacker->scheduleTask(TaskData(kTaskAttackStarted));
    defender->scheduleTask(TaskData(kTaskAttackStarted));
    // Only the opening attack is announced, so an exchange with an answer sends this event once.
    if (!counterAttack) {
        GameEventDispatcher::sharedInstance()->sendMessage(
            UnitInteractionMessage(kGameEventAttackStarted, attacker, defender, 1));
    }
    // False only when both sides are hidden; then nobody is revealed and no animation plays. If
    // just one is hidden, it is made visible for the attack.
    const bool show = !(attacker->getIsHidden() && defender->getIsHidden());
    if (attacker->getIsHidden() && !defender->getIsHidden()) {
        attacker->setIsVisibleForTask(true, attacker->getContext()->getFloat("animation.speed") * 0.3f);
    } else if (!attacker->getIsHidden() && defender->getIsHidden()) {
        defender->setIsVisibleForTask(true, defender->getContext()->getFloat("animation.speed") * 0.3f);
    }
    const float duration = calculateAttackDuration(attacker, defender, show);
    // Ammunition and attacks are taken from the attacker's own component, looked up through the
    // attacker rather than assumed to be this one.
    if (auto* weapon = dynamic_cast<AbstractAttack*>(attacker->getCombatComp())) {
        weapon->setCurrentAmmunition(weapon->getCurrentAmmunition() - 1);
        // The last shot takes the count from 1 to 0 and sends the event. With computer allowances
        // the setter has already refilled the store.
        if (weapon->getCurrentAmmunition() <= 0) {
            GameEventDispatcher::sharedInstance()->sendMessage(
                UnitMessage(kGameEventOutOfAmmunition, 0, 0, attacker));
        }
        weapon->reduceNumAttacks(1);
    }
    attacker->scheduleTask(TaskData(kTaskRefresh));
    // The exchange is drawn once the attack has shown its hidden side: whether the defender may
    // answer asks whether it sees the attacker, and the watcher of a replay sees the attacker only
    // from here on, as the side that gave the attack always did.
    this->decided = decided != nullptr ? *decided : drawCombat(attacker, defender);
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(duration),
        kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&AbstractAttack::onAttackFinished)));
    wait->setTag(kAttackActionTag);
    // The timer runs on the attacker, so skipAttack has to stop it there, by the tag.
    attacker->runAction(wait);
    if (show) {
        startAttackAnimation(attacker, defender, true);
    }
}

void AbstractAttack::onAttackFinished()
{
    // Nothing is left to finish if the exchange has already been ended.
    if (attacker == nullptr && defender == nullptr) {
        return;
    }
    Unit* attacking = attacker;
    Unit* defending = defender;
    // The members are emptied before the defender hears of the result, because its handlers may
    // start or skip another attack here. The references now belong to the locals.
    attacker = nullptr;
    defender = nullptr;
    if (attacking != nullptr && defending != nullptr) {
        CombatTaskData finished(kTaskAttackFinished, attacking, defending, isCounterAttack, false);
        // The result settled at the start travels with the task, so the exchange need not be drawn
        // again.
        finished.setDecided(decided);
        defending->scheduleTask(finished);
    }
    for (Unit* unit : {attacking, defending}) {
        if (unit != nullptr) {
            // Released only after the task, so both units outlive its handlers.
            unit->release();
        }
    }
}

void AbstractAttack::refreshAfterCombat()
{
    clearAttackTargets(false);
    // A unit that is not selected only loses its old targets; new ones are shown for the selected
    // unit alone.
    if (owner->getContext() == nullptr || !owner->getIsSelected()) {
        return;
    }
    owner->scheduleTask(TaskData(kTaskMovementRange, 1, 0));
    const int mode = owner->getContext()->getInt("unit.interactionmode");
    // -1 lists the ordinary targets and 3 those of the attack mode. In any other mode the list
    // stays empty.
    if (mode == -1) {
        calculateAttackableUnits(false);
    } else if (mode == 3) {
        calculateAttackableUnits(true);
    }
}

void AbstractAttack::skipAttack()
{
    if (attacker == nullptr || defender == nullptr) {
        return;
    }
    skipAnimation();
    // Without this the timer would call onAttackFinished again later and could cut short an attack
    // begun in the meantime.
    attacker->stopActionByTag(kAttackActionTag);
    Unit* defending = defender;
    // onAttackFinished nulls the member and releases the defender, which is still needed for the
    // task below.
    defending->retain();
    onAttackFinished();
    // Passes the skip on, so that an answer the defender has just begun ends at once too. The
    // chain stops at a unit with no attack running, where skipAttack returns early.
    defending->scheduleTask(TaskData(kTaskFinishInstantly));
    defending->release();
}

} // namespace ashvale
