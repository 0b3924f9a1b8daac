/*
 * Turns single touches on the map into either a pan or a tap. A touch starts as a possible tap and
 * becomes a drag once it strays far enough from where it began; only one that never did reaches
 * tapAt on release. Movement and combat events keep a count of running actions, and tapAt ignores
 * taps while that count is above zero. An accepted tap is announced to the dispatcher and then
 * handed as a task to a unit or to the current selection.
 */
#include "game/match/MapTouchLayer.h"

#include "engine/base/KTPointExtension.h"
#include "engine/base/KTTouch.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/units/Unit.h"

namespace ashvale {

namespace {

// Below the menus and overlays of the match, which take their touches first.
const int kTouchPriority = 10;
// A touch that travels further than this is a drag, not a tap.
const float kDragDistance = 12.0f;

} // namespace

MapTouchLayer::MapTouchLayer() : map(nullptr), dragging(false), runningActions(0) {}

MapTouchLayer::~MapTouchLayer()
{
    GameEventDispatcher::sharedInstance()->unregisterEventReceiver(this);
    if (map != nullptr) {
        map->release();
    }
}

MapTouchLayer* MapTouchLayer::createWithMap(HexMap* hexMap)
{
    auto* layer = new MapTouchLayer();
    if (!layer->initWithMap(hexMap)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool MapTouchLayer::initWithMap(HexMap* hexMap)
{
    if (hexMap == nullptr || !kite::KTLayer::init()) {
        return false;
    }
    map = hexMap;
    map->retain();
    setTouchMode(kite::kKTTouchesOneByOne);
    setTouchPriority(kTouchPriority);
    setTouchEnabled(true);
    GameEventDispatcher* dispatcher = GameEventDispatcher::sharedInstance();
    for (GameEvent event : {kGameEventMovementStarted, kGameEventMovementFinished, kGameEventAttackStarted,
                            kGameEventCombatEnded}) {
        dispatcher->registerEventReceiver(this, event, 0);
    }
    return true;
}

void MapTouchLayer::handleEvent(const Message& message)
{
    const GameEvent event = message.getEventID();
    if (event == kGameEventMovementStarted || event == kGameEventAttackStarted) {
        // Movements and attacks share one counter, so overlapping ones all have to end: a movement
        // and an attack started together give 2, and taps return only after both have finished.
        ++runningActions;
    } else if ((event == kGameEventMovementFinished || event == kGameEventCombatEnded) && runningActions > 0) {
        // Reached only above zero, so an end whose start was not counted cannot push the counter
        // negative and hide a later start.
        --runningActions;
    }
}

bool MapTouchLayer::ktTouchBegan(kite::KTTouch* touch, kite::KTEvent*)
{
    touchStart = touch->getLocation();
    dragging = false;
    return true;
}

void MapTouchLayer::ktTouchMoved(kite::KTTouch* touch, kite::KTEvent*)
{
    const kite::KTPoint location = touch->getLocation();
    // The distance is measured from the start of the touch, but once dragging is set it stays set,
    // so a finger that comes back to its start still pans and does not tap.
    if (!dragging && kite::ktpDistance(location, touchStart) < kDragDistance) {
        return;
    }
    dragging = true;
    // The step is taken from the previous location, so travel before the threshold is not caught
    // up: a finger seen at 5, 10 and 15 from its start moves the map by 5, not 15.
    const kite::KTPoint delta = location - touch->getPreviousLocation();
    // The map keeps itself inside its border every frame.
    map->setPosition(map->getPosition() + delta);
}

void MapTouchLayer::ktTouchEnded(kite::KTTouch* touch, kite::KTEvent*)
{
    if (!dragging) {
        tapAt(touch->getLocation());
    }
    dragging = false;
}

void MapTouchLayer::tapAt(const kite::KTPoint& point)
{
    Context* context = map->getContext();
    // A tap refused here is dropped, not kept for later.
    if (Utility::isUIBlocked() || runningActions > 0 || context->getInt("game.state") != 1) {
        return;
    }
    const kite::KTPoint local = map->convertToNodeSpace(point);
    const kite::KTPoint coordinates = map->getTileCoordinates(local.x, local.y);
    const int column = static_cast<int>(coordinates.x);
    const int row = static_cast<int>(coordinates.y);
    HexTile* tile = map->getTile(column, row);
    // Sent before the tile is tested, so receivers also hear of taps outside the map, with the
    // column and row computed for them.
    GameEventDispatcher::sharedInstance()->sendMessage(Message(kGameEventMapTileTouched, column, row));
    auto* selection = dynamic_cast<GameObject*>(context->get("active.selection"));
    if (tile == nullptr) {
        if (selection != nullptr) {
            selection->scheduleTask(TaskData(kTaskTap, 0, 0));
        }
        return;
    }
    auto* first = dynamic_cast<Unit*>(tile->getFirstUnit());
    // A unit that is not visible is treated like an empty tile: the selection gets the tile's
    // column and row, and the hidden unit receives no task.
    if (first != nullptr && Utility::isUnitVisisble(first)) {
        first->scheduleTask(TaskData(kTaskTap, 0, 0));
    } else if (selection != nullptr) {
        selection->scheduleTask(TaskData(kTaskTileTappedWhileSelected, column, row));
    }
}

} // namespace ashvale
