/*
 * Switches a unit's camouflage on and off and decides whether the unit is shown. Tasks arrive in
 * handleTask and events about units next to the owner in handleEvent; where they affect the
 * spotting, updateCamouflageState hides or shows the unit or, when it is spotted, schedules
 * kTaskLeaveCamouflage, which returns through handleTask to disbleCamouflage. Switching starts a
 * cycle: flag and sprite change at once, while the closing event waits in an action that
 * kTaskFinishInstantly can bring forward. During a replay updateReplayedCamouflageState decides
 * instead.
 */
#include "game/units/UnitCamouflage.h"

#include <algorithm>
#include <vector>

#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTSequence.h"
#include "engine/render/KTSprite.h"
#include "engine/render/KTSpriteFrame.h"
#include "engine/render/KTSpriteFrameCache.h"
#include "game/core/CombatTaskData.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGlobalHud.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionMessage.h"
#include "game/core/UnitMessage.h"
#include "game/core/UnitSorageTaskData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/PathFinder.h"
#include "game/units/Player.h"
#include "game/units/HeldSound.h"
#include "game/model/SerializableUnit.h"
#include "game/units/SingleSpriteComponent.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// A cycle's end waits as an action with this tag, so that a skip stops it.
const int kCamouflageActionTag = 3;
const float kHideFadeTime = 0.3f;

bool ofTheSideOnTurn(Unit*, Unit* neighbour)
{
    return neighbour->getIsMyTurn();
}

} // namespace

UnitCamouflage::UnitCamouflage()
    : owner(nullptr), camouflageFrame(nullptr), silent(false), soundPlayer(new HeldSound()),
      camouflageCycleRunning(false), uncamouflageStarted(false), map(nullptr)
{
}

UnitCamouflage::~UnitCamouflage()
{
    removeComponent();
    soundPlayer->release();
}

UnitCamouflage* UnitCamouflage::createCamouflageComponent(Unit* unit, std::string spriteName, int priority,
                                                          const char* name)
{
    auto* component = new UnitCamouflage();
    if (!component->initCamouflageComponent(unit, std::move(spriteName), priority, name)) {
        component->release();
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool UnitCamouflage::initCamouflageComponent(Unit* unit, std::string spriteName, int priority, const char* name)
{
    if (!Component::initForObject(unit, priority, name)) {
        return false;
    }
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    if (unit == nullptr) {
        return false;
    }
    owner = unit;
    // The tasks and events registered here match the cases of handleTask and handleEvent; a new
    // case needs an entry here as well.
    for (TaskIdentifier task : {kTaskFinishInstantly, kTaskCamouflage, kTaskLeaveCamouflage, kTaskEndOfCombat,
                                kTaskMovementStarted, kTaskNewTurn, kTaskLoadState}) {
        owner->addTaskHandler(task, this);
    }
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : {kGameEventUnitCreated, kGameEventEnteredTile, kGameEventCaptureEnded,
                            kGameEventUnloadingFinished}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    // A sprite name of Tank looks up TankCamouflage. A missing frame does not fail the component:
    // the unit can still camouflage, only its sprite stays the same.
    const std::string frameName = spriteName + "Camouflage";
    camouflageFrame = kite::KTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName.c_str());
    if (camouflageFrame != nullptr) {
        camouflageFrame->retain();
    }
    return true;
}

void UnitCamouflage::removeComponent()
{
    if (camouflageFrame != nullptr) {
        camouflageFrame->release();
        camouflageFrame = nullptr;
    }
    if (GameEventDispatcher::isAvailable()) {
        GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    }
    soundPlayer->drop();
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
}

void UnitCamouflage::handleTask(const TaskData& task)
{
    switch (task.getTaskId()) {
    case kTaskCamouflage:
        camouflageCycleRunning = true;
        // The quiet argument is the second one here but the first one for kTaskLeaveCamouflage, so
        // the two tasks cannot be built alike.
        enableCamouflage(task.getArg2() == 1);
        break;
    case kTaskLeaveCamouflage:
        uncamouflageStarted = true;
        disbleCamouflage(task.getArg1() == 1);
        break;
    case kTaskMovementStarted:
        if (!owner->getAutoCamouflage()) {
            disbleCamouflage(true);
        }
        break;
    case kTaskEndOfCombat: {
        const auto* combat = dynamic_cast<const CombatTaskData*>(&task);
        // Only the attacker gives itself away: a camouflaged defender keeps its cover, and a unit
        // destroyed in the fight has none left to end.
        if (combat != nullptr && combat->getActiveUnit() == owner && owner->getIsCamouflaged() &&
            owner->getCurrentHealth() > 0) {
            owner->scheduleTask(TaskData(kTaskLeaveCamouflage, 1, 0));
        }
        break;
    }
    case kTaskNewTurn:
        updateCamouflageState();
        break;
    case kTaskLoadState:
        updateCamouflageFrame(owner->getIsCamouflaged());
        break;
    case kTaskFinishInstantly:
        stopSound();
        // The waiting action is stopped before its end is called directly; otherwise the end would
        // run twice and could send its event twice. The two flags are asked separately, since a
        // unit may be leaving before its camouflage cycle has ended.
        if (camouflageCycleRunning) {
            owner->stopActionByTag(kCamouflageActionTag);
            scheduleEndOfCamouflageCycle();
        }
        if (uncamouflageStarted) {
            owner->stopActionByTag(kCamouflageActionTag);
            scheduleEndOfUncamouflageCycle();
        }
        break;
    default:
        break;
    }
}

void UnitCamouflage::handleEvent(const Message& message)
{
    Unit* about = nullptr;
    switch (message.getEventID()) {
    case kGameEventUnitCreated:
    case kGameEventEnteredTile:
        if (const auto* unitMessage = dynamic_cast<const UnitMessage*>(&message)) {
            about = unitMessage->getUnit();
        }
        break;
    case kGameEventCaptureEnded:
    case kGameEventUnloadingFinished:
        if (const auto* interaction = dynamic_cast<const UnitInteractionMessage*>(&message)) {
            // A captured building changes sides, so it is the building, not the captor, that may
            // turn into a neighbour of the side on turn.
            about = interaction->getPassiveUnit();
        }
        break;
    default:
        break;
    }
    if (about != nullptr && about->nextTo(owner)) {
        updateCamouflageState();
    }
}

void UnitCamouflage::sendEvent(int event)
{
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(event, 0, 0, owner));
}

