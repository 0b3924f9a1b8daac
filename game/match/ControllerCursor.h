#ifndef ASHVALE_MATCH_CONTROLLERCURSOR_H
#define ASHVALE_MATCH_CONTROLLERCURSOR_H

#include <cstdint>
#include <functional>

#include "framework/services/input/InputTypes.h"

namespace ashvale {

class GameScene;
class HexTile;
class IGlobalHud;
class Unit;

// The match played with a game controller: a tile cursor (marker 27) that the left stick and
// the directional buttons move, the right stick panning the map, shoulder zoom, a confirm button
// that taps (or, held for a second, long-presses) the tile under the cursor, the buttons that end
// the turn, open the interaction buttons, go back and pause, and the triggers that pick the next
// unit that can still act (right) and the next base (left). The keyboard drives the same cursor:
// its keys arrive as the pad's, its first key shows the cursor where it stands, and an arrow's
// press steps at once, so that a short tap steps once. The game scene owns it and hands it the
// controller's and the keyboard's callbacks and its frame step.
class ControllerCursor {
public:
    explicit ControllerCursor(GameScene* scene);

    // The frame step, before the display's own update.
    void update(float dt);

    void onDeviceConnected();
    void onDeviceDisconnected();
    void onPausePressed();
    // `fromKeyboard`: the keyboard's key standing for the pad's.
    void onGamepadButtonPressed(qvutil::InputTypes::KeyCodes key, bool fromKeyboard = false);
    void onGamepadButtonReleased(qvutil::InputTypes::KeyCodes key, bool fromKeyboard = false);
    void onGamepadAxisChanged(qvutil::InputTypes::Axes axis, float value);
    // The keyboard takes the cursor: it shows and moves as with a controller.
    void showForKeyboard();
    // Selects the next own unit that can still act, or the next own base, and puts the cursor on
    // it (the pad's triggers, the keyboard's keys).
    void pickNext(bool unit);
    // The back button's part for a selected unit: it leaves its interaction mode or unselects it.
    // False when there is nothing of that to do, and the back key pauses.
    bool back();

    void setControllerCursorPosition(HexTile* tile);
    void setControllerCursorPosition(int x, int y);
    void setControllerCursorEnabled(bool enabled) { controllerCursorEnabled = enabled; }
    bool isControllerCursorEnabled() const { return controllerCursorEnabled; }
    void resetAxis();
    // The marker of the cursor tile, taken off during replays and automatic sequences.
    void hideCursorMarker();
    void showCursorMarker();
    // The tile under the centre of the window becomes the cursor tile.
    void moveCursorToWindowCentre();

    bool getControllerPresent() const { return controllerPresent; }
    void setControllerPresent(bool present) { controllerPresent = present; }
    // A controller is connected or the keyboard has taken the cursor: the cursor shows and moves.
    bool isShown() const { return controllerPresent || keyboardCursor; }
    bool getControlerActive() const { return controlerActive; }
    void setControlerActive(bool active) { controlerActive = active; }
    bool getControlerStopped() const { return controlerStopped; }
    void setControlerStopped(bool stopped) { controlerStopped = stopped; }
    HexTile* getCursorTile() const { return cursorTile; }
    float getRepeatDelay() const { return repeatDelay; }

    // Opens or closes the pause popup; set by whoever owns that popup. Without it the pause
    // button does nothing.
    void setPausePopupToggle(std::function<void()> toggle) { pausePopupToggle = std::move(toggle); }
    // Whether the map's tutorial filter lets the player use a tile; every tile without one.
    void setTileFilter(std::function<bool(HexTile*)> filter) { tileFilter = std::move(filter); }

private:
    bool isCutScene() const;
    bool isReplay() const;
    bool inMatchInputEnabled() const;
    bool isTileAllowed(HexTile* tile) const;
    Unit* selectedUnit() const;
    HexTile* tileUnderWindowCentre() const;
    // One step of the cursor in the direction of the move input.
    void stepCursor(float stickSensitivity);
    void moveCursor(float stickSensitivity);
    void moveCameraTo(HexTile* tile, float duration);
    void confirm();
    void tapCursorTile(bool handOverOnOwnBase);
    void handControllerToHud();
    void leaveInteractionMode(Unit* unit);
    void resetInputs(qvutil::InputTypes::KeyCodes key);
    // A trigger pulled past its press point picks once; it picks again only after its release.
    void onTriggerChanged(bool right, float value);

    GameScene* scene;
    bool controllerPresent;
    bool keyboardCursor;
    // The keyboard's key whose press only showed the cursor: its release means nothing either.
    qvutil::InputTypes::KeyCodes swallowedKey;
    bool controllerCursorEnabled;
    float rightStickX;
    float rightStickY;
    float moveX;
    float moveY;
    HexTile* cursorTile;
    HexTile* previousCursorTile;
    float moveTimer;
    float repeatDelay;
    bool zoomInHeld;
    bool zoomOutHeld;
    bool controlerActive;
    int32_t cameraStepCounter;
    bool mapPanned;
    bool confirmHeld;
    float confirmHoldTime;
    bool moveHeld;
    bool controlerStopped;
    float buttonThrottle;
    bool triggerHeld[2];
    std::function<void()> pausePopupToggle;
    std::function<bool(HexTile*)> tileFilter;
};

} // namespace ashvale

#endif
