/*
 * Moves a tile cursor over the hex map for a gamepad or the keyboard and turns button releases
 * into game actions. Presses and axis events mostly store state, which the frame step turns into
 * panning, zooming, repeated cursor steps and the long press; confirm, back, end turn and pause
 * act when the button is let go. Orders reach the map as scheduled tasks. The cursor tile is
 * shared by nearly all methods, and whichever changes it must take the marker off the old tile
 * first. Cut scenes, replays and a blocked interface hold back normal input.
 */
#include "game/match/ControllerCursor.h"

#include <algorithm>

#include "engine/base/KTDirector.h"
#include "engine/base/KTLog.h"
#include "game/core/Context.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventDispatcher.h"
#include "game/core/IGlobalHud.h"
#include "game/core/Message.h"
#include "game/core/TaskData.h"
#include "game/core/UnitMessage.h"
#include "game/core/Utility.h"
#include "game/core/ControllerManager.h"
#include "game/core/IPlayerProfile.h"
#include "game/map/MapControlComponent.h"
#include "game/map/HexMap.h"
#include "game/map/HexTile.h"
#include "game/match/ActionRecorder.h"
#include "game/match/GameScene.h"
#include "game/units/Player.h"
#include "game/units/Unit.h"
#include "game/units/UnitTransporter.h"