// The delay of 0 adds no time; it moves the end out of the running call and into the owner's
// actions, so the caller's remaining steps come first.
void UnitCamouflage::runCycleEnd(void (UnitCamouflage::*end)())
{
    kite::KTAction* wait = kite::KTSequence::createWithTwoActions(
        kite::KTDelayTime::create(0.0f), kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(end)));
    wait->setTag(kCamouflageActionTag);
    owner->runAction(wait);
}

// The quiet choice is kept in a member because the cycle's end reads it later for its own event.
// The unit's flag is set before updateCamouflageState, which starts from it.
void UnitCamouflage::enableCamouflage(bool quiet)
{
    silent = quiet;
    if (!silent) {
        sendEvent(kGameEventCamouflageStarted);
    }
    owner->setIsCamouflaged(true);
    runCycleEnd(&UnitCamouflage::scheduleEndOfCamouflageCycle);
    updateCamouflageFrame(true);
    Context* context = owner->getContext();
    // A hidden unit makes no sound, which would betray it. The check stands before
    // updateCamouflageState, which may be about to hide the unit.
    if (!owner->getIsHidden() && context != nullptr && context->getFloat("animation.speed") > 0.0f) {
        playSound();
    }
    updateCamouflageState();
}

void UnitCamouflage::scheduleEndOfCamouflageCycle()
{
    if (!silent) {
        sendEvent(kGameEventCamouflaged);
        Context* context = owner->getContext();
        // Interaction mode 1 is over once the unit is camouflaged: it is reset to -1 and control
        // goes to the HUD, if one is shown. A quiet cycle leaves the mode alone.
        if (context != nullptr && context->getInt("unit.interactionmode") == 1) {
            context->setInt("unit.interactionmode", -1);
            if (IGlobalHud* hud = IGlobalHud::shown()) {
                hud->stopGameAndStartHudControlHandler();
            }
        }
    }
    camouflageCycleRunning = false;
}

// Mirrors enableCamouflage without a sound. With the flag cleared, updateCamouflageState shows the
// unit and schedules no further leave task.
void UnitCamouflage::disbleCamouflage(bool quiet)
{
    silent = quiet;
    if (!silent) {
        sendEvent(kGameEventCamouflageRemovalStarted);
    }
    owner->setIsCamouflaged(false);
    runCycleEnd(&UnitCamouflage::scheduleEndOfUncamouflageCycle);
    updateCamouflageFrame(false);
    updateCamouflageState();
}

void UnitCamouflage::scheduleEndOfUncamouflageCycle()
{
    if (!silent) {
        sendEvent(kGameEventCamouflageRemoved);
    }
    uncamouflageStarted = false;
}

Unit* UnitCamouflage::findNeighbour(const std::function<bool(Unit* owner, Unit* neighbour)>& test)
{
    Unit* found = nullptr;
    if (map == nullptr) {
        return found;
    }
    PathFinder::forEachTileInRange(owner->getMapPositionX(), owner->getMapPositionY(), 1, [&](int x, int y) {
        // The walk over the tiles goes on after a hit, so once a unit is found the remaining tiles
        // skip their lookup.
        HexTile* tile = found == nullptr ? map->getTile(x, y) : nullptr;
        auto* first = tile != nullptr ? dynamic_cast<Unit*>(tile->getFirstUnit()) : nullptr;
        if (first != nullptr && test(owner, first)) {
            found = first;
        }
    });
    return found;
}

