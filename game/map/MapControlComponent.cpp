/*
 * Turns the tasks sent to the map into selection, movement and view changes. handleTask resolves a
 * touch to a tile and, for taps and presses, asks drawnAt what is visibly on top there; tapOnTile
 * then decides whether a unit, the current selection or nobody receives the tap. Units are not
 * changed here directly, they are sent tasks of their own. The allowed and blocked lists filter
 * taps and presses, but not zooming or panning. A pan leaves its last step behind, and the glide
 * that follows reads it to work out how far to run on.
 */
#include "game/map/MapControlComponent.h"
#include "game/map/ITileUnit.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/KTActionEase.h"
#include "engine/actions/KTMoveBy.h"
#include "engine/actions/ktActionSupport.h"
#include "engine/base/KTAffineTransform.h"
#include "engine/base/KTEGLViewProtocol.h"
#include "engine/base/KTArray.h"
#include "engine/base/KTDirector.h"
#include "engine/base/KTNodeRGBA.h"
#include "game/core/BaseVisualComponent.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IUnitMarker.h"
#include "game/core/Message.h"
#include "game/core/NodeContainer.h"
#include "game/core/TaskData.h"
#include "game/core/Utility.h"
#include "game/core/ZoomTaskData.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/model/IMapUnit.h"

namespace ashvale {

namespace {

// Share of a pinch step applied to the map.
const float kPinchDamping = 0.75f;
// Room left beside the map when it is zoomed out the furthest.
const float kNarrowMapMargin = 100.0f;
// The glide runs on for ten times the last pan step: a last step of 6 points gives 60 more.
const float kGlideFactor = 10.0f;
const float kGlideSeconds = 0.3f;

// The glide's move, its way from where it starts taken in whole pixels of the window until it
// arrives: the map's ground then comes from its still picture frame after frame (a map moved by
// part of a pixel draws every tile again), and the glide still ends on its target exactly.
class GlideTo : public kite::KTMoveTo {
public:
    static GlideTo* create(float duration, const kite::KTPoint& position)
    {
        auto* action = new GlideTo();
        action->initWithDuration(duration, position);
        action->autorelease();
        return action;
    }

    // Names GlideTo as the type to copy into; a copy made as a plain KTMoveTo would lose the
    // rounding in update.
    kite::KTObject* copyWithZone(kite::KTZone* zone) override
    {
        kite::KTZone copyZone(kite::ktCopyTarget<GlideTo>(zone));
        return kite::KTMoveTo::copyWithZone(&copyZone);
    }

