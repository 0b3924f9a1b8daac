/*
 * Carries a unit into and out of fortification as a chain of tasks. A request task announces the
 * start and schedules a second task, which changes the unit's fortified flag and runs a short
 * tagged action. When that action ends, a cycle-ended task attaches or detaches the earthwork
 * sprites, announces the result and gives up the interaction mode. Skipping stops the action and
 * schedules the same cycle-ended task, so both ways share one ending. Loading a saved unit
 * bypasses the chain and sets just the sprites.
 */
#include "game/units/UnitFortify.h"

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTSprite.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGlobalHud.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/units/HeldSound.h"
#include "game/model/SerializableUnit.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The cycle's end waits as an action with this tag, so that a skip stops it.
const int kFortifyActionTag = 3;

// Null when the unit has no primary drawable or that has no node yet; both callers check for it.
kite::KTNode* drawableOf(Unit* unit)
{
    BaseVisualComponent* visual = unit->getPrimaryDrawable();
    return visual != nullptr ? visual->getDrawable() : nullptr;
}

} // namespace

UnitFortify::UnitFortify()
    : unit(nullptr), quietUnfortify(false), frontLayerSprite(nullptr), belowLayerSprite(nullptr),
      soundPlayer(new HeldSound()), fortifying(false), unfortifying(false)
{
}

UnitFortify::~UnitFortify()
{
    // This releases the sprites but leaves the sound player object alive, so the player's own
    // release has to come after it.
    removeComponent();
    soundPlayer->release();
}

bool UnitFortify::initForObject(GameObject* object, int priority, const char* identifier)
{
    // A refusal leaves unit null and registers no handlers, because the handlers go on only after
    // the base class has accepted the object.
    unit = dynamic_cast<Unit*>(object);
    if (unit == nullptr || !Component::initForObject(object, priority, identifier)) {
        unit = nullptr;
        return false;
    }
    for (TaskIdentifier task :
         {kTaskFinishInstantly, kTaskFortificationStarted, kTaskFortifyStep, kTaskFortify, kTaskLeaveFortification,
          kTaskMovementStarted, kTaskFortifyCycleEnded, kTaskUnfortifyCycleEnded, kTaskDying, kTaskFadeIn,
          kTaskFadeOut, kTaskSaveState, kTaskLoadState}) {
        unit->addTaskHandler(task, this);
    }
    frontLayerSprite = kite::KTSprite::createWithSpriteFrameName("FortifyFront");
    belowLayerSprite = kite::KTSprite::createWithSpriteFrameName("FortifyBelow");
    // The sprites become children of the drawable, so the place is in the drawable's own space:
    // half its size plus the type's offset. A 100 by 80 drawable with offset (4, -6) gives (54,
    // 34).
    kite::KTPoint place(static_cast<float>(unit->getFortifyOffsetX()), static_cast<float>(unit->getFortifyOffsetY()));
    if (kite::KTNode* drawable = drawableOf(unit)) {
        place.x += 0.5f * drawable->getContentSize().width;
        place.y += 0.5f * drawable->getContentSize().height;
    }
    for (kite::KTSprite* sprite : {frontLayerSprite, belowLayerSprite}) {
        if (sprite != nullptr) {
            // This reference keeps the sprites alive while they hang on no parent, which is the
            // case whenever the unit is not dug in.
            sprite->retain();
            sprite->setPosition(place);
        }
    }
    return true;
}

void UnitFortify::removeComponent()
{
    // Pointers to the fields are walked so that the fields themselves become null; the
    // destructor's second pass then finds nothing to release.
    for (kite::KTSprite** sprite : {&frontLayerSprite, &belowLayerSprite}) {
        if (*sprite != nullptr) {
            (*sprite)->release();
            *sprite = nullptr;
        }
    }
    soundPlayer->drop();
}

void UnitFortify::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskFortify:
        sendEvent(kGameEventFortificationStarted);
        unit->scheduleTask(TaskData(kTaskFortificationStarted));
        break;
    case kTaskFortificationStarted:
        startFortify();
        break;
    case kTaskFortifyCycleEnded:
        endFortify();
        break;
    case kTaskLeaveFortification:
        // Argument 1 set to 1 means a quiet exit. It is handed on through the step and cycle-ended
        // tasks, so neither the started nor the finished event goes out.
        if (task.getArg1() == 0) {
            sendEvent(kGameEventUnfortificationStarted);
        }
        unit->scheduleTask(TaskData(kTaskFortifyStep, task.getArg1(), 0));
        break;
    case kTaskFortifyStep:
        startUnfortify(task.getArg1() == 1);
        break;
    case kTaskUnfortifyCycleEnded:
        endUnfortify(task.getArg1() == 1);
        break;
    case kTaskMovementStarted:
        // Moving off digs the unit out directly at the step task: no started event is sent, but
        // the 0 keeps the closing one.
        if (unit->getIsFortified()) {
            unit->scheduleTask(TaskData(kTaskFortifyStep, 0, 0));
        }
        break;
    case kTaskFinishInstantly:
        stopSound();
        if (fortifying) {
            // The waiting action must stop before its task is scheduled by hand, or its callback
            // would end the cycle a second time.
            unit->stopActionByTag(kFortifyActionTag);
            unit->scheduleTask(TaskData(kTaskFortifyCycleEnded));
        }
        if (unfortifying) {
            unit->stopActionByTag(kFortifyActionTag);
            unit->scheduleTask(TaskData(kTaskUnfortifyCycleEnded, quietUnfortify ? 1 : 0, 0));
        }
        break;
    case kTaskDying:
        for (kite::KTSprite* sprite : {frontLayerSprite, belowLayerSprite}) {
            if (sprite != nullptr) {
                sprite->runAction(kite::KTFadeTo::create(0.6f, 0));
            }
        }
        break;
    case kTaskFadeIn:
        // The front sprite answers for both, since setSpritesVisible changes them together.
        if (frontLayerSprite != nullptr && !frontLayerSprite->isVisible()) {
            setSpritesVisible(true);
        }
        break;
    case kTaskFadeOut:
        if (frontLayerSprite != nullptr && frontLayerSprite->isVisible()) {
            setSpritesVisible(false);
        }
        break;
    case kTaskLoadState:
        if (const auto* storage = dynamic_cast<const UnitSorageTaskData*>(&task)) {
            onLoad(storage->getSerializableUnit());
        }
        break;
    case kTaskSaveState:
        // The fortified flag travels in the unit's own record.
        break;
    default:
        break;
    }
}

