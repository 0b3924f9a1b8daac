/*
 * Plays the crate animation and sound of a supply and turns the instant-supply buttons into
 * orders. Six sprites are made once and reused: a task attaches them to the map or to a unit,
 * their action sequence detaches them, and a skip cuts this short. UnitSupplier sends the task to
 * the supplier and names both units; a task with one unit shows that unit receiving. The refill is
 * not done here; reportSupplied just passes a finished one on for counting.
 */
#include "game/units/UnitSupplyable.h"
#include "game/units/UnitOrders.h"

#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTRepeat.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/render/KTSprite.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/IUnitDeeds.h"
#include "game/core/TaskData.h"
#include "game/core/UnitInteractionTaskData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/IMatchScene.h"
#include "game/units/Player.h"
#include "game/units/HeldSound.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The first three sprites rise from the supplier and the last three come down on the supplied
// unit; the loops below rely on this split.
const int kSpriteCount = 6;
const int kModeInstantSingle = 5;
const int kModeInstantFill = 6;
const float kPi = 3.14159265f;
// One crate's visible phase: fade in, hold, fade out.
const float kFadeStep = 0.13333334f;

float animationSpeed(Unit* unit)
{
    return unit->getContext()->getFloat("animation.speed");
}

// Three flights of a crate by `delta`, each starting at `start`, fading in and out on the way.
kite::KTFiniteTimeAction* crateFlights(const kite::KTPoint& start, const kite::KTPoint& delta, float speed)
{
    // At speed 1 the three fade steps of 0.133 seconds add up to the 0.4 seconds of the move, so a
    // crate has just faded out when it arrives. Three flights take 1.2 seconds.
    const float step = kFadeStep * speed;
    kite::KTFiniteTimeAction* fade =
        kite::KTSequence::create(kite::KTFadeTo::create(step, 255), kite::KTDelayTime::create(step),
                                 kite::KTFadeTo::create(step, 0), nullptr);
    // The zero-length move puts the crate back at its start before each repeat, because the
    // relative move would otherwise carry on from where the last flight ended.
    kite::KTFiniteTimeAction* flight = kite::KTSequence::createWithTwoActions(
        kite::KTMoveTo::create(0.0f, start),
        kite::KTEaseSineInOut::create(static_cast<kite::KTActionInterval*>(
            kite::KTSpawn::createWithTwoActions(kite::KTMoveBy::create(0.4f * speed, delta), fade))));
    return kite::KTRepeat::create(flight, 3);
}

} // namespace

UnitSupplyable::UnitSupplyable() : unit(nullptr), sound(nullptr), map(nullptr) {}

UnitSupplyable::~UnitSupplyable()
{
    removeComponent();
}

bool UnitSupplyable::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    unit = dynamic_cast<Unit*>(object);
    if (unit == nullptr) {
        return false;
    }
    for (int i = 0; i < kSpriteCount; ++i) {
        kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName("SupplyingAnimation04");
        // An empty sprite stands in for a missing frame, so the list still has six entries and the
        // index loops stay in range.
        if (sprite == nullptr) {
            sprite = kite::KTSprite::create();
        }
        sprite->setRotation(-10.0f);
        sprite->retain();
        supplySprites.push_back(sprite);
    }
    sound = new HeldSound();
    map = HexMap::currentMap;
    if (map != nullptr) {
        map->retain();
    }
    unit->addTaskHandler(kTaskBeSupplied, this);
    unit->addTaskHandler(kTaskFinishInstantly, this);
    unit->addTaskHandler(kTaskInteractionButton, this);
    return true;
}

// Runs again from the destructor; the emptied list and nulled pointers leave that second run
// nothing to do.
void UnitSupplyable::removeComponent()
{
    for (kite::KTSprite* sprite : supplySprites) {
        sprite->stopAllActions();
        sprite->removeFromParentAndCleanup(true);
        sprite->release();
    }
    supplySprites.clear();
    if (sound != nullptr) {
        sound->drop();
        sound->release();
        sound = nullptr;
    }
    if (map != nullptr) {
        map->release();
        map = nullptr;
    }
}

void UnitSupplyable::handleTask(const TaskData& task)
{
    if (task.getTaskId() == kTaskFinishInstantly) {
        skip();
        return;
    }
    if (task.getTaskId() == kTaskInteractionButton) {
        if (task.getArg1() == kModeInstantSingle || task.getArg1() == kModeInstantFill) {
            buyInstantSupply(task.getArg1() == kModeInstantFill);
        }
        return;
    }
    const auto* supply = dynamic_cast<const UnitInteractionTaskData*>(&task);
    if (task.getTaskId() != kTaskBeSupplied || supply == nullptr || supply->getActiveUnit() == nullptr) {
        return;
    }
    Unit* active = supply->getActiveUnit();
    Unit* passive = supply->getPassiveUnit();
    if (passive != nullptr) {
        showDoubleSupplyAnimation(active, passive);
    } else {
        showSingleSupplyAnimation(active);
    }
    // Silent at animation speed 0 and when no unit taking part is visible.
    if (animationSpeed(unit) > 0.0f &&
        (!active->getIsHidden() || (passive != nullptr && !passive->getIsHidden()))) {
        playSound();
    }
}

