/*
 * Adds up the gold a unit's tasks report and lets the sum and a coin rise over the unit's tile.
 * Each gold task updates the label and starts the same timed actions on both nodes, and these end
 * by taking the node off the map and clearing the sum. Label, coin and map are held by reference
 * from initialisation until removeComponent; the unit is a plain pointer, cleared there.
 */
#include "game/hud/GoldAnimation.h"

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTCallFunc.h"
#include "engine/actions/KTDelayTime.h"
#include "engine/actions/KTFadeTo.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/KTSequence.h"
#include "engine/actions/KTSpawn.h"
#include "engine/base/ktRetained.h"
#include "engine/base/KTLog.h"
#include "engine/render/KTSprite.h"
#include "game/core/Context.h"
#include "game/core/TaskData.h"
#include "game/map/HexMap.h"
#include "game/sound/SoundSystem.h"
#include "game/ui/NumberLabel.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// The character map starts at '0'; ':' is the cell after 9, drawn as the plus sign.
const char* const kNumbersFile = "gfx/numbersOutlined.PNG";
const char* const kPlusSign = ":";
const char* const kCoinFrame = "GoldAnimation";
const float kTilt = -10.0f;
// 80 points up, tilted by the same 10 degrees as the nodes.
const kite::KTPoint kRise(-13.891855f, 80.0f);

} // namespace

GoldAnimation::~GoldAnimation()
{
    removeComponent();
}

// Fails if the base class refuses or the coin's frame is missing, before anything is retained or
// registered. On an object that is not a unit it succeeds, but handleTask then does nothing.
bool GoldAnimation::initForObject(GameObject* object, int priority, const char* id)
{
    if (!Component::initForObject(object, priority, id)) {
        return false;
    }
    kite::KTSprite* sprite = kite::KTSprite::createWithSpriteFrameName(kCoinFrame);
    if (sprite == nullptr) {
        kite::KTLog("Error: %s", "GoldAnimation: no sprite frame \"GoldAnimation\"");
        return false;
    }
    kite::ktSetRetained(map, HexMap::currentMap);
    unit = dynamic_cast<Unit*>(object);
    if (unit != nullptr) {
        unit->addTaskHandler(kTaskShowGold, this);
    }

    kite::ktSetRetained(label, NumberLabel::create(kNumbersFile, kPlusSign));
    // The label's anchor is at its left edge and the coin's at its right edge, so the two stand
    // side by side at the same point.
    label->setAnchorPoint(kite::KTPoint(0.0f, 0.0f));
    label->setValue(0);
    // Both nodes start transparent, and animate fades them in after half a second.
    label->setOpacity(0);
    label->setRotation(kTilt);

    kite::ktSetRetained(coin, sprite);
    coin->setAnchorPoint(kite::KTPoint(1.0f, 0.3f));
    coin->setOpacity(0);
    coin->setRotation(kTilt);
    return true;
}

// May run more than once, as the destructor calls it again: each pointer is checked or already
// null by then.
void GoldAnimation::removeComponent()
{
    // Off the map with their actions, which hold this component.
    for (kite::KTNode* node : {static_cast<kite::KTNode*>(label), static_cast<kite::KTNode*>(coin)}) {
        if (node != nullptr) {
            node->removeFromParentAndCleanup(true);
        }
    }
    if (unit != nullptr) {
        unit->removeTaskHandler(this, kTaskShowGold);
        unit = nullptr;
    }
    kite::ktSetRetained(label, static_cast<NumberLabel*>(nullptr));
    kite::ktSetRetained(coin, static_cast<kite::KTSprite*>(nullptr));
    kite::ktSetRetained(map, static_cast<HexMap*>(nullptr));
}

void GoldAnimation::handleTask(const TaskData& task)
{
    if (task.getTaskId() != kTaskShowGold || unit == nullptr || map == nullptr) {
        return;
    }
    Context* context = unit->getContext();
    // At an animation speed of 0 the gold is neither shown nor added to the sum.
    if (context == nullptr || context->getFloat("animation.speed") == 0.0f) {
        return;
    }
    // A hit of 50 followed by one of 30 before the sum is cleared shows 80.
    amount = static_cast<int32_t>(task.getFloatArg1() + static_cast<float>(amount));
    label->setValue(amount);
    animate(label);
    animate(coin);
}

void GoldAnimation::animate(kite::KTNode* node)
{
    // A node still on the map from an earlier hit keeps its parent and only gets the new actions.
    if (node->getParent() == nullptr) {
        const kite::KTPoint position = unit->getPosition();
        const kite::KTPoint tile = map->getTileCoordinates(position.x, position.y);
        map->addOnTile(static_cast<int>(tile.x), static_cast<int>(tile.y), node, 10);
    }
    // The four branches share one clock: wait until 0.5 seconds, fade in until 0.75, rise until
    // 1.5, fade out until 1.9, then leave the map.
    node->runAction(kite::KTSpawn::create(
        kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(0.5f), kite::KTFadeTo::create(0.25f, 255)),
        kite::KTSequence::create(kite::KTDelayTime::create(0.5f),
                                 kite::KTCallFunc::create(this, static_cast<kite::SEL_CallFunc>(&GoldAnimation::playSound)),
                                 kite::KTEaseSineOut::create(kite::KTMoveBy::create(1.0f, kRise)), nullptr),
        kite::KTSequence::createWithTwoActions(kite::KTDelayTime::create(1.5f), kite::KTFadeTo::create(0.4f, 0)),
        kite::KTSequence::createWithTwoActions(
            kite::KTDelayTime::create(1.9f),
            kite::KTCallFuncN::create(this, static_cast<kite::SEL_CallFuncN>(&GoldAnimation::removeFromTile))),
        nullptr));
}

void GoldAnimation::playSound()
{
    SoundSystem::sharedInstance()->playSound("win_gold");
}

void GoldAnimation::removeFromTile(kite::KTNode* node)
{
    if (node->getParent() != nullptr) {
        node->removeFromParentAndCleanup(true);
    }
    // Label and coin each end here; the first to arrive clears the sum and the second finds it at
    // 0.
    amount = 0;
}

} // namespace ashvale