namespace ashvale {

namespace {

using qvutil::InputTypes::KeyCodes;

// Seconds between steps while a direction is held. The wait shrinks by the step from 0.25 and
// reaches the floor of 0.1 at the eighth shortening.
const float kFirstRepeatDelay = 0.25f;
const float kShortestRepeatDelay = 0.1f;
const float kRepeatDelayStep = 0.02f;
const float kLongPressTime = 1.0f;
// Negative, so the pan runs against the stick: a deflection of 0.5 gives -5.
const float kPanFactor = -10.0f;
const float kZoomStep = 0.04f;
// The cursor moves like this unit type: tiles it cannot enter stop the cursor.
const int kCursorMovementType = 65;
const int kKeyPause = 14;
const int kCursorMarker = HexTile::kSelectControllerCursor;
// Trigger travel (0 at rest, 1 pulled fully) where a pull counts and where it is let go.
const float kTriggerPressPoint = 0.6f;
const float kTriggerReleasePoint = 0.3f;

// The setting serves as the dead zone, so a higher value needs a larger deflection.
float stickSensitivity()
{
    return IPlayerProfile::shared()->getGamepadStickSensitivity();
}

// The range test counts on the four direction keys being numbered in a row, with up first and
// right last.
bool isCursorKey(KeyCodes key)
{
    return (key >= qvutil::InputTypes::KEY_DPAD_UP && key <= qvutil::InputTypes::KEY_DPAD_RIGHT) ||
           key == qvutil::InputTypes::KEY_BUTTON_A;
}

bool deflected(float value, float deadZone)
{
    return value > deadZone || value < -deadZone;
}

void sendTileEvent(GameEvent event, HexTile* tile)
{
    GameEventDispatcher::sharedInstance()->sendMessage(
        Message(event, tile->getMapPositionX(), tile->getMapPositionY()));
}

// A negative cost means the cursor's movement type cannot enter. A null tile counts as blocked
// too.
bool isPassable(HexTile* tile)
{
    return tile != nullptr && tile->getCost(kCursorMovementType) >= 0;
}

} // namespace

// The button throttle starts at 0, so throttled buttons do nothing until update has added up
// CONTROLLER_THROTTLE_TIME.
ControllerCursor::ControllerCursor(GameScene* gameScene)
    : scene(gameScene), controllerPresent(false), keyboardCursor(false), swallowedKey(qvutil::InputTypes::KEY_NONE),
      controllerCursorEnabled(true), rightStickX(0.0f), rightStickY(0.0f),
      moveX(0.0f), moveY(0.0f), cursorTile(nullptr), previousCursorTile(nullptr), moveTimer(0.0f),
      repeatDelay(kFirstRepeatDelay), zoomInHeld(false), zoomOutHeld(false), controlerActive(false),
      cameraStepCounter(0), mapPanned(false), confirmHeld(false), confirmHoldTime(0.0f), moveHeld(false),
      controlerStopped(false), buttonThrottle(0.0f), triggerHeld{false, false}
{
}

bool ControllerCursor::isCutScene() const
{
    IGlobalHud* hud = GameScene::getGlobalHud();
    return hud != nullptr && hud->isCutScene();
}

// The display's answer wins when there is one; the map is asked only without it.
bool ControllerCursor::isReplay() const
{
    IGlobalHud* hud = GameScene::getGlobalHud();
    if (hud != nullptr) {
        return hud->isReplay();
    }
    HexMap* map = scene != nullptr ? scene->getMap() : nullptr;
    return map != nullptr && map->isReplaying();
}

bool ControllerCursor::inMatchInputEnabled() const
{
    ControllerManager* manager = ControllerManager::sharedInstance();
    return manager != nullptr && manager->inputEnabled;
}

// A filter set on the cursor replaces the map control's filter rather than adding to it. Without
// either, every tile is allowed. A true result of findBlockingTile counts as allowed here.
bool ControllerCursor::isTileAllowed(HexTile* tile) const
{
    if (tileFilter) {
        return tileFilter(tile);
    }
    // The scripts' tile filters live in the map control, as for touches.
    HexMap* map = scene->getMap();
    MapControlComponent* control = map != nullptr ? map->getMapControlComponent() : nullptr;
    return control == nullptr || control->findBlockingTile(tile);
}

// Reads the selection from the map's context each time instead of keeping a copy, so it also
// follows selections made by other means. The result is null when nothing is selected or the entry
// is no Unit.
Unit* ControllerCursor::selectedUnit() const
{
    HexMap* map = scene->getMap();
    return map != nullptr ? dynamic_cast<Unit*>(map->getContext()->get("active.selection")) : nullptr;
}

// Can return null, and callers then keep the tile they have.
HexTile* ControllerCursor::tileUnderWindowCentre() const
{
    HexMap* map = scene->getMap();
    if (map == nullptr) {
        return nullptr;
    }
    const kite::KTSize window = kite::KTDirector::sharedDirector()->getWinSize();
    const kite::KTPoint local = map->convertToNodeSpace(kite::KTPoint(window.width / 2.0f, window.height / 2.0f));
    const kite::KTPoint coordinates = map->getTileCoordinates(local.x, local.y);
    return map->getTile(static_cast<int>(coordinates.x), static_cast<int>(coordinates.y));
}

// The frame step. Panning comes before the cursor step because a pan changes what the next step
// does, and the held state is brought up to date before the repeat delay is used.
void ControllerCursor::update(float dt)
{
    // Counted before the early return, so the throttle also runs out during cut scenes, replays
    // and a blocked interface.
    buttonThrottle += dt;
    HexMap* map = scene->getMap();
    if (map == nullptr || isCutScene() || !isShown() || isReplay() || Utility::isUIBlocked()) {
        return;
    }
    const float s = stickSensitivity();
    // stepCursor compares against this tile to decide whether to send the leave and enter events.
    previousCursorTile = cursorTile;
    if (deflected(rightStickX, s) || deflected(rightStickY, s)) {
        map->scheduleTask(TaskData(kTaskPanMap, rightStickX * kPanFactor, rightStickY * kPanFactor));
        mapPanned = true;
    }
    // Without a tile, the cursor starts at the window's centre. This is tried again each frame
    // until a tile is found.
    if (cursorTile == nullptr) {
        cursorTile = tileUnderWindowCentre();
        if (cursorTile != nullptr) {
            cursorTile->select(kCursorMarker);
        }
    }
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        // Zooms by a fixed step per frame, not scaled by dt.
        if (zoomInHeld) {
            hud->zoomIn(kZoomStep);
        } else if (zoomOutHeld) {
            hud->zoomOut(kZoomStep);
        }
    }
    // Also runs while the input is at rest, so the first step after a pause longer than the delay
    // comes at once.
    moveTimer += dt;
    const bool moving = deflected(moveX, s) || deflected(moveY, s);
    // Whether the input was held in the frame before: only then does holding speed the cursor up.
    const bool heldBefore = moveHeld;
    if (moving) {
        moveHeld = true;
    } else if (moveHeld) {
        moveHeld = false;
        // Letting go brings back the slow first delay for the next hold.
        repeatDelay = kFirstRepeatDelay;
    }
    if (confirmHeld) {
        confirmHoldTime += dt;
        if (confirmHoldTime >= kLongPressTime && cursorTile != nullptr) {
            map->scheduleTask(
                TaskData(kTaskGamepadLongPress, cursorTile->getMapPositionX(), cursorTile->getMapPositionY()));
            // Makes the long press fire once per hold. The hold time is kept on purpose: confirm
            // reads it at the release and then sends the long press's end instead of a tap.
            confirmHeld = false;
        }
    }
    // Held from rest, the first step keeps the delay at 0.25. The second comes after 0.25 s and
    // cuts it to 0.23, the third after 0.23 s, and so on.
    if (controllerCursorEnabled && cursorTile != nullptr && moveTimer > repeatDelay && moving) {
        if (heldBefore && repeatDelay > kShortestRepeatDelay) {
            repeatDelay = std::max(kShortestRepeatDelay, repeatDelay - kRepeatDelayStep);
        }
        stepCursor(s);
    }
}