// The order of the cases matters: a unit without camouflage, or an automatic one already spotted,
// is shown; then one whose own side is on turn; only after that does a neighbour count.
void UnitCamouflage::updateCamouflageState()
{
    if (owner->isInReplay()) {
        updateReplayedCamouflageState();
        return;
    }
    if (!owner->getIsCamouflaged() || (owner->getAutoCamouflage() && owner->wasAlreadySpottedByPlayer())) {
        owner->setIsHiddenByCamouflage(false, kHideFadeTime);
        return;
    }
    if (owner->getIsMyTurn()) {
        owner->setIsHiddenByCamouflage(false, kHideFadeTime);
        return;
    }
    // The owner's own tile is searched too, but the owner cannot spot itself, as its side is known
    // not to be on turn here.
    Unit* spotter = findNeighbour(ofTheSideOnTurn);
    if (spotter == nullptr) {
        owner->setIsHiddenByCamouflage(true, kHideFadeTime);
        return;
    }
    if (owner->getAutoCamouflage()) {
        owner->setIsSpottedByPlayer(spotter->getPlayer());
    }
    owner->scheduleTask(TaskData(kTaskLeaveCamouflage, 1, 0));
    // With an AI on turn the finish task follows the leave task, so that the cycle's end does not
    // wait for its action.
    auto* active = dynamic_cast<Player*>(Utility::getApplicationContext()->get("active.player"));
    if (active != nullptr && active->getIsAI()) {
        owner->scheduleTask(TaskData(kTaskFinishInstantly));
    }
}

void UnitCamouflage::updateReplayedCamouflageState()
{
    // The spotting goes by the side whose turn is replayed, as it did in that turn (a neutral
    // building or a watching unit next to it spotted nothing then); only what is shown goes by
    // the watching side.
    Player* onTurn = replayedSideSource != nullptr ? replayedSideSource() : nullptr;
    const bool automatic = owner->getAutoCamouflage();
    const std::vector<int>& spotters = owner->getSpottedByPlayers();
    // Matched by player index: with spotters 0 and 2, the replayed turn of player 2 spots nothing
    // anew. Units that are not automatic ignore the list.
    const bool spottedBefore =
        automatic && onTurn != nullptr &&
        std::find(spotters.begin(), spotters.end(), onTurn->getPlayerIndex()) != spotters.end();
    if (owner->getIsCamouflaged() && onTurn != nullptr && owner->getPlayer() != onTurn && !spottedBefore &&
        findNeighbour([onTurn](Unit*, Unit* neighbour) { return neighbour->getPlayer() == onTurn; }) != nullptr) {
        if (automatic) {
            owner->setIsSpottedByPlayer(onTurn);
        }
        // Nothing is shown or hidden yet; the leave task leads to disbleCamouflage, which clears
        // the flag and comes back here to show the unit.
        owner->scheduleTask(TaskData(kTaskLeaveCamouflage, 1, 0));
        return;
    }
    const bool shown = !owner->getIsCamouflaged() || owner->getIsMyTurn() ||
                       (automatic && owner->wasAlreadySpottedByPlayer());
    owner->setIsHiddenByCamouflage(!shown, kHideFadeTime);
}

// Does nothing for a unit that is not drawn by a single sprite. A missing frame leaves the sprite
// as it is.
void UnitCamouflage::updateCamouflageFrame(bool camouflaged)
{
    auto* visual = dynamic_cast<SingleSpriteComponent*>(owner->getPrimaryDrawable());
    auto* sprite = visual != nullptr ? dynamic_cast<kite::KTSprite*>(visual->getDrawable()) : nullptr;
    if (sprite == nullptr) {
        return;
    }
    if (!camouflaged) {
        if (visual->getDefaultSpriteFrame() != nullptr) {
            sprite->setDisplayFrame(visual->getDefaultSpriteFrame());
        }
    } else if (camouflageFrame != nullptr) {
        sprite->setDisplayFrame(camouflageFrame);
    }
}

void UnitCamouflage::playSound()
{
    soundPlayer->play("camouflage");
}

void UnitCamouflage::stopSound()
{
    soundPlayer->stop(soundPlayer->getPlayer());
}

void UnitCamouflage::onSave(SerializableUnit*) {}

void UnitCamouflage::onLoad(SerializableUnit*)
{
    // Only the picture has to follow the loaded flag; no cycle, event or sound starts.
    updateCamouflageFrame(owner->getIsCamouflaged());
}

} // namespace ashvale