    void update(float t) override
    {
        if (target == nullptr) {
            return;
        }
        // The way is computed from the start for every frame, not added up, so rounding errors do
        // not pile up. At t = 1 it stays unrounded, which puts the map exactly on the target.
        kite::KTPoint way = positionDelta * t;
        if (t < 1.0f) {
            way = wholePixels(way);
        }
        kite::ktFollowPosition(target, startPosition, previousPosition, way);
    }

private:
    // `way` in the map's parent's points, rounded to whole pixels of the window; as it is when
    // the parent is turned or nothing is drawn.
    kite::KTPoint wholePixels(const kite::KTPoint& way) const
    {
        // The parent's transform is the one that counts, because the map's position is given in
        // its parent's space; the map's own scale plays no part.
        kite::KTEGLViewProtocol* view = kite::KTDirector::sharedDirector()->getOpenGLView();
        kite::KTNode* parent = target->getParent();
        if (view == nullptr || parent == nullptr) {
            return way;
        }
        const kite::KTAffineTransform toWorld = parent->nodeToWorldTransform();
        // With b or c set, a step along x also moves the map along the window's y, so the axes
        // can't be rounded separately.
        if (toWorld.b != 0.0f || toWorld.c != 0.0f) {
            return way;
        }
        // Window pixels per point of the parent. At 1.5 pixels a way of 10.5 points is 15.75
        // pixels, rounds to 16 and comes back as about 10.67 points.
        const float perPointX = toWorld.a * view->getScaleX();
        const float perPointY = toWorld.d * view->getScaleY();
        if (perPointX == 0.0f || perPointY == 0.0f) {
            return way;
        }
        return kite::KTPoint(std::round(way.x * perPointX) / perPointX, std::round(way.y * perPointY) / perPointY);
    }
};

GameObject* unitObject(IMapUnit* unit)
{
    return ITileUnit::objectOf(unit);
}

} // namespace

MapControlComponent::MapControlComponent() : map(nullptr), lastPanX(0.0f), lastPanY(0.0f) {}

MapControlComponent::~MapControlComponent() = default;

// Fails on any object that is not a HexMap. The map is held as a plain pointer without a retain,
// so it has to outlive this component's use of it.
bool MapControlComponent::initForObject(GameObject* object, int priority, const char* identifier)
{
    if (!Component::initForObject(object, priority, identifier)) {
        return false;
    }
    map = dynamic_cast<HexMap*>(object);
    if (map == nullptr) {
        return false;
    }
    // A task has to be listed here as well as in handleTask's switch, since the map passes on what
    // was registered for.
    for (TaskIdentifier task :
         {kTaskTap, kTaskSelectTile, kTaskLongPress, kTaskGamepadLongPress, kTaskTouchReleased,
          kTaskGamepadLongPressReleased, kTaskPanMap, kTaskGlideMap, kTaskPinchZoom, kTaskEnableAllTiles,
          kTaskEnableTile, kTaskBlockTile, kTaskUnblockTile, kTaskUnblockAllTiles}) {
        map->addTaskHandler(task, this);
    }
    return true;
}

// The blocked list wins over the allowed one. An empty allowed list means no restriction, so with
// both lists empty every tile passes, a null one included; callers that go on to use the tile test
// it for null themselves.
bool MapControlComponent::findBlockingTile(HexTile* tile) const
{
    if (std::find(blockedTiles.begin(), blockedTiles.end(), tile) != blockedTiles.end()) {
        return false;
    }
    return allowedTiles.empty() || std::find(allowedTiles.begin(), allowedTiles.end(), tile) != allowedTiles.end();
}

void MapControlComponent::handleTask(const TaskData& task)
{
    if (map == nullptr) {
        return;
    }
    // Only the touch tasks carry a window point; the others carry tile numbers or nothing.
    const TaskIdentifier id = task.getTaskId();
    const bool carriesPoint = id == kTaskTap || id == kTaskLongPress || id == kTaskTouchReleased || id == kTaskPanMap;
    int column = -1;
    int row = -1;
    if (carriesPoint) {
        const kite::KTPoint local = map->convertToNodeSpace(kite::KTPoint(task.getFloatArg1(), task.getFloatArg2()));
        const kite::KTPoint coordinates = map->getTileCoordinates(local.x, local.y);
        column = static_cast<int>(coordinates.x);
        row = static_cast<int>(coordinates.y);
    }
    // Stays null for tasks without a point, and column and row stay at -1.
    HexTile* touched = carriesPoint ? map->getTile(column, row) : nullptr;
    GameEventDispatcher* events = GameEventDispatcher::sharedInstance();

    switch (task.getTaskId()) {
    case kTaskTap: {
        // A unit drawn upright reaches into the tiles around its own, and its marker floats above
        // it: a tap on either means that unit, unless a tile's icon is drawn over them there.
        // Only empty ground is picked by tile.
        const DrawnAt drawn = drawnAt(kite::KTPoint(task.getFloatArg1(), task.getFloatArg2()));
        IMapUnit* unit = drawn.unit;
        // An empty tile the selected unit may move to stays a move target where a neighbour's
        // sprite reaches into it; a marker always means its unit.
        if (unit != nullptr && !drawn.byMarker && touched != nullptr && !touched->hasUnits() &&
            touched->getIsWithinCurrentPathArea()) {
            unit = nullptr;
        }
        // A unit that stands on no tile can't be acted on, so the tap falls back to the ground
        // under the finger.
        HexTile* own = ITileUnit::tileOf(unit);
        if (own == nullptr) {
            unit = nullptr;
        }
        // The tile of the icon or unit replaces the one under the finger, and the numbers follow
        // it. A tap on the head of a unit at 4,5 that reaches into 4,6 is thus reported as 4,5.
        if (HexTile* picked = drawn.iconTile != nullptr ? drawn.iconTile : own) {
            touched = picked;
            column = picked->getMapPositionX();
            row = picked->getMapPositionY();
        }
        // Sent before the tap is acted on, so listeners hear of the touch ahead of any change of
        // selection. It also goes out when no tile was found.
        events->sendMessage(Message(kGameEventMapTileTouched, column, row));
        tapOnTile(touched, unit);
        break;
    }
    case kTaskSelectTile: {
        HexTile* tile = map->getTile(task.getArg1(), task.getArg2());
        if (tile != nullptr) {
            events->sendMessage(Message(kGameEventMapTileTouched, tile->getMapPositionX(), tile->getMapPositionY()));
        }
        // Sprites are not tested here because the task names the tile; tapOnTile takes the tile's
        // first unit. A null tile is passed on too and counts as a tap on nothing usable.
        tapOnTile(tile);
        break;
    }
    case kTaskLongPress:
    case kTaskTouchReleased: {
        IMapUnit* drawn = unitDrawnAt(kite::KTPoint(task.getFloatArg1(), task.getFloatArg2()));
        // The drawn unit comes first. If there is none, or its tile may not be used, the first
        // unit on the tile under the finger gets the task, provided that tile may be used. The
        // task is forwarded unchanged, so press and release keep their point.
        if (HexTile* own = ITileUnit::tileOf(drawn); own != nullptr && findBlockingTile(own)) {
            unitObject(drawn)->scheduleTask(task);
        } else if (touched != nullptr && touched->hasUnits() && findBlockingTile(touched)) {
            if (GameObject* unit = unitObject(touched->getFirstUnit())) {
                unit->scheduleTask(task);
            }
        }
        break;
    }
    case kTaskGamepadLongPress: {
        HexTile* tile = map->getTile(task.getArg1(), task.getArg2());
        if (tile != nullptr && tile->hasUnits() && findBlockingTile(tile)) {
            if (GameObject* unit = unitObject(tile->getFirstUnit())) {
                // The unit gets an ordinary long press, so it needs no handling of its own for the
                // gamepad; the point is zero because there is no finger.
                unit->scheduleTask(TaskData(kTaskLongPress, 0.0f, 0.0f));
            }
        }
        break;
    }
    case kTaskGamepadLongPressReleased:
        // The release goes to the selected unit, not to a tile, so it still arrives when the
        // cursor has moved on.
        if (auto* unit = dynamic_cast<IMapUnit*>(map->getContext()->get("active.selection"))) {
            unitObject(unit)->scheduleTask(TaskData(kTaskTouchReleased, 0.0f, 0.0f));
        }
        break;
    case kTaskPinchZoom:
        // The factor and centre exist only in ZoomTaskData; a plain TaskData with this id is
        // ignored.
        if (const auto* step = dynamic_cast<const ZoomTaskData*>(&task)) {
            zoom(step->getFactor(), step->getCentre().x, step->getCentre().y);
        }
        break;
    case kTaskPanMap:
        events->sendMessage(Message(kGameEventMapTileTouched, column, row));
        pan(task.getFloatArg1(), task.getFloatArg2());
        break;
    case kTaskGlideMap:
        glide();
        break;
    case kTaskEnableAllTiles:
        // Lifts the restriction of the allowed list, but tiles in the blocked list stay blocked.
        allowedTiles.clear();
        break;
    case kTaskEnableTile:
        // The first tile added switches the restriction on: from then on the tiles not in the list
        // are refused.
        allowedTiles.push_back(map->getTile(task.getArg1(), task.getArg2()));
        break;
    case kTaskBlockTile:
        // Repeated blocking adds the tile again, and unblocking removes one entry, so a tile
        // blocked twice needs two unblocks or kTaskUnblockAllTiles.
        blockedTiles.push_back(map->getTile(task.getArg1(), task.getArg2()));
        break;
    case kTaskUnblockTile: {
        auto found = std::find(blockedTiles.begin(), blockedTiles.end(), map->getTile(task.getArg1(), task.getArg2()));
        if (found != blockedTiles.end()) {
            blockedTiles.erase(found);
        }
        break;
    }
    case kTaskUnblockAllTiles:
        blockedTiles.clear();
        break;
    default:
        break;
    }
}

// Walks the map's children from the topmost down and returns at the first hit, so a marker hides
// the sprite below it. Children are told apart by type: a NodeContainer may belong to a unit's
// marker, an IMapUnit is the unit itself, and the rest are tried as tile icons. If nothing is hit
// the result stays empty.
MapControlComponent::DrawnAt MapControlComponent::drawnAt(const kite::KTPoint& point) const
{
    DrawnAt drawn;
    // The array matches the drawing order only once it is sorted, and the walk depends on that
    // order.
    map->sortAllChildren();
    kite::KTArray* children = map->getChildren();
    // The last drawn is on top: markers draw in a layer above every unit, target and tile icons
    // above them.
    for (unsigned int i = children != nullptr ? children->count() : 0; i-- > 0;) {
        auto* child = static_cast<kite::KTNode*>(children->objectAtIndex(i));
        if (!child->isVisible()) {
            continue;
        }
        if (auto* container = dynamic_cast<NodeContainer*>(child)) {
            auto* unit = dynamic_cast<IMapUnit*>(container->getParentObject());
            // Other containers may hang on the same unit, so the container must be the marker's
            // own or its icon's before its area is tested.
            auto* marker =
                unit != nullptr ? dynamic_cast<IUnitMarker*>(unitObject(unit)->getComponent("hud")) : nullptr;
            if (marker != nullptr && ((marker->getContainer() == container && marker->containsWindowPoint(point)) ||
                                      (marker->getIconContainer() == container &&
                                       marker->targetIconContainsWindowPoint(point)))) {
                drawn.unit = unit;
                drawn.byMarker = true;
                return drawn;
            }
        } else if (auto* unit = dynamic_cast<IMapUnit*>(child)) {
            BaseVisualComponent* drawable = unitObject(unit)->getPrimaryDrawable();
            kite::KTNode* sprite = drawable != nullptr ? drawable->getDrawable() : nullptr;
            auto* rgba = dynamic_cast<kite::KTNodeRGBA*>(sprite);
            // A unit that is not drawn, fully transparent or unseen by the side on turn is passed
            // over, so a tap can't give away where it stands.
            if (sprite == nullptr || !sprite->isVisible() || (rgba != nullptr && rgba->getOpacity() == 0) ||
                !unit->isSeenBySideOnTurn()) {
                continue;
            }
            // The point is taken into the sprite's own space, so its scale and position are
            // accounted for. The whole rectangle counts, transparent corners included.
            const kite::KTSize size = sprite->getContentSize();
            if (kite::KTRect(0.0f, 0.0f, size.width, size.height).containsPoint(sprite->convertToNodeSpace(point))) {
                drawn.unit = unit;
                return drawn;
            }
        } else {
            // A tile's icon stands at its tile's centre.
            const kite::KTPoint at = map->getTileCoordinates(child->getPositionX(), child->getPositionY());
            HexTile* tile = map->getTile(static_cast<int>(at.x), static_cast<int>(at.y));
            if (tile != nullptr && tile->tapIconContainsWindowPoint(child, point)) {
                drawn.iconTile = tile;
                return drawn;
            }
        }
    }
    return drawn;
}

// A usable tile passes the tap to a visible unit or, failing that, to the selection as a tile tap.
// On an unusable or missing tile the selected unit is tapped itself, which takes it out of the
// selection, unless the tutorial refuses the move first.
void MapControlComponent::tapOnTile(HexTile* tile, IMapUnit* tapped)
{
    auto* selection = dynamic_cast<GameObject*>(map->getContext()->get("active.selection"));
    if (tile != nullptr && findBlockingTile(tile)) {
        IMapUnit* first = tapped != nullptr ? tapped : tile->getFirstUnit();
        // A unit the player can't see is treated as absent, so the selection receives the tile as
        // if it were empty.
        if (first != nullptr && Utility::isUnitVisisble(first)) {
            unitObject(first)->scheduleTask(TaskData(kTaskTap, 0, 0));
        } else if (selection != nullptr) {
            selection->scheduleTask(
                TaskData(kTaskTileTappedWhileSelected, tile->getMapPositionX(), tile->getMapPositionY()));
        }
        return;
    }
    // A tile drawn as reachable that the lesson does not allow now: the unit stays selected and
    // the display says why, instead of the unit slipping out of the selection unexplained.
    if (selection != nullptr && tile != nullptr && tile->getIsWithinCurrentPathArea() &&
        map->getContext()->getInt("game.tutorial") == 1) {
        GameEventDispatcher::sharedInstance()->sendMessage(
            Message(kGameEventTileRefused, tile->getMapPositionX(), tile->getMapPositionY()));
        return;
    }
    // The selected unit's own tile must be usable too; otherwise a mission's restriction keeps it
    // selected.
    if (selection != nullptr &&
        findBlockingTile(map->getTile(selection->getMapPositionX(), selection->getMapPositionY()))) {
        selection->scheduleTask(TaskData(kTaskTap, 0, 0));
    }
}

// The step is damped before it is applied: a factor of 1.1 becomes 1.075, so a scale of 1 goes to
// 1.075. Both limits are applied before the map is asked to zoom about the point.
void MapControlComponent::zoom(float factor, float x, float y)
{
    const float current = map->getScale();
    float scale = (1.0f + (factor - 1.0f) * kPinchDamping) * current;
    const float room = kite::KTDirector::sharedDirector()->getWinSize().width - kNarrowMapMargin;
    const float mapWidth = static_cast<float>(map->getMapWidth()) * map->getTileWidth();
    // Keeps the map from getting narrower than the window less its margin. With 900 points of room
    // and a map of 2000, a scale of 0.4 would leave it 800 wide, so it is raised to 0.45.
    if (room / (scale * mapWidth) > 1.0f) {
        scale = room / mapWidth;
    } else if (scale > kMaxZoomScale) {
        scale = kMaxZoomScale;
    }
    map->zoom(scale, x, y);
}

void MapControlComponent::pan(float dx, float dy)
{
    // A glide still running would go on setting the position and fight the finger, so it ends
    // first.
    map->stopActionByTag(kGlideActionTag);
    lastPanX = dx;
    lastPanY = dy;
    map->setPositionX(map->getPositionX() + dx);
    map->setPositionY(map->getPositionY() + dy);
}

void MapControlComponent::glide()
{
    // The target is brought within the map's borders before the glide starts, so the motion eases
    // into its end there instead of being cut off. Without an earlier pan the last step is zero
    // and the map stays where it is, apart from that alignment.
    const kite::KTPoint target = map->alignTargetPositionToMapBorder(
        kite::KTPoint(map->getPositionX() + kGlideFactor * lastPanX, map->getPositionY() + kGlideFactor * lastPanY),
        map->getScale());
    kite::KTAction* action = kite::KTEaseSineOut::create(GlideTo::create(kGlideSeconds, target));
    // pan finds the running glide by this tag.
    action->setTag(kGlideActionTag);
    map->runAction(action);
}

} // namespace ashvale