// Needs a cursor tile, and previousCursorTile set by the caller to the tile before the step. The
// marker comes off first because the tile may change in between. A blocked step ends on the same
// tile and sends no events.
void ControllerCursor::stepCursor(float s)
{
    cursorTile->deselect(kCursorMarker);
    moveTimer = 0.0f;
    // The first step after a pan does not move by direction: it jumps to the window's centre, or
    // with a unit selected leaves the cursor where it is. Either way the next step is a normal
    // one.
    if (mapPanned) {
        if (selectedUnit() == nullptr) {
            if (HexTile* centre = tileUnderWindowCentre()) {
                cursorTile = centre;
            }
        }
        mapPanned = false;
    } else {
        moveCursor(s);
    }
    cursorTile->select(kCursorMarker);
    if (cursorTile != previousCursorTile) {
        if (previousCursorTile != nullptr) {
            sendTileEvent(kGameEventCursorLeftTile, previousCursorTile);
        }
        sendTileEvent(kGameEventCursorEnteredTile, cursorTile);
    }
}

// Settles the column first and then tests the row in that column. From (4, 4) with right and up
// held, a passable (5, 4) leads to a test of (5, 5); if (5, 4) is blocked, (4, 5) is tested
// instead and the cursor slides upwards.
void ControllerCursor::moveCursor(float s)
{
    HexMap* map = scene->getMap();
    const int x = cursorTile->getMapPositionX();
    const int y = cursorTile->getMapPositionY();
    int column = x;
    if (moveX < -s && x - 1 >= 0 && isPassable(map->getTile(x - 1, y))) {
        column = x - 1;
    } else if (moveX > s && x + 1 <= map->getMapWidth() - 1 && isPassable(map->getTile(x + 1, y))) {
        column = x + 1;
    }
    int row = y;
    if (moveY < -s && y - 1 >= 0 && isPassable(map->getTile(column, y - 1))) {
        row = y - 1;
    } else if (moveY > s && y + 1 <= map->getMapHeight() - 1 && isPassable(map->getTile(column, y + 1))) {
        row = y + 1;
    }
    HexTile* next = cursorTile;
    // Sideways and diagonal steps ask the tile for its hex neighbour in that direction; a purely
    // vertical step stays in the same column.
    if (column > x) {
        next = cursorTile->getNeighbour(row > y ? MAP_DIRECTION_UPPER_RIGHT
                                                : (row < y ? MAP_DIRECTION_LOWER_RIGHT : MAP_DIRECTION_RIGHT));
    } else if (column < x) {
        next = cursorTile->getNeighbour(row > y ? MAP_DIRECTION_UPPER_LEFT
                                                : (row < y ? MAP_DIRECTION_LOWER_LEFT : MAP_DIRECTION_LEFT));
    } else if (row != y) {
        next = map->getTile(x, row);
    }
    // A missing neighbour leaves the cursor on its tile.
    if (next != nullptr) {
        cursorTile = next;
    }
    // The camera follows on every second step. Its duration of twice the repeat delay spans two
    // steps, 0.5 s at the first delay.
    const bool follow = cameraStepCounter >= 1;
    ++cameraStepCounter;
    if (follow) {
        cameraStepCounter = 0;
        moveCameraTo(cursorTile, 2.0f * repeatDelay);
    }
}