void UnitFortify::startFortify()
{
    fortifying = true;
    // The flag is set before the cycle ends, so the unit already counts as fortified while the
    // earthworks are still missing.
    unit->setIsFortified(true);
    Context* context = unit->getContext();
    if (context != nullptr && context->getFloat("animation.speed") > 0.0f && !unit->getIsHidden()) {
        playSound();
    }
    runCycleEnd(&UnitFortify::scheduleEndOfFortifyCycle);
}

void UnitFortify::startUnfortify(bool quiet)
{
    unfortifying = true;
    unit->setIsFortified(false);
    // Kept in a field because the action's callback takes no arguments; both the callback and a
    // skip read it back from here.
    quietUnfortify = quiet;
    runCycleEnd(&UnitFortify::scheduleEndOfUnfortifyCycle);
}

void UnitFortify::runCycleEnd(void (UnitFortify::*end)())
{
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.0f), kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(end)));
    wait->setTag(kFortifyActionTag);
    unit->runAction(wait);
}

void UnitFortify::endFortify()
{
    // The earthworks are in place before the event goes out, and fortifying stays true until
    // everything else is done.
    enableFortify();
    sendEvent(kGameEventFortified);
    leaveFortifyMode();
    fortifying = false;
}

void UnitFortify::endUnfortify(bool quiet)
{
    disableFortify();
    if (!quiet) {
        sendEvent(kGameEventUnfortified);
    }
    leaveFortifyMode();
    unfortifying = false;
}

void UnitFortify::leaveFortifyMode()
{
    Context* context = unit->getContext();
    // Only mode 0 is given up. Writing -1 makes a second call do nothing, so the HUD is told once
    // per mode.
    if (context != nullptr && context->getInt("unit.interactionmode") == 0) {
        context->setInt("unit.interactionmode", -1);
        if (IGlobalHud* hud = IGlobalHud::shown()) {
            hud->stopGameAndStartHudControlHandler();
        }
    }
}

void UnitFortify::sendEvent(int event)
{
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(event, 0, 0, unit));
}

void UnitFortify::enableFortify()
{
    kite::KTNode* drawable = drawableOf(unit);
    // A front sprite that already has a parent means the earthworks are up, as after a load, so
    // repeated calls add nothing.
    if (frontLayerSprite == nullptr || belowLayerSprite == nullptr || drawable == nullptr ||
        frontLayerSprite->getParent() != nullptr) {
        return;
    }
    drawable->addChild(frontLayerSprite);
    drawable->addChild(belowLayerSprite, -1);
}

void UnitFortify::disableFortify()
{
    if (frontLayerSprite == nullptr || frontLayerSprite->getParent() == nullptr) {
        return;
    }
    // Only the parent's hold ends here; the component's own reference lets the same sprites be
    // attached again.
    frontLayerSprite->removeFromParentAndCleanup(false);
    if (belowLayerSprite != nullptr) {
        belowLayerSprite->removeFromParentAndCleanup(false);
    }
}

void UnitFortify::setFortified(bool fortified)
{
    if (fortified) {
        enableFortify();
    } else {
        disableFortify();
    }
}

void UnitFortify::onSave(SerializableUnit*) {}

void UnitFortify::onLoad(SerializableUnit* record)
{
    if (record != nullptr) {
        // The sprites follow the record without a cycle, sound or event. A null record leaves them
        // as they are.
        setFortified(record->isFortified);
    }
}

void UnitFortify::playSound()
{
    soundPlayer->play("fortify");
}

void UnitFortify::stopSound()
{
    soundPlayer->stop(soundPlayer->getPlayer());
}

void UnitFortify::scheduleEndOfFortifyCycle()
{
    unit->scheduleTask(TaskData(kTaskFortifyCycleEnded));
}

void UnitFortify::scheduleEndOfUnfortifyCycle()
{
    unit->scheduleTask(TaskData(kTaskUnfortifyCycleEnded, quietUnfortify ? 1 : 0, 0));
}

void UnitFortify::setSpritesVisible(bool visible)
{
    for (kite::KTSprite* sprite : {frontLayerSprite, belowLayerSprite}) {
        if (sprite != nullptr) {
            // Opacity is written along with visibility, so sprites shown again are at full
            // strength whatever opacity they had before.
            sprite->setOpacity(visible ? 255 : 0);
            sprite->setVisible(visible);
        }
    }
}

} // namespace ashvale