// Drops three crates onto the unit as its children, so positions are relative to it. At speed 1
// they start after 0, 0.133 and 0.267 seconds. With a tile height of 100 a crate begins 75 above
// its landing point and falls by the same 75.
void UnitSupplyable::showSingleSupplyAnimation(Unit* supplied)
{
    HexTile* tile = supplied->getTile();
    if (supplied->getIsHidden() || tile == nullptr) {
        return;
    }
    const float speed = animationSpeed(supplied);
    const kite::KTSize& unitSize = supplied->getContentSize();
    const kite::KTSize& tileSize = tile->getContentSize();
    const float height = tileSize.height;
    const kite::KTPoint start(0.5f * unitSize.width - 0.05f * tileSize.width,
                              0.5f * unitSize.height + 0.35f * height);
    for (int i = 3; i < kSpriteCount; ++i) {
        kite::KTSprite* sprite = supplySprites[static_cast<size_t>(i)];
        // A sprite that still has a parent is in flight; it is left to finish rather than attached
        // twice.
        if (sprite->getParent() != nullptr) {
            continue;
        }
        sprite->setPosition(start);
        sprite->setOpacity(0);
        supplied->addChild(sprite);
        const float k = static_cast<float>(i - 3);
        sprite->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(k * 0.8f / 6.0f * speed),
            crateFlights(kite::KTPoint(start.x, start.y + 0.75f * height), kite::KTPoint(0.0f, -0.75f * height), speed),
            kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&UnitSupplyable::removeFromTile)),
            nullptr));
    }
}

// Takes back all six sprites first, cutting off flights still under way. Crates 2, 1 and 0 leave
// the supplier in that order while 3, 4 and 5 arrive, the pairs 0.133 seconds apart at speed 1.
// One visible unit is enough for both halves to be drawn.
void UnitSupplyable::showDoubleSupplyAnimation(Unit* supplier, Unit* supplied)
{
    if (supplier->getIsHidden() && supplied->getIsHidden()) {
        return;
    }
    HexMap* onMap = map != nullptr ? map : HexMap::currentMap;
    if (onMap == nullptr) {
        return;
    }
    const float speed = animationSpeed(unit);
    for (int i = 0; i < kSpriteCount; ++i) {
        kite::KTSprite* sprite = supplySprites[static_cast<size_t>(i)];
        sprite->removeFromParentAndCleanup(false);
        sprite->stopAllActions();
        const bool rising = i < 3;
        Unit* standing = rising ? supplier : supplied;
        HexTile* tile = standing->getTile();
        if (tile == nullptr) {
            continue;
        }
        onMap->addOnTile(tile->getMapPositionX(), tile->getMapPositionY(), sprite, supplier->getLayer() + 1);
        const kite::KTSize& tileSize = tile->getContentSize();
        const float rise = 0.75f * tileSize.height;
        const kite::KTPoint base(tile->getPositionX() - 0.05f * tileSize.width,
                                 tile->getPositionY() + 0.35f * tileSize.height);
        sprite->setPosition(base);
        sprite->setOpacity(0);
        const float k = static_cast<float>(rising ? 2 - i : i - 3);
        // The cosines of 100 and 80 degrees are about -0.174 and 0.174. With a rise of 75 a crate
        // drifts 13 to the left going up, and a falling one starts 13 left of its landing point
        // and ends on it.
        kite::KTFiniteTimeAction* flights =
            rising ? crateFlights(base, kite::KTPoint(std::cos(100.0f * kPi / 180.0f) * rise, rise), speed)
                   : crateFlights(kite::KTPoint(base.x - 0.1736482f * rise, base.y + rise),
                                  kite::KTPoint(std::cos(80.0f * kPi / 180.0f) * rise, -rise), speed);
        sprite->runAction(kite::KTSequence::create(
            kite::KTDelayTime::create(k * 0.8f / 6.0f * speed), flights,
            kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&UnitSupplyable::removeFromTile)),
            nullptr));
    }
}

void UnitSupplyable::playSound()
{
    sound->play("support_truck");
}

void UnitSupplyable::stopSound(qvutil::AudioPlayer* player)
{
    sound->stop(player);
}

// Detaches without cleanup, since the list keeps the sprites for the next supply.
void UnitSupplyable::skip()
{
    for (kite::KTSprite* sprite : supplySprites) {
        sprite->stopAllActions();
        sprite->removeFromParentAndCleanup(false);
    }
    stopSound(sound->getPlayer());
}

void UnitSupplyable::removeFromTile(kite::KTNode* node)
{
    if (node != nullptr) {
        node->removeFromParentAndCleanup(false);
    }
}

bool UnitSupplyable::buyInstantSupply(bool fill)
{
    return UnitOrders::give(UnitOrders::of(fill ? Order::kSupplyFill : Order::kSupplyPackage, unit->getID()));
}

// Called by UnitSupplier when a supply has finished, not when it is cancelled. An active player in
// the application context sets the campaign condition; without a deeds object nothing is counted.
void UnitSupplyable::reportSupplied(Unit* supplied)
{
    const bool campaignCondition = Utility::getApplicationContext()->get("active.player") != nullptr;
    IUnitDeeds* deeds = IUnitDeeds::get();
    if (deeds != nullptr && deeds->countsForProfile(supplied->getPlayer(), campaignCondition)) {
        deeds->onUnitSupplied(supplied);
    }
}

} // namespace ashvale