void ControllerCursor::moveCameraTo(HexTile* tile, float duration)
{
    // The map's camera action replaces the one running.
    if (HexMap* map = scene->getMap()) {
        map->runAction(map->moveCameraToTile(tile, duration, false));
    }
}

// Sends the leave event even while the cursor is hidden, but marks and announces the new tile only
// when it is shown. Null is allowed and clears the cursor; update then looks for a tile again.
// Passing the current tile sends both events once more.
void ControllerCursor::setControllerCursorPosition(HexTile* tile)
{
    if (cursorTile != nullptr) {
        cursorTile->deselect(kCursorMarker);
        sendTileEvent(kGameEventCursorLeftTile, cursorTile);
    }
    cursorTile = tile;
    if (cursorTile != nullptr && isShown()) {
        cursorTile->select(kCursorMarker);
        sendTileEvent(kGameEventCursorEnteredTile, cursorTile);
    }
}

// Coordinates without a tile leave the cursor where it is instead of clearing it.
void ControllerCursor::setControllerCursorPosition(int x, int y)
{
    HexMap* map = scene->getMap();
    if (HexTile* tile = map != nullptr ? map->getTile(x, y) : nullptr) {
        setControllerCursorPosition(tile);
    }
}

// Used when control passes to the display or a menu. Without it, a direction held at that moment
// would go on moving the cursor until its release arrived. The zoom flags are not touched.
void ControllerCursor::resetAxis()
{
    rightStickX = 0.0f;
    rightStickY = 0.0f;
    moveX = 0.0f;
    moveY = 0.0f;
}

// Takes off only the marker. The tile is kept, so showCursorMarker brings the cursor back in the
// same place.
void ControllerCursor::hideCursorMarker()
{
    if (cursorTile != nullptr) {
        cursorTile->deselect(kCursorMarker);
    }
}

void ControllerCursor::showCursorMarker()
{
    if (cursorTile != nullptr && isShown()) {
        cursorTile->select(kCursorMarker);
    }
}

// Unlike setControllerCursorPosition, this sends no leave or enter events.
void ControllerCursor::moveCursorToWindowCentre()
{
    if (HexTile* centre = tileUnderWindowCentre()) {
        if (cursorTile != nullptr) {
            cursorTile->deselect(kCursorMarker);
        }
        cursorTile = centre;
        showCursorMarker();
    }
}

void ControllerCursor::onDeviceConnected()
{
    kite::KTLog("Device Connected!");
    controllerPresent = true;
    IPlayerProfile::shared()->disableControllerPopup();
}

void ControllerCursor::onDeviceDisconnected()
{
    kite::KTLog("Device Disconnected!");
    controllerPresent = false;
}

void ControllerCursor::onPausePressed()
{
    if (Utility::isUIBlocked() || !inMatchInputEnabled() || isCutScene() || isReplay()) {
        return;
    }
    // The callback is optional; without one the press does nothing.
    if (pausePopupToggle) {
        pausePopupToggle();
    }
}

// Picks a tile even during a cut scene or replay, but holds the marker back then.
void ControllerCursor::showForKeyboard()
{
    keyboardCursor = true;
    if (cursorTile == nullptr) {
        cursorTile = tileUnderWindowCentre();
    }
    if (!isCutScene() && !isReplay()) {
        showCursorMarker();
    }
}

// Mostly records what is held; update and the release handler act on it.
void ControllerCursor::onGamepadButtonPressed(KeyCodes key, bool fromKeyboard)
{
    if (Utility::isUIBlocked() || !inMatchInputEnabled()) {
        return;
    }
    // The first cursor key only brings the cursor up. Its release is swallowed too, so a confirm
    // key that showed the cursor does not also tap the tile.
    if (fromKeyboard && !isShown() && isCursorKey(key)) {
        showForKeyboard();
        swallowedKey = key;
        return;
    }
    // Kept to tell a new direction from a repeated press of the same key, which must not step
    // again.
    const float formerX = moveX;
    const float formerY = moveY;
    switch (key) {
    case qvutil::InputTypes::KEY_DPAD_UP:
        moveY = 1.0f;
        break;
    case qvutil::InputTypes::KEY_DPAD_DOWN:
        moveY = -1.0f;
        break;
    case qvutil::InputTypes::KEY_DPAD_LEFT:
        moveX = -1.0f;
        break;
    case qvutil::InputTypes::KEY_DPAD_RIGHT:
        moveX = 1.0f;
        break;
    case qvutil::InputTypes::KEY_BUTTON_A:
        if (buttonThrottle >= GameScene::CONTROLLER_THROTTLE_TIME && cursorTile != nullptr) {
            // Only starts the hold timer; the tap itself is decided in confirm on release.
            confirmHeld = true;
        }
        break;
    case qvutil::InputTypes::KEY_SHOULDER_LEFT:
        // Each shoulder button clears the other's flag, so the latest press decides the zoom
        // direction.
        zoomOutHeld = true;
        zoomInHeld = false;
        break;
    case qvutil::InputTypes::KEY_SHOULDER_RIGHT:
        zoomInHeld = true;
        zoomOutHeld = false;
        break;
    default:
        break;
    }
    // The keyboard's key steps on its press: a tap shorter than a frame still steps. Held, it
    // repeats from the frame step as the pad's does; the system's own key repeats change nothing.
    HexMap* map = scene->getMap();
    if (fromKeyboard && (moveX != formerX || moveY != formerY) && map != nullptr && !isCutScene() && !isReplay() &&
        controllerCursorEnabled && cursorTile != nullptr) {
        // Must be set before the step, as in update. stepCursor also resets the move timer, so the
        // first repeat waits out the full delay.
        previousCursorTile = cursorTile;
        stepCursor(stickSensitivity());
    }
}

// Values are stored raw and the dead zone is applied where they are used. The left stick writes
// the same fields as the direction keys, so the latest event wins.
void ControllerCursor::onGamepadAxisChanged(qvutil::InputTypes::Axes axis, float value)
{
    switch (axis) {
    case qvutil::InputTypes::AXIS_LEFT_X:
        moveX = value;
        break;
    case qvutil::InputTypes::AXIS_LEFT_Y:
        moveY = value;
        break;
    case qvutil::InputTypes::AXIS_RIGHT_X:
        rightStickX = value;
        break;
    case qvutil::InputTypes::AXIS_RIGHT_Y:
        rightStickY = value;
        break;
    case qvutil::InputTypes::AXIS_LEFT_TRIGGER:
    case qvutil::InputTypes::AXIS_RIGHT_TRIGGER:
        onTriggerChanged(axis == qvutil::InputTypes::AXIS_RIGHT_TRIGGER, value);
        break;
    default:
        break;
    }
}

// A pull counts once at 0.6 and again only after the trigger has dropped below 0.3. The values
// 0.65, 0.5, 0.65 pick once; 0.65, 0.2, 0.65 pick twice.
void ControllerCursor::onTriggerChanged(bool right, float value)
{
    bool& held = triggerHeld[right ? 1 : 0];
    // Apart, so that a trigger resting near one point does not pick again and again.
    if (value < kTriggerReleasePoint) {
        held = false;
        return;
    }
    if (held || value < kTriggerPressPoint) {
        return;
    }
    held = true;
    pickNext(right);
}

// The right trigger goes through units with action points, the left one through buildings. The
// cursor moves only when the picked unit stands on a tile.
void ControllerCursor::pickNext(bool unit)
{
    Player* player = Player::getActivePersonPlayer();
    if (player == nullptr || Utility::isUIBlocked() || !inMatchInputEnabled() || isCutScene() || isReplay()) {
        return;
    }
    Unit* picked = unit ? player->selectNextUnitWithActionPoints() : player->selectNextBuilding(0);
    if (picked != nullptr && picked->getTile() != nullptr) {
        setControllerCursorPosition(picked->getTile());
    }
}

// Undoes one level at a time: first the interaction mode, then the selection. False tells the
// release handler that nothing was undone, and it then passes the key to the scene's own back
// action.
bool ControllerCursor::back()
{
    Unit* selected = selectedUnit();
    if (selected == nullptr) {
        return false;
    }
    if (selected->getContext()->getInt("unit.interactionmode") >= 0) {
        // A tutorial keeps its mode until the lesson leaves it.
        if (!scene->isTutorial()) {
            leaveInteractionMode(selected);
        }
        // Returns true in a tutorial as well, so the key is used up there without any effect.
        return true;
    }
    if (scene->isTutorial()) {
        return false;
    }
    scene->getMap()->scheduleTask(TaskData(kTaskSelectTile, -1, -1));
    showCursorMarker();
    return true;
}

// Runs the action of a released button. Cut scenes and replays accept only the skip keys;
// otherwise actions need an open interface, enabled input and a throttle that has run out.
void ControllerCursor::onGamepadButtonReleased(KeyCodes key, bool fromKeyboard)
{
    if (fromKeyboard && key == swallowedKey) {
        swallowedKey = qvutil::InputTypes::KEY_NONE;
        return;
    }
    const bool skipKey = key == qvutil::InputTypes::KEY_BUTTON_Y || key == qvutil::InputTypes::KEY_BUTTON_A ||
                         key == qvutil::InputTypes::KEY_BUTTON_B;
    IGlobalHud* hud = GameScene::getGlobalHud();
    if (isCutScene()) {
        if (skipKey) {
            // isCutScene is true only when there is a display, so hud cannot be null here.
            hud->performSkipCutsceneButtonClick();
            return;
        }
    } else if (isReplay()) {
        if (skipKey) {
            if (hud != nullptr) {
                hud->performSkipReplayButtonClick();
            } else {
                ActionRecorder::sharedInstance()->skip();
            }
            return;
        }
    } else if (!Utility::isUIBlocked() && inMatchInputEnabled() &&
               buttonThrottle >= GameScene::CONTROLLER_THROTTLE_TIME) {
        // Every release that gets this far restarts the throttle, direction keys included.
        buttonThrottle = 0.0f;
        Unit* selected = selectedUnit();
        const int mode = selected != nullptr ? selected->getContext()->getInt("unit.interactionmode") : -1;
        // The cast lets the plain number kKeyPause stand as a case beside the enum's keys.
        switch (static_cast<int>(key)) {
        case qvutil::InputTypes::KEY_BUTTON_Y:
            if (hud != nullptr && hud->isEndTurnAvailable()) {
                hud->onEndTurnClicked();
            }
            return;
        case qvutil::InputTypes::KEY_BUTTON_A:
            confirm();
            return;
        case qvutil::InputTypes::KEY_BUTTON_X:
            // Works as a switch on the player's own turn: without a mode it hands control to the
            // display if there are special abilities, and with one it leaves the mode, except in a
            // tutorial.
            if (selected != nullptr && selected->getIsMyTurn()) {
                if (mode < 0 && scene->getSpecialAbilityCount() >= 1) {
                    handControllerToHud();
                    resetAxis();
                } else if (mode >= 0 && !scene->isTutorial()) {
                    leaveInteractionMode(selected);
                }
            }
            return;
        case qvutil::InputTypes::KEY_BUTTON_B:
            if (!back()) {
                resetAxis();
                scene->keyBackClicked();
            }
            return;
        case kKeyPause:
            resetAxis();
            if (hud != nullptr) {
                hud->onPauseClicked();
            }
            return;
        default:
            break;
        }
    }
    // Also reached when the action was refused above, so a direction or zoom key let go during a
    // cut scene or a blocked interface still stops.
    resetInputs(key);
}

// The two keys of an axis share one value, so letting go of either stops that axis.
void ControllerCursor::resetInputs(KeyCodes key)
{
    switch (key) {
    case qvutil::InputTypes::KEY_DPAD_UP:
    case qvutil::InputTypes::KEY_DPAD_DOWN:
        moveY = 0.0f;
        break;
    case qvutil::InputTypes::KEY_DPAD_LEFT:
    case qvutil::InputTypes::KEY_DPAD_RIGHT:
        moveX = 0.0f;
        break;
    case qvutil::InputTypes::KEY_SHOULDER_RIGHT:
        zoomInHeld = false;
        break;
    case qvutil::InputTypes::KEY_SHOULDER_LEFT:
        zoomOutHeld = false;
        break;
    default:
        break;
    }
}

// Decides what a released confirm button means: the end of a long press, a plain tap when nothing
// is selected, or else an unselect or an order for the selected unit.
void ControllerCursor::confirm()
{
    HexMap* map = scene->getMap();
    if (cursorTile != nullptr && map != nullptr) {
        Unit* selected = selectedUnit();
        HexTile* own = selected != nullptr ? selected->getTile() : nullptr;
        if (confirmHoldTime >= kLongPressTime) {
            map->scheduleTask(TaskData(kTaskGamepadLongPressReleased, cursorTile->getMapPositionX(),
                                       cursorTile->getMapPositionY()));
        } else if (selected == nullptr) {
            tapCursorTile(false);
        } else {
            auto* transporter = dynamic_cast<UnitTransporter*>(selected->getComponent("transporter"));
            // Units that are not visible are left out, so a tile holding only those is treated
            // like an empty one.
            bool otherVisibleUnit = false;
            for (IMapUnit* unit : cursorTile->getUnits()) {
                otherVisibleUnit = otherVisibleUnit || (unit != selected && Utility::isUnitVisisble(unit));
            }
            const bool allowed = isTileAllowed(cursorTile);
            // Unselects when the tap can mean nothing else: on the unit's own tile, or outside its
            // path area with no other visible unit there. Bases and transporters in unloading mode
            // are left out and fall through to the tap below.
            if (allowed && (transporter == nullptr || !transporter->getInUnloadingMode()) && !selected->isBase() &&
                (cursorTile == own || !cursorTile->getIsWithinCurrentPathArea()) && !otherVisibleUnit) {
                // (-1, -1) is no tile of the map: the tap unselects the unit.
                map->scheduleTask(TaskData(kTaskSelectTile, -1, -1));
                if (own != nullptr) {
                    // Coming from another tile, the cursor jumps back to the unit and sends its
                    // events; on the unit's own tile only the marker is renewed.
                    if (own != cursorTile) {
                        setControllerCursorPosition(own);
                    } else {
                        showCursorMarker();
                    }
                    moveCameraTo(own, repeatDelay);
                }
            } else if (allowed && !isCutScene() && !isReplay() && !Utility::isUIBlocked() && cursorTile != own) {
                tapCursorTile(true);
            }
        }
    }
    // Cleared on every path, even without a tile, or the next short press would start with the old
    // hold time.
    confirmHoldTime = 0.0f;
    confirmHeld = false;
}

// Needs a cursor tile and a map; confirm checks both. With handOverOnOwnBase false, any base
// standing first on the tile passes control to the display; with true, only one whose turn it is.
void ControllerCursor::tapCursorTile(bool handOverOnOwnBase)
{
    scene->getMap()->scheduleTask(
        TaskData(kTaskSelectTile, cursorTile->getMapPositionX(), cursorTile->getMapPositionY()));
    cursorTile->select(kCursorMarker);
    auto* first = dynamic_cast<Unit*>(cursorTile->getFirstUnit());
    if (first != nullptr && first->isBase() && (!handOverOnOwnBase || first->getIsMyTurn())) {
        handControllerToHud();
        resetAxis();
    }
}

// Leaves the stored stick values alone, so callers follow it with resetAxis.
void ControllerCursor::handControllerToHud()
{
    // Without a display nothing could give the controller back.
    IGlobalHud* hud = GameScene::getGlobalHud();
    if (hud == nullptr) {
        return;
    }
    scene->stopControler();
    controlerActive = false;
    hud->startControlHandler();
}

// Ends the unit's interaction mode, tells both the unit and the event listeners, and puts cursor
// and camera back on the unit.
void ControllerCursor::leaveInteractionMode(Unit* unit)
{
    // Read before the context is set to -1 below, because the task and the event both carry the
    // mode being left.
    const int mode = unit->getContext()->getInt("unit.interactionmode");
    handControllerToHud();
    if (IGlobalHud* hud = GameScene::getGlobalHud()) {
        hud->resetInteractionButtonStates(false);
    }
    unit->scheduleTask(TaskData(kTaskInteractionModeLeft, mode, 0));
    GameEventDispatcher::sharedInstance()->sendMessage(UnitMessage(kGameEventInteractionModeLeft, mode, 0, unit));
    unit->getContext()->setInt("unit.interactionmode", -1);
    unit->scheduleTask(TaskData(kTaskMovementRange, 1, 0));
    if (HexTile* tile = unit->getTile()) {
        setControllerCursorPosition(tile);
        moveCameraTo(tile, repeatDelay);
    }
    resetAxis();
}

} // namespace ashvale
